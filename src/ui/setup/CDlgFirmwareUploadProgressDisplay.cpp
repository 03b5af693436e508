/*
 * Sends a firmware image on a worker thread and polls its progress until the upload returns. The
 * process-wide FirmwareUploadRunning flag carries the state: exec raises it, the worker lowers it
 * after storing the result, and OnTick refreshes the display while it is up and calls Finish once
 * it is down. Finish joins the worker and closes the dialog with a code drawn from the result.
 */
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kCaptionText = 964;     // "Update Progress"
constexpr uint32_t kByteCountFormat = 38;  // "%lu of %lu bytes"

} // namespace

CDlgFirmwareUploadProgressDisplay::CDlgFirmwareUploadProgressDisplay(CMVesk& vesk, const QString& imagePath,
                                                                     QWidget* parent)
    : CWorkerTickDialog(parent), m_vesk(vesk), m_imagePath(imagePath)
{
    // A caption without a system menu: nothing closes the dialog but the end of the upload.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    m_progress = new QProgressBar(this);
    SetControlId(m_progress, kProgressBar);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMinimumWidth(420);
    layout->addWidget(m_progress);
    m_byteCount = new QLabel(this);
    SetControlId(m_byteCount, kByteCountText);
    layout->addWidget(m_byteCount);
    SetWindowTextById(this, kCaptionText);
}

CDlgFirmwareUploadProgressDisplay::~CDlgFirmwareUploadProgressDisplay()
{
    // An upload cannot be stopped halfway: wait for it.
    JoinWorker();
}

int CDlgFirmwareUploadProgressDisplay::exec()
{
    m_finished = false;
    // Up before the worker exists, so a worker that has not started yet is not taken for a finished one.
    FirmwareUploadRunning = true;
    // The worker captures its own copy of the path and does not touch m_imagePath.
    const std::u16string path = m_imagePath.toStdU16String();
    if (!StartWorker([this, path] {
            // The result is stored before the flag falls, so whoever sees the flag down reads the
            // final result.
            m_uploadResult = static_cast<uint32_t>(m_vesk.UpdateFirmware(CWideString(path)));
            FirmwareUploadRunning = false;
        })) {
        // No worker exists to lower the flag, so a tick would otherwise wait for an upload that
        // never runs. The result is left as it was.
        FirmwareUploadRunning = false;
    }
    return QDialog::exec();
}

bool CDlgFirmwareUploadProgressDisplay::FailureShown() const
{
    // Matches one specific code, compared as signed; other nonzero results end the dialog with
    // Cancel but do not count as shown.
    return static_cast<int32_t>(m_uploadResult.load()) == CMVesk::kFirmwareUpdateFailed;
}

void CDlgFirmwareUploadProgressDisplay::OnTick()
{
    if (FirmwareUploadRunning) {
        RefreshProgress();
        return;
    }
    Finish();
}

void CDlgFirmwareUploadProgressDisplay::RefreshProgress()
{
    uint16_t percent = 0;
    uint32_t totalBytes = 0;
    uint32_t bytesDone = 0;
    double secondsLeft = 0;
    uint32_t stage = 0;
    uint32_t transferResult = 0;
    m_vesk.GetDownloadInfo(percent, totalBytes, bytesDone, secondsLeft, stage, transferResult);
    // On a transfer error the bar and the text keep their last state; the dialog still ends
    // through the flag.
    if (transferResult != 0) {
        return;
    }
    m_progress->setRange(0, 100);
    m_progress->setValue(std::min<int>(percent, 100));
    const std::u16string text = FormatTextOf(MessageText(kByteCountFormat).toStdU16String(),
                                             bytesDone, totalBytes);
    m_byteCount->setText(QString::fromStdU16String(text));
    // The upload may return while the progress is being fetched; ending here saves waiting for
    // another tick.
    if (!FirmwareUploadRunning) {
        Finish();
    }
}

void CDlgFirmwareUploadProgressDisplay::Finish()
{
    // Keeps the ending to one pass per exec, which resets the mark.
    if (m_finished) {
        return;
    }
    m_finished = true;
    StopTicks();
    // The flag falls while the worker is still on its last steps, so the thread has to be joined
    // even now.
    JoinWorker();
    // Uses done because reject is overridden to do nothing here and could not close the dialog.
    done(m_uploadResult == 0 ? QDialog::Accepted : QDialog::Rejected);
}

void CDlgFirmwareUploadProgressDisplay::keyPressEvent(QKeyEvent* event)
{
    // Swallowed here, before the base dialog could treat them as its default or cancel action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CWorkerTickDialog::keyPressEvent(event);
}

void CDlgFirmwareUploadProgressDisplay::closeEvent(QCloseEvent* event)
{
    // Close requests are refused until Finish has set the mark.
    if (!m_finished) {
        event->ignore();
        return;
    }
    CWorkerTickDialog::closeEvent(event);
}
