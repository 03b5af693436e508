// The calibration wizards opened from the calibration panel, as rows of the table of dialogs on a faulty
// line: the pages that fill themselves from the instrument and the steps that write to it.
#include "faulty_line/DialogRow.h"

#include "device/CDeviceComm.h"
#include "services/FakeHomePollClock.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>

#include <utility>

#include <vector>

namespace dialogs_on_faulty_line {

// The test files of a program are built together: this file's names keep to their own namespace.
namespace cal {

constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kLevelReferenceRegister = 40104;
constexpr uint16_t kSpecCondReferenceRegister = 40132;
constexpr uint16_t kLiveBarometricRegister = 40122;
constexpr uint16_t kCellOffsetRegister = 40128;
constexpr uint16_t kCellConstantRegister = 40130;
// The quality word of the actual conductivity, the sonde's first parameter.
constexpr uint16_t kActualQualityRegister = 43000 + 37 + 4;

constexpr uint16_t kPressureOffsetRegister = 40102;
// The value of the port's sensor's first parameter (the level logger's pressure).
uint16_t FirstValueRegister(velsim::Instrument& i, uint16_t port = 1)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(port) + velsim::SensorBank::kHeaderSize);
}
// Whether the sensor whose parameter value is at the register is in calibration mode, by its quality.
std::string ModeOf(velsim::Instrument& i, uint16_t valueRegister)
{
    return i.Bank().Get(static_cast<uint16_t>(valueRegister + 4)) == kSensorStatusCalibrating ? "calibrating"
                                                                                              : "measuring";
}
// A sensor left in calibration mode is told as such.
std::string ModeForm(const std::string& field, const std::string& value)
{
    return field == "mode" && value == "calibrating" ? std::string("calibration mode") : value;
}

// The sensor's cell constant and offset as the commit's box says them.
std::string CellText(float value)
{
    return FloatText(value, "%.4f");
}

// The engine's reading thread on a clock that moves only when the row lets it: a cycle's reads come
// when the row asks for them.
class EngineCycles
{
public:
    // Until the engine waits for its next cycle or the wizard has closed (an engine that failed has its
    // box and ends the calibration).
    bool WaitForCycle(QWidget& wizard, std::size_t waits)
    {
        static_cast<void>(
            QTest::qWaitFor([&] { return clock.Waits().size() >= waits || !wizard.isVisible(); }, 5000));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        return clock.Waits().size() >= waits && wizard.isVisible();
    }
    bool First(QWidget& wizard) { return WaitForCycle(wizard, 1); }
    bool Next(QWidget& wizard)
    {
        const std::size_t waits = clock.Waits().size();
        clock.ReleaseWait();
        return WaitForCycle(wizard, waits + 1);
    }

    FakeHomePollClock clock{1700000000};
};

// The sensor of a port as the calibration panel hands it to a wizard.
TWSystem::ISensor_Interface* SensorOfPort(CMVesk& facade, uint16_t port)
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = facade.GetDevice();
    TWSystem::ISensor_Interface* sensor = nullptr;
    if (!device || static_cast<int32_t>(device->GetSensorInterface(port, 0, sensor)) < 0) {
        return nullptr;
    }
    return sensor;
}

