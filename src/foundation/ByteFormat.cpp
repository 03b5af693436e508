/*
 * Decodes raw device bytes into numbers, text, GUIDs and times, and renders bytes and values as
 * hexadecimal or readable text. The decoders rest on one helper that joins two bytes into a word,
 * and the flag-dependent ones then choose the order of the words. The buffer and text renderers
 * build a UTF-16 string digit by digit and return a default string if memory runs out, while the
 * single-value renderers go through a format string. The time zone record is put together from the
 * other renderers. No state is kept between calls.
 */
#include "foundation/ByteFormat.h"

#include "foundation/CByteBuffer.h"
#include "foundation/TextFormat.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>
#include <type_traits>

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Joins two bytes, high byte first: 0x12 0x34 gives 0x1234. There is no null check here, so
// callers test the pointer first.
uint16_t Word(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// The bytes 12 34 56 78 give 0x12345678 with the high word first and 0x56781234 otherwise.
uint32_t DwordOf(const uint8_t* bytes, bool highWordFirst)
{
    const uint32_t w0 = Word(bytes);
    const uint32_t w1 = Word(bytes + 2);
    return highWordFirst ? (w0 << 16) | w1 : (w1 << 16) | w0;
}

// Writes the lowest digits nibbles of value, highest first: 0x2F with two digits takes shift 4 for
// "2", then shift 0 for "F". Higher nibbles are dropped without notice, and digits must not exceed
// 8 or the shift would pass the width of value.
void AppendHex(std::u16string& out, uint32_t value, int digits)
{
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHexDigits[(value >> shift) & 0xF];
    }
}

// One blank after each byte, one more after every fourth and a line break after every 32nd.
void AppendGroupSeparator(std::u16string& out, uint32_t count)
{
    // count is the number of bytes written so far, starting at 1. The test for 32 has to come
    // first, because 32 is also a multiple of 4 and would otherwise get a blank.
    if (count % 32 == 0) {
        out += u'\n';
    } else if (count % 4 == 0) {
        out += u' ';
    }
}

template <typename Unit> CWideString HexText(const Unit* text, uint32_t n, int digits)
{
    n = std::min(n, kMaxHexTextUnits);
    try {
        std::u16string out;
        out.reserve(static_cast<size_t>(n) * digits);
        // A null text counts as already ended, so it renders as n zero groups.
        bool ended = !text;
        for (uint32_t i = 0; i < n; ++i) {
            if (!ended && text[i] == 0) {
                ended = true;
            }
            // Converting through the unsigned type of the same width stops sign extension: a char
            // of -1 becomes 0xFF, not 0xFFFFFFFF.
            const uint32_t unit =
                ended ? 0u : static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
            AppendHex(out, unit, digits);
        }
        return CWideString(std::u16string_view(out));
    } catch (const std::bad_alloc&) {
        return CWideString();
    }
}

template <typename Unit> uint32_t BoundedLength(const Unit* text)
{
    uint32_t n = 0;
    // The limit is tested before the unit is read, so a text without a terminator is read for at
    // most kMaxHexTextUnits units. Null gives 0.
    while (text && n < kMaxHexTextUnits && text[n] != 0) {
        ++n;
    }
    return n;
}

} // namespace

double BytesToDouble(const uint8_t* bytes, bool highWordFirst)
{
    if (!bytes) {
        return 0.0;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        // Word i counts from the most significant word when high word first, else from the least.
        const uint64_t word = Word(bytes + 2 * i);
        // Word 0 lands at shift 48 when the high word comes first and at shift 0 otherwise.
        const int position = highWordFirst ? 3 - i : i;
        bits |= word << (16 * position);
    }
    return std::bit_cast<double>(bits);
}

CWideString BytesToString(const uint8_t* bytes, uint32_t n)
{
    if (!bytes || n == 0) {
        return CWideString();
    }
    try {
        std::u16string text;
        for (uint32_t i = 0; i < n; ++i) {
            // The index is widened before the doubling offset is added, so a large i cannot wrap
            // in 32 bits.
            const char16_t unit = Word(bytes + 2 * static_cast<size_t>(i));
            if (unit != 0) {
                text += unit;
            }
        }
        return CWideString(std::u16string_view(text));
    } catch (const std::bad_alloc&) {
        return CWideString();
    }
}

GUID BytesToGuid(const uint8_t* bytes, bool highWordFirst)
{
    GUID guid;
    if (bytes) {
        // Only Data1 depends on the word order. The two 16-bit fields are high byte first either
        // way, and the last eight bytes are copied as stored.
        guid.Data1 = DwordOf(bytes, highWordFirst);
        guid.Data2 = Word(bytes + 4);
        guid.Data3 = Word(bytes + 6);
        std::copy(bytes + 8, bytes + 16, guid.Data4);
    }
    return guid;
}

