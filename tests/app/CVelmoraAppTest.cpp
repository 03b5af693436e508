/*
 * Runs the whole application start and exit inside the test process and checks what they leave
 * behind: message boxes, the window, the shared service pointers, lock files and files on disk. A
 * test first arranges locks, locale, settings or leftover files, then builds a CVelmoraApp on the
 * fixture's lock folder and calls InitInstance, which must find all of that in place. Boxes go to
 * the fixture's recorder unless a sink made in the test takes over. Locks, language and service
 * pointers are shared by the process, so a test that starts the program repeatedly calls
 * ExitInstance before the next start. Some tests skip the application and call the lock guard or
 * the language functions directly.
 */
#include "AppTestSupport.h"
#include "ImportTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraView.h"
#include "app/InstanceGuard.h"
#include "app/LanguageSelection.h"
#include "controls/IPromptSink.h"
#include "controls/IWorkingFolderHost.h"
#include "foundation/MessageStringTable.h"
#include "foundation/ParamCfg.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "platform/DamagedCopies.h"
#include "platform/XdgFolders.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "services/ILocationMaster.h"
#include "services/PrivateTempFolder.h"
#include "sitedb/CLocation.h"
#include "support/ScopedEnvironment.h"
#include "support/Utf16File.h"
#include "support/qt/BlockingModemLister.h"
#include "ui/preferences/CDlgPopupUserFeedback.h"

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A lock file held by "another process": a separate open file description, as another process has.
class HeldLock
{
public:
    // The lock lasts as long as this object, so it has to be built before the start that should
    // meet it.
    explicit HeldLock(const std::filesystem::path& path)
    {
        // O_CREAT makes the file but not its parent folders.
        std::filesystem::create_directories(path.parent_path());
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes a lock that is already taken fail here instead of hanging the test. A
        // failed open is caught by the same check, as flock on -1 also returns an error.
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the only descriptor frees the lock; the file itself stays in the folder.
    ~HeldLock() { ::close(m_fd); }

private:
    int m_fd = -1;
};

// Copies the text into a string of its own, which can be compared with literals and kept after the
// request is gone.
std::u16string BoxText(const MessageBoxRequest& request)
{
    return std::u16string(request.text.View());
}

using AppStartTest = AppFixture;

// Boxes as the screen shows them: while one is up its modal loop runs what is posted meanwhile. Records
// each box's text and the most boxes up at once; every question is answered No.
class ModalBoxes : public IMessageSink
{
public:
    // SetMessageSink hands back the sink it replaces. While this object lives the fixture's
    // m_boxes receives nothing, and sinks must be destroyed in the reverse order of their making
    // for the right one to return.
    ModalBoxes() : m_previous(SetMessageSink(this)) {}
    ~ModalBoxes() override { SetMessageSink(m_previous); }
    // A copy would put the previous sink back a second time, at a moment of its own.
    ModalBoxes(const ModalBoxes&) = delete;
    ModalBoxes& operator=(const ModalBoxes&) = delete;

