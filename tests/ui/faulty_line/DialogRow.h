#pragma once
// The rows of the table of dialogs on a faulty line: what a row is, the fixture its dialog runs in, one
// run of a row as the checks see it, and the helpers the rows share. Each group of dialogs has its rows
// in its own file; DialogsOnFaultyLineTest.cpp lists them and runs every row through every fault.

#include "setup/ProbeSetupFixture.h"

#include "controls/LongWait.h"
#include "foundation/LineClock.h"
#include "support/ShortLineTimeOuts.h"
#include "support/qt/ModalDialogDriver.h"

#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CDlgPopupSetupAnalog;

namespace dialogs_on_faulty_line {

// Named values: the fields of a dialog as it shows them, or the instrument's registers as the dialog
// would show them.
using Values = std::map<std::string, std::string>;

inline std::string Utf8(const QString& text)
{
    return text.toStdString();
}

class DialogRun;

// One dialog of the table.
struct DialogRow
{
    const char* name;
    uint16_t typeId;
    // The instrument's registers before each run (distinct values, so that a default or another
    // request's answer shows).
    std::function<void(velsim::Instrument&)> setUp;
    // What the instrument holds, by the names of the dialog's fields, as the dialog shows it.
    std::function<Values(velsim::Instrument&)> held;
    // What the user enters before OK or Finish, by field; the other fields stay as they opened.
    Values typed;
    // Opens the dialog, tells the run its fields once it is up (Opened), enters `typed` and presses
    // OK or Finish through the run (Press); a dialog still up after it is cancelled.
    std::function<void(DialogRun&)> run;
    // How a box names a field's held value, where it differs from the field (empty: the field's text).
    std::function<std::string(const std::string& field, const std::string& value)> boxForm = {};
    // The box after OK that says the instrument took what was entered, where the dialog shows one.
    std::function<std::string()> tookText = {};
    // What the instrument is made with besides its type's defaults.
    std::function<void(velsim::InstrumentDescription&)> describe = {};
    // A panel that polls: a value it could not read is marked in place (its field empty) and a lost
    // line is told by the notice to the main view, so no failure shows a box of the panel's own.
    bool polled = false;
    // The questions the dialog asks before it writes (their message ids): a box that asks one tells no
    // failure.
    std::vector<uint32_t> questions = {};
};

// The fixture: the Device Setup panel's instrument on a pseudo-terminal, short time-outs, the
// heartbeat off so that every transaction is the dialog's.
class DialogsOnFaultyLine : public WithShortLineTimeOuts<ProbeSetupTest>
{
public:
    void Connect(const DialogRow& row)
    {
        // The registers are set before the connection reads what it keeps.
        velsim::InstrumentDescription desc = Instrument(row.typeId);
        if (row.describe) {
            row.describe(desc);
        }
        ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(desc));
        if (row.setUp) {
            host.With(row.setUp);
        }
        StoreDefaultOnPty();
        // A heartbeat reading made at once, not waited for; the heartbeat is off before the dialog opens.
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        facade.RefreshHeartbeatReading();
        ASSERT_NO_FATAL_FAILURE(MakePanel());
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    void Disconnect()
    {
        panel.reset();
        facade.Disconnect();
        boxes.emplace(kMessageBoxIdOk);
    }
    Values Held(const DialogRow& row)
    {
        return host.With([&](velsim::Instrument& i) { return row.held(i); });
    }

    using ProbeSetupTest::boxes;
    using ProbeSetupTest::facade;
    using ProbeSetupTest::host;
    using ProbeSetupTest::lineClock;
    using ProbeSetupTest::memoryLine;
    using ProbeSetupTest::notifier;
    using ProbeSetupTest::panel;
    using ProbeSetupTest::Settings;
    using ProbeSetupTest::ShortenUploadTimeOuts;
    using ProbeSetupTest::WriteImage;
};

// One run of a row: the phases of the dialog (opening, the user's turn, OK), what it showed, the boxes
// of each phase and, from the instrument's side, the notice on screen at each request.
class DialogRun
{
public:
    DialogRun(DialogsOnFaultyLine& fixture, const DialogRow& row) : fixture(fixture), row(row) {}

