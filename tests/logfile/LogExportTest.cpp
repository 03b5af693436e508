/*
 * Builds logs in memory, saves and loads them, exports them as text or CSV, and checks the lines
 * read back against literals, fixtures, printf or a Python reader. LoadReference supplies the log,
 * Export writes it, and TextExportLines or CsvExportLines check the line ends before the lookups
 * search the lines. Settings, system strings and the decimal sign are shared by the whole process.
 * An export picks up changed settings itself, but a test that calls a settings-dependent
 * formatting function directly must run ReloadSystemSettings and then LoadExportLayout first.
 */
#include "logfile/ExportWatch.h"
#include "logfile/LogExport.h"

#include "foundation/CRegistryKey.h"
#include "foundation/DecimalSign.h"
#include "foundation/SystemStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextConversion.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogFileResults.h"

#include "LogObjectSupport.h"
#include "support/TestDataFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

using namespace TWSystem;
using namespace logtest;

namespace {

constexpr uint32_t kAllSections =
    EXPORT_FILE_INFO | EXPORT_DEVICE_INFO | EXPORT_LOG_CONFIG | EXPORT_NOTES | EXPORT_DATA;

std::string Narrow(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

// The lines of a text export (UTF-16LE after one byte-order mark, CR LF line ends), as UTF-8.
std::vector<std::string> TextExportLines(const std::filesystem::path& path)
{
    const Bytes bytes = ReadBytes(path);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    }
    EXPECT_EQ(text.find(u'\uFEFF'), std::u16string::npos); // exactly one byte-order mark
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", start)) {
        const std::u16string line = text.substr(start, at - start);
        // Lines are cut at CR LF only, so a lone CR or LF stays inside its line and fails here
        // instead of passing as a line end of its own.
        EXPECT_EQ(line.find_first_of(u"\r\n"), std::u16string::npos) << "bare line end in " << Narrow(line);
        lines.push_back(Narrow(line));
        start = at + 2;
    }
    // start lies just behind the last CR LF, so the two are equal only when the text ends with
    // one. Both are 0 for a file that holds the mark alone, which gives no lines and no failure.
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// The lines of a CSV export (UTF-8, CR LF line ends).
std::vector<std::string> CsvExportLines(const std::filesystem::path& path)
{
    const Bytes bytes = ReadBytes(path);
    // The bytes are taken as they are. A byte-order mark would stay in front of the first line,
    // where the full match on "Report Date:;" in the CSV test would fail.
    const std::string text(bytes.begin(), bytes.end());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        const std::string line = text.substr(start, at - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line end in " << line;
        lines.push_back(line);
        start = at + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// Gives the first line that starts with the prefix, so a prefix found in several sections gives
// the earliest one; DataHeading narrows its search for that reason. HasLine compares whole lines,
// trailing blanks included.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(prefix, 0) == 0) {
            return i;
        }
    }
    // Records the failure and goes on, because gtest's ASSERT macros cannot stand in a function
    // that returns a value. The index returned is past the last line: DataHeading then stops at
    // once and DataRows gives no rows.
    ADD_FAILURE() << "no line starts with " << prefix;
    return lines.size();
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The report lines name the machine, the program and the moment of the export: compared without values.
std::vector<std::string> WithoutReportValues(std::vector<std::string> lines)
{
    // Each of the first five lines is cut behind its first colon, so "Report Date: 2026-01-01" and
    // "Report Date:;2026-01-01" both become "Report Date:". A line with no colon becomes empty,
    // since npos + 1 wraps to 0.
    for (size_t i = 0; i < 5 && i < lines.size(); ++i) {
        lines[i] = lines[i].substr(0, lines[i].find(':') + 1);
    }
    return lines;
}

// Gives the tests a log that has been through Save and Load, an export into the test's own folder
// and lookups for the data section. At(name) and Dir() / name are the same file, once as the log
// takes it and once as a filesystem path.
class ExportTest : public ExportSettingsTest
{
protected:
    // The reference log, saved and loaded back as the export's callers do.
    void LoadReference(CTWLogFile& log, const std::function<void(CTWLogFile&)>& change = {})
    {
        CTWLogFile source;
        FillReferenceLog(source);
        // An empty std::function would throw when called. The change is made before the save, so
        // it reaches the export through the file.
        if (change) {
            change(source);
        }
        // The name matters: the section tests expect "File Name" to show ref.vml, and the unknown
        // note test loads this file a second time.
        source.SetFilePath(At("ref.vml"));
        ASSERT_EQ(source.Save(), 0u);
        ASSERT_TRUE(LogFailed(log.Load(At("ref.vml"), kLoadFull)) == false);
    }

    // The extension of the name chooses the format, .csv in either letter case for CSV and text
    // otherwise. The default times stand for the whole log rather than for an interval.
    uint32_t Export(const CTWLogFile& log, const std::string& name, uint32_t flags = kAllSections,
                    const SYSTEMTIME& from = kExportWholeLogStart, const SYSTEMTIME& to = kExportWholeLogEnd)
    {
        return log.ExportAsText(At(name), flags, from, to);
    }

    // Stores a width under the current user's data view key, where the next export reads it. The
    // formatting functions work with the layout loaded last, so their tests load it again after
    // this call.
    static void SetDataViewWidth(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kDataViewSettingsKeyPath), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
    }

    // The heading row of the data section of a text export.
    static size_t DataHeading(const std::vector<std::string>& lines)
    {
        // The notes table has a heading with the same first words, so the search starts at "Log
        // Data:". It finds the heading only while UTC and the date are shown, and gives
        // lines.size() when there is none.
        size_t i = IndexOf(lines, "Log Data:");
        while (i < lines.size() && lines[i].rfind("Date and Time (UTC)", 0) != 0) {
            ++i;
        }
        return i;
    }

    // The data lines of a text export: those after the heading row up to the blank line.
    static std::vector<std::string> DataRows(const std::vector<std::string>& lines)
    {
        std::vector<std::string> rows;
        // The blank line ends the rows and keeps out the sensor warning that follows them. A
        // heading with a blank line right behind it gives no rows.
        for (size_t i = DataHeading(lines) + 1; i < lines.size() && !lines[i].empty(); ++i) {
            rows.push_back(lines[i]);
        }
        return rows;
    }
};

} // namespace

// --- the reference log and its fixtures ---------------------------------------------------------------

