// Every dialog, wizard and panel command that fills itself from the instrument or writes to it, on a
// faulty line: one row a dialog, each row run through the same faults from each transaction of its
// sequence, and checked against the test instrument's registers. A field shows what the instrument
// holds or stays empty while one box says so; nothing unread is written; a box names what the line did
// and what the instrument now holds, or says this is unknown only where the line gave nothing to read
// back; a wait of more than about a second shows the notice that names it.
//
// A dialog added later joins with one row of kRows.
#include "setup/ProbeSetupFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/LongWait.h"
#include "support/LineAtBoxes.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "ModelTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace dialogs_on_faulty_line {

// Named values: the fields of a dialog as it shows them, or the instrument's registers as the dialog
// would show them.
using Values = std::map<std::string, std::string>;

std::string Utf8(const QString& text)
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
};

// What the test instrument's line does.
struct Fault
{
    const char* name;
    const char* plan; // the fault plan's syntax, counted from the faulted transaction
    enum Kind
    {
        Silent,
        Late,
        Garbled,
        Busy,
        Refused
    } kind;
};

constexpr Fault kFaults[] = {
    {"SilenceLasting", "silence", Fault::Silent},
    {"SilenceOnce", "silence,times=1", Fault::Silent},
    {"SilenceTwice", "silence,times=2", Fault::Silent},
    {"SilenceFourTimes", "silence,times=4", Fault::Silent},
    {"LateLasting", "delay:250", Fault::Late},
    {"LateOnce", "delay:250,times=1", Fault::Late},
    {"CutAnswer", "drop:3,times=1", Fault::Garbled},
    {"BadCrc", "badcrc,times=1", Fault::Garbled},
    {"Busy", "busy", Fault::Busy},
    {"ExceptionLasting", "exception:4", Fault::Refused},
    {"ExceptionOnce", "exception:4,times=1", Fault::Refused},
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
        ASSERT_NO_FATAL_FAILURE(StartOnPty(desc));
        if (row.setUp) {
            host.With(row.setUp);
        }
        StoreDefaultOnPty();
        ASSERT_NO_FATAL_FAILURE(ConnectAndMakePanel());
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    void Disconnect()
    {
        panel.reset();
        facade.Disconnect();
        server.Stop();
        boxes.emplace(kMessageBoxIdOk);
    }
    Values Held(const DialogRow& row)
    {
        return host.With([&](velsim::Instrument& i) { return row.held(i); });
    }

    using ProbeSetupTest::boxes;
    using ProbeSetupTest::facade;
    using ProbeSetupTest::host;
    using ProbeSetupTest::panel;
    using ProbeSetupTest::Settings;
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
        kDone
    };
    void SetPhase(Phase phase)
    {
        std::lock_guard lock(m_mutex);
        m_phase = phase;
        m_lastUnnamed = false;
        m_phaseStart = std::chrono::steady_clock::now();
    }
    // A request the instrument received while the dialog waited on the line for longer than a second
    // with no notice on screen; empty when there was none.
    std::string UnnamedLongWait() const
    {
        std::lock_guard lock(m_mutex);
        return m_unnamedWait;
    }
    // The watcher reads the notice just after a request came, when the dialog may have ended the wait
    // it made it in: only two requests in a row with no notice, in one phase, make a wait without it.
    void NoteRequest()
    {
        const QString notice = LongWait::ShownOperation();
        std::lock_guard lock(m_mutex);
        const auto waited = std::chrono::steady_clock::now() - m_phaseStart;
        const bool waiting = m_phase == kOpening || m_phase == kPressing;
        const bool unnamed = waiting && notice.isEmpty();
        if (unnamed && m_lastUnnamed && m_lastPhase == m_phase && waited > std::chrono::seconds(1) &&
            m_unnamedWait.empty()) {
            m_unnamedWait =
                std::string(m_phase == kOpening ? "opening" : "OK") + ", after " +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) + " ms";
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
    std::chrono::steady_clock::time_point m_phaseStart = std::chrono::steady_clock::now();
    std::string m_unnamedWait;
    bool m_lastUnnamed = false;
    Phase m_lastPhase = kOpening;
};

