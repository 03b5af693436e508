/*
 * Lets the user choose when a log starts and stops and whether it wraps, and keeps the stop time
 * and the duration in step with each other. A change in a picker recomputes days, hours and
 * minutes, and a change in one of those moves the stop time; both go through the member times,
 * read from the controls first. Signal blockers keep one direction from setting off the other. The
 * start choice governs the stop choice: a stop time can be chosen only with a scheduled start.
 * UpdatePage fills the controls in mode 0 and otherwise checks and stores them.
 */
#include "ui/logging/CDlgWizardLogSetupStartStop.h"

#include "controls/CDateTimeCtrlEx.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/PickerFormat.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSetupTimes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kStartDateRangeText = 17;
constexpr uint32_t kStopDateLimitText = 16;
constexpr uint32_t kStopBeforeStartText = 100;
constexpr uint32_t kStopBeforeNowText = 245;
// The log type that takes no stop time, even with a scheduled start.
constexpr uint16_t kStepLinear = 4;

// A duration part as typed (ReadTypedNumber: "7,25" days are seven and a quarter), 0 for a text that is
// no number; kept within a hundred million either way.
double DurationPart(const QString& text)
{
    // The limit keeps the later sum in range: a hundred million days are 8.64e12 seconds, which
    // fits easily into 64 bits.
    constexpr double kLimit = 100000000.0;
    return std::clamp(ReadTypedNumber(text.toStdU16String()).value_or(0.0), -kLimit, kLimit);
}

// The part shown in its edit: a text that already reads as the value stays as typed (a decimal sign the
// user is typing, "7,"), any other is replaced by the whole number.
void ShowDurationPart(QLineEdit* edit, double value)
{
    // An empty edit yields no number, which never equals the value, so it is rewritten as "0".
    // With "7,25" in the edit, a value of 7.25 leaves the text alone, while a value of 7 computed
    // from the pickers replaces it by "7".
    if (ReadTypedNumber(edit->text().toStdU16String()) != value) {
        edit->setText(QString::number(static_cast<int64_t>(value)));
    }
}

QString DateText(const COleDateTime& time)
{
    return ToQString(FormatDateTimeText(time, true, false));
}

} // namespace