    // The dialog (or its next page) is up: its fields as they show.
    void Opened(const Values& fields)
    {
        shown.insert(fields.begin(), fields.end());
        opened = true;
        transactionsAtOpen = fixture.host.Faults().Transactions();
        boxesAtOpen = fixture.boxes->Requests().size();
        SetPhase(kUser);
    }
    // The user presses OK or Finish; a disabled button is no press.
    void Press(QAbstractButton* button)
    {
        if (button->isEnabled()) {
            Act([button] { button->click(); });
        }
    }
    // The user's act that writes (a choice that is written at once, say).
    void Act(const std::function<void()>& act)
    {
        pressed = true;
        SetPhase(kPressing);
        act();
        SetPhase(kUser);
    }
    QString Typed(const std::string& field) const { return QString::fromStdString(row.typed.at(field)); }

    enum Phase
    {
        kOpening,
        kUser,
        kPressing,
        kDone,
        // A window of the dialog shows the wait's progress (a transfer's, an upload's): it names the wait.
        kProgress
    };
    void SetPhase(Phase phase)
    {
        std::lock_guard lock(m_mutex);
        m_phase = phase;
        m_lastUnnamed = false;
        m_unnoticedSince = LineClock::NowUs();
    }
    // A request the dialog wrote while it had waited on the line for longer than a second of line time
    // with no notice on screen; empty when there was none.
    std::string UnnamedLongWait() const
    {
        std::lock_guard lock(m_mutex);
        return m_unnamedWait;
    }
    // The watcher reads the notice as the dialog's thread writes a request, the wait for its answer next:
    // what shows then shows all through that wait, however late the instrument takes the request. Two
    // requests in a row with no notice, in one phase, make a wait without it, counted in line time from
    // the phase's start or the last request written under a notice.
    void NoteRequest()
    {
        const QString notice = LongWait::ShownOperation();
        std::lock_guard lock(m_mutex);
        const uint64_t now = LineClock::NowUs();
        const bool waiting = m_phase == kOpening || m_phase == kPressing;
        const bool unnamed = waiting && notice.isEmpty();
        if (!unnamed) {
            m_unnoticedSince = now;
        }
        const uint64_t waitedUs = now - m_unnoticedSince;
        if (unnamed && m_lastUnnamed && m_lastPhase == m_phase && waitedUs > 1'000'000 && m_unnamedWait.empty()) {
            m_unnamedWait = std::string(m_phase == kOpening ? "opening" : "OK") + ", after " +
                            std::to_string(waitedUs / 1000) + " ms";
        }
        m_lastUnnamed = unnamed;
        m_lastPhase = m_phase;
    }

    DialogsOnFaultyLine& fixture;
    const DialogRow& row;
    Values shown;
    bool opened = false;
    bool pressed = false;
    std::size_t boxesAtOpen = 0;
    uint64_t transactionsAtOpen = 0; // the instrument's count, when the dialog was last up

private:
    mutable std::mutex m_mutex;
    Phase m_phase = kOpening;
    uint64_t m_unnoticedSince = LineClock::NowUs();
    std::string m_unnamedWait;
    bool m_lastUnnamed = false;
    Phase m_lastPhase = kOpening;
};

// ---------------------------------------------------------------------------------------------------
// What the rows share.

template <class T = QWidget> T* Item(QWidget& w, int id)
{
    return FindControl<T>(&w, id);
}
inline QString EditText(QWidget& w, int id)
{
    return Item<QLineEdit>(w, id)->text();
}
inline std::string FloatText(float value, const char* format = "%g")
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
    return text;
}
// Runs a modal dialog of the type: act runs once it is up; a dialog still up after act is cancelled.
template <class Dialog> void RunModal(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    ModalDialogDriver<Dialog> driver([&](Dialog& shown) {
        act(shown);
        if (shown.isVisible()) {
            shown.reject();
        }
    });
    dialog.exec();
}

inline std::string NumberText(float value)
{
    return QString::number(value, 'g', 6).toStdString();
}

// The same text, or the same number however many digits the field gives it.
bool SameValue(const std::string& shown, const std::string& held);

// ---------------------------------------------------------------------------------------------------
// The rows, by group.

