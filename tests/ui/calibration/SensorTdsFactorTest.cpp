// The TDS factor set from the Sensor panel on every instrument of the test instrument that measures
// TDS: the conductivity sensor's set-up, the TDS parameter's Configure, the factor typed in the
// language, Finish and OK; the factor the instrument then holds, what the set-up shows when opened
// again, and the box of a write the instrument refuses or never answers.
#include "CalibrationFixture.h"

#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "ModelTable.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Wizard = CDlgWizardTdsSetupBase;

constexpr uint16_t kTdsParameterId = 13;
// Where a sonde keeps its TDS factor; the multi-sensor sonde keeps it at the same offset in the block
// of its conductivity sensor.
constexpr uint16_t kTdsFactorRegister = 40152;
constexpr uint16_t kTdsFactorBlockOffset = kTdsFactorRegister - 40001;

const TestLanguage& kEnglish = kTestLanguages[0];
const TestLanguage& kFrench = kTestLanguages[1];

struct TdsSensor
{
    uint16_t typeId;
    uint16_t port;
    // The parameter's number in the port's list.
    uint16_t parameterNumber;
};

void PrintTo(const TdsSensor& sensor, std::ostream* out)
{
    *out << "type " << sensor.typeId << ", port " << sensor.port;
}

// Every instrument type of the test instrument with a sensor that measures TDS, and that sensor.
std::vector<TdsSensor> InstrumentsWithTds()
{
    std::vector<TdsSensor> found;
    for (const uint16_t type : velsim::AllDeviceTypes()) {
        for (const velsim::SensorDescription& sensor :
             velsim::InstrumentDescription::Defaults(type).sensors) {
            for (size_t k = 0; k < sensor.parameters.size(); ++k) {
                if (sensor.parameters[k].parameterId == kTdsParameterId) {
                    found.push_back({type, sensor.port, static_cast<uint16_t>(k + 1)});
                }
            }
        }
    }
    return found;
}

class SensorTdsFactorTest : public CalibrationTest, public ::testing::WithParamInterface<TdsSensor>
{
protected:
    // A write that gets no answer gives up soon.
    void SetUp() override
    {
        CalibrationTest::SetUp();
        m_timeOuts.emplace();
    }
    void TearDown() override
    {
        CalibrationTest::TearDown();
        m_timeOuts.reset();
    }
    void Connect()
    {
        ASSERT_NO_FATAL_FAILURE(ConnectTo(velsim::InstrumentDescription::Defaults(GetParam().typeId)));
    }

    // The factor the instrument holds.
    float HeldFactor()
    {
        const TdsSensor sensor = GetParam();
        return host.With([&](velsim::Instrument& i) {
            const uint16_t reg =
                velsim::FamilyOf(sensor.typeId) == velsim::Family::Gravlock
                    ? static_cast<uint16_t>(i.Sensors().BaseOf(sensor.port) + kTdsFactorBlockOffset)
                    : kTdsFactorRegister;
            return i.Bank().GetF32(reg);
        });
    }

    // Selects the TDS sensor's row, opens its set-up, chooses the TDS parameter, runs Configure with
    // act on the TDS wizard, and closes the set-up with OK.
    void ConfigureTds(const std::function<void(Wizard&)>& act)
    {
        const TdsSensor sensor = GetParam();
        ASSERT_TRUE(panel->RefreshSensorList());
        int row = -1;
        CSensor_s listed;
        for (int k = 0; k < panel->List().GetItemCount(); ++k) {
            if (panel->GetSensorAt(k, listed) && listed.sensorPort == sensor.port) {
                row = k;
            }
        }
        ASSERT_GE(row, 0);
        panel->List().SelectItem(row);
        bool wizardRan = false;
        ModalDialogDriver<CDlgPopupSensorSetup> setup([&](CDlgPopupSensorSetup& dialog) {
            Choose(&dialog, CDlgPopupSensorSetup::kParameterCombo, sensor.parameterNumber);
            ModalDialogDriver<Wizard> wizard(act);
            FindControl<QAbstractButton>(&dialog, CDlgPopupSensorSetup::kConfigureButton)->click();
            wizardRan = wizard.Acted();
            FindControl<QAbstractButton>(&dialog, kIdOk)->click();
        });
        ASSERT_TRUE(panel->SetupSelectedSensor());
        ASSERT_TRUE(setup.Acted());
        ASSERT_TRUE(wizardRan);
    }
    static QLineEdit& Edit(Wizard& w)
    {
        return *FindControl<QLineEdit>(&w, CDlgPopupSensorSetup_TDS::kFactorEdit);
    }
    static void Finish(Wizard& w) { FindControl<QAbstractButton>(&w, Wizard::kFinishButton)->click(); }

    std::optional<ShortLineTimeOuts> m_timeOuts;
};

TEST(SensorTdsFactorTable, HoldsEveryModelThatMeasuresTds)
{
    std::vector<uint16_t> types;
    for (const TdsSensor& sensor : InstrumentsWithTds()) {
        types.push_back(sensor.typeId);
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{5, 10, 18, 21}));
}

TEST_P(SensorTdsFactorTest, TheTypedFactorIsWrittenAndShownWhenOpenedAgain)
{
    Connect();
    struct Case
    {
        const TestLanguage& language;
        const char* typed;
        float held;
        const char* shown;
    };
    const Case cases[] = {{kFrench, "0,72", 0.72f, "0,720"},
                          {kFrench, "0.55", 0.55f, "0,550"},
                          {kEnglish, "0.55", 0.55f, "0.550"},
                          {kEnglish, "1.25", 1.25f, "1.250"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language.name) + " " + c.typed);
        const ScopedLanguage language(c.language);
        ConfigureTds([&](Wizard& w) {
            Edit(w).setText(QString::fromLatin1(c.typed));
            Finish(w);
        });
        EXPECT_FLOAT_EQ(HeldFactor(), c.held);
        QString shown;
        ConfigureTds([&](Wizard& w) {
            shown = Edit(w).text();
            w.reject();
        });
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(BoxTexts(), std::vector<QString>{});
    }
}

TEST_P(SensorTdsFactorTest, AWriteTheInstrumentRefusesOrNeverAnswersIsShownInABox)
{
    Connect();
    struct Case
    {
        const char* fault;
        const char* box;
    };
    // The instrument answers the read-back: the box says the factor it kept.
    const Case cases[] = {{"exception:4,fn=16",
                           "Failed to write TDS factor.\nOriginal Error: [81010004] Modbus Exception - Slave "
                           "device failure.\n\nThe instrument's TDS factor is now %.3f."},
                          {"silence,fn=16",
                           "Failed to write TDS factor.\nOriginal Error: [81000006] SerialComm - read timeout"
                           "\n\nThe instrument's TDS factor is now %.3f."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const float before = HeldFactor();
        const size_t boxes = BoxTexts().size();
        ConfigureTds([&](Wizard& w) {
            Edit(w).setText(QStringLiteral("0.9"));
            AddFaultFromNow(host, c.fault);
            Finish(w);
            host.Faults().Clear();
        });
        EXPECT_FLOAT_EQ(HeldFactor(), before);
        ASSERT_EQ(BoxTexts().size(), boxes + 1);
        EXPECT_EQ(BoxTexts().back().toStdString(), QString::asprintf(c.box, double(before)).toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTdsSensor, SensorTdsFactorTest, ::testing::ValuesIn(InstrumentsWithTds()),
                         [](const ::testing::TestParamInfo<TdsSensor>& info) {
                             return "Type" + std::to_string(info.param.typeId);
                         });

} // namespace
