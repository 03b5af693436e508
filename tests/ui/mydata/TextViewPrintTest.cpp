// The text view of a real log printed to PDF through the print prompt, in languages of one and of two
// columns a character: every line of the view reaches the paper once and in order, and every page is
// filled to its foot but where a heading goes on with its first row.
#include "controls/CRichEditCtrlEx.h"
#include "foundation/CRegistryKey.h"
#include "foundation/CVariant.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/MetaTagIds.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "sitedb/MessageTexts.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguage.h"
#include "support/SystemTimes.h"
#include "support/TempDir.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <gtest/gtest.h>

#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

namespace {

struct PrintLanguage
{
    TestLanguage language;
    uint32_t localeId;
    // Notes that bring the notes heading to a page's foot in this language's face: the case where
    // the rows below it were lost.
    int notesHeadingAtFoot;
};

constexpr PrintLanguage kLanguages[] = {
    {{0, u'.', "English"}, 1033, 20},
    {{5, u',', "German"}, 1031, 20},
    {{1, u'.', "Japanese"}, 1041, 3},
};

// The lines a heading kept with its first row can take to the next page at most: section break,
// title, column headings and underline, and the row.
constexpr int kMostLinesMovedWithAHeading = 7;

constexpr uint32_t kFirstRowTime = 1775030400; // 2026-04-01 08:00:00 UTC
constexpr uint32_t kRowSpacing = 900;

// A line as compared: its words without the spaces that pad its columns, and in the compatibility
// form, since pdftotext reads some ideographs back as the radicals that share their glyph.
QString Words(const QString& line)
{
    return line.simplified().normalized(QString::NormalizationForm_KC);
}

bool IsDataRow(const QString& words)
{
    return !words.isEmpty() && words.front().isDigit();
}

struct PrintedPage
{
    QStringList lines;  // compared as Words
    int linePlaces = 0; // line places from the top of the text area to the last line printed
};

class TextViewPrintTest : public testing::TestWithParam<PrintLanguage>
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_temp.Path() / "runtime");
        std::filesystem::create_directories(SiteFolder());
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"LocaleId", GetParam().localeId), 0u);
        ResetSystemSettingsCache();
        ASSERT_EQ(SetWorkingDirectory(CWideString::FromUtf8(WorkingFolder().string()).GetBuffer()), 0u);
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(m_device.Initialize(), 0u);
    }
    void TearDown() override
    {
        m_device.Uninitialize();
        ReleaseSecondaryServices();
        ResetSystemSettingsCache();
    }

    std::filesystem::path WorkingFolder() const { return m_temp.Path() / "work"; }
    std::filesystem::path SiteFolder() const { return WorkingFolder() / "Site Data" / "Spring survey"; }

    // "Spring survey" of a level logger as downloaded: temperature and pressure every 15 minutes, a user
    // note every 15 minutes from 8:05.
    std::filesystem::path WriteLog(int rows, int notes)
    {
        const std::filesystem::path path = SiteFolder() / "Spring survey.vml";
        TWSystem::CTWLogFile log;
        log.SetLogType(kLogTypeLinear, kConfigModeStandard);
        log.SetLogName(CWideString(u"Spring survey"));
        log.SetLinearSettings(LogIntervalSetting{kRowSpacing * 1000, 0});
        log.AddChannel(1, 1);
        log.AddChannel(1, 2);
        log.SetMetaTag(kMetaTagCreateDateTime, CVariant(MakeSystemTime(2026, 4, 1, 7, 45, 0)));
        LogDataSiteHeader site;
        site.version = 2;
        site.deviceTypeId = 4;
        site.deviceSerialNumber = 482913;
        site.siteName = u"Spring survey";
        CDynArray<LogChannelHeader> channels;
        channels.Add(LogChannelHeader{0, 1, 1, 1, 482913});
        channels.Add(LogChannelHeader{1, 1, 2, 17, 482913});
        EXPECT_EQ(log.SetDataHeaders(site, channels), 0u);
        for (int r = 0; r < rows; ++r) {
            TWSystem::CTWLogFileDataRow row;
            row.SetTime(CDeviceTime(kFirstRowTime + kRowSpacing * r, 0));
            row.SetCellCount(2);
            row.SetValue(0, LogDataValue{8.5f + 0.01f * static_cast<float>(r % 100), 0});
            row.SetValue(1, LogDataValue{14.25f + 0.125f * static_cast<float>(r % 40), 0});
            EXPECT_EQ(log.AddDataRow(row), 0u);
        }
        for (int n = 0; n < notes; ++n) {
            TWSystem::CTWUserNote_Text note;
            EXPECT_EQ(note.Create(CWideString(u"Pump switched off")), 0u);
            TWSystem::CTWLogNotesRecord record = note.GetRecord();
            record.SetTimeStamp(CDeviceTime(kFirstRowTime + 300 + kRowSpacing * n, 0));
            EXPECT_EQ(log.AddNoteRecord(record), 0u);
        }
        EXPECT_EQ(log.SaveAs(CWideString::FromUtf8(path.string()), true, true), 0u);
        return path;
    }

    // Shows the log in the text view, prints the view to PDF through the print prompt, and checks that
    // the paper holds every line of the view once, in order, on pages filled to their foot.
    void PrintAndCompare(int rows, int notes)
    {
        SCOPED_TRACE(testing::Message() << rows << " rows, " << notes << " notes");
        const std::filesystem::path log = WriteLog(rows, notes);
        CDlgPanelMyDataViewTabular view(m_device);
        ASSERT_EQ(view.SetLogPath(QString::fromStdString(log.string())), 0u);
        ASSERT_EQ(view.RefreshText(1), 0u);
        const QStringList viewLines = view.RichEdit().toPlainText().split(QLatin1Char('\n'));
        QStringList shown;
        for (const QString& line : viewLines) {
            if (!Words(line).isEmpty()) {
                shown << Words(line);
            }
        }
        ASSERT_EQ(std::count_if(shown.begin(), shown.end(), IsDataRow), rows + notes + 1)
            << "the rows, the notes and the sensor line";

        RecordingPromptSink prompts;
        const QString pdf = QString::fromStdString((m_temp.Path() / "Spring survey.pdf").string());
        prompts.PrintToPdf(pdf);
        ASSERT_EQ(view.Print(), 1);

        const std::vector<PrintedPage> pages = ReadPages(pdf);
        ASSERT_FALSE(pages.empty());
        QStringList printed;
        for (const PrintedPage& page : pages) {
            EXPECT_FALSE(page.lines.isEmpty()) << "a blank page";
            printed << page.lines;
        }
        ASSERT_EQ(printed.size(), shown.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(printed[i].toStdString(), shown[i].toStdString()) << "line " << i;
        }

        // Every page but the last is full, or ends before a heading that goes on with its first row.
        int linesPerPage = 0;
        for (const PrintedPage& page : pages) {
            linesPerPage = std::max(linesPerPage, page.linePlaces);
        }
        for (size_t index = 0; index + 1 < pages.size(); ++index) {
            if (IsDataRow(pages[index + 1].lines.front())) {
                EXPECT_EQ(pages[index].linePlaces, linesPerPage) << "page " << index + 1;
            } else {
                EXPECT_GT(pages[index].linePlaces, linesPerPage - kMostLinesMovedWithAHeading)
                    << "page " << index + 1;
            }
        }
        // The blank lines that end the text take no page.
        int viewLineCount = static_cast<int>(viewLines.size());
        while (viewLineCount > 0 && Words(viewLines[viewLineCount - 1]).isEmpty()) {
            --viewLineCount;
        }
        const auto pagesFor = [&](int perPage) { return (viewLineCount + perPage - 1) / perPage; };
        EXPECT_GE(static_cast<int>(pages.size()), pagesFor(linesPerPage)) << linesPerPage << " lines a page";
        EXPECT_LE(static_cast<int>(pages.size()), pagesFor(linesPerPage - kMostLinesMovedWithAHeading))
            << linesPerPage << " lines a page";
    }

    // The printed lines of each page, and the line places each page fills: a line's place counts from
    // the top line of the first page in steps of the line pitch.
    static std::vector<PrintedPage> ReadPages(const QString& pdf)
    {
        const std::vector<std::vector<PdfWord>> pageWords = PdfPageWords(pdf);
        std::vector<std::map<long, QStringList>> pageLines; // by the top of the line in tenths of a point
        double firstTop = -1;
        double pitch = 0;
        for (const std::vector<PdfWord>& words : pageWords) {
            std::map<long, QStringList>& lines = pageLines.emplace_back();
            for (const PdfWord& word : words) {
                lines[std::lround(word.yMin * 10)] << word.text;
            }
            for (auto it = lines.begin(); it != lines.end() && std::next(it) != lines.end(); ++it) {
                const double step = (std::next(it)->first - it->first) / 10.0;
                pitch = pitch == 0 ? step : std::min(pitch, step);
            }
            if (firstTop < 0 && !lines.empty()) {
                firstTop = lines.begin()->first / 10.0;
            }
        }
        std::vector<PrintedPage> pages;
        for (const std::map<long, QStringList>& lines : pageLines) {
            PrintedPage& page = pages.emplace_back();
            for (const auto& [top, words] : lines) {
                page.lines << Words(words.join(QLatin1Char(' ')));
            }
            if (!lines.empty() && pitch > 0) {
                page.linePlaces =
                    static_cast<int>(std::lround((lines.rbegin()->first / 10.0 - firstTop) / pitch)) + 1;
            }
        }
        return pages;
    }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_machineDefaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "data").string()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    ScopedEnvironment m_timeZone{"TZ", "UTC"};
    CMVesk m_device;
};

