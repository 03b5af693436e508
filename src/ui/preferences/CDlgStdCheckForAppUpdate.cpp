/*
 * Looks for a newer version of the program on the update server, downloads its installer and can
 * open it. Start runs a one-second timer whose ticks step through three states: idle, fetching the
 * package list, fetching the installer. The transfers run on a worker thread that touches no
 * widgets and returns a WorkerOutcome; the ticks poll it, move the progress bars and show the
 * messages. The list must pass a signature check before it is read, and the installer must match
 * the SHA-256 given in that list. While a worker runs, the interface thread leaves the download
 * path, the chosen package and the folder unchanged, because the worker reads them.
 */
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"

#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/Paths.h"
#include "foundation/SafeFileName.h"
#include "foundation/WorkingFolder.h"
#include "platform/DownloadFiles.h"
#include "platform/StagedFile.h"
#include "sitedb/UpdateSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <unistd.h>

// The public half of the key that signs the update server's package lists.
const platform::Ed25519PublicKey CDlgStdCheckForAppUpdate::kBuiltInListKey = {
    0x59, 0x39, 0x2a, 0xbd, 0xb4, 0x9e, 0x58, 0x80, 0x2c, 0xb2, 0xd6, 0xe6, 0x26, 0x3a, 0x14, 0x4c,
    0x52, 0xeb, 0xe1, 0x24, 0xa5, 0x26, 0xa8, 0x68, 0x70, 0x08, 0x54, 0x93, 0xb6, 0xc3, 0x93, 0x37};

namespace {

// The state names the transfer under way, and so the step that handles the next tick.
constexpr int kStateIdle = 0;
constexpr int kStateList = 1;
constexpr int kStateInstaller = 2;
// The package list always lands under this name, whatever the server calls it.
constexpr const char16_t* kLocalListName = u"TarnixFTPSiteMap.txt";
constexpr uint64_t kSignatureCap = 4096;

std::string Utf8(const CWideString& text)
{
    return text.ToUtf8();
}

CWideString Wide(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

// Built anew for each transfer, from the settings as they are at that moment.
platform::FtpLogin UpdateLogin()
{
    return {Utf8(GetWebUpdateServer()), Utf8(CWideString(kWebUpdateUser)), Utf8(GetWebUpdatePassword())};
}

void ShowError(QWidget* owner, const QString& text)
{
    GetPromptSink().ShowBox(owner, text, kMessageBoxOk | kMessageBoxIconError);
}

// "name(n).ext" for n >= 1.
std::filesystem::path NumberedName(const std::filesystem::path& path, int n)
{
    // The number goes before the last extension only: "setup.run" with 2 becomes "setup(2).run",
    // and "a.tar.gz" with 1 becomes "a.tar(1).gz".
    const std::string stem = path.stem().string();
    return path.parent_path() / (stem + "(" + std::to_string(n) + ")" + path.extension().string());
}

} // namespace

CDlgStdCheckForAppUpdate::CDlgStdCheckForAppUpdate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ProgramTextString(u"Check for Updates"));
    m_start = new QPushButton(MessageText(998), this);
    m_ok = new QPushButton(MessageText(41), this);
    m_cancel = new QPushButton(MessageText(42), this);
    m_listProgress = new QProgressBar(this);
    m_installerProgress = new QProgressBar(this);
    for (QProgressBar* bar : {m_listProgress, m_installerProgress}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    SetControlId(m_start, kStartId);
    SetControlId(m_ok, 1);
    SetControlId(m_cancel, 2);
    SetControlId(m_listProgress, kListProgressId);
    SetControlId(m_installerProgress, kInstallerProgressId);
    m_start->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(ProgramTextString(u"Checking web for newer version..."), this));
    layout->addWidget(m_listProgress);
    layout->addWidget(new QLabel(ProgramTextString(u"Downloading new version..."), this));
    layout->addWidget(m_installerProgress);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_start);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    setMinimumWidth(std::max(360, WindowTitleWidth(windowTitle())));

    // Created but not started, so nothing is transferred before the user presses Start.
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
    connect(m_start, &QPushButton::clicked, this, &CDlgStdCheckForAppUpdate::OnStart);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgStdCheckForAppUpdate::~CDlgStdCheckForAppUpdate()
{
    // The worker uses this object, so it must have ended before the members go. This covers a
    // dialog destroyed without done(); after done() there is nothing left to stop.
    StopWorker();
}

// OK, Cancel and closing by accept() or reject() come through here. The timer stops first, so that
// no further tick can start a worker once the old one has been stopped.
void CDlgStdCheckForAppUpdate::done(int result)
{
    m_timer->stop();
    StopWorker();
    QDialog::done(result);
}

