// The device commands of the Device Setup panel and its firmware update.
#include "ui/setup/CDlgMain_ProbeSetup.h"

#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/HeldBoxes.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "foundation/CDeviceTime.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/ClockSetFailure.h"
#include "ui/setup/FirmwareVersionList.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr uint32_t kInvalidNameCaption = 130;
constexpr uint32_t kDateRangeText = 763;
constexpr uint32_t kSetTimeFailedText = 571;
constexpr uint32_t kSetNameFailedText = 562;
constexpr uint32_t kPollingBlocksUpdateText = 882;
constexpr uint32_t kStatusClearedText = 139;
constexpr uint32_t kClearStatusFailedText = 573;
constexpr uint32_t kGoOnlineFailedText = 451;
constexpr uint32_t kGoOfflineFailedText = 453;
// The ids of the on-page state texts, used again so that a message after a failed command names
// the state in the same words as the label.
constexpr uint32_t kOfflineStateText = 124;
constexpr uint32_t kOnlineStateText = 125;
// Must stay equal to the constant of the same name beside the page's painting code; each file has
// its own copy in an unnamed namespace.
constexpr uint32_t kStatusOfflineBit = 0x200;
constexpr uint32_t kPowerDisabledStateText = 122;
constexpr uint32_t kPowerEnabledStateText = 123;
constexpr uint32_t kPollingBlocksResetText = 761;
constexpr uint32_t kRemoteResetText = 1349;
constexpr uint32_t kActiveLogResetText = 772;
constexpr uint32_t kFactoryResetQuestion = 141;
constexpr uint32_t kPollingBlocksCommText = 881;
constexpr uint32_t kRemoteUpdateText = 1350;
constexpr uint32_t kSelectVersionText = 132;
constexpr uint32_t kDowngradeQuestion = 133;
constexpr uint32_t kSameVersionQuestion = 134;
constexpr uint32_t kUpdatedText = 135;
constexpr uint32_t kUpdateFailedText = 136;

// The device clock (UTC) takes every second of its 32-bit count; entries end with the last whole year in
// it. Made on use: the calendar the conversion needs is not set up before main.
COleDateTime EarliestClockUtc()
{
    return COleDateTime(1970, 1, 1, 0, 0, 0);
}
COleDateTime LatestClockUtc()
{
    // A 32-bit count of seconds from 1970 runs out on 2106-02-07, so 2105 is the last year that
    // fits completely.
    return COleDateTime(2105, 12, 31, 23, 59, 59);
}

// The limits hold on the instrument's clock: a display time is taken to UTC before it is compared, so
// that east of UTC the first hours of 1970-01-01 are refused rather than written as the clock's start.
bool WithinDeviceClock(const COleDateTime& displayTime)
{
    SYSTEMTIME shown{};
    if (!displayTime.IsValid() || !displayTime.GetAsSystemTime(shown)) {
        return false;
    }
    // Compared by date alone, so the whole of the last day is accepted. With a display zone of
    // UTC+2, 1970-01-01 01:00 becomes 1969-12-31 23:00 and is refused, while 02:00 becomes
    // midnight and passes.
    const COleDateTime utc(DisplayTimeToUtc(shown));
    return utc.IsValid() && utc.GetDate() >= EarliestClockUtc().GetDate() &&
           utc.GetDate() <= LatestClockUtc().GetDate();
}

// A limit of the instrument's clock as the user enters it.
CWideString DisplayLimitText(const COleDateTime& utc)
{
    // Converts in the opposite direction to WithinDeviceClock, so the limits in the message are in
    // the same time as the pickers and can be compared with what was typed.
    SYSTEMTIME time{};
    utc.GetAsSystemTime(time);
    return FormatDateTimeText(COleDateTime(UtcToDisplayTime(time)), true, false);
}

bool AnsweredYes(uint32_t textId)
{
    // Only an explicit Yes lets the caller go on; another result of the box counts as a refusal.
    return MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, textId) == kMessageBoxIdYes;
}

