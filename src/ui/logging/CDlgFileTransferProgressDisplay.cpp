/*
 * Runs a log download on a worker thread while a timer on the dialog's thread polls the progress.
 * SetTransfer comes before exec(), which picks the temporary file and starts the worker; from then
 * on the worker reads those members without a lock. The worker stores m_result and then sets
 * m_done, and the next tick hands over to OnDownloadFinished, which joins the thread and shows the
 * end. A cancel goes through reject(), which stops and joins the worker first and then judges by
 * m_result whether the transfer was cancelled or had already ended.
 */
#include "ui/logging/CDlgFileTransferProgressDisplay.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/PrivateTempFolder.h"
#include "services/ServiceResultCodes.h"
#include "ui/logging/DownloadFiling.h"
#include "ui/setup/CWorkerTickDialog.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

constexpr uint32_t kTitleText = 963;
constexpr uint32_t kCancelQuestionText = 1345;
constexpr uint32_t kEstimateLeadText = 1346;
constexpr uint32_t kNotConnectedText = 193;
constexpr uint32_t kOriginalErrorText = 369;
constexpr uint32_t kNoDirectoryText = 487;
constexpr uint32_t kNotDeletedText = 455;
constexpr uint32_t kNotDownloadedText = 489;
constexpr uint32_t kSecondsText = 10128;
constexpr uint32_t kMinutesText = 10126;

QString Format(const QString& format, std::initializer_list<FormatArg> args)
{
    return QString::fromStdU16String(
        FormatText(format.toStdU16String(), std::span<const FormatArg>(args.begin(), args.size())));
}

// The top bit marks a failure, as in 0x83010065; zero and positive codes count as success.
bool Failed(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

} // namespace