// Watches the instrument's requests while it lives, noting each on the run.
class RequestWatcher
{
public:
    RequestWatcher(velsim::InstrumentHost& host, DialogRun& run)
        : m_thread([this, &host, &run] {
              uint64_t seen = host.Frames();
              while (!m_stop) {
                  if (host.WaitForFrames(seen + 1, std::chrono::milliseconds(20))) {
                      seen = host.Frames();
                      run.NoteRequest();
                  }
              }
          })
    {
    }
    ~RequestWatcher()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// ---------------------------------------------------------------------------------------------------
// The rows.

template <class T = QWidget> T* Item(QWidget& w, int id)
{
    return FindControl<T>(&w, id);
}
QString EditText(QWidget& w, int id)
{
    return Item<QLineEdit>(w, id)->text();
}
std::string FloatText(float value, const char* format = "%g")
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

// The 4-20 mA output: its scaling and switch.
constexpr uint16_t kAnalogFullScale = 49503;
constexpr uint16_t kAnalogZeroScale = 49505;
constexpr uint16_t kAnalogDisabled = 49507;

DialogRow AnalogRow()
{
    using Analog = CDlgPopupSetupAnalog;
    return {"AnalogOutput",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kAnalogFullScale, 80.25f);
                i.Bank().SetF32(kAnalogZeroScale, 4.5f);
                i.Bank().Set(kAnalogDisabled, 1);
            },
            [](velsim::Instrument& i) {
                const uint16_t disabled = i.Bank().Get(kAnalogDisabled);
                return Values{{"full scale", FloatText(i.Bank().GetF32(kAnalogFullScale))},
                              {"zero scale", FloatText(i.Bank().GetF32(kAnalogZeroScale))},
                              {"output", disabled != 0 ? "off" : "on"}};
            },
            {{"full scale", "33"}},
            [](DialogRun& run) {
                Analog dialog(run.fixture.facade);
                RunModal<Analog>(dialog, [&](Analog& d) {
                    const bool on = Item<QRadioButton>(d, Analog::kEnableOutput)->isChecked();
                    const bool off = Item<QRadioButton>(d, Analog::kDisableOutput)->isChecked();
                    run.Opened({{"full scale", Utf8(EditText(d, Analog::kFullScaleEdit))},
                                {"zero scale", Utf8(EditText(d, Analog::kZeroScaleEdit))},
                                {"output", on    ? "on"
                                           : off ? "off"
                                                 : ""}});
                    Item<QLineEdit>(d, Analog::kFullScaleEdit)->setText(run.Typed("full scale"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            }};
}

// The device name on the Device Setup page and its Set Name.
constexpr uint16_t kDeviceNameRegister = 49019;

DialogRow DeviceNameRow()
{
    using Panel = CDlgMain_ProbeSetup;
    return {
        "DeviceName",
        1,
        [](velsim::Instrument& i) { i.Bank().SetText(kDeviceNameRegister, u"Well 12", 32); },
        [](velsim::Instrument& i) {
            return Values{
                {"name", QString::fromStdU16String(i.Bank().GetText(kDeviceNameRegister, 32)).toStdString()}};
        },
        {{"name", "Well 7"}},
        [](DialogRun& run) {
            Panel& panel = *run.fixture.panel;
            panel.RefreshDeviceSetupPage();
            run.Opened({{"name", Utf8(EditText(panel, Panel::kNameEdit))}});
            Item<QLineEdit>(panel, Panel::kNameEdit)->setText(run.Typed("name"));
            run.Press(Item<QAbstractButton>(panel, Panel::kSetNameButton));
        }};
}

// The TDS factor set-up of a sonde with a conductivity sensor.
constexpr uint16_t kTdsFactorRegister = 40152;

uint16_t TdsFactorRegister(velsim::Instrument& i, uint16_t typeId)
{
    return velsim::FamilyOf(typeId) == velsim::Family::Gravlock
               ? static_cast<uint16_t>(i.Sensors().BaseOf(2) + kTdsFactorRegister - 40001)
               : kTdsFactorRegister;
}

DialogRow TdsRow()
{
    using Wizard = CDlgWizardTdsSetupBase;
    return {"TdsFactor",
            5,
            [](velsim::Instrument& i) { i.Bank().SetF32(TdsFactorRegister(i, 5), 0.8f); },
            [](velsim::Instrument& i) {
                return Values{{"factor", FloatText(i.Bank().GetF32(TdsFactorRegister(i, 5)), "%.3f")}};
            },
            {{"factor", "0.720"}},
            [](DialogRun& run) {
                Wizard wizard(run.fixture.facade);
                RunModal<Wizard>(wizard, [&](Wizard& w) {
                    run.Opened({{"factor", Utf8(EditText(w, CDlgPopupSensorSetup_TDS::kFactorEdit))}});
                    Item<QLineEdit>(w, CDlgPopupSensorSetup_TDS::kFactorEdit)->setText(run.Typed("factor"));
                    run.Press(Item<QAbstractButton>(w, Wizard::kFinishButton));
                });
            }};
}

// The level set-up wizard of a level logger: mode, reference and gravity pages, Finish.
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kGravityRegister = 40100;
constexpr uint16_t kReferenceRegister = 40104;

std::string NumberText(float value)
{
    return QString::number(value, 'g', 6).toStdString();
}

DialogRow LevelRow()
{
    using Wizard = CDlgWizardLevelSetupBase;
    using ModePage = CDlgWizardLevelSetupMeasurementMode;
    using GravityPage = CDlgWizardLevelSetupConversionType;
    using ReferencePage = CDlgWizardLevelSetupLevelReference;
    return {"LevelSetup",
            1,
            [](velsim::Instrument& i) {
                i.Bank().Set(kLevelModeRegister, 4);
                i.Sensors().SetLevelParameterId(1, 4);
                i.Bank().SetF32(kGravityRegister, 1.012f);
                i.Bank().SetF32(kReferenceRegister, 1.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"mode", std::to_string(i.Bank().Get(kLevelModeRegister))},
                              {"gravity", NumberText(i.Bank().GetF32(kGravityRegister))},
                              {"reference", NumberText(i.Bank().GetF32(kReferenceRegister))}};
            },
            {{"reference", "2.25"}},
            [](DialogRun& run) {
                Wizard wizard(run.fixture.facade);
                RunModal<Wizard>(wizard, [&](Wizard& w) {
                    const uint16_t mode = ModePage::GetSelectedMode(&w.ModePage());
                    run.Opened({{"mode", mode != 0 ? std::to_string(mode) : ""}});
                    auto* next = Item<QAbstractButton>(w, Wizard::kNextButton);
                    if (!next->isEnabled()) {
                        return;
                    }
                    next->click();
                    if (w.GetStep() == Wizard::kReferenceStep) {
                        run.Opened({{"reference",
                                     Utf8(EditText(w.ReferencePage(), ReferencePage::kReferenceEdit))}});
                        Item<QLineEdit>(w.ReferencePage(), ReferencePage::kReferenceEdit)
                            ->setText(run.Typed("reference"));
                        if (!next->isEnabled()) {
                            return;
                        }
                        next->click();
                    }
                    if (w.GetStep() != Wizard::kGravityStep) {
                        return;
                    }
                    run.Opened({{"gravity", Utf8(EditText(w.GravityPage(), GravityPage::kGravityEdit))}});
                    run.Press(Item<QAbstractButton>(w, Wizard::kFinishButton));
                });
            },
            [](const std::string&, const std::string& value) { return value; }};
}

// Alarm Setup of a level logger's sensor: its high alarm, set point and reset.
uint16_t AlarmRegister(velsim::Instrument& i, uint16_t offset)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(1) + offset);
}

