/*
 * Takes the program from start to end. InitInstance goes through the language, the single-instance
 * guard, the services, the working folder, the main window and last the log file thread. A refused
 * guard or a failed service ends it with false, and the flags for the services record how far it
 * came, so ExitInstance can follow a partial start as well as a full one. ExitInstance ends the
 * threads first, then the windows, then the services, and gives up the guard last. The result of
 * PrepareWorkingFolder decides which later steps may touch that folder.
 */
#include "app/CVelmoraApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVelmoraView.h"
#include "app/LanguageSelection.h"
#include "app/QtPromptSink.h"
#include "app/WorkingFolderTextTableHost.h"
#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "foundation/DamagedSettingsFiles.h"
#include "foundation/MessageBoxes.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "platform/StagedFile.h"
#include "platform/XdgFolders.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "services/PrivateTempFolder.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/WorkingFolderManagement.h"
#include "texts/ProgramTexts.h"
#include "transport/IPAddress.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/logging/DownloadFiling.h"
#include "ui/preferences/CDlgPopupUserFeedback.h"

#include <QApplication>

namespace {

constexpr uint32_t kWarningStyle = 0x30;
constexpr uint32_t kErrorStyle = 0x10;
// Pieces of one message, joined by PrepareWorkingFolder with the path after the first and the
// program name before the last.
constexpr uint32_t kWorkingFolderIntro = 153;
constexpr uint32_t kWorkingFolderCannotUse = 154;
constexpr uint32_t kWorkingFolderContains = 155;
constexpr uint32_t kWorkingFolderSetNew = 156;

// The box has no parent because these warnings come before the main window exists.
void ShowWarning(const std::u16string& text)
{
    GetPromptSink().ShowBox(nullptr, QString::fromStdU16String(text), kWarningStyle);
}

// One box for each settings file kept as a damaged copy, as for the site database.
void ShowDamagedSettingsBox(const DamagedSettingsFile& damaged)
{
    ShowMessageBox(
        CWideString(FormatTextOf(
            ProgramText(u"The settings file \"%s\" cannot be read whole. The settings on its damaged "
                        u"lines are not used; the others are kept. A copy of it as it was is kept as "
                        u"\"%s\"."),
            Utf8ToUtf16(damaged.file.string()).c_str(), Utf8ToUtf16(damaged.copy.string()).c_str())),
        kMessageBoxIconError);
}

CWideString Trimmed(const CWideString& text)
{
    return ToWideString(ToQString(text).trimmed());
}

} // namespace

CVelmoraApp::CVelmoraApp(std::filesystem::path lockFolder, ServicesFactory makeServices)
    : m_lockFolder(std::move(lockFolder)), m_vesk(std::move(makeServices))
{
}

// Covers a start-up that returned false and a caller that did not call ExitInstance; a second run
// finds the flags cleared and the pointers empty.
CVelmoraApp::~CVelmoraApp()
{
    ExitInstance();
}

