/*
 * Edits the pass key and the daily wake schedule of a Bluetooth cable, the schedule as a list of
 * ten-minute rows to tick. AttachDevice must supply the cable before exec, which reads its
 * settings into the controls and keeps them as the baseline. The cable's schedule is in UTC while
 * the rows and the kept copy are in local time, so it is converted on the way in and again on the
 * way out. OK writes only what differs from the baseline. After a failed write the value is read
 * back, and the write counts as done if the cable holds it after all.
 */
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"
#include "controls/PickerFormat.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/CLabel.h"
#include "controls/CTWCheckListBox.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LiteralTexts.h"
#include "controls/LongWait.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "families/CBlueToothSkellet.h"
#include "foundation/CTimeSpanMs.h"
#include "foundation/CalendarTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/TextFormat.h"
#include "foundation/TimeZone.h"
#include "modbus/ModbusResultCodes.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"
#include "ui/setup/SetupControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// One slot of the schedule, one row of the list and the step to which Create rounds its times all
// have this length.
constexpr int kSlotMinutes = 10;
constexpr int kDayMinutes = 1440;

// The text is what the lists show; the minutes go in as item data, from which OnCreate reads them.
struct Span
{
    const char* text;
    int minutes;
};
// The interval list has the first nine, the duration list all ten.
constexpr Span kSpans[] = {
    {"10 Minutes", 10}, {"20 Minutes", 20}, {"30 Minutes", 30}, {"1 Hour", 60},    {"2 Hours", 120},
    {"4 Hours", 240},   {"6 Hours", 360},   {"8 Hours", 480},   {"12 Hours", 720}, {"24 Hours", 1440},
};
// InitDialog uses these counts to index kSpans, so neither may exceed its length. The interval
// list ends at 12 Hours.
constexpr int kIntervalCount = 9;
constexpr int kDurationCount = 10;

QString Text(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Works on a copy and keeps the date, because the offset between UTC and local time can depend on
// the day.
SYSTEMTIME Midnight(SYSTEMTIME day)
{
    day.wHour = 0;
    day.wMinute = 0;
    day.wSecond = 0;
    day.wMilliseconds = 0;
    return day;
}

// Each set slot of the source, taken on the day and converted, sets the slot of its time of day.
template <typename Convert>
CDynArray<uint32_t> ConvertSchedule(const CDynArray<uint32_t>& source, const SYSTEMTIME& day, Convert convert)
{
    CDynArray<uint32_t> result;
    // The loop only ever writes 1, so the clear slots rely on SetSize leaving new entries at 0.
    result.SetSize(CDlgPopupDiagnostics_BTSK::kSlotCount);
    const SYSTEMTIME midnight = Midnight(day);
    // Slots missing from a short source count as clear, and any beyond the day's slots are
    // ignored.
    const uint32_t count = std::min<uint32_t>(source.GetCount(), CDlgPopupDiagnostics_BTSK::kSlotCount);
    for (uint32_t i = 0; i < count; ++i) {
        if (source[i] == 0) {
            continue;
        }
        // Slot 9 starts 9 * 10 * 60 * 1000 = 5,400,000 ms after midnight, at 01:30.
        const SYSTEMTIME start = AddMillisecondsToSystemTime(midnight, int64_t(i) * kSlotMinutes * 60 * 1000);
        const SYSTEMTIME converted = convert(start);
        // The converted date is dropped, so slots wrap round the day. Two hours ahead of UTC, slot
        // 138 (23:00) becomes 01:00 of the next day and sets slot 6.
        const uint32_t slot = (converted.wHour * 60u + converted.wMinute) / kSlotMinutes;
        if (slot < CDlgPopupDiagnostics_BTSK::kSlotCount) {
            result[slot] = 1;
        }
    }
    return result;
}

// The row's local ten minutes, "start - end" in the user's time format.
QString RowText(int row)
{
    // The date merely gives the arithmetic a valid start; only the times of day are formatted.
    SYSTEMTIME start;
    start.wYear = 1970;
    start.wMonth = 1;
    start.wDay = 1;
    const SYSTEMTIME from = AddMillisecondsToSystemTime(start, int64_t(row) * kSlotMinutes * 60 * 1000);
    // The end lies one second before the next row begins, so row 0 runs from 00:00:00 to 00:09:59
    // and neighbouring rows do not overlap.
    const SYSTEMTIME to = AddMillisecondsToSystemTime(from, (9 * 60 + 59) * 1000);
    return Text(FormatTextOf(u"%s - %s", FormatTimeLocale(from), FormatTimeLocale(to)));
}

} // namespace