CDlgWizardLogSetupStartStop::CDlgWizardLogSetupStartStop(ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* grid = new QGridLayout(this);
    auto label = [&](int id, uint32_t textId, bool bold) {
        auto* l = new CLabel(this);
        SetControlId(l, id);
        l->setText(MessageText(textId));
        l->SetTransparent(true).SetFontBold(bold);
        return l;
    };
    auto radio = [&](int id, uint32_t textId) {
        auto* r = new QRadioButton(MessageText(textId), this);
        SetControlId(r, id);
        // All four radios share one parent, so Qt's own exclusion would allow just one checked
        // among them. The click handlers keep the start pair and the stop pair exclusive
        // separately.
        r->setAutoExclusive(false);
        r->setAttribute(Qt::WA_TranslucentBackground);
        return r;
    };
    auto picker = [&](int id) {
        auto* p = new CDateTimeCtrlEx(this);
        SetControlId(p, id);
        SetPickerLocaleDateTimeFormat(p);
        // In UTC no daylight saving change can skip or repeat an hour, so the span between two
        // pickers is plain subtraction.
        p->setTimeSpec(Qt::UTC);
        // Wider than the dates a scheduled start may have; UpdatePage does the refusing.
        p->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
        return p;
    };
    auto edit = [&](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setMaxLength(kDurationLength);
        e->setAlignment(Qt::AlignCenter);
        // textChanged is raised by setText too, not only by typing, so code that writes these
        // edits has to block their signals.
        connect(e, &QLineEdit::textChanged, this, &CDlgWizardLogSetupStartStop::OnDurationChange);
        return e;
    };

    grid->addWidget(label(1961, 1183, true), 0, 0, 1, 3);
    m_startManual = radio(kStartManual, 1184);
    m_startScheduled = radio(kStartScheduled, 1185);
    grid->addWidget(m_startManual, 1, 0);
    grid->addWidget(m_startScheduled, 1, 1);
    grid->addWidget(label(1922, 10152, false), 2, 0);
    m_startPicker = picker(kStartPicker);
    grid->addWidget(m_startPicker, 2, 1, 1, 2);

    grid->addWidget(label(1966, 1186, true), 3, 0, 1, 3);
    m_stopNone = radio(kStopNone, 983);
    m_stopScheduled = radio(kStopScheduled, 1187);
    grid->addWidget(m_stopNone, 4, 0);
    grid->addWidget(m_stopScheduled, 4, 1);
    grid->addWidget(label(1925, 10153, false), 5, 0);
    m_stopPicker = picker(kStopPicker);
    grid->addWidget(m_stopPicker, 5, 1, 1, 2);

    auto* duration = new CTransparentGroupBox(this);
    SetControlId(duration, kDurationGroup);
    duration->setTitle(MessageText(10079));
    auto* row = new QHBoxLayout(duration);
    m_days = edit(kDaysEdit);
    m_hours = edit(kHoursEdit);
    m_minutes = edit(kMinutesEdit);
    // Each edit with the control id and the text number of the unit label that follows it.
    const std::array<std::pair<QLineEdit*, std::pair<int, uint32_t>>, 3> parts = {
        {{m_days, {1716, 10122}}, {m_hours, {1805, 10124}}, {m_minutes, {1872, 10126}}}};
    for (const auto& [e, text] : parts) {
        e->setParent(duration);
        row->addWidget(e);
        CLabel* unit = label(text.first, text.second, false);
        unit->setParent(duration);
        row->addWidget(unit);
    }
    grid->addWidget(duration, 6, 0, 1, 3);

    grid->addWidget(label(2009, 1189, true), 7, 0, 1, 3);
    m_wrap = new QCheckBox(MessageText(1190), this);
    SetControlId(m_wrap, kWrapCheck);
    m_wrap->setAttribute(Qt::WA_TranslucentBackground);
    grid->addWidget(m_wrap, 8, 0, 1, 3);
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(2, 1);

    connect(m_startManual, &QRadioButton::clicked, this, &CDlgWizardLogSetupStartStop::OnStartManual);
    connect(m_startScheduled, &QRadioButton::clicked, this, &CDlgWizardLogSetupStartStop::OnStartScheduled);
    connect(m_stopNone, &QRadioButton::clicked, this, &CDlgWizardLogSetupStartStop::OnStopNone);
    connect(m_stopScheduled, &QRadioButton::clicked, this, &CDlgWizardLogSetupStartStop::OnStopScheduled);
    connect(m_stopPicker, &QDateTimeEdit::dateTimeChanged, this,
            &CDlgWizardLogSetupStartStop::UpdateDurationFromTimes);
    // Moving the start leaves the stop time where it is and changes the duration instead. Without
    // a scheduled stop the duration is left alone; OnStopScheduled brings it up to date later.
    connect(m_startPicker, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (m_stopScheduled->isChecked()) {
            UpdateDurationFromTimes();
        }
    });
}

COleDateTime CDlgWizardLogSetupStartStop::EarliestStart()
{
    return COleDateTime(2006, 1, 1, 0, 0, 0);
}

// The upper limit for the start as well as for the stop.
COleDateTime CDlgWizardLogSetupStartStop::LatestTime()
{
    return COleDateTime(2105, 12, 31, 23, 59, 59);
}

// Overwrites the member times and parts with what the controls show. A value set in a member is
// therefore lost unless WriteControls has run before the next read.
void CDlgWizardLogSetupStartStop::ReadControls()
{
    m_startTime = PickerTimeToOleDate(m_startPicker->dateTime());
    m_stopTime = PickerTimeToOleDate(m_stopPicker->dateTime());
    m_durationDays = DurationPart(m_days->text());
    m_durationHours = DurationPart(m_hours->text());
    m_durationMinutes = DurationPart(m_minutes->text());
}

