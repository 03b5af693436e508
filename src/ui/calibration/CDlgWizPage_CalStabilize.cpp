#include "ui/calibration/CDlgWizPage_CalStabilize.h"

#include "controls/CTWEdit.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"
#include "controls/WizardIds.h"
#include "services/CCalData.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"

#include <QGridLayout>
#include <QLabel>

CDlgWizPage_CalStabilize::CDlgWizPage_CalStabilize(CDlgWizFrame_Cal& frame, CCalData& engine,
                                                   CDlgWizPage_CalSummary& summary, const QString& title,
                                                   int backgroundBitmap)
    : CDlgWizPage_CalBase(frame, title, backgroundBitmap), m_engine(engine), m_summary(summary)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CDlgWizPage_CalStabilize::OnDurationTimer);
}

QLineEdit* CDlgWizPage_CalStabilize::AddRow(QGridLayout* grid, int labelId, const QString& label, int fieldId)
{
    const int row = grid->rowCount();
    auto* text = new QLabel(label, this);
    SetControlId(text, labelId);
    grid->addWidget(text, row, 0);
    auto* field = new QLineEdit(this);
    SetControlId(field, fieldId);
    field->setReadOnly(true);
    grid->addWidget(field, row, 1);
    return field;
}

void CDlgWizPage_CalStabilize::AddStabilityRows(QGridLayout* grid, int stabilityLabelId, int durationLabelId)
{
    int row = grid->rowCount();
    auto* stabilityLabel = new QLabel(QStringLiteral("Stability:"), this);
    SetControlId(stabilityLabel, stabilityLabelId);
    grid->addWidget(stabilityLabel, row, 0);
    m_stability = new CTWEdit(this);
    SetControlId(m_stability, kStabilityField);
    m_stability->setReadOnly(true);
    grid->addWidget(m_stability, row, 1);
    row = grid->rowCount();
    auto* durationLabel = new QLabel(QStringLiteral("Calibration Duration:"), this);
    SetControlId(durationLabel, durationLabelId);
    grid->addWidget(durationLabel, row, 0);
    m_duration = new QLineEdit(this);
    SetControlId(m_duration, kDurationField);
    m_duration->setReadOnly(true);
    grid->addWidget(m_duration, row, 1);
}

uint32_t CDlgWizPage_CalStabilize::StabilityColor(int32_t grade)
{
    switch (grade) {
    case kCalStabilityNominal:
        return kYellow;
    case kCalStabilityFull:
        return kGreen;
    default:
        return kRed;
    }
}

void CDlgWizPage_CalStabilize::ClearValues()
{
    for (QLineEdit* field : m_values) {
        field->clear();
    }
}

bool CDlgWizPage_CalStabilize::OnSetActive(int /*direction*/)
{
    ShowFrameTitle();
    m_engine.Stop();
    DisableFinishButton();
    DisableNextButton();
    DisableBackButton();
    ClearValues();
    m_stability->clear();
    m_stability->ClearHighlightColor();
    if (!PrepareActivation()) {
        return false;
    }
    StepStart();
    m_engine.Begin();
    return true;
}

void CDlgWizPage_CalStabilize::StepStart()
{
    const QString solution = SolutionText();
    if (m_solution) {
        m_solution->setText(solution);
    }
    Box(PromptText(solution), kMessageBoxIconInformation);
    m_stability->SetFontBold(true);
    m_stability->SetHighlightColor(kRed);
    m_stability->setText(QString::fromUtf16(CCalData::StabilityName(kCalStabilityNone)));
    DisableBackButton();
    DisableFinishButton();
    m_engine.Collect();
    m_stopwatch.restart();
    m_timer.start();
    m_duration->setText(QStringLiteral("00:00"));
}

void CDlgWizPage_CalStabilize::OnNewReading()
{
    if (!IsActivePage() && !ReadingsWhileHidden()) {
        return;
    }
    const int32_t state = m_engine.GetState();
    if (state == kCalStateIdle) {
        m_duration->clear();
        return;
    }
    if (state == kCalStateCollect) {
        const int32_t grade = m_engine.GetStability();
        if (BoldWithEachReading()) {
            m_stability->SetFontBold(true);
        }
        m_stability->SetHighlightColor(StabilityColor(grade));
        m_stability->setText(QString::fromUtf16(CCalData::StabilityName(grade)));
        ShowReadings();
    }
    update();
}

void CDlgWizPage_CalStabilize::OnDurationTimer()
{
    if (m_engine.GetState() != kCalStateCollect) {
        return;
    }
    const qint64 ms = m_stopwatch.elapsed();
    m_duration->setText(QStringLiteral("%1:%2")
                            .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                            .arg((ms % 60000) / 1000, 2, 10, QLatin1Char('0')));
}

void CDlgWizPage_CalStabilize::OnEnoughReadings()
{
    if ((!IsActivePage() && !EnoughReadingsWhileHidden()) || m_engine.GetState() != kCalStateCollect) {
        return;
    }
    const int32_t grade = m_engine.GetStability();
    if (grade == kCalStabilityNominal || grade == kCalStabilityFull) {
        EnableFinishButton();
    } else {
        DisableFinishButton();
    }
}

bool CDlgWizPage_CalStabilize::OnWizardFinish()
{
    m_engine.Accept();
    ClearValues();
    m_stability->ClearHighlightColor();
    m_timer.stop();
    DisableFinishButton();
    return false;
}

void CDlgWizPage_CalStabilize::OnStepStart()
{
    if (IsActivePage()) {
        StepStart();
    }
}

void CDlgWizPage_CalStabilize::OnCommitNow()
{
    if (!IsActivePage()) {
        return;
    }
    if (DisableFinishBeforeCommit()) {
        DisableFinishButton();
    }
    uint32_t result = 0;
    {
        WaitCursor wait;
        result = m_engine.Commit();
    }
    if (static_cast<int32_t>(result) >= 0) {
        m_summary.SetTitle(SummaryTitle());
        Frame().SetActivePage(&m_summary, kWizardForward);
        return;
    }
    Box(QStringLiteral("Failed to commit new calibration to sensor."), kMessageBoxIconError);
    Frame().OnCancel();
}

bool CDlgWizPage_CalStabilize::OnKillActive(int /*direction*/)
{
    m_timer.stop();
    return GetWizardFrame() != nullptr;
}