    // Can be entered again from its own event processing. If a posted event opens a second box, up
    // goes from 1 to 2 and deepest becomes 2; boxes that follow one another leave deepest at 1.
    int Show(const MessageBoxRequest& request) override
    {
        // Recorded before any event runs, so texts keeps the order in which boxes opened, an outer
        // box ahead of one opened over it.
        texts.emplace_back(request.text.View());
        deepest = std::max(deepest, ++up);
        {
            const PromptOnScreen onScreen;
            // Neither call waits for new events: the box closes as soon as the pending ones have
            // run.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        // Lowered only after the events are done, otherwise a box opened by one of them would not
        // count as lying over this one.
        --up;
        return kMessageBoxIdNo;
    }

    std::vector<std::u16string> texts;
    int up = 0;
    int deepest = 0;

private:
    IMessageSink* m_previous;
};

TEST_F(AppStartTest, AnotherRunningCopyEndsTheStartWithTheWarningAndNoServices)
{
    // Held before the application is built, so InitInstance finds the name taken.
    HeldLock held(LockFolder() / "Velmora.5Plus.Exclusive");
    CVelmoraApp app(LockFolder());
    EXPECT_FALSE(app.InitInstance());
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxText(boxes[0]), u"Another instance of Velmora\u00ae 5 Plus is already running.");
    // The box about the other program in the next test carries this same style; the boxes about an
    // unusable folder or a cut settings file carry 0x10.
    EXPECT_EQ(boxes[0].style, 0x30u);
    // With no settings service and no window, the start is shown to have stopped at the lock
    // check, before either was set up.
    EXPECT_EQ(GetSettingsInterface(), nullptr);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(AppStartTest, VirtualLoggerWarningWinsWithOrWithoutAnotherCopy)
{
    // The second pass holds both locks at once and still expects the one box about the other
    // program, which proves the order of precedence.
    for (const bool otherCopyToo : {false, true}) {
        SCOPED_TRACE(otherCopyToo);
        // A new recorder for each pass keeps the count at one box per start.
        RecordingMessageSink boxes;
        HeldLock logger(LockFolder() / kVirtualLoggerLockName);
        // The optional lets a lock taken inside the if last until the end of the pass, past the
        // application's start.
        std::optional<HeldLock> other;
        if (otherCopyToo) {
            other.emplace(LockFolder() / "Velmora.Exclusive");
        }
        CVelmoraApp app(LockFolder());
        EXPECT_FALSE(app.InitInstance());
        const auto requests = boxes.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(BoxText(requests[0]),
                  u"Velmora 5 cannot be running at the same time as Velmora Virtual Pryvel.");
        EXPECT_EQ(requests[0].style, 0x30u);
        EXPECT_EQ(GetSettingsInterface(), nullptr);
    }
}

TEST_F(AppStartTest, LocksAreHeldForTheRunAndFreedAtExit)
{
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // A second guard in this process stands for a second copy, because its own opens of the lock
    // files conflict with the application's.
    InstanceGuard second;
    EXPECT_EQ(second.Acquire(LockFolder()), InstanceState::AnotherInstance);
    // Clears the second guard after its refusal, so the next Acquire depends only on what
    // ExitInstance has freed.
    second.Release();
    app.ExitInstance();
    EXPECT_EQ(second.Acquire(LockFolder()), InstanceState::Alone);
}

TEST_F(AppStartTest, UnopenableLockFolderCountsAsAnotherInstance)
{
    // A folder in the place of a lock file cannot be opened as one.
    std::filesystem::create_directories(LockFolder() / "Velmora.5.Exclusive");
    // No application is needed: the guard itself gives a failed open the same answer as a lock
    // held elsewhere, and that answer ends a start.
    InstanceGuard guard;
    EXPECT_EQ(guard.Acquire(LockFolder()), InstanceState::AnotherInstance);
}

TEST(LanguageIndexTest, LocaleIdsMapToLanguages)
{
    // Both Portuguese ids, 2070 and 1046, share index 3. The unknown id 9999 gives 0, the same
    // index as English, 1033.
    const std::pair<uint32_t, int> cases[] = {{2070, 3}, {1046, 3}, {1042, 8},  {9999, 0},
                                              {1033, 0}, {1031, 5}, {1028, 13}, {1049, 14}};
    for (const auto& [localeId, index] : cases) {
        EXPECT_EQ(LanguageIndexForLocaleId(localeId), index) << localeId;
    }
}

TEST_F(AppStartTest, KoreanStartsWithEnglishTexts)
{
    SetLocaleId(1042);
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // The index stays 8 although the texts are English, so code that reads the index cannot take
    // it as proof that texts of that language exist.
    EXPECT_EQ(app.GetLanguageIndex(), 8);
    EXPECT_EQ(std::u16string(GetMessageString(1220).View()), u"&File");
    app.ExitInstance();
    // The language outlives the application object, so English is put back for the tests that
    // follow.
    ApplyLanguage(0);
}

// Help > Translation in German, then later starts: another language shows its own menus and texts, a
// German start the files' texts with a translator's edit in them.
TEST_F(AppStartTest, TranslationFilesWrittenInOneLanguageLeaveTheOthersTheirOwnTexts)
{
    SetLocaleId(1031);
    {
        CVelmoraApp app(LockFolder());
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        ASSERT_TRUE(app.InitInstance());
        // Writes both table files into the Translate folder, filled with the texts of the language
        // now running, German.
        app.GetMainFrame()->GetActiveView()->OnCommand(ViewCommand::kTranslation);
        app.ExitInstance();
    }
    const std::filesystem::path messages = m_workingFolder / "Translate" / "VelmoraStringTable.txt";
    const std::filesystem::path system = m_workingFolder / "Translate" / "SystemStringTable.txt";
    ASSERT_TRUE(std::filesystem::exists(messages));
    ASSERT_TRUE(std::filesystem::exists(system));
    ASSERT_FALSE(m_boxes.Requests().empty());
    // The last box is read because the start may have shown others before the command's own.
    const std::string told = m_boxes.Requests().back().text.ToUtf8();
    EXPECT_NE(told.find("Bei jedem weiteren Start in dieser Sprache"), std::string::npos) << told;
    EXPECT_NE(told.find("löschen Sie VelmoraStringTable.txt und SystemStringTable.txt"), std::string::npos)
        << told;
    // The translator's edits.
    const auto edit = [](const std::filesystem::path& file, std::u16string_view from,
                         std::u16string_view to) {
        // The patterns run from the line feed before the id to the carriage return after the text,
        // so only a whole row matches. "\n1220\t&Datei\r" finds neither a row 11220 nor a row that
        // already reads "&Dateien".
        std::u16string text = ReadUtf16File(file);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::u16string::npos);
        text.replace(at, from.size(), to);
        WriteUtf16File(file, text, false);
    };
    edit(messages, u"\n1220\t&Datei\r", u"\n1220\t&Dateien\r");
    edit(system, u"\n10025\tFirmwareversion\r", u"\n10025\tFirmware-Version\r");