// Calls back once, when the widget first shows.
class OnFirstShow : public QObject
{
public:
    OnFirstShow(QWidget& widget, std::function<void()> shown) : m_shown(std::move(shown))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_shown) {
            std::exchange(m_shown, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_shown;
};

// Runs the wizard frame on the port's sensor. Its first page's fields are told the run as it shows (the
// engine may end the calibration before the user's turn); act runs once it is up; a wizard still up
// after it is cancelled.
template <class Frame>
void RunWizard(DialogRun& run, const std::function<Values(Frame&)>& firstPage,
               const std::function<void(Frame&, EngineCycles&)>& act, uint16_t port = 1)
{
    TWSystem::ISensor_Interface* sensor = SensorOfPort(run.fixture.facade, port);
    ASSERT_NE(sensor, nullptr);
    EngineCycles engine;
    Frame wizard(run.fixture.facade, nullptr, &engine.clock);
    const OnFirstShow shown(wizard, [&] { run.Opened(firstPage(wizard)); });
    wizard.AttachSensor(sensor);
    RunModal<Frame>(wizard, [&](Frame& w) { act(w, engine); });
}

// The multi-sensor sonde's pH/ORP sensor and the calibration registers of its block that the restore
// puts back.
constexpr uint16_t kPHORPPort = 4;
constexpr uint16_t kPHSlopeOffset = 136;
constexpr uint16_t kORPOffsetOffset = 153;
uint16_t PHORPRegister(velsim::Instrument& i, uint16_t offset)
{
    return static_cast<uint16_t>(i.Sensors().BaseOf(kPHORPPort) + offset);
}

// The optical DO probe's calibration registers that the restore writes, by the read-back's names.
const std::vector<std::pair<std::string, uint16_t>> kOlvarCalibration = {
    {"DO 100%", 40126}, {"temperature 100%", 40128}, {"salinity 100%", 40130}, {"barometric 100%", 40132},
    {"DO 0%", 40134},   {"temperature 0%", 40136},   {"slope", 40138},         {"offset", 40140}};

// A wizard whose first page restores the factory calibration: the choice made, Finish and Yes.
template <class Frame>
void RunRestore(DialogRun& run, const std::function<void(Frame&)>& choose, uint16_t port = 1)
{
    run.fixture.boxes->SetAnswer(kMessageBoxIdYes);
    const auto noFields = [](Frame&) { return Values{}; };
    RunWizard<Frame>(
        run, noFields,
        [&](Frame& w, EngineCycles& engine) {
            if (!engine.First(w)) {
                return;
            }
            choose(w);
            run.Press(&w.FinishButton());
        },
        port);
}

// The optical DO probe's live barometric pressure as the rows of its barometer page set it up.
void SetUpLiveBarometer(velsim::Instrument& i)
{
    i.Bank().SetF32(kLiveBarometricRegister, 990.5f);
}

std::string HeldLiveBarometer(velsim::Instrument& i)
{
    return NumberText(i.Bank().GetF32(kLiveBarometricRegister));
}

// The optical DO wizard from its set-up page to its barometer page, the engine's reads let through;
// false when the page is not reached.
bool ToBarometerPage(CDlgWizFrame_CalOlvar& w, EngineCycles& engine)
{
    if (!engine.First(w) || !engine.Next(w) || !w.NextButton().isEnabled()) {
        return false;
    }
    w.NextButton().click();
    return w.GetActivePage() == &w.Step2();
}

} // namespace cal

