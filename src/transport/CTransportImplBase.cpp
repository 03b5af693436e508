/*
 * Carries the parts common to transport implementations. Trace-file operations hold the main lock,
 * because they share the one trace stream, while the tag, last error and counters are atomics used
 * without it.
 */
#include "transport/CTransportImplBase.h"

#include "foundation/ErrorTexts.h"

#include <cstring>
#include <string>

namespace TWTools {

CTransportImplBase::CTransportImplBase(uint32_t tag, const char16_t* componentName)
    : m_tag(tag), m_componentName(componentName)
{
}

CTransportImplBase::~CTransportImplBase()
{
    // The trace file is released before the tag is zeroed; from then on HasTag no longer matches
    // the constructor's tag.
    m_trace.DetachFile();
    m_tag.store(0);
}

uint32_t CTransportImplBase::AttachTraceLog(uint32_t traceFileId)
{
    std::lock_guard lock(m_mainLock);
    return m_trace.AttachFile(traceFileId, m_componentName);
}

uint32_t CTransportImplBase::DetachTraceLog()
{
    std::lock_guard lock(m_mainLock);
    return m_trace.DetachFile();
}

uint32_t CTransportImplBase::OpenTraceLog(const CWideString& fileName)
{
    std::lock_guard lock(m_mainLock);
    return m_trace.OpenFile(fileName, m_componentName);
}

bool CTransportImplBase::IsTraceLogOpen() const
{
    std::lock_guard lock(m_mainLock);
    return m_trace.IsFileOpen();
}

uint32_t CTransportImplBase::GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const
{
    // Three separate loads, not one snapshot: traffic counted in between may show in a later value
    // and not in an earlier one.
    first = m_statistics[0].load();
    second = m_statistics[1].load();
    third = m_statistics[2].load();
    return 0;
}

uint32_t CTransportImplBase::ResetStatistics()
{
    ClearStatistics();
    return 0;
}

void CTransportImplBase::ClearStatistics()
{
    for (auto& counter : m_statistics) {
        counter.store(0);
    }
}

CWideString FormatLastErrorText(uint32_t error)
{
    // A code above 0x7FFFFFFF does not fit the int parameter, so its text stays empty: 0x80000000
    // gives "LE: 2147483648 ()".
    CWideString message = error > 0x7FFFFFFF ? CWideString() : GetSystemErrorText(static_cast<int>(error));
    message.Replace(u'\n', u' ');
    std::u16string text = FormatTextOf(u"LE: %u (%s)", error, message.IsNull() ? u"" : message.GetBuffer());
    const auto blank = [](char16_t c) { return c <= u' '; };
    size_t start = 0;
    while (start < text.size() && blank(text[start])) {
        ++start;
    }
    size_t end = text.size();
    while (end > start && blank(text[end - 1])) {
        --end;
    }
    return CWideString(std::u16string_view(text).substr(start, end - start));
}

} // namespace TWTools
