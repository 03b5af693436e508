// The sensor set-up's other dialogs as rows of the table of dialogs on a faulty line: the optical DO
// sensor's additional settings with their two entry dialogs, and the sentinel value of the sensor set-up.
#include "faulty_line/DialogRow.h"

#include "services/GraphTemplate.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopupSensorSetup.h"

#include <QCheckBox>
#include <QRadioButton>

namespace dialogs_on_faulty_line {

// The optical DO probe's current salinity and barometric pressure.
constexpr uint16_t kLiveSalinityRegister = 40118;
constexpr uint16_t kLiveBarometricRegister = 40122;
constexpr uint16_t kOxygenSensorType = 42;

// Types a value into an entry dialog's field and presses its OK; an entry it refuses is cancelled.
template <class Entry> void EnterValue(Entry& entry, int editId, const QString& text)
{
    auto* edit = Item<QLineEdit>(entry, editId);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    Item<QAbstractButton>(entry, kIdOk)->click();
    if (entry.isVisible()) {
        entry.reject();
    }
}

// The probe's additional settings: the user enters a salinity and a barometric pressure through their
// entry dialogs and presses OK, which writes both.
DialogRow AdditionalSettingsRow()
{
    using Additional = CDlgPopupSensorAdditional;
    return {"AdditionalSettings",
            12,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kLiveSalinityRegister, 12.0f);
                i.Bank().SetF32(kLiveBarometricRegister, 1000.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"salinity", NumberText(i.Bank().GetF32(kLiveSalinityRegister))},
                              {"barometric", NumberText(i.Bank().GetF32(kLiveBarometricRegister))}};
            },
            {{"salinity", "35"}, {"barometric", "1013.25"}},
            [](DialogRun& run) {
                Additional dialog(run.fixture.facade);
                dialog.LoadFromDevice(run.fixture.facade.GetDevice(), kOxygenSensorType);
                RunModal<Additional>(dialog, [&](Additional& d) {
                    run.Opened({{"salinity", Utf8(EditText(d, Additional::kRow1Value))},
                                {"barometric", Utf8(EditText(d, Additional::kRow2Value))}});
                    {
                        ModalDialogDriver<CDlgPopupEditSalinity> entry([&](CDlgPopupEditSalinity& s) {
                            EnterValue(s, CDlgPopupEditSalinity::kSalinityEdit, run.Typed("salinity"));
                        });
                        Item<QAbstractButton>(d, Additional::kRow1Edit)->click();
                    }
                    {
                        ModalDialogDriver<CDlgPopupEditBaro> entry([&](CDlgPopupEditBaro& b) {
                            Item<QRadioButton>(b, CDlgPopupEditBaro::kPressureModeRadio)->click();
                            EnterValue(b, CDlgPopupEditBaro::kPressureEdit, run.Typed("barometric"));
                        });
                        Item<QAbstractButton>(d, Additional::kRow2Edit)->click();
                    }
                    EXPECT_EQ(Utf8(EditText(d, Additional::kRow1Value)), "35.0000");
                    EXPECT_EQ(Utf8(EditText(d, Additional::kRow2Value)), "1013.2500");
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            },
            // The box's line of what the instrument holds, as the dialog's row shows it.
            [](const std::string& field, const std::string& value) {
                const std::string label = field == "salinity" ? "Current salinity value (PSU):"
                                                              : "Current barometric value (mbar):";
                return label + "\t" + FloatText(std::stof(value), "%0.4f");
            }};
}

// The multi-sensor sonde's DO sensor (port 1) keeps its values in its sensor block, and the sonde its
// two correction switches: the salinity from its conductivity sensor, the barometric pressure from its
// own pressure measurement.
constexpr uint16_t kSalinityCorrectionRegister = 47001;
constexpr uint16_t kBarometricCompensationRegister = 47002;

uint16_t SondeOxygenRegister(velsim::Instrument& i, uint16_t probeRegister)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(1) + probeRegister - 40001);
}

std::string SwitchText(uint16_t value)
{
    return value != 0 ? "on" : "off";
}

