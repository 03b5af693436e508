#pragma once
// The files of the settings and site store: where the per-user ones live, and reading and writing
// one archive root object with the store's result codes (services/StoreResultCodes.h).

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <cstdint>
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

// A file that cannot be read whole: the copy that holds its bytes and a fingerprint of them.
struct StoreFileDamage
{
    // "<file>.damaged" (or "-2" and so on, platform/DamagedCopies.h), new or kept before; empty when no
    // copy could be kept.
    std::filesystem::path copy;
    uint64_t fingerprint = 0;
};

// A file the store must read whole, as ReadStoreFile, and kStoreUnableToRead also when bytes are left
// after the content (a count that reads too low). A damaged file stays as it is: its bytes are kept
// beside it as a damaged copy, named in the error log, unless the copy kept last holds the same bytes.
int ReadWholeStoreFile(const std::filesystem::path& path, CObject& root, StoreFileDamage& damage);

// Written through a temporary file renamed over the old one: kStoreOk; kStoreCannotCreate when the
// temporary file cannot be made; kStoreUnableToWrite when storing or writing fails. On failure the old
// file is as it was.
int WriteStoreFile(const std::filesystem::path& path, CObject& root);

// An existing file that lines may be appended to: kStoreOk; kStoreFileNotFound, kStorePathIsFolder,
// or kStoreFileReadOnly when no one may write it.
int CheckOutputFilePath(const std::filesystem::path& path);
// Appends the text and a line feed (UTF-8) to an existing file; false when it cannot be opened or written.
bool AppendLineToFile(const std::filesystem::path& path, const CWideString& text);