CDlgFileTransferProgressDisplay::CDlgFileTransferProgressDisplay(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_start(COleDateTime(1970, 1, 1, 0, 0, 0))
{
    SetWindowTextById(this, kTitleText);
    auto* layout = new QVBoxLayout(this);
    m_transfer = new QLabel(this);
    SetControlId(m_transfer, kTransferText);
    m_estimate = new QLabel(this);
    SetControlId(m_estimate, kEstimateText);
    m_progress = new QProgressBar(this);
    SetControlId(m_progress, kProgressBar);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    layout->addWidget(m_transfer);
    layout->addWidget(m_progress);
    layout->addWidget(m_estimate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new CBitmapButtonEx(this);
    SetControlId(cancel, kIdCancel);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    CPopupSkin::Apply(this, nullptr, cancel, nullptr);
    connect(cancel, &QAbstractButton::clicked, this, &CDlgFileTransferProgressDisplay::reject);
    setMinimumWidth(std::max(360, WindowTitleWidth(windowTitle())));
    // The period of the program's progress dialogs (a second; tests shorten it).
    m_timer.setInterval(CWorkerTickDialog::TickInterval());
    connect(&m_timer, &QTimer::timeout, this, &CDlgFileTransferProgressDisplay::OnTransferTimer);
}

// A std::thread destroyed while still joinable ends the program, so the worker is joined here
// however the dialog goes away.
CDlgFileTransferProgressDisplay::~CDlgFileTransferProgressDisplay()
{
    StopWorker();
}

void CDlgFileTransferProgressDisplay::SetTransfer(uint16_t logNumber, uint32_t mode,
                                                  const COleDateTime& start, const COleDateTime& end)
{
    m_logNumber = logNumber;
    m_mode = mode;
    m_start = start;
    m_end = end;
}

int CDlgFileTransferProgressDisplay::exec()
{
    m_transfer->clear();
    m_estimate->clear();
    m_progress->setValue(0);
    std::filesystem::path file;
    if (MakePrivateTempName(kDownloadFilePrefix, file)) {
        m_tempPath = QString::fromStdString(file.string());
        m_worker = std::thread([this] { RunWorker(); });
    } else {
        // Without a file name no worker starts. m_result keeps its initial failure code, so the
        // first tick reports a failed download through the usual path.
        m_done = true;
    }
    m_timer.start();
    return QDialog::exec();
}

void CDlgFileTransferProgressDisplay::RunWorker()
{
    m_watch.Start();
    {
        std::unique_lock lock(m_waitLock);
        // One tick before the line is busy, so that the window is up first.
        m_wake.wait_for(lock, std::chrono::milliseconds(CWorkerTickDialog::TickInterval()),
                        [this] { return m_cancelled; });
        if (m_cancelled) {
            // Cancelled within the first tick: the download call is not made at all, and reject()
            // finds the cancel code after its join.
            m_result = kResultCancelled;
            m_done = true;
            m_watch.Stop();
            return;
        }
    }
    const CWideString path = ToWideString(m_tempPath);
    uint32_t result = 0;
    switch (m_mode) {
    case 1:
        result = m_vesk.DownloadLogFileSince(m_logNumber, m_start, path);
        break;
    case 2:
        result = m_vesk.DownloadLogFileRange(m_logNumber, m_start, m_end, path);
        break;
    default:
        result = m_vesk.DownloadLogFile(m_logNumber, path);
        break;
    }
    // The result must be stored before m_done is set, because the dialog's thread reads it as soon
    // as it sees m_done.
    m_result = result;
    m_done = true;
    m_watch.Stop();
}

// Ends the worker in either of its phases: the flag and the wake-up end the first wait,
// CancelDownload ends a running transfer. It blocks until the thread has returned and does nothing
// when there is none to join.
void CDlgFileTransferProgressDisplay::StopWorker()
{
    if (!m_worker.joinable()) {
        return;
    }
    {
        // Set under the lock, so that a worker between testing the flag and going to sleep cannot
        // miss the wake-up.
        std::lock_guard lock(m_waitLock);
        m_cancelled = true;
    }
    m_wake.notify_all();
    if (!m_done) {
        m_vesk.CancelDownload();
    }
    m_worker.join();
}

QString CDlgFileTransferProgressDisplay::ElapsedText() const
{
    // 3,725,000 ms are 3725 seconds, shown as 01:02:05.
    const uint32_t seconds = m_watch.GetElapsedMs() / 1000;
    return Format(QStringLiteral("%02d:%02d:%02d"),
                  {int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60)});
}

void CDlgFileTransferProgressDisplay::OnTransferTimer()
{
    // A tick that comes while one runs (a box of the last one is up) or while the cancel question is
    // up is dropped: the answer decides how a transfer that ended meanwhile is finished.
    if (m_inTick || m_asking) {
        return;
    }
    m_inTick = true;
    if (m_done) {
        // The timer stops before the end is shown, since the boxes there can stay up for longer
        // than a tick.
        m_timer.stop();
        OnDownloadFinished();
        m_inTick = false;
        return;
    }
    uint16_t percent = 0;
    uint32_t total = 0, done = 0, stage = 0, result = 0;
    double secondsLeft = 0.0;
    m_vesk.GetDownloadInfo(percent, total, done, secondsLeft, stage, result);
    m_progress->setValue(percent);
    m_transfer->setText(Format(ProgramTextString(u"%s.\nTransferred %d bytes of %d total"),
                               {GetTransferStageName(static_cast<uint16_t>(stage)), int(done), int(total)}));
    const QString elapsed = ElapsedText();
    // Without an estimate the previous text stays. 60 seconds are still shown in seconds; 150
    // seconds are shown as 2 minutes, as the division drops the rest.
    if (secondsLeft > 0) {
        const auto estimate = static_cast<uint32_t>(secondsLeft);
        const bool inSeconds = estimate <= 60;
        m_estimate->setText(Format(
            ProgramTextString(u"%s %u %s\nTotal Elapsed Time: %s"),
            {ToWideString(MessageText(kEstimateLeadText)), inSeconds ? estimate : estimate / 60,
             ToWideString(MessageText(inSeconds ? kSecondsText : kMinutesText)), ToWideString(elapsed)}));
    }
    m_inTick = false;
}

void CDlgFileTransferProgressDisplay::OnDownloadFinished()
{
    // The join also waits for the worker's last step, stopping the watch, which comes after
    // m_done; the elapsed time shown below is therefore final.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    const uint32_t result = m_result;
    // A cancel gets no box, and m_finished keeps a second call from filing and reporting the same
    // download again.
    if (result == kResultCancelled || m_finished) {
        return;
    }
    m_finished = true;
    IPromptSink& prompts = GetPromptSink();
    if (!Failed(result)) {
        m_progress->setValue(100);
        // Only result 0 is filed and checked for its note; a positive code is reported as complete
        // without either.
        if (result == 0 && m_filer && !m_filer(m_tempPath)) {
            done(kFailed);
            return;
        }
        QString complete = Format(ProgramTextString(u"Download Complete - Total Elapsed Time: %s"),
                                  {ToWideString(ElapsedText())});
        const QString note = result == 0 ? DownloadNoteFailureText() : QString();
        if (!note.isEmpty()) {
            complete += QStringLiteral("\n\n") + note;
        }
        // The box stands alone: the download's windows are not left drawn behind it.
        prompts.ShowBox(HideDownloadWindows(), complete,
                        note.isEmpty() ? kMessageBoxIconInformation : kMessageBoxIconWarning);
        done(QDialog::Accepted);
        return;
    }
    m_progress->setValue(100);
    // This code has the failure bit but still ends the dialog as accepted: only a temporary file
    // was left behind.
    if (result == kResultTempNotDeleted) {
        prompts.ShowBox(this, MessageText(kNotDeletedText), 0);
        done(QDialog::Accepted);
        return;
    }
    // Codes other than these two get the general text; the box adds the code itself and its
    // description, so the cause is not lost.
    const uint32_t textId = result == kResultNotConnected  ? kNotConnectedText
                            : result == kResultNoDirectory ? kNoDirectoryText
                                                           : kNotDownloadedText;
    CWideString codeText;
    ErrorCodeToText(result, codeText);
    prompts.ShowBox(this,
                    MessageText(textId) + QLatin1Char('\n') +
                        Format(MessageText(kOriginalErrorText), {result, codeText}),
                    kMessageBoxIconError);
    done(kFailed);
}

// Starts from the result of writing the note and, if that failed, reads the log's end back. A note
// found there gives an empty text; otherwise the text says either that the log lacks the note or,
// when the reading failed too, that this is unknown.
QString CDlgFileTransferProgressDisplay::DownloadNoteFailureText()
{
    const uint32_t written = m_vesk.DownloadNoteResult();
    if (written == 0) {
        return {};
    }
    // A lost answer or a refusal may come after the instrument took the note: the box says what the log
    // holds.
    bool holds = false;
    bool lineGone = false;
    const uint32_t read = ReadBackAfterFailure(
        this, m_vesk, written, [&] { return m_vesk.ReadLogEndsWithDownloadNote(m_logNumber, holds); },
        lineGone);
    if (read == 0 && holds) {
        return {}; // the instrument took the note; only its answer was lost
    }
    const QString held =
        read == 0
            ? ProgramTextString(u"The instrument's log does not hold the download note.")
            : ReadBackFailureText(read, u"Whether the instrument's log holds the download note is unknown.");
    return ErrorMessageBoxText(
               ProgramTextString(u"The download note could not be written into the instrument's log."),
               written) +
           QStringLiteral("\n\n") + held;
}

// Climbs from window to parent window, hiding each dialog, and stops at the first one that is not
// a dialog. The result is null when the chain of parents ends with a dialog.
QWidget* CDlgFileTransferProgressDisplay::HideDownloadWindows()
{
    QWidget* window = this;
    while (qobject_cast<QDialog*>(window)) {
        window->hide();
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    }
    return window;
}

void CDlgFileTransferProgressDisplay::reject()
{
    // No thread to wait for: exec() could not start one, or it has already been joined.
    if (!m_worker.joinable()) {
        QDialog::reject();
        return;
    }
    if (m_finished) {
        return;
    }
    // A transfer that has ended is not thrown away: Cancel closes the dialog as its end would.
    if (!m_done) {
        // While this is set OnTransferTimer drops its ticks, so a transfer that ends now is not
        // finished beneath the question.
        m_asking = true;
        const int answer = GetPromptSink().ShowBox(this, MessageText(kCancelQuestionText),
                                                   kMessageBoxYesNo | kMessageBoxIconQuestion);
        m_asking = false;
        if (answer != kMessageBoxIdYes) {
            // The timer is still running, so its next tick goes on with the progress or finishes a
            // transfer that ended during the question.
            return;
        }
    }
    m_timer.stop();
    {
        // The block ends the wait cursor before OnDownloadFinished can show a box.
        WaitCursor wait;
        StopWorker();
    }
    // Read only after the join, when the worker can no longer change it.
    if (m_result != kResultCancelled) {
        // It ended before the cancel reached it (also while the question was up).
        OnDownloadFinished();
        return;
    }
    done(QDialog::Rejected);
}
