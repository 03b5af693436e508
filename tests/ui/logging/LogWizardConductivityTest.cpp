// A conductivity sonde's log set up through the wizard on the test instrument: the TDS factor reaches
// the instrument, the sensor's specific-conductance compensation is left as it is, and the report of
// the downloaded log names what the log holds.

#include "LogWizardFixture.h"

#include "support/SimFaults.h"
#include "support/SimMemoryLine.h"

#include "ui/setup/CDlgPopupSensorSetup_TDS.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>

namespace log_wizard_conductivity_test {

// The conductivity sonde's parameter numbers: actual conductivity, specific conductivity and TDS.
constexpr int kActualConductivity = 1;
constexpr int kSpecificConductivity = 3;
constexpr int kTotalDissolvedSolids = 5;

// The sensor's specific-conductance set-up: reference temperature, alpha, then the eight curve
// coefficients.
constexpr uint16_t kSpecCondReferenceRegister = 40132;
constexpr uint16_t kSpecCondAlphaRegister = 40134;
constexpr uint16_t kSpecCondFirstCurveRegister = 40136;
using Curve = std::array<float, 8>;
constexpr Curve kZeroCurve{};
constexpr Curve kLinearCurve{1.0f, 0, 0, 0, 0, 0, 0, 0};
constexpr Curve kIsoCurve{1.9178f, -0.0621f, 0.0016f, -0.00003f, 0.0000004f, -0.000000003f, 0, 0};

struct MethodCase
{
    const char* name;
    // The test instrument's sensor as it ships, or given what follows.
    bool asShipped;
    // What the sensor holds; the wizard leaves it so.
    float referenceTemperature;
    float alpha;
    Curve curve;
    // The model the report names.
    const char* model;
};

const MethodCase kMethodCases[] = {
    {"AsShipped", true, 25.0f, 0.0191f, kLinearCurve, "Standard Methods"},
    // The reference temperature chosen when calibrating.
    {"LinearAt20", false, 20.0f, 0.0191f, kLinearCurve, "Modified Standard Methods"},
    {"IsoCurve", false, 0.0f, 0.0f, kIsoCurve, "ISO 7888 (DIN EN 27888)"},
    {"NeverSet", false, 0.0f, 0.0f, kZeroCurve, "Custom Curve"},
};

void PrintTo(const MethodCase& c, std::ostream* os)
{
    *os << c.name;
}

// A line of the other log settings: "label: value" in the text, an empty column, "label:" and the
// value in the CSV.
bool HasSetting(const QStringList& lines, const QString& label, const QString& value)
{
    const QStringList csvFields{QString(), label + QLatin1Char(':'), value};
    for (const QString& line : lines) {
        if (line == label + QStringLiteral(": ") + value ||
            line.split(QRegularExpression(QStringLiteral("[;,\t]"))) == csvFields) {
            return true;
        }
    }
    return false;
}

class LogWizardConductivity : public LogWizardTest, public ::testing::WithParamInterface<MethodCase>
{
protected:
    void HoldSpecCond(float referenceTemperature, float alpha, const Curve& curve)
    {
        host.With([&](velsim::Instrument& i) {
            i.Bank().SetF32(kSpecCondReferenceRegister, referenceTemperature);
            i.Bank().SetF32(kSpecCondAlphaRegister, alpha);
            for (size_t k = 0; k < curve.size(); ++k) {
                i.Bank().SetF32(static_cast<uint16_t>(kSpecCondFirstCurveRegister + 2 * k), curve[k]);
            }
        });
    }
    float Register(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
};

TEST_P(LogWizardConductivity, TheReportNamesTheCompensationTheSensorHoldsAndTheTdsFactor)
{
    const MethodCase& c = GetParam();
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(10);
    desc.logs.clear();
    ShowWith(desc);
    if (!c.asShipped) {
        HoldSpecCond(c.referenceTemperature, c.alpha, c.curve);
    }

    const int result = RunWizard([](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kActualConductivity, kSpecificConductivity, kTotalDissolvedSolids});
        NextToSummaryAndFinish(w);
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
    EXPECT_EQ(Register(kSpecCondReferenceRegister), c.referenceTemperature);
    EXPECT_EQ(Register(kSpecCondAlphaRegister), c.alpha);
    for (size_t k = 0; k < c.curve.size(); ++k) {
        EXPECT_EQ(Register(static_cast<uint16_t>(kSpecCondFirstCurveRegister + 2 * k)), c.curve[k]) << k;
    }

    std::map<std::string, QStringList> reports;
    StartDownloadAndReport(reports);
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& [name, lines] : reports) {
        EXPECT_TRUE(HasSetting(lines, "Specific Conductivity Model", c.model)) << name;
        EXPECT_TRUE(HasSetting(lines, "TDS Factor", "0.65")) << name;
        EXPECT_TRUE(lines.filter("Level Reference").isEmpty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, LogWizardConductivity, ::testing::ValuesIn(kMethodCases),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             return std::string(info.param.name);
                         });

// A Finish that fails on a conductivity sonde: the one box says which TDS factor the instrument now holds,
// the one it held when the failure came before the factor was written, else the one typed.
struct FailedFinishCase
{
    const char* name;
    const char* fault;
    const char* heldFactor;
};

const FailedFinishCase kFailedFinishCases[] = {
    // The site is written first.
    {"SiteRefused", "exception:4,fn=16,times=1", "0.800"},
    // The log's blocks follow the factor.
    {"LogBlocksRefused", "exception:4,fn=101", "0.720"},
};

void PrintTo(const FailedFinishCase& c, std::ostream* os)
{
    *os << c.name;
}

// The TDS tests' walk: a linear log of TDS to its summary, with the factor entered.
class LogWizardTdsTest : public LogWizardTest
{
protected:
    static void WalkTdsLogToSummary(CDlgWizardLogSetupBase& w, const char* factor)
    {
        WalkToSampling(w, 1, {kTotalDissolvedSolids});
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepStartStop);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepTdsFactor);
        log_wizard::SetText(*w.PageOfStep(kStepTdsFactor), CDlgPopupSensorSetup_TDS::kFactorEdit, factor);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
    }
};

