/*
 * Runs a log export: picks the sections by flag, writes them in a fixed order into one ExportFile
 * and commits it once none has failed. Settings and layout are loaded before the file is opened,
 * because the sections take their column widths from that layout. The file-information and notes
 * sections are written here; the configuration and data sections are called with the same file.
 * The contact lines for the data section are kept here as one list shared by the whole program.
 */
#include "logfile/LogExport.h"

#include "logfile/LogTextIds.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CWideStringArray.h"
#include "foundation/CalendarTime.h"
#include "foundation/DisplayTime.h"
#include "foundation/Paths.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/TextTables.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWStdNote.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogFileResults.h"

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kTextReportDate = 10001;
constexpr uint32_t kTextReportUserName = 10002;
constexpr uint32_t kTextReportComputerName = 10003;
constexpr uint32_t kTextLogFileProperties = 10004;
constexpr uint32_t kTextFileName = 10044;
constexpr uint32_t kTextLogNotes = 10075;
constexpr uint32_t kTextNote = 10082;

bool SameMoment(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The day of the week is left out, so a caller that leaves it 0 still matches
    // kExportWholeLogStart, which holds 4.
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

CWideString SpaceIfBlank(CWideString text)
{
    return text.IsEmpty() ? CWideString(u" ") : text;
}

CWideString UnidentifiedNoteText(const TWSystem::CTWLogNotesRecord& record)
{
    const CByteBuffer& payload = record.GetPayload();
    // The line break inside this text makes ExportNotesSection, which splits on it, put the raw
    // bytes on a line of their own. A payload of the bytes 10 and 255 is listed as "0A FF ".
    CWideString text(
        u"Unidentified Note Record - Type: %d LogCmdSubType: %d  UserNoteSubType: %d  #Raw Bytes: %u  "
        u"Raw Data Follows:\n\t",
        static_cast<int>(record.GetNoteType()), static_cast<int>(record.GetLogCommandSubtype()),
        static_cast<int>(record.GetUserNoteSubtype()), payload.GetLength());
    std::u16string bytes;
    for (uint32_t i = 0; i < payload.GetLength(); ++i) {
        bytes += FormatTextOf(u"%02X ", payload.GetData()[i]);
    }
    bytes += u'\n';
    text += CWideString(std::u16string_view(bytes));
    return text;
}

CDynArray<CWideString> g_supportContactLines;

} // namespace

bool IsWholeLogInterval(const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    static constexpr SYSTEMTIME kOldEnd = {2020, 1, 3, 1, 0, 0, 0, 0};
    if (!SameMoment(start, kExportWholeLogStart)) {
        return false;
    }
    // The older end must match to the millisecond; the other is compared by its seconds alone, so
    // a fraction of the last second plays no part.
    return SameMoment(end, kOldEnd) || CDeviceTime(end).GetSeconds() == CDeviceTime::kLastSeconds;
}

void SetExportSupportContactLines(const CDynArray<CWideString>& lines)
{
    g_supportContactLines = lines;
}

const CDynArray<CWideString>& GetExportSupportContactLines()
{
    return g_supportContactLines;
}

uint32_t ExportLogToTextFile(const TWSystem::CTWLogFile* log, const CWideString& path, uint32_t flags,
                             const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    // Null is asked before empty so that a null path gets its own code.
    if (!log || path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kLogInvalidPath;
    }
    return GuardLogOperation([&]() -> uint32_t {
        // The settings first: the time-stamp width follows them.
        ReloadSystemSettings();
        LoadExportLayout();

        ExportFile file;
        if (const uint32_t opened = OpenExportFile(path, file); opened != kResultOk) {
            return opened;
        }
        uint32_t result = kResultOk;
        // Skips a section once an earlier one has failed, so the first failure is the one
        // returned. A code that is not a failure does not stop the chain and is replaced by the
        // next section's.
        const auto run = [&](auto&& section) {
            if (!LogFailed(result)) {
                result = section();
            }
        };
        if (flags & EXPORT_FILE_INFO) {
            run([&] { return ExportFileInfoSection(file, *log, flags); });
        }
        // Two flags share one call; the section tests them apart, so asking for both does not
        // write it twice.
        if (flags & (EXPORT_DEVICE_INFO | EXPORT_LOG_CONFIG)) {
            run([&] { return ExportConfigurationSection(file, *log, flags); });
        }
        if (flags & EXPORT_NOTES) {
            run([&] { return ExportNotesSection(file, *log, flags, start, end); });
        }
        if (flags & EXPORT_DATA) {
            run([&] { return ExportDataSection(file, *log, flags, start, end); });
        }
        if (LogFailed(result)) {
            file.Discard();
            return result;
        }
        // The file-information and notes sections return 0 whatever became of their writes, so
        // this code has to be passed on too.
        if (const uint32_t committed = file.Commit(); committed != kResultOk) {
            return committed;
        }
        return result;
    });
}