// Every dialog of the panel belongs to the panel's window, so that it opens centred on it.
template <class Dialog>
void RunDiagnostics(const std::shared_ptr<TWSystem::CDeviceComm>& device, QWidget* owner)
{
    Dialog dialog(owner);
    // Read as a signed number, a result with its top bit set is negative and means failure, as
    // with an HRESULT: 0x80004005 would keep the dialog from opening. Zero and positive results
    // open it.
    if (static_cast<int32_t>(dialog.AttachDevice(device)) >= 0) {
        dialog.exec();
    }
}

using DiagnosticsRunner = void (*)(const std::shared_ptr<TWSystem::CDeviceComm>&, QWidget*);
// Each row holds a pointer to one instance of RunDiagnostics. The dialogs are different classes,
// but the instances share a signature and so fit into one table.
struct DiagnosticsDialogByType
{
    uint16_t deviceType;
    DiagnosticsRunner run;
};
// Searched from the top by OpenDiagnosticsForDevice. Supporting a further device type takes one
// more row; a type without a row opens no dialog.
constexpr DiagnosticsDialogByType kDiagnostics[] = {
    {1, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},       {2, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},
    {3, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},       {4, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},
    {6, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},       {8, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},
    {9, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},       {15, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},
    {16, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},      {17, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},
    {30, RunDiagnostics<CDlgPopUpDiagnostics_Pellix>},      {5, RunDiagnostics<CDlgPopUpDiagnostics_OVR2>},
    {10, RunDiagnostics<CDlgPopUpDiagnostics_OVR2>},        {12, RunDiagnostics<CDlgPopUpDiagnostics_Zephal>},
    {19, RunDiagnostics<CDlgPopUpDiagnostics_Zephal>},      {31, RunDiagnostics<CDlgPopUpDiagnostics_Zephal>},
    {13, RunDiagnostics<CDlgPopupDiagnostics_BTSK>},        {18, RunDiagnostics<CDlgPopUpDiagnostics>},
    {0x8000, RunDiagnostics<CDlgPopUpDiagnostics_Quenby>},  {0x8001, RunDiagnostics<CDlgPopUpDiagnostics_Quenby>},
    {0x8002, RunDiagnostics<CDlgPopUpDiagnostics_Quenby>},
};

} // namespace

// Checks the typed name, writes it and leaves the treatment of a failure to ReportSetNameFailure.
// After a successful write no box appears and the field keeps what was typed.
void CDlgMain_ProbeSetup::SetDeviceName()
{
    QLineEdit* edit = FindControl<QLineEdit>(this, kNameEdit);
    const CWideString name = ToWideString(edit->text());
    // The name has to be usable as a file name. The check comes before the instrument is
    // addressed, and the typed text stays in the field to be corrected.
    if (IsValidFileName(name) == 0) {
        GetPromptSink().ShowBox(this, InvalidNameCharactersText(), kMessageBoxIconError,
                                MessageText(kInvalidNameCaption));
        edit->setFocus();
        return;
    }
    // The name the instrument held before: the connection read it, and a failed write leaves it kept.
    const QString former = ToQString(m_vesk.GetDeviceName());
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the instrument's name..."));
    // The report runs only for a nonzero result, and its return value says whether the line was
    // lost. The sequence object lives here, so it is told here and not in the report.
    if (const uint32_t result = m_vesk.SetDeviceName(name);
        result != 0 && ReportSetNameFailure(name, former, result)) {
        sequence.LineLost();
    }
}

