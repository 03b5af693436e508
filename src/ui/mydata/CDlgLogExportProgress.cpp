/*
 * Shows the state of a log export that runs beside the dialog. exec() starts the run and sets
 * m_done when it returns; OnTick polls that flag, refreshes the counters, and ends the dialog by
 * m_cancelled. The end joins the worker first, since the thread uses the run and the dialog's
 * members.
 */
#include "ui/mydata/CDlgLogExportProgress.h"

#include "texts/ProgramTexts.h"
#include "ui/mydata/LogExportRun.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CDlgLogExportProgress::CDlgLogExportProgress(CMVesk& vesk, LogExportRun& run, QWidget* parent)
    : CWorkerTickDialog(parent), m_vesk(vesk), m_run(run), m_text(new QLabel(this)),
      m_progress(new QProgressBar(this))
{
    setWindowTitle(QString::fromUtf16(ProgramText(u"Exporting logs")));
    auto* layout = new QVBoxLayout(this);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    // One log has no count of logs to show: the bar runs while its rows are counted.
    m_progress->setRange(0, m_run.LogCount() > 1 ? int(m_run.LogCount()) : 0);
    layout->addWidget(m_progress);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgLogExportProgress::reject);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 64);
    ShowProgress();
}

CDlgLogExportProgress::~CDlgLogExportProgress()
{
    // The stop request must precede the join, which would otherwise wait for the whole export.
    m_run.RequestStop();
    JoinWorker();
}

int CDlgLogExportProgress::exec()
{
    const bool started = StartWorker([this] {
        m_run.Run(m_vesk);
        m_done = true;
    });
    // Without a thread the export runs here and blocks; m_done is then already set, so the first
    // tick closes the dialog.
    if (!started) {
        m_run.Run(m_vesk);
        m_done = true;
    }
    return CWorkerTickDialog::exec();
}

void CDlgLogExportProgress::reject()
{
    m_cancelled = true;
    m_run.RequestStop();
    // A running worker keeps the dialog open; OnTick closes it after m_done.
    if (!WorkerStarted() || m_done) {
        JoinWorker();
        StopTicks();
        QDialog::reject();
    }
}

void CDlgLogExportProgress::OnTick()
{
    ShowProgress();
    if (!m_done) {
        return;
    }
    JoinWorker();
    StopTicks();
    if (m_cancelled) {
        QDialog::reject();
    } else {
        accept();
    }
}

void CDlgLogExportProgress::ShowProgress()
{
    const size_t count = m_run.LogCount();
    const size_t finished = m_run.LogsFinished();
    m_progress->setValue(int(finished));
    // The log in work is finished + 1, capped at the end: of 3 logs, 2 finished shows 3, and 3
    // finished still shows 3.
    m_text->setText(QString::fromUtf16(ProgramText(u"Exporting log %1 of %2, %3 rows written"))
                        .arg(std::min(finished + 1, count))
                        .arg(count)
                        .arg(m_run.RowsWritten()));
}
