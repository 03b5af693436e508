/*
 * Decodes device fields from a private copy of a byte run. Each typed read gets its bytes from
 * Take, directly or through another read, and only Take moves the position, so a read that finds
 * too few bytes leaves the position where it was. The 16-bit reads here take the high byte first,
 * while the word-order flag decides how the words of the 32-bit, floating-point and GUID fields
 * combine.
 */
#include "foundation/CByteReader.h"

#include "foundation/ByteFormat.h"
#include "foundation/ResultCodes.h"

#include <string>

CByteReader::CByteReader(const CByteBuffer& buffer) : m_buffer(buffer) {}

CByteReader::CByteReader(const uint8_t* bytes, uint32_t n) : m_buffer(bytes, n) {}

// The size is 64 bits wide so that a caller's 2 * n cannot wrap: n = 0x80000000 would come out as
// 0 in 32 bits and pass the check. Once the check has passed, the size fits the 32-bit position.
const uint8_t* CByteReader::Take(uint64_t size)
{
    if (size > GetRemaining()) {
        return nullptr;
    }
    const uint8_t* bytes = m_buffer.GetData() + m_position;
    m_position += static_cast<uint32_t>(size);
    return bytes;
}

uint32_t CByteReader::ReadUInt8(uint8_t& value)
{
    const uint8_t* bytes = Take(1);
    value = bytes ? bytes[0] : 0;
    return bytes ? kResultOk : kBufferOverrun;
}

uint32_t CByteReader::ReadUInt16(uint16_t& value)
{
    const uint8_t* bytes = Take(2);
    value = bytes ? static_cast<uint16_t>((bytes[0] << 8) | bytes[1]) : 0;
    return bytes ? kResultOk : kBufferOverrun;
}

uint32_t CByteReader::ReadInt16(int16_t& value)
{
    uint16_t raw = 0;
    const uint32_t result = ReadUInt16(raw);
    value = static_cast<int16_t>(raw);
    return result;
}

uint32_t CByteReader::ReadUInt32(uint32_t& value)
{
    const uint8_t* bytes = Take(4);
    if (!bytes) {
        value = 0;
        return kBufferOverrun;
    }
    const uint32_t w0 = static_cast<uint32_t>((bytes[0] << 8) | bytes[1]);
    const uint32_t w1 = static_cast<uint32_t>((bytes[2] << 8) | bytes[3]);
    // Bytes 12 34 56 78 (hex) give 0x12345678 with the high word first and 0x56781234 with the low
    // word first.
    value = m_highWordFirst ? (w0 << 16) | w1 : (w1 << 16) | w0;
    return kResultOk;
}

uint32_t CByteReader::ReadInt32(int32_t& value)
{
    // Checked before ReadUInt32, which would hand back zero on a short run; this way the caller's
    // value stays untouched.
    if (GetRemaining() < 4) {
        return kBufferOverrun;
    }
    uint32_t raw = 0;
    const uint32_t result = ReadUInt32(raw);
    value = static_cast<int32_t>(raw);
    return result;
}

uint32_t CByteReader::ReadFloat(float& value)
{
    const uint8_t* bytes = Take(4);
    value = bytes ? BytesToFloat(bytes, m_highWordFirst) : 0.0f;
    return bytes ? kResultOk : kBufferOverrun;
}

uint32_t CByteReader::ReadDouble(double& value)
{
    const uint8_t* bytes = Take(8);
    value = bytes ? BytesToDouble(bytes, m_highWordFirst) : 0.0;
    return bytes ? kResultOk : kBufferOverrun;
}

uint32_t CByteReader::ReadString(uint32_t n, CWideString& value)
{
    value.Clear();
    // A run without a block makes Take return null even for zero bytes, which would count as an
    // overrun.
    if (n == 0) {
        return kResultOk;
    }
    const uint8_t* bytes = Take(2 * static_cast<uint64_t>(n));
    if (!bytes) {
        return kBufferOverrun;
    }
    value = BytesToString(bytes, n);
    return kResultOk;
}

uint32_t CByteReader::ReadFixedText(uint32_t n, CWideString& value)
{
    const uint8_t* bytes = Take(2 * static_cast<uint64_t>(n));
    if (!bytes) {
        return kBufferOverrun;
    }
    std::u16string units;
    for (uint32_t i = 0; i < n; ++i) {
        const auto unit = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        // Stopping early does not affect the position, since Take has already passed the whole
        // field: with n = 4 and the text "AB", the next read still starts 8 bytes on.
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    value = CWideString(std::u16string_view(units));
    return kResultOk;
}

uint32_t CByteReader::ReadGuid(GUID& value)
{
    const uint8_t* bytes = Take(16);
    value = bytes ? BytesToGuid(bytes, m_highWordFirst) : GUID{};
    return bytes ? kResultOk : kBufferOverrun;
}

uint32_t CByteReader::ReadSystemTime(SYSTEMTIME& value)
{
    const uint8_t* bytes = Take(16);
    value = bytes ? BytesToSystemTime(bytes) : SYSTEMTIME{};
    return bytes ? kResultOk : kBufferOverrun;
}
