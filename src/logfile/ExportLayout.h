#pragma once
// What every section of a log export shares: the layout settings, the output file and its line
// writer, the section break, the time column heading and the elapsed-time texts.
//
// Lines are UTF-16 texts that carry their own "\n" line ends and "%," wherever a CSV column boundary
// belongs. A text export is UTF-16LE with one byte-order mark and CR LF line ends; a CSV export is
// UTF-8 with the list separator in place of every "%," and CR LF line ends. In a CSV export a field of
// a line that holds the list separator or starts with a double quote is written in double quotes (a
// quote inside doubled). Every number of an export (data cells, elapsed times, header block, the
// milliseconds of a time stamp) is written in the language's decimal sign, except that when the list
// separator holds that sign every number formatted on the exporting thread while the file is open is
// written with ".": one file shows one sign and no number is ever split. The output is written to a
// temporary file beside the target and put in its place only when every write succeeded.
//
// LoadExportLayout refreshes the layout values at the start of every export; they belong to the
// calling thread, so exports on two threads do not disturb each other.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/ParamCfg.h"
#include "logfile/ExportBytes.h"
#include "platform/StagedFile.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

inline constexpr char16_t kDataViewSettingsKeyPath[] = u"Software\\Tarnix\\Velmora\\Data View Settings";

struct ExportLayout
{
    uint32_t chnlColWidth = 30;
    uint32_t sectionBrkWidth = 110;
    uint32_t elapsedTimeColWidth = 10;
    // The widest time stamp the current date, time, UTC and language settings can give.
    uint16_t timeStampWidth = 0;
    CDynArray<ParamCfg_s> paramCfgs;
    uint32_t localeId = 1033;
};

// What follows each column of a text export's data section; a CSV export has its list separator there.
inline constexpr char16_t kTextColumnSeparator[] = u"     ";

// Widths above this come from a damaged setting; they are cut to it.
inline constexpr uint32_t kMaxExportColumnWidth = 1024;

// Defaults, then ChnlColWidth, SectionBrkWidth and ElapsedTimeColWidth (REG_DWORD) from the "Data View
// Settings" key, the parameter display records and the locale id; recomputes the time-stamp width.
void LoadExportLayout();
const ExportLayout& GetExportLayout();

// True when the extension of the path (after its last ".") is "csv" in any case.
bool IsCsvExportPath(const CWideString& path);

// The output of one export. Writes are buffered and checked: the first failure is kept, later
// writes do nothing, and Commit then discards the file and returns that failure.
class ExportFile
{
public:
    ExportFile() = default;
    ~ExportFile(); // discards a file not committed
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // Starts the temporary file beside path; a text export begins with the byte-order mark.
    // 0x81020004 when it cannot be created.
    uint32_t Open(const CWideString& path, bool csv);
    bool IsOpen() const { return m_file.IsOpen(); }
    bool IsCsv() const { return m_csv; }

    // The bytes of one line in the file's encoding (CSV fields quoted as needed); false once a write
    // failed.
    bool WriteText(std::u16string_view text);

    // A data line written piece by piece straight into the output buffer: ASCII text (numbers,
    // blanks), any text (as WriteText takes it, "%," and "\n" included), the column separator of the
    // data lines and the line end, which also writes the buffer out once it is large. EndLine is false
    // once a write failed.
    void AppendAscii(std::string_view ascii) { AppendPaddedAscii(0, ascii); }
    void AppendBlanks(size_t n) { AppendPaddedAscii(n, {}); }
    // n blanks, then the ASCII text: a right-aligned cell.
    void AppendPaddedAscii(size_t blanks, std::string_view ascii);
    void AppendText(std::u16string_view text);
    void AppendColumnSeparator() { m_buffer.Append(m_columnSeparator); }
    // Room in a CSV export's buffer for n bytes of ASCII text written in place, and the end of what
    // was written there.
    char* AsciiRoom(size_t n) { return m_buffer.Room(n); }
    void KeepAsciiRoom(const char* end) { m_buffer.Keep(end); }
    bool EndLine();

    // Flushes and puts the file in place of the target: 0, or the first write failure (0x8007nnnn),
    // after which the target is as it was before Open.
    uint32_t Commit();
    void Discard();
    // 0 while every write succeeded.
    uint32_t GetResult() const { return m_result; }

private:
    bool Flush();
    void Fail();
    void AppendQuotedFields(std::u16string_view text);

    platform::StagedFile m_file;
    bool m_csv = false;
    std::string m_separator; // UTF-8
    std::u16string m_separatorText;
    std::string m_columnSeparator; // in the file's encoding: the list separator, or the text export's blanks
    std::optional<ScopedThreadDecimalSign> m_pointSign;
    ExportBytes m_buffer;
    std::string m_narrow; // a non-ASCII run on its way into the buffer
    uint32_t m_result = 0;
};

inline void ExportFile::AppendPaddedAscii(size_t blanks, std::string_view ascii)
{
    if (m_csv) {
        char* at = m_buffer.Room(blanks + ascii.size());
        std::memset(at, ' ', blanks);
        if (!ascii.empty()) {
            std::memcpy(at + blanks, ascii.data(), ascii.size());
        }
        m_buffer.Keep(at + blanks + ascii.size());
        return;
    }
    char* at = m_buffer.Room(2 * (blanks + ascii.size()));
    for (size_t i = 0; i < blanks; ++i) {
        *at++ = ' ';
        *at++ = '\0';
    }
    for (const char c : ascii) {
        *at++ = c;
        *at++ = '\0';
    }
    m_buffer.Keep(at);
}

// Opens the output of an export of the path's mode (IsCsvExportPath).
uint32_t OpenExportFile(const CWideString& path, ExportFile& file);
// One text with its own line ends; an empty text writes nothing. False when a write failed.
bool WriteExportLine(ExportFile& file, const CWideString& text);
bool WriteExportLine(ExportFile& file, std::u16string_view text);
// Each line in order; empty lines write nothing.
bool WriteExportLines(ExportFile& file, const std::vector<CWideString>& lines);
// SectionBrkWidth underscores and a line end.
bool WriteSectionBreak(ExportFile& file);

// "Date and Time", "Date and Time (UTC)", "Time" or "Time (UTC)" by the settings; padded to the
// time-stamp width in text mode; in CSV mode with two date and time columns "Date" and the time
// heading in two columns.
CWideString BuildTimeColumnHeading(bool csv);

// "Days: 1 hrs: 01 mins: 01 secs: 01.001" (the milliseconds only when there are some).
CWideString FormatElapsedMilliseconds(uint32_t milliseconds);
CWideString FormatElapsedMilliseconds64(uint64_t milliseconds);
// "Days: 0 hrs: 01 mins: 00 secs: 00 " (with its trailing blank).
CWideString FormatElapsedSeconds(uint32_t seconds);

// Blanks up to width columns after (PadRight) or before (PadLeft) the text; longer texts stay. Widths
// here are columns of a monospace face (TextColumns): a Chinese, Japanese or Korean character takes two.
CWideString PadTextRight(const CWideString& text, uint32_t width);
CWideString PadTextLeft(const CWideString& text, uint32_t width);