bool CVelmoraApp::InitInstance(const CWideString& openedFile)
{
    // The language comes before the guard, so that a second start is told in the user's language.
    ReloadSystemSettings();
    SetTextTableHost(std::make_shared<WorkingFolderTextTableHost>());
    m_languageIndex = LanguageIndexForLocaleId(GetLocaleId());
    ApplyLanguage(m_languageIndex);

    const InstanceState state = m_guard.Acquire(m_lockFolder);
    if (state == InstanceState::VirtualLogger) {
        ShowWarning(ProgramText(kVirtualLoggerRunningText));
        m_guard.Release();
        return false;
    }
    if (state == InstanceState::AnotherInstance) {
        ShowWarning(FormatTextOf(ProgramText(kAnotherInstanceFormat), kDefaultPromptCaption));
        m_guard.Release();
        return false;
    }
    QApplication::setApplicationName(QString::fromUtf16(kDefaultPromptCaption));

    // A damaged settings file is kept and told before anything runs on the settings it cannot give.
    KeepDamagedSettingsFiles();

    TWTools::StartSocketLibrary();

    // Without the device services nothing the program offers works: the start-up ends after the box
    // Initialize showed.
    if (static_cast<int32_t>(m_vesk.Initialize()) < 0) {
        return false;
    }
    m_veskInitialized = true;
    // Any result but 1 ends the start-up. The flag set just before lets ExitInstance still shut
    // the device services down.
    if (CreateSecondaryServices() != 1) {
        return false;
    }
    m_servicesCreated = true;
    m_locationMaster = GetLocationMasterInterface();
    m_traceLog = GetTraceLogInterface();
    m_settings = GetSettingsInterface();
    SetWorkingFolderHost(this);
    BuildParameterColorSettings();
    BuildParameterDigitSettings();
    BuildParameterDisplaySettings();

    // Must come before RemoveStaleTemporaries, which cleans the working folder only if it was
    // found valid. An unusable folder does not stop the start-up.
    m_workingFolderValid = PrepareWorkingFolder();
    RemoveStaleTemporaries();
    CheckSiteDatabase();
    // Settings files found damaged so far are told now, beside the site database; later ones when kept.
    SetDamagedSettingsTeller(ShowDamagedSettingsBox);
    if (!openedFile.View().empty()) {
        CVelmoraDoc(*m_settings, *m_locationMaster, m_startup).ImportOpenedFile(openedFile);
    }

    m_mainFrame =
        std::make_unique<CMainFrame>(MainViewServices{m_vesk, *m_settings, *m_locationMaster, *this});
    m_viewNotifier = std::make_unique<QtViewNotifier>(*m_mainFrame->GetActiveView());
    m_mainFrame->setWindowTitle(QString::fromUtf16(kDefaultPromptCaption));
    QObject::connect(m_mainFrame.get(), &CMainFrame::aboutRequested, m_mainFrame.get(),
                     [this] { ShowAboutBox(); });
    QObject::connect(m_mainFrame.get(), &CMainFrame::feedbackRequested, m_mainFrame.get(),
                     [this] { ShowFeedbackDialog(); });
    // The first show command is 1, which leaves the stored placement in force.
    m_mainFrame->RestoreMainWindowPlacement(m_firstShowCommand);
    m_firstShowCommand = 0;
    if (m_workingFolderValid) {
        DownloadFiling(m_vesk, *m_settings, m_mainFrame.get()).FileDownloadsLeftBehind();
    }

    m_startupFolder = std::filesystem::current_path();

    // The thread starts last, when the settings, the site database and the notifier it is given
    // all exist.
    m_logSync = std::make_unique<LogFileSync>(*m_settings, *m_locationMaster, m_viewNotifier.get());
    m_logSync->StartSyncLogFilesThread();
    return true;
}

bool CVelmoraApp::PrepareWorkingFolder()
{
    CWideString path;
    m_settings->GetWorkingDirectory(path);
    path = Trimmed(path);

    CWideString firstCreated;
    bool created = false;
    if (CheckWorkingFolderMarker(path) == 1) {
        // Remembers what this call newly made, so that a refusal below recycles only that and
        // leaves a folder that was there before alone.
        created = CreateFolderPathEx(path, &firstCreated) == 1 && !firstCreated.View().empty();
    }
    // Only this copy gets the trailing separator for the check; path keeps the form that is shown
    // and stored.
    CWideString folder = path;
    AppendBackslash(folder);
    if (IsPreviousVersionInstalled(folder) == 1) {
        if (created) {
            RecycleFolderTree(firstCreated);
        }
        std::u16string text(LoadMessageText(kWorkingFolderIntro).View());
        text += path.View();
        text += LoadMessageText(kWorkingFolderCannotUse).View();
        text += LoadMessageText(kWorkingFolderContains).View();
        text += kPreviousVersionProgramName;
        text += LoadMessageText(kWorkingFolderSetNew).View();
        GetPromptSink().ShowBox(nullptr, QString::fromStdU16String(text), kErrorStyle);
        return false;
    }
    CWideString message;
    // Anything but 0 is a failure. The setting is written only after this, so a folder that could
    // not be prepared does not replace the stored one.
    if (CreateWorkingFolderTree(path, &message) != 0) {
        return false;
    }
    m_settings->SetWorkingDirectory(path);
    return true;
}

