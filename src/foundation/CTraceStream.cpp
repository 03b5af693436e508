/*
 * Collects the values streamed by each thread into that thread's own pending line and passes
 * finished lines to a shared CTraceFile. A level starts the line, each value is formatted in a
 * plain and a hex form of which Append keeps one, and EndLine tests the level, adds the header and
 * writes. m_mutex guards the file pointer, module, threshold and line map; m_attached mirrors
 * whether a file is held and is read without the lock as a cheap first test. Locks are taken in
 * the order stream, file list, file.
 */
#include "foundation/CTraceStream.h"

#include "foundation/ResultCodes.h"
#include "platform/ProcessInfo.h"

#include "foundation/TextConversion.h"
#include "foundation/TimeZone.h"
#include "foundation/TextFormat.h"

#include <bit>
#include <ctime>

namespace {

constexpr uint32_t kNoFile = 0xFFFFFFFF;

std::u16string SystemTimeText(const SYSTEMTIME& t)
{
    // The milliseconds are not padded: 7 ms ends the text in ":7".
    return FormatTextOf(u"%04d/%02d/%02d %02d:%02d:%02d:%0d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                        t.wSecond, t.wMilliseconds);
}

SYSTEMTIME LocalNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    LocalTimeFields(now.tv_sec, local);
    SYSTEMTIME t;
    // tm counts years from 1900 and months from 0, so 124 and 0 give 2024 and 1.
    t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.wDay = static_cast<uint16_t>(local.tm_mday);
    t.wHour = static_cast<uint16_t>(local.tm_hour);
    t.wMinute = static_cast<uint16_t>(local.tm_min);
    t.wSecond = static_cast<uint16_t>(local.tm_sec);
    t.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return t;
}

} // namespace

CTraceStream::CTraceStream(const CTraceStream& other)
{
    *this = other;
}

CTraceStream& CTraceStream::operator=(const CTraceStream& other)
{
    if (this == &other) {
        return *this;
    }
    // Takes both mutexes without deadlock even when another thread assigns the other way round.
    // Self-assignment has to leave before this, as one mutex must not be locked twice.
    std::scoped_lock lock(m_mutex, other.m_mutex);
    m_lines.clear();
    m_file = other.m_file;
    m_module = other.m_module;
    m_threshold = other.m_threshold;
    m_attached = m_file != nullptr;
    return *this;
}

uint32_t CTraceStream::OpenFile(const CWideString& fileName, const CWideString& moduleName)
{
    std::lock_guard lock(m_mutex);
    if (m_file) {
        return kFailure;
    }
    m_file = CTraceFile::OpenShared(fileName);
    if (!m_file) {
        return kFailure;
    }
    m_module = moduleName;
    m_attached = true;
    return 0;
}

uint32_t CTraceStream::AttachFile(uint32_t fileId, const CWideString& moduleName)
{
    std::lock_guard lock(m_mutex);
    if (m_file) {
        return kFailure;
    }
    m_file = CTraceFile::AddRefExisting(fileId);
    if (!m_file) {
        return kFailure;
    }
    m_module = moduleName;
    m_attached = true;
    return 0;
}

uint32_t CTraceStream::DetachFile()
{
    std::lock_guard lock(m_mutex);
    // Pending lines of all threads go with the file, so text begun for it is not carried into the
    // next one.
    m_lines.clear();
    m_file.reset();
    m_attached = false;
    return 0;
}

bool CTraceStream::IsFileOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_file && m_file->IsOpen();
}

uint32_t CTraceStream::GetFileId() const
{
    std::lock_guard lock(m_mutex);
    return m_file ? m_file->GetId() : kNoFile;
}

void CTraceStream::SetThreshold(uint32_t threshold)
{
    std::lock_guard lock(m_mutex);
    m_threshold = threshold;
}

CTraceStream& CTraceStream::Append(const std::u16string& normal, const std::u16string& hex)
{
    std::lock_guard lock(m_mutex);
    // A thread without a line gets one here at level 0, which passes any threshold, so values
    // streamed without a TraceLevel are still written.
    Line& line = m_lines[std::this_thread::get_id()];
    line.text += line.hex ? hex : normal;
    line.hex = false;
    return *this;
}

namespace {

std::u16string HexUnits(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        out += FormatTextOf(u"%04X", c);
    }
    return out;
}

std::u16string HexBytes(std::string_view text)
{
    std::u16string out;
    for (char c : text) {
        // The cast keeps bytes from 0x80 up at two digits; a signed char 0xE9 would be widened to
        // FFFFFFE9.
        out += FormatTextOf(u"%02X", static_cast<unsigned char>(c));
    }
    return out;
}

} // namespace

CTraceStream& CTraceStream::operator<<(const char* text)
{
    // A null text returns before Append, so a pending hex switch stays set for the next value.
    if (!m_attached || !text) {
        return *this;
    }
    return Append(Utf8ToUtf16(text), HexBytes(text));
}

CTraceStream& CTraceStream::operator<<(const char16_t* text)
{
    if (!m_attached || !text) {
        return *this;
    }
    return Append(text, HexUnits(text));
}

