/*
 * Reads the layout settings for a log export and turns its lines into the bytes of a CSV or text
 * file. LoadExportLayout fills a per-thread layout, which the heading and section-break functions
 * read, so it has to run first on the exporting thread. An ExportFile then goes through Open, any
 * number of writes and Commit. Writes gather encoded bytes in a buffer that Flush passes to the
 * staged file. The first failure or a cancellation is kept in m_result, which stops later output
 * and makes Commit discard the file.
 */
#include "logfile/ExportLayout.h"

#include "logfile/ExportWatch.h"
#include "logfile/LogTextIds.h"
#include "foundation/CRegistryKey.h"
#include "foundation/CTimeSpanMs.h"
#include "foundation/CalendarTime.h"
#include "foundation/DisplayTime.h"
#include "foundation/Paths.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/TextTables.h"
#include "logfile/LogFileResults.h"
#include "platform/Utf8.h"
#include "platform/Win32Errors.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Ids for GetTableText: the first four serve the time column headings, the last four the unit
// labels of elapsed times.
constexpr uint32_t kTextDate = 10000;
constexpr uint32_t kTextTime = 10109;
constexpr uint32_t kTextDateAndTime = 10111;
constexpr uint32_t kTextDateAndTimeUtc = 10112;
constexpr uint32_t kTextDays = 10134;
constexpr uint32_t kTextHours = 10136;
constexpr uint32_t kTextMinutes = 10138;
constexpr uint32_t kTextSeconds = 10140;

// Output is written in blocks of this size.
constexpr size_t kFlushSize = 1 << 18;

// Per thread: an export on one thread never sees the widths another one is loading.
thread_local ExportLayout g_layout;

// A failed query gives the fallback. A stored 5000 comes back as 1024, while a stored 0 is kept as
// 0.
uint32_t ReadWidth(const CRegistryKey& key, const char16_t* name, uint32_t fallback)
{
    uint32_t value = 0;
    if (key.QueryDWORDValue(name, value) != ERROR_SUCCESS) {
        return fallback;
    }
    return std::min(value, kMaxExportColumnWidth);
}

// The widest stamp of a year's days at four times of day, each just before the next minute.
uint16_t ComputeTimeStampWidth()
{
    // Names of months and weekdays can differ in width, so whole dates are measured instead of one
    // sample. 2006 has 365 days, which makes 1460 stamps, just under the reserved 1464.
    std::vector<SYSTEMTIME> times;
    times.reserve(366 * 4);
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= GetDaysInMonth(2006, month); ++day) {
            // Hours 0, 6, 12 and 18 give stamps in both halves of a 12-hour clock and hours of one
            // and two digits.
            for (int hour = 0; hour < 24; hour += 6) {
                SYSTEMTIME time;
                time.wYear = 2006;
                time.wMonth = static_cast<uint16_t>(month);
                time.wDay = static_cast<uint16_t>(day);
                // GetDayOfWeek takes the day before the month, unlike the order of the loops.
                time.wDayOfWeek = static_cast<uint16_t>(GetDayOfWeek(2006, day, month));
                time.wHour = static_cast<uint16_t>(hour);
                time.wMinute = 59;
                time.wSecond = 59;
                time.wMilliseconds = 999;
                times.push_back(time);
            }
        }
    }
    const size_t widest = ExportTimeStampFormat().WidestColumns(times);
    return static_cast<uint16_t>(std::min<size_t>(widest, 0xFFFF));
}

// UTF-16 to UTF-8 with CR LF line ends; unpaired surrogates become U+FFFD.
void AppendNarrow(std::string& out, std::u16string_view text)
{
    // The loop has no step of its own: it relies on DecodeUtf16 moving i forward, also when
    // decoding fails.
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        if (!platform::DecodeUtf16(text, i, c)) {
            c = platform::kReplacementCharacter;
        }
        if (c == U'\n') {
            out += "\r\n";
        } else {
            platform::AppendUtf8(out, c);
        }
    }
}

std::u16string Blanks(uint32_t n)
{
    return std::u16string(n, u' ');
}

} // namespace