TEST_F(ExportTest, ReferenceLogExportsAsItsFixtures)
{
    // With VELMORA_WRITE_FIXTURES set, the log is stored anew and both exports replace their
    // fixtures, so the comparison at the end meets its own output. Without it the stored log is
    // the input, and a change in loading or in either format shows as a difference.
    const std::filesystem::path fixtures = TestDataFolder() / "logfile";
    if (std::getenv("VELMORA_WRITE_FIXTURES")) {
        CTWLogFile source;
        FillReferenceLog(source);
        source.SetFilePath(PathText(fixtures / "reference.vml"));
        ASSERT_EQ(source.Save(), 0u);
    }
    std::filesystem::copy_file(fixtures / "reference.vml", Dir() / "reference.vml");
    CTWLogFile log;
    ASSERT_EQ(log.Load(At("reference.vml"), kLoadFull), 0u);
    ASSERT_EQ(Export(log, "reference.txt"), 0u);
    ASSERT_EQ(Export(log, "reference.csv"), 0u);
    if (std::getenv("VELMORA_WRITE_FIXTURES")) {
        std::filesystem::copy_file(Dir() / "reference.txt", fixtures / "reference.txt",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(Dir() / "reference.csv", fixtures / "reference.csv",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(WithoutReportValues(TextExportLines(Dir() / "reference.txt")),
              WithoutReportValues(TextExportLines(fixtures / "reference.txt")));
    EXPECT_EQ(WithoutReportValues(CsvExportLines(Dir() / "reference.csv")),
              WithoutReportValues(CsvExportLines(fixtures / "reference.csv")));
}

// independent.vml is written byte by byte from the file layout by make_independent_log.py, not by the
// program's writer. Loaded whole or through the data cursor, it exports as the text beside it.
TEST_F(ExportTest, IndependentlyWrittenLogExportsAsItsFixture)
{
    const std::filesystem::path fixtures = TestDataFolder() / "logfile";
    std::filesystem::copy_file(fixtures / "independent.vml", Dir() / "independent.vml");
    for (const uint32_t mode : {kLoadFull, kLoadCursor}) {
        SCOPED_TRACE(mode);
        CTWLogFile log;
        ASSERT_EQ(log.Load(At("independent.vml"), mode), 0u);
        EXPECT_EQ(log.GetDataRowCount(), 4u); // the partial row at the end of the section is none
        ASSERT_EQ(Export(log, "independent.txt"), 0u);
        // Only the full pass renews the fixture, so the cursor pass is measured against the text
        // of the full pass and not against its own.
        if (std::getenv("VELMORA_WRITE_FIXTURES") && mode == kLoadFull) {
            std::filesystem::copy_file(Dir() / "independent.txt", fixtures / "independent.txt",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(WithoutReportValues(TextExportLines(Dir() / "independent.txt")),
                  WithoutReportValues(TextExportLines(fixtures / "independent.txt")));
    }
}

// Labels are right-aligned so that their colons stand in one column, which makes the leading
// blanks of the expected lines part of the check. Cells are spelled out as blanks plus text so
// that each width can be added up.
TEST_F(ExportTest, TextExportHasItsSectionsAndWidths)
{
    CTWLogFile log;
    LoadReference(log);
    ASSERT_EQ(Export(log, "log.txt"), 0u);
    const std::vector<std::string> lines = TextExportLines(Dir() / "log.txt");
    ASSERT_GE(lines.size(), 60u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex("Report Date: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(lines[4].rfind("Application Version: ", 0), 0u);
    EXPECT_EQ(lines[7], "Log File Properties:");
    EXPECT_EQ(lines[8], "                          File Name: ref.vml");
    for (const char* line :
         {"Device Properties:", "                             Device: Pellix P3",
          "                      Serial Number: 654321", "                   Firmware Version: 2.15",
          "                    Device Comm Cfg:  ", "                     Used Memory(%): 12",
          "Log Configuration", "                           Log Name: Well 7",
          "                        Create Date: 2025-12-31 16:30:00 UTC",
          "                           Interval: Days: 0 hrs: 00 mins: 01 secs: 00",
          "Level Reference Settings At Log Creation", "              Level Reference Value: 12.5 (ft)",
          "Other Log Settings", "Log Notes:", "Log Data:", "Record Count: 5", "Sensors: 1",
          "\t1 - 654321: Pressure/Temp 15 PSIG (11m/35ft)"}) {
        EXPECT_TRUE(HasLine(lines, line)) << line;
    }
    // Section breaks of 110 underscores before the notes and the data.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(110, '_')), 2);

    // Notes: the time column as wide as the widest time stamp (with milliseconds: 23), five blanks,
    // the note; a second line of a note starts under the first.
    const size_t notes = IndexOf(lines, "Log Notes:");
    // The 19 characters of the heading are padded to 23 and followed by five blanks, so "Note"
    // starts behind 28 characters, as do the note texts. The dashes below span both columns: 23 +
    // 5 + 82 = 110, the width of the section break.
    EXPECT_EQ(lines[notes + 1], "Date and Time (UTC)         Note");
    EXPECT_EQ(lines[notes + 2], std::string(23, '-') + "     " + std::string(82, '-'));
    EXPECT_EQ(lines[notes + 4], "2026-01-01 10:01:30         User Note: \"Site visit");
    EXPECT_EQ(lines[notes + 5], std::string(28, ' ') + "battery swapped\"");

    // Data: 30-character cells after five blanks, the elapsed column 12 wide; the sensor error
    // marked in its cell and warned about once after the rows.
    const std::vector<std::string> rows = DataRows(lines);
    ASSERT_EQ(rows.size(), 5u);
    // Each cell adds up to its width before the five blanks: 5 + 7 for "180.000" is 12, 24 + 6 for
    // "15.000" is 30, and 18 + 12 for "-0.500 (ERR)" is 30. The error mark takes room inside the
    // cell and does not shift what follows.
    EXPECT_EQ(rows[3], "2026-01-01 10:03:00         " + std::string(5, ' ') + "180.000     " +
                           std::string(24, ' ') + "15.000     " + std::string(18, ' ') + "-0.500 (ERR)     ");
    const size_t heading = DataHeading(lines);
    EXPECT_EQ(lines[heading], "Date and Time (UTC)         " + std::string(5, ' ') + "Seconds     " +
                                  std::string(16, ' ') + "Pressure (PSI)     " + std::string(15, ' ') +
                                  "Temperature (C)     ");
    EXPECT_EQ(lines[heading - 1], std::string(28, ' ') + "Elapsed Time     " + std::string(19, ' ') +
                                      "SN#: 654321     " + std::string(19, ' ') + "SN#: 654321     ");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(83, '*')), 2);
    EXPECT_EQ(lines.back(), "      Tarnix Technical Support can be reached at...");

    // The contact lines of the installation follow the warning.
    CDynArray<CWideString> contact;
    contact.Add(CWideString(u"support@example.com"));
    SetExportSupportContactLines(contact);
    ASSERT_EQ(Export(log, "log.txt", EXPORT_DATA), 0u);
    // The contact lines hold for later exports too, so they are emptied again before another test
    // exports.
    SetExportSupportContactLines({});
    EXPECT_EQ(TextExportLines(Dir() / "log.txt").back(), "      support@example.com");
}

// Data cells keep the padded widths of the text export, and each ends with the separator, the last
// one too, so a row splits into one empty field more than it has columns. Time stamps are padded
// to 23 characters in the rows, while the heading over them is not.
TEST_F(ExportTest, CsvExportUsesTheListSeparatorAndItsHeaderLines)
{
    CTWLogFile log;
    LoadReference(log);
    ASSERT_EQ(Export(log, "log.CSV"), 0u);
    const std::vector<std::string> lines = CsvExportLines(Dir() / "log.CSV");
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex("Report Date:;\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")));
    EXPECT_EQ(lines[1].rfind("Report User Name:;", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Report Computer Name:;", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Application:;", 0), 0u);
    EXPECT_EQ(lines[4].rfind("Application Version:;", 0), 0u);
    for (const char* line :
         {"Log File Properties", "File Name;ref.vml", "Device Properties", "Device;Pellix P3",
          "Serial Number;654321", "Used Memory;12", "Log Configuration", ";Log Name;Well 7", ";Type;Linear",
          " ;Interval;Days: 0 hrs: 00 mins: 01 secs: 00", "Log Notes:", "Date and Time (UTC);Note",
          ";battery swapped\"", "Record Count;5", "Sensors;1",
          " ,1,654321,Pressure/Temp 15 PSIG (11m/35ft)"}) {
        EXPECT_TRUE(HasLine(lines, line)) << line;
    }
    const size_t heading = IndexOf(lines, "Date and Time (UTC);     Seconds");
    EXPECT_EQ(lines[heading], "Date and Time (UTC);     Seconds;" + std::string(16, ' ') + "Pressure (PSI);" +
                                  std::string(15, ' ') + "Temperature (C);");
    EXPECT_EQ(lines[heading + 1], "2026-01-01 10:00:00    ;       0.000;" + std::string(24, ' ') + "14.250;" +
                                      std::string(24, ' ') + "12.500;");
}

TEST_F(ExportTest, ExportIsReadByPythonsCsvModuleAndPandas)
{
    // The system interpreter is tried too: pandas may come with the distribution's Python only.
    std::string python;
    // system returns 0 only when the interpreter starts and finds the module. The first candidate
    // that does is kept, so the python3 on the path goes before the fixed one.
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        if (std::system((std::string(candidate) + " -c 'import csv' >/dev/null 2>&1").c_str()) == 0 &&
            python.empty()) {
            python = candidate;
        }
    }
    if (python.empty()) {
        GTEST_SKIP() << "python3 is not installed";
    }
    CTWLogFile log;
    LoadReference(log);
    ASSERT_EQ(Export(log, "log.csv"), 0u);
    const std::string csvPath = (Dir() / "log.csv").string();
    const std::string script = (Dir() / "check.py").string();
    // One script serves both runs. The notes heading has two fields, so len(r) > 2 finds the
    // heading of the data. The marked cell is compared as text, since "-0.500 (ERR)" is no number.
    // The pandas part needs a second argument, given only in the last run; skipinitialspace takes
    // the padding off the column names, without which frame['Pressure (PSI)'] finds no column.
    WriteText(script, R"(import csv, sys
rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), delimiter=';'))
heading = next(i for i, r in enumerate(rows) if r and r[0] == 'Date and Time (UTC)' and len(r) > 2)
data = rows[heading + 1:heading + 6]
assert [r[2].strip() for r in data] == ['14.250', '14.500', '14.750', '15.000', '15.125'], data
assert data[3][3].strip() == '-0.500 (ERR)', data[3]
assert rows[heading][2].strip() == 'Pressure (PSI)', rows[heading]
if len(sys.argv) > 2:
    import pandas
    frame = pandas.read_csv(sys.argv[1], sep=';', skiprows=heading, nrows=5, skipinitialspace=True,
                            index_col=False, encoding='utf-8')
    assert list(frame['Pressure (PSI)']) == [14.25, 14.5, 14.75, 15.0, 15.125], frame
    assert list(frame['Seconds']) == [0, 60, 120, 180, 240], frame
print('ok')
)");
    EXPECT_EQ(std::system((python + " " + script + " '" + csvPath + "'").c_str()), 0);

    std::string withPandas;
    for (const char* candidate : {"python3", "/usr/bin/python3"}) {
        if (withPandas.empty() &&
            std::system((std::string(candidate) + " -c 'import pandas' >/dev/null 2>&1").c_str()) == 0) {
            withPandas = candidate;
        }
    }
    if (withPandas.empty()) {
        // The csv module's check has run by now, and a failure of it still fails the test: gtest
        // does not report a test with failures as skipped.
        GTEST_SKIP() << "pandas is not installed";
    }
    EXPECT_EQ(std::system((withPandas + " " + script + " '" + csvPath + "' pandas").c_str()), 0);
}

