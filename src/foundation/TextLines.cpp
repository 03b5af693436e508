#include "foundation/TextLines.h"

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

// Length of the valid UTF-8 sequence at i, or 0.
size_t Utf8Sequence(const std::string& text, size_t i, char32_t& code)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::u16string DecodeNarrow(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        char32_t code = 0;
        if (const size_t length = Utf8Sequence(text, i, code)) {
            if (code >= 0x10000) {
                code -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (code >> 10));
                out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            } else {
                out += static_cast<char16_t>(code);
            }
            i += length;
        } else {
            out += FromCp1252(lead);
            ++i;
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
