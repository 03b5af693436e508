/*
 * Converts between UTF-16 units and file bytes one byte at a time, low byte first, so the result
 * does not depend on the host's byte order.
 */
#include "support/Utf16File.h"

#include <fstream>
#include <iterator>

void WriteUtf16File(const std::filesystem::path& path, std::u16string_view text, bool byteOrderMark)
{
    std::string bytes;
    if (byteOrderMark) {
        bytes = "\xFF\xFE";
    }
    for (const char16_t c : text) {
        // The euro sign U+20AC goes out as AC 20.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string ReadUtf16File(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileBytes(path);
    std::u16string units;
    // Five bytes give two units; an empty or unopened file gives none.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Without the unsigned casts, a byte such as AC could sign-extend and overwrite the high
        // half.
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return units;
}