void CDlgWizardLogSetupStartStop::WriteControls()
{
    // Unblocked, the pickers would run UpdateDurationFromTimes and rewrite what is being typed: 36
    // hours would turn into 1 day and 12 hours under the user's hands.
    const QSignalBlocker startBlock(m_startPicker);
    const QSignalBlocker stopBlock(m_stopPicker);
    // The edits' own rewrite would only run the same computation again.
    const QSignalBlocker d(m_days), h(m_hours), m(m_minutes);
    m_startPicker->setDateTime(OleDateToPickerTime(m_startTime));
    m_stopPicker->setDateTime(OleDateToPickerTime(m_stopTime));
    ShowDurationPart(m_days, m_durationDays);
    ShowDurationPart(m_hours, m_durationHours);
    ShowDurationPart(m_minutes, m_durationMinutes);
}

void CDlgWizardLogSetupStartStop::OnStartManual()
{
    m_startManual->setChecked(true);
    m_startScheduled->setChecked(false);
    m_startPicker->setEnabled(false);
    // A manual start has no known time to stop after, so this also sets the stop choice to none.
    UpdateStopControls(false, Config()->logType);
}

void CDlgWizardLogSetupStartStop::OnStartScheduled()
{
    m_startScheduled->setChecked(true);
    m_startManual->setChecked(false);
    m_startPicker->setEnabled(true);
    UpdateStopControls(true, Config()->logType);
}

// Lets the user choose a stop only for a scheduled start and a log type other than 4. In all other
// cases the choice is forced to none and locked, and it stays at none when the radios are enabled
// again later.
void CDlgWizardLogSetupStartStop::UpdateStopControls(bool scheduledStart, uint16_t logType)
{
    if (scheduledStart && logType != kStepLinear) {
        m_stopNone->setEnabled(true);
        m_stopScheduled->setEnabled(true);
        m_stopPicker->setEnabled(m_stopScheduled->isChecked());
        return;
    }
    OnStopNone();
    m_stopNone->setEnabled(false);
    m_stopScheduled->setEnabled(false);
    m_stopPicker->setEnabled(false);
}

// Only disables the stop picker and the duration edits; their contents remain and are there again
// when a scheduled stop is chosen.
void CDlgWizardLogSetupStartStop::OnStopNone()
{
    m_stopNone->setChecked(true);
    m_stopScheduled->setChecked(false);
    for (QLineEdit* e : {m_days, m_hours, m_minutes}) {
        e->setEnabled(false);
    }
    m_stopPicker->setEnabled(false);
}

void CDlgWizardLogSetupStartStop::OnStopScheduled()
{
    m_stopScheduled->setChecked(true);
    m_stopNone->setChecked(false);
    for (QLineEdit* e : {m_days, m_hours, m_minutes}) {
        e->setEnabled(true);
    }
    // For log type 4 this call puts the choice back to none.
    UpdateStopControls(true, Config()->logType);
    // The start may have moved while no stop was scheduled, and the duration did not follow it
    // then.
    UpdateDurationFromTimes();
}

void CDlgWizardLogSetupStartStop::UpdateWrapOption(uint16_t logType)
{
    // Other log types also lose the check mark, so that UpdatePage stores 0 for them.
    const bool offered = logType == 1 || logType == 2;
    m_wrap->setEnabled(offered);
    if (!offered) {
        m_wrap->setChecked(false);
    }
}

void CDlgWizardLogSetupStartStop::UpdateDurationFromTimes()
{
    ReadControls();
    // The span is rounded to the nearest second before its parts are truncated.
    const int64_t span = OleDateToSeconds(m_stopTime) - OleDateToSeconds(m_startTime);
    // Whole minutes only: a span of 183870 seconds gives 2 days, 3 hours and 4 minutes, and the
    // last 30 seconds are not shown. A stop before the start gives parts of zero or less, as
    // division truncates toward zero.
    m_durationDays = static_cast<double>(span / 86400);
    m_durationHours = static_cast<double>((span / 3600) % 24);
    m_durationMinutes = static_cast<double>((span / 60) % 60);
    // Otherwise the first edit rewritten would move the stop time by a mix of new and old parts.
    const QSignalBlocker d(m_days), h(m_hours), m(m_minutes);
    ShowDurationPart(m_days, m_durationDays);
    ShowDurationPart(m_hours, m_durationHours);
    ShowDurationPart(m_minutes, m_durationMinutes);
}

