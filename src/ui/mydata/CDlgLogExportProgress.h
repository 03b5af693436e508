#pragma once
// The progress of an export of logs (a selection's or a single Save As): the export runs on the dialog's
// worker thread, the tick shows how many logs and rows are done, and Cancel (or Escape) asks the export to
// stop; the dialog ends once the worker has. exec() gives Accepted when every log went through, Rejected
// after a Cancel.

#include "ui/setup/CWorkerTickDialog.h"

#include <atomic>

class CMVesk;
class LogExportRun;
class QLabel;
class QProgressBar;

class CDlgLogExportProgress : public CWorkerTickDialog
{
    Q_OBJECT

public:
    CDlgLogExportProgress(CMVesk& vesk, LogExportRun& run, QWidget* parent = nullptr);
    ~CDlgLogExportProgress() override;

    int exec() override;
    // Cancel and Escape: the export stops after the row being written; the dialog ends with the worker.
    void reject() override;

protected:
    void OnTick() override;

private:
    void ShowProgress();

    CMVesk& m_vesk;
    LogExportRun& m_run;
    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    std::atomic<bool> m_done{false};
    bool m_cancelled = false;
};
