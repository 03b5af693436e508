#include "ui/setup/CDeviceLineWorkDialog.h"

#include "controls/CStaticProgressBarEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kProgressBar = 1340;
constexpr int kPollIntervalMs = 100;
constexpr uint32_t kCancelText = 42;

} // namespace

CDeviceLineWorkDialog::CDeviceLineWorkDialog(CMVesk& vesk, uint32_t cancelQuestionId, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_cancelQuestionId(cancelQuestionId)
{
    auto* layout = new QVBoxLayout(this);
    m_progress = new CStaticProgressBarEx(this);
    SetControlId(m_progress, kProgressBar);
    m_progress->setMinimumSize(320, 20);
    layout->addWidget(m_progress);
    auto* cancel = new QPushButton(MessageText(kCancelText), this);
    SetControlId(cancel, kIdCancel);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    connect(cancel, &QPushButton::clicked, this, &CDeviceLineWorkDialog::reject);
    m_timer = new QTimer(this);
    m_timer->setInterval(kPollIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CDeviceLineWorkDialog::Poll);
}

CDeviceLineWorkDialog::~CDeviceLineWorkDialog()
{
    if (m_worker.joinable()) {
        m_vesk.CancelSearch();
        JoinWorker();
    }
}

int CDeviceLineWorkDialog::exec()
{
    m_done = false;
    m_worker = std::thread([this] {
        m_jobResult = RunJob(m_vesk, m_port);
        m_done = true;
    });
    m_timer->start();
    return QDialog::exec();
}

void CDeviceLineWorkDialog::JoinWorker()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CDeviceLineWorkDialog::Poll()
{
    uint32_t total = 0;
    uint32_t count = 0;
    m_vesk.GetSearchProgress(total, count);
    m_progress->SetRange(0, static_cast<int>(std::max<uint32_t>(total, 1)));
    m_progress->SetPos(static_cast<int>(count));
    if (!m_done) {
        return;
    }
    m_timer->stop();
    JoinWorker();
    m_result = m_jobResult;
    OnJobDone();
    accept();
}

void CDeviceLineWorkDialog::reject()
{
    if (m_done || !m_worker.joinable()) {
        QDialog::reject();
        return;
    }
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, m_cancelQuestionId) != kMessageBoxIdYes) {
        return;
    }
    m_vesk.CancelSearch();
    m_timer->stop();
    JoinWorker();
    // A job stopped before its end has no result of its own.
    m_result = kResultNotRun;
    QDialog::reject();
}
