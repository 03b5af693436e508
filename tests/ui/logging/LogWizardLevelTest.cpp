// A level log set up through the wizard on the test instrument: the measurement mode, the level
// reference and the specific gravity chosen on their pages reach the instrument and the kept entries;
// a copied and pasted log of the wizard keeps every channel.

#include "LevelModeRadios.h"
#include "LogWizardFixture.h"

#include "support/ScopedLanguage.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/GravityCoordinateFields.h"

#include <optional>
#include <utility>
#include <vector>

namespace log_wizard_level_test {

using namespace log_wizard;

using ReferencePage = CDlgWizardLogSetupLevelReference;
using GravityPage = CDlgWizardLogSetupSpecificGravityMode;
using ConversionPopup = CDlgWizardLogSetupConversionAdvanced;
using Coordinates = GravityCoordinateFields;
constexpr uint16_t kNoLogSelected = CDlgMainLogging::kNoLog;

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
    // As the page shows it ("%1.6f").
    const char* specificGravity;
};

// On the specific gravity page: a fixed density of 1.0 at the coordinates, typed into the conversion
// popup that choosing the fixed density opens.
std::function<void(QWidget& page)> PureWaterAt(const char* latitude, const char* elevationFeet)
{
    return [=](QWidget& page) {
        bool shown = false;
        ModalDialogDriver<ConversionPopup> driver([&](ConversionPopup& popup) {
            shown = true;
            SetText(popup, ConversionPopup::kDensityEdit, "1.0");
            SetText(popup, Coordinates::kLatitudeEdit, latitude);
            Choose(popup, Coordinates::kUnitCombo, Coordinates::kFeet);
            SetText(popup, Coordinates::kElevationEdit, elevationFeet);
            FindControl<QAbstractButton>(&popup, kIdOk)->click();
            if (popup.isVisible()) {
                popup.reject();
            }
        });
        SetChecked(page, GravityPage::kWaterTypeRadios[4], true);
        EXPECT_TRUE(shown) << "the fixed density opens its popup";
    };
}

const LevelCase kLevelCases[] = {
    {"DepthToWaterWithANewReference", 4,
     [](QWidget& page) {
         SetChecked(page, ReferencePage::kNewReferenceRadio, true);
         SetText(page, ReferencePage::kNewReferenceEdit, "4.5");
     },
     [](QWidget& page) { SetChecked(page, GravityPage::kWaterTypeRadios[0], true); }, 4, 3, 0, "0.999000"},
    {"PureWaterAt45DegreesAnd1000Feet", 3, nullptr, PureWaterAt("45", "1000"), 3, 3, 0, "0.999855"},
    {"PureWaterAt45Degrees", 3, nullptr, PureWaterAt("45", "0"), 3, 3, 0, "0.999951"},
    {"PureWaterAtTheEquator", 3, nullptr, PureWaterAt("0", "0"), 3, 3, 0, "0.997320"},
    {"PureWaterAtThePole", 3, nullptr, PureWaterAt("90", "0"), 3, 3, 0, "1.002594"},
};

// From the sampling page of a depth log on through start and stop to the measurement mode, which takes
// the mode; then Next.
void ChooseLevelMode(CDlgWizardLogSetupBase& w, int mode)
{
    w.OnNext();
    ASSERT_EQ(w.GetStep(), kStepStartStop);
    w.OnNext();
    ASSERT_EQ(w.GetStep(), kStepMeasurementMode);
    SetChecked(*w.PageOfStep(kStepMeasurementMode), LevelModeRadio(mode), true);
    w.OnNext();
}

class LogWizardLevel : public LogWizardTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(LogWizardLevel, TheModeReferenceAndGravityReachTheInstrument)
{
    const LevelCase& c = GetParam();
    ShowWith(Instrument({}));
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kPressure, kDepth});
        ASSERT_NO_FATAL_FAILURE(ChooseLevelMode(w, c.mode));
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
    EXPECT_EQ(QString::asprintf("%1.6f", gravity), c.specificGravity);
    if (c.reference && c.referenceMode == 3 && c.remind == 0) {
        float reference = 0;
        ASSERT_EQ(services.GetLevelReference(reference), 0u);
        EXPECT_EQ(reference, 4.5f);
    }

    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    EXPECT_EQ(programmed.levelSetup.measurementMode, c.mode);
    EXPECT_EQ(programmed.levelSetup.levelReferenceMode, c.referenceMode);
    EXPECT_EQ(programmed.levelSetup.remindMeLater, c.remind);
    EXPECT_EQ(QString::asprintf("%1.6f", programmed.levelSetup.specificGravity), c.specificGravity);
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

// Every level output of the mode page, each reference choice where the output has a reference: the
// wizard finishes on the test instrument, the reference page shows only for an output that is not a
// depth, and the instrument's sensor is left in the mode of the output's logged parameter. The
// reference is typed as a German user types it.
struct LevelOutputCase
{
    const char* name;
    uint16_t mode;
    int referenceRadio; // 0: the output has no reference page
    uint16_t instrumentMode;
    uint16_t loggedParameterId;
};

