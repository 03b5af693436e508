/*
 * Encodes typed values as device fields and appends them to a buffer that the caller owns. Each
 * method builds its complete field in temporary storage and hands it to the target in a single
 * Append, which is what makes a write all or nothing. The bytes of a 16-bit word go out high byte
 * first, and the word-order flag affects only the 32-bit and floating-point values and the first
 * GUID field.
 */
#include "foundation/CByteWriter.h"

#include <bit>
#include <limits>
#include <new>
#include <vector>

namespace {

void PutWord(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

} // namespace

// With 0x12345678 the output is 12 34 56 78 when the high word goes first, else 56 78 12 34; the
// bytes inside a word never swap.
void CByteWriter::PutDword(uint8_t* out, uint32_t value) const
{
    const uint16_t high = static_cast<uint16_t>(value >> 16);
    const uint16_t low = static_cast<uint16_t>(value);
    PutWord(out, m_highWordFirst ? high : low);
    PutWord(out + 2, m_highWordFirst ? low : high);
}

bool CByteWriter::WriteUInt8(uint8_t value)
{
    return m_target->Append(&value, 1);
}

bool CByteWriter::WriteUInt16(uint16_t value)
{
    uint8_t bytes[2];
    PutWord(bytes, value);
    return m_target->Append(bytes, sizeof bytes);
}

bool CByteWriter::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    PutDword(bytes, value);
    return m_target->Append(bytes, sizeof bytes);
}

bool CByteWriter::WriteFloat(float value)
{
    // The bit pattern is sent, not a converted number, so the float follows the word order of
    // WriteUInt32.
    return WriteUInt32(std::bit_cast<uint32_t>(value));
}

bool CByteWriter::WriteDouble(double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint8_t bytes[8];
    for (int i = 0; i < 4; ++i) {
        // Word i counts from the most significant word when high word first, else from the least.
        const int position = m_highWordFirst ? 3 - i : i;
        // For 1.0, whose bits are 0x3FF0000000000000, high word first shifts by 48 at i = 0 and
        // puts 3F F0 at the front; low word first puts them in the last two bytes.
        PutWord(bytes + 2 * i, static_cast<uint16_t>(bits >> (16 * position)));
    }
    return m_target->Append(bytes, sizeof bytes);
}

bool CByteWriter::WriteString(const char16_t* text, uint32_t n)
{
    if (n == 0) {
        return true;
    }
    // The whole field must fit into the buffer's 32-bit length; checked before anything is allocated.
    if (n > (std::numeric_limits<uint32_t>::max() - m_target->GetLength()) / 2) {
        // With 0xFFFFFFF0 bytes in the target, 15 are left, so 7 units still pass and 8 are
        // refused. Dividing the room avoids a 2 * n that could wrap.
        return false;
    }
    try {
        // The zero fill supplies the padding, so the loop can simply stop at the terminator: "AB"
        // with n = 4 gives 00 41 00 42 00 00 00 00.
        std::vector<uint8_t> bytes(2 * static_cast<size_t>(n), 0);
        for (uint32_t i = 0; text && i < n && text[i] != 0; ++i) {
            PutWord(bytes.data() + 2 * static_cast<size_t>(i), text[i]);
        }
        return m_target->Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CByteWriter::WriteGuid(const GUID& value)
{
    uint8_t bytes[16];
    PutDword(bytes, value.Data1);
    PutWord(bytes + 4, value.Data2);
    PutWord(bytes + 6, value.Data3);
    for (int i = 0; i < 8; ++i) {
        bytes[8 + i] = value.Data4[i];
    }
    return m_target->Append(bytes, sizeof bytes);
}

bool CByteWriter::WriteSystemTime(const SYSTEMTIME& value)
{
    // Same order as the members of SYSTEMTIME, with the day of the week between month and day.
    const uint16_t fields[] = {value.wYear, value.wMonth,  value.wDayOfWeek, value.wDay,
                               value.wHour, value.wMinute, value.wSecond,    value.wMilliseconds};
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        PutWord(bytes + 2 * i, fields[i]);
    }
    return m_target->Append(bytes, sizeof bytes);
}
