/*
 * Edits the step list of the wizard's record in place and keeps the step selector, the entry
 * fields and the schedule list in agreement with it. Choosing a step or a schedule row loads the
 * fields; OnUpdate checks them, writes the step to the record and redraws its row. A step's number
 * in the selector starts at 1, while its place in the record and its schedule row are number - 1.
 * UpdatePage fills the page in mode 0; in other modes it stores the sampling option and asks for
 * at least one step.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/CUpDownControl.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"
#include "ui/logging/SamplingPageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr uint32_t kStepTitleText = 1156;
constexpr uint32_t kLogarithmicRateText = 1172;
constexpr uint32_t kLogIntervalSystemText = 10099;
constexpr uint32_t kStepSystemText = 10144;
constexpr uint32_t kNewSystemText = 10523;
constexpr uint32_t kNoStepText = 228;
constexpr uint32_t kIntervalNotBelowDurationText = 232;
constexpr uint32_t kDurationDaysText = 233;
constexpr uint32_t kDurationHoursText = 234;
constexpr uint32_t kDurationMinutesText = 235;
constexpr uint32_t kLastDurationRangeText = 236;
constexpr uint32_t kDurationRangeText = 237;
constexpr uint32_t kIntervalInvalidText = 238;
constexpr uint32_t kIntervalRangeText = 239;
// 100 days in minutes, that is 144000. The duration spin ranges in the constructor end at the same
// span, written as 100 days, 2400 hours and 144000 minutes.
constexpr int64_t kLongestStepMinutes = 100 * kMinutesPerDay;
constexpr int64_t kLogarithmicFastestMs = 60000;
constexpr uint32_t kStepWarningStyle = kMessageBoxOk | kMessageBoxIconWarning;
constexpr uint32_t kStepStopStyle = kMessageBoxOk | kMessageBoxIconError;

// Joins an edit and its up-down control without a gap. The control is handed out only where its
// range changes later, as for the interval field.
QHBoxLayout* StepSpin(QWidget* page, QLineEdit* edit, int upDownId, int lower, int upper,
                      CUpDownControl** out = nullptr)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    CUpDownControl* upDown = MakeUpDown(page, upDownId, edit, lower, upper);
    row->addWidget(upDown);
    if (out) {
        *out = upDown;
    }
    return row;
}

// A whole number of digits only, as large as typed (a value beyond any bound stays beyond it).
bool ReadStepNumber(const QLineEdit* edit, double& value)
{
    const QString text = edit->text().trimmed();
    const std::optional<double> read = ReadTypedNumber(text.toStdU16String());
    if (!IsNumericText(false, false, ToWideString(text)) || !read) {
        return false;
    }
    value = *read;
    return true;
}

} // namespace

CDlgWizardLogSetupSamplingRateStepLinear::CDlgWizardLogSetupSamplingRateStepLinear(ILogSetupWizardHost& host,
                                                                                   QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent),
      m_fastestMs(host.Vesk().GetFastestSampleRateMs())
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kStepTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(4)));
    layout->addWidget(title);

    auto* group = new CTransparentGroupBox(this);
    SetControlId(group, 1749);
    auto* grid = new QGridLayout(group);
    m_steps = new CComboBoxExt(this);
    SetControlId(m_steps, kStepList);
    grid->addWidget(MakeLabel(this, 1965), 0, 0);
    grid->addWidget(m_steps, 0, 1, 1, 2);
    grid->addWidget(MakeLabel(this, 1964, SamplingSystemText(10079)), 1, 0);
    m_days = MakeDigitsEdit(this, kDaysEdit);
    m_hours = MakeDigitsEdit(this, kHoursEdit);
    m_minutes = MakeDigitsEdit(this, kMinutesEdit);
    m_interval = MakeDigitsEdit(this, kIntervalEdit);
    for (QLineEdit* edit : {m_days, m_hours, m_minutes, m_interval}) {
        ApplyEmptyFieldRule(edit);
    }
    auto* duration = new QHBoxLayout;
    duration->addLayout(StepSpin(this, m_days, 1583, 0, 100));
    duration->addWidget(MakeLabel(this, 1682, SamplingSystemText(10122)));
    duration->addLayout(StepSpin(this, m_hours, 1593, 0, 2400));
    duration->addWidget(MakeLabel(this, 1806, SamplingSystemText(10124)));
    duration->addLayout(StepSpin(this, m_minutes, 1600, 0, 144000));
    duration->addWidget(MakeLabel(this, 1873, SamplingSystemText(10126)));
    grid->addLayout(duration, 1, 1, 1, 2);
    grid->addWidget(MakeLabel(this, kIntervalLabel, SamplingSystemText(kLogIntervalSystemText)), 2, 0);
    auto* interval = new QHBoxLayout;
    interval->addLayout(StepSpin(this, m_interval, 1606, 1, 6, &m_intervalUpDown));
    m_units = new CComboBoxExt(this);
    SetControlId(m_units, kUnitList);
    interval->addWidget(m_units);
    auto* update = new QPushButton(SamplingSystemText(10043), this);
    SetControlId(update, kUpdateButton);
    interval->addWidget(update);
    interval->addStretch(1);
    grid->addLayout(interval, 2, 1, 1, 2);
    m_logarithmicBox = new QCheckBox(ProgramTextString(u"Logarithmic Sampling"), this);
    SetControlId(m_logarithmicBox, kLogarithmicBox);
    grid->addWidget(m_logarithmicBox, 3, 1, 1, 2);
    layout->addWidget(group);

    layout->addWidget(MakeLabel(this, 1920));
    m_schedule = new CListCtrlEx(this);
    SetControlId(m_schedule, kScheduleList);
    m_schedule->setSelectionMode(QAbstractItemView::SingleSelection);
    m_schedule->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_schedule->AddColumn(MessageText(229), 70);
    m_schedule->AddColumn(MessageText(230), 160);
    m_schedule->AddColumn(MessageText(231), 160);
    m_schedule->installEventFilter(this);
    layout->addWidget(m_schedule, 1);

    SetDlgItemTextById(this, 1749, 1173, 0);
    SetDlgItemTextById(this, 1965, 1174, 0);
    SetDlgItemTextById(this, 1920, 1178, 0);
    // The unit list and the step list must be filled before ShowSelectedStep, which reads the
    // current entry of both.
    FillUnits(false);
    FillStepList(false);
    m_steps->setCurrentIndex(0);
    ShowSelectedStep();

    connect(update, &QPushButton::clicked, this, &CDlgWizardLogSetupSamplingRateStepLinear::OnUpdate);
    connect(m_logarithmicBox, &QCheckBox::clicked, this,
            &CDlgWizardLogSetupSamplingRateStepLinear::OnLogarithmicClicked);
    // Qt sends activated only for a choice by the user, so code can refill or reselect the combo
    // boxes without running these handlers.
    connect(m_units, &QComboBox::activated, this, [this] { ApplyUnitRange(); });
    connect(m_steps, &QComboBox::activated, this, [this] {
        ShowSelectedStep();
        // The item data is the step number. For the new step, row equals the number of schedule
        // rows, and the selection there is left alone.
        const int row = static_cast<int>(m_steps->GetSelectedItemData()) - 1;
        if (row >= 0 && row < m_schedule->GetItemCount()) {
            // Blocked so that the selection does not come back through currentRowChanged and load
            // the fields a second time.
            const QSignalBlocker quiet(m_schedule->selectionModel());
            m_schedule->SelectItem(row);
        }
    });
    connect(m_schedule->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    m_steps->SelectByItemData(current.row() + 1);
                    ShowSelectedStep();
                }
            });
}

// Refills the unit list and selects its first entry: milliseconds, or minutes with logarithmic
// sampling, which leaves out the two smaller units. The unit chosen before is lost.
void CDlgWizardLogSetupSamplingRateStepLinear::FillUnits(bool logarithmic)
{
    m_units->clear();
    if (!logarithmic) {
        m_units->AddStringWithData(SamplingSystemText(10129), kStepMilliseconds);
        m_units->AddStringWithData(SamplingSystemText(10128), kStepSeconds);
    }
    m_units->AddStringWithData(SamplingSystemText(10126), kStepMinutes);
    m_units->AddStringWithData(SamplingSystemText(10124), kStepHours);
    m_units->setCurrentIndex(0);
}

// Callers pass the result to FillStepList, which then holds back the entry for a new step. Without
// a record the answer is false.
bool CDlgWizardLogSetupSamplingRateStepLinear::SomeStepLastsToTheEnd() const
{
    CLogConfigurationData_s* config = Config();
    for (int i = 0; config && i < config->GetStepCount(); ++i) {
        if (config->GetStepAt(i)->durationS == 0) {
            return true;
        }
    }
    return false;
}

// Rebuilds the selector with the step numbers as item data. With 3 steps it lists 1 to 3 and,
// unless noNewStep is set, a fourth entry marked as new; at kMaxSteps that entry is left out. The
// last stored step ends up selected, so a caller wanting another one selects it afterwards.
void CDlgWizardLogSetupSamplingRateStepLinear::FillStepList(bool noNewStep)
{
    m_steps->clear();
    const int steps = Config() ? Config()->GetStepCount() : 0;
    const QString step = SamplingSystemText(kStepSystemText);
    for (int number = 1; number <= steps; ++number) {
        m_steps->AddStringWithData(QStringLiteral("%1 %2").arg(step).arg(number), number);
    }
    if (steps < kMaxSteps && !noNewStep) {
        m_steps->AddStringWithData(
            QStringLiteral("%1 %2 <%3>").arg(step).arg(steps + 1).arg(SamplingSystemText(kNewSystemText)),
            steps + 1);
    }
    m_steps->setCurrentIndex(steps > 0 ? steps - 1 : m_steps->count() - 1);
}

// Loads the fields from the selected step. A new step starts from the values of the last stored
// one or, in an empty schedule, from one minute at the instrument's fastest rate.
void CDlgWizardLogSetupSamplingRateStepLinear::ShowSelectedStep()
{
    CLogConfigurationData_s* config = Config();
    const int steps = config ? config->GetStepCount() : 0;
    const int number = static_cast<int>(m_steps->GetSelectedItemData());
    LogIntervalSetting shown{m_fastestMs, 60};
    if (number >= 1 && number <= steps) {
        shown = *config->GetStepAt(number - 1);
    } else if (steps > 0) {
        shown = *config->GetStepAt(steps - 1);
    }
    const SplitInterval duration = SplitMinutes(shown.durationS / 60);
    ShowWholeNumber(m_days, duration.days);
    ShowWholeNumber(m_hours, duration.hours);
    ShowWholeNumber(m_minutes, duration.minutes);
    // The unit picked for the interval can be absent from the list, as milliseconds are with
    // logarithmic sampling. The current unit then stays, which is why unitMs is taken from the
    // list's selection and not from this variable.
    const uint16_t unit = LargestStepUnit(shown.intervalMs);
    const int index = m_units->findData(QVariant::fromValue<qlonglong>(unit));
    if (index >= 0) {
        m_units->setCurrentIndex(index);
    }
    const int64_t unitMs = StepUnitMilliseconds(static_cast<uint16_t>(m_units->GetSelectedItemData()));
    ApplyUnitRange();
    ShowWholeNumber(m_interval, unitMs > 0 ? shown.intervalMs / unitMs : shown.intervalMs);
}

// The spin bounds depend on the unit, so this has to follow each change of it, by the user or by a
// refill of the list. OnUpdate checks the typed value itself.
void CDlgWizardLogSetupSamplingRateStepLinear::ApplyUnitRange()
{
    const StepIntervalBounds range =
        StepUnitSpinRange(static_cast<uint16_t>(m_units->GetSelectedItemData()), m_fastestMs);
    m_intervalUpDown->SetRange(static_cast<int>(range.lowest), static_cast<int>(range.highest));
}

// Writes one schedule row, adding it first when it lies past the end, and leaves it selected
// without moving the selector. The interval is shown as minutes, seconds and milliseconds: 90500
// ms gives 001:30:500. The duration is cut to whole minutes.
void CDlgWizardLogSetupSamplingRateStepLinear::WriteRow(int row, const LogIntervalSetting& step)
{
    const SplitInterval duration = SplitMinutes(step.durationS / 60);
    const QString cells[] = {QString::number(row + 1),
                             QString::asprintf("%02d:%02d:%02d", static_cast<int>(duration.days),
                                               static_cast<int>(duration.hours),
                                               static_cast<int>(duration.minutes)),
                             QString::asprintf("%03u:%02u:%03u", step.intervalMs / 60000,
                                               (step.intervalMs % 60000) / 1000, step.intervalMs % 1000)};
    if (row >= m_schedule->GetItemCount()) {
        m_schedule->InsertOrSetItem(row, 0, cells[0]);
    }
    for (int column = 0; column < 3; ++column) {
        m_schedule->SetItemEx(row, column, cells[column]);
    }
    const QSignalBlocker quiet(m_schedule->selectionModel());
    m_schedule->SelectItem(row);
}

void CDlgWizardLogSetupSamplingRateStepLinear::RebuildRows()
{
    if (auto* rows = qobject_cast<QStandardItemModel*>(m_schedule->model())) {
        // Setting the row count to 0 keeps the column headings, which clearing the model would
        // remove too.
        rows->setRowCount(0);
    }
    CLogConfigurationData_s* config = Config();
    for (int i = 0; config && i < config->GetStepCount(); ++i) {
        WriteRow(i, *config->GetStepAt(i));
    }
}

// The first check that fails shows its message and returns before the record is touched. The
// numbers stay double until they have passed their bounds, so an enormous entry is refused as too
// large and cannot wrap round to a small value.
void CDlgWizardLogSetupSamplingRateStepLinear::OnUpdate()
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return;
    }
    double days = 0, hours = 0, minutes = 0, value = 0;
    const std::pair<QLineEdit*, uint32_t> durationFields[] = {
        {m_days, kDurationDaysText}, {m_hours, kDurationHoursText}, {m_minutes, kDurationMinutesText}};
    double* durationValues[] = {&days, &hours, &minutes};
    for (size_t i = 0; i < 3; ++i) {
        if (!ReadStepNumber(durationFields[i].first, *durationValues[i])) {
            RefuseField(durationFields[i].first, durationFields[i].second, kStepWarningStyle);
            return;
        }
    }
    // 1 day, 2 hours and 30 minutes give 1440 + 120 + 30 = 1590 minutes. Only the sum is bounded,
    // so 36 hours can be typed as such.
    const double duration = days * kMinutesPerDay + hours * 60 + minutes;
    const int steps = config->GetStepCount();
    const int number = static_cast<int>(m_steps->GetSelectedItemData());
    // Duration 0 is accepted only for the last stored step or a new one, because nothing can
    // follow it. With 3 stored steps that means numbers 3 and 4; a 0 on step 2 fails the range
    // check below.
    const bool lastOrNew = number >= steps && number >= 1;
    const bool toTheEnd = duration == 0 && lastOrNew;
    if (lastOrNew && duration > kLongestStepMinutes) {
        RefuseField(m_minutes, kLastDurationRangeText, kStepWarningStyle, 100);
        return;
    }
    if (!toTheEnd && (duration < 1 || duration > kLongestStepMinutes)) {
        RefuseField(m_minutes, kDurationRangeText, kStepWarningStyle, 1, 100);
        return;
    }
    if (!ReadStepNumber(m_interval, value)) {
        RefuseField(m_interval, kIntervalInvalidText, kStepWarningStyle);
        return;
    }
    const int64_t fastest = m_logarithmic ? kLogarithmicFastestMs : m_fastestMs;
    const auto unit = static_cast<uint16_t>(m_units->GetSelectedItemData());
    const double intervalMs = value * static_cast<double>(StepUnitMilliseconds(unit));
    const StepIntervalBounds bounds = StepIntervalLimits(unit, fastest);
    if (intervalMs < static_cast<double>(bounds.lowest) || intervalMs > static_cast<double>(bounds.highest)) {
        // The message gets the bounds in hours, minutes, seconds and milliseconds. Integer
        // division can yield 0, so the first three lower bounds are raised to at least 1: with a
        // fastest rate of 500 ms, 500 / 1000 is 0 and the text gets 1 second.
        RefuseField(m_interval, kIntervalRangeText, kStepWarningStyle,
                    std::max<int64_t>(1, fastest / 3600000), 6, std::max<int64_t>(1, fastest / 60000), 360,
                    std::max<int64_t>(1, fastest / 1000), 3600, fastest, 1000);
        return;
    }
    // An interval equal to the duration is refused too: 1 minute in a step of 1 minute compares
    // 60000 with 60000. A step that runs to the end has no duration to compare with.
    if (!toTheEnd && !(intervalMs < duration * 60000)) {
        MessageBoxFormat(kStepStopStyle, kIntervalNotBelowDurationText);
        return;
    }
    const LogIntervalSetting step{static_cast<uint32_t>(intervalMs), static_cast<uint32_t>(duration) * 60};
    const bool append = number == steps + 1 && number <= kMaxSteps;
    if (append) {
        config->AddStep(step);
        WriteRow(steps, step);
    } else if (LogIntervalSetting* existing = config->GetStepAt(number - 1)) {
        *existing = step;
        WriteRow(number - 1, step);
    }
    // A duration changed to 0 takes away the entry for a new step, and one changed from 0 brings
    // it back, so the selector is rebuilt after each write. After an append it already stands on
    // the added step.
    FillStepList(SomeStepLastsToTheEnd());
    if (!append) {
        m_steps->SelectByItemData(number);
    }
}

// Only the last row can be deleted, so the remaining steps keep their numbers. With another row or
// none selected, nothing happens.
void CDlgWizardLogSetupSamplingRateStepLinear::DeleteSelectedStep()
{
    CLogConfigurationData_s* config = Config();
    const int row = m_schedule->GetFirstSelectedItem();
    if (!config || row < 0 || row != m_schedule->GetItemCount() - 1) {
        return;
    }
    // The record loses the step first: removing the row can move the current row, and the handler
    // of that change reads the record.
    config->RemoveStepAt(row);
    m_schedule->model()->removeRow(row);
    FillStepList(false);
    const int last = config->GetStepCount();
    if (last > 0) {
        m_steps->SelectByItemData(last);
    } else {
        m_steps->setCurrentIndex(0);
    }
    ShowSelectedStep();
    if (last > 0) {
        const QSignalBlocker quiet(m_schedule->selectionModel());
        m_schedule->SelectItem(last - 1);
    }
}

// The filter installed on the schedule brings its key presses here. Returning true keeps Delete
// from the list itself, also when there was nothing to remove.
bool CDlgWizardLogSetupSamplingRateStepLinear::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_schedule && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedStep();
        return true;
    }
    return CDlgWizardLogSetupSamplingRateGeneral::eventFilter(watched, event);
}

// Runs on the user's click only, not on the setChecked in UpdatePage, so filling the page removes
// no steps. Switching on stores the option at once and drops each step whose interval is not in
// whole minutes; switching off leaves the option for UpdatePage to write.
void CDlgWizardLogSetupSamplingRateStepLinear::OnLogarithmicClicked()
{
    CLogConfigurationData_s* config = Config();
    m_logarithmic = m_logarithmicBox->isChecked();
    FillUnits(m_logarithmic);
    if (!m_logarithmic) {
        SetDlgItemTextWithSuffix(this, kIntervalLabel, SamplingSystemText(kLogIntervalSystemText), 0);
        ApplyUnitRange();
        update();
        return;
    }
    if (config) {
        config->stepLinearOption = 1;
    }
    SetDlgItemTextById(this, kIntervalLabel, kLogarithmicRateText, 1);
    ApplyUnitRange();
    m_interval->setText(QStringLiteral("1"));
    bool removed = false;
    // Runs from the last step down, since a removal shifts the steps after it. 90000 ms leaves a
    // remainder of 30000 and goes; 120000 ms stays.
    for (int i = config ? config->GetStepCount() - 1 : -1; i >= 0; --i) {
        if (config->GetStepAt(i)->intervalMs % 60000 != 0) {
            config->RemoveStepAt(i);
            removed = true;
        }
    }
    if (removed) {
        ShowMessageBox(
            CWideString(ProgramText(u"One or more steps were removed due to invalid linear intervals")),
            kMessageBoxOk);
        RebuildRows();
        FillStepList(SomeStepLastsToTheEnd());
    }
    update();
}

bool CDlgWizardLogSetupSamplingRateStepLinear::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    if (mode == 0) {
        RebuildRows();
        m_logarithmic = config->stepLinearOption != 0;
        if (!m_filled) {
            // The first fill shows the record's choice; later fills keep what the user set on the page.
            m_filled = true;
            m_logarithmicBox->setChecked(m_logarithmic);
            FillUnits(m_logarithmic);
            if (m_logarithmic) {
                SetDlgItemTextById(this, kIntervalLabel, kLogarithmicRateText, 1);
            }
        }
        // RebuildRows left the last row selected and FillStepList selects the last step, so the
        // fields loaded next match that row.
        FillStepList(SomeStepLastsToTheEnd());
        ShowSelectedStep();
        m_logarithmicBox->setEnabled(config->logTypeVersion >= 2);
        ApplyUnitRange();
        return true;
    }
    m_logarithmic = m_logarithmicBox->isChecked();
    config->stepLinearOption = m_logarithmic ? 1 : 0;
    // The steps need no copying, as OnUpdate has stored them. Values typed without pressing Update
    // are not taken over.
    if (m_schedule->GetItemCount() > 0) {
        return true;
    }
    MessageBoxFormat(kStepStopStyle, kNoStepText);
    m_minutes->setFocus();
    m_minutes->selectAll();
    return false;
}