// Touches no device: the cable is attached later and read by InitDialog.
CDlgPopupDiagnostics_BTSK::CDlgPopupDiagnostics_BTSK(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

CDlgPopupDiagnostics_BTSK::~CDlgPopupDiagnostics_BTSK() = default;

void CDlgPopupDiagnostics_BTSK::BuildControls()
{
    setWindowTitle(QStringLiteral("BlueTooth Skellet"));
    auto* layout = new QVBoxLayout(this);
    const auto label = [this](const char* text) {
        auto* l = new CLabel(this);
        l->SetTransparent(true);
        l->setText(LiteralText(QString::fromUtf8(text)));
        return l;
    };

    auto* top = new QGridLayout;
    m_battery = new QLineEdit(this);
    SetControlId(m_battery, kBatteryEdit);
    m_battery->setReadOnly(true);
    m_passkeyEdit = new QLineEdit(this);
    SetControlId(m_passkeyEdit, kPasskeyEdit);
    // A pairing secret: its digits show only while they are typed.
    m_passkeyEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    // Five characters leave room for a sign before four digits; accept checks the value itself.
    m_passkeyEdit->setMaxLength(5);
    top->addWidget(label("Battery Voltage(mv):"), 0, 0);
    top->addWidget(m_battery, 0, 1);
    top->addWidget(label("Pass Key:"), 1, 0);
    top->addWidget(m_passkeyEdit, 1, 1);
    top->setColumnStretch(2, 1);
    layout->addLayout(top);

    auto* row = new QHBoxLayout;
    auto* wake = new QGroupBox(ProgramTextString(u"Wake Schedule"), this);
    auto* wakeLayout = new QVBoxLayout(wake);
    m_slots = new CTWCheckListBox(wake);
    SetControlId(m_slots, kScheduleList);
    wakeLayout->addWidget(m_slots);
    auto* all = new QHBoxLayout;
    QPushButton* selectAll = MakeSetupButton(this, kSelectAllButton, ProgramTextString(u"Select All"));
    QPushButton* clearAll = MakeSetupButton(this, kClearAllButton, ProgramTextString(u"Clear All"));
    all->addWidget(selectAll);
    all->addWidget(clearAll);
    wakeLayout->addLayout(all);
    row->addWidget(wake, 1);

    auto* create = new QGroupBox(ProgramTextString(u"Create A Schedule"), this);
    auto* grid = new QGridLayout(create);
    m_start = new CDateTimeCtrlEx(create);
    SetControlId(m_start, kStartTime);
    m_end = new CDateTimeCtrlEx(create);
    SetControlId(m_end, kEndTime);
    for (CDateTimeCtrlEx* edit : {m_start, m_end}) {
        // The times as the rows of the list show them: the user's time format.
        edit->setDisplayFormat(PickerLocaleTimeFormat());
    }
    m_start->setTime(QTime(0, 0));
    // 1439 minutes after midnight is 23:59. Together with a start at 00:00, the default span
    // covers the whole day.
    m_end->setTime(QTime(0, 0).addSecs(1439 * 60));
    m_interval = new QComboBox(create);
    SetControlId(m_interval, kIntervalList);
    m_duration = new QComboBox(create);
    SetControlId(m_duration, kDurationList);
    QPushButton* build = MakeSetupButton(this, kCreateButton, ProgramTextString(u"Create"));
    grid->addWidget(label("Start Time:"), 0, 0);
    grid->addWidget(m_start, 0, 1);
    grid->addWidget(label("End Time:"), 1, 0);
    grid->addWidget(m_end, 1, 1);
    grid->addWidget(label("Wake Interval:"), 2, 0);
    grid->addWidget(m_interval, 2, 1);
    grid->addWidget(label("Wake Duration:"), 3, 0);
    grid->addWidget(m_duration, 3, 1);
    grid->addWidget(build, 4, 1, Qt::AlignRight);
    grid->setRowStretch(5, 1);
    row->addWidget(create);
    layout->addLayout(row, 1);

    const PopupFoot foot = AddPopupFoot(this, layout);
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupDiagnostics_BTSK::accept);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(build, &QPushButton::clicked, this, &CDlgPopupDiagnostics_BTSK::OnCreate);
    connect(selectAll, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
    // This also fires for ticks set by the program, which is why InitDialog clears the flag after
    // loading the schedule. Rows changed by Create, Select All or Clear All rightly count as
    // edited.
    connect(m_slots, &QListWidget::itemChanged, this, [this] { m_ticksEdited = true; });
}

// Returns 0 only if the device is a cable of this kind. InitDialog repeats the check, so an attach
// that failed or was left out also stops the dialog there.
uint32_t CDlgPopupDiagnostics_BTSK::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_cable = device->AsBlueToothSkellet();
    return TWSystem::CBlueToothSkellet::IsBlueToothSkellet(m_cable.get()) ? 0 : kAttachFailed;
}

