#include "ui/calibration/CDlgWizPage_CalStabilize.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CTWEdit.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LiteralTexts.h"
#include "controls/WidgetTexts.h"
#include "controls/WizardIds.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ResultCodes.h"
#include "services/CCalData.h"
#include "services/ServiceResultCodes.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"
#include "ui/calibration/CalPageControls.h"
#include "ui/home/HomeLineLoss.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <optional>

namespace {

// "Could not write log file note!"
constexpr uint32_t kNoteNotWrittenText = 503;
constexpr const char16_t* kEqualReadingsText =
    u"No slope can be computed from equal readings. Nothing was written to the sensor.";

} // namespace

CDlgWizPage_CalStabilize::CDlgWizPage_CalStabilize(CDlgWizFrame_Cal& frame, CCalData& engine,
                                                   CDlgWizPage_CalSummary& summary, const QString& title,
                                                   int backgroundBitmap)
    : CDlgWizPage_CalBase(frame, title, backgroundBitmap), m_engine(engine), m_summary(summary)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CDlgWizPage_CalStabilize::OnDurationTimer);
}

QList<QLineEdit*> CDlgWizPage_CalStabilize::LayOutRows(const FieldRow& solution,
                                                       std::initializer_list<FieldRow> values)
{
    constexpr int kStabilityLabel = 2161;
    constexpr int kDurationLabel = 2163;
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_solution = AddCalFieldRow(this, grid, solution.labelId, solution.label, solution.fieldId);
    m_values.clear();
    for (const FieldRow& row : values) {
        m_values.append(AddCalFieldRow(this, grid, row.labelId, row.label, row.fieldId));
    }
    const int row = grid->rowCount();
    grid->addWidget(NewCalLabel(this, kStabilityLabel, ProgramTextString(u"Stability:")), row, 0);
    m_stability = new CTWEdit(this);
    SetControlId(m_stability, kStabilityField);
    m_stability->setReadOnly(true);
    grid->addWidget(m_stability, row, 1);
    m_duration = AddCalFieldRow(this, grid, kDurationLabel, ProgramTextString(u"Calibration Duration:"),
                                kDurationField);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return m_values;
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
    // Calibration mode is on before the first reading is collected; a refused Begin has shown its
    // box and leaves the page stopped, with Cancel.
    std::optional<InstrumentSequence> sequence(
        std::in_place, this, Frame().Vesk(),
        ProgramTextString(u"Putting the sensor into calibration mode..."));
    const uint32_t begun = m_engine.Begin();
    sequence.reset();
    if (begun != 0) {
        EnableCancelButton();
        return true;
    }
    StepStart();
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
    m_stability->setText(LiteralText(QString::fromUtf16(CCalData::StabilityName(kCalStabilityNone))));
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
        m_stability->setText(LiteralText(QString::fromUtf16(CCalData::StabilityName(grade))));
        // The fields just set repaint themselves; the rest of the page is as it was.
        ShowReadings();
        return;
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
    } else if (!Frame().FinishButton().isDown()) {
        // A press on the enabled Finish is a click already: a less stable reading before the release
        // does not take it back (the pH and ORP readings flicker around their limits).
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
    // The commit, its read-back and its box are one sequence on the line.
    std::optional<InstrumentSequence> sequence(
        std::in_place, this, Frame().Vesk(), ProgramTextString(u"Writing the calibration to the sensor..."));
    Frame().NoteCalibrationWrite();
    const uint32_t result = m_engine.Commit();
    if (static_cast<int32_t>(result) >= 0 || result == kServiceCalReadingsEqual) {
        sequence.reset();
    }
    if (result == kServiceCalReadingsEqual) {
        // Nothing was written: the sensor keeps its calibration. The points stabilised before the one
        // that read alike are kept, and that one is stabilised again in another buffer.
        const QString text = ToQString(ProgramText(kEqualReadingsText));
        if (m_engine.StepBackToEqualReading()) {
            Box(text, kMessageBoxIconWarning);
            StepStart();
        } else {
            EndCalibration(text);
        }
        return;
    }
    if (static_cast<int32_t>(result) >= 0) {
        if (const uint32_t note = m_engine.GetNoteResult(); note != 0) {
            // The calibration is in the sensor; only its note is missing from the log.
            const std::u16string noteText = MessageText(kNoteNotWrittenText).toStdU16String();
            ShowErrorCodeMessageBox(noteText.c_str(), note, this);
        }
        m_summary.SetTitle(SummaryTitle());
        Frame().SetActivePage(&m_summary, kWizardForward);
        return;
    }
    // What was written before the failure stays written: the user learns what the sensor holds. A
    // line that is gone is not asked again (a time-out leaves it there: the read-back's first value
    // tells, and its first failure ends it).
    QString text = ProgramTextString(u"Failed to commit new calibration to sensor.");
    CCalData::HeldCalibration_s held;
    if (!IsLostLineResult(result) || IsReadTimeoutResult(result)) {
        const InstrumentSequence readBack(
            this, Frame().Vesk(), ProgramTextString(u"Reading back what the instrument now holds..."));
        held = m_engine.ReadHeldCalibration();
    } else {
        held.text = CCalData::UnreadableHeldCalibration();
    }
    // A line that failed the commit and gives the read-back no answer either is lost.
    const bool lineLost = IsLostLineResult(result) && held.text == CCalData::UnreadableHeldCalibration();
    if (!held.text.IsEmpty()) {
        text += QStringLiteral("\n\n") + ToQString(held.text);
    }
    // Part of the new calibration in the sensor and part of the old, or no knowing: it is to be
    // calibrated again. A read-back of the old calibration whole (or of the new) says no such thing.
    if (result != kFailure && (!held.read || held.mixed)) {
        text +=
            QStringLiteral("\n\n") +
            QString::fromUtf16(ProgramText(u"The sensor may be only partly calibrated: calibrate it again."));
    }
    if (lineLost) {
        // Nothing takes the sensor out of calibration mode over a line that is gone.
        text += QStringLiteral("\n\n") +
                ProgramTextString(u"The sensor may still be in calibration mode: calibrate it again once the "
                                  u"instrument answers.");
        // Nothing more is asked of the line: the main view's lost-line box follows the failure box.
        sequence->LineLost();
        TellLineLost();
    }
    EndCalibration(text);
}

bool CDlgWizPage_CalStabilize::OnKillActive(int /*direction*/)
{
    m_timer.stop();
    return GetWizardFrame() != nullptr;
}