// A failed write does not prove that the name was not stored, so the instrument is asked what it
// holds before the user is told anything.
bool CDlgMain_ProbeSetup::ReportSetNameFailure(const CWideString& name, const QString& former, uint32_t code)
{
    constexpr int kStoredNameLength = 32;
    // Cut to the 32 characters that are compared, since a longer wanted name could not equal a
    // stored one of that length.
    const QString wanted = ToQString(name).left(kStoredNameLength);
    CWideString read;
    bool lineGone = false;
    // The lambda fills read; its content counts only when readBack is 0, which is why each later
    // use tests that first.
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return m_vesk.ReadDeviceNameFromInstrument(read); }, lineGone);
    if (readBack == 0 && ToQString(read) == wanted) {
        // The instrument took the name; only its answer was lost.
        return false;
    }
    // Three outcomes lead to different sentences: another name was read back, the instrument
    // refused the write, or neither is known. Only the first can quote the name.
    const QString held =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's name is now \"%1\".")).arg(ToQString(read))
            : ReadBackFailureText(
                  code, readBack, u"The instrument refused the new name: it keeps its former name.",
                  u"The instrument's name could not be read back: whether it took the new name is unknown.");
    // The field shows the name the instrument holds where that is known; else the typed one stays, to
    // be set again.
    if (readBack == 0) {
        m_name->setText(ToQString(read));
    } else if (IsExceptionAnswerCode(code)) {
        m_name->setText(former);
    }
    TellFailedWrite(this, MessageText(kSetNameFailedText), code, held, lineGone);
    return lineGone;
}

// Takes the date from one picker and the time from the other, checks them against the range of the
// instrument's clock and writes them. There is no early return, so the pickers are released at the
// end after a refusal, a success and a failure alike.
void CDlgMain_ProbeSetup::SetDeviceClock()
{
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Setting the instrument's clock..."));
    const QDate date = m_date->date();
    const QTime time = m_time->time();
    const COleDateTime clock(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    if (!WithinDeviceClock(clock)) {
        const CWideString earliest = DisplayLimitText(EarliestClockUtc());
        const CWideString latest = DisplayLimitText(LatestClockUtc());
        MessageBoxFormat(kMessageBoxIconError, kDateRangeText, earliest.GetBuffer(), latest.GetBuffer());
        m_date->setFocus();
    } else {
        SYSTEMTIME shown{};
        clock.GetAsSystemTime(shown);
        // The instrument's clock is compared in UTC seconds, whereas SetDeviceTime is given the
        // display time as entered. Passing this converted value there instead would mix up the two
        // forms.
        const uint32_t sentUtc = CDeviceTime(DisplayTimeToUtc(shown)).GetSeconds();
        QElapsedTimer sinceSent;
        // Started before the write, so that the time spent waiting for a lost answer and on the
        // read-back is included when the clock read back is judged.
        sinceSent.start();
        if (const uint32_t result = m_vesk.SetDeviceTime(clock);
            result != 0 &&
            ReportClockSetFailure(this, m_vesk, kSetTimeFailedText, result, sentUtc, sinceSent)) {
            sequence.LineLost();
        }
    }
    // The next heartbeat shows the instrument's clock again.
    m_date->RunClock(0);
    m_time->RunClock(0);
}

// Sends the command opposite to the state last shown. If it fails, the status word is read back
// and decides whether there is anything to report.
void CDlgMain_ProbeSetup::ToggleOnline()
{
    // Copied before anything is sent: the read-back paints the page through ShowOnlineState, which
    // overwrites m_online, and the comparison below still needs the direction that was asked for.
    const bool goOffline = m_online;
    InstrumentSequence sequence(this, m_vesk,
                                ProgramTextString(goOffline ? u"Taking the instrument offline..."
                                                            : u"Putting the instrument online..."));
    uint32_t result = 0;
    QString facadeBox;
    {
        // Collects the boxes the facade raises during the command, so that its text can go into
        // the single box below. The inner block ends the holding before that box is shown.
        const HeldBoxes held;
        result = goOffline ? m_vesk.SetDeviceOffline() : m_vesk.SetDeviceOnline();
        if (!held.Texts().isEmpty()) {
            facadeBox = held.Texts().front();
        }
    }
    if (result == 0) {
        ShowOnlineState(goOffline ? 1 : 0);
        return;
    }
    // Stays 0 if the read-back fails, which would look like online; the tests of readBack below
    // keep that value from being taken for a state.
    uint32_t status = 0;
    bool lineGone = false;
    const uint32_t readBack = ReadBackStatus(result, status, lineGone);
    const bool offline = (status & kStatusOfflineBit) != 0;
    // After a request to go offline, status 0x0200 gives offline as true and matches, so nothing
    // is reported. ReadBackStatus has already painted the new state.
    if (readBack == 0 && offline == goOffline) {
        // The instrument took the command; only its answer was lost.
        return;
    }
    const QString held =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument is now %1."))
                  .arg(MessageText(offline ? kOfflineStateText : kOnlineStateText).trimmed())
            : ReadBackFailureText(readBack, u"The instrument's state could not be read back: whether it is "
                                            u"online is unknown.");
    // The facade's own text is preferred where there is one; the general message with the code is
    // the fallback.
    const QString failure =
        facadeBox.isEmpty()
            ? ErrorMessageBoxText(MessageText(goOffline ? kGoOfflineFailedText : kGoOnlineFailedText), result)
            : facadeBox;
    TellFailedWrite(this, failure, held, lineGone);
    if (lineGone) {
        sequence.LineLost();
    }
}

// Shared by the failure paths of the online, power management and clear status commands. A status
// that was read is painted at once, so page and message agree; after a failed read the page keeps
// its former state and the caller must not use status.
uint32_t CDlgMain_ProbeSetup::ReadBackStatus(uint32_t code, uint32_t& status, bool& lineGone)
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code,
        [&] { return device ? device->ReadDeviceStatusFromInstrument(status) : kServiceInvalidDeviceType; },
        lineGone);
    if (readBack == 0) {
        PaintStatusLamps(status);
    }
    return readBack;
}