// The notes section grows a line at a time, so that its heading and the data heading below it fall at
// every place of a page.
TEST_P(TextViewPrintTest, TwentyRowsWithTheHeadingsAnywhereOnThePage)
{
    const ScopedLanguage language(GetParam().language);
    for (int notes = 0; notes <= 24; ++notes) {
        PrintAndCompare(20, notes);
    }
}

TEST_P(TextViewPrintTest, TwoThousandRowsBelowANotesHeadingAtAPageFoot)
{
    const ScopedLanguage language(GetParam().language);
    PrintAndCompare(2000, GetParam().notesHeadingAtFoot);
}

// A print that cannot start (a PDF in a folder that does not exist) says so in an error box in the
// view's language; Cancel in the print prompt says nothing.
TEST_P(TextViewPrintTest, APrintThatCannotStartSaysSoAndCancelSaysNothing)
{
    const ScopedLanguage language(GetParam().language);
    CDlgPanelMyDataViewTabular view(m_device);
    ASSERT_EQ(view.SetLogPath(QString::fromStdString(WriteLog(20, 2).string())), 0u);
    ASSERT_EQ(view.RefreshText(1), 0u);
    RecordingPromptSink prompts;
    EXPECT_EQ(view.Print(), 0); // Cancel
    EXPECT_TRUE(prompts.Boxes().empty());

    const std::filesystem::path unreachable = m_temp.Path() / "no folder" / "Spring survey.pdf";
    prompts.PrintToPdf(QString::fromStdString(unreachable.string()));
    EXPECT_EQ(view.Print(), 0);
    EXPECT_EQ(prompts.PrintPrompts(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes().front().text, LoadMessageText(59));
    EXPECT_EQ(prompts.Boxes().front().style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_FALSE(std::filesystem::exists(unreachable));
}

INSTANTIATE_TEST_SUITE_P(Languages, TextViewPrintTest, testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.language.name); });

} // namespace