const LevelOutputCase kLevelOutputCases[] = {
    {"GroundWaterDepth", 3, 0, 3, 3},
    {"DepthToWaterNewReference", 4, ReferencePage::kNewReferenceRadio, 4, 4},
    {"DepthToWaterFirstReading", 4, ReferencePage::kFirstReadingRadio, 4, 4},
    {"DepthToWaterRemindLater", 4, ReferencePage::kRemindLaterRadio, 4, 4},
    {"GroundWaterElevationNewReference", 5, ReferencePage::kNewReferenceRadio, 5, 5},
    {"GroundWaterElevationFirstReading", 5, ReferencePage::kFirstReadingRadio, 5, 5},
    {"GroundWaterElevationRemindLater", 5, ReferencePage::kRemindLaterRadio, 5, 5},
    {"SurfaceWaterDepth", 6, 0, 3, 3},
    {"GaugeHeightNewReference", 7, ReferencePage::kNewReferenceRadio, 5, 5},
    {"GaugeHeightFirstReading", 7, ReferencePage::kFirstReadingRadio, 5, 5},
    {"GaugeHeightRemindLater", 7, ReferencePage::kRemindLaterRadio, 5, 5},
    {"SurfaceWaterElevationNewReference", 8, ReferencePage::kNewReferenceRadio, 5, 5},
    {"SurfaceWaterElevationFirstReading", 8, ReferencePage::kFirstReadingRadio, 5, 5},
    {"SurfaceWaterElevationRemindLater", 8, ReferencePage::kRemindLaterRadio, 5, 5},
};

class LogWizardLevelOutput : public LogWizardTest, public ::testing::WithParamInterface<LevelOutputCase>
{
};

TEST_P(LogWizardLevelOutput, FinishesAndLeavesTheModeOfItsLoggedParameter)
{
    const LevelOutputCase& c = GetParam();
    const ScopedLanguage german(kTestLanguages[2]);
    ShowWith(Instrument({}));
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kPressure, kDepth});
        ASSERT_NO_FATAL_FAILURE(ChooseLevelMode(w, c.mode));
        if (c.referenceRadio != 0) {
            ASSERT_EQ(w.GetStep(), kStepLevelReference);
            QWidget& page = *w.PageOfStep(kStepLevelReference);
            SetChecked(page, c.referenceRadio, true);
            if (c.referenceRadio == ReferencePage::kNewReferenceRadio) {
                SetText(page, ReferencePage::kNewReferenceEdit, "4,5");
            }
            w.OnNext();
        }
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
        w.OnFinish();
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());

    uint16_t mode = 0;
    ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
    EXPECT_EQ(mode, c.instrumentMode);
    if (c.referenceRadio == ReferencePage::kNewReferenceRadio) {
        float reference = 0;
        ASSERT_EQ(services.GetLevelReference(reference), 0u);
        EXPECT_EQ(reference, 4.5f);
    }
    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    // The log keeps the instrument's mode, that of its logged parameter.
    EXPECT_EQ(programmed.levelSetup.measurementMode, c.instrumentMode);
    ASSERT_EQ(programmed.GetParameterCount(), 2);
    EXPECT_EQ(programmed.GetParameterAt(1)->parameterId, c.loggedParameterId);
}

INSTANTIATE_TEST_SUITE_P(Outputs, LogWizardLevelOutput, ::testing::ValuesIn(kLevelOutputCases),
                         [](const ::testing::TestParamInfo<LevelOutputCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LogWizardTest, GaugeHeightRemindedLaterGoesOnToTheSpecificGravity)
{
    ShowWith(Instrument({}));
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kPressure, kDepth});
        ASSERT_NO_FATAL_FAILURE(ChooseLevelMode(w, 7));
        ASSERT_EQ(w.GetStep(), kStepLevelReference);
        SetChecked(*w.PageOfStep(kStepLevelReference), ReferencePage::kRemindLaterRadio, true);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
        w.OnFinish();
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    EXPECT_EQ(programmed.levelSetup.remindMeLater, 1u);
    // The instrument marks a log whose reference is still to be set with reference mode 4.
    EXPECT_EQ(programmed.levelSetup.levelReferenceMode, 4);
}