uint32_t ExportFileInfoSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t /*flags*/)
{
    const bool csv = file.IsCsv();
    const CWideString reportDate = FormatDisplayDateTime(GetSystemTimeNow(), false);
    const CWideString user = SpaceIfBlank(GetUserNameString());
    const CWideString computer = SpaceIfBlank(GetComputerNameString());
    const CWideString program = GetFileNameFromPath(GetModuleFilePath());
    const CWideString version = GetProgramVersionString();

    // A doubled percent sign prints as one: in a CSV file label L and value V become "L:%,V". The
    // pair "%," stands between columns in the other CSV formats as well.
    const char16_t* line = csv ? u"%s:%%,%s\n" : u"%s: %s\n";
    const char16_t* last = csv ? u"%s:%%,%s\n\n" : u"%s: %s\n\n";
    std::vector<CWideString> lines;
    lines.emplace_back(line, GetTableText(kTextReportDate), reportDate);
    lines.emplace_back(line, GetTableText(kTextReportUserName), user);
    lines.emplace_back(line, GetTableText(kTextReportComputerName), computer);
    lines.emplace_back(line, GetTableText(kTextApplication), program);
    lines.emplace_back(last, GetTableText(kTextApplicationVersion), version);
    lines.emplace_back(u"\n");
    WriteExportLines(file, lines);

    const SYSTEMTIME created = log.GetCreationTime();
    // The marker for a missing creation time is caught here, or it would be printed as if it were
    // a real date.
    const CWideString createDate = SameMoment(created, kNoLogCreationTime)
                                       ? CWideString(u"Unavailable")
                                       : FormatDisplayDateTime(created, false);
    const CWideString fileName = GetFileNameFromPath(log.GetFilePath());
    const char16_t* property = csv ? u"%s%%,%s\n" : u"     %30s: %s\n";
    lines.clear();
    lines.emplace_back(csv ? u"%s\n" : u"%s:\n", GetTableText(kTextLogFileProperties));
    lines.emplace_back(property, GetTableText(kTextFileName), fileName);
    lines.emplace_back(property, GetTableText(kTextCreateDate), createDate);
    lines.emplace_back(u"\n");
    WriteExportLines(file, lines);
    return kResultOk;
}

uint32_t ExportNotesSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t /*flags*/,
                            const SYSTEMTIME& start, const SYSTEMTIME& end)
{
    CDynArray<TWSystem::CTWLogNotesRecord> notes;
    // Notes that cannot be read count like no notes: the section is left out, heading included,
    // and the export goes on.
    if (log.GetNoteRecords(notes) != kResultOk || notes.IsEmpty()) {
        return kResultOk;
    }
    const bool csv = file.IsCsv();
    const ExportLayout& layout = GetExportLayout();
    if (!csv) {
        WriteSectionBreak(file);
    }
    WriteExportLine(file, CWideString(u"%s:\n", GetTableText(kTextLogNotes)));

    const std::u16string_view separator = csv ? u"%," : u"     ";
    const CWideString heading = BuildTimeColumnHeading(csv);
    WriteExportLine(file, heading + CWideString(separator) + GetTableText(kTextNote) + u"\n");
    std::u16string indent;
    if (!csv) {
        const uint32_t headingLength = static_cast<uint32_t>(TextColumns(heading.View()));
        const uint32_t used = headingLength + static_cast<uint32_t>(separator.size());
        std::u16string underline(headingLength, u'-');
        underline += separator;
        // The underline fills the section width: with a heading of 20 columns, a separator of 5
        // and a sectionBrkWidth of 80, 55 dashes follow. The comparison guards the unsigned
        // subtraction, which would wrap to a huge length for a narrower section.
        underline += std::u16string(layout.sectionBrkWidth > used ? layout.sectionBrkWidth - used : 0, u'-');
        underline += u'\n';
        WriteExportLine(file, underline);
        // Stays empty for CSV, where a continuation line then starts with the separator and so has
        // an empty time column.
        indent.assign(headingLength, u' ');
    }

    // The whole log has no upper bound: notes of any year are written.
    const bool whole = IsWholeLogInterval(start, end);
    const CDeviceTime from = whole ? CDeviceTime() : CDeviceTime(start);
    const CDeviceTime to = whole ? CDeviceTime::Last() : CDeviceTime(end);
    for (const TWSystem::CTWLogNotesRecord& record : notes) {
        const CDeviceTime stamp = record.GetTimeStamp();
        // Both bounds belong to the interval: a note stamped exactly at from or to is written.
        if (stamp < from) {
            continue;
        }
        if (stamp > to) {
            // Ending the loop here relies on the notes being in ascending time order.
            break;
        }
        std::unique_ptr<TWSystem::CTWStdNote> note;
        // The order of the two tests matters: CreateLogNote fills the pointer that the second one
        // looks at. A failure and a missing note both fall back to the raw dump.
        const CWideString text = LogFailed(TWSystem::CreateLogNote(record, note)) || !note
                                     ? UnidentifiedNoteText(record)
                                     : TWSystem::FormatStdNoteText(*note);
        if (text.IsEmpty()) {
            continue;
        }
        const CWideString time =
            PadTextRight(FormatTimeStampForExport(stamp.ToSystemTime(), false), layout.timeStampWidth);
        CWideStringArray pieces;
        pieces.Split(text.GetBuffer(), u'\n');
        std::u16string line;
        for (uint32_t i = 0; i < pieces.GetCount(); ++i) {
            // Just the first piece carries the time. The text "a\nb" becomes a line with the time
            // and "a", then a line with the indent and "b" in the same column.
            line.assign(i == 0 ? time.View() : std::u16string_view(indent));
            line += separator;
            line += pieces[i].View();
            line += u'\n';
            WriteExportLine(file, line);
        }
    }
    WriteExportLine(file, std::u16string_view(u"\n\n"));
    return kResultOk;
}