DialogRow AlarmRow()
{
    using Alarm = CDlgPopupSetupAlarmConfiguration;
    const Alarm::SideControls high = Alarm::kSides[Alarm::kHighAlarm];
    const Alarm::SideControls lowWarning = Alarm::kSides[Alarm::kLowWarning];
    return {"AlarmSetup",
            1,
            [](velsim::Instrument& i) {
                i.Bank().Set(AlarmRegister(i, 20), 1);
                i.Bank().SetF32(AlarmRegister(i, 21), 25.5f);
                i.Bank().SetF32(AlarmRegister(i, 23), 24.5f);
            },
            [](velsim::Instrument& i) {
                const uint16_t enabled = i.Bank().Get(AlarmRegister(i, 20));
                return Values{{"high alarm", (enabled & 1) != 0 ? "on" : "off"},
                              {"high alarm set point", NumberText(i.Bank().GetF32(AlarmRegister(i, 21)))},
                              {"high alarm reset", NumberText(i.Bank().GetF32(AlarmRegister(i, 23)))},
                              {"low warning", (enabled & 4) != 0 ? "on" : "off"}};
            },
            {{"high alarm set point", "30"}},
            [high, lowWarning](DialogRun& run) {
                Alarm dialog(run.fixture.facade);
                RunModal<Alarm>(dialog, [&](Alarm& d) {
                    auto side = [&](const Alarm::SideControls& c) {
                        return Item<QCheckBox>(d, c.enableBox)->isChecked() ? "on" : "off";
                    };
                    run.Opened({{"high alarm", side(high)},
                                {"high alarm set point", Utf8(EditText(d, high.setPointEdit))},
                                {"high alarm reset", Utf8(EditText(d, high.resetEdit))},
                                {"low warning", side(lowWarning)}});
                    Item<QLineEdit>(d, high.setPointEdit)->setText(run.Typed("high alarm set point"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            }};
}

// Set Clock of the Device Setup page: the year the user sets.
DialogRow SetClockRow()
{
    using Panel = CDlgMain_ProbeSetup;
    return {"SetClock",
            1,
            {},
            [](velsim::Instrument& i) {
                const int year = CDeviceTime(i.DeviceNow().seconds, 0).ToSystemTime().wYear;
                return Values{{"year", std::to_string(year)}};
            },
            {{"year", "2031"}},
            [](DialogRun& run) {
                Panel& panel = *run.fixture.panel;
                run.Opened({});
                Item<CDateTimeCtrlEx>(panel, Panel::kDatePicker)->setDate(QDate(2031, 6, 1));
                run.Press(Item<QAbstractButton>(panel, Panel::kSetClockButton));
            }};
}

// The instrument's communication settings: its end-of-message and end-of-sequence time-outs; the user
// answers Yes to writing them and to keeping them for the connection.
constexpr uint16_t kEomRegister = 49202;
constexpr uint16_t kEosRegister = 49203;

DialogRow CommunicationRow()
{
    using Dialog = CDlgPopupDeviceCommunicationSettings;
    return {"CommunicationSettings",
            1,
            [](velsim::Instrument& i) {
                i.Bank().Set(kEomRegister, 1500);
                i.Bank().Set(kEosRegister, 6000);
            },
            [](velsim::Instrument& i) {
                return Values{{"eom", std::to_string(i.Bank().Get(kEomRegister))},
                              {"eos", std::to_string(i.Bank().Get(kEosRegister))}};
            },
            {{"eom", "2000"}},
            [](DialogRun& run) {
                run.fixture.boxes->SetAnswer(kMessageBoxIdYes);
                Dialog dialog(run.fixture.facade, run.fixture.Settings());
                RunModal<Dialog>(dialog, [&](Dialog& d) {
                    run.Opened({{"eom", Utf8(EditText(d, Dialog::kEomEdit))},
                                {"eos", Utf8(EditText(d, Dialog::kEosEdit))}});
                    Item<QLineEdit>(d, Dialog::kEomEdit)->setText(run.Typed("eom"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            }};
}

// The level logger's diagnostics, opened from the Device Setup page: its gravity and level reference.
DialogRow DiagnosticsRow()
{
    using Diagnostics = CDlgPopUpDiagnostics_Pellix;
    return {"Diagnostics",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kGravityRegister, 1.012f);
                i.Bank().SetF32(kReferenceRegister, 1.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"gravity", NumberText(i.Bank().GetF32(kGravityRegister))},
                              {"reference", NumberText(i.Bank().GetF32(kReferenceRegister))}};
            },
            {},
            [](DialogRun& run) {
                ModalDialogDriver<Diagnostics> driver([&](Diagnostics& d) {
                    run.Opened({{"gravity", Utf8(EditText(d, Diagnostics::kSpecificGravityEdit))},
                                {"reference", Utf8(EditText(d, Diagnostics::kLevelReferenceEdit))}});
                    d.reject();
                });
                run.fixture.panel->OpenDiagnosticsForDevice();
            }};
}

// Sensor set-up of the level logger's pressure: a unit chosen is written at once.
constexpr uint16_t kPressureBlock = 43000 + 37;

DialogRow SensorUnitRow()
{
    using Setup = CDlgPopupSensorSetup;
    return {"SensorUnit",
            1,
            [](velsim::Instrument& i) {
                // The pressure may also be given in kPa (19) besides psi (17).
                i.Bank().Set(kPressureBlock + 7, 0x0005);
            },
            [](velsim::Instrument& i) {
                return Values{{"unit", std::to_string(i.Bank().Get(kPressureBlock + 3))}};
            },
            {{"unit", "19"}},
            [](DialogRun& run) {
                Setup dialog(run.fixture.facade);
                dialog.SetPortNumber(1);
                dialog.show();
                auto* units = Item<CComboBoxExt>(dialog, Setup::kUnitCombo);
                const intptr_t unit = units->currentIndex() >= 0 ? units->GetSelectedItemData() : 0;
                run.Opened({{"unit", unit > 0 ? std::to_string(unit) : ""}});
                const int index = units->findData(QVariant::fromValue<qlonglong>(19));
                if (index < 0 || !units->isEnabled()) {
                    return;
                }
                run.Act([&] {
                    units->setCurrentIndex(index);
                    emit units->activated(index);
                });
            },
            {},
            [] { return LoadMessageText(Setup::kUnitSetText).ToUtf8(); }};
}

// The optical DO probe's set-up: its default salinity and barometric pressure.
DialogRow OxygenProbeRow()
{
    using Setup = CDlgPopup_SensorSetup_Zephal;
    return {"OxygenProbeSetup",
            12,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(Setup::kDefaultSalinityRegister, 11.0f);
                i.Bank().SetF32(Setup::kDefaultBarometricRegister, 990.0f);
            },
            [](velsim::Instrument& i) {
                return Values{{"salinity", NumberText(i.Bank().GetF32(Setup::kDefaultSalinityRegister))},
                              {"barometric", NumberText(i.Bank().GetF32(Setup::kDefaultBarometricRegister))}};
            },
            {{"barometric", "980"}},
            [](DialogRun& run) {
                Setup dialog(run.fixture.facade);
                RunModal<Setup>(dialog, [&](Setup& d) {
                    run.Opened({{"salinity", Utf8(EditText(d, Setup::kSalinityEdit))},
                                {"barometric", Utf8(EditText(d, Setup::kBarometricEdit))}});
                    Item<QLineEdit>(d, Setup::kBarometricEdit)->setText(run.Typed("barometric"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            }};
}

// The SDI-12 set-up: the instrument's address and its outputs, depth and temperature of port 1; the
// user gives another address.
DialogRow Sdi12Row()
{
    using Sdi12 = CDlgPopupSetupSDI12;
    return {"Sdi12Setup",
            1,
            {},
            [](velsim::Instrument& i) {
                return Values{{"address", QString(QChar(i.Sdi12Address())).toStdString()},
                              {"outputs", std::to_string(i.Sdi12Pairs().size())}};
            },
            {{"address", "5"}},
            [](DialogRun& run) {
                Sdi12 dialog(run.fixture.facade);
                RunModal<Sdi12>(dialog, [&](Sdi12& d) {
                    const int outputs = Item<QListWidget>(d, Sdi12::kOutputList)->count();
                    const QString address = EditText(d, Sdi12::kAddressEdit);
                    // An unread set-up shows neither an address nor outputs.
                    run.Opened(
                        {{"address", Utf8(address)},
                         {"outputs", address.isEmpty() && outputs == 0 ? "" : std::to_string(outputs)}});
                    Item<QLineEdit>(d, Sdi12::kAddressEdit)->setText(run.Typed("address"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            },
            {},
            {},
            [](velsim::InstrumentDescription& desc) {
                desc.device.sdi12Pairs = {{1, 1}, {1, 3}};
            }};
}

const std::vector<DialogRow>& Rows()
{
    static const std::vector<DialogRow> rows = {
        AnalogRow(),        DeviceNameRow(),  SetClockRow(),   AlarmRow(),       TdsRow(),  LevelRow(),
        CommunicationRow(), DiagnosticsRow(), SensorUnitRow(), OxygenProbeRow(), Sdi12Row()};
    return rows;
}

// ---------------------------------------------------------------------------------------------------
// The checks.

// The same text, or the same number however many digits the field gives it.
bool SameValue(const std::string& shown, const std::string& held)
{
    if (shown == held) {
        return true;
    }
    bool shownIsNumber = false;
    bool heldIsNumber = false;
    const double a = QString::fromStdString(shown).toDouble(&shownIsNumber);
    const double b = QString::fromStdString(held).toDouble(&heldIsNumber);
    return shownIsNumber && heldIsNumber && std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(b));
}

// The codes of a box's "Error: XXXXXXXX" lines.
std::vector<uint32_t> BoxCodes(const std::string& box)
{
    std::vector<uint32_t> codes;
    static const std::regex code("Error: ([0-9A-Fa-f]{8})");
    for (auto it = std::sregex_iterator(box.begin(), box.end(), code); it != std::sregex_iterator(); ++it) {
        codes.push_back(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    }
    return codes;
}
const std::string kReadBackRefused = "The instrument refused the read-back of what it now holds.";
const std::string kRefusedKeepsFormer = "The instrument refused the new ";

bool IsRefusalCode(uint32_t code)
{
    return code > 0x81010000 && code <= 0x810100FF;
}

struct Case
{
    std::size_t row;
    std::size_t fault;
};
std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (std::size_t r = 0; r < Rows().size(); ++r) {
        for (std::size_t f = 0; f < std::size(kFaults); ++f) {
            cases.push_back({r, f});
        }
    }
    return cases;
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << Rows()[c.row].name << " " << kFaults[c.fault].name;
}

class DialogsOnFaultyLineTable : public DialogsOnFaultyLine, public testing::WithParamInterface<Case>
{
protected:
    struct Count
    {
        uint64_t opening = 0; // the transactions before the dialog was up
        uint64_t all = 0;
    };
    // One run of the row with the fault from the transaction on (none: a clean run); its transactions.
    Count RunRow(const DialogRow& row, const Fault* fault, uint64_t transaction)
    {
        SCOPED_TRACE(fault ? std::string(fault->plan) + " from transaction " + std::to_string(transaction)
                           : std::string("no fault"));
        Connect(row);
        if (HasFatalFailure()) {
            return {};
        }
        const Values before = Held(row);
        const uint64_t first = host.Faults().Transactions();
        if (fault) {
            velsim::FaultRule rule;
            std::string error;
            EXPECT_TRUE(velsim::FaultPlan::Parse(fault->plan, rule, error)) << error;
            rule.from = first + transaction;
            host.Faults().Add(rule);
        }
        DialogRun run(*this, row);
        std::vector<bool> silentAtBoxes;
        {
            LineAtBoxes<RecordingMessageSink> line(*boxes, host.Faults(), ShortLineTimeOuts::kTimeOutMs);
            RequestWatcher watcher(host, run);
            row.run(run);
            run.SetPhase(DialogRun::kDone);
            silentAtBoxes = line.SilentAtBoxes();
        }
        host.Faults().Clear();
        if (fault && fault->kind == Fault::Late) {
            // The late answers arrive and are dropped before the registers are read.
            QTest::qWait(static_cast<int>(3 * ShortLineTimeOuts::kTimeOutMs));
        }
        const uint64_t transactions = host.Faults().Transactions() - first;
        const Values after = Held(row);
        const std::vector<std::string> all = BoxTexts();
        Check(row, fault, run, before, after, all, silentAtBoxes);
        Disconnect();
        return {run.transactionsAtOpen - first, transactions};
    }

    void Check(const DialogRow& row, const Fault* fault, const DialogRun& run, const Values& before,
               const Values& after, const std::vector<std::string>& all, const std::vector<bool>& silent)
    {
        auto boxText = [&](std::size_t from, std::size_t to) {
            std::string text;
            for (std::size_t i = from; i < to && i < all.size(); ++i) {
                text += "\n--- box: " + all[i];
            }
            return text;
        };
        if (!run.opened) {
            // A dialog that could read nothing may stay shut, saying so in one box.
            EXPECT_EQ(all.size(), 1u)
                << "the dialog never opened: one box says why" << boxText(0, all.size());
        }
        // Every field shows what the instrument holds, or is empty and one box has said so.
        bool anyEmpty = false;
        for (const auto& [field, text] : run.shown) {
            if (text.empty()) {
                anyEmpty = true;
                continue;
            }
            EXPECT_TRUE(SameValue(text, before.at(field)))
                << "the field \"" << field << "\" shows " << text << ", the instrument holds "
                << before.at(field) << boxText(0, run.boxesAtOpen);
        }
        std::string fields;
        for (const auto& [field, text] : run.shown) {
            fields += " " + field + "=\"" + text + "\"";
        }
        if (anyEmpty) {
            EXPECT_EQ(run.boxesAtOpen, 1u)
                << "a field opened empty: one box says which values could not be read;" << fields
                << boxText(0, run.boxesAtOpen);
        }
        // Nothing unread is written: each register holds what it held, or what the user entered, or
        // what a box after OK says it now holds (a sequence may pass through other values), or a box
        // says that this is unknown.
        auto toldAfterOk = [&](const std::string& field, const std::string& value) {
            const std::string form = row.boxForm ? row.boxForm(field, value) : value;
            for (std::size_t i = run.boxesAtOpen; i < all.size(); ++i) {
                if (all[i].find("unknown") != std::string::npos ||
                    all[i].find(kReadBackRefused) != std::string::npos ||
                    (!form.empty() && all[i].find(form) != std::string::npos)) {
                    return true;
                }
            }
            return false;
        };
        for (const auto& [field, value] : after) {
            const auto typed = row.typed.find(field);
            const bool entered = typed != row.typed.end() && value == typed->second;
            EXPECT_TRUE(value == before.at(field) || entered || (run.pressed && toldAfterOk(field, value)))
                << "the instrument's \"" << field << "\" became " << value << " (it held " << before.at(field)
                << ")" << boxText(0, all.size());
        }
        // After OK: no box, or only the row's box that says it took, only where the instrument took what
        // was entered.
        bool otherBox = false;
        for (std::size_t i = run.boxesAtOpen; i < all.size(); ++i) {
            otherBox = otherBox || !row.tookText || all[i] != row.tookText();
        }
        if (run.pressed && !otherBox) {
            for (const auto& [field, value] : row.typed) {
                EXPECT_EQ(after.at(field), value)
                    << "no failure told after OK, but the instrument's \"" << field << "\" holds "
                    << after.at(field) << boxText(run.boxesAtOpen, all.size());
            }
        }
        // Each box: the cause the line gave, and "unknown" only where the line gave nothing to read.
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::string& box = all[i];
            const bool silentHere = i < silent.size() && silent[i];
            if (box.find("unknown") != std::string::npos) {
                EXPECT_TRUE(silentHere) << "the box says it is unknown, but the line answered: " << box;
            }
            for (uint32_t code : BoxCodes(box)) {
                if (IsRefusalCode(code)) {
                    EXPECT_TRUE(fault && (fault->kind == Fault::Busy || fault->kind == Fault::Refused))
                        << "the box names a refusal the instrument never gave: " << box;
                } else if (fault && (fault->kind == Fault::Busy || fault->kind == Fault::Refused) &&
                           std::string(fault->plan).find("times=") == std::string::npos) {
                    EXPECT_TRUE(IsRefusalCode(code)) << "the instrument refused, but the box names: " << box;
                }
            }
            // A failure after OK that is not unknown names what the instrument now holds, or that it
            // refused to say.
            const bool readBackRefused = box.find(kReadBackRefused) != std::string::npos;
            if (readBackRefused) {
                EXPECT_FALSE(silentHere) << "a refused read-back, but the line was silent: " << box;
            }
            // A refusal the instrument gave that says it keeps what it had: it does.
            const bool keepsFormer = box.find(kRefusedKeepsFormer) != std::string::npos;
            if (keepsFormer) {
                EXPECT_FALSE(silentHere) << "a refusal, but the line was silent: " << box;
                for (const auto& [field, value] : row.typed) {
                    EXPECT_EQ(after.at(field), before.at(field))
                        << "the box says the instrument kept its \"" << field << "\", but it holds "
                        << after.at(field) << ": " << box;
                }
            }
            if (i >= run.boxesAtOpen && run.pressed && box.find("unknown") == std::string::npos &&
                !readBackRefused && !keepsFormer && !BoxCodes(box).empty()) {
                for (const auto& [field, value] : row.typed) {
                    if (after.at(field) == value) {
                        continue;
                    }
                    const std::string form =
                        row.boxForm ? row.boxForm(field, after.at(field)) : after.at(field);
                    if (!form.empty()) {
                        EXPECT_NE(box.find(form), std::string::npos)
                            << "the box does not say that the instrument's \"" << field << "\" holds " << form
                            << ": " << box;
                    }
                }
            }
        }
        const std::string unnamed = run.UnnamedLongWait();
        EXPECT_TRUE(unnamed.empty()) << "a wait on the line with no notice: " << unnamed;
    }
};

TEST_P(DialogsOnFaultyLineTable, FieldsBoxesAndRegistersAgreeWithTheInstrument)
{
    const DialogRow& row = Rows()[GetParam().row];
    const Fault& fault = kFaults[GetParam().fault];
    // The clean run counts the dialog's transactions; then the fault from each of them on. A lasting
    // fault from a transaction meets every one after it, so it starts at the first, the middle and the
    // last of the opening's and of OK's: a fault of a few requests starts at every one.
    const Count count = RunRow(row, nullptr, 0);
    ASSERT_GT(count.all, 0u);
    std::vector<uint64_t> starts;
    if (std::string(fault.plan).find("times=") != std::string::npos) {
        for (uint64_t t = 0; t < count.all; ++t) {
            starts.push_back(t);
        }
    } else {
        const uint64_t ok = std::min(count.opening, count.all - 1);
        starts = {0, ok / 2, ok == 0 ? 0 : ok - 1, ok, (ok + count.all) / 2, count.all - 1};
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    }
    for (uint64_t t : starts) {
        RunRow(row, &fault, t);
        if (HasFatalFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachDialog, DialogsOnFaultyLineTable, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(Rows()[info.param.row].name) + "_" +
                                    kFaults[info.param.fault].name;
                         });

} // namespace dialogs_on_faulty_line