TEST_F(LogWizardTest, GaugeHeightReachesTheInstrumentAsAnElevationThatItsChannelLogs)
{
    ShowWith(Instrument({}));
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, 1, {kPressure, kDepth});
        ASSERT_NO_FATAL_FAILURE(ChooseLevelMode(w, 7));
        ASSERT_EQ(w.GetStep(), kStepLevelReference);
        SetChecked(*w.PageOfStep(kStepLevelReference), ReferencePage::kNewReferenceRadio, true);
        SetText(*w.PageOfStep(kStepLevelReference), ReferencePage::kNewReferenceEdit, "4.5");
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSpecificGravity);
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSummary);
        w.OnFinish();
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
    uint16_t mode = 0;
    ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
    EXPECT_EQ(mode, 5);
    // What the instrument's sensor now logs at the level parameter number.
    std::vector<CSensorPortParameter_s> parameters;
    ASSERT_EQ(services.RefreshSensorParameters(parameters, true), 0u);
    const auto level = std::find_if(parameters.begin(), parameters.end(), [](const CSensorPortParameter_s& p) {
        return p.sensorPort == 1 && p.parameterNumber == kDepth;
    });
    ASSERT_NE(level, parameters.end());
    EXPECT_EQ(level->parameterId, 5);
    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    ASSERT_EQ(programmed.GetParameterCount(), 2);
    EXPECT_EQ(programmed.GetParameterAt(1)->parameterId, 5);
}

// A log of three channels made by the wizard, then copied and pasted: the pasted log and the next
// wizard's last-used entries keep every channel. The level logs in each measurement mode, and a
// conductivity sonde's log with specific conductivity and TDS.
struct CopyPasteCase
{
    const char* name;
    uint16_t deviceType;
    std::vector<int> parameters;
    // The level measurement mode chosen on its page; 0 for a log without a level parameter.
    uint16_t mode;
};

const CopyPasteCase kCopyPasteCases[] = {
    {"LevelInMode3", 1, {kPressure, 2, kDepth}, 3},
    {"LevelInMode4", 1, {kPressure, 2, kDepth}, 4},
    {"LevelInMode5", 1, {kPressure, 2, kDepth}, 5},
    {"LevelInMode7", 1, {kPressure, 2, kDepth}, 7},
    // Actual conductivity, specific conductivity and total dissolved solids.
    {"SondeWithTds", 10, {1, 3, 5}, 0},
};

void PrintTo(const CopyPasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class LogCopyPaste : public LogWizardTest, public ::testing::WithParamInterface<CopyPasteCase>
{
};

TEST_P(LogCopyPaste, APastedLogAndTheLastUsedEntriesKeepEveryChannel)
{
    const CopyPasteCase& c = GetParam();
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(c.deviceType);
    desc.logs.clear();
    ShowWith(desc);
    ASSERT_EQ(RunWizard([&](CDlgWizardLogSetupBase& w) {
                  WalkToSampling(w, 1, c.parameters);
                  for (int i = 0; i < 10 && w.GetStep() != kStepSummary; ++i) {
                      if (w.GetStep() == kStepMeasurementMode) {
                          SetChecked(*w.PageOfStep(kStepMeasurementMode), LevelModeRadio(c.mode), true);
                      } else if (w.GetStep() == kStepLevelReference) {
                          SetChecked(*w.PageOfStep(kStepLevelReference), ReferencePage::kRemindLaterRadio,
                                     true);
                      }
                      w.OnNext();
                  }
                  ASSERT_EQ(w.GetStep(), kStepSummary);
                  w.OnFinish();
              }),
              QDialog::Accepted);
    const uint16_t original = wizard->GetLogNumber();
    CLogConfigurationData_s made;
    ASSERT_EQ(services.GetLogConfiguration(original, made), 0u);
    ASSERT_EQ(made.GetParameterCount(), 3);
    EXPECT_EQ(made.HasLevelParameter(), c.mode != 0);
    auto channels = [](CLogConfigurationData_s& config) {
        std::vector<std::pair<uint16_t, uint16_t>> list;
        for (int i = 0; i < config.GetParameterCount(); ++i) {
            list.emplace_back(config.GetParameterAt(i)->sensorConnection,
                              config.GetParameterAt(i)->parameterNumber);
        }
        return list;
    };

    ASSERT_EQ(panel->RefreshLogList(original, true), 1);
    panel->CopyLogConfiguration();
    ASSERT_EQ(services.DeleteLog(original), 0u);
    ASSERT_EQ(panel->RefreshLogList(kNoLogSelected, true), 1);
    panel->PasteLogConfiguration();
    uint16_t pasted = 0;
    for (const TWDirectoryRecord_s& record : panel->Directory()) {
        if (record.status != 15) {
            pasted = record.fileNumber;
        }
    }
    ASSERT_NE(pasted, 0) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
    CLogConfigurationData_s copy;
    ASSERT_EQ(services.GetLogConfiguration(pasted, copy), 0u);
    EXPECT_EQ(channels(copy), channels(made));

    ASSERT_EQ(services.DeleteLog(pasted), 0u);
    std::optional<std::vector<std::pair<uint16_t, uint16_t>>> ticked;
    RunWizard([&](CDlgWizardLogSetupBase& w) { ticked = channels(w.Configuration()); });
    EXPECT_EQ(ticked, channels(made));
}

INSTANTIATE_TEST_SUITE_P(Logs, LogCopyPaste, ::testing::ValuesIn(kCopyPasteCases),
                         [](const ::testing::TestParamInfo<CopyPasteCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace log_wizard_level_test