// The Device Setup page and the set-up dialogs opened from it (SetupDialogRows.cpp).
// The 4-20 mA output's scaling and switch as the rows of its dialog set them up and read them.
void SetUpAnalogOutput(velsim::Instrument& i);
Values HeldAnalogOutput(velsim::Instrument& i);
// The same as the 4-20 mA dialog shows them; a switch neither on nor off is empty.
Values ShownAnalogOutput(CDlgPopupSetupAnalog& dialog);
DialogRow AnalogRow();
DialogRow DeviceNameRow();
DialogRow SetClockRow();
DialogRow AlarmRow();
DialogRow TdsRow();
DialogRow LevelRow();
DialogRow CommunicationRow();
DialogRow DiagnosticsRow();
DialogRow SensorUnitRow();
DialogRow OxygenProbeRow();
DialogRow Sdi12Row();
DialogRow PowerManagementRow();
DialogRow DeviceSetupPageRow();

// The diagnostics of the instrument families and the Device Setup page's commands
// (DiagnosticsAndToolsRows.cpp).
DialogRow SondeDiagnosticsRow();
DialogRow OxygenProbeDiagnosticsRow();
DialogRow ControlUnitDiagnosticsRow();
DialogRow PagedDiagnosticsRow();
DialogRow SondeOlvarDiagnosticsRow();
DialogRow SondeConductivityDiagnosticsRow();
DialogRow SondePHORPDiagnosticsRow();
DialogRow BluetoothCableRow();
DialogRow ClearStatusRow();
DialogRow GoOfflineRow();

// The Home panel's readings and the dashboard's commands (HomeRows.cpp).
DialogRow HomeReadingsRow();
DialogRow DashboardSiteRow();
DialogRow DashboardSiteListRow();
DialogRow DashboardTimeSyncRow();

// The sensor set-up's other dialogs (MoreSetupRows.cpp).
DialogRow AdditionalSettingsRow();
DialogRow AdditionalSettingsSondeRow();
DialogRow SensorSentinelRow();

// The calibration wizards opened from the calibration panel (CalibrationRows.cpp).
DialogRow PressureAdjustmentRow();
DialogRow ConductivityReferenceRow();
DialogRow OlvarBarometerRow();
DialogRow CalibrationModeRow();
DialogRow PHORPCalibrationModeRow();
DialogRow OlvarCalibrationModeRow();
DialogRow CalibrationRestoreRow();
DialogRow PHORPRestoreRow();
DialogRow OlvarRestoreRow();
DialogRow PressureZeroRow();

// Logging > New and Logging > Edit, the log set-up wizard (LogWizardRows.cpp).
DialogRow LogSetupLevelRow();
DialogRow LogSetupTdsRow();
DialogRow LogEditRow();

// The Logging panel's commands on the instrument and its pop-ups (LoggingRows.cpp).
DialogRow LogStartRow();
DialogRow LogPauseRow();
DialogRow LogResumeRow();
DialogRow LogStopRow();
DialogRow LogDeleteRow();
DialogRow LogUndeleteRow();
DialogRow LogNotesRow();
DialogRow LogSummaryRow();
DialogRow LogCopyRow();
DialogRow LogPasteRow();
DialogRow LogRestartRow();
DialogRow LogResumeFromMenuRow();

// The dialogs a connection shows of itself (ConnectionRows.cpp).
DialogRow LevelReminderRow();

// The set-up dialogs' commands that act on the instrument at once (SetupCommandRows.cpp).
DialogRow AnalogHoldRow();

// The preferences that reach the connected instrument (PreferencesRows.cpp).
DialogRow PreferencesCommunicationRow();

// The My Data forms that write to the connected instrument (MyDataRows.cpp).
DialogRow MyDataSiteRow();

// The Logging panel's Download: its options, the transfer and its progress, the filing and the download
// note (DownloadRows.cpp).
DialogRow LogDownloadRow();
DialogRow LogDownloadNewDataRow();
DialogRow LogDownloadIntervalRow();

// The Device Setup page's firmware update (FirmwareRows.cpp).
DialogRow FirmwareUploadRow();

} // namespace dialogs_on_faulty_line