// Where the list separator is the language's decimal comma, numbers carry "." and a field holding the
// separator is quoted: each row of a German or Russian export reads with as many fields as the English
// one, and each of its numbers reads as the same number.
TEST_F(ExportTest, ACommaExportInACommaLanguageIsReadWholeByPythonsCsvModule)
{
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    ASSERT_EQ(SetCustomListSeparator(u","), 0u);
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        // This value is written as a text with a comma in it, which the script asserts, and the
        // note below holds a comma inside its own quotes. Both fields must therefore be quoted to
        // stay whole.
        source.SetMetaTag(255, CVariant(static_cast<uint16_t>(0x0123))); // DeviceCommCfg
        CDynArray<CTWLogNotesRecord> notes;
        notes.Add(TextNote(kReferenceStart + 30, u"pump, checked"));
        source.SetNoteRecords(notes);
    });
    ASSERT_EQ(Export(log, "en.csv"), 0u);
    std::string files = "'" + (Dir() / "en.csv").string() + "'";
    for (const int language : {5, 14}) {
        // The strings and the decimal sign belong to the process, so they are set just around the
        // export and put back before the ASSERT below. An ASSERT that returned any earlier would
        // leave the foreign texts and the decimal comma to the tests that follow.
        LoadSystemStringOverride(language);
        SetCrtDecimalSeparator(u',');
        const std::string name = "language" + std::to_string(language) + ".csv";
        const uint32_t exported = Export(log, name);
        SetCrtDecimalSeparator(u'.');
        LoadSystemStringOverride(0);
        ASSERT_EQ(exported, 0u) << language;
        files += " '" + (Dir() / name).string() + "'";
    }
    const std::string script = (Dir() / "check.py").string();
    // The first file is the English one and sets the measure. Paired rows must have equal field
    // counts, since a number left with a decimal comma would split in two. Texts differ by
    // language, so only cells that are numbers in English are compared by value. The slice r[1:-1]
    // leaves out the time stamp and the empty field behind the last separator, and "-0.500 (ERR)"
    // loses its mark before float reads it.
    WriteText(script, R"(import csv, re, sys
def rows(path):
    return list(csv.reader(open(path, newline='', encoding='utf-8'), delimiter=','))
english = rows(sys.argv[1])
number = re.compile(r'^\s*(-?\d+(?:\.\d+)?)(?:\s*\(.*\))?\s*$')
heading = next(i for i, r in enumerate(english) if r and r[0] == 'Date and Time (UTC)' and len(r) > 2)
comm = next(r for r in english if r and r[0] == 'Device Comm Cfg')
assert len(comm) == 2 and ',' in comm[1], comm
assert any(len(r) == 2 and r[1] == 'User Note: "pump, checked"' for r in english), english
for path in sys.argv[2:]:
    other = rows(path)
    assert len(english) == len(other), (path, len(english), len(other))
    for a, b in zip(english, other):
        assert len(a) == len(b), (path, a, b)
        for x, y in zip(a, b):
            if number.match(x):
                assert number.match(y), (path, x, y, b)
                assert float(number.match(x).group(1)) == float(number.match(y).group(1)), (path, x, y)
    for r in other[heading + 1:heading + 6]:
        assert len(r) == len(other[heading]), (path, r, other[heading])
        for cell in r[1:-1]:
            float(re.sub(r'\(.*\)', '', cell))
print('ok')
)");
    EXPECT_EQ(std::system(("python3 " + script + " " + files).c_str()), 0);
}