    struct Case
    {
        uint32_t localeId;
        const char* fileMenu;
        const char* firmwareLabel;
    };
    // German comes last, so its case also shows that starts in the three other languages left the
    // edited files alone.
    const Case cases[] = {
        {1036, "&Fichier", "Version du firmware"},
        {1041, "&ファイル", "ファームウェアバージョン"},
        {1033, "&File", "Firmware Version"},
        {1031, "&Dateien", "Firmware-Version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        SetLocaleId(c.localeId);
        CVelmoraApp app(LockFolder());
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        ASSERT_TRUE(app.InitInstance());
        // The first menu takes its title from message 1220 and the next check reads system string
        // 10025, the two rows edited above, so each case covers both files.
        EXPECT_EQ(app.GetMainFrame()->menuBar()->actions().value(0)->text().toStdString(), c.fileMenu);
        EXPECT_EQ(CWideString(GetSystemString(10025)).ToUtf8(), c.firmwareLabel);
        app.ExitInstance();
    }
    ApplyLanguage(0);
}

TEST_F(AppStartTest, GermanSetsTheRunTimeLocaleOrFallsBack)
{
    ApplyLanguage(5);
    // A null second argument only asks for the current locale and changes nothing.
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    // Either name passes, because a machine without the German locale installed gets C.UTF-8
    // instead.
    EXPECT_TRUE(locale == "de_DE.UTF-8" || locale == "C.UTF-8") << locale;
    ApplyLanguage(0);
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "C.UTF-8");
}

// Numbers keep the C conventions in every language; the language's sign reaches texts for people only.
TEST_F(AppStartTest, EveryLanguageKeepsTheCNumbersAndShowsItsOwnDecimalSign)
{
    struct Row
    {
        int languageIndex;
        char16_t sign;
    };
    for (const Row row : {Row{0, u'.'}, Row{1, u'.'}, Row{2, u','}, Row{5, u','}, Row{6, u'.'}, Row{14, u','}}) {
        SCOPED_TRACE(row.languageIndex);
        ApplyLanguage(row.languageIndex);
        // LC_NUMERIC stays "C" even where LC_CTYPE follows the language. With a comma locale
        // there, snprintf would write "21,5" and strtod would stop at the point and read 21.
        EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
        EXPECT_EQ(GetCrtDecimalSeparator(), row.sign);
        char written[16];
        std::snprintf(written, sizeof written, "%.1f", 21.5);
        EXPECT_STREQ(written, "21.5");
        EXPECT_EQ(std::strtod("21.5", nullptr), 21.5);
        // The program's own formatter puts in the language's sign: at index 5 this gives "21,5"
        // while snprintf above gave "21.5".
        const std::u16string shown = FormatTextOf(u"%.1f", 21.5);
        EXPECT_EQ(shown, std::u16string(u"21") + row.sign + u"5");
        EXPECT_DOUBLE_EQ(CWideString(shown.c_str()).ToDouble(), 21.5);
        EXPECT_DOUBLE_EQ(CWideString(u"21.5").ToDouble(), 21.5);
        // A setting written in this language reads back alike in English.
        ParamCfg_s record;
        record.paramId = 1;
        record.value = 21.5;
        // Stored records keep the point in every listed language, since a file may be read back
        // under another one.
        const CWideString stored = FormatParamCfg(record);
        EXPECT_NE(stored.View().find(u"21.5"), std::u16string_view::npos) << stored.ToUtf8();
        // Switched before parsing, so the text is written in one language and read in another. The
        // next pass sets its own language again.
        ApplyLanguage(0);
        ParamCfg_s read;
        ASSERT_TRUE(ParseParamCfg(stored.GetBuffer(), read));
        EXPECT_DOUBLE_EQ(read.value, 21.5);
    }
    ApplyLanguage(0);
}

TEST_F(AppStartTest, QtsOwnTextsFollowTheLanguage)
{
    ApplyLanguage(5);
    // QPlatformTheme is the context in which Qt looks up the labels of its standard dialog
    // buttons.
    const QString german = QCoreApplication::translate("QPlatformTheme", "Cancel");
    ApplyLanguage(0);
    // Without a catalogue translate returns the source text, so "Cancel" here shows that the
    // German catalogue is no longer in use.
    const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_EQ(german, QStringLiteral("Abbrechen"));
    EXPECT_EQ(english, QStringLiteral("Cancel"));
}

TEST_F(AppStartTest, QtsOwnButtonsReadInEveryLanguageThatHasTables)
{
    struct Case
    {
        int languageIndex;
        const char* yes;
    };
    // Portugal's Portuguese takes Brazil's catalogue: Qt's own of Portugal lacks its buttons.
    const Case cases[] = {
        {1, "\u306F\u3044(&Y)"}, {2, "&Oui"},     {3, "&Sim"}, {4, "&S\u00ED"},    {5, "&Ja"},
        {6, "\u662F(&Y)"},       {7, "&S\u00EC"}, {12, "&Ja"}, {13, "\u662F(&Y)"}, {14, "&\u0414\u0430"}};
    for (const Case& c : cases) {
        // There is no return to English between passes, so each change must also displace the
        // catalogue of the language before it.
        ApplyLanguage(c.languageIndex);
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes))
            << "language " << c.languageIndex;
    }
    ApplyLanguage(0);
}

