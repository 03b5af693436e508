// A level log set up through the wizard on the test instrument: the measurement mode, the level
// reference and the specific gravity chosen on their pages reach the instrument and the kept entries.

#include "LevelModeRadios.h"
#include "LogWizardFixture.h"

#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"

namespace log_wizard_level_test {

using namespace log_wizard;

using ReferencePage = CDlgWizardLogSetupLevelReference;
using GravityPage = CDlgWizardLogSetupSpecificGravityMode;

// The parameter numbers of the default level instrument's pressure and depth.
constexpr int kPressure = 1;
constexpr int kDepth = 3;

struct LevelCase
{
    const char* name;
    uint16_t mode;
    // On the level reference page (not shown in mode 3).
    std::function<void(QWidget& page)> reference;
    // On the specific gravity page.
    std::function<void(QWidget& page)> gravity;
    uint16_t loggedParameterId;
    uint16_t referenceMode;
    uint32_t remind;
    float specificGravity;
};

const LevelCase kLevelCases[] = {
    {"DepthToWaterWithANewReference", 4,
     [](QWidget& page) {
         SetChecked(page, ReferencePage::kNewReferenceRadio, true);
         SetText(page, ReferencePage::kNewReferenceEdit, "4.5");
     },
     [](QWidget& page) { SetChecked(page, GravityPage::kWaterTypeRadios[0], true); }, 4, 3, 0, 0.999f},
};

class LogWizardLevel : public LogWizardTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(LogWizardLevel, TheModeReferenceAndGravityReachTheInstrument)
{
    const LevelCase& c = GetParam();
    ShowWith(Instrument({}));
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kPressure, kDepth});
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepStartStop);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepMeasurementMode);
        SetChecked(*w.PageOfStep(kStepMeasurementMode), LevelModeRadio(c.mode), true);
        w.OnNext();
        if (c.reference) {
            ASSERT_EQ(w.GetStep(), kStepLevelReference);
            c.reference(*w.PageOfStep(kStepLevelReference));
            w.OnNext();
        }
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        c.gravity(*w.PageOfStep(kStepSpecificGravity));
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
        w.OnFinish();
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());

    uint16_t mode = 0;
    ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
    EXPECT_EQ(mode, c.mode);
    float gravity = 0;
    ASSERT_EQ(services.GetSpecificGravity(gravity), 0u);
    EXPECT_NEAR(gravity, c.specificGravity, 1e-6);
    if (c.referenceMode == 3 && c.remind == 0) {
        float reference = 0;
        ASSERT_EQ(services.GetLevelReference(reference), 0u);
        EXPECT_EQ(reference, 4.5f);
    }

    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    EXPECT_EQ(programmed.levelSetup.measurementMode, c.mode);
    EXPECT_EQ(programmed.levelSetup.levelReferenceMode, c.referenceMode);
    EXPECT_EQ(programmed.levelSetup.remindMeLater, c.remind);
    ASSERT_EQ(programmed.GetParameterCount(), 2);
    EXPECT_EQ(programmed.GetParameterAt(1)->parameterId, c.loggedParameterId);
    CLogConfigurationData_s stored = StoredEntries(1);
    ASSERT_EQ(stored.GetParameterCount(), 2);
    EXPECT_EQ(stored.GetParameterAt(1)->parameterId, c.loggedParameterId);
}

INSTANTIATE_TEST_SUITE_P(Levels, LogWizardLevel, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace log_wizard_level_test