// --- the output file ------------------------------------------------------------------------------------

TEST_F(ExportTest, ModeFollowsTheExtension)
{
    EXPECT_TRUE(IsCsvExportPath(u"/x/log.CSV"));
    EXPECT_TRUE(IsCsvExportPath(u"log.csv"));
    EXPECT_FALSE(IsCsvExportPath(u"log.csv.txt"));
    EXPECT_FALSE(IsCsvExportPath(u"log"));
    EXPECT_FALSE(IsCsvExportPath(u"/x.csv/log"));
}

TEST_F(ExportTest, ArgumentsAndFolderFailures)
{
    CTWLogFile log;
    LoadReference(log);
    EXPECT_EQ(
        ExportLogToTextFile(nullptr, At("a.txt"), kAllSections, kExportWholeLogStart, kExportWholeLogEnd),
        kNullArgument);
    EXPECT_EQ(Export(log, "no/such/folder/a.txt"), kLogOpenFailed);
    // A string that was never given text and an empty one are told apart: the first counts as a
    // missing argument, the second as a path that cannot be used.
    EXPECT_EQ(log.ExportAsText(CWideString(), kAllSections, kExportWholeLogStart, kExportWholeLogEnd),
              kNullArgument);
    EXPECT_EQ(log.ExportAsText(u"", kAllSections, kExportWholeLogStart, kExportWholeLogEnd), kLogInvalidPath);
}

TEST_F(ExportTest, ExportingAgainReplacesTheFile)
{
    CTWLogFile log;
    LoadReference(log);
    // EXPORT_DATA alone leaves out the report lines, whose time of export could differ between the
    // two files and spoil the comparison byte by byte.
    ASSERT_EQ(Export(log, "a.txt", EXPORT_DATA), 0u);
    const Bytes first = ReadBytes(Dir() / "a.txt");
    ASSERT_EQ(Export(log, "a.txt", EXPORT_DATA), 0u);
    EXPECT_EQ(ReadBytes(Dir() / "a.txt"), first);
}

TEST_F(ExportTest, AFailedWriteReturnsItsCodeAndKeepsTheOldFile)
{
    CTWLogFile log;
    LoadReference(log);
    WriteText(Dir() / "a.csv", "the export before");
    const auto before = FileNames(Dir());
    uint32_t result = 0;
    {
        // The export needs more than 2000 bytes, so its write fails partway. The scope lifts the
        // limit again before the folder and the old file are examined.
        FileSizeLimit limit(2000);
        result = Export(log, "a.csv");
    }
    EXPECT_TRUE(LogFailed(result));
    // 0x8007 in the upper half is the HRESULT form of a system error; the lower half, the error
    // code itself, is left open here.
    EXPECT_EQ((result & 0xFFFF0000u), 0x80070000u);
    EXPECT_EQ(FileNames(Dir()), before); // no temporary left behind
    const Bytes bytes = ReadBytes(Dir() / "a.csv");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the export before");
}

// --- layout ---------------------------------------------------------------------------------------------

TEST_F(ExportTest, WidthsComeFromTheDataViewSettings)
{
    // The export reads these widths by itself, with no reload in between. The expected row adds up
    // to them: 10 + 5 for "0.000" is 15, and 6 + 6 for "14.250" is 12.
    SetDataViewWidth(u"ChnlColWidth", 12);
    SetDataViewWidth(u"SectionBrkWidth", 40);
    SetDataViewWidth(u"ElapsedTimeColWidth", 15);
    CTWLogFile log;
    LoadReference(log);
    ASSERT_EQ(Export(log, "a.txt", EXPORT_DATA), 0u);
    const std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    EXPECT_EQ(lines[0], std::string(40, '_'));
    EXPECT_EQ(DataRows(lines)[0], "2026-01-01 10:00:00         " + std::string(10, ' ') + "0.000     " +
                                      std::string(6, ' ') + "14.250     " + std::string(6, ' ') +
                                      "12.500     ");

    // A damaged width does not make cells of gigabytes.
    SetDataViewWidth(u"ChnlColWidth", 0xFFFFFFF0u);
    ASSERT_EQ(Export(log, "b.txt", EXPORT_DATA), 0u);
    // The export has loaded the layout, so this is the width it worked with: the stored value,
    // close to the largest 32-bit number, is held at the maximum.
    EXPECT_EQ(GetExportLayout().chnlColWidth, kMaxExportColumnWidth);
}

