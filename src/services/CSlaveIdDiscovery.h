#pragma once
// The time-out and retry count of the Report Slave ID request that identifies an instrument on
// connect: machine key "Software\Tarnix\ModbusComm", "SlaveIdDiscovery TO" (500 ms) and
// "SlaveIdDiscoveryRetry" (3), read at the first identification and kept. The retry count only grows:
// a connection that asks for more retries raises it for every later connect. Any thread may call.

#include <cstdint>
#include <mutex>

class CSlaveIdDiscovery
{
public:
    // The one of the process, which the services use unless given another.
    static CSlaveIdDiscovery& Process();

    // The time-out and the retry count for a connection whose own retry count is given; the larger of
    // the two counts is kept.
    void Take(uint16_t connectionRetries, uint32_t& timeoutMs, uint16_t& retries);

private:
    void ReadOnce();

    std::mutex m_lock;
    bool m_read = false;
    uint32_t m_timeoutMs = 500;
    uint16_t m_retries = 3;
};