// Pressure adjustment of a level logger that logs depth to water: the level reference it holds, and a
// new one the user gives.
DialogRow PressureAdjustmentRow()
{
    using Dialog = CDlgWizardCalibratePressure;
    return {"PressureAdjustment",
            1,
            [](velsim::Instrument& i) {
                i.Bank().Set(cal::kLevelModeRegister, 4);
                i.Sensors().SetLevelParameterId(1, 4);
                i.Bank().SetF32(cal::kLevelReferenceRegister, 1.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"mode", std::to_string(i.Bank().Get(cal::kLevelModeRegister))},
                              {"reference", NumberText(i.Bank().GetF32(cal::kLevelReferenceRegister))}};
            },
            {{"reference", "2.25"}},
            [](DialogRun& run) {
                std::vector<CSensor_s> sensors;
                run.fixture.facade.CopySensorList(sensors);
                ASSERT_FALSE(sensors.empty());
                const CSensor_s sensor = sensors.front();
                Dialog dialog(run.fixture.facade, run.fixture.Settings());
                dialog.SetSensor(&sensor);
                RunModal<Dialog>(dialog, [&](Dialog& d) {
                    // The adjustment is offered where the instrument's mode was read as depth to water.
                    auto* adjust = Item<QRadioButton>(d, Dialog::kAdjustRadio);
                    run.Opened({{"mode", adjust->isEnabled() ? "4" : ""},
                                {"reference", Utf8(EditText(d, Dialog::kCurrentReferenceEdit))}});
                    if (!adjust->isEnabled()) {
                        return;
                    }
                    adjust->click();
                    Item<QLineEdit>(d, Dialog::kNewReferenceEdit)->setText(run.Typed("reference"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            }};
}

// Zeroing the pressure of a level logger: the sensor in calibration mode, its pressure read and written
// as the pressure offset, calibration mode off.
DialogRow PressureZeroRow()
{
    using Dialog = CDlgWizardCalibratePressure;
    return {"PressureZero",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(cal::FirstValueRegister(i), 3.5f);
                i.Bank().SetF32(cal::kPressureOffsetRegister, 0.75f);
            },
            [](velsim::Instrument& i) {
                return Values{{"offset", NumberText(i.Bank().GetF32(cal::kPressureOffsetRegister))},
                              {"mode", cal::ModeOf(i, cal::FirstValueRegister(i))}};
            },
            {{"offset", "3.5"}, {"mode", "measuring"}},
            [](DialogRun& run) {
                std::vector<CSensor_s> sensors;
                run.fixture.facade.CopySensorList(sensors);
                ASSERT_FALSE(sensors.empty());
                const CSensor_s sensor = sensors.front();
                Dialog dialog(run.fixture.facade, run.fixture.Settings());
                dialog.SetSensor(&sensor);
                RunModal<Dialog>(dialog, [&](Dialog& d) {
                    run.Opened({});
                    Item<QRadioButton>(d, Dialog::kZeroRadio)->click();
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            },
            cal::ModeForm};
}

// The conductivity wizard's first page: the reference temperature the sensor holds, and the other one
// the user chooses (written at once).
DialogRow ConductivityReferenceRow()
{
    using Wizard = CDlgWizFrame_CalConductivity;
    using Step1 = CDlgWizPage_CalCondStep1;
    return {"ConductivityReference",
            10,
            [](velsim::Instrument& i) { i.Bank().SetF32(cal::kSpecCondReferenceRegister, 25.0f); },
            [](velsim::Instrument& i) {
                return Values{{"reference", FloatText(i.Bank().GetF32(cal::kSpecCondReferenceRegister))}};
            },
            {{"reference", "20"}},
            [](DialogRun& run) {
                const auto fields = [](Wizard& w) {
                    const bool at20 = Item<QRadioButton>(w.Step1(), Step1::kRefTemp20Radio)->isChecked();
                    const bool at25 = Item<QRadioButton>(w.Step1(), Step1::kRefTemp25Radio)->isChecked();
                    return Values{{"reference", at20 ? "20" : at25 ? "25" : ""}};
                };
                cal::RunWizard<Wizard>(run, fields, [&](Wizard& w, cal::EngineCycles& engine) {
                    auto* ref20 = Item<QRadioButton>(w.Step1(), Step1::kRefTemp20Radio);
                    if (!engine.First(w) || !ref20->isEnabled()) {
                        return;
                    }
                    run.Act([&] { ref20->click(); });
                });
            }};
}

// The conductivity wizard's Next from its first page: the sensor is put into calibration mode (its
// calibration read first, to be kept) and the stabilisation page prompts for the standard; Cancel
// then takes the sensor out of it. The stabilisation's readings and the commit take many more
// transactions, at the calibration's long time-outs: CalibrationCommitFaultTest runs the commit
// through its faults.
DialogRow CalibrationModeRow()
{
    using Wizard = CDlgWizFrame_CalConductivity;
    return {"CalibrationMode",
            10,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(cal::kCellConstantRegister, 1.25f);
                i.Bank().SetF32(cal::kCellOffsetRegister, 0.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"cell constant", cal::CellText(i.Bank().GetF32(cal::kCellConstantRegister))},
                              {"cell offset", cal::CellText(i.Bank().GetF32(cal::kCellOffsetRegister))},
                              {"mode", i.Bank().Get(cal::kActualQualityRegister) == kSensorStatusCalibrating
                                           ? "calibrating"
                                           : "measuring"}};
            },
            {},
            [](DialogRun& run) {
                const auto noFields = [](Wizard&) { return Values{}; };
                cal::RunWizard<Wizard>(run, noFields, [&](Wizard& w, cal::EngineCycles& engine) {
                    if (engine.First(w) && w.NextButton().isEnabled()) {
                        run.Act([&] { w.NextButton().click(); });
                    }
                });
            },
            cal::ModeForm};
}

// The pH/ORP wizard's Next to its ORP stabilisation page (the ORP path has the fewer set-up pages): the
// sonde's pH/ORP sensor is put into calibration mode and the page prompts for the solution; Cancel then
// takes the sensor out of it.
DialogRow PHORPCalibrationModeRow()
{
    using Wizard = CDlgWizFrame_CalPHORP;
    return {"PHORPCalibrationMode",
            18,
            {},
            [](velsim::Instrument& i) {
                return Values{{"mode", cal::ModeOf(i, cal::FirstValueRegister(i, cal::kPHORPPort))}};
            },
            {},
            [](DialogRun& run) {
                const auto noFields = [](Wizard&) { return Values{}; };
                cal::RunWizard<Wizard>(
                    run, noFields,
                    [&](Wizard& w, cal::EngineCycles& engine) {
                        if (!engine.First(w)) {
                            return;
                        }
                        Item<QAbstractButton>(w.SelectPage(), CDlgWizPage_CalPHORPSelect::kORPRadio)->click();
                        w.NextButton().click();
                        QCoreApplication::processEvents();
                        if (w.GetActivePage() == &w.ORPStep1() && w.NextButton().isEnabled()) {
                            run.Act([&] { w.NextButton().click(); });
                        }
                    },
                    cal::kPHORPPort);
            },
            cal::ModeForm};
}

// The optical DO wizard's Next from its barometer page to its stabilisation page: the pressure shown is
// written as it stands, the probe is put into calibration mode and the page prompts for the first point;
// Cancel then takes the probe out of it.
DialogRow OlvarCalibrationModeRow()
{
    using Wizard = CDlgWizFrame_CalOlvar;
    using Baro = CDlgWizPage_CalOlvarStep2_Baro;
    return {"OlvarCalibrationMode",
            12,
            cal::SetUpLiveBarometer,
            [](velsim::Instrument& i) {
                return Values{{"barometric", cal::HeldLiveBarometer(i)},
                              {"mode", cal::ModeOf(i, cal::FirstValueRegister(i))}};
            },
            {},
            [](DialogRun& run) {
                const auto noFields = [](Wizard&) { return Values{}; };
                cal::RunWizard<Wizard>(run, noFields, [&](Wizard& w, cal::EngineCycles& engine) {
                    if (!cal::ToBarometerPage(w, engine)) {
                        return;
                    }
                    run.Opened({{"barometric", Utf8(EditText(w.Step2(), Baro::kPressureEdit))}});
                    run.Press(&w.NextButton());
                });
            },
            cal::ModeForm};
}

// The conductivity wizard's restore of the factory calibration: ticked on its first page, Finish and
// Yes; the sonde is given the factory cell constant and offset.
DialogRow CalibrationRestoreRow()
{
    using Wizard = CDlgWizFrame_CalConductivity;
    return {"CalibrationRestore",
            10,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(cal::kCellConstantRegister, 1.25f);
                i.Bank().SetF32(cal::kCellOffsetRegister, 0.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"cell constant", cal::CellText(i.Bank().GetF32(cal::kCellConstantRegister))},
                              {"cell offset", cal::CellText(i.Bank().GetF32(cal::kCellOffsetRegister))}};
            },
            {{"cell constant", cal::CellText(1.0f)}, {"cell offset", cal::CellText(0.0f)}},
            [](DialogRun& run) {
                cal::RunRestore<Wizard>(run, [](Wizard& w) {
                    Item<QAbstractButton>(w.Step1(), CDlgWizPage_CalCondStep1::kRestoreBox)->click();
                });
            },
            [](const std::string&, const std::string& value) { return value; }};
}