TEST_F(ExportTest, TimeColumnHeadingFollowsTheSettings)
{
    struct Case
    {
        bool utc;
        bool dateAndTime;
        bool twoColumns;
        const char16_t* text;
        const char16_t* csv;
    };
    // Text headings are padded to the widest stamp of their kind: 23 characters with the date, 12
    // for a time alone such as "10:00:00.000". The two-column setting changes the CSV heading
    // only, and there it overrides dateAndTime: the last case has a date in CSV but none in text.
    const Case cases[] = {
        {true, true, false, u"Date and Time (UTC)    ", u"Date and Time (UTC)"},
        {false, true, false, u"Date and Time          ", u"Date and Time"},
        {true, false, false, u"Time (UTC)  ", u"Time (UTC)"},
        {false, false, false, u"Time        ", u"Time"},
        {true, true, true, u"Date and Time (UTC)    ", u"Date%,Time (UTC)"},
        {false, false, true, u"Time        ", u"Date%,Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.csv));
        ASSERT_EQ(SetUseUTC(c.utc), 0u);
        ASSERT_EQ(SetShowDateAndTime(c.dateAndTime), 0u);
        ASSERT_EQ(SetTwoColsDateAndTime(c.twoColumns), 0u);
        // No export runs here, so the stored settings are taken over by hand, settings first and
        // layout second.
        ReloadSystemSettings();
        LoadExportLayout();
        EXPECT_EQ(BuildTimeColumnHeading(false), c.text);
        EXPECT_EQ(BuildTimeColumnHeading(true), c.csv);
    }
}

TEST_F(ExportTest, ElapsedTimeTexts)
{
    // 90061001 ms is 86400000 + 3600000 + 60000 + 1000 + 1, one of each unit. Milliseconds are
    // written only when there are some, so 60000 ends in "secs: 00".
    EXPECT_EQ(FormatElapsedMilliseconds(90061001), u"Days: 1 hrs: 01 mins: 01 secs: 01.001");
    EXPECT_EQ(FormatElapsedMilliseconds(60000), u"Days: 0 hrs: 00 mins: 01 secs: 00");
    EXPECT_EQ(FormatElapsedMilliseconds64(10ull * 86400000), u"Days: 10 hrs: 00 mins: 00 secs: 00");
    // The variant for seconds ends its text with a blank, which the duration lines of the
    // configuration section carry into the file.
    EXPECT_EQ(FormatElapsedSeconds(3600), u"Days: 0 hrs: 01 mins: 00 secs: 00 ");
    EXPECT_EQ(FormatElapsedSeconds(0), u"Days: 0 hrs: 00 mins: 00 secs: 00 ");
}

TEST_F(ExportTest, DataCellTexts)
{
    struct Case
    {
        float value;
        uint32_t status;
        uint16_t parameter;
        uint16_t decimals; // 0: the parameter's default
        uint32_t width;
        const char16_t* text;
    };
    // Statuses 3, 4, 7 and 9 add a mark, while 0, 1 and 2 add none. The mark counts towards the
    // width: "1.500 (ERR)" has 11 characters and gets 19 blanks in a column of 30.
    const Case cases[] = {
        {12.5f, 0, 2, 2, 30, u"                         12.50"},
        {-3.25f, 2, 2, 3, 30, u"                        -3.250"},
        {1.5f, 3, 2, 3, 30, u"                   1.500 (ERR)"},
        {1.5f, 7, 2, 1, 10, u"  1.5 (OL)"},
        {1.5f, 4, 2, 3, 5, u"1.5 (WU)"},
        {1.5f, 1, 2, 3, 30, u"                         1.500"},
        {2.0f, 9, 4711, 0, 20, u"  2.000000 (Unknown)"},
        {0.125f, 0, 4711, 0, 12, u"    0.125000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        SetDataViewWidth(u"ChnlColWidth", c.width);
        // Parameter 4711 gets no record and comes out with six decimals. The record that an
        // earlier case stored for parameter 2 does not reach it.
        if (c.decimals != 0) {
            CDynArray<ParamCfg_s> records;
            ParamCfg_s record;
            ASSERT_TRUE(GetDefaultParamCfg(c.parameter, record));
            record.decimals = c.decimals;
            records.Add(record);
            ASSERT_EQ(SetParamCfgs(records), 0u);
        }
        ReloadSystemSettings();
        LoadExportLayout();
        EXPECT_EQ(FormatDataCellText(LogDataValue{c.value, c.status}, c.parameter), c.text);
    }
}

TEST_F(ExportTest, DataCellsWriteEveryValueAsPrintfWouldWithTheParametersDecimals)
{
    // Ties that round to even, the sign of values that round to nothing, the smallest and largest
    // values, and a spread of bit patterns.
    std::vector<float> values = {0.0f,     -0.0f,     0.125f,    0.375f,   -0.625f,    2.5f,    3.5f,
                                 1e-3f,    0.0005f,   -0.0005f,  1e-30f,   -1e-30f,    1e-45f,  1e20f,
                                 -3.4e38f, 16777216.f, 123456.789f, 9.9999995f, 0.00049999997f};
    uint32_t bits = 12345;
    // A fixed start and unsigned arithmetic that wraps give the same bit patterns on every run, so
    // a failure can be repeated. Infinities and NaN are dropped here and covered by the CSV test
    // below.
    for (int i = 0; i < 2000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    // Wide enough for every value: 3.4e38 has 39 digits, and with sign, point and nine decimals
    // that makes 50 characters.
    SetDataViewWidth(u"ChnlColWidth", 60);
    for (const uint16_t decimals : {1, 2, 3, 6, 9}) {
        CDynArray<ParamCfg_s> records;
        ParamCfg_s record;
        ASSERT_TRUE(GetDefaultParamCfg(2, record));
        record.decimals = decimals;
        records.Add(record);
        ASSERT_EQ(SetParamCfgs(records), 0u);
        ReloadSystemSettings();
        LoadExportLayout();
        for (const float value : values) {
            std::string expected(400, '\0');
            // snprintf returns the length without the closing zero, and resize cuts the string to
            // it. A double holds the float exactly, so ties are real ones: with two decimals 0.125
            // gives 0.12 and 0.375 gives 0.38, both rounded to the even digit.
            expected.resize(static_cast<size_t>(
                std::snprintf(expected.data(), expected.size(), "% 60.*f", int(decimals), double(value))));
            ASSERT_EQ(Narrow(FormatDataCellText(LogDataValue{value, 0}, 2).View()), expected)
                << decimals << " decimals of " << std::hexfloat << value;
        }
    }
}

TEST_F(ExportTest, CsvDataCellsInTheFileAreAsPrintfWouldWriteThem)
{
    // The same spread of values as above, infinities and NaN too, written into a CSV file's rows.
    std::vector<float> values = {0.0f,           -0.0f,    0.125f,    2.5f,     3.5f,       -0.0005f,
                                 1e-30f,         1e-45f,   1e20f,     -3.4e38f, 16777216.f, 9.9999995f,
                                 0.00049999997f, INFINITY, -INFINITY, NAN};
    uint32_t bits = 54321;
    // Stops at an even count because the values go in pairs into rows of two cells: 500 rows, none
    // left over.
    while (values.size() < 1000) {
        bits = bits * 1664525u + 1013904223u;
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    CTWLogFile log;
    LoadReference(log, [&](CTWLogFile& source) {
        CDynArray<CTWLogFileDataRow> rows;
        for (size_t k = 0; k + 1 < values.size(); k += 2) {
            CTWLogFileDataRow row;
            row.SetTime(CDeviceTime(kReferenceStart + static_cast<uint32_t>(k), 0));
            row.SetCellCount(2);
            row.SetValue(0, LogDataValue{values[k], 0});
            row.SetValue(1, LogDataValue{values[k + 1], 0});
            rows.Add(row);
        }
        source.SetDataRows(rows);
    });
    // Cells that fit the column and cells wider than it.
    for (const auto& [width, decimals] :
         {std::pair<int, uint16_t>{36, 0}, {36, 3}, {36, 9}, {36, 12}, {5, 3}, {5, 9}}) {
        SCOPED_TRACE(std::to_string(decimals) + " decimals in " + std::to_string(width));
        SetDataViewWidth(u"ChnlColWidth", static_cast<uint32_t>(width));
        CDynArray<ParamCfg_s> records;
        for (const uint16_t parameter : {1, 2}) {
            ParamCfg_s record;
            ASSERT_TRUE(GetDefaultParamCfg(parameter, record));
            record.decimals = decimals;
            records.Add(record);
        }
        ASSERT_EQ(SetParamCfgs(records), 0u);
        ASSERT_EQ(Export(log, "cells.csv", EXPORT_DATA), 0u);
        const std::vector<std::string> lines = CsvExportLines(Dir() / "cells.csv");
        const size_t first = IndexOf(lines, "Date and Time (UTC);") + 1;
        ASSERT_GE(lines.size(), first + values.size() / 2);
        for (size_t k = 0; k < values.size(); ++k) {
            const std::string& line = lines[first + k / 2];
            // The stamp, the elapsed time, then the two cells, each followed by the separator.
            const size_t cells = line.find(';', line.find(';') + 1) + 1;
            const size_t second = line.find(';', cells) + 1;
            // The first cell ends before the separator in front of second, the other before the
            // line's last character, its own separator. Both keep their padding, since the width
            // is compared too.
            const std::string cell = k % 2 == 0 ? line.substr(cells, second - 1 - cells)
                                                : line.substr(second, line.size() - 1 - second);
            char expected[512];
            // The blank flag puts a space where a minus would stand: 2.5 with 3 decimals in a
            // width of 5 gives " 2.500", six characters. The width never cuts, so larger numbers
            // run over the column.
            std::snprintf(expected, sizeof expected, "% *.*f", width, int(decimals), double(values[k]));
            ASSERT_EQ(cell, expected) << std::hexfloat << values[k];
        }
    }
}

// --- data section ---------------------------------------------------------------------------------------

TEST_F(ExportTest, WholeLogHasNoYearLimitAndAnIntervalCutsRows)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        // Rows and a note in 2040: a whole-log export must show them.
        CTWLogFileDataRow row;
        // Above 2147483647, where signed 32-bit seconds end in 2038, so the row also shows that
        // later times survive saving, loading and export.
        row.SetTime(CDeviceTime(2208988800u, 0)); // 2040-01-01
        row.SetCellCount(2);
        row.SetValue(0, LogDataValue{1.0f, 0});
        row.SetValue(1, LogDataValue{2.0f, 0});
        source.AddDataRow(row);
        source.AddNoteRecord(StdNote(2208988800u, kNoteDeviceOffline));
    });
    // This end lies before every row of the log, yet together with the whole-log start it stands
    // for no limit too, so both ends must give all six rows.
    const SYSTEMTIME olderWholeLogEnd = MakeSystemTime(2020, 1, 1);
    for (const SYSTEMTIME& end : {kExportWholeLogEnd, olderWholeLogEnd}) {
        ASSERT_EQ(Export(log, "whole.txt", EXPORT_NOTES | EXPORT_DATA, kExportWholeLogStart, end), 0u);
        const std::vector<std::string> lines = TextExportLines(Dir() / "whole.txt");
        const std::vector<std::string> rows = DataRows(lines);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[5].rfind("2040-01-01 00:00:00", 0), 0u);
        EXPECT_TRUE(HasLine(lines, "2040-01-01 00:00:00         Device Taken Offline"));
    }

    // Both ends belong to the interval: 10:01, 10:02 and 10:03 give three rows. Notes are cut by
    // the same limits, so the one at 09:59:30 goes and the one at 10:01:30 stays.
    ASSERT_EQ(Export(log, "part.txt", EXPORT_NOTES | EXPORT_DATA, MakeSystemTime(2026, 1, 1, 10, 1, 0),
                     MakeSystemTime(2026, 1, 1, 10, 3, 0)),
              0u);
    std::vector<std::string> lines = TextExportLines(Dir() / "part.txt");
    std::vector<std::string> rows = DataRows(lines);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("2026-01-01 10:01:00                0.000", 0),
              0u); // elapsed from the first row written
    EXPECT_FALSE(HasLine(lines, "2026-01-01 09:59:30         Device Reset"));
    EXPECT_TRUE(HasLine(lines, "2026-01-01 10:01:30         User Note: \"Site visit"));

    // The interval starts after the last row. The section is still written, and its record count
    // is that of the log, 6, not the number of rows exported.
    ASSERT_EQ(Export(log, "after.txt", EXPORT_DATA, MakeSystemTime(2041, 1, 1), MakeSystemTime(2042, 1, 1)),
              0u);
    lines = TextExportLines(Dir() / "after.txt");
    EXPECT_TRUE(DataRows(lines).empty());
    EXPECT_TRUE(HasLine(lines, "Record Count: 6"));
}

