#pragma once
// Device time (u32 seconds since 1970 UTC and a u16 fraction in 1/65536 s) and the clock the
// instrument runs on; tests hand in a manual clock so that nothing waits in real time.

#include <atomic>
#include <cstdint>
#include <string>

namespace velsim {

struct DeviceTime
{
    uint32_t seconds = 0;
    uint16_t fraction = 0;

    double AsDouble() const { return seconds + fraction / 65536.0; }
    bool IsZero() const { return seconds == 0 && fraction == 0; }
    friend bool operator==(const DeviceTime&, const DeviceTime&) = default;
};

inline bool operator<(const DeviceTime& a, const DeviceTime& b)
{
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.fraction < b.fraction;
}

DeviceTime AddMilliseconds(DeviceTime t, uint64_t ms);
// "2024-05-01T12:00:00Z" (the Z and the seconds optional) or plain seconds since 1970.
bool ParseTime(const std::string& text, DeviceTime& out);
std::string FormatTime(DeviceTime t);

class IClock
{
public:
    virtual ~IClock() = default;
    // Current UTC time; any thread may call it.
    virtual DeviceTime Now() const = 0;
};

class SystemClock : public IClock
{
public:
    DeviceTime Now() const override;
};

class ManualClock : public IClock
{
public:
    explicit ManualClock(uint32_t seconds = 1714521600) : m_ms(uint64_t(seconds) * 1000) {}
    DeviceTime Now() const override;
    void Advance(uint64_t ms) { m_ms += ms; }
    void Set(uint32_t seconds) { m_ms = uint64_t(seconds) * 1000; }

private:
    std::atomic<uint64_t> m_ms;
};

} // namespace velsim
