#pragma once
// What every transport implementation holds: its tag, the main lock, the trace stream under the
// implementation's component name, the last system error and three traffic counters. Fronts share an
// implementation through std::shared_ptr; the implementation is closed and destroyed with its last
// reference.

#include "foundation/CTraceStream.h"
#include "foundation/CWideString.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace TWTools {

// A tag as its four characters read from the most significant byte: MakeTag("CSER") == 0x43534552.
constexpr uint32_t MakeTag(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) | static_cast<uint8_t>(text[3]);
}

class CTransportImplBase
{
public:
    CTransportImplBase(uint32_t tag, const char16_t* componentName);
    virtual ~CTransportImplBase();
    CTransportImplBase(const CTransportImplBase&) = delete;
    CTransportImplBase& operator=(const CTransportImplBase&) = delete;

    bool HasTag(uint32_t tag) const { return m_tag.load() == tag; }

    uint32_t AttachTraceLog(uint32_t traceFileId);
    uint32_t DetachTraceLog();
    uint32_t OpenTraceLog(const CWideString& fileName);
    bool IsTraceLogOpen() const;

    uint32_t GetLastErrorCode() const { return m_lastError.load(); }
    uint32_t GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const;
    uint32_t ResetStatistics();

    virtual CWideString GetName() const = 0;

protected:
    void SetLastError(uint32_t error) { m_lastError.store(error); }
    void AddStatistic(int index, uint32_t n) { m_statistics[index].fetch_add(n); }
    void ClearStatistics();
    void ClearStatistic(int index) { m_statistics[index].store(0); }

    // Starts a trace line at the level; continue with << and end with kTraceEnd.
    CTraceStream& Trace(uint32_t level = 1) { return m_trace << TraceLevel{level}; }
    // Trace files are opened by the channel only when tracing is on, so bytes are rendered only then.
    bool TraceOn() const { return m_trace.IsFileOpen(); }

    mutable std::recursive_mutex m_mainLock;
    CTraceStream m_trace;

private:
    std::atomic<uint32_t> m_tag;
    CWideString m_componentName;
    std::atomic<uint32_t> m_lastError{0};
    std::atomic<uint32_t> m_statistics[3] = {0, 0, 0};
};

// "LE: %u (%s)" with the message's line feeds turned into blanks, trimmed of blanks and control
// characters at both ends.
CWideString FormatLastErrorText(uint32_t error);

} // namespace TWTools