// Decides the direction from the state read from the instrument just now, not from the label,
// which may be out of date or empty. The user is asked only before disabling.
void CDlgMain_ProbeSetup::TogglePowerManagement()
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    bool enabled = true;
    {
        // The block ends this sequence before the questions below, so the reading is not shown as
        // still running while the user decides.
        InstrumentSequence sequence(this, m_vesk,
                                    ProgramTextString(u"Reading the instrument's power management..."));
        const uint32_t read = device ? device->IsPowerManagementEnabled(enabled) : kServiceInvalidDeviceType;
        if (read != 0) {
            TellPowerManagementNotRead(read);
            return;
        }
    }
    auto* button = FindControl<QPushButton>(this, kPowerManagementButton);
    const bool disable = enabled;
    if (disable) {
        const QString warning = QStringLiteral(
            "Warning!!!!  Warning!!!!  Warning!!!!\nDisabling power management will cause the probe to remain "
            "powered up between measurements. This can cause excessive drain on the internal battery if "
            "external power is not supplied to the probe.\nContinue?");
        // Both questions must be answered with Yes; the second is asked only after the first was.
        // A refusal leaves here before a command is sent or the caption is changed.
        if (GetPromptSink().ShowBox(this, warning, kMessageBoxYesNo | kMessageBoxIconWarning) !=
                kMessageBoxIdYes ||
            GetPromptSink().ShowBox(this, ProgramTextString(u"Are you sure?"),
                                    kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxIdYes) {
            return;
        }
    }
    // The caption may have named the other direction or none, so it is matched to the command that
    // is about to run. A success or a status read back then sets it anew.
    button->setText(ProgramTextString(disable ? u"Disable Power Management" : u"Enable Power Management"));
    InstrumentSequence sequence(this, m_vesk,
                                ProgramTextString(disable
                                                      ? u"Turning the instrument's power management off..."
                                                      : u"Turning the instrument's power management on..."));
    // The device pointer is set here: without a device the read above yields an error code and the
    // method has returned.
    const uint32_t result = disable ? device->DisablePowerManagement() : device->EnablePowerManagement();
    if (result == 0) {
        ShowPowerManagementState(disable ? 1 : 0);
    } else if (ReportPowerManagementFailure(disable, result)) {
        sequence.LineLost();
    }
}

