/*
 * Creates, compares, parses and serializes GUIDs. Parsing first checks the whole braced text for
 * length, braces, dashes and digits, and only then cuts it into fields with the hex helpers at the
 * end, which can also be used alone. The byte form is produced by a CByteWriter in its default
 * word order, so it matches what that writer puts into a larger record.
 */
#include "foundation/CGuid.h"

#include "foundation/CByteBuffer.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"
#include "platform/HexDigit.h"
#include "platform/SecureRandom.h"

#include <cstring>
#include <string_view>

namespace {

// The digits stop at the terminator, which is no digit.
bool ParseHexDigits(const char16_t* text, int digits, uint32_t& value)
{
    return text && platform::ParseHexDigits(text, static_cast<size_t>(digits), value);
}

} // namespace

bool CGuid::IsNull() const
{
    return IsEqualGuid(*this, GUID{});
}

uint32_t CGuid::CreateNew()
{
    uint8_t bytes[16];
    if (!platform::FillSecureRandom(bytes, sizeof bytes)) {
        // Nulling the GUID keeps a caller that ignores the result from going on with its previous
        // value.
        SetNull();
        return kFailure;
    }
    std::memcpy(&Data1, bytes, 4);
    std::memcpy(&Data2, bytes + 4, 2);
    std::memcpy(&Data3, bytes + 6, 2);
    std::memcpy(Data4, bytes + 8, 8);
    // The masks replace only the marker bits and leave the rest random: 0xABCD becomes 0x4BCD
    // here, and 0xFF becomes 0xBF in the next line.
    Data3 = static_cast<uint16_t>((Data3 & 0x0FFF) | 0x4000);  // version 4: random
    Data4[0] = static_cast<uint8_t>((Data4[0] & 0x3F) | 0x80); // the standard variant
    return kResultOk;
}

CWideString CGuid::ToString() const
{
    return CWideString().FromGuid(*this);
}

uint32_t CGuid::ToStringDiscard() const
{
    ToString();
    return 0;
}

bool CGuid::Parse(const char16_t* text, GUID& out)
{
    out = GUID{};
    if (!text) {
        return false;
    }
    const std::u16string_view view(text);
    constexpr size_t kLength = 38;
    // The length is tested first, so positions 0 and 37 exist when they are read.
    if (view.size() != kLength || view[0] != u'{' || view[37] != u'}') {
        return false;
    }
    // Every other position must be a hexadecimal digit, so no sign, blank or stray brace gets in.
    for (size_t i = 1; i < 37; ++i) {
        // These dashes split the digits into groups of 8, 4, 4, 4 and 12.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? view[i] != u'-' : platform::HexDigitValue(view[i]) < 0) {
            return false;
        }
    }
    // Parsed into a local, so that a failure partway leaves the out GUID zero.
    GUID guid;
    bool ok = ParseHexDword(text + 1, guid.Data1) && ParseHexWord(text + 10, guid.Data2) &&
              ParseHexWord(text + 15, guid.Data3) && ParseHexByte(text + 20, guid.Data4[0]) &&
              ParseHexByte(text + 22, guid.Data4[1]);
    for (int i = 2; ok && i < 8; ++i) {
        // The last group starts at 25, after the dash at 24: i = 2 reads positions 25 and 26, and
        // i = 7 reads 35 and 36, just before the closing brace.
        ok = ParseHexByte(text + 25 + 2 * (i - 2), guid.Data4[i]);
    }
    if (ok) {
        out = guid;
    }
    return ok;
}

bool IsEqualGuid(const GUID& a, const GUID& b)
{
    return &a == &b || a == b;
}

bool IsNotEqualGuid(const GUID& a, const GUID& b)
{
    return !IsEqualGuid(a, b);
}

bool GuidToBytes(const GUID& guid, CByteBuffer& buffer)
{
    // SetSize leaves the length at 0, so the writer's append starts at the first byte and the
    // buffer ends up with exactly these 16.
    if (!buffer.SetSize(16)) {
        return false;
    }
    CByteWriter writer(buffer);
    return writer.WriteGuid(guid);
}

bool ParseHexByte(const char16_t* text, uint8_t& value)
{
    // The local keeps the caller's value unchanged on failure. Two digits give at most 0xFF, so
    // the cast loses nothing.
    uint32_t v = 0;
    if (!ParseHexDigits(text, 2, v)) {
        return false;
    }
    value = static_cast<uint8_t>(v);
    return true;
}

bool ParseHexWord(const char16_t* text, uint16_t& value)
{
    uint32_t v = 0;
    if (!ParseHexDigits(text, 4, v)) {
        return false;
    }
    value = static_cast<uint16_t>(v);
    return true;
}

bool ParseHexDword(const char16_t* text, uint32_t& value)
{
    return ParseHexDigits(text, 8, value);
}
