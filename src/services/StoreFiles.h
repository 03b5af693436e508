#pragma once
// The files of the settings and site store: where the per-user ones live, and reading and writing
// one archive root object with the store's result codes (services/StoreResultCodes.h).

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <filesystem>

// The per-user application-data folder, ".../Tarnix/Velmora/", made when missing: kStoreOk, or
// kStoreNoAppDataFolder when it cannot be made.
int GetAppDataFolder(std::filesystem::path& folder);

enum class DamagedFile
{
    Keep,
    // A file that is not a readable archive is moved aside to "<file>.damaged" ("-2" and so on when an
    // earlier damage is kept there, platform/DamagedCopies.h) and named in the error log, so the defaults
    // come back next time and the user's bytes stay.
    SetAside,
};

// kStoreOk; kStoreFileNotFound; kStoreCannotOpen (also a folder in the way); kStoreUnableToRead when
// the content is damaged (what was read stays in root).
int ReadStoreFile(const std::filesystem::path& path, CObject& root, DamagedFile damaged);

// Written through a temporary file renamed over the old one: kStoreOk; kStoreCannotCreate when the
// temporary file cannot be made; kStoreUnableToWrite when storing or writing fails. On failure the old
// file is as it was.
int WriteStoreFile(const std::filesystem::path& path, CObject& root);

// An existing file that lines may be appended to: kStoreOk; kStoreFileNotFound, kStorePathIsFolder,
// or kStoreFileReadOnly when no one may write it.
int CheckOutputFilePath(const std::filesystem::path& path);
// Appends the text and a line feed (UTF-8) to an existing file; false when it cannot be opened or written.
bool AppendLineToFile(const std::filesystem::path& path, const CWideString& text);
