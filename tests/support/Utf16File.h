#pragma once
// Reading and writing UTF-16LE test files byte for byte.

#include <filesystem>
#include <string>
#include <string_view>

// Writes the units little-endian, with the byte-order mark FF FE first when asked.
void WriteUtf16File(const std::filesystem::path& path, std::u16string_view text, bool byteOrderMark = true);
// The whole file as bytes.
std::string ReadFileBytes(const std::filesystem::path& path);
// The file as UTF-16LE units (an odd last byte is dropped), byte-order mark included.
std::u16string ReadUtf16File(const std::filesystem::path& path);