TEST_F(AppStartTest, PreviousVersionInTheWorkingFolderShowsTheFivePartBoxAndStillOpens)
{
    std::ofstream(m_workingFolder / "Velmora4.exe") << "old";
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // An unusable folder does not end the start: InitInstance succeeds and the window opens, but
    // the flag stays false until a usable folder is set.
    EXPECT_FALSE(app.IsWorkingFolderValid());
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    // The box shows the folder with a closing slash, which the fixture's path lacks.
    const std::u16string path = m_workingFolder.u16string() + u"/";
    EXPECT_EQ(BoxText(boxes[0]), u"The current working directory is specified as\n" + path +
                                     u"\nVelmora cannot use this folder as working\ndirectory as this folder "
                                     u"contains the fileVelmora4.exe.\nPlease set a new working directory.");
    EXPECT_EQ(boxes[0].style, 0x10u);
}

TEST_F(AppStartTest, GoodWorkingFolderIsPreparedAndTheWindowShown)
{
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.IsWorkingFolderValid());
    // The start itself makes the Site Data folder and the marker file checked next.
    EXPECT_TRUE(std::filesystem::is_directory(m_workingFolder / "Site Data"));
    EXPECT_TRUE(std::filesystem::exists(m_workingFolder / "VelmoraWorkingDirectory.txt"));
    EXPECT_TRUE(m_boxes.Requests().empty());
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->windowTitle(), QStringLiteral("Velmora\u00ae 5 Plus"));
    EXPECT_NE(GetSettingsInterface(), nullptr);
    app.ExitInstance();
    // ExitInstance withdraws the shared pointer, so settings must not be used through it after
    // this call.
    EXPECT_EQ(GetSettingsInterface(), nullptr);
}