void LoadExportLayout()
{
    // Defaults come first because they are the fallbacks handed to ReadWidth; they also stand when
    // the key cannot be opened.
    g_layout.timeStampWidth = 0;
    g_layout.chnlColWidth = 30;
    g_layout.sectionBrkWidth = 110;
    g_layout.elapsedTimeColWidth = 10;
    CRegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, kDataViewSettingsKeyPath, KEY_READ) == ERROR_SUCCESS) {
        g_layout.chnlColWidth = ReadWidth(key, u"ChnlColWidth", g_layout.chnlColWidth);
        g_layout.sectionBrkWidth = ReadWidth(key, u"SectionBrkWidth", g_layout.sectionBrkWidth);
        g_layout.elapsedTimeColWidth = ReadWidth(key, u"ElapsedTimeColWidth", g_layout.elapsedTimeColWidth);
    }
    // Emptied first, so that no record of an earlier export on this thread stays in the list.
    g_layout.paramCfgs.RemoveAll();
    GetParamCfgs(g_layout.paramCfgs);
    g_layout.localeId = GetLocaleId();
    g_layout.timeStampWidth = ComputeTimeStampWidth();
}

const ExportLayout& GetExportLayout()
{
    return g_layout;
}

bool IsCsvExportPath(const CWideString& path)
{
    return GetFileExtension(path).CompareNoCase(u"csv") == 0;
}

ExportFile::~ExportFile()
{
    Discard();
}

uint32_t ExportFile::Open(const CWideString& path, bool csv)
{
    Discard();
    m_result = 0;
    m_csv = csv;
    m_buffer.Clear();
    // A flush comes only after a line has brought the buffer to kFlushSize, so twice that size
    // lets a last line of up to 256 KiB fit without the buffer growing.
    m_buffer.Reserve(2 * kFlushSize);
    // On failure m_result stays 0. Writes are refused because the file is not open, and Commit
    // returns kLogOpenFailed for the same reason.
    if (path.IsEmpty() || !m_file.Open(std::filesystem::path(path.ToUtf8()))) {
        return kLogOpenFailed;
    }
    // Ends an override left by an earlier Open of this object before the decimal sign is asked for
    // below.
    m_pointSign.reset();
    if (csv) {
        m_separatorText = GetCustomListSeparator().View();
        m_separator.clear();
        AppendNarrow(m_separator, m_separatorText);
        // With "," as both list separator and decimal sign, 1,5 would read as two columns; the
        // override makes it 1.5.
        if (m_separatorText.find(GetCrtDecimalSeparator()) != std::u16string::npos) {
            m_pointSign.emplace(u'.');
        }
        m_columnSeparator = m_separator;
    } else {
        m_buffer.Append("\xFF\xFE");
        m_columnSeparator.clear();
        // Stored ready encoded, low byte first, so a blank becomes 0x20 0x00 and
        // AppendColumnSeparator only has to copy bytes.
        for (const char16_t c : std::u16string_view(kTextColumnSeparator)) {
            m_columnSeparator += static_cast<char>(c & 0xFF);
            m_columnSeparator += static_cast<char>(c >> 8);
        }
    }
    return kResultOk;
}

// Keeps the first failure only. It reads errno, so it must be called right after the failing file
// operation, before anything else can change errno.
void ExportFile::Fail()
{
    if (m_result == 0) {
        m_result = platform::HResultFromWin32(platform::Win32ErrorFromErrno(errno));
        // An errno of 0 must not leave m_result at 0, which would count as success.
        if (m_result == 0) {
            m_result = kFailure;
        }
    }
}

// The buffer is emptied only after its bytes were written; an empty buffer skips the write and
// still succeeds.
bool ExportFile::Flush()
{
    if (m_result != 0) {
        return false;
    }
    if (!m_buffer.Empty() && !m_file.Write(m_buffer.Data(), m_buffer.Size())) {
        Fail();
        return false;
    }
    m_buffer.Clear();
    // The disk takes the block while the next one is made: the commit then waits for the last alone.
    m_file.StartWriteBack();
    return true;
}

// CSV quoting happens only on this path: text sent piece by piece through AppendText goes out
// unquoted, so a field that may hold the list separator belongs here.
bool ExportFile::WriteText(std::u16string_view text)
{
    if (m_result != 0 || !m_file.IsOpen()) {
        return false;
    }
    if (m_csv) {
        AppendQuotedFields(text);
    } else {
        AppendText(text);
    }
    return m_buffer.Size() < kFlushSize || Flush();
}