TEST_F(ExportTest, ElapsedColumnDividesByItsOwnUnit)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        CTWLogFileDataRow row;
        row.SetTime(CDeviceTime(kReferenceStart + 2 * 86400, 0));
        row.SetCellCount(2);
        row.SetValue(0, LogDataValue{1.0f, 0});
        row.SetValue(1, LogDataValue{2.0f, 0});
        source.AddDataRow(row);
    });
    // The last row lies two days after the first.
    const struct
    {
        uint32_t units;
        const char* name;
        const char* value;
    } cases[] = {
        {1, "Milliseconds", "172800000.000"},
        {2, "Seconds", "172800.000"},
        {3, "Minutes", "2880.000"},
        {4, "Hours", "48.000"},
        {5, "Days", "2.000"},
        {6, "Months", "0.066"},
        {7, "Years", "0.005"},
    };
    // Two days are 172800 s, and each unit divides that by its own length: 172800 / 3600 is 48
    // hours. A month of 30 days would give 0.067, so 0.066 asks for a slightly longer one, such as
    // 30.4 days.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetElapsedTimeUnits(c.units), 0u);
        ASSERT_EQ(Export(log, "a.txt", EXPORT_DATA), 0u);
        const std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
        EXPECT_NE(lines[DataHeading(lines)].find(c.name), std::string::npos);
        const std::vector<std::string> rows = DataRows(lines);
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_TRUE(
            std::regex_search(rows[5], std::regex(std::string("^2026-01-03 10:00:00 +") + c.value + "     ")))
            << rows[5];
    }

    ASSERT_EQ(SetShowElapsedTime(false), 0u);
    for (const char* name : {"a.txt", "a.csv"}) {
        ASSERT_EQ(Export(log, name, EXPORT_DATA), 0u);
        const Bytes bytes = ReadBytes(Dir() / name);
        std::string all(bytes.begin(), bytes.end());
        // In the UTF-16 text each ASCII character carries a zero byte. With the zeros removed, the
        // same plain searches work for both formats. "0.000" is what the first row would show as
        // its elapsed time.
        all.erase(std::remove(all.begin(), all.end(), '\0'), all.end());
        EXPECT_EQ(all.find("Elapsed"), std::string::npos);
        EXPECT_EQ(all.find("0.000"), std::string::npos);
    }
}

