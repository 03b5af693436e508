/*
 * Keeps the figures of a transfer under one mutex, so GetProgress copies out values that belong
 * together. The percent is worked out when bytes are reported, the time left only when it is asked
 * for. SetTotalBytes has to come before SetBytesDone, because a new total alone leaves the old
 * percent standing.
 */
#include "device/CTransferStatus.h"

#include <cmath>

void CTransferStatus::Start()
{
    std::lock_guard guard(m_lock);
    m_percent = 0;
    m_totalBytes = 0;
    m_bytesDone = 0;
    m_stage = 0;
    m_clock.Start();
}

void CTransferStatus::SetTotalBytes(uint32_t totalBytes)
{
    std::lock_guard guard(m_lock);
    m_totalBytes = totalBytes;
}

void CTransferStatus::SetBytesDone(uint32_t bytesDone)
{
    std::lock_guard guard(m_lock);
    m_bytesDone = bytesDone;
    // Adding 0.5 before truncating rounds halves up: 1 of 8 bytes is 12.5 and gives 13.
    m_percent =
        m_totalBytes == 0
            ? 0
            : static_cast<uint16_t>(std::trunc(static_cast<double>(bytesDone) / m_totalBytes * 100.0 + 0.5));
}

void CTransferStatus::SetStage(uint32_t stage)
{
    std::lock_guard guard(m_lock);
    m_stage = stage;
}

uint32_t CTransferStatus::GetStage() const
{
    std::lock_guard guard(m_lock);
    return m_stage;
}

uint32_t CTransferStatus::GetProgress(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                      double& secondsLeft, uint32_t& stage) const
{
    std::lock_guard guard(m_lock);
    percent = m_percent;
    totalBytes = m_totalBytes;
    bytesDone = m_bytesDone;
    stage = m_stage;
    secondsLeft = 0.0;
    const double elapsedSeconds = m_clock.GetElapsedMs() / 1000.0;
    // Total above done keeps the unsigned subtraction from wrapping. 250 of 1000 bytes in 5 s is
    // 50 bytes/s, so 15 s are left.
    if (elapsedSeconds > 0.0 && m_bytesDone > 0 && m_totalBytes > m_bytesDone) {
        const double rate = m_bytesDone / elapsedSeconds;
        secondsLeft = (m_totalBytes - m_bytesDone) / rate;
    }
    return 0;
}