// Splits the text at each "%," or line end, whichever comes first, and quotes every field on its
// own. With ";" as separator, a;b%,"c" becomes "a;b";"""c""": the first field holds the separator,
// the second starts with a quote.
void ExportFile::AppendQuotedFields(std::u16string_view text)
{
    while (!text.empty()) {
        const size_t marker = text.find(u"%,");
        const size_t lineEnd = text.find(u'\n');
        const size_t end = std::min(marker, lineEnd);
        const std::u16string_view field = text.substr(0, end);
        // A quote inside a field reads as it stands; one at its start would open a quoted field.
        const bool quote = (!field.empty() && field.front() == u'"') ||
                           (!m_separatorText.empty() && field.find(m_separatorText) != std::u16string_view::npos);
        if (quote) {
            std::u16string quoted(1, u'"');
            for (const char16_t c : field) {
                quoted += c;
                if (c == u'"') {
                    quoted += c;
                }
            }
            quoted += u'"';
            AppendText(quoted);
        } else {
            AppendText(field);
        }
        // Neither mark was found, so the field just written was the last. Past this point marker
        // and lineEnd cannot be equal.
        if (end == std::u16string_view::npos) {
            break;
        }
        if (end == marker) {
            m_buffer.Append(m_separator);
            text.remove_prefix(end + 2);
        } else {
            AppendText(u"\n");
            text.remove_prefix(end + 1);
        }
    }
}

// Does not look at m_result, so pieces are still buffered after a failure until EndLine drops
// them.
void ExportFile::AppendText(std::u16string_view text)
{
    if (m_csv) {
        const size_t n = text.size();
        for (size_t i = 0; i < n;) {
            // Runs of plain ASCII are copied as they are: the bulk of every data line.
            size_t j = i;
            while (j < n && text[j] < 0x80 && text[j] != u'%' && text[j] != u'\n') {
                ++j;
            }
            if (j > i) {
                char* at = m_buffer.Room(j - i);
                for (size_t k = i; k < j; ++k) {
                    *at++ = static_cast<char>(text[k]);
                }
                m_buffer.Keep(at);
                i = j;
            } else if (text[i] == u'%' && i + 1 < n && text[i + 1] == u',') {
                m_buffer.Append(m_separator);
                i += 2;
            } else {
                // Takes at least one character, which may be a line end or a "%" without a comma,
                // then the non-ASCII run after it. Both halves of a surrogate pair are above 0x7F,
                // so a pair is never cut between two runs.
                while (j < n && (text[j] >= 0x80 || j == i)) {
                    ++j;
                }
                m_narrow.clear();
                AppendNarrow(m_narrow, text.substr(i, j - i));
                m_buffer.Append(m_narrow);
                i = j;
            }
        }
    } else {
        // Room for a CR before every character, the most the text can need.
        char* at = m_buffer.Room(4 * text.size());
        for (char16_t c : text) {
            if (c == u'\n') {
                *at++ = '\r';
                *at++ = '\0';
            }
            *at++ = static_cast<char>(c & 0xFF);
            *at++ = static_cast<char>(c >> 8);
        }
        m_buffer.Keep(at);
    }
}

// Each call counts one data line with ExportWatch, which may answer that the export is cancelled.
// That is kept like a write failure, so Commit discards the file and returns kExportCancelled.
bool ExportFile::EndLine()
{
    if (m_result == 0 && !ExportWatch::NoteDataLine()) {
        m_result = kExportCancelled;
    }
    if (m_result != 0 || !m_file.IsOpen()) {
        // The Append functions go on filling the buffer after a failure; emptying it at each line
        // end keeps it from growing.
        m_buffer.Clear();
        return false;
    }
    AppendAscii("\r\n");
    return m_buffer.Size() < kFlushSize || Flush();
}

uint32_t ExportFile::Commit()
{
    if (!m_file.IsOpen()) {
        return m_result != 0 ? m_result : kLogOpenFailed;
    }
    // When Flush fails, m_result is already set and Fail changes nothing; when the file's own
    // Commit fails, Fail takes the error from errno.
    if (!Flush() || !m_file.Commit()) {
        Fail();
        Discard();
        return m_result;
    }
    return kResultOk;
}

