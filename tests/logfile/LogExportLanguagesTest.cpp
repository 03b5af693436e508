// A sonde log exported as CSV in each language with each list separator, read back as a spreadsheet
// user reads it: Python's csv module, pandas and LibreOffice.

#include "foundation/SystemSettings.h"
#include "foundation/TextConversion.h"
#include "foundation/UserLocale.h"
#include "logfile/CTWLogFile.h"
#include "logfile/LogExport.h"

#include "LogObjectSupport.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

using namespace TWSystem;
using namespace logtest;

namespace logexportlanguages {

// A language as a desktop of it gives it: its texts and decimal sign, the user locale's separators and
// the short date and time from the C library's formats of that locale (glibc's D_FMT and T_FMT).
struct DesktopLanguage
{
    TestLanguage language;
    const char* localeName;
    const char* dateFormat;
    const char* timeFormat;
    const char* strptime; // the time stamps as Python reads them
};

const DesktopLanguage kLanguages[] = {
    {{0, u'.', "English"}, "en_US.UTF-8", "%m/%d/%Y", "%r", "%m/%d/%Y %I:%M:%S %p"},
    {{5, u',', "German"}, "de_DE.UTF-8", "%d.%m.%Y", "%T", "%d.%m.%Y %H:%M:%S"},
    {{2, u',', "French"}, "fr_FR.UTF-8", "%d/%m/%Y", "%T", "%d/%m/%Y %H:%M:%S"},
    {{14, u',', "Russian"}, "ru_RU.UTF-8", "%d.%m.%Y", "%T", "%d.%m.%Y %H:%M:%S"},
    {{1, u'.', "Japanese"},
     "ja_JP.UTF-8",
     "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
     "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92",
     "%Y/%m/%d %H:%M:%S"},
};

// The system interpreter: pandas comes with the distribution's Python.
constexpr const char* kPython = "/usr/bin/python3";

class LogExportLanguagesTest : public ExportSettingsTest
{
protected:
    void SetUp() override
    {
        ExportSettingsTest::SetUp();
        // The program's defaults: local time in the user locale's short date and time.
        ASSERT_EQ(SetUseUTC(false), 0u);
        ASSERT_EQ(SetUseCustomDateFormat(false), 0u);
        ASSERT_EQ(SetUseCustomTimeFormat(false), 0u);
    }

    static void UseDesktop(const DesktopLanguage& desktop)
    {
        UserLocaleInfo locale;
        locale.decimalSeparator = std::u16string(1, desktop.language.sign);
        locale.listSeparator = desktop.language.sign == u',' ? u";" : u",";
        const DesktopTimePatterns patterns =
            DesktopTimePatternsOf(desktop.localeName, desktop.dateFormat, desktop.timeFormat);
        locale.shortDatePattern = patterns.shortDate;
        locale.timePattern = patterns.time;
        SetUserLocale(locale);
    }