// Fills the dialog once; later calls return true without reading the cable again. The flag is set
// only after the cable check, so a call that failed for want of a cable can be repeated after
// AttachDevice.
bool CDlgPopupDiagnostics_BTSK::InitDialog()
{
    if (m_initialised) {
        return true;
    }
    if (!TWSystem::CBlueToothSkellet::IsBlueToothSkellet(m_cable.get())) {
        return false;
    }
    m_initialised = true;
    m_slots->clear();
    // The rows must exist before ReadCableSettings ticks them by index.
    for (int j = 0; j < kSlotCount; ++j) {
        m_slots->AddString(RowText(j));
    }
    m_interval->clear();
    m_duration->clear();
    for (int i = 0; i < kDurationCount; ++i) {
        if (i < kIntervalCount) {
            m_interval->addItem(QString::fromUtf8(kSpans[i].text), kSpans[i].minutes);
        }
        m_duration->addItem(QString::fromUtf8(kSpans[i].text), kSpans[i].minutes);
    }
    m_interval->setCurrentIndex(0);
    m_duration->setCurrentIndex(0);
    const LongWait wait(this, ProgramTextString(u"Reading the cable's settings..."));
    ReadCableSettings();
    // The ticks the cable's schedule set are none of the user's.
    m_ticksEdited = false;
    return true;
}

// The argument is evaluated before the call, so the cable has been read by the time ExecWhenReady
// runs.
int CDlgPopupDiagnostics_BTSK::exec()
{
    return ExecWhenReady(*this, InitDialog());
}

// Called after a pass key write reported a failure. A write can take effect although its answer is
// lost, so the key is read back, and true lets accept go on as after a success. On false the user
// has been told and accept leaves the dialog open.
bool CDlgPopupDiagnostics_BTSK::PasskeyTaken(uint16_t passkey, uint32_t failure)
{
    uint16_t held = 0;
    bool lineGone = false;
    const uint32_t readBack = ReadBackAfterFailure(
        this, failure, [&] { return m_cable->ReadPasskey(held); }, lineGone);
    if (readBack == 0 && held == passkey) {
        // Moves the baseline, so another OK with the same key does not write it again.
        m_passkey = passkey;
        return true;
    }
    if (readBack == 0) {
        // The cable holds some other key than the one sent. It becomes the baseline, so the next
        // OK compares with what is really there.
        m_passkey = held;
    }
    // The edit shows the key the cable holds where that is known; else the typed one stays, to be set
    // again.
    if (readBack == 0 || IsExceptionAnswerCode(failure)) {
        // After a successful read-back m_passkey is the key just read; after an exception answer
        // it is still the former one, which the refusal left in place.
        m_passkeyEdit->setText(Text(FormatTextOf(u"%u", m_passkey)));
    }
    const QString now =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The cable's pass key is now %1.")).arg(held)
            : ReadBackFailureText(
                  failure, readBack, u"The instrument refused the new pass key: it keeps its former one.",
                  u"The cable's pass key could not be read back: whether it took the new one is "
                  u"unknown.");
    TellFailedWrite(this, ProgramTextString(u"Failed to set pass key."), failure, now, lineGone);
    return false;
}

// The schedule's counterpart of PasskeyTaken; utc is the schedule as it was sent. On true the
// baseline stays as it was, because accept goes on to close the dialog.
bool CDlgPopupDiagnostics_BTSK::ScheduleTaken(const CDynArray<uint32_t>& utc, uint32_t failure)
{
    // Compares set against clear, not the raw values: any non-zero entry is set, and a slot beyond
    // the end of a shorter array is clear. An empty schedule therefore equals one of all zeros.
    const auto same = [](const CDynArray<uint32_t>& a, const CDynArray<uint32_t>& b) {
        for (uint32_t j = 0; j < static_cast<uint32_t>(kSlotCount); ++j) {
            if ((j < a.GetCount() && a[j] != 0) != (j < b.GetCount() && b[j] != 0)) {
                return false;
            }
        }
        return true;
    };
    CDynArray<uint32_t> held;
    bool lineGone = false;
    const uint32_t readBack =
        ReadBackAfterFailure(this, failure, [&] { return m_cable->ReadScanSchedule(held); }, lineGone);
    if (readBack == 0 && same(held, utc)) {
        return true;
    }
    // The schedule goes out a word at a time: a failure part way leaves the cable with parts of both.
    QString now;
    if (readBack == 0) {
        // The cable's schedule is converted first because m_schedule is in local time. The count
        // test matters because an unread, empty m_schedule would otherwise match a cable without
        // any set slot.
        const bool former = m_schedule.GetCount() == static_cast<uint32_t>(kSlotCount) &&
                            same(ScheduleUtcToLocal(held, GetSystemTimeNow()), m_schedule);
        now = ProgramTextString(former ? u"The cable keeps its former wake schedule: the list still shows the "
                                         u"one you set."
                                       : u"The cable now holds another wake schedule than its former one or "
                                         u"the one you set: the list still shows the one you set.");
    } else {
        now = ReadBackFailureText(readBack, u"The cable's wake schedule could not be read back: whether it took "
                                            u"the new one is unknown.");
    }
    TellFailedWrite(this, ProgramTextString(u"Failed to set schedule."), failure, now, lineGone);
    return false;
}