TEST_F(ExportTest, HiddenChannelsBaroCorrectionAndMilliseconds)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        source.SetLogType(kLogTypeFastLinear, kConfigModeStandard);
        source.SetLinearSettings(LogIntervalSetting{500, 0});
        // Together with the LevelOffset below this turns the correction on: 1.5 + 100.0 is written
        // as 101.500.
        source.SetMetaTag(34, CVariant(static_cast<uint32_t>(1))); // BaroAdjustedValues
        source.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"LevelOffset"), CVariant(100.0)));
        LogDataSiteHeader site;
        source.GetSiteHeader(site);
        CDynArray<LogChannelHeader> headers;
        headers.Add(LogChannelHeader{0, 3, 4, 38, 654321});   // level, corrected
        headers.Add(LogChannelHeader{1, 3, 5001, 1, 654321}); // never shown
        source.SetDataHeaders(site, headers);
        CDynArray<CTWLogFileDataRow> rows;
        CTWLogFileDataRow row;
        // 0x8000 is half of 0x10000, so the time ends in half a second, which the fast log writes
        // as ".500".
        row.SetTime(CDeviceTime(kReferenceStart, 0x8000));
        row.SetCellCount(2);
        row.SetValue(0, LogDataValue{1.5f, 0});
        row.SetValue(1, LogDataValue{9.0f, 0});
        rows.Add(row);
        source.SetDataRows(rows);
    });
    ASSERT_EQ(Export(log, "a.txt", EXPORT_DATA), 0u);
    const std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    const size_t heading = DataHeading(lines);
    // The correction puts a line between serial number and parameter name, so the serial number
    // moves up to heading - 2. There, 23 + 5 + 12 + 5 = 45 blanks pass the time and elapsed
    // columns.
    EXPECT_EQ(lines[heading - 1],
              std::string(28, ' ') + "Elapsed Time     " + std::string(21, ' ') + "Corrected     ");
    EXPECT_EQ(lines[heading - 2], std::string(45, ' ') + std::string(19, ' ') + "SN#: 654321     ");
    EXPECT_EQ(lines[heading], "Date and Time (UTC)         " + std::string(5, ' ') + "Seconds     " +
                                  std::string(5, ' ') + "Level Depth To Water (ft)     ");
    const std::vector<std::string> rows = DataRows(lines);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], "2026-01-01 10:00:00.500     " + std::string(7, ' ') + "0.000     " +
                           std::string(23, ' ') + "101.500     ");
}

// --- configuration section ------------------------------------------------------------------------------

TEST_F(ExportTest, DevicePropertiesWithoutTagsAreBlankAndSerialNumbersKeepTheirRange)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        // With these ten tags gone, the property lines keep their labels and order and end with a
        // blank value. The serial number therefore stays at lines[4], where the cases below look
        // for it.
        for (uint16_t id : {3, 5, 6, 7, 8, 9, 254, 255, 257, 258}) {
            source.RemoveMetaTag(id);
        }
    });
    ASSERT_EQ(Export(log, "a.txt", EXPORT_DEVICE_INFO), 0u);
    std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Device Properties:");
    for (size_t i = 1; i <= 8; ++i) {
        EXPECT_EQ(lines[i].substr(lines[i].size() - 3), ":  ") << lines[i];
    }
    EXPECT_EQ(lines[9], "                     Used Memory(%):  ");
    EXPECT_EQ(lines[10], "                    Used Battery(%):  ");

    const struct
    {
        uint32_t serial;
        const char* text;
    } cases[] = {{10000123, "000123"},
                 {123, "000123"},
                 {19999999, "9999999"},
                 {20000000, "20000000"},
                 {4000000000u, "4000000000"}};
    // 10000123 and 19999999 are written without their 10000000, and what remains is padded to six
    // digits: 000123 and 9999999. 20000000 and above are written whole; 4000000000 would not fit a
    // signed 32-bit number.
    for (const auto& c : cases) {
        log.SetMetaTag(5, CVariant(c.serial));
        ASSERT_EQ(Export(log, "a.txt", EXPORT_DEVICE_INFO), 0u);
        lines = TextExportLines(Dir() / "a.txt");
        EXPECT_EQ(lines[4], std::string("                      Serial Number: ") + c.text);
    }
}

TEST_F(ExportTest, LogTypeSettingsOfStepAndEventLogs)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        source.SetLogType(kLogTypeStepLinear, kConfigModeExtended);
        CDynArray<LogIntervalSetting> steps;
        // The interval is in milliseconds and the duration in seconds: 1000 and 60 become one
        // second and one minute. The duration 0 of the last step means no end and is written as
        // "No Stop Time".
        steps.Add(LogIntervalSetting{1000, 60});
        steps.Add(LogIntervalSetting{60000, 3600});
        steps.Add(LogIntervalSetting{600000, 0});
        source.SetSteps(steps, 0);
    });
    ASSERT_EQ(Export(log, "a.txt", EXPORT_LOG_CONFIG), 0u);
    std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    const size_t type = IndexOf(lines, "                               Type: ");
    EXPECT_EQ(lines[type], "                               Type: Step Test");
    EXPECT_EQ(lines[type + 1], "                              Steps: 3 (Linear)");
    EXPECT_EQ(lines[type + 2], std::string(36, ' ') + "Step: 1");
    EXPECT_EQ(lines[type + 3], std::string(38, ' ') + "Duration: Days: 0 hrs: 00 mins: 01 secs: 00 ");
    EXPECT_EQ(lines[type + 4], std::string(38, ' ') + "Interval: Days: 0 hrs: 00 mins: 00 secs: 01");
    // Each step takes three lines from type + 2 on, so the third step starts at type + 8 and its
    // duration follows.
    EXPECT_EQ(lines[type + 9], std::string(38, ' ') + "Duration: No Stop Time");

    log.SetLogType(kLogTypeEvent, kConfigModeStandard);
    EventLogSetting event;
    event.durationS = 86400;
    event.sampleIntervalMs = 1000;
    event.flags = EventLogSetting::kHighTrigger;
    // The default rate is the sample interval times this count: 1000 ms times 60 is the one minute
    // expected below.
    event.samplesPerDefaultLog = 60;
    ASSERT_EQ(log.SetEventSettings(event), 0u);
    ASSERT_EQ(Export(log, "a.txt", EXPORT_LOG_CONFIG), 0u);
    lines = TextExportLines(Dir() / "a.txt");
    const size_t eventType = IndexOf(lines, "                               Type: ");
    EXPECT_EQ(lines[eventType], "                               Type: Event");
    EXPECT_EQ(lines[eventType + 1],
              "                           Duration: Days: 1 hrs: 00 mins: 00 secs: 00 ");
    // Without tags 30 to 32 the event block ends after the duration. The second export, with the
    // tags set, goes on to the parameter, the default rate and the trigger.
    EXPECT_EQ(lines[eventType + 2], "");

    log.SetMetaTag(30, CVariant(static_cast<uint16_t>(3)));
    log.SetMetaTag(31, CVariant(static_cast<uint16_t>(2)));
    log.SetMetaTag(32, CVariant(static_cast<uint16_t>(17)));
    event.highTrigger = 12.5f;
    ASSERT_EQ(log.SetEventSettings(event), 0u);
    ASSERT_EQ(Export(log, "a.csv", EXPORT_LOG_CONFIG), 0u);
    lines = CsvExportLines(Dir() / "a.csv");
    EXPECT_TRUE(HasLine(lines, ";Event Parameter;Pressure (PSI)"));
    EXPECT_TRUE(HasLine(lines, ";Default Log Rate;Days: 0 hrs: 00 mins: 01 secs: 00"));
    EXPECT_TRUE(HasLine(lines, ";High Trigger;         12.500;(PSI)"));
}