// The pH/ORP wizard's restore of the factory calibration: chosen on its first page, Finish and Yes; the
// sonde's pH/ORP sensor is given its calibration defaults by one command.
DialogRow PHORPRestoreRow()
{
    using Wizard = CDlgWizFrame_CalPHORP;
    return {"PHORPRestore",
            18,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(cal::PHORPRegister(i, cal::kPHSlopeOffset), -0.0175f);
                i.Bank().SetF32(cal::PHORPRegister(i, cal::kORPOffsetOffset), 12.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"pH slope", cal::CellText(i.Bank().GetF32(cal::PHORPRegister(i, cal::kPHSlopeOffset)))},
                              {"ORP offset",
                               cal::CellText(i.Bank().GetF32(cal::PHORPRegister(i, cal::kORPOffsetOffset)))}};
            },
            {{"pH slope", cal::CellText(0.0f)}, {"ORP offset", cal::CellText(0.0f)}},
            [](DialogRun& run) {
                cal::RunRestore<Wizard>(
                    run,
                    [](Wizard& w) {
                        Item<QAbstractButton>(w.SelectPage(), CDlgWizPage_CalPHORPSelect::kRestoreRadio)->click();
                    },
                    cal::kPHORPPort);
            },
            [](const std::string&, const std::string& value) { return value; }};
}