    // A sonde log of five rows a minute apart: conductivity (uS/cm), TDS (ppm) and a barometrically
    // adjusted level (ft) with its offset of 0.25 ft. The first level written is 4.350.
    static void FillSondeLog(CTWLogFile& log)
    {
        FillLinearConfiguration(log);
        FillReferenceTags(log);
        log.SetMetaTag(34, CVariant(static_cast<uint32_t>(1))); // BaroAdjustedValues
        log.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"LevelOffset"), CVariant(0.25)));
        LogDataSiteHeader site;
        site.version = 2;
        site.deviceTypeId = 4;
        site.deviceSerialNumber = 654321;
        site.siteName = u"North";
        CDynArray<LogChannelHeader> channels;
        channels.Add(LogChannelHeader{0, 3, 10, 65, 654321});  // specific conductivity
        channels.Add(LogChannelHeader{1, 3, 13, 114, 654321}); // total dissolved solids
        channels.Add(LogChannelHeader{2, 3, 4, 38, 654321});   // level, depth to water
        log.SetDataHeaders(site, channels);
        for (uint32_t k = 0; k < 5; ++k) {
            CTWLogFileDataRow row;
            row.SetTime(CDeviceTime(kReferenceStart + 60 * k, 0));
            row.SetCellCount(3);
            row.SetValue(0, LogDataValue{kConductivity[k], 0});
            row.SetValue(1, LogDataValue{kTds[k], 0});
            row.SetValue(2, LogDataValue{kLevel[k], 0});
            log.AddDataRow(row);
        }
    }

    static void LoadSondeLog(const std::filesystem::path& folder, CTWLogFile& log)
    {
        CTWLogFile source;
        FillSondeLog(source);
        source.SetFilePath(PathText(folder / "sonde.vml"));
        ASSERT_EQ(source.Save(), 0u);
        ASSERT_EQ(log.Load(PathText(folder / "sonde.vml"), kLoadFull), 0u);
    }

    // The export of the log in the language with the separator, on the desktop installed; the path of
    // the file.
    std::filesystem::path ExportIn(const CTWLogFile& log, const DesktopLanguage& desktop, char16_t separator)
    {
        EXPECT_EQ(SetCustomListSeparator(std::u16string(1, separator).c_str()), 0u);
        const std::filesystem::path path = Dir() / (std::string(desktop.language.name) +
                                                    (separator == u',' ? "-comma" : "-semicolon") + ".csv");
        const ScopedLanguage language(desktop.language);
        EXPECT_EQ(log.ExportAsText(PathText(path),
                                   EXPORT_FILE_INFO | EXPORT_DEVICE_INFO | EXPORT_LOG_CONFIG | EXPORT_NOTES |
                                       EXPORT_DATA,
                                   kExportWholeLogStart, kExportWholeLogEnd),
                  0u);
        return path;
    }

    static constexpr float kConductivity[5] = {11.8f, 12.0f, 12.25f, 12.5f, 12.75f};
    static constexpr float kTds[5] = {7.67f, 7.8f, 7.96f, 8.125f, 8.29f};
    static constexpr float kLevel[5] = {4.1f, 4.2f, 4.3f, 4.4f, 4.5f};
};

// Reads each file given as "path|separator|decimal sign|time format": every data row has the fields of
// its heading row, every number of the file is written with the file's sign alone and the firmware
// version with "." (a version is no number), pandas reads every cell of the data rows as a number and
// every time stamp with the language's short format.
constexpr const char* kReadScript = R"(import csv, datetime, re, sys
import pandas
number = re.compile(r'^\s*-?\d+([.,])\d+\s*(\(.*\))?\s*$')
expected = [
    [0, 60, 120, 180, 240],
    [11.8, 12.0, 12.25, 12.5, 12.75],
    [7.67, 7.8, 7.96, 8.125, 8.29],
    [4.35, 4.45, 4.55, 4.65, 4.75],
]
for argument in sys.argv[1:]:
    path, sep, sign, stamp = argument.split('|')
    rows = list(csv.reader(open(path, newline='', encoding='utf-8'), delimiter=sep))
    def is_stamp(cell):
        try:
            datetime.datetime.strptime(cell.strip(), stamp)
            return True
        except ValueError:
            return False
    data = [i for i, r in enumerate(rows) if r and is_stamp(r[0])]
    assert len(data) == 5 and data == list(range(data[0], data[0] + 5)), (path, data)
    heading = data[0] - 1
    for i in data:
        assert len(rows[i]) == len(rows[heading]), (path, rows[i], rows[heading])
    versions = 0
    for r in rows:
        for cell in r:
            # The firmware version (tag 7, 215) is a version, not a number: "2.15" in every file.
            if cell.strip() in ('2.15', '2,15'):
                assert cell.strip() == '2.15', (path, 'the firmware version', cell, r)
                versions += 1
                continue
            m = number.match(cell)
            assert not m or m.group(1) == sign, (path, 'a number in the other sign', cell, r)
    assert versions == 1, (path, 'firmware version cells', versions)
    level = rows[data[0]][4].strip()
    assert level == ('4' + sign + '350'), (path, level)
    frame = pandas.read_csv(path, sep=sep, decimal=sign, skiprows=heading, nrows=5, header=0,
                            skipinitialspace=True, index_col=False, encoding='utf-8')
    times = pandas.to_datetime(frame.iloc[:, 0].str.strip(), format=stamp)
    assert list(times) == [pandas.Timestamp(2026, 1, 1, 11, k) for k in range(5)], (path, list(times))
    for column, values in enumerate(expected, start=1):
        series = frame.iloc[:, column]
        assert pandas.api.types.is_float_dtype(series) or pandas.api.types.is_integer_dtype(series), (path, column, series)
        assert [round(v, 3) for v in series] == values, (path, column, list(series))
print('ok')
)";

