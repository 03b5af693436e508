/*
 * Reads one line at a time, byte by byte, from a stream the caller keeps open, and returns it as
 * UTF-16. The wide reader joins byte pairs itself; the narrow one collects the raw bytes and
 * decodes them once the line is complete. Neither result tells an empty line from the end of the
 * file, so a caller looping over lines has to ask the stream.
 */
#include "foundation/TextLines.h"

#include "platform/Utf8.h"

#include <string>

namespace {

// Windows-1252 characters of the bytes 0x80 to 0x9F; the other bytes above 0x7F are Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t FromCp1252(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

// UTF-8 where the bytes are valid UTF-8; any other byte is read as Windows-1252.
std::u16string DecodeNarrow(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        // The call below moves i, so the byte to fall back on is remembered first. The loop has no
        // increment of its own and relies on DecodeUtf8 to advance.
        const size_t start = i;
        char32_t code = 0;
        if (platform::DecodeUtf8(text, i, code)) {
            platform::AppendUtf16(out, code);
        } else {
            // A lone byte 0x80 becomes 0x20AC, while 0xE9 keeps its value as 0x00E9.
            out += FromCp1252(static_cast<unsigned char>(text[start]));
        }
    }
    return out;
}

} // namespace

CWideString ReadTextLineWide(std::FILE* stream)
{
    if (!stream) {
        return CWideString(u"");
    }
    std::u16string line;
    for (;;) {
        const int low = std::fgetc(stream);
        if (low == EOF) {
            break;
        }
        const int high = std::fgetc(stream);
        if (high == EOF) {
            break; // half a unit at the end is not text
        }
        // Low byte first: 0x41 then 0x00 gives 0x0041.
        const char16_t unit = static_cast<char16_t>(low | (high << 8));
        if (unit == u'\n') {
            break;
        }
        if (unit != u'\r') {
            line += unit;
        }
    }
    return line.empty() ? CWideString() : CWideString(std::u16string_view(line));
}

CWideString ReadTextLineAnsi(std::FILE* stream)
{
    if (!stream) {
        return CWideString(u"");
    }
    std::string line;
    for (;;) {
        const int c = std::fgetc(stream);
        if (c == EOF || c == '\n') {
            break;
        }
        if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    return CWideString(std::u16string_view(DecodeNarrow(line)));
}