TEST_F(AppStartTest, TheWindowIsShownWithoutLookingForModemsOnTheInterfaceThread)
{
    // In place before the application exists, so that a look for modems at any point of the start
    // reaches it.
    BlockingModemLister lister;
    CVelmoraApp app(LockFolder());
    // The start-up question is declined.
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    ASSERT_TRUE(app.InitInstance());
    // Runs what the start has posted, so a look made later from the event loop on this thread
    // would be noticed too.
    QCoreApplication::processEvents();
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_FALSE(lister.CalledOnUiThread());
    app.ExitInstance();
    // A look that the start-up began ended with its window.
    EXPECT_EQ(lister.Returns(), lister.Calls());
}

TEST_F(AppStartTest, HelpsFeedbackItemOpensTheFeedbackDialog)
{
    // A stand-in mail program, so the dialog opens.
    const std::filesystem::path bin = m_workingFolder.parent_path() / "mailbin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-email") << "#!/bin/sh\nexit 0\n";
    // A file made through ofstream is not executable, and a search of PATH passes over such a
    // file.
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // Closes what comes up: the start-up connection question may come before the feedback dialog.
    bool feedbackShown = false;
    QTimer closer;
    // trigger() below does not return while a dialog runs its modal loop, so the dialog has to be
    // closed from inside that loop. The timer looks every 5 ms and rejects whichever dialog is
    // active.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Once true it stays true, whatever other dialogs are closed before or after.
            feedbackShown = feedbackShown || qobject_cast<CDlgPopupUserFeedback*>(dialog) != nullptr;
            dialog->reject();
        }
    });
    closer.start(5);
    app.GetMainFrame()->FindCommand(kCommandFeedback)->trigger();
    closer.stop();
    EXPECT_TRUE(feedbackShown);
    app.ExitInstance();
}

TEST_F(AppStartTest, FreshSettingsGetThePerParameterRecordsAtStartUp)
{
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    ParameterSettingArray<CParameterDisplaySetting_st> shown;
    // This call reports success as 1, while GetSite in a later test reports it as 0.
    ASSERT_EQ(GetSettingsInterface()->GetDisplayParameters(shown), 1);
    ASSERT_EQ(shown.size(), 32u);
    EXPECT_EQ(shown.front()->parameterId, 1);
    EXPECT_EQ(shown.front()->shown, 1u);
    EXPECT_EQ(shown.back()->parameterId, 5001);
    // Starts at 0, so the 3 expected below can only have come from the call.
    uint16_t digits = 0;
    EXPECT_EQ(GetParameterDisplayDigits(1, &digits), 1);
    EXPECT_EQ(digits, 3);
    app.ExitInstance();
}

TEST_F(AppStartTest, TheWorkingFolderDialogReachesTheProgramForTheRun)
{
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // The application registers itself as the host, which lets the dialog reach it without knowing
    // its class.
    ASSERT_EQ(GetWorkingFolderHost(), &app);
    GetWorkingFolderHost()->StopSyncLogFilesThread();
    GetWorkingFolderHost()->StartSyncLogFilesThread();
    // A good start leaves the flag true, so it is cleared first to show that SetWorkingFolderReady
    // sets it.
    app.SetWorkingFolderValid(false);
    GetWorkingFolderHost()->SetWorkingFolderReady();
    EXPECT_TRUE(app.IsWorkingFolderValid());
    app.ExitInstance();
    // The pointer must be gone before the application object is, or a later caller would reach a
    // destroyed host.
    EXPECT_EQ(GetWorkingFolderHost(), nullptr);
}

