#pragma once
// The program object: decides whether this process may run (one copy only), chooses the language,
// creates the services, prepares the working folder, shows the main window and, at the end, releases
// everything in reverse order.
#include "app/CVelmoraDoc.h"
#include "app/InstanceGuard.h"
#include "app/LogFileSync.h"
#include "app/MainViewServices.h"
#include "app/QtViewNotifier.h"
#include "controls/IWorkingFolderHost.h"
#include "foundation/CWideString.h"
#include "services/CMVesk.h"

#include <filesystem>
#include <memory>

class CMainFrame;
class ILocationMaster;
class ISettings;
class ITraceLog;

inline constexpr char16_t kAnotherInstanceFormat[] = u"Another instance of %s is already running.";
inline constexpr char16_t kVirtualLoggerRunningText[] =
    u"Velmora 5 cannot be running at the same time as Velmora Virtual Pryvel.";

class CVelmoraApp : public IApplicationState, public IWorkingFolderHost
{
public:
    // lockFolder holds the single-instance lock files; makeServices the device services (tests).
    explicit CVelmoraApp(std::filesystem::path lockFolder = InstanceGuard::DefaultFolder(),
                         ServicesFactory makeServices = {});
    ~CVelmoraApp() override;
    CVelmoraApp(const CVelmoraApp&) = delete;
    CVelmoraApp& operator=(const CVelmoraApp&) = delete;

    // false: the process ends (another copy runs, or the services cannot be made or started). A ".vml" file
    // given is imported before the window shows; a failed import does not stop the start-up.
    bool InitInstance(const CWideString& openedFile = u"");
    // Releases what InitInstance made; safe to call once more or after a failed start-up.
    void ExitInstance();

    CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
    int GetLanguageIndex() const { return m_languageIndex; }
    bool IsWorkingFolderValid() const override { return m_workingFolderValid; }
    void SetWorkingFolderValid(bool valid) override { m_workingFolderValid = valid; }
    uint32_t GetStartupMode() const override { return m_startup.startupMode; }
    void SetStartupMode(uint32_t mode) { m_startup.startupMode = mode; }
    bool IsImportedFileSelected() const { return m_startup.importedFileSelected; }
    void SetImportedFileSelected(bool selected) { m_startup.importedFileSelected = selected; }
    const std::filesystem::path& GetStartupFolder() const { return m_startupFolder; }

    CMVesk& Vesk() { return m_vesk; }
    ILocationMaster* LocationMaster() const { return m_locationMaster; }
    ITraceLog* TraceLog() const { return m_traceLog; }
    ISettings* Settings() const { return m_settings; }

    void ShowAboutBox();
    void ShowFeedbackDialog();

    // Around a change of the working folder; null before start-up.
    LogFileSync* GetLogFileSync() const { return m_logSync.get(); }
    void StopSyncLogFilesThread() override;
    void StartSyncLogFilesThread() override;
    bool IsWorkingFolderReady() const override { return m_workingFolderValid; }
    void SetWorkingFolderReady() override { m_workingFolderValid = true; }

private:
    bool PrepareWorkingFolder();
    // Temporaries of saves whose writers are gone, in the folders the program keeps: what a kill during
    // a save of the last run left.
    void RemoveStaleTemporaries();
    void CheckSiteDatabase();

    std::filesystem::path m_lockFolder;
    InstanceGuard m_guard;
    CMVesk m_vesk;
    bool m_veskInitialized = false;
    int m_languageIndex = 0;
    bool m_servicesCreated = false;
    ILocationMaster* m_locationMaster = nullptr;
    ITraceLog* m_traceLog = nullptr;
    ISettings* m_settings = nullptr;
    bool m_workingFolderValid = false;
    StartupState m_startup;
    uint32_t m_firstShowCommand = 1;
    std::filesystem::path m_startupFolder;
    std::unique_ptr<CMainFrame> m_mainFrame;
    std::unique_ptr<QtViewNotifier> m_viewNotifier;
    std::unique_ptr<LogFileSync> m_logSync;
};