// Compares the state read back with the one requested. A disable request whose status has the
// disabled bit set took effect, so it returns false without a box.
bool CDlgMain_ProbeSetup::ReportPowerManagementFailure(bool disable, uint32_t code)
{
    uint32_t status = 0;
    bool lineGone = false;
    const uint32_t readBack = ReadBackStatus(code, status, lineGone);
    const bool off = (status & TWSystem::kStatusPowerManagementDisabled) != 0;
    if (readBack == 0 && off == disable) {
        // The instrument took the command; only its answer was lost.
        return false;
    }
    const QString held =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's power management is now %1."))
                  .arg(MessageText(off ? kPowerDisabledStateText : kPowerEnabledStateText).trimmed())
            : ReadBackFailureText(readBack, u"The instrument's power management could not be read back: "
                                            u"whether it took the change is unknown.");
    const QString failure =
        ErrorMessageBoxText(ProgramTextString(disable ? u"Failed to disable power management."
                                                      : u"Failed to enable power management."),
                            code);
    TellFailedWrite(this, failure, held, lineGone);
    return lineGone;
}

void CDlgMain_ProbeSetup::ClearStatus()
{
    // Checked before the sequence starts, so a running poll is neither disturbed nor followed by a
    // second box.
    if (CDlgMainHome::IsPollingRunning()) {
        MessageBoxFormat(kMessageBoxIconWarning, kPollingBlocksUpdateText);
        return;
    }
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Clearing the instrument's status..."));
    uint32_t result = 0;
    QString facadeBox;
    {
        // Same arrangement as in ToggleOnline: the facade's message is kept for the combined box,
        // and the holding ends before a box of this method is due.
        const HeldBoxes held;
        result = m_vesk.ClearDeviceStatus();
        if (!held.Texts().isEmpty()) {
            facadeBox = held.Texts().front();
        }
    }
    if (result == 0) {
        MessageBoxFormat(kMessageBoxIconInformation, kStatusClearedText);
    } else if (ReportClearStatusFailure(result, facadeBox)) {
        sequence.LineLost();
    }
}

bool CDlgMain_ProbeSetup::ReportClearStatusFailure(uint32_t code, const QString& facadeBox)
{
    uint32_t status = 0;
    bool lineGone = false;
    const uint32_t readBack = ReadBackStatus(code, status, lineGone);
    const QString lit = readBack == 0 ? LitLampNames(status) : QString();
    // Judged by the lamps alone. A status of 0x0200 counts as cleared, since being offline lights
    // no lamp, while 0x0400 still lights one and is reported.
    if (readBack == 0 && lit.isEmpty()) {
        // The instrument cleared its status; only its answer was lost.
        MessageBoxFormat(kMessageBoxIconInformation, kStatusClearedText);
        return false;
    }
    const QString held =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's status still lights: %1.")).arg(lit)
            : ReadBackFailureText(readBack, u"The instrument's status could not be read back: whether it was "
                                            u"cleared is unknown.");
    const QString failure =
        facadeBox.isEmpty() ? ErrorMessageBoxText(MessageText(kClearStatusFailedText), code) : facadeBox;
    TellFailedWrite(this, failure, held, lineGone);
    return lineGone;
}

// Works through its refusals first and asks for confirmation last, so the user is not asked about
// a reset that would then be turned down. What goes wrong after a successful restore is gathered
// in one text and told in one box.
void CDlgMain_ProbeSetup::FactoryReset()
{
    if (CDlgMainHome::IsPollingRunning()) {
        MessageBoxFormat(kMessageBoxIconInformation, kPollingBlocksResetText);
        return;
    }
    if (IsRemoteConnection()) {
        MessageBoxFormat(kMessageBoxIconInformation, kRemoteResetText);
        return;
    }
    // The log check applies only to a ready device outside the Quenby types; a device that is not
    // ready passes it and goes on to the confirmation.
    if (m_vesk.IsDeviceReady() && !IsQuenbyDeviceType(m_deviceTypeId) && IsLogActive()) {
        MessageBoxFormat(kMessageBoxIconInformation, kActiveLogResetText);
        return;
    }
    if (MessageBoxFormat(kMessageBoxOkCancel | kMessageBoxIconQuestion, kFactoryResetQuestion) != kMessageBoxIdOk) {
        return;
    }
    // Declared outside the block because the report comes after the sequence and the held boxes
    // have ended; shown inside, the final box would itself be held.
    QString followUp;
    {
        InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Restoring the factory defaults..."));
        // A failure has been reported by the facade, with its code and where the instrument was found.
        if (m_vesk.RestoreFactoryDefaults() != 0) {
            return;
        }
        // The instrument answers only at the address and line settings the restore set: the stored
        // connection follows, so that the next connect finds it.
        m_settings.SaveConnection2(m_vesk.GetCurrentConnection());
        // Noted without leaving, since the reset itself has succeeded. This first failure takes
        // precedence over one from the page refresh below, which is tried in either case.
        if (const uint32_t failure = m_vesk.RestoreFollowUpFailure(); failure != 0) {
            followUp =
                ErrorMessageBoxText(ProgramTextString(u"Unable to read the instrument's settings."), failure);
        }
        // RefreshDeviceSetupPage shows its own box when it fails. Holding it here turns it into a
        // part of the reset report.
        const HeldBoxes held;
        RefreshDeviceSetupPage();
        if (followUp.isEmpty() && !held.Texts().isEmpty()) {
            followUp = held.Texts().front();
        }
    }
    ReportFactoryReset(followUp);
}

