/*
 * Hands each connection its time-out and retry count from memory, after one registry read made
 * under the lock by the first Take.
 */
#include "services/CSlaveIdDiscovery.h"

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"

#include <algorithm>

CSlaveIdDiscovery& CSlaveIdDiscovery::Process()
{
    static CSlaveIdDiscovery discovery;
    return discovery;
}

void CSlaveIdDiscovery::ReadOnce()
{
    if (m_read) {
        return;
    }
    // Set before the key is opened, so a failed open is not repeated and the defaults stay.
    m_read = true;
    CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kModbusCommKey, KEY_READ) != ERROR_SUCCESS) {
        return;
    }
    uint32_t value = 0;
    if (key.QueryDWORDValue(u"SlaveIdDiscovery TO", value) == ERROR_SUCCESS) {
        m_timeoutMs = value;
    }
    if (key.QueryDWORDValue(u"SlaveIdDiscoveryRetry", value) == ERROR_SUCCESS) {
        m_retries = static_cast<uint16_t>(value);
    }
}

void CSlaveIdDiscovery::Take(uint16_t connectionRetries, uint32_t& timeoutMs, uint16_t& retries)
{
    std::lock_guard lock(m_lock);
    ReadOnce();
    // With 3 held, a request for 5 gives 5, and a later one for 2 still gets 5.
    m_retries = std::max(m_retries, connectionRetries);
    timeoutMs = m_timeoutMs;
    retries = m_retries;
}