TEST_F(AppStartTest, UnreadableSiteDatabaseIsReported)
{
    std::filesystem::create_directories(m_workingFolder / "Configuration");
    std::ofstream(m_workingFolder / "Configuration" / "Locations.dat") << "not a site database";
    CVelmoraApp app(LockFolder());
    // A database that cannot be read does not stop the start; it only costs the user a box.
    ASSERT_TRUE(app.InitInstance());
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    const std::u16string database =
        Utf8ToUtf16((m_workingFolder / "Configuration" / "Locations.dat").string());
    EXPECT_EQ(BoxText(boxes[0]),
              u"The site database \"" + database +
                  u"\" cannot be read whole and is left as it is. A copy of it is kept as \"" + database +
                  u".damaged\".");
}

// A settings file cut within its last value is told at the start in one box of the language, with the
// copy kept of it, as the damaged site database is.
TEST_F(AppStartTest, ACutSettingsFileIsToldAtTheStartInOneBoxInTheLanguageWithItsCopy)
{
    struct Case
    {
        uint32_t localeId;
        const char16_t* lead;
    };
    const Case cases[] = {{1033, u"The settings file \""}, {1031, u"Die Einstellungsdatei \""}};
    const std::filesystem::path file = platform::ConfigFolder() / "user.reg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        SetLocaleId(c.localeId);
        // The sound contents are kept so that each pass damages the same file and the test leaves
        // it as it was.
        std::string whole;
        {
            std::ifstream in(file, std::ios::binary);
            whole.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The file ends within its last value, as a power cut leaves it.
        std::ofstream(file, std::ios::binary | std::ios::app) << "\"CutValue\"=dword:0000";
        RecordingMessageSink boxes;
        {
            // The application has already ended when the boxes are counted, so the single box also
            // shows that the exit did not report the damage again.
            CVelmoraApp app(LockFolder());
            ASSERT_TRUE(app.InitInstance());
            app.ExitInstance();
        }
        const std::filesystem::path copy = platform::LatestDamagedCopyOf(file);
        ASSERT_FALSE(copy.empty());
        ASSERT_EQ(boxes.Requests().size(), 1u);
        const std::u16string text = BoxText(boxes.Requests()[0]);
        // rfind with position 0 looks only at the very start of the text, which makes this a test
        // for a prefix.
        EXPECT_EQ(text.rfind(c.lead + file.u16string() + u"\"", 0), 0u) << Utf16ToUtf8(text);
        EXPECT_NE(text.find(u"\"" + copy.u16string() + u"\""), std::u16string::npos) << Utf16ToUtf8(text);
        EXPECT_EQ(boxes.Requests()[0].style, 0x10u);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
        // Removed so that the next pass cannot take this copy for its own.
        std::filesystem::remove(copy);
    }
    SetLocaleId(1033);
}