TEST_F(LogExportLanguagesTest, EveryLanguageAndSeparatorIsReadByPythonsCsvModuleAndPandas)
{
    if (std::system((std::string(kPython) + " -c 'import pandas' >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << kPython << " with pandas is not installed (python3-pandas)";
    }
    const ScopedEnvironment zone("TZ", "Europe/Berlin");
    CTWLogFile log;
    LoadSondeLog(Dir(), log);
    std::string arguments;
    for (const DesktopLanguage& desktop : kLanguages) {
        for (const char16_t separator : {u',', u';'}) {
            SCOPED_TRACE(desktop.language.name);
            UseDesktop(desktop);
            const std::filesystem::path path = ExportIn(log, desktop, separator);
            // Where the separator is the language's sign, numbers take ".".
            const char sign =
                desktop.language.sign == separator ? '.' : static_cast<char>(desktop.language.sign);
            arguments += " '" + path.string() + "|" + static_cast<char>(separator) + "|" + sign + "|" +
                         desktop.strptime + "'";
        }
    }
    const std::string script = (Dir() / "read.py").string();
    WriteText(script, kReadScript);
    EXPECT_EQ(std::system((std::string(kPython) + " " + script + arguments).c_str()), 0);
}

// A fast log's time stamps carry milliseconds after a custom time format's seconds, in the sign of the
// file's numbers: the time cell is one field with either separator.
TEST_F(LogExportLanguagesTest, MillisecondsOfAFastLogNeverSplitTheTimeCell)
{
    ASSERT_EQ(SetUseUTC(true), 0u);
    ASSERT_EQ(SetUseCustomDateFormat(true), 0u);
    ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
    CTWLogFile log;
    CTWLogFile source;
    FillSondeLog(source);
    source.SetLogType(kLogTypeFastLinear, kConfigModeStandard);
    source.SetLinearSettings(LogIntervalSetting{500, 0});
    source.SetFilePath(At("fast.vml"));
    ASSERT_EQ(source.Save(), 0u);
    ASSERT_EQ(log.Load(At("fast.vml"), kLoadFull), 0u);
    struct Case
    {
        const DesktopLanguage& desktop;
        char16_t separator;
        const char* stamp;
        const char* elapsed;
    };
    const Case cases[] = {
        {kLanguages[1], u';', "2026-01-01 10:00:00,000", "0,000"},
        {kLanguages[1], u',', "2026-01-01 10:00:00.000", "0.000"},
        {kLanguages[3], u',', "2026-01-01 10:00:00.000", "0.000"},
        {kLanguages[0], u',', "2026-01-01 10:00:00.000", "0.000"},
        {kLanguages[0], u';', "2026-01-01 10:00:00.000", "0.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop.language.name) + static_cast<char>(c.separator));
        // The desktop writes decimals with a comma whatever the language.
        UseDesktop(kLanguages[1]);
        const std::filesystem::path path = ExportIn(log, c.desktop, c.separator);
        std::ifstream in(path, std::ios::binary);
        std::string line;
        bool found = false;
        while (std::getline(in, line)) {
            if (line.rfind("2026-01-01 10:00:00", 0) == 0) {
                const size_t first = line.find(static_cast<char>(c.separator));
                const size_t second = line.find(static_cast<char>(c.separator), first + 1);
                ASSERT_NE(second, std::string::npos) << line;
                EXPECT_EQ(line.substr(0, first), c.stamp);
                const std::string elapsed = line.substr(first + 1, second - first - 1);
                EXPECT_EQ(elapsed.substr(elapsed.find_first_not_of(' ')), c.elapsed);
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << "no data row";
    }
}

// Each export reads the time zone once for all its rows; a zone changed while the program runs shows
// in the next export.
TEST_F(LogExportLanguagesTest, AZoneChangedBetweenTwoExportsShowsInTheSecond)
{
    CTWLogFile log;
    LoadSondeLog(Dir(), log);
    UseDesktop(kLanguages[1]);
    const auto firstStamp = [&](const char* zoneName) {
        const ScopedEnvironment zone("TZ", zoneName);
        const std::filesystem::path path = ExportIn(log, kLanguages[1], u';');
        std::ifstream in(path, std::ios::binary);
        std::string line;
        while (std::getline(in, line) && line.rfind("01.01.2026 ", 0) != 0) {
        }
        return line.substr(0, line.find(';'));
    };
    EXPECT_EQ(firstStamp("Europe/Berlin"), "01.01.2026 11:00:00");
    EXPECT_EQ(firstStamp("Asia/Tokyo"), "01.01.2026 19:00:00");
    EXPECT_EQ(firstStamp("Europe/Berlin"), "01.01.2026 11:00:00");
}

// A text export has no list separator: its numbers, cells and header block alike, are in the language's
// sign.
TEST_F(LogExportLanguagesTest, ATextExportWritesItsNumbersInTheLanguagesSign)
{
    CTWLogFile log;
    LoadSondeLog(Dir(), log);
    for (const DesktopLanguage& desktop : {kLanguages[1], kLanguages[3], kLanguages[4]}) {
        SCOPED_TRACE(desktop.language.name);
        UseDesktop(desktop);
        const std::filesystem::path path = Dir() / (std::string(desktop.language.name) + ".txt");
        {
            const ScopedLanguage language(desktop.language);
            ASSERT_EQ(log.ExportAsText(PathText(path), EXPORT_LOG_CONFIG | EXPORT_DATA, kExportWholeLogStart,
                                       kExportWholeLogEnd),
                      0u);
        }
        const Bytes bytes = ReadBytes(path);
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
        }
        const std::string lines = Utf16ToUtf8(text);
        const std::string sign(1, static_cast<char>(desktop.language.sign));
        const std::string other = sign == "." ? "," : ".";
        for (const char* number : {"4#350", "11#800", "8#125", "0#000", "240#000", "12#5"}) {
            std::string inSign = number;
            std::string inOther = number;
            inSign.replace(inSign.find('#'), 1, sign);
            inOther.replace(inOther.find('#'), 1, other);
            EXPECT_NE(lines.find(" " + inSign), std::string::npos) << inSign;
            EXPECT_EQ(lines.find(" " + inOther), std::string::npos) << inOther;
        }
    }
}

// LibreOffice in German and in Russian reads the cells of an export in its language, with the
// language's own separator, as the numbers they are.
TEST_F(LogExportLanguagesTest, LibreOfficeReadsGermanAndRussianCellsAsNumbers)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "LibreOffice (soffice, libreoffice-calc-nogui) is not installed";
    }
    const ScopedEnvironment zone("TZ", "Europe/Berlin");
    CTWLogFile log;
    LoadSondeLog(Dir(), log);
    std::string files;
    for (const auto& [desktop, localeId] : {std::pair{kLanguages[1], 1031}, std::pair{kLanguages[3], 1049}}) {
        UseDesktop(desktop);
        const std::filesystem::path csv = ExportIn(log, desktop, u';');
        files += " '" + csv.string() + "|" + std::to_string(localeId) + "'";
    }
    const std::string script = (Dir() / "calc.py").string();
    WriteText(script, R"(import os, subprocess, sys, xml.etree.ElementTree as tree
folder, profile = sys.argv[1], sys.argv[2]
office = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
table = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
for argument in sys.argv[3:]:
    path, locale = argument.split('|')
    subprocess.run(['soffice', '-env:UserInstallation=file://' + profile, '--headless', '--norestore',
                    '--infilter=CSV:59,34,76,1,,' + locale + ',false,true', '--convert-to', 'fods',
                    '--outdir', folder, path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=120)
    converted = os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + '.fods')
    rows = []
    for row in tree.parse(converted).iter(table + 'table-row'):
        cells = []
        for cell in row.findall(table + 'table-cell'):
            repeat = int(cell.get(table + 'number-columns-repeated', '1'))
            shown = ''.join(cell.itertext())
            kind = cell.get(office + 'value-type')
            value = cell.get(office + ('date-value' if kind == 'date' else 'value'))
            cells += [(kind, value, shown)] * min(repeat, 16)
        rows.append(cells)
    # The data rows: those whose time stamp reads as a time.
    data = [r for r in rows if r and r[0][0] == 'date']
    assert len(data) == 5, (path, rows)
    for r in data:
        for kind, value, shown in r[1:5]:
            assert kind == 'float', (path, 'read as text', shown, r)
    assert [float(r[1][1]) for r in data] == [0, 60, 120, 180, 240], (path, data)
    assert abs(float(data[0][2][1]) - 11.8) < 1e-9, (path, data[0][2])
    assert abs(float(data[0][4][1]) - 4.35) < 1e-9, (path, data[0][4])
print('ok')
)");
    const std::filesystem::path profile = Dir() / "office-profile";
    EXPECT_EQ(std::system((std::string(kPython) + " " + script + " '" + Dir().string() + "' '" +
                           profile.string() + "'" + files)
                              .c_str()),
              0);
}

} // namespace logexportlanguages