// The three reads do not depend on each other: a failure is noted and the next read still runs.
void CDlgPopupDiagnostics_BTSK::ReadCableSettings()
{
    // A value that could not be read stays empty; one box names each with its code.
    QStringList failures;
    const auto read = [&failures](uint32_t result, const char16_t* failureText) {
        if (result != 0) {
            failures.append(ErrorMessageBoxText(ProgramTextString(failureText), result));
        }
        return result == 0;
    };
    if (read(m_cable->ReadBatteryVoltage(m_batteryVoltage), u"Failed to read battery voltage.")) {
        m_battery->setText(Text(FormatTextOf(u"%u", m_batteryVoltage)));
    }
    if (read(m_cable->ReadPasskey(m_passkey), u"Failed to read pass key.")) {
        m_passkeyEdit->setText(Text(FormatTextOf(u"%u", m_passkey)));
    } else {
        // The edit stays empty as well, and accept takes an empty edit as no change, so a key that
        // could not be read is not overwritten unasked.
        m_passkey = 0;
    }
    // Emptied before the read, because a count of zero is how accept and ScheduleTaken recognise a
    // schedule that was not read.
    m_schedule.RemoveAll();
    CDynArray<uint32_t> utc;
    if (read(m_cable->ReadScanSchedule(utc), u"Failed to read schedule.")) {
        m_schedule = ScheduleUtcToLocal(utc, GetSystemTimeNow());
        for (uint32_t j = 0; j < std::min<uint32_t>(m_schedule.GetCount(), kSlotCount); ++j) {
            m_slots->SetCheck(static_cast<int>(j), m_schedule[j] != 0);
        }
    }
    if (!failures.isEmpty()) {
        GetPromptSink().ShowBox(this, failures.join(QStringLiteral("\n\n")), kMessageBoxIconError);
    }
}

// The day selects the offset where daylight saving applies. One hour ahead of UTC, slot 6 (01:00)
// becomes local slot 12 (02:00).
CDynArray<uint32_t> CDlgPopupDiagnostics_BTSK::ScheduleUtcToLocal(const CDynArray<uint32_t>& utc,
                                                                  const SYSTEMTIME& utcDay)
{
    return ConvertSchedule(utc, utcDay, [](const SYSTEMTIME& t) { return UtcToLocalSystemTime(t, false); });
}

// The way back to the cable's form; the day must be a local one here. One hour ahead of UTC, local
// slot 0 becomes 23:00 of the day before and sets slot 138.
CDynArray<uint32_t> CDlgPopupDiagnostics_BTSK::ScheduleLocalToUtc(const CDynArray<uint32_t>& local,
                                                                  const SYSTEMTIME& localDay)
{
    return ConvertSchedule(local, localDay,
                           [](const SYSTEMTIME& t) { return LocalToUtcSystemTime(t, false); });
}

