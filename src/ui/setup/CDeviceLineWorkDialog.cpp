/*
 * Runs a long job on a worker thread while a progress bar and a text follow it. exec starts the
 * worker, which stores its result and then raises m_done; OnTick polls that flag on the
 * user-interface thread and either refreshes the progress or ends the dialog. A confirmed cancel
 * asks the CMVesk object to stop, joins the worker and takes its result. The atomics m_done and
 * m_jobResult are what the two threads share, and m_result is copied after the join.
 */
#include "ui/setup/CDeviceLineWorkDialog.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kProgressFormat = 177; // "Processing %d of %d tries"
constexpr uint32_t kCancelText = 42;

} // namespace

CDeviceLineWorkDialog::CDeviceLineWorkDialog(CMVesk& vesk, uint32_t captionId, uint32_t cancelQuestionId,
                                             QWidget* parent)
    : CWorkerTickDialog(parent), m_vesk(vesk), m_cancelQuestionId(cancelQuestionId)
{
    auto* layout = new QVBoxLayout(this);
    m_progress = new QProgressBar(this);
    SetControlId(m_progress, kProgressBar);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setMinimumWidth(420);
    layout->addWidget(m_progress);
    m_progressText = new QLabel(this);
    SetControlId(m_progressText, kProgressText);
    layout->addWidget(m_progressText);
    auto* cancel = new QPushButton(MessageText(kCancelText), this);
    SetControlId(cancel, kIdCancel);
    cancel->setAutoDefault(false);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &CDeviceLineWorkDialog::reject);
    SetWindowTextById(this, captionId);
}

// The worker writes to members of this object, so it must have ended before they are destroyed.
CDeviceLineWorkDialog::~CDeviceLineWorkDialog()
{
    StopJob();
}

void CDeviceLineWorkDialog::StopJob()
{
    // A job that is already done gets no cancel request; the join is made either way.
    if (WorkerStarted() && !m_done) {
        m_vesk.CancelSearch();
    }
    JoinWorker();
}

// The added 0.05 absorbs rounding before the cut to an integer: 29 of 100 may compute as
// 28.9999..., which would show 28, but becomes 29.05 and shows 29. A total of 0, as before any
// progress is known, gives 0, since the quotient would have no integer value.
int CDeviceLineWorkDialog::ProgressPercent(uint32_t count, uint32_t total)
{
    if (total == 0) {
        return 0;
    }
    return static_cast<int>(static_cast<double>(count) / total * 100.0 + 0.05);
}

int CDeviceLineWorkDialog::exec()
{
    m_done = false;
    StartWorker([this] {
        m_jobResult = RunJob(m_vesk, m_port);
        // Raised last, so a tick that sees it finds the result already stored.
        m_done = true;
    });
    return QDialog::exec();
}

void CDeviceLineWorkDialog::TakeResult()
{
    JoinWorker();
    m_result = m_jobResult;
}

void CDeviceLineWorkDialog::OnTick()
{
    if (m_done) {
        // Ticks stop first so that the ending runs once, and the result is in place before
        // OnJobDone, which may ask for it.
        StopTicks();
        TakeResult();
        OnJobDone();
        accept();
        return;
    }
    uint32_t total = 0;
    uint32_t count = 0;
    m_vesk.GetSearchProgress(total, count);
    m_progress->setValue(ProgressPercent(count, total));
    const std::u16string text = FormatTextOf(MessageText(kProgressFormat).toStdU16String(),
                                             static_cast<int64_t>(count), static_cast<int64_t>(total));
    m_progressText->setText(QString::fromStdU16String(text));
}

void CDeviceLineWorkDialog::reject()
{
    if (!WorkerStarted()) {
        StopTicks();
        QDialog::reject();
        return;
    }
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, m_cancelQuestionId) != kMessageBoxIdYes) {
        return;
    }
    // The request must precede the join in TakeResult, or this thread would wait for the whole
    // job. With the ticks stopped, OnTick cannot call OnJobDone after a cancel.
    m_vesk.CancelSearch();
    StopTicks();
    TakeResult();
    QDialog::reject();
}