// Aborts the transfer so that the wait is short, waits for the thread, and only then releases the
// client and deletes the file, both of which the thread uses. The calling thread is blocked until
// the worker returns, and its outcome is dropped.
void CDlgStdCheckForAppUpdate::StopWorker()
{
    if (m_client) {
        m_client->Abort();
    }
    if (m_worker.valid()) {
        m_worker.wait();
        m_worker = {};
    }
    m_client.reset();
    RemoveDownloadFile();
}

// A file that is already gone is no error here. Clearing the path turns a second call into a no-op
// and keeps UpdateProgress from asking for its size.
void CDlgStdCheckForAppUpdate::RemoveDownloadFile()
{
    if (!m_downloadFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_downloadFile, ignored);
        m_downloadFile.clear();
    }
}

// Rounds down, so 100 appears only when the transfer is complete: 1500 of 6000 gives 25, and 999
// of 1000 gives 99. An unknown size, held as 0, gives 0 and avoids the division.
int CDlgStdCheckForAppUpdate::DownloadPercentage(uint64_t local, uint64_t total)
{
    if (total == 0) {
        return 0;
    }
    const double percent = static_cast<double>(static_cast<uint32_t>(local)) /
                           static_cast<double>(static_cast<uint32_t>(total)) * 100.0;
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

// Clears what an earlier run left behind and starts the timer; the first tick, a second later,
// finds the idle state and starts the list transfer. Start and OK stay disabled until one of the
// two stop methods runs, while Cancel remains usable.
void CDlgStdCheckForAppUpdate::OnStart()
{
    m_totalSize.Set(0);
    m_workerState.Set(kStateIdle);
    m_listPath.clear();
    m_downloadedInstaller.clear();
    m_chosenPackage.Clear();
    m_packageList.RemoveAll();
    m_timer->start();
    m_start->setEnabled(false);
    m_ok->setEnabled(false);
}

void CDlgStdCheckForAppUpdate::OnTimer(int timerId)
{
    if (timerId != kTimerId || m_stepGuard.Get()) {
        return; // a tick while a step's box is open is dropped
    }
    // A step may open a message box, whose own event loop keeps delivering timer ticks. Without
    // the guard, such a tick would run a second step inside the first.
    m_stepGuard.Set(true);
    RunUpdateStep();
    m_stepGuard.Set(false);
}

void CDlgStdCheckForAppUpdate::RunUpdateStep()
{
    switch (m_workerState.Get()) {
    case kStateIdle:
        StartWorker(kStateList);
        break;
    case kStateList:
        StepListWorker();
        break;
    case kStateInstaller:
        StepInstallerWorker();
        break;
    default:
        break;
    }
}

// Prepares the folder, the file and the client, and then starts the thread for the given state. On
// failure it has already shown the message and stopped the timer, so a caller may ignore the
// result.
bool CDlgStdCheckForAppUpdate::StartWorker(int state)
{
    const auto stopWith = [this, state](uint32_t code) {
        StopWithMessage(state == kStateList
                            ? ProgramTextWithCode(u"Failed to download site map - Error: %08X", code)
                            : ProgramTextWithCode(u"Failed to download install file - Error: %08X", code));
    };
    // A code of 0 is success. The folder found here is also where the list and the installer are
    // placed later.
    if (const uint32_t code = GetCabsFolder(m_cabsFolder); code != 0) {
        stopWith(code);
        return false;
    }
    // Nothing can be downloaded without a file to download into.
    const int fd = platform::CreateDownloadFile(m_cabsFolder, m_downloadFile);
    if (fd < 0) {
        stopWith(platform::kFtpDownloadFailed);
        return false;
    }
    m_client = std::make_shared<platform::FtpClient>(UpdateLogin());
    // Set before the thread starts, so the next tick goes to the step that belongs to this worker.
    m_workerState.Set(static_cast<uint32_t>(state));
    // The launch policy is needed: a deferred task would not start by itself, and the timed wait
    // in WorkerStillRunning would never report it ready. The descriptor passes to the task, which
    // closes it after the download function has finished writing and flushing.
    m_worker = std::async(std::launch::async, [this, fd, state] {
        WorkerOutcome outcome = state == kStateList ? DownloadSiteMap(fd) : DownloadInstaller(fd);
        ::close(fd);
        return outcome;
    });
    return true;
}

// Returns true while the worker is busy. Once it has finished, moves its outcome out and clears
// the future and the client, so the next transfer starts fresh. It also returns false when there
// is no worker, with the outcome untouched, which is why the callers test for that case first.
bool CDlgStdCheckForAppUpdate::WorkerStillRunning(WorkerOutcome& outcome)
{
    if (!m_worker.valid()) {
        return false;
    }
    // Holds up the interface thread for at most a quarter of a second per tick.
    if (m_worker.wait_for(std::chrono::milliseconds(250)) != std::future_status::ready) {
        return true;
    }
    outcome = m_worker.get();
    m_worker = {};
    m_client.reset();
    return false;
}

// Runs on the worker thread: asks for the size, downloads the list, downloads and checks its
// signature, and then gives the file its fixed name. Errors travel back in the outcome, because
// message boxes belong to the interface thread.
CDlgStdCheckForAppUpdate::WorkerOutcome CDlgStdCheckForAppUpdate::DownloadSiteMap(int fd)
{
    WorkerOutcome outcome;
    const std::string folder = Utf8(GetWebUpdateDirectory());
    const std::string name = Utf8(GetWebUpdateFileName());
    uint64_t size = 0;
    const uint32_t sized = m_client->GetFileSize(folder, name, size);
    // Without a size the total stays 0 and the bar stays at 0, but the download goes on.
    if (sized == 0) {
        m_totalSize.Set(static_cast<uint32_t>(size));
    } else if (sized == platform::kFtpUnexpectedError) {
        outcome.sizeError = QString::fromStdString(m_client->GetErrorText());
    }
    outcome.result = m_client->Download(folder, name, fd, kListCap);
    std::string signature;
    if (outcome.result == 0) {
        // A list without a good signature is never read.
        const uint32_t sigResult = m_client->Download(folder, name + ".sig", signature, kSignatureCap);
        // A signature that cannot be downloaded counts as a failed check, so the user gets that
        // message. Other codes are passed on as they are.
        if (sigResult == platform::kFtpDownloadFailed) {
            outcome.result = platform::kFtpSignatureFailed;
        } else if (sigResult != 0) {
            outcome.result = sigResult;
        } else if (::fsync(fd) != 0 ||
                   !platform::VerifyFileSignature(m_downloadFile, signature, m_listKey, kListCap)) {
            // Either the data could not be flushed to disk, or the file does not match its
            // signature under the list key.
            outcome.result = platform::kFtpSignatureFailed;
        }
    }
    if (outcome.result == platform::kFtpUnexpectedError) {
        outcome.unexpectedError = QString::fromStdString(m_client->GetErrorText());
    }
    // The fixed name is given only after the check has passed, and an older list of that name is
    // replaced. If the renaming fails, the result stays 0 with an empty placedFile, which
    // StepListWorker reports as a list not found.
    if (outcome.result == 0) {
        const std::filesystem::path target = m_cabsFolder / Utf8(CWideString(kLocalListName));
        std::error_code error;
        std::filesystem::rename(m_downloadFile, target, error);
        if (!error) {
            outcome.placedFile = target;
        }
    }
    return outcome;
}

// Runs on the worker thread, like DownloadSiteMap, but checks the file against the SHA-256 from
// the package list. That list has passed its signature check, so the hash carries the check over
// to the installer. The file keeps its temporary name; PlaceInstaller renames it later.
CDlgStdCheckForAppUpdate::WorkerOutcome CDlgStdCheckForAppUpdate::DownloadInstaller(int fd)
{
    WorkerOutcome outcome;
    const CWideString updateFolder = GetWebUpdateDirectory();
    uint64_t size = 0;
    const uint32_t sized =
        m_client->GetFileSize(Utf8(CombinePath(updateFolder, m_chosenPackage.packageFolder)),
                              Utf8(m_chosenPackage.packageFileName), size);
    if (sized == 0) {
        m_totalSize.Set(static_cast<uint32_t>(size));
    } else if (sized == platform::kFtpUnexpectedError) {
        outcome.sizeError = QString::fromStdString(m_client->GetErrorText());
    }
    outcome.result =
        m_client->Download(Utf8(updateFolder), Utf8(m_chosenPackage.remotePath), fd, kInstallerCap);
    if (outcome.result == platform::kFtpUnexpectedError) {
        outcome.unexpectedError = QString::fromStdString(m_client->GetErrorText());
    }
    if (outcome.result == 0 &&
        (::fsync(fd) != 0 || !platform::FileHasSha256(m_downloadFile, Utf8(m_chosenPackage.packageSha256)))) {
        // Shares the code of a failed list signature; StepInstallerWorker turns it into the
        // message about the install file.
        outcome.result = platform::kFtpSignatureFailed;
    }
    if (outcome.result == 0) {
        outcome.placedFile = m_downloadFile;
    }
    return outcome;
}

// Measures progress by the size of the partly written file on disk. With a total of 6000 and 1500
// bytes written the bar shows 25; it shows 0 while the total is unknown or if the file's size
// cannot be read.
void CDlgStdCheckForAppUpdate::UpdateProgress(QProgressBar* bar)
{
    const uint32_t total = m_totalSize.Get();
    uint64_t local = 0;
    std::error_code error;
    if (total > 0 && !m_downloadFile.empty()) {
        local = std::filesystem::file_size(m_downloadFile, error);
    }
    bar->setValue(error ? 0 : DownloadPercentage(local, total));
}

void CDlgStdCheckForAppUpdate::ShowSizeError(const WorkerOutcome& outcome)
{
    // The download went on without the size; only its percentage suffers.
    if (!outcome.sizeError.isEmpty()) {
        ShowError(this, ProgramTextString(u"Unexpected error getting file size:\n%1").arg(outcome.sizeError));
    }
}

// Moves the bar while the worker runs. Afterwards it settles the file, reports errors, reads the
// list, picks this program's entry, compares versions and asks whether to download. Each way out
// either stops the run or starts the installer transfer.
void CDlgStdCheckForAppUpdate::StepListWorker()
{
    WorkerOutcome outcome;
    // A list state without a worker cannot make progress, so the run ends instead of ticking on.
    if (!m_worker.valid()) {
        StopQuietly();
        return;
    }
    if (WorkerStillRunning(outcome)) {
        UpdateProgress(m_listProgress);
        return;
    }
    m_listPath = outcome.placedFile;
    if (!m_listPath.empty()) {
        m_downloadFile.clear(); // moved into place
    }
    RemoveDownloadFile(); // a list that failed its checks, or that could not be moved
    ShowSizeError(outcome);
    // This box gives the details. The run goes on to the general failure message below, which
    // stops it.
    if (!outcome.unexpectedError.isEmpty()) {
        ShowError(
            this,
            ProgramTextString(u"Unexpected error downloading site map:\n%1").arg(outcome.unexpectedError));
    }
    if (outcome.result == platform::kFtpSignatureFailed) {
        StopWithMessage(ProgramTextString(u"The site map file failed its signature check."));
        return;
    }
    if (outcome.result != 0) {
        StopWithMessage(ProgramTextWithCode(u"Failed to download site map - Error: %08X", outcome.result));
        return;
    }
    // Catches a list that was downloaded and checked but could not be renamed.
    if (m_listPath.empty() || !std::filesystem::exists(m_listPath)) {
        StopWithMessage(ProgramTextString(u"The site map file was not found after download."));
        return;
    }
    m_listProgress->setValue(100);
    CDynArray<FirmwarePackageInfo_s> firmware;
    if (!LoadPackageList(Wide(m_listPath), m_packageList, firmware)) {
        StopWithMessage(ProgramTextString(u"Failed to load site map file after download."));
        return;
    }
    // The first entry with this program's id wins. It is copied into m_chosenPackage, from which
    // the worker, PlaceInstaller and LaunchInstaller take the file name and hash.
    const AppPackageInfo_s* found = nullptr;
    for (uint32_t i = 0; i < m_packageList.GetCount() && !found; ++i) {
        if (m_packageList[i].appId == m_applicationId) {
            found = &m_packageList[i];
        }
    }
    if (!found) {
        StopWithMessage(ProgramTextString(u"Failed to find application on web for update."));
        return;
    }
    m_chosenPackage = *found;
    // An equal version counts as up to date, and so does a running version newer than the one
    // offered.
    if (CompareVersionStrings(ToWideString(m_currentVersion), m_chosenPackage.packageVersion) >= 0) {
        StopWithMessage(ProgramTextString(u"No new updates are available."));
        return;
    }
    const QString question = ProgramTextString(u"A newer version %1 is available. Download now?")
                                 .arg(ToQString(m_chosenPackage.packageVersion));
    if (GetPromptSink().ShowBox(this, question, kMessageBoxYesNo | kMessageBoxIconQuestion) !=
        kMessageBoxIdYes) {
        StopQuietly();
        return;
    }
    // Otherwise the installer's bar would be measured against the size of the list until the
    // worker has set the new total.
    m_totalSize.Set(0);
    StartWorker(kStateInstaller);
}

void CDlgStdCheckForAppUpdate::StepInstallerWorker()
{
    WorkerOutcome outcome;
    if (!m_worker.valid()) {
        StopQuietly();
        return;
    }
    if (WorkerStillRunning(outcome)) {
        UpdateProgress(m_installerProgress);
        return;
    }
    m_downloadedInstaller = outcome.placedFile;
    ShowSizeError(outcome);
    if (!outcome.unexpectedError.isEmpty()) {
        ShowError(this, ProgramTextString(u"Unexpected error downloading install file:\n%1")
                            .arg(outcome.unexpectedError));
    }
    if (outcome.result != 0) {
        // DownloadInstaller leaves a failed or mismatching file where it is, so it is deleted
        // here.
        RemoveDownloadFile();
        StopWithMessage(
            outcome.result == platform::kFtpSignatureFailed
                ? ProgramTextString(u"The install file failed its signature check.")
                : ProgramTextWithCode(u"Failed to download install file - Error: %08X", outcome.result));
        return;
    }
    // PlaceInstaller runs only if the downloaded file exists; if it finds no place for it, the
    // download is deleted.
    if (m_downloadedInstaller.empty() || !std::filesystem::exists(m_downloadedInstaller) ||
        !PlaceInstaller()) {
        RemoveDownloadFile();
        StopWithMessage(ProgramTextString(u"The install file was not found after download."));
        return;
    }
    m_installerProgress->setValue(100);
    if (GetPromptSink().ShowBox(
            this, ProgramTextString(u"The installer was successfully downloaded.  Install now?"),
            kMessageBoxYesNo | kMessageBoxIconQuestion) == kMessageBoxIdYes) {
        // Records the answer only; nothing is opened before LaunchInstaller is called.
        m_installFlag = true;
    }
    m_timer->stop();
    // Goes straight to the base class: the worker has ended and PlaceInstaller has cleared the
    // download path, so StopWorker would have nothing to do.
    QDialog::done(QDialog::Accepted);
}

// Tries the wanted name and then the numbered ones up to 999, which makes 1000 names. If
// "setup.run" exists with other contents, the installer becomes "setup(1).run". Success sets
// m_installerPath and leaves no temporary file for later removal.
bool CDlgStdCheckForAppUpdate::PlaceInstaller()
{
    const std::filesystem::path wanted =
        m_cabsFolder / Utf8(MakeSafeFileName(m_chosenPackage.packageFileName));
    const std::string sha = Utf8(m_chosenPackage.packageSha256);
    for (int n = 0; n < 1000; ++n) {
        const std::filesystem::path candidate = n == 0 ? wanted : NumberedName(wanted, n);
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) {
            if (platform::FileHasSha256(candidate, sha)) {
                // The same installer is already here: keep it, drop the new copy.
                RemoveDownloadFile();
                m_installerPath = QString::fromStdString(candidate.string());
                return true;
            }
            continue; // another file of that name stays untouched
        }
        // A file may appear under this name after the test above. The move then fails with EEXIST
        // instead of overwriting it, and the next number is tried.
        if (platform::MoveWithoutReplacing(m_downloadedInstaller, candidate)) {
            m_downloadFile.clear();
            m_installerPath = QString::fromStdString(candidate.string());
            return true;
        }
        // Must directly follow the failed move, since another call in between could change errno.
        // A different error ends the search.
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// The timer stops before the box opens, so no ticks arrive while it is shown. Start and OK come
// back once it has been closed, and Start can then begin a new run.
void CDlgStdCheckForAppUpdate::StopWithMessage(const QString& text)
{
    m_timer->stop();
    ShowError(this, text);
    m_start->setEnabled(true);
    m_ok->setEnabled(true);
}

// Ends a run without a box, for instance when the user declines the download.
void CDlgStdCheckForAppUpdate::StopQuietly()
{
    m_timer->stop();
    m_start->setEnabled(true);
    m_ok->setEnabled(true);
}

// Returns false without a message when no installer was placed or the file has gone; later
// failures are shown with a code. True means that the desktop's opener was started, not that the
// installation succeeded.
bool CDlgStdCheckForAppUpdate::LaunchInstaller()
{
    const CWideString path = ToWideString(m_installerPath);
    if (m_installerPath.isEmpty() || !FileExists(path)) {
        return false;
    }
    uint32_t errorCode = 0;
    // The hash is checked again right before opening, because the file may have changed on disk
    // since it was placed.
    if (!platform::FileHasSha256(m_installerPath.toStdString(), Utf8(m_chosenPackage.packageSha256))) {
        errorCode = platform::kFtpSignatureFailed;
    } else if (!QProcess::startDetached(QStringLiteral("xdg-open"), {m_installerPath})) {
        errorCode = 2; // the desktop's opener is missing
    }
    if (errorCode != 0) {
        ShowError(this,
                  ProgramTextWithCode(u"Failed to launch installation with EC: %u. You will have perform "
                                      u"install manually",
                                      errorCode));
        return false;
    }
    return true;
}