CTraceStream& CTraceStream::operator<<(const CWideString& text)
{
    return *this << text.GetBuffer();
}

CTraceStream& CTraceStream::operator<<(uint16_t value)
{
    if (!m_attached) {
        return *this;
    }
    return Append(FormatTextOf(u"%d", value), FormatTextOf(u"%04X", value));
}

CTraceStream& CTraceStream::operator<<(int32_t value)
{
    if (!m_attached) {
        return *this;
    }
    return Append(FormatTextOf(u"%d", value), FormatTextOf(u"%08X", value));
}

CTraceStream& CTraceStream::operator<<(uint32_t value)
{
    if (!m_attached) {
        return *this;
    }
    return Append(FormatTextOf(u"%u", value), FormatTextOf(u"%08X", value));
}

CTraceStream& CTraceStream::operator<<(float value)
{
    if (!m_attached) {
        return *this;
    }
    return Append(FormatTextOf(u"%g", value), FormatTextOf(u"%08X", std::bit_cast<uint32_t>(value)));
}

CTraceStream& CTraceStream::operator<<(double value)
{
    if (!m_attached) {
        return *this;
    }
    const auto bits = std::bit_cast<uint64_t>(value);
    // The low half is printed first: 1.0 has the bits 3FF0000000000000 and gives
    // "000000003FF00000".
    return Append(FormatTextOf(u"%g", value),
                  FormatTextOf(u"%08X%08X", static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)));
}

CTraceStream& CTraceStream::operator<<(const SYSTEMTIME& t)
{
    if (!m_attached) {
        return *this;
    }
    return Append(SystemTimeText(t), FormatTextOf(u"%04X%04X%04X%04X%04X%04X%04X%04X", t.wYear, t.wMonth,
                                                  t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond,
                                                  t.wMilliseconds));
}

CTraceStream& CTraceStream::operator<<(TraceLevel level)
{
    StartLine(level.value);
    return *this;
}

CTraceStream& CTraceStream::operator<<(TraceHexSwitch)
{
    if (!m_attached) {
        return *this;
    }
    std::lock_guard lock(m_mutex);
    m_lines[std::this_thread::get_id()].hex = true;
    return *this;
}

CTraceStream& CTraceStream::operator<<(TraceLineEnd)
{
    EndLine();
    return *this;
}

CTraceStream& CTraceStream::WriteHex4(uint32_t value)
{
    if (!m_attached) {
        return *this;
    }
    // Four digits are a minimum: 0x1F gives "001F" and 0x12345 gives "12345". Both forms are the
    // same, so a pending hex switch is used up without effect.
    const std::u16string hex = FormatTextOf(u"%04X", value);
    return Append(hex, hex);
}

// Must run with m_mutex held, since it reads m_module. The time is taken here, when the line ends,
// not when it was started. Only LF is used, because WriteLine turns it into CR LF.
std::u16string CTraceStream::BuildLine(const Line& line) const
{
    std::u16string out;
    if (!m_module.IsEmpty()) {
        out += u"Module: ";
        out += m_module.View();
        out += u" ";
    }
    out += u"Time: " + SystemTimeText(LocalNow());
    out += FormatTextOf(u" Thread: %u", platform::CurrentThreadId());
    out += u"\n   ";
    for (char16_t c : line.text) {
        out.push_back(c);
        if (c == u'\n') {
            out += u"   ";
        }
    }
    return out;
}

void CTraceStream::StartLine(uint32_t level)
{
    // Without a file there is no line of any thread to drop (detaching drops them all): most streams
    // trace nowhere, and their lines then cost no lock.
    if (!m_attached) {
        return;
    }
    std::lock_guard lock(m_mutex);
    const auto self = std::this_thread::get_id();
    // The file may have been detached between the unlocked test and the lock, so it is tested
    // again.
    if (!m_file) {
        m_lines.erase(self);
        return;
    }
    Line& line = m_lines[self];
    line.text.clear();
    line.hex = false;
    line.level = level;
}

void CTraceStream::EndLine()
{
    if (!m_attached) {
        return;
    }
    std::shared_ptr<CTraceFile> file;
    std::u16string text;
    {
        std::lock_guard lock(m_mutex);
        const auto self = std::this_thread::get_id();
        if (!m_file) {
            m_lines.erase(self);
            return;
        }
        // A thread that streamed nothing has no entry; an empty level-0 line stands in, and the
        // header is still written. The entry is removed before the level test, so a suppressed
        // line leaves nothing behind.
        const auto it = m_lines.find(self);
        const Line line = it != m_lines.end() ? it->second : Line{};
        if (it != m_lines.end()) {
            m_lines.erase(it);
        }
        if (line.level > m_threshold) {
            return;
        }
        text = BuildLine(line);
        // This reference keeps the file open if another thread detaches it before the write below.
        file = m_file;
    }
    // Written outside the stream's lock: the file serialises whole lines itself.
    file->WriteLine(CWideString(std::u16string_view(text)));
}

// Drops the caller's line unwritten, with its level and hex switch; values streamed next start a
// line at level 0.
void CTraceStream::ClearLine()
{
    std::lock_guard lock(m_mutex);
    m_lines.erase(std::this_thread::get_id());
}