class LogWizardTdsFinishFailure : public LogWizardTdsTest, public ::testing::WithParamInterface<FailedFinishCase>
{
};

TEST_P(LogWizardTdsFinishFailure, TheBoxNamesTheFactorTheInstrumentHolds)
{
    const FailedFinishCase& c = GetParam();
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(10);
    desc.logs.clear();
    ShowWith(desc);
    constexpr uint16_t kTdsFactorRegister = 40152;
    host.With([](velsim::Instrument& i) { i.Bank().SetF32(kTdsFactorRegister, 0.8f); });
    RunWizard([&](CDlgWizardLogSetupBase& w) {
        ASSERT_NO_FATAL_FAILURE(WalkTdsLogToSummary(w, "0.720"));
        AddFaultFromNow(host, c.fault);
        w.OnFinish();
        host.Faults().Clear();
    });
    const float held = host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kTdsFactorRegister); });
    EXPECT_EQ(QString::asprintf("%.3f", double(held)), c.heldFactor);
    ASSERT_EQ(BoxTexts().size(), 1u);
    const QString box = BoxTexts()[0];
    EXPECT_TRUE(box.contains("The instrument now holds:")) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("\nTDS Factor:\t") + c.heldFactor)) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, LogWizardTdsFinishFailure, ::testing::ValuesIn(kFailedFinishCases),
                         [](const ::testing::TestParamInfo<FailedFinishCase>& info) {
                             return std::string(info.param.name);
                         });

// On a line in memory whose instrument never answers a request of the TDS factor's register (its write
// and its read-back), while it answers every other.
class LogWizardTdsFactorSilent : public LogWizardTdsTest
{
protected:
    bool OnMemoryLine() const override { return true; }
    void SilenceTheFactor()
    {
        memoryLine->SetHook([this](const SimMemoryLine::Request& request) {
            const uint8_t fn = request.Function();
            if ((fn == 3 || fn == 16) && request.pdu.size() >= 3 &&
                (request.pdu[1] << 8 | request.pdu[2]) == kTdsFactorRegister - 40001) {
                AddFaultFromNow(host, "silence,times=1");
            }
        });
    }
    void TearDown() override
    {
        if (memoryLine) {
            memoryLine->SetHook({});
        }
        LogWizardTdsTest::TearDown();
    }
    static constexpr uint16_t kTdsFactorRegister = 40152;
};

// The read-back found the site and the log list: the box tells them, and of the factor that it could not
// be read back; it does not call the whole set-up unknown.
TEST_F(LogWizardTdsFactorSilent, TheFinishBoxTellsTheSiteAndTheLogListReadBackAndTheFactorUnread)
{
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(10);
    desc.logs.clear();
    ShowWith(desc);
    host.With([](velsim::Instrument& i) { i.Bank().SetF32(kTdsFactorRegister, 0.8f); });
    const size_t boxesBefore = BoxTexts().size();
    RunWizard([&](CDlgWizardLogSetupBase& w) {
        ASSERT_NO_FATAL_FAILURE(WalkTdsLogToSummary(w, "0.720"));
        SilenceTheFactor();
        w.OnFinish();
        memoryLine->SetHook({});
    });
    memoryLine->Settle();
    const float held = host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kTdsFactorRegister); });
    EXPECT_EQ(QString::asprintf("%.3f", double(held)), "0.800");
    const bool logListed = host.With([](velsim::Instrument& i) { return !i.Logs().Logs().empty(); });
    ASSERT_FALSE(logListed);
    ASSERT_EQ(BoxTexts().size(), boxesBefore + 1);
    const QString box = BoxTexts().back();
    EXPECT_FALSE(box.contains(QStringLiteral("set-up is unknown"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("The instrument now holds:"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("The log is not on the instrument."))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral(
        "The instrument's TDS factor could not be read back: it may have taken the new factor.")))
        << box.toStdString();
    EXPECT_FALSE(box.contains(QStringLiteral("TDS Factor:\t0.720"))) << box.toStdString();
}

} // namespace log_wizard_conductivity_test