// The optical DO wizard's restore of the factory calibration: ticked on its set-up page, Finish and Yes;
// the probe is given its default calibration readings, slope and offset.
DialogRow OlvarRestoreRow()
{
    using Wizard = CDlgWizFrame_CalOlvar;
    return {"OlvarRestore",
            12,
            [](velsim::Instrument& i) {
                float value = 0.5f;
                for (const auto& [name, reg] : cal::kOlvarCalibration) {
                    i.Bank().SetF32(reg, value += 1.25f);
                }
            },
            [](velsim::Instrument& i) {
                Values held;
                for (const auto& [name, reg] : cal::kOlvarCalibration) {
                    held[name] = cal::CellText(i.Bank().GetF32(reg));
                }
                return held;
            },
            {{"DO 100%", cal::CellText(8.0f)},
             {"temperature 100%", cal::CellText(25.0f)},
             {"salinity 100%", cal::CellText(0.0f)},
             {"barometric 100%", cal::CellText(1013.25f)},
             {"DO 0%", cal::CellText(0.0f)},
             {"temperature 0%", cal::CellText(25.0f)},
             {"slope", cal::CellText(1.0f)},
             {"offset", cal::CellText(0.0f)}},
            [](DialogRun& run) {
                cal::RunRestore<Wizard>(run, [](Wizard& w) {
                    Item<QAbstractButton>(w.Step1(), CDlgWizPage_CalOlvarStep1_Setup::kRestoreBox)->click();
                });
            },
            [](const std::string&, const std::string& value) { return value; }};
}

// The optical DO wizard's barometer page: the live barometric pressure the probe read, and the one the
// user gives (written at Next).
DialogRow OlvarBarometerRow()
{
    using Wizard = CDlgWizFrame_CalOlvar;
    using Baro = CDlgWizPage_CalOlvarStep2_Baro;
    return {"OlvarBarometer",
            12,
            cal::SetUpLiveBarometer,
            [](velsim::Instrument& i) {
                return Values{{"barometric", cal::HeldLiveBarometer(i)}};
            },
            {{"barometric", "1002.5"}},
            [](DialogRun& run) {
                // The set-up page reads nothing: it is up while the engine reads.
                const auto noFields = [](Wizard&) { return Values{}; };
                cal::RunWizard<Wizard>(run, noFields, [&](Wizard& w, cal::EngineCycles& engine) {
                    if (!cal::ToBarometerPage(w, engine)) {
                        return;
                    }
                    auto* pressure = Item<QLineEdit>(w.Step2(), Baro::kPressureEdit);
                    run.Opened({{"barometric", Utf8(pressure->text())}});
                    pressure->clear();
                    QTest::keyClicks(pressure, run.Typed("barometric"));
                    run.Press(&w.NextButton());
                });
            },
            [](const std::string&, const std::string& value) { return value; }};
}

} // namespace dialogs_on_faulty_line
