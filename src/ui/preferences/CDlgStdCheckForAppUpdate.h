#pragma once
// Looks for a newer release of the program on the update FTP server and downloads its installer into
// the "CABs" folder. Start runs the check: a worker fetches the signed package list, the dialog finds
// this application's entry and, when it is newer and the user agrees, a second worker fetches the
// installer and checks its SHA-256 against the list. A one-second timer drives the steps and the
// progress bars; the tick that sees a worker end shows what it found. Any close aborts and joins the
// running worker and drops its result.
//
// The caller sets the application id and the running version before exec(); afterwards it asks whether
// a verified installer is ready and lets the dialog hand it to the desktop.

#include "foundation/CLockedFlag.h"
#include "platform/FtpClient.h"
#include "platform/SignatureCheck.h"
#include "sitedb/UpdatePackageList.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <future>
#include <memory>

class QProgressBar;
class QPushButton;
class QTimer;

class CDlgStdCheckForAppUpdate : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTimerId = 99191;
    static constexpr int kStartId = 1223;
    static constexpr int kListProgressId = 1484;
    static constexpr int kInstallerProgressId = 2143;
    static constexpr uint64_t kListCap = 1ull << 20;
    static constexpr uint64_t kInstallerCap = 1ull << 30;
    // The key that signs the package lists of the update server.
    static const platform::Ed25519PublicKey kBuiltInListKey;

    explicit CDlgStdCheckForAppUpdate(QWidget* parent = nullptr);
    ~CDlgStdCheckForAppUpdate() override;

    void SetApplicationId(int id) { m_applicationId = static_cast<uint16_t>(id); }
    int GetApplicationId() const { return m_applicationId; }
    void SetCurrentVersion(const QString& version) { m_currentVersion = version; }
    const QString& GetCurrentVersion() const { return m_currentVersion; }
    // The key the package list must be signed with (the built-in one unless replaced).
    void SetListPublicKey(const platform::Ed25519PublicKey& key) { m_listKey = key; }

    // True only when the user chose to install an installer that was downloaded and verified.
    bool HasVerifiedInstaller() const { return m_installFlag; }
    const QString& GetInstallerPath() const { return m_installerPath; }
    // Checks the installer's SHA-256 again and hands it to the desktop (xdg-open); it is never run or
    // made executable here. False (its box shown) when the check or the hand-over fails; nothing for a
    // missing file.
    bool LaunchInstaller();

    void OnStart();
    // One timer tick; every id but kTimerId is ignored.
    void OnTimer(int timerId);
    // local / total as a percentage, truncated and capped at 100; 0 for a total of 0.
    static int DownloadPercentage(uint64_t local, uint64_t total);

    void done(int result) override;

private:
    struct WorkerOutcome
    {
        uint32_t result = 0;
        QString sizeError;                // libcurl's text of a size query's kFtpUnexpectedError
        QString unexpectedError;          // libcurl's text of kFtpUnexpectedError
        std::filesystem::path placedFile; // the list in place, or the checked installer download
    };

    void RunUpdateStep();
    void ShowSizeError(const WorkerOutcome& outcome);
    void StepListWorker();
    void StepInstallerWorker();
    bool StartWorker(int state);
    bool WorkerStillRunning(WorkerOutcome& outcome);
    WorkerOutcome DownloadSiteMap(int fd);
    WorkerOutcome DownloadInstaller(int fd);
    bool PlaceInstaller();
    void StopWithMessage(const QString& text);
    void StopQuietly();
    void StopWorker();
    void UpdateProgress(QProgressBar* bar);
    void RemoveDownloadFile();

    uint16_t m_applicationId = 0;
    QString m_currentVersion = QStringLiteral("0.0.0.0");
    QString m_installerPath;
    bool m_installFlag = false;
    platform::Ed25519PublicKey m_listKey = kBuiltInListKey;

    QPushButton* m_start = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_listProgress = nullptr;
    QProgressBar* m_installerProgress = nullptr;
    QTimer* m_timer = nullptr;

    CLockedValue m_totalSize;
    CLockedValue m_workerState;
    CLockedFlag m_stepGuard;
    std::filesystem::path m_cabsFolder;
    std::filesystem::path m_listPath;
    std::filesystem::path m_downloadFile; // chosen before the worker starts; the worker only reads it
    std::filesystem::path m_downloadedInstaller;
    std::shared_ptr<platform::FtpClient> m_client;
    std::future<WorkerOutcome> m_worker;
    AppPackageInfo_s m_chosenPackage;
    CDynArray<AppPackageInfo_s> m_packageList;
};
