// A multiparameter sonde's level log set up through the wizard on the test instrument, its conductivity
// sensor's parameters logged beside the pressure sensor's depth: the level output goes to the depth
// alone (whose number the specific conductivity shares on its own sensor), the pages and the summary
// show the depth's unit, the instrument holds the mode and the reference, and the downloaded log's
// report and CSV carry the level set-up.

#include "LevelModeRadios.h"
#include "LogWizardFixture.h"

#include "device/Catalogue.h"
#include "sitedb/MessageTexts.h"
#include "support/ScopedLanguage.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupSummary.h"
#include "ui/logging/SamplingPageControls.h"

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace log_wizard_sonde_level_test {

using namespace log_wizard;
using ReferencePage = CDlgWizardLogSetupLevelReference;

constexpr uint16_t kSondeType = 18;
// The sonde's sensor ports and the parameter numbers on them.
constexpr uint16_t kConductivityPort = 2;
constexpr uint16_t kPressurePort = 3;
constexpr uint16_t kTemperature = 2;
constexpr uint16_t kSpecificConductivity = 3;
constexpr uint16_t kTds = 5;
constexpr uint16_t kSalinity = 6;
constexpr uint16_t kDepth = 3;
constexpr uint16_t kMetres = 35;
constexpr uint16_t kPsi = 17;

struct Channel
{
    uint16_t port;
    uint16_t number;
    uint16_t parameterId; // as the instrument names it before the wizard
};

const std::vector<Channel> kWithoutConductivity{{kConductivityPort, kTemperature, 1},
                                                {kPressurePort, kDepth, 3}};
const std::vector<Channel> kWithConductivity{{kConductivityPort, kTemperature, 1},
                                             {kConductivityPort, kSpecificConductivity, 10},
                                             {kConductivityPort, kTds, 13},
                                             {kConductivityPort, kSalinity, 12},
                                             {kPressurePort, kDepth, 3}};

struct SondeLevelCase
{
    const char* name;
    uint16_t mode;
    const std::vector<Channel>* channels;
    // The depth's parameter id in the log and the mode the instrument is left in.
    uint16_t levelParameterId;
    bool hasReference;
};

const SondeLevelCase kSondeLevelCases[] = {
    {"GroundWaterDepth", 3, &kWithoutConductivity, 3, false},
    {"GroundWaterDepthWithConductivity", 3, &kWithConductivity, 3, false},
    {"DepthToWater", 4, &kWithoutConductivity, 4, true},
    {"DepthToWaterWithConductivity", 4, &kWithConductivity, 4, true},
    {"GroundWaterElevation", 5, &kWithoutConductivity, 5, true},
    {"GroundWaterElevationWithConductivity", 5, &kWithConductivity, 5, true},
    {"SurfaceWaterDepth", 6, &kWithoutConductivity, 3, false},
    {"SurfaceWaterDepthWithConductivity", 6, &kWithConductivity, 3, false},
    {"GaugeHeight", 7, &kWithoutConductivity, 5, true},
    {"GaugeHeightWithConductivity", 7, &kWithConductivity, 5, true},
    {"SurfaceWaterElevation", 8, &kWithoutConductivity, 5, true},
    {"SurfaceWaterElevationWithConductivity", 8, &kWithConductivity, 5, true},
};

void PrintTo(const SondeLevelCase& c, std::ostream* os)
{
    *os << c.name;
}

QString Name(uint16_t parameterId)
{
    return ToQString(ParameterIdToText(parameterId));
}

QString Unit(uint16_t unitId)
{
    return ToQString(UnitIdToText(unitId));
}

// The parameter id a channel has once the wizard gave the depth its level output.
uint16_t LoggedId(const Channel& channel, const SondeLevelCase& c)
{
    return channel.port == kPressurePort && channel.number == kDepth ? c.levelParameterId
                                                                     : channel.parameterId;
}

using Rows = std::vector<std::pair<QString, QString>>;

Rows ListRows(const CListCtrlEx& list, int first, int second)
{
    Rows rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        rows.emplace_back(list.GetItemText(i, first), list.GetItemText(i, second));
    }
    return rows;
}

class LogWizardSondeLevel : public LogWizardTest, public ::testing::WithParamInterface<SondeLevelCase>
{
protected:
    // The sensor's name as the summary heads its parameters with it.
    QString SensorName(uint16_t port) const
    {
        std::vector<CSensor_s> sensors;
        services.CopySensorList(sensors);
        for (const CSensor_s& sensor : sensors) {
            if (sensor.sensorPort == port) {
                return QStringLiteral("    ") + ToQString(sensor.sensorTypeText);
            }
        }
        return {};
    }
};

