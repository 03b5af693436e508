#pragma once
// What a calibration's end could not put back on its instrument: the sensor left in calibration mode
// (its port), and the time-outs the calibration had changed (the values they are to get back).

#include <cstdint>
#include <optional>

struct CalibrationLeftOn_s
{
    std::optional<uint16_t> port;           // the sensor stays (or may stay) in calibration mode
    std::optional<uint16_t> cacheTimeoutMs; // the measurement cache time-out to put back
    std::optional<uint16_t> eosMs;          // the end-of-message time-out to put back

    bool Any() const { return port || cacheTimeoutMs || eosMs; }
};
