/*
 * Keeps one 16-bit cell per register and two bit sets for existence and write permission. Get and
 * Set test the address range but not those bits, so code acting for a client must call CheckRead
 * or CheckWrite first. Wider values, times and texts are built on Get and Set, high word first.
 */
#include "RegisterBank.h"

#include "ModbusException.h"

#include <cstring>

namespace velsim {

void RegisterBank::Define(uint16_t reg, uint16_t count, bool writable)
{
    // The 32-bit counter keeps the end from wrapping, and registers outside the bank are skipped:
    // 49998 with count 5 defines 49998 and 49999. Defining again replaces the write permission and
    // keeps the value.
    for (uint32_t r = reg; r < uint32_t(reg) + count && r <= kLast; ++r) {
        if (r < kFirst) {
            continue;
        }
        m_defined.set(Index(static_cast<uint16_t>(r)));
        m_writable.set(Index(static_cast<uint16_t>(r)), writable);
    }
}

// Clears the two flags but not the value, which shows again if the register is redefined.
void RegisterBank::Remove(uint16_t reg, uint16_t count)
{
    for (uint32_t r = reg; r < uint32_t(reg) + count && r <= kLast; ++r) {
        if (r >= kFirst) {
            m_defined.reset(Index(static_cast<uint16_t>(r)));
            m_writable.reset(Index(static_cast<uint16_t>(r)));
        }
    }
}

bool RegisterBank::IsDefined(uint16_t reg) const
{
    // The range test must come first, since Index subtracts kFirst and is valid inside the bank
    // only.
    return reg >= kFirst && reg <= kLast && m_defined.test(Index(reg));
}

bool RegisterBank::IsWritable(uint16_t reg) const
{
    return IsDefined(reg) && m_writable.test(Index(reg));
}

void RegisterBank::CheckRead(uint16_t reg, uint16_t count) const
{
    for (uint32_t r = reg; r < uint32_t(reg) + count; ++r) {
        if (r > kLast || !IsDefined(static_cast<uint16_t>(r))) {
            throw ModbusException{kIllegalAddress};
        }
    }
}

// Existence is checked for the whole range before permission, so a read-only first register and a
// missing third give the illegal-address exception.
void RegisterBank::CheckWrite(uint16_t reg, uint16_t count) const
{
    CheckRead(reg, count);
    for (uint32_t r = reg; r < uint32_t(reg) + count; ++r) {
        if (!IsWritable(static_cast<uint16_t>(r))) {
            throw ModbusException{kWriteReadOnly};
        }
    }
}

// Outside the bank a read gives 0, and Set ignores the write.
uint16_t RegisterBank::Get(uint16_t reg) const
{
    return reg >= kFirst && reg <= kLast ? m_values[Index(reg)] : 0;
}

void RegisterBank::Set(uint16_t reg, uint16_t value)
{
    if (reg >= kFirst && reg <= kLast) {
        m_values[Index(reg)] = value;
    }
}

uint32_t RegisterBank::GetU32(uint16_t reg) const
{
    return uint32_t(Get(reg)) << 16 | Get(static_cast<uint16_t>(reg + 1));
}

// 0x12345678 is stored as 0x1234 in reg and 0x5678 in the next register.
void RegisterBank::SetU32(uint16_t reg, uint32_t v)
{
    Set(reg, static_cast<uint16_t>(v >> 16));
    Set(static_cast<uint16_t>(reg + 1), static_cast<uint16_t>(v));
}

float RegisterBank::GetF32(uint16_t reg) const
{
    uint32_t bits = GetU32(reg);
    float f = 0;
    // Copying the bytes keeps the exact bit pattern; a cast would convert the number instead. 1.0
    // is held as 0x3F80, 0x0000.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void RegisterBank::SetF32(uint16_t reg, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    SetU32(reg, bits);
}

double RegisterBank::GetF64(uint16_t reg) const
{
    uint64_t bits = uint64_t(GetU32(reg)) << 32 | GetU32(static_cast<uint16_t>(reg + 2));
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Takes four registers, with the upper half in the first two.
void RegisterBank::SetF64(uint16_t reg, double v)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    SetU32(reg, static_cast<uint32_t>(bits >> 32));
    SetU32(static_cast<uint16_t>(reg + 2), static_cast<uint32_t>(bits));
}

DeviceTime RegisterBank::GetTime(uint16_t reg) const
{
    return DeviceTime{GetU32(reg), Get(static_cast<uint16_t>(reg + 2))};
}

void RegisterBank::SetTime(uint16_t reg, DeviceTime t)
{
    SetU32(reg, t.seconds);
    Set(static_cast<uint16_t>(reg + 2), t.fraction);
}

// Each register holds one UTF-16 unit. Reading ends at a zero or after the given number of
// characters.
std::u16string RegisterBank::GetText(uint16_t reg, uint16_t chars) const
{
    std::u16string s;
    for (uint16_t i = 0; i < chars; ++i) {
        char16_t c = static_cast<char16_t>(Get(static_cast<uint16_t>(reg + i)));
        if (c == 0) {
            break;
        }
        s.push_back(c);
    }
    return s;
}

void RegisterBank::SetText(uint16_t reg, const std::u16string& text, uint16_t chars)
{
    for (uint16_t i = 0; i < chars; ++i) {
        // The rest of the field is filled with zeros, so no tail of a longer old text remains.
        // Text that fills the field has no closing zero, and longer text is cut.
        Set(static_cast<uint16_t>(reg + i), i < text.size() ? static_cast<uint16_t>(text[i]) : 0);
    }
}

void RegisterBank::SetBytes(uint16_t reg, const Bytes& bytes)
{
    // Two bytes go to each register, so bytes 2 and 3 land in reg + 1. A last odd byte is not
    // stored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        Set(static_cast<uint16_t>(reg + i / 2), GetU16(&bytes[i]));
    }
}

// The count is in registers, so the result has twice as many bytes.
Bytes RegisterBank::GetBytes(uint16_t reg, uint16_t count) const
{
    Bytes out;
    ByteWriter w(out);
    for (uint16_t i = 0; i < count; ++i) {
        w.U16(Get(static_cast<uint16_t>(reg + i)));
    }
    return out;
}

} // namespace velsim
