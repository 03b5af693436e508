#pragma once
// Reading and writing a whole archive file whose root object serialises itself with no class
// description in front. No exception leaves these functions: a damaged file is a result of its own,
// told apart from a missing file and one that cannot be opened. Writing goes through a temporary
// file renamed over the old one.

#include "sitedb/CObject.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Results, in the numbers of the settings store.
inline constexpr uint32_t kArchiveFileOk = 0;
inline constexpr uint32_t kArchiveFileNotFound = 1001;
inline constexpr uint32_t kArchiveFileIsFolder = 1002;
inline constexpr uint32_t kArchiveFileCannotOpen = 1004;
inline constexpr uint32_t kArchiveFileUnreadable = 1005; // damaged, or larger than any file we write
inline constexpr uint32_t kArchiveFileUnwritable = 1006;

// No stored file of the program comes near this; larger files are refused before reading.
inline constexpr std::uintmax_t kMaxArchiveFileSize = 64u << 20;

// Reads the root's fields from the bytes of a file of that name part (the connection list reads
// "Connections.dat" in its older form). error, when given, receives the reason of a failure.
uint32_t LoadObjectFromBytes(std::span<const uint8_t> bytes, const std::u16string& fileName, CObject& root,
                             std::string* error = nullptr);
// The same, and the root must take every byte: bytes left after it (a count that reads too low) make the
// file unreadable too.
uint32_t LoadWholeObjectFromBytes(std::span<const uint8_t> bytes, const std::u16string& fileName,
                                  CObject& root, std::string* error = nullptr);
// The root's stored bytes; kArchiveFileUnwritable when the root cannot be stored.
uint32_t StoreObjectToBytes(CObject& root, std::vector<uint8_t>& bytes, std::string* error = nullptr);

// A file's bytes: kArchiveFileOk, kArchiveFileNotFound, kArchiveFileIsFolder, kArchiveFileCannotOpen, or
// kArchiveFileUnreadable for a read error or a file larger than kMaxArchiveFileSize (bytes then empty).
uint32_t ReadArchiveFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                              std::string* error = nullptr);
uint32_t LoadObjectFromFile(const std::filesystem::path& path, CObject& root, std::string* error = nullptr);
// A fingerprint of the file's bytes (their count and a 64-bit hash of them), by which a reader tells
// whether a file changed since it read it, whoever changed it; 0 when the file cannot be read.
uint64_t ArchiveFileFingerprint(const std::filesystem::path& path);
// The same fingerprint of bytes in memory (never 0).
uint64_t ArchiveBytesFingerprint(std::span<const uint8_t> bytes);
uint32_t SaveObjectToFile(const std::filesystem::path& path, CObject& root, std::string* error = nullptr);
