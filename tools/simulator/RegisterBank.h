#pragma once
// The instrument's holding registers 40001..49999: values plus which exist and which a client
// may write. Input registers (3xxxx) read the same cells.

#include "Bytes.h"
#include "Clock.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace velsim {

class RegisterBank
{
public:
    static constexpr uint16_t kFirst = 40001;
    static constexpr uint16_t kLast = 49999;

    void Define(uint16_t reg, uint16_t count, bool writable);
    // The registers no longer exist: reads and writes get exception 2 (a firmware without them).
    void Remove(uint16_t reg, uint16_t count);
    bool IsDefined(uint16_t reg) const;
    bool IsWritable(uint16_t reg) const;

    // Modbus access checks: exception 2 for a missing register, 0x82 for a read-only one.
    void CheckRead(uint16_t reg, uint16_t count) const;
    void CheckWrite(uint16_t reg, uint16_t count) const;

    uint16_t Get(uint16_t reg) const;
    void Set(uint16_t reg, uint16_t value);
    uint32_t GetU32(uint16_t reg) const;
    void SetU32(uint16_t reg, uint32_t v);
    float GetF32(uint16_t reg) const;
    void SetF32(uint16_t reg, float v);
    double GetF64(uint16_t reg) const;
    void SetF64(uint16_t reg, double v);
    DeviceTime GetTime(uint16_t reg) const;
    void SetTime(uint16_t reg, DeviceTime t);
    std::u16string GetText(uint16_t reg, uint16_t chars) const;
    void SetText(uint16_t reg, const std::u16string& text, uint16_t chars);
    void SetBytes(uint16_t reg, const Bytes& bytes); // even length
    Bytes GetBytes(uint16_t reg, uint16_t count) const;

private:
    static size_t Index(uint16_t reg) { return static_cast<size_t>(reg - kFirst); }
    static constexpr size_t kSize = kLast - kFirst + 1;

    std::array<uint16_t, kSize> m_values{};
    std::bitset<kSize> m_defined;
    std::bitset<kSize> m_writable;
};

} // namespace velsim