void CDlgMain_ProbeSetup::ReportFactoryReset(const QString& followUpFailure)
{
    // Read at this point so that the message gives the address in use after the restore, not the
    // one before it.
    const CConnectionParams now = m_vesk.GetCurrentConnection();
    const char16_t* form =
        now.connectionMethod == kConnectionSerial
            ? u"The instrument has restored its factory defaults. The program now talks to it "
              u"at address %1, 19200 baud, 8 data bits, even parity, 1 stop bit, Modbus-RTU."
            : u"The instrument has restored its factory defaults. The program now talks to it "
              u"at address %1.";
    QString text = QString::fromUtf16(ProgramText(form)).arg(now.deviceAddress);
    // A failed read after the reset lowers the message from information to a warning, but does not
    // turn it into a failure of the reset.
    if (!followUpFailure.isEmpty()) {
        text += QStringLiteral("\n\n") +
                QString::fromUtf16(ProgramText(u"Reading the instrument after the reset failed: the page may "
                                               u"still show some of its former settings.")) +
                QStringLiteral("\n") + followUpFailure;
    }
    GetPromptSink().ShowBox(this, text,
                            followUpFailure.isEmpty() ? kMessageBoxIconInformation : kMessageBoxIconWarning);
}

// Refused while polling runs, a check that the other three set-up commands do not make. This
// dialog alone is also given the settings object.
void CDlgMain_ProbeSetup::OpenModbusSetup()
{
    if (CDlgMainHome::IsPollingRunning()) {
        MessageBoxFormat(kMessageBoxIconWarning, kPollingBlocksCommText);
        return;
    }
    CDlgPopupDeviceCommunicationSettings(m_vesk, m_settings, this).exec();
}

void CDlgMain_ProbeSetup::OpenAlarmSetup()
{
    // The count of sensors is not checked here; the page refresh disables the button when there
    // are none, so another caller has to look after that itself.
    CDlgPopupSetupAlarmConfiguration(m_vesk, this).exec();
}

void CDlgMain_ProbeSetup::OpenAnalogSetup()
{
    // The dialog reads the instrument under the wait cursor and ends it before it shows.
    CDlgPopupSetupAnalog(m_vesk, this).exec();
}

void CDlgMain_ProbeSetup::OpenSdi12Setup()
{
    // The dialog reads the instrument under the wait cursor and ends it before it shows.
    CDlgPopupSetupSDI12(m_vesk, this).exec();
}

// Asks the facade for the type at the moment of the click and runs the first matching row, passing
// the shared device on to the dialog.
void CDlgMain_ProbeSetup::OpenDiagnosticsForDevice()
{
    const uint16_t type = m_vesk.GetDeviceType();
    for (const DiagnosticsDialogByType& row : kDiagnostics) {
        if (row.deviceType == type) {
            row.run(m_vesk.GetDevice(), this);
            return;
        }
    }
}

