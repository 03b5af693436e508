// The text view of a real log, and so its print, in the selected language: labels that the language's
// table keeps in English read in the program's form of them, as the windows show them.
#include "controls/CRichEditCtrlEx.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/WorkingFolder.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguage.h"
#include "support/TempDir.h"
#include "support/TestDataFolder.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Opens a copy of a reference log in the tabular text view, once per language, and searches the
// plain text that the view shows. The fixture prepares a temporary working folder and the device
// for each test. Its ShownText makes a new view on every call, so the test must hold a
// ScopedLanguage before calling it. One test walks a table of English labels and translations; the
// other checks headings, the version number and the alignment of labels.
constexpr TestLanguage kGerman{5, u',', "German"};
constexpr TestLanguage kJapanese{1, u'.', "Japanese"};

struct LabelCase
{
    // A reference because the test picks a language's rows by address: a row must name kGerman or
    // kJapanese itself, as an equal copy would be skipped silently.
    const TestLanguage& language;
    const char* english;
    const char* shown;
};

// The English labels carry no colon; the test appends the ":" or "(%)" itself.
const LabelCase kLabelCases[] = {
    {kGerman, "Device Address", "Geräteadresse"},
    {kGerman, "Used Memory", "Belegter Speicher"},
    {kGerman, "Log Name", "Logname"},
    {kGerman, "Log Setup Time Zone", "Zeitzone der Logeinrichtung"},
    {kJapanese, "Report User Name", "レポートのユーザー名"},
    {kJapanese, "Application", "アプリケーション"},
    {kJapanese, "Other Log Settings", "その他のログ設定"},
    {kJapanese, "Device Address", "機器アドレス"},
};

class TextViewLanguagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_temp.Path() / "runtime");
        const std::filesystem::path site = m_temp.Path() / "work" / "Site Data" / "Reference";
        std::filesystem::create_directories(site);
        m_log = site / "reference.vml";
        // copy_file creates no folders, so the site folder must exist by now. Working on a copy
        // leaves the shared test data untouched.
        std::filesystem::copy_file(TestDataFolder() / "logfile" / "reference.vml", m_log);
        ASSERT_EQ(SetWorkingDirectory(CWideString::FromUtf8((m_temp.Path() / "work").string()).GetBuffer()),
                  0u);
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(m_device.Initialize(), 0u);
    }
    void TearDown() override
    {
        m_device.Uninitialize();
        ReleaseSecondaryServices();
        ResetSystemSettingsCache();
    }

    // Uses EXPECT because ASSERT cannot return from a function with a value. After a failure the
    // text may be empty, which callers check for.
    QString ShownText()
    {
        CDlgPanelMyDataViewTabular view(m_device);
        EXPECT_EQ(view.SetLogPath(QString::fromStdString(m_log.string())), 0u);
        EXPECT_EQ(view.RefreshText(1), 0u);
        return view.RichEdit().toPlainText();
    }

    // Declared first, since the initializers below read its path and members are built in order of
    // declaration.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_machineDefaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "data").string()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    std::filesystem::path m_log;
    // Declared last, so it is built after the environment is set and destroyed before that is
    // restored.
    CMVesk m_device;
};

TEST_F(TextViewLanguagesTest, LabelsTheTableKeepsInEnglishReadInTheLanguage)
{
    for (const TestLanguage* language : {&kGerman, &kJapanese}) {
        const ScopedLanguage selected(*language);
        const QString text = ShownText();
        // Without this, an empty text would pass the checks for absent English labels.
        ASSERT_FALSE(text.isEmpty()) << language->name;
        for (const LabelCase& c : kLabelCases) {
            if (&c.language != language) {
                continue;
            }
            const QString english = QString::fromUtf8(c.english);
            // A label stands before its colon or its "(%)".
            EXPECT_FALSE(text.contains(english + QLatin1Char(':')) ||
                         text.contains(english + QStringLiteral("(%)")))
                << language->name << ": " << c.english;
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << language->name << ": " << c.shown;
        }
    }
}

// The headings of the data columns read in the language, the firmware version keeps its "." (it is no
// number), and the labels of the properties end in one column of a monospace face whatever their
// characters.
TEST_F(TextViewLanguagesTest, ColumnHeadingsVersionsAndLabelsReadInTheLanguage)
{
    struct Case
    {
        const TestLanguage& language;
        std::vector<const char*> shown;
        // For German, "2,15" would mean that the version had been formatted as a number.
        std::vector<const char*> absent;
        std::vector<const char*> labels; // each ends in column 36 of its line, with its colon
    };
    const Case cases[] = {
        {kJapanese,
         {"センサー: Pressure/Temp 15", "シリアル番号: 654321", "ファームウェアバージョン: 2.15"},
         {"Sensor:", "SN#:"},
         {"ファイル名:", "作成日:", "ファームウェアバージョン:", "機器アドレス:", "ログ名:", "水位基準値:"}},
        {kGerman,
         {"Sensor: Druck/Temp 15 PSIG", "SN#: 654321", "Firmwareversion: 2.15"},
         {"2,15"},
         {"Dateiname:", "Firmwareversion:", "Geräteadresse:", "Logname:"}},
    };
    for (const Case& c : cases) {
        const ScopedLanguage selected(c.language);
        const QString text = ShownText();
        ASSERT_FALSE(text.isEmpty()) << c.language.name;
        for (const char* shown : c.shown) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << c.language.name << ": " << shown;
        }
        for (const char* absent : c.absent) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << c.language.name << ": " << absent;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (const char* label : c.labels) {
            const QString wanted = QString::fromUtf8(label);
            // Trimming removes the padding before a label, and startsWith passes over lines that
            // merely mention it further on.
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return l.trimmed().startsWith(wanted);
            });
            // Must stop here on failure, as the iterator is dereferenced below.
            ASSERT_NE(line, lines.end()) << c.language.name << ": " << label;
            const qsizetype end = line->indexOf(wanted) + wanted.size();
            // Measured on the untrimmed line, padding included. "Dateiname:" takes 10 columns, so
            // 26 precede it; "作成日:" has 4 characters but takes 7 columns, so 29 precede it.
            // Counting characters would give different ends.
            EXPECT_EQ(TextColumns(line->left(end).toStdU16String()), 36u)
                << c.language.name << ": " << line->toStdString();
        }
    }
}

} // namespace