TEST_F(ExportTest, LevelBlockGivesWayToAPostLevelCorrectionAndTheTagDumpNeedsDebugLevel)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        source.SetMetaTag(38, CVariant(0.65f)); // TDSFactor
        CTWLogNotesRecord correction;
        const Bytes record = {12, 0x69, 0x56, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 21, 1};
        ASSERT_EQ(correction.Parse(record.data(), static_cast<uint32_t>(record.size())), 0u);
        source.AddNoteRecord(correction);
    });
    ASSERT_EQ(Export(log, "a.txt", EXPORT_LOG_CONFIG), 0u);
    std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    EXPECT_FALSE(HasLine(lines, "Level Reference Settings At Log Creation"));
    EXPECT_TRUE(HasLine(lines, "Other Log Settings"));
    EXPECT_TRUE(HasLine(lines, "                         TDS Factor: 0.65"));
    EXPECT_FALSE(HasLine(lines, "Configuration Meta Tags"));

    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath), 0u);
    // The next export reads the debug level from the registry without a reload and puts the tag
    // dump in front of the section.
    ASSERT_EQ(key.SetDWORDValue(u"DebugLevel", 1), 0u);
    ASSERT_EQ(Export(log, "a.txt", EXPORT_LOG_CONFIG), 0u);
    lines = TextExportLines(Dir() / "a.txt");
    EXPECT_EQ(lines[0], "Configuration Meta Tags");
    EXPECT_TRUE(HasLine(lines, std::string(33, ' ') + "Channel [1] - Parameter#: 2"));
    EXPECT_TRUE(HasLine(lines, std::string(27, ' ') + "SiteName(9): North"));
}

TEST_F(ExportTest, ALogWithoutALevelSetUpHasNoLevelBlockButItsOtherSettings)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        for (uint16_t id = 18; id <= 29; ++id) {
            source.RemoveMetaTag(id);
        }
        source.SetMetaTag(38, CVariant(0.65f)); // TDSFactor
    });
    for (const char* name : {"a.txt", "a.csv"}) {
        ASSERT_EQ(Export(log, name, EXPORT_LOG_CONFIG), 0u) << name;
        const std::vector<std::string> lines =
            std::string(name) == "a.txt" ? TextExportLines(Dir() / name) : CsvExportLines(Dir() / name);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("Level Reference"), std::string::npos) << name << ": " << line;
            // 3.40282e+38 is the largest float printed with six digits; it would show if an unset
            // level value reached the file.
            EXPECT_EQ(line.find("3.40282e+38"), std::string::npos) << name << ": " << line;
        }
        EXPECT_TRUE(HasLine(lines, "Other Log Settings") || HasLine(lines, ";Other Log Settings")) << name;
    }
}

// --- notes section --------------------------------------------------------------------------------------

TEST_F(ExportTest, AnUnknownNoteIsWrittenWithItsBytes)
{
    CTWLogFile log;
    LoadReference(log, [](CTWLogFile& source) {
        CTWLogNotesRecord unknown;
        const Bytes record = {14, 0x69, 0x56, 0x47, 0x08, 0x00, 0x00, 0x00, 0x00, 0x02, 7, 1, 0xAB, 0x01};
        ASSERT_EQ(unknown.Parse(record.data(), static_cast<uint32_t>(record.size())), 0u);
        source.AddNoteRecord(unknown);
    });
    ASSERT_EQ(Export(log, "a.txt", EXPORT_NOTES), 0u);
    const std::vector<std::string> lines = TextExportLines(Dir() / "a.txt");
    const size_t at = IndexOf(lines, "2026-01-01 10:06:00         Unidentified");
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at], "2026-01-01 10:06:00         Unidentified Note Record - Type: 0 LogCmdSubType: 255  "
                         "UserNoteSubType: 7  #Raw Bytes: 2  Raw Data Follows:");
    // The last two bytes of the record in hexadecimal, each followed by a blank, stand behind the
    // 28 columns of the time and a tab.
    EXPECT_EQ(lines[at + 1], std::string(28, ' ') + "\tAB 01 ");

    // A log loaded without its notes has no notes section.
    CTWLogFile configOnly;
    // LoadReference has left ref.vml in the folder. Loaded with its configuration only, the log
    // has no notes to write, and the export still succeeds with a file that holds just the
    // byte-order mark.
    ASSERT_EQ(configOnly.Load(At("ref.vml"), kLoadConfiguration), 0u);
    ASSERT_EQ(Export(configOnly, "b.txt", EXPORT_NOTES), 0u);
    EXPECT_TRUE(TextExportLines(Dir() / "b.txt").empty());
}

// --- progress and stop ----------------------------------------------------------------------------------

TEST_F(ExportTest, AWatchCountsTheDataRowsAndItsStopLeavesTheEarlierExportAsItWas)
{
    CTWLogFile log;
    LoadReference(log);
    {
        ExportWatch watch;
        // The watch applies to exports of this thread while the Scope lives, so the object needs a
        // name; an unnamed one would end before the export starts.
        const ExportWatch::Scope watching(watch);
        ASSERT_EQ(Export(log, "a.csv"), 0u);
        // Only data rows count: the headings, notes and header lines of the same export leave the
        // count at 5.
        EXPECT_EQ(watch.LinesWritten(), 5u); // the reference log's rows
    }
    const Bytes complete = ReadBytes(Dir() / "a.csv");
    const auto before = FileNames(Dir());

    ExportWatch watch;
    // Asked before any export runs, and it holds for both exports below: the first does not use
    // the request up. One meets an existing file, the other a new name.
    watch.RequestStop();
    {
        const ExportWatch::Scope watching(watch);
        EXPECT_EQ(Export(log, "a.csv"), kExportCancelled);
        EXPECT_EQ(Export(log, "b.txt"), kExportCancelled);
    }
    EXPECT_EQ(FileNames(Dir()), before); // no b.txt, no temporary left behind
    EXPECT_EQ(ReadBytes(Dir() / "a.csv"), complete);
    // Out of the watch's scope the thread exports again.
    EXPECT_EQ(Export(log, "b.txt"), 0u);
}