void CVelmoraApp::RemoveStaleTemporaries()
{
    std::filesystem::path privateFolder;
    if (GetPrivateTempFolder(privateFolder)) {
        // The platform qualifier is needed: the plain name would find this method instead.
        platform::RemoveStaleTemporaries(privateFolder);
    }
    std::filesystem::path appData;
    if (GetAppDataFolder(appData) == kStoreOk) {
        platform::RemoveStaleTemporaries(appData);
    }
    platform::RemoveStaleTemporaries(platform::ConfigFolder());
    platform::RemoveStaleTemporaries(platform::StateFolder());
    if (m_workingFolderValid) {
        CWideString path;
        m_settings->GetWorkingDirectory(path);
        RemoveStaleTemporariesOfWorkingFolder(path);
    }
}

void CVelmoraApp::CheckSiteDatabase()
{
    // There is no upgrade program for older site databases here. The store itself tells, in one box, of
    // a database it cannot read whole and of the copy it keeps.
    CLocationHeader header;
    // The header is dropped afterwards: the load is made for the check it carries, and start-up
    // goes on either way.
    m_locationMaster->LoadSites(header, 0);
}

void CVelmoraApp::ShowAboutBox()
{
    // Reads the settings through the pointer, so it may run only after the services are made and
    // before ExitInstance.
    CAboutDlg dialog(ReadSystemFacts(*m_settings), m_mainFrame.get());
    dialog.exec();
}

void CVelmoraApp::ShowFeedbackDialog()
{
    CDlgPopupUserFeedback dialog(m_vesk, *m_settings, nullptr);
    dialog.exec();
}

void CVelmoraApp::StopSyncLogFilesThread()
{
    // m_logSync is null until InitInstance is nearly done and again after ExitInstance, so a call
    // outside that time does nothing.
    if (m_logSync) {
        m_logSync->StopSyncLogFilesThread();
    }
}

void CVelmoraApp::StartSyncLogFilesThread()
{
    if (m_logSync) {
        m_logSync->StartSyncLogFilesThread();
    }
}

void CVelmoraApp::ExitInstance()
{
    // The thread uses the services: it ends before they go.
    m_logSync.reset();
    // Another host may have been set since; only this one is withdrawn.
    if (GetWorkingFolderHost() == this) {
        SetWorkingFolderHost(nullptr);
    }
    // Every worker that posts to the notifier ends before it goes: the heartbeat, and Home's polling
    // thread, which also calls the services. The notifier goes before the windows it posts to.
    m_vesk.StopHeartbeat();
    // No window exists after a failed start-up, and HomePanel can give null.
    if (m_mainFrame) {
        if (CDlgMainHome* home = m_mainFrame->GetActiveView()->HomePanel()) {
            home->StopPolling();
        }
    }
    m_viewNotifier.reset();
    m_mainFrame.reset();
    // A connection still open is closed before the services are shut down. Clearing the flag keeps
    // a second call from shutting them down twice.
    if (m_veskInitialized) {
        if (m_vesk.IsConnected()) {
            const WaitCursor wait;
            m_vesk.Disconnect();
        }
        m_vesk.Uninitialize();
        m_veskInitialized = false;
    }
    if (m_servicesCreated) {
        ReleaseSecondaryServices();
        m_servicesCreated = false;
        // These pointers came from the services just released and must not outlive them.
        m_locationMaster = nullptr;
        m_traceLog = nullptr;
        m_settings = nullptr;
        TWTools::StopSocketLibrary();
    }
    SetDamagedSettingsTeller({});
    SetTextTableHost(nullptr);
    // The guard goes last, so no second copy can start while this one is still closing.
    m_guard.Release();
}
