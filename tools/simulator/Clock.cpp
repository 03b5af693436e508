#include "Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace velsim {

namespace {

DeviceTime FromMilliseconds(uint64_t ms)
{
    DeviceTime t;
    t.seconds = static_cast<uint32_t>(ms / 1000);
    t.fraction = static_cast<uint16_t>((ms % 1000) * 65536 / 1000);
    return t;
}

} // namespace

DeviceTime AddMilliseconds(DeviceTime t, uint64_t ms)
{
    // Counted in 1/65536 s: whole seconds keep the fraction as it is, so readings an interval apart
    // stay exactly that far apart however often the interval is added (a detour through whole
    // milliseconds lost one at each step). A part of a second is cut as the clock cuts it, so a time
    // the clock has reached is never later than the clock.
    const uint64_t units =
        (uint64_t(t.seconds) << 16) + t.fraction + ((ms / 1000) << 16) + (ms % 1000) * 65536 / 1000;
    DeviceTime sum;
    sum.seconds = static_cast<uint32_t>(units >> 16);
    sum.fraction = static_cast<uint16_t>(units & 0xFFFF);
    return sum;
}

bool ParseTime(const std::string& text, DeviceTime& out)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d%*[T ]%d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail);
    if (n >= 3 && text.find('-') != std::string::npos) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = n >= 4 ? h : 0;
        tm.tm_min = n >= 5 ? mi : 0;
        tm.tm_sec = n >= 6 ? s : 0;
        time_t t = timegm(&tm);
        if (t < 0 || t > 0xFFFFFFFFLL) {
            return false;
        }
        out = DeviceTime{static_cast<uint32_t>(t), 0};
        return true;
    }
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 0 || v > 0xFFFFFFFFULL) {
        return false;
    }
    out = DeviceTime{static_cast<uint32_t>(v), 0};
    return true;
}

std::string FormatTime(DeviceTime t)
{
    time_t s = t.seconds;
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

DeviceTime SystemClock::Now() const
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return FromMilliseconds(
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
}

DeviceTime ManualClock::Now() const
{
    return FromMilliseconds(m_ms.load());
}

} // namespace velsim