// Parts may be fractions or exceed their usual range, as they are summed before rounding to
// seconds: 1 day and 1.5 hours make 25.5 hours, or 91800 seconds, added to the start time.
void CDlgWizardLogSetupStartStop::UpdateStopFromDuration()
{
    ReadControls();
    const int64_t seconds =
        std::llround(((m_durationDays * 24 + m_durationHours) * 60 + m_durationMinutes) * 60);
    m_stopTime = AddSeconds(m_startTime, seconds);
    WriteControls();
}

void CDlgWizardLogSetupStartStop::OnDurationChange()
{
    UpdateStopFromDuration();
}

// Only moves the focus; the caller has shown the message before and returns false after.
void CDlgWizardLogSetupStartStop::Refuse(QWidget* focus)
{
    focus->setFocus();
}

bool CDlgWizardLogSetupStartStop::UpdatePage(int mode)
{
    CLogConfigurationData_s& config = *Config();
    if (mode == 0) {
        config.GetStartTime(m_startTime);
        config.GetStopTime(m_stopTime);
        // The controls have to hold the new times first, because UpdateDurationFromTimes reads
        // them back from there.
        WriteControls();
        UpdateDurationFromTimes();
        m_wrap->setChecked(config.wrap == 1);
        // Has to follow the check mark set from the configuration, which it may take away again.
        UpdateWrapOption(config.logType);
        // Start before stop: the start handler sets which stop controls are available and may
        // reset the stop choice, so the stored stop choice is applied last.
        config.scheduledStart ? OnStartScheduled() : OnStartManual();
        config.stopAtTime ? OnStopScheduled() : OnStopNone();
        return true;
    }
    ReadControls();
    // The times go into the configuration and come back before they are checked, so the checks
    // judge them as the configuration holds them. They stay stored even if the page is then
    // refused.
    config.SetStartTime(m_startTime);
    config.SetStopTime(m_stopTime);
    COleDateTime start, stop;
    config.GetStartTime(start);
    config.GetStopTime(stop);
    const int64_t startSeconds = OleDateToSeconds(start);
    const int64_t stopSeconds = OleDateToSeconds(stop);
    const bool scheduledStart = m_startScheduled->isChecked();
    const bool scheduledStop = m_stopScheduled->isChecked();
    // The start time counts only when the start is scheduled; with a manual start the picker may
    // hold any date.
    if (scheduledStart &&
        (startSeconds > OleDateToSeconds(LatestTime()) || startSeconds < OleDateToSeconds(EarliestStart()))) {
        MessageBoxFormat(kMessageBoxIconError, kStartDateRangeText, ToWideString(DateText(EarliestStart())),
                         ToWideString(DateText(LatestTime())));
        Refuse(m_startPicker);
        return false;
    }
    if (scheduledStop && stopSeconds > OleDateToSeconds(LatestTime())) {
        MessageBoxFormat(kMessageBoxIconError, kStopDateLimitText, ToWideString(DateText(LatestTime())));
        Refuse(m_stopPicker);
        return false;
    }
    // Equal times are refused too, since the log would have no length.
    if (scheduledStart && scheduledStop && startSeconds >= stopSeconds) {
        MessageBoxFormat(kMessageBoxIconError, kStopBeforeStartText);
        Refuse(m_stopPicker);
        return false;
    }
    // The stop must lie after the host's present time. The start is not compared with it, so a
    // start already past is accepted while the stop is still ahead.
    if (scheduledStop && stopSeconds <= OleDateToSeconds(COleDateTime(Host().Now()))) {
        MessageBoxFormat(kMessageBoxIconError, kStopBeforeNowText);
        Refuse(m_stopPicker);
        return false;
    }
    // The choices are stored only once every check has passed, unlike the times above.
    config.scheduledStart = scheduledStart ? 1 : 0;
    config.stopAtTime = scheduledStop ? 1 : 0;
    config.wrap = m_wrap->isChecked() ? 1 : 0;
    return true;
}