// Checks the conditions, asks about a step back or a repeat, uploads the image and then connects
// again, because the facts read from the former firmware no longer hold. Heartbeat polling is off
// from the upload on and resumes after a failure that left the firmware running as before, or once
// the reconnected page is up.
void CDlgMain_ProbeSetup::UpdateDeviceFirmware()
{
    if (m_noFirmwareImage) {
        return;
    }
    if (CDlgMainHome::IsPollingRunning()) {
        MessageBoxFormat(kMessageBoxIconWarning, kPollingBlocksUpdateText);
        return;
    }
    if (IsRemoteConnection()) {
        MessageBoxFormat(kMessageBoxIconWarning, kRemoteUpdateText);
        return;
    }
    const CFirmwareFileInformation_s* image = SelectedFirmwareImage(*m_firmwareList);
    if (m_firmwareList->GetSelectedText().trimmed().isEmpty() || !image) {
        MessageBoxFormat(kMessageBoxIconError, kSelectVersionText);
        m_firmwareList->setFocus();
        return;
    }
    const uint32_t current = m_vesk.GetFirmwareVersionNumber();
    // With 2.15 installed (215), an image of 210 asks the downgrade question and one of 215 the
    // same-version question; 220 goes ahead without either. Both conditions cannot hold at once,
    // so at most one question appears.
    if (current > image->firmwareVersion && !AnsweredYes(kDowngradeQuestion)) {
        return;
    }
    if (current == image->firmwareVersion && !AnsweredYes(kSameVersionQuestion)) {
        return;
    }
    QString path;
    // Without a path to the image file there is nothing to send, and the instrument has not been
    // touched yet.
    if (!FirmwareImagePath(&m_settings, *image, path)) {
        return;
    }
    // Created outside the block below because it is still asked afterwards whether it has shown
    // the failure.
    CDlgFirmwareUploadProgressDisplay upload(m_vesk, path, this);
    int uploaded = QDialog::Rejected;
    {
        const WaitCursor wait;
        // Stopped before the dialog runs, so that no heartbeat request falls between the upload's
        // own exchanges.
        m_vesk.EnableHeartbeatPolling(false);
        uploaded = upload.exec();
    }
    IMainView* view = GetMainView();
    if (uploaded != QDialog::Accepted) {
        // One box per failure: the services' own, with its code, when they have shown one.
        if (!upload.FailureShown()) {
            MessageBoxFormat(kMessageBoxIconInformation, kUpdateFailedText);
        }
        // Disconnecting needs the main view. Without one, or when the instrument still runs the
        // firmware it was connected with, the connection is kept and polling resumes.
        if (!m_vesk.FirmwareRunsAsConnected() && view) {
            // The instrument is left in its boot code, runs another firmware or did not say what it
            // runs: the panel shows no stale state of it. The box has said so; the boot code's recovery
            // is offered at the next connect.
            const WaitCursor wait;
            view->Disconnect();
            return;
        }
        m_vesk.EnableHeartbeatPolling(true);
        return;
    }
    bool reconnected = false;
    {
        const LongWait wait(this, ProgramTextString(u"Connecting to the instrument again..."));
        // Without a main view reconnected stays false and the method ends below. The later use of
        // view therefore needs no test of its own.
        if (view) {
            view->Disconnect();
            reconnected = view->OnConnect();
        }
    }
    if (!reconnected) {
        if (view) {
            // Brings the main view back to a disconnected state after a connect that did not
            // succeed, instead of leaving the page as if an instrument were there.
            view->Disconnect();
        }
        return;
    }
    // The connect command shows Home: the user goes on where the update started, the page read anew.
    if (!view->SwitchMainPanel(kDeviceSetupPanelIndex)) {
        RefreshDeviceSetupPage();
    }
    // Resumed after the page has been read, so the two do not compete for the line. The version is
    // then drawn again, and the box comes last, over a page that already shows the new firmware.
    m_vesk.EnableHeartbeatPolling(true);
    ShowFirmwareVersion();
    MessageBoxFormat(kMessageBoxIconInformation, kUpdatedText);
}