SYSTEMTIME BytesToSystemTime(const uint8_t* bytes)
{
    SYSTEMTIME time;
    if (bytes) {
        // The list follows the stored order, two bytes per field, with the day of the week ahead
        // of the day. Changing the order would put values into the wrong fields.
        uint16_t* fields[] = {&time.wYear, &time.wMonth,  &time.wDayOfWeek, &time.wDay,
                              &time.wHour, &time.wMinute, &time.wSecond,    &time.wMilliseconds};
        for (uint16_t* field : fields) {
            *field = Word(bytes);
            bytes += 2;
        }
    }
    return time;
}

CWideString FormatHexBytes(const CByteBuffer& buffer)
{
    try {
        std::u16string out;
        const uint32_t n = buffer.GetLength();
        // Three units per byte plus one separator per fourth byte: 32 bytes need 96 + 8 = 104, the
        // line break taking the place of the eighth blank.
        out.reserve(static_cast<size_t>(n) * 3 + n / 4);
        for (uint32_t i = 0; i < n; ++i) {
            AppendHex(out, *buffer.GetAt(i), 2);
            out += u' ';
            AppendGroupSeparator(out, i + 1);
        }
        return n ? CWideString(std::u16string_view(out)) : CWideString();
    } catch (const std::bad_alloc&) {
        return CWideString();
    }
}

CWideString FormatPrintableBytes(const CByteBuffer& buffer)
{
    try {
        std::u16string out;
        const uint32_t n = buffer.GetLength();
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t byte = *buffer.GetAt(i);
            // Line feed and carriage return are tested ahead of the range check, which would
            // otherwise print them as <0A> and <0D>. A tab, byte 9, does fall through to it and
            // prints as <09>.
            if (byte == 10) {
                out += u"<LF>";
            } else if (byte == 13) {
                out += u"<CR>";
            } else if (byte < 32 || byte > 126) {
                out += u'<';
                AppendHex(out, byte, 2);
                out += u'>';
            } else {
                out += static_cast<char16_t>(byte);
            }
            // Grouping counts source bytes, not the characters written, so <LF> counts as one.
            AppendGroupSeparator(out, i + 1);
        }
        return n ? CWideString(std::u16string_view(out)) : CWideString();
    } catch (const std::bad_alloc&) {
        return CWideString();
    }
}

CWideString FormatHexByte(uint8_t value)
{
    return CWideString(FormatTextOf(u"%02X", value));
}

CWideString FormatHexChar(char value)
{
    return FormatHexByte(static_cast<uint8_t>(value));
}

CWideString FormatHexWord(uint16_t value)
{
    return CWideString(FormatTextOf(u"%04X", value));
}

CWideString FormatHexDword(uint32_t value)
{
    return CWideString(FormatTextOf(u"%08X", value));
}

CWideString FormatHexDwordPair(uint32_t first, uint32_t second)
{
    return CWideString(FormatTextOf(u"%08X%08X", first, second));
}

CWideString FormatHexWideText(const char16_t* text, uint32_t n)
{
    return HexText(text, n, 4);
}

CWideString FormatHexNarrowText(const char* text, uint32_t n)
{
    return HexText(text, n, 2);
}

CWideString FormatHexWideString(const char16_t* text)
{
    // The length is measured first, so HexText finds no terminator within n and adds no zero
    // groups.
    return HexText(text, BoundedLength(text), 4);
}

CWideString FormatHexNarrowString(const char* text)
{
    return HexText(text, BoundedLength(text), 2);
}

CWideString FormatHexSystemTime(const SYSTEMTIME& time)
{
    return CWideString(FormatTextOf(u"%04X%04X%04X%04X%04X%04X%04X%04X", time.wYear, time.wMonth,
                                    time.wDayOfWeek, time.wDay, time.wHour, time.wMinute, time.wSecond,
                                    time.wMilliseconds));
}

// Each part has a fixed width, so a field sits at the same offset in every complete rendering: the
// standard name starts at digit 8, its date at 136 and its bias at 168. The total is 3 * 8 + 2 *
// 128 + 2 * 32 = 344. A bias of -60 renders as FFFFFFC4.
CWideString FormatRecordAsHex(const TIME_ZONE_INFORMATION& record)
{
    // Negative biases render as their 32-bit two's complement, as stored.
    CWideString text = FormatHexDword(static_cast<uint32_t>(record.Bias));
    text += FormatHexWideText(record.StandardName, 32);
    text += FormatHexSystemTime(record.StandardDate);
    text += FormatHexDword(static_cast<uint32_t>(record.StandardBias));
    text += FormatHexWideText(record.DaylightName, 32);
    text += FormatHexSystemTime(record.DaylightDate);
    text += FormatHexDword(static_cast<uint32_t>(record.DaylightBias));
    return text;
}