// Replaces all ticks with a regular pattern; the cable gets nothing until OK. A start after the
// end is refused before the ticks are cleared, while equal times are allowed and cover at least
// one slot.
void CDlgPopupDiagnostics_BTSK::OnCreate()
{
    const QTime start = m_start->time();
    const QTime end = m_end->time();
    if (start > end) {
        GetPromptSink().ShowBox(this, ProgramTextString(u"The start time must be prior to the end time"),
                                kMessageBoxIconError);
        return;
    }
    const int interval = m_interval->currentData().toInt();
    const int duration = m_duration->currentData().toInt();
    // The start is rounded down to its slot and the end up to the boundary after its slot. 08:15
    // gives 490 and 10:00 gives 610, so the slot that begins at 10:00 is still included.
    const int first = (start.hour() * 60 + start.minute()) / kSlotMinutes * kSlotMinutes;
    const int last = ((end.hour() * 60 + end.minute()) / kSlotMinutes + 1) * kSlotMinutes;
    SetAllTicks(false);
    // With an interval of 0 the loop below would never advance.
    if (interval <= 0) {
        return;
    }
    // A wake window is not carried past midnight.
    for (int t = first; t < last && t < kDayMinutes; t += interval) {
        for (int j = 0; j < kSlotCount; ++j) {
            const int minute = j * kSlotMinutes;
            // Ticks the rows that start inside the window. From 08:00, every hour for 20 minutes,
            // these are 08:00, 08:10, 09:00, 09:10 and so on. Only the start of a window is held
            // below the end time, so the last window may run beyond it.
            if (t <= minute && minute < t + duration) {
                m_slots->SetCheck(j, true);
            }
        }
    }
}

void CDlgPopupDiagnostics_BTSK::SetAllTicks(bool ticked)
{
    for (int j = 0; j < kSlotCount; ++j) {
        m_slots->SetCheck(j, ticked);
    }
}

// Gives the ticks the same length and local time as a schedule that was read, so accept can
// compare the two slot by slot.
CDynArray<uint32_t> CDlgPopupDiagnostics_BTSK::TickedSchedule() const
{
    CDynArray<uint32_t> local;
    local.SetSize(kSlotCount);
    for (int j = 0; j < kSlotCount; ++j) {
        local[static_cast<uint32_t>(j)] = m_slots->GetCheck(j) ? 1 : 0;
    }
    return local;
}

// Checks the pass key, then writes it, then the schedule. A failure returns before QDialog::accept
// and keeps the dialog open, but a pass key already written stays in the cable when the schedule
// then fails.
void CDlgPopupDiagnostics_BTSK::accept()
{
    const LongWait wait(this, ProgramTextString(u"Writing the cable's settings..."));
    // Starting from the held key makes an empty edit mean no change.
    uint16_t passkey = m_passkey;
    const QString text = m_passkeyEdit->text().trimmed();
    if (!text.isEmpty()) {
        // Only a whole number of 0 to 9999 is a pass key; anything else is refused before any write.
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        bool parsed = false;
        // A sign is let through: "+12" reads as 12, while "-5" is parsed and then refused as
        // negative. Text that fails the pattern leaves parsed false.
        const qlonglong value = whole.match(text).hasMatch() ? text.toLongLong(&parsed) : -1;
        if (!parsed || value < 0 || value > kMaxPasskey) {
            GetPromptSink().ShowBox(
                this, ProgramTextString(u"The pass key must be a value in the range 0-9999."), kMessageBoxOk);
            m_passkeyEdit->setFocus();
            return;
        }
        passkey = static_cast<uint16_t>(value);
    }
    bool passkeyWritten = false;
    if (passkey != m_passkey) {
        // The read-back runs only after a failed write. If it finds the new key in the cable, the
        // write counts as done.
        if (const uint32_t result = m_cable->WritePasskey(passkey);
            result != 0 && !PasskeyTaken(passkey, result)) {
            return;
        }
        passkeyWritten = true;
    }
    const CDynArray<uint32_t> local = TickedSchedule();
    // A schedule that could not be read is not known to differ from the ticks: it is written only when
    // the user set the ticks, never as the empty list the failed read left.
    const bool scheduleRead = m_schedule.GetCount() == static_cast<uint32_t>(kSlotCount);
    bool changed = !scheduleRead && m_ticksEdited;
    // Stops at the first difference. The loop must not run for an unread schedule, since
    // m_schedule then has no entries to index.
    for (uint32_t j = 0; scheduleRead && !changed && j < static_cast<uint32_t>(kSlotCount); ++j) {
        changed = (local[j] != 0) != (m_schedule[j] != 0);
    }
    if (changed) {
        // Converted only now, so that the comparison above stays in local time. The present local
        // day supplies the offset.
        CDynArray<uint32_t> utc = ScheduleLocalToUtc(local, GetLocalTimeNow());
        if (const uint32_t result = m_cable->WriteScanSchedule(utc); result != 0 && !ScheduleTaken(utc, result)) {
            return;
        }
    }
    // An OK that wrote nothing closes without a box.
    if (changed || passkeyWritten) {
        GetPromptSink().ShowBox(this, ProgramTextString(u"Skellet updated successfully"), kMessageBoxOk);
    }
    QDialog::accept();
}
