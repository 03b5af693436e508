// The heartbeat: a worker that reads the instrument's state at a fixed interval while connected,
// keeps the last reading and tells the main view after each one, or once when the line is lost.

#include "services/CMVeskWrappers.h"

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVeskServices.h"
#include "services/IViewNotifier.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"

#include <chrono>

namespace {

// A TCP/IP connection answers as fast as a serial line and costs nothing per reading: its dashboard
// clocks move and a lost instrument is found as soon as on a serial line. A call is read seldom.
constexpr uint32_t kSerialIntervalMs = 5000;
constexpr uint32_t kOtherLineIntervalMs = 60000;
// Hyphenated on purpose: a key of its own, apart from the General Settings the settings store writes.
constexpr const char16_t* kDashboardKey = u"Software\\Tarnix\\Vel-mora\\General Settings";
constexpr const char16_t* kDashboardIntervalValue = u"DashboardInterval";

struct StatusBitText
{
    uint32_t mask;
    bool error;
    uint32_t textId;
};

constexpr StatusBitText kStatusBitTexts[] = {
    {0x0001, true, 440},  {0x0002, false, 441}, {0x0004, false, 442}, {0x0008, true, 443},
    {0x0010, false, 444}, {0x0020, true, 445},  {0x0400, true, 446},  {0x0800, true, 447},
    {0x2000, false, 448}, {0x4000, false, 449},
};

constexpr uint32_t kTextNoErrorsOrWarnings = 450;
constexpr uint32_t kTextErrorWarningCounts = 358;
constexpr const char16_t* kSeparator = u"\n----------------------------------------";

} // namespace

uint32_t CMVesk::HeartbeatIntervalFor(uint32_t connectionMethod)
{
    uint32_t interval = connectionMethod == kConnectionSerial || connectionMethod == kConnectionTcpIp
                            ? kSerialIntervalMs
                            : kOtherLineIntervalMs;
    CRegistryKey key;
    uint32_t configured = 0;
    if (key.Open(HKEY_CURRENT_USER, kDashboardKey, KEY_READ) == ERROR_SUCCESS &&
        key.QueryDWORDValue(kDashboardIntervalValue, configured) == ERROR_SUCCESS) {
        interval = configured;
    }
    return interval;
}

uint32_t CMVesk::StartHeartbeatThread()
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    StopHeartbeat();
    try {
        uint32_t interval = HeartbeatIntervalFor(m_services->GetCurrentConnection().connectionMethod);
        {
            std::lock_guard lock(m_wakeLock);
            m_wakePending = false;
        }
        {
            std::lock_guard lock(m_facadeLock);
            m_failureCount = 0;
        }
        m_heartbeatRun = true;
        m_heartbeat = std::thread([this, interval] { HeartbeatThreadProc(GetViewNotifier(), interval); });
        return 0;
    } catch (...) {
        m_heartbeatRun = false;
        return kServiceHeartbeatStartFailed;
    }
}

void CMVesk::StopHeartbeat()
{
    m_heartbeatRun = false;
    {
        std::lock_guard lock(m_wakeLock);
        m_wakePending = true;
    }
    m_wake.notify_all();
    if (m_heartbeat.joinable()) {
        m_heartbeat.join();
    }
}

bool CMVesk::HeartbeatShouldEnd() const
{
    return !m_connected || !m_services || !m_services->IsConnected() || !m_heartbeatRun;
}

void CMVesk::HeartbeatThreadProc(IViewNotifier* notifier, uint32_t intervalMs)
{
    while (m_heartbeatRun) {
        if (m_polling && ReadHeartbeat(notifier)) {
            return;
        }
        if (HeartbeatShouldEnd()) {
            return;
        }
        std::unique_lock lock(m_wakeLock);
        m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_wakePending; });
        m_wakePending = false;
    }
}

bool CMVesk::ReadHeartbeat(IViewNotifier* notifier)
{
    try {
        HeartbeatSnapshot_s reading;
        // The services lock first, the facade lock only after. A reading that waited for the lock
        // while a write sequence ran is not made when the sequence has turned polling off meanwhile
        // (it found the line lost, and nothing more is asked of it).
        const auto hold = m_services->Hold();
        if (!m_polling) {
            return false;
        }
        uint32_t result = m_services->GetCurrentState(reading.deviceTime, reading.deviceStatus,
                                                      reading.batteryUsedPercent, reading.memoryUsedPercent,
                                                      reading.activeFileNumber, reading.activeFileStatus);
        if (!FacadeFailed(result)) {
            std::lock_guard lock(m_facadeLock);
            reading.pcTime = CDeviceTime::Now();
            m_lastReading = reading;
            m_failureCount = 0;
            if (notifier) {
                notifier->PostLifelinePacketReceived();
            }
            return false;
        }
        if (result == kServiceDeviceNotConnected) {
            return true;
        }
        if (result == kMbSlaveBusy) {
            return false;
        }
        CountLostLine(notifier);
        return true;
    } catch (...) {
        return false;
    }
}

void CMVesk::CountLostLine(IViewNotifier* notifier)
{
    {
        std::lock_guard lock(m_facadeLock);
        ++m_failureCount;
    }
    if (notifier) {
        notifier->PostDeviceDisconnected();
    }
}

void CMVesk::RefreshHeartbeatReading()
{
    if (m_polling && IsDeviceReady()) {
        ReadHeartbeat(GetViewNotifier());
    }
}

bool CMVesk::WaitForLineAfterHeartbeat() const
{
    if (!m_services) {
        return false;
    }
    // A reading holds the services lock until it has ended, the failure counted and told.
    const auto hold = m_services->Hold();
    std::lock_guard lock(m_facadeLock);
    return m_failureCount == 0;
}

uint32_t CMVesk::GetLastHeartbeatTime(HeartbeatSnapshot_s* out) const
{
    if (out) {
        std::lock_guard lock(m_facadeLock);
        *out = m_lastReading;
    }
    return 0;
}

uint16_t CMVesk::GetLastDeviceStatus() const
{
    std::lock_guard lock(m_facadeLock);
    return static_cast<uint16_t>(m_lastReading.activeFileStatus);
}

int CMVesk::BuildStatusAlarmText(CWideString& out) const
{
    uint32_t status = 0;
    {
        std::lock_guard lock(m_facadeLock);
        status = m_lastReading.deviceStatus;
    }
    out = u"";
    CWideString errors = u"";
    CWideString warnings = u"";
    int errorCount = 0;
    int warningCount = 0;
    for (const StatusBitText& bit : kStatusBitTexts) {
        if ((status & bit.mask) == 0) {
            continue;
        }
        if (bit.error) {
            errors += LoadMessageText(bit.textId);
            ++errorCount;
        } else {
            warnings += LoadMessageText(bit.textId);
            ++warningCount;
        }
    }
    if (errorCount == 0 && warningCount == 0) {
        out = LoadMessageText(kTextNoErrorsOrWarnings);
        return 0;
    }
    out.Format(LoadMessageText(kTextErrorWarningCounts).GetBuffer(), errorCount, warningCount);
    if (errorCount > 0) {
        out += kSeparator;
        out += errors;
    }
    if (warningCount > 0) {
        out += kSeparator;
        out += warnings;
    }
    return errorCount > 0 ? 2 : 1;
}