// A damaged line inside the settings file, not only a cut at its end, is told at the start in the
// same one box, and not again when the settings are next saved.
TEST_F(AppStartTest, ADamagedLineInsideTheSettingsFileIsToldAtTheStartOnce)
{
    // The first damage spoils a key's opening bracket, the second the type name of a value under a
    // sound key.
    const char* damages[] = {
        "(HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\Comm]\n\"Serial Port\"=dword:0000012d\n",
        "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\Comm]\n\"Serial Port\"=dwXrd:0000012d\n",
    };
    const std::filesystem::path file = platform::ConfigFolder() / "user.reg";
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        std::string whole;
        {
            std::ifstream in(file, std::ios::binary);
            whole.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Before the file's second key, so that sound keys follow the damage.
        const size_t second = whole.find("\n[", whole.find('['));
        // The search begins at the first '[', past any line break before it, so it finds the
        // second key. In "[A]\nx\n[B]" the match is at 5.
        ASSERT_NE(second, std::string::npos) << whole;
        std::string damaged = whole;
        // The +1 steps over the line break, so in that example the damage goes in at 6, directly
        // before "[B]", and the line break added after it keeps the key on a line of its own.
        damaged.insert(second + 1, std::string(damage) + "\n");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        RecordingMessageSink boxes;
        {
            CVelmoraApp app(LockFolder());
            ASSERT_TRUE(app.InitInstance());
            // Looked up while the application still runs, because the save that follows needs it
            // alive.
            const std::filesystem::path copy = platform::LatestDamagedCopyOf(file);
            ASSERT_FALSE(copy.empty());
            ASSERT_EQ(boxes.Requests().size(), 1u);
            const std::u16string text = BoxText(boxes.Requests()[0]);
            EXPECT_EQ(text.rfind(u"The settings file \"" + file.u16string() + u"\"", 0), 0u)
                << Utf16ToUtf8(text);
            EXPECT_NE(text.find(u"\"" + copy.u16string() + u"\""), std::u16string::npos) << Utf16ToUtf8(text);
            // Comm Settings > OK: the same damage is not told again.
            SetDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Comm", u"Baud Rate", 7);
            // The count covers the start and the save together, so a second report from the save
            // would make it 2.
            EXPECT_EQ(boxes.Requests().size(), 1u);
            app.ExitInstance();
            std::filesystem::remove(copy);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
    }
}

TEST_F(AppStartTest, TheStartFilesADownloadTheLastRunLeftUnfiledAndSaysSo)
{
    // Set before the private folder is asked for, as the test and the application must both arrive
    // at the same one.
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    std::filesystem::create_directories(m_temp.Path() / "runtime");
    std::filesystem::path privateFolder;
    ASSERT_TRUE(GetPrivateTempFolder(privateFolder));
    // A complete log under a temporary download name, as a run leaves it when it ends before
    // filing.
    WriteSiteLog(privateFolder / "downloadQx7Lm2", u"Well 9");

    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());

    EXPECT_FALSE(std::filesystem::exists(privateFolder / "downloadQx7Lm2"));
    CLocation site;
    // The site was not set up by the test: filing the log has entered it in the database under the
    // name held in the log.
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"Well 9", site), 0);
    ASSERT_EQ(site.logFiles.size(), 1u);
    // The database keeps the file name relative to Site Data, so the folder is put in front to
    // find the file.
    const std::filesystem::path filed = m_workingFolder / "Site Data" / site.logFiles[0]->fileName.ToUtf8();
    EXPECT_TRUE(std::filesystem::is_regular_file(filed));
    const auto boxes = m_boxes.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(BoxText(boxes[0]),
              u"Downloads left unfiled when the program last ended are now filed in \"Site Data\":\n" +
                  filed.filename().u16string() + u" (Well 9)");
    app.ExitInstance();
}

// After a kill the start files the downloads left behind and asks whether to connect: the note comes
// first, the question after it has closed, never one box over the other.
TEST_F(AppStartTest, TheNoteOfFiledDownloadsComesAloneBeforeTheConnectQuestion)
{
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    std::filesystem::create_directories(m_temp.Path() / "runtime");
    std::filesystem::path privateFolder;
    ASSERT_TRUE(GetPrivateTempFolder(privateFolder));
    WriteSiteLog(privateFolder / "downloadKw3Zp8", u"Well 4");
    // Turns the connect question on, so that this start has two boxes to show and could open one
    // over the other.
    SetDword(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, u"PromptConnectAtStart", 1);

    // Replaces the fixture's recorder, which runs no events while a box is up and so could not
    // reveal an overlap.
    ModalBoxes boxes;
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    const std::u16string question = u"Connect to device now?";
    // The question may come only after InitInstance has returned, so the event loop is kept
    // running for up to 10 seconds until it appears.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::find(boxes.texts.begin(), boxes.texts.end(), question) != boxes.texts.end(); },
        10000));
    EXPECT_EQ(boxes.deepest, 1);
    // Further boxes are allowed between the two; only the first and the last are fixed.
    ASSERT_GE(boxes.texts.size(), 2u);
    EXPECT_EQ(
        boxes.texts.front().rfind(u"Downloads left unfiled when the program last ended are now filed", 0), 0u)
        << Utf16ToUtf8(boxes.texts.front());
    EXPECT_EQ(boxes.texts.back(), question);
    app.ExitInstance();
}