// The sonde's additional settings of its DO sensor: the user enters a salinity and switches the
// automatic salinity correction on; the barometric compensation the dialog does not show is on.
DialogRow AdditionalSettingsSondeRow()
{
    using Additional = CDlgPopupSensorAdditional;
    return {
        "AdditionalSettingsSonde",
        18,
        [](velsim::Instrument& i) {
            i.Bank().SetF32(SondeOxygenRegister(i, kLiveSalinityRegister), 12.0f);
            i.Bank().SetF32(SondeOxygenRegister(i, kLiveBarometricRegister), 1000.5f);
            i.Bank().Set(kSalinityCorrectionRegister, 0);
            i.Bank().Set(kBarometricCompensationRegister, 1);
        },
        [](velsim::Instrument& i) {
            return Values{
                {"salinity", NumberText(i.Bank().GetF32(SondeOxygenRegister(i, kLiveSalinityRegister)))},
                {"barometric", NumberText(i.Bank().GetF32(SondeOxygenRegister(i, kLiveBarometricRegister)))},
                {"salinity correction", SwitchText(i.Bank().Get(kSalinityCorrectionRegister))},
                {"barometric compensation", SwitchText(i.Bank().Get(kBarometricCompensationRegister))}};
        },
        {{"salinity", "35"}, {"salinity correction", "on"}},
        [](DialogRun& run) {
            Additional dialog(run.fixture.facade);
            dialog.LoadFromDevice(run.fixture.facade.GetDevice(), kOxygenSensorType);
            RunModal<Additional>(dialog, [&](Additional& d) {
                auto* correction = Item<QCheckBox>(d, Additional::kAutomaticCorrectionCheck);
                const Qt::CheckState state = correction->checkState();
                run.Opened({{"salinity", Utf8(EditText(d, Additional::kRow1Value))},
                            {"barometric", Utf8(EditText(d, Additional::kRow2Value))},
                            {"salinity correction", state == Qt::PartiallyChecked ? ""
                                                    : state == Qt::Checked        ? "on"
                                                                                  : "off"}});
                if (Item<QAbstractButton>(d, Additional::kRow1Edit)->isEnabled()) {
                    ModalDialogDriver<CDlgPopupEditSalinity> entry([&](CDlgPopupEditSalinity& s) {
                        EnterValue(s, CDlgPopupEditSalinity::kSalinityEdit, run.Typed("salinity"));
                    });
                    Item<QAbstractButton>(d, Additional::kRow1Edit)->click();
                }
                // The correction is switched on as the last entry: its row then takes no entry.
                for (int clicks = 0; clicks < 3 && correction->checkState() != Qt::Checked; ++clicks) {
                    correction->click();
                }
                run.Press(Item<QAbstractButton>(d, kIdOk));
            });
        },
        [](const std::string& field, const std::string& value) {
            if (field == "salinity") {
                return "Current salinity value (PSU):\t" + FloatText(std::stof(value), "%0.4f");
            }
            return std::string("Enable automatic salinity correction from the conductivity sensor:\t") +
                   (value == "on" ? "On" : "Off");
        }};
}

// The sensor set-up's sentinel value of the level logger's pressure: the user types one and presses Set.
constexpr uint16_t kPressureSentinelRegister = 43000 + 37 + 5;

DialogRow SensorSentinelRow()
{
    using Setup = CDlgPopupSensorSetup;
    return {"SensorSentinel",
            1,
            [](velsim::Instrument& i) { i.Bank().SetF32(kPressureSentinelRegister, -99999.0f); },
            [](velsim::Instrument& i) {
                return Values{{"sentinel", NumberText(i.Bank().GetF32(kPressureSentinelRegister))}};
            },
            {{"sentinel", "-1234.5"}},
            [](DialogRun& run) {
                BuildParameterDigitSettings();
                Setup dialog(run.fixture.facade);
                dialog.SetPortNumber(1);
                dialog.show();
                auto* sentinel = Item<QLineEdit>(dialog, Setup::kSentinelEdit);
                run.Opened({{"sentinel", Utf8(sentinel->text())}});
                if (!sentinel->isEnabled()) {
                    return;
                }
                sentinel->setText(run.Typed("sentinel"));
                run.Press(Item<QAbstractButton>(dialog, Setup::kSetButton));
            },
            // The box gives the value in the parameter's digits: the number's own digits lead it.
            [](const std::string&, const std::string& value) {
                return "The parameter's sentinel value is now " + value;
            }};
}

} // namespace dialogs_on_faulty_line
