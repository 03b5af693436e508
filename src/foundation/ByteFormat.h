#pragma once
// Device byte order and the text renderings of bytes for trace files and meta tags.
//
// Instruments store 16-bit fields high byte first; 32-bit and floating-point fields are 16-bit words
// whose order follows a high-word-first flag (set: high word first). With the flag clear a u32 with
// the bytes b3 b2 b1 b0 (most significant first) is stored as b1 b0 b3 b2.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <bit>
#include <cstdint>

class CByteBuffer;

// Converters from raw device bytes; a null pointer gives the zero value. The caller vouches that the
// bytes are there (4 for a float, 8 for a double, 2n for a text, 16 for a GUID or SYSTEMTIME).
// BytesToFloat is inline: the log loader calls it for every cell of a data block.
inline float BytesToFloat(const uint8_t* bytes, bool highWordFirst)
{
    if (!bytes) {
        return 0.0f;
    }
    const uint32_t w0 = static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
    const uint32_t w1 = static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    return std::bit_cast<float>(highWordFirst ? w0 << 16 | w1 : w1 << 16 | w0);
}
double BytesToDouble(const uint8_t* bytes, bool highWordFirst);
// The non-zero units among n big-endian UTF-16 units (zero units are skipped, not an end);
// n = 0 gives a null string.
CWideString BytesToString(const uint8_t* bytes, uint32_t n);
GUID BytesToGuid(const uint8_t* bytes, bool highWordFirst);
SYSTEMTIME BytesToSystemTime(const uint8_t* bytes);

// Trace renderings of a buffer: every byte followed by a blank, one more blank after every fourth
// byte and a line break in its place after every 32nd.
CWideString FormatHexBytes(const CByteBuffer& buffer);       // "%02X "
CWideString FormatPrintableBytes(const CByteBuffer& buffer); // the character, <LF>, <CR> or <%02X>

// Upper-case hexadecimal renderings of single values.
CWideString FormatHexByte(uint8_t value);                        // "%02X"
CWideString FormatHexChar(char value);                           // "%02X" of the unsigned byte
CWideString FormatHexWord(uint16_t value);                       // "%04X"
CWideString FormatHexDword(uint32_t value);                      // "%08X"
CWideString FormatHexDwordPair(uint32_t first, uint32_t second); // "%08X%08X"

// Longest text, in units, that the hex text renderings take; a larger n is cut to it.
inline constexpr uint32_t kMaxHexTextUnits = 0x10000;

// n groups of "%04X" (wide) or "%02X" (narrow): the text's units up to its terminator, then zero
// groups up to n. The text is never read past its terminator or past n units.
CWideString FormatHexWideText(const char16_t* text, uint32_t n);
CWideString FormatHexNarrowText(const char* text, uint32_t n);
// The same over the text's own length; a null or empty text gives an empty (not null) string.
CWideString FormatHexWideString(const char16_t* text);
CWideString FormatHexNarrowString(const char* text);
// The eight fields in declaration order, each "%04X".
CWideString FormatHexSystemTime(const SYSTEMTIME& time);
// The record field by field without separators (344 digits): "%08X" for the 32-bit fields, the
// names as 32 units each, the dates through FormatHexSystemTime.
CWideString FormatRecordAsHex(const TIME_ZONE_INFORMATION& record);
