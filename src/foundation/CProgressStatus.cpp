/*
 * Each method takes m_lock for one access to the shared counters, so a reader never sees a
 * half-made change, but two successive calls may see different moments. SetTotal must come before
 * the counting, since it also zeroes the count.
 */
#include "foundation/CProgressStatus.h"

void CProgressStatus::SetCancel(uint32_t cancel)
{
    std::lock_guard guard(m_lock);
    m_cancel = cancel;
}

uint32_t CProgressStatus::GetCancel() const
{
    std::lock_guard guard(m_lock);
    return m_cancel;
}

bool CProgressStatus::IsCancelled() const
{
    std::lock_guard guard(m_lock);
    return m_cancel != 0;
}

void CProgressStatus::Reset()
{
    {
        std::lock_guard guard(m_lock);
        m_status1 = m_status2 = m_cancel = m_total = m_count = 0;
    }
    // Runs after the block has released m_lock, because Stop calls the tick source and takes the
    // stopwatch's own lock.
    m_stopWatch.Stop();
}

void CProgressStatus::SetTotal(uint32_t total)
{
    std::lock_guard guard(m_lock);
    m_total = total;
    m_count = 0;
}

uint32_t CProgressStatus::GetTotal() const
{
    std::lock_guard guard(m_lock);
    return m_total;
}

void CProgressStatus::SetCount(uint32_t count)
{
    std::lock_guard guard(m_lock);
    m_count = count;
}

uint32_t CProgressStatus::IncrementCount()
{
    std::lock_guard guard(m_lock);
    // Adding and reading are one step: two threads counting from 4 get 5 and 6.
    return ++m_count;
}

uint32_t CProgressStatus::GetCount() const
{
    std::lock_guard guard(m_lock);
    return m_count;
}

void CProgressStatus::GetProgress(uint32_t& total, uint32_t& count) const
{
    std::lock_guard guard(m_lock);
    total = m_total;
    count = m_count;
}

void CProgressStatus::SetStatus(uint32_t first, uint32_t second)
{
    std::lock_guard guard(m_lock);
    m_status1 = first;
    m_status2 = second;
}

void CProgressStatus::GetStatus(uint32_t& first, uint32_t& second) const
{
    std::lock_guard guard(m_lock);
    first = m_status1;
    second = m_status2;
}