TEST_F(AppStartTest, TheStartRemovesTheTemporariesOfSavesWhoseWritersAreGoneFromTheProgramsFolders)
{
    ScopedEnvironment runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    std::filesystem::create_directories(m_temp.Path() / "runtime");
    std::filesystem::path privateFolder;
    ASSERT_TRUE(GetPrivateTempFolder(privateFolder));
    const std::filesystem::path siteData = m_workingFolder / "Site Data";
    std::filesystem::create_directories(siteData / "Well 9");
    std::filesystem::create_directories(platform::ConfigFolder());
    // One leftover for each folder the start must look through, a site's own subfolder included.
    // The names share one form: a dot, the target's file name, ".velmora-tmp-" and six characters.
    const std::vector<std::filesystem::path> stale = {
        m_workingFolder / ".Locations.dat.velmora-tmp-Ab3xYz",
        siteData / ".Jan.vml.velmora-tmp-Cd4eFg",
        siteData / "Well 9" / ".Feb.vml.graph.velmora-tmp-Hi5jKl",
        platform::ConfigFolder() / ".user.reg.velmora-tmp-Mn6oPq",
        privateFolder / ".downloadQx7Lm2.velmora-tmp-Rs7tUv",
    };
    // Near misses that must survive: one lacks the marker altogether, the other has it but ends in
    // three characters instead of six.
    const std::vector<std::filesystem::path> kept = {siteData / "notes.tmp",
                                                     siteData / "Well 9" / ".Feb.vml.velmora-tmp-Ab3"};
    for (const auto& path : stale) {
        // The stream closes at the end of the statement, so no writer has the file open when the
        // start looks at it.
        std::ofstream(path) << "left by a killed save";
    }
    for (const auto& path : kept) {
        std::ofstream(path) << "the user's";
    }

    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());

    for (const auto& path : stale) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    app.ExitInstance();
}

TEST_F(AppStartTest, ADamagedFileOnTheCommandLineIsReportedWithWhyAndTheProgramStillOpens)
{
    const std::filesystem::path notALog = m_temp.Path() / "damaged.vml";
    std::ofstream(notALog) << "not a log";
    const std::filesystem::path cut = m_temp.Path() / "cut.vml";
    WriteSiteLog(cut, u"Well 9");
    const std::string whole = FileBytes(cut);
    // Only the last 10 bytes are dropped, so the file still begins as a log and has to be told
    // apart from one that never was.
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 10);
    struct Case
    {
        std::filesystem::path file;
        std::u16string why;
    };
    const Case cases[] = {{notALog, u"The file is not a log."},
                          {cut, u"The file is cut short: it ends inside the log."}};
    for (const Case& c : cases) {
        RecordingMessageSink recorded;
        CVelmoraApp app(LockFolder());
        // The argument is the file named on the command line; failing to open it must not make the
        // start fail.
        ASSERT_TRUE(app.InitInstance(CWideString::FromUtf8(c.file.string())));
        const auto boxes = recorded.Requests();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(BoxText(boxes[0]), u"Unable to open file " + c.file.u16string() + u"\n" + c.why);
        ASSERT_NE(app.GetMainFrame(), nullptr);
        EXPECT_TRUE(app.GetMainFrame()->isVisible());
        // A file that could not be opened must not count as chosen for import.
        EXPECT_FALSE(app.IsImportedFileSelected());
        app.ExitInstance();
    }
}

} // namespace

namespace {

TEST_F(AppStartTest, DeviceServicesThatCannotStartEndTheStartUp)
{
    // The second argument makes the device services in place of the usual ones, and here it throws
    // while the start is under way.
    CVelmoraApp app(LockFolder(),
                    []() -> std::unique_ptr<CMVeskServices> { throw std::runtime_error("no services"); });
    // The exception does not leave InitInstance; the caller sees only false.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(GetSettingsInterface(), nullptr);
    // Called after a failed start as well, so it has to cope with a run that never had a window.
    app.ExitInstance();
}

TEST_F(AppStartTest, TheDeviceServicesRunForTheWholeRun)
{
    CVelmoraApp app(LockFolder());
    ASSERT_TRUE(app.InitInstance());
    // The services are there without a device: being started and being connected are separate
    // states.
    EXPECT_FALSE(app.Vesk().IsConnected());
    ASSERT_NE(app.GetLogFileSync(), nullptr);
    app.ExitInstance();
    // The sync object ends with the run, so a pointer fetched earlier must not be used after
    // ExitInstance.
    EXPECT_EQ(app.GetLogFileSync(), nullptr);
}

} // namespace