void ExportFile::Discard()
{
    m_file.Discard();
    m_buffer.Clear();
}

uint32_t OpenExportFile(const CWideString& path, ExportFile& file)
{
    return file.Open(path, IsCsvExportPath(path));
}

bool WriteExportLine(ExportFile& file, const CWideString& text)
{
    return file.WriteText(text.View());
}

bool WriteExportLine(ExportFile& file, std::u16string_view text)
{
    return file.WriteText(text);
}

bool WriteExportLines(ExportFile& file, const std::vector<CWideString>& lines)
{
    bool ok = true;
    for (const CWideString& line : lines) {
        // WriteText stands before ok, so it is called for every line; after a failure it returns
        // false at once.
        ok = file.WriteText(line.View()) && ok;
    }
    return ok;
}

bool WriteSectionBreak(ExportFile& file)
{
    std::u16string line(GetExportLayout().sectionBrkWidth, u'_');
    line += u'\n';
    return file.WriteText(line);
}

// The text heading is padded with timeStampWidth, which is 0 until LoadExportLayout has run on
// this thread.
CWideString BuildTimeColumnHeading(bool csv)
{
    const bool utc = GetUseUTC();
    const uint32_t timeOnly = utc ? kTextTimeUtc : kTextTime;
    CWideString heading =
        GetTableText(GetShowDateAndTime() ? (utc ? kTextDateAndTimeUtc : kTextDateAndTime) : timeOnly);
    if (!csv) {
        return PadTextRight(heading, GetExportLayout().timeStampWidth);
    }
    if (GetTwoColsDateAndTime()) {
        // Replaces the heading whatever GetShowDateAndTime says. The "%," turns into the list
        // separator when the line is written.
        heading = GetTableText(kTextDate) + u"%," + GetTableText(timeOnly);
    }
    return heading;
}

CWideString FormatElapsedMilliseconds64(uint64_t milliseconds)
{
    // 90061001 ms splits into 1 day, 1 hour, 1 minute, 1 second and 1 ms, and the text ends in
    // "01.001".
    const MillisecondParts parts = SplitMilliseconds64(static_cast<int64_t>(milliseconds));
    CWideString text(u"%s: %I64d %s: %02I64d %s: %02I64d %s: %02I64d", GetTableText(kTextDays), parts.days,
                     GetTableText(kTextHours), parts.hours, GetTableText(kTextMinutes), parts.minutes,
                     GetTableText(kTextSeconds), parts.seconds);
    if (parts.milliseconds > 0) {
        text += CWideString(u".%03I64d", parts.milliseconds);
    }
    return text;
}

CWideString FormatElapsedMilliseconds(uint32_t milliseconds)
{
    return FormatElapsedMilliseconds64(milliseconds);
}

CWideString FormatElapsedSeconds(uint32_t seconds)
{
    // Each remainder drops the larger units: 93784 s gives 1 day, then 7384 / 3600 = 2 hours, 184
    // / 60 = 3 minutes and 4 seconds.
    CWideString text(u"%s: %u ", GetTableText(kTextDays), seconds / 86400);
    text += CWideString(u"%s: %02u ", GetTableText(kTextHours), seconds % 86400 / 3600);
    text += CWideString(u"%s: %02u ", GetTableText(kTextMinutes), seconds % 3600 / 60);
    text += CWideString(u"%s: %02u ", GetTableText(kTextSeconds), seconds % 60);
    return text;
}

CWideString PadTextRight(const CWideString& text, uint32_t width)
{
    const uint32_t length = static_cast<uint32_t>(TextColumns(text.View()));
    // The early return also keeps width - length from wrapping below zero. Two Chinese characters
    // count as 4 columns, so a width of 6 adds 2 blanks.
    if (length >= width) {
        return text;
    }
    std::u16string padded(text.View());
    padded += Blanks(width - length);
    return CWideString(std::u16string_view(padded));
}

CWideString PadTextLeft(const CWideString& text, uint32_t width)
{
    const uint32_t length = static_cast<uint32_t>(TextColumns(text.View()));
    if (length >= width) {
        return text;
    }
    std::u16string padded = Blanks(width - length);
    padded += text.View();
    return CWideString(std::u16string_view(padded));
}