TEST_P(LogWizardSondeLevel, TheDepthAloneTakesTheLevelOutputInItsUnit)
{
    const SondeLevelCase& c = GetParam();
    const ScopedLanguage german(kTestLanguages[2]);
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(kSondeType);
    desc.logs.clear();
    ShowWith(desc);
    const std::vector<Channel>& channels = *c.channels;

    std::vector<QString> referenceUnits;
    Rows parameterRows, treeNames, summaryParameters;
    QString summaryReference, currentDepth;
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
        FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
            ->setCurrentText("Well field");
        FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("Sonde7");
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSelectParameters);
        auto* parameters = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
        for (const Channel& channel : channels) {
            QTreeWidgetItem* sensor = parameters->Tree().topLevelItem(channel.port - 1);
            ASSERT_NE(sensor, nullptr);
            QTreeWidgetItem* item = sensor->child(channel.number - 1);
            ASSERT_NE(item, nullptr);
            ASSERT_EQ(item->text(0), Name(channel.parameterId)) << channel.port << "/" << channel.number;
            parameters->Tree().OnItemCheckToggled(item);
        }
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepLoggingMethod);
        auto* method = PageOf<CDlgWizardLogSetupLoggingMethod>(w, kStepLoggingMethod);
        FindControl<QAbstractButton>(method, CDlgWizardLogSetupLoggingMethod::kMethodRadios[1])->click();
        w.OnNext();
        ASSERT_EQ(w.GetStep(), kStepSampling);
        // An average every 15 minutes: few enough measurements that no battery question comes.
        SetText(*w.PageOfStep(kStepSampling), DaysHoursMinutesEdits::kMinutesEdit, "15");
        for (int i = 0; i < 12 && w.GetStep() != kStepSummary; ++i) {
            const LogSetupStep step = w.GetStep();
            if (step == kStepMeasurementMode) {
                SetChecked(*w.PageOfStep(step), LevelModeRadio(c.mode), true);
            } else if (step == kStepLevelReference) {
                QWidget& page = *w.PageOfStep(step);
                for (const int id : {1915, 1665, 1951}) {
                    referenceUnits.push_back(FindControl<QLabel>(&page, id)->text());
                }
                currentDepth = FindControl<QLineEdit>(&page, ReferencePage::kCurrentReadingEdit)->text();
                SetChecked(page, ReferencePage::kNewReferenceRadio, true);
                SetText(page, ReferencePage::kNewReferenceEdit, "12,5");
            }
            w.OnNext();
            ASSERT_NE(w.GetStep(), step) << "the page of step " << step << " refused";
        }
        ASSERT_EQ(w.GetStep(), kStepSummary);
        // Back to the parameter page: its list and tree as the level output left them.
        for (int i = 0; i < 12 && w.GetStep() != kStepSelectParameters; ++i) {
            w.OnBack();
        }
        ASSERT_EQ(w.GetStep(), kStepSelectParameters);
        parameterRows = ListRows(parameters->List(), 1, 2);
        for (const Channel& channel : channels) {
            treeNames.emplace_back(
                parameters->Tree().topLevelItem(channel.port - 1)->child(channel.number - 1)->text(0),
                QString());
        }
        for (int i = 0; i < 12 && w.GetStep() != kStepSummary; ++i) {
            w.OnNext();
        }
        ASSERT_EQ(w.GetStep(), kStepSummary);
        auto* summary = PageOf<CDlgWizardLogSetupSummary>(w, kStepSummary);
        const Rows rows = ListRows(summary->List(), 0, 1);
        const auto logged =
            std::find(rows.begin(), rows.end(), std::pair<QString, QString>(MessageText(913), ""));
        ASSERT_NE(logged, rows.end());
        for (auto row = logged + 1; row != rows.end() && !row->first.isEmpty(); ++row) {
            summaryParameters.push_back(*row);
        }
        for (const auto& [caption, value] : rows) {
            if (caption == MessageText(10178)) {
                summaryReference = value;
            }
        }
        w.OnFinish();
    });
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());

    // The pages and the summary: the depth's unit on the reference page, every parameter by its own name
    // and unit under its own sensor.
    if (c.hasReference) {
        EXPECT_EQ(referenceUnits, std::vector<QString>(3, Unit(kMetres)));
        EXPECT_EQ(summaryReference, "12,5 (" + Unit(kMetres) + ")");
        // The pressure sensor's 4.35 PSI as fresh water over it, not the first sensor's reading.
        bool number = false;
        const double depth = QString(currentDepth).replace(',', '.').toDouble(&number);
        EXPECT_TRUE(number) << currentDepth.toStdString();
        EXPECT_NEAR(depth, 3.06, 0.02) << currentDepth.toStdString();
    } else {
        EXPECT_TRUE(referenceUnits.empty());
    }
    std::vector<CSensorPortParameter_s> held;
    ASSERT_EQ(services.RefreshSensorParameters(held, true), 0u);
    const auto unitOf = [&held](const Channel& channel) {
        for (const CSensorPortParameter_s& p : held) {
            if (p.sensorPort == channel.port && p.parameterNumber == channel.number) {
                return p.unitId;
            }
        }
        return uint16_t(0);
    };
    Rows expectedRows, expectedTree, expectedSummary;
    uint16_t headedPort = 0;
    for (const Channel& channel : channels) {
        const uint16_t id = LoggedId(channel, c);
        expectedRows.emplace_back(Name(id), Unit(unitOf(channel)));
        expectedTree.emplace_back(Name(id), QString());
        if (channel.port != headedPort) {
            headedPort = channel.port;
            expectedSummary.emplace_back(SensorName(channel.port), QString());
        }
        expectedSummary.emplace_back(QStringLiteral("       ") + Name(id), Unit(unitOf(channel)));
    }
    EXPECT_EQ(parameterRows, expectedRows);
    EXPECT_EQ(treeNames, expectedTree);
    EXPECT_EQ(summaryParameters, expectedSummary);

    // What the instrument holds: the mode, the reference, each parameter's id, the log's channels.
    uint16_t mode = 0;
    ASSERT_EQ(services.GetLevelMeasurementMode(mode), 0u);
    EXPECT_EQ(mode, c.levelParameterId);
    if (c.hasReference) {
        float reference = 0;
        ASSERT_EQ(services.GetLevelReference(reference), 0u);
        EXPECT_EQ(reference, 12.5f);
    }
    for (const Channel& channel : channels) {
        for (const CSensorPortParameter_s& p : held) {
            if (p.sensorPort == channel.port && p.parameterNumber == channel.number) {
                EXPECT_EQ(p.parameterId, LoggedId(channel, c)) << channel.port << "/" << channel.number;
            }
        }
    }
    EXPECT_EQ(unitOf({kPressurePort, kDepth, 0}), kMetres);
    if (c.hasReference) {
        // The reference conditions the wizard keeps of its Finish: the pressure sensor's 4.35 PSI and
        // the depth's unit, not the first sensor's dissolved oxygen and saturation.
        const CLevelConfigurationData_s& kept = wizard->Configuration().levelSetup;
        EXPECT_FLOAT_EQ(kept.referencePressure, 4.35f);
        EXPECT_EQ(kept.referencePressureUnitId, kPsi);
        EXPECT_EQ(kept.reservedWord, kMetres);
        EXPECT_NEAR(kept.depthOfProbe, 3.06, 0.02);
    }
    CLogConfigurationData_s programmed;
    const uint16_t logNumber = wizard->GetLogNumber();
    ASSERT_EQ(services.GetLogConfiguration(logNumber, programmed), 0u);
    ASSERT_EQ(programmed.GetParameterCount(), static_cast<int>(channels.size()));
    for (int i = 0; i < programmed.GetParameterCount(); ++i) {
        EXPECT_EQ(programmed.GetParameterAt(i)->parameterId, LoggedId(channels[i], c)) << i;
    }

    // Started, downloaded: the report and the CSV carry the level set-up the instrument took.
    std::map<std::string, QStringList> reports;
    StartDownloadAndReport(reports);
    ASSERT_EQ(reports.size(), 2u);
    for (const auto& [name, report] : reports) {
        const QString lines = report.join(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(MessageText(10100))) << name << "\n" << lines.toStdString();
        EXPECT_TRUE(lines.contains(ToQString(GetParameterName(c.levelParameterId)))) << name;
        if (c.hasReference) {
            // The CSV writes "." where its delimiter is the language's decimal sign.
            const QString unit = " (" + ToQString(GetUnitAbbreviation(kMetres)) + ")";
            EXPECT_TRUE(lines.contains("12,5" + unit) || lines.contains("12.5" + unit))
                << name << "\n"
                << lines.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, LogWizardSondeLevel, ::testing::ValuesIn(kSondeLevelCases),
                         [](const ::testing::TestParamInfo<SondeLevelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace log_wizard_sonde_level_test
