// The Device Setup page and the set-up dialogs opened from it, as rows of the table of dialogs on a
// faulty line.
#include "faulty_line/DialogRow.h"

#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "texts/ProgramTexts.h"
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
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace dialogs_on_faulty_line {

// The 4-20 mA output: its scaling and switch.
constexpr uint16_t kAnalogFullScale = 49503;
constexpr uint16_t kAnalogZeroScale = 49505;
constexpr uint16_t kAnalogDisabled = 49507;

void SetUpAnalogOutput(velsim::Instrument& i)
{
    i.Bank().SetF32(kAnalogFullScale, 80.25f);
    i.Bank().SetF32(kAnalogZeroScale, 4.5f);
    i.Bank().Set(kAnalogDisabled, 1);
}

Values HeldAnalogOutput(velsim::Instrument& i)
{
    return Values{{"full scale", FloatText(i.Bank().GetF32(kAnalogFullScale))},
                  {"zero scale", FloatText(i.Bank().GetF32(kAnalogZeroScale))},
                  {"output", i.Bank().Get(kAnalogDisabled) != 0 ? "off" : "on"}};
}

Values ShownAnalogOutput(CDlgPopupSetupAnalog& dialog)
{
    using Analog = CDlgPopupSetupAnalog;
    const bool on = Item<QRadioButton>(dialog, Analog::kEnableOutput)->isChecked();
    const bool off = Item<QRadioButton>(dialog, Analog::kDisableOutput)->isChecked();
    return Values{{"full scale", Utf8(EditText(dialog, Analog::kFullScaleEdit))},
                  {"zero scale", Utf8(EditText(dialog, Analog::kZeroScaleEdit))},
                  {"output", on    ? "on"
                             : off ? "off"
                                   : ""}};
}

DialogRow AnalogRow()
{
    using Analog = CDlgPopupSetupAnalog;
    return {"AnalogOutput",
            1,
            SetUpAnalogOutput,
            HeldAnalogOutput,
            {{"full scale", "33"}},
            [](DialogRun& run) {
                Analog dialog(run.fixture.facade);
                RunModal<Analog>(dialog, [&](Analog& d) {
                    run.Opened(ShownAnalogOutput(d));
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

// A set point or reset never set (the largest or the lowest float) shows empty.
std::string AlarmValueText(float value)
{
    return std::abs(value) >= std::numeric_limits<float>::max() ? std::string() : NumberText(value);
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
                              {"high alarm set point", AlarmValueText(i.Bank().GetF32(AlarmRegister(i, 21)))},
                              {"high alarm reset", AlarmValueText(i.Bank().GetF32(AlarmRegister(i, 23)))},
                              {"low warning", (enabled & 4) != 0 ? "on" : "off"}};
            },
            {{"high alarm set point", "30"}},
            [high, lowWarning](DialogRun& run) {
                Alarm dialog(run.fixture.facade);
                RunModal<Alarm>(dialog, [&](Alarm& d) {
                    // A side that could not be read shows partly ticked: neither on nor off.
                    auto side = [&](const Alarm::SideControls& c) {
                        const Qt::CheckState state = Item<QCheckBox>(d, c.enableBox)->checkState();
                        return state == Qt::PartiallyChecked ? "" : state == Qt::Checked ? "on" : "off";
                    };
                    auto fields = [&] {
                        return Values{{"high alarm", side(high)},
                                      {"high alarm set point", Utf8(EditText(d, high.setPointEdit))},
                                      {"high alarm reset", Utf8(EditText(d, high.resetEdit))},
                                      {"low warning", side(lowWarning)}};
                    };
                    run.Opened(fields());
                    Item<QLineEdit>(d, high.setPointEdit)->setText(run.Typed("high alarm set point"));
                    const std::size_t boxesBeforeOk = run.fixture.boxes->Requests().size();
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                    if (!d.isVisible() || run.fixture.boxes->Requests().size() == boxesBeforeOk) {
                        return;
                    }
                    // A failed OK's box says the dialog now shows what the instrument holds (its eight
                    // values are too many for a box): the fields that show anything show that.
                    const Values held = run.fixture.Held(run.row);
                    for (const auto& [field, text] : fields()) {
                        EXPECT_TRUE(text.empty() || SameValue(text, held.at(field)))
                            << "after the failed OK the field \"" << field << "\" shows " << text
                            << ", the instrument holds " << held.at(field);
                    }
                });
            },
            // Checked above against the fields the box points to.
            [](const std::string&, const std::string&) {
                return std::string("The dialog now shows the alarm settings that the instrument holds");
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
            // The box names the unit the instrument holds by its name.
            [](const std::string&, const std::string& unit) {
                return "The parameter's unit is now " +
                       GetUnitName(static_cast<uint16_t>(std::stoi(unit))).ToUtf8();
            },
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

namespace {

// Passes each box on to the table's sink and, once it is answered, to the hook; installed while it
// lives.
class AnsweredBoxes : public IPromptSink
{
public:
    AnsweredBoxes(IMessageSink& boxes, std::function<void(const MessageBoxRequest&)> hook)
        : m_boxes(boxes), m_hook(std::move(hook)), m_previous(SetPromptSink(this))
    {
    }
    ~AnsweredBoxes() override { SetPromptSink(m_previous); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    int Show(const MessageBoxRequest& request) override
    {
        const int answer = m_boxes.Show(request);
        m_hook(request);
        return answer;
    }

private:
    IMessageSink& m_boxes;
    std::function<void(const MessageBoxRequest&)> m_hook;
    IPromptSink* m_previous;
};

// The power management as the page's state label shows it: the texts of " Enabled" and " Disabled".
constexpr uint32_t kPowerEnabledText = 123;
constexpr uint32_t kPowerDisabledText = 122;

} // namespace

// The power management of the Device Setup page, for a logger of the register map that has it: the
// command reads the state, asks twice before it turns power management off, and sends the command. The
// page is up with the state read once the user answers the last question, which sends the command.
DialogRow PowerManagementRow()
{
    using Panel = CDlgMain_ProbeSetup;
    constexpr uint16_t kStatusRegister = 49100;
    constexpr uint32_t kPowerManagementOffBit = 0x100;
    return {"PowerManagement",
            1,
            {},
            [](velsim::Instrument& i) {
                return Values{
                    {"power management",
                     (i.Bank().GetU32(kStatusRegister) & kPowerManagementOffBit) != 0 ? "off" : "on"}};
            },
            {{"power management", "off"}},
            [](DialogRun& run) {
                Panel& panel = *run.fixture.panel;
                // The state is read from the instrument, not from the copy of the heartbeat's last reading.
                ASSERT_EQ(run.fixture.facade.GetDevice()->SetCacheRefreshInterval(0), 0u);
                run.fixture.boxes->SetAnswer(kMessageBoxIdYes);
                const CWideString lastQuestion = ProgramText(u"Are you sure?");
                const AnsweredBoxes answered(*run.fixture.boxes, [&](const MessageBoxRequest& box) {
                    if (box.text != lastQuestion) {
                        return;
                    }
                    const QString state = Item<QLabel>(panel, Panel::kPowerManagementState)->text();
                    run.Opened({{"power management", state == MessageText(kPowerEnabledText)    ? "on"
                                                     : state == MessageText(kPowerDisabledText) ? "off"
                                                                                                : ""}});
                    // The answer sends the command.
                    run.pressed = true;
                    run.SetPhase(DialogRun::kPressing);
                });
                Item<QAbstractButton>(panel, Panel::kPowerManagementButton)->click();
                run.SetPhase(DialogRun::kUser);
            },
            // A box names the state as the page shows it.
            [](const std::string&, const std::string& value) {
                return "The instrument's power management is now " +
                       LoadMessageText(value == "off" ? kPowerDisabledText : kPowerEnabledText)
                           .ToUtf8()
                           .substr(1) +
                       ".";
            },
            {},
            [](velsim::InstrumentDescription& desc) { desc.device.registerMap = 2; }};
}

// The Device Setup page read again, as the main view does when it shows it, for a logger of the register
// map with power management: the name it shows and the power-management state, by the button's command
// and by the state label (a state not read shows neither).
DialogRow DeviceSetupPageRow()
{
    using Panel = CDlgMain_ProbeSetup;
    constexpr uint16_t kStatusRegister = 49100;
    constexpr uint32_t kPowerManagementOffBit = 0x100;
    return {
        "DeviceSetupPage",
        1,
        [](velsim::Instrument& i) {
            i.Bank().SetText(kDeviceNameRegister, u"Well 12", 32);
            i.Bank().SetU32(kStatusRegister, kPowerManagementOffBit);
        },
        [](velsim::Instrument& i) {
            const std::string state =
                (i.Bank().GetU32(kStatusRegister) & kPowerManagementOffBit) != 0 ? "off" : "on";
            return Values{
                {"name", QString::fromStdU16String(i.Bank().GetText(kDeviceNameRegister, 32)).toStdString()},
                {"power management button", state},
                {"power management", state}};
        },
        {},
        [](DialogRun& run) {
            Panel& panel = *run.fixture.panel;
            // The state is read from the instrument, not from the copy of the heartbeat's last reading.
            ASSERT_EQ(run.fixture.facade.GetDevice()->SetCacheRefreshInterval(0), 0u);
            panel.RefreshDeviceSetupPage();
            const QString command = Item<QAbstractButton>(panel, Panel::kPowerManagementButton)->text();
            const QString state = Item<QLabel>(panel, Panel::kPowerManagementState)->text();
            run.Opened({{"name", Utf8(EditText(panel, Panel::kNameEdit))},
                        {"power management button",
                         command == ProgramTextString(u"Disable Power Management")  ? "on"
                         : command == ProgramTextString(u"Enable Power Management") ? "off"
                                                                                    : ""},
                        {"power management", state == MessageText(kPowerEnabledText)    ? "on"
                                             : state == MessageText(kPowerDisabledText) ? "off"
                                                                                        : ""}});
        },
        {},
        {},
        [](velsim::InstrumentDescription& desc) { desc.device.registerMap = 2; }};
}

} // namespace dialogs_on_faulty_line
