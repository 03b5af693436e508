// Logging > New and Logging > Edit, the log set-up wizard, as rows of the table of dialogs on a faulty
// line: its pages that fill themselves from the instrument (an edited log's from its stored set-up), and
// Finish, which writes the site and the log set-up.
#include "faulty_line/LoggingPanelRows.h"

#include "logging/LevelModeRadios.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CCheckedTreeCtrl.h"
#include "controls/WidgetTexts.h"
#include "services/ILocationMaster.h"
#include "services/StoreFiles.h"
#include "sitedb/CLocation.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupLoggingMethod.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/SamplingPageControls.h"
#include "ui/setup/CDlgPopupSensorSetup_TDS.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QComboBox>
#include <QTreeWidgetItem>

#include <filesystem>
#include <vector>

namespace dialogs_on_faulty_line {

// Its own names: the rows' files are built as one unit.
namespace log_wizard_rows {

using Wizard = CDlgWizardLogSetupBase;
using BasicPage = CDlgWizardLogSetupBasicInformation;
using ReferencePage = CDlgWizardLogSetupLevelReference;
using GravityPage = CDlgWizardLogSetupSpecificGravityMode;

constexpr uint16_t kSiteNameRegister = 49051;
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kGravityRegister = 40100;
constexpr uint16_t kReferenceRegister = 40104;
constexpr uint16_t kTdsFactorRegister = 40152;
constexpr uint16_t kDeletedLog = 15;

// The sites of the site list; the instrument holds the second, the user chooses the third.
const char16_t* const kSites[] = {u"Avon", u"North field", u"Well field"};

// The wizard starts from no last used entries, nor from the input a lost line kept in an earlier run.
void StartAfresh(CMVesk& facade)
{
    facade.TakeUnfinishedLogSetup();
    std::filesystem::path folder;
    if (GetAppDataFolder(folder) == 0) {
        std::filesystem::remove(folder / "LgCfgWizard.dat");
        std::filesystem::remove(folder / "LevelCfgWizard.dat");
    }
    ILocationMaster* sites = GetLocationMasterInterface();
    for (const char16_t* name : kSites) {
        CLocation site;
        if (sites->GetSite(name, site) != 0) {
            site.name = name;
            site.latitude = 51.5;
            site.elevation = 100.0;
            site.elevationUnit = 38;
            sites->AddSiteRecord(site);
        }
    }
}

std::string SiteHeld(velsim::Instrument& i)
{
    return QString::fromStdU16String(i.Bank().GetText(kSiteNameRegister, 32)).toStdString();
}

// The name of the log the instrument lists, with "(deleted)" for one that Cancel deleted; empty when it
// lists none.
std::string LogHeld(velsim::Instrument& i)
{
    std::string held;
    for (const velsim::SimLog& log : i.Logs().Logs()) {
        const std::string name = QString::fromStdU16String(log.settings.name).toStdString();
        if (log.status != kDeletedLog) {
            return name;
        }
        held = name + " (deleted)";
    }
    return held;
}

// The level reference the instrument uses: none (empty) in a mode without one.
std::string ReferenceHeld(velsim::Instrument& i)
{
    const uint16_t mode = i.Bank().Get(kLevelModeRegister);
    return mode == 4 || mode == 5 ? NumberText(i.Bank().GetF32(kReferenceRegister)) : std::string();
}

// How the box of a failed Finish names what the instrument holds.
std::string LogSetupBoxForm(const std::string& field, const std::string& value)
{
    if (field == "site") {
        return "Site Name:\t" + value;
    }
    if (field == "log") {
        if (value.empty()) {
            return "The log is not on the instrument.";
        }
        // The box of a failed Finish says that Cancel, which ends the run, deletes the log it wrote.
        return value.ends_with(" (deleted)") ? "Cancel deletes the log." : "Log Name:\t" + value + " (";
    }
    if (field == "mode") {
        return value == "3"   ? "Level Measurement Mode:\tDepth of Probe"
               : value == "4" ? "Level Measurement Mode:\tDepth To Water"
                              : "Level Measurement Mode:";
    }
    if (field == "gravity") {
        return "Specific Gravity:\t" + value;
    }
    if (field == "reference") {
        return value.empty() ? std::string() : "Level Reference Value:\t" + value + " (";
    }
    return value;
}

// The instrument lists no log before the wizard's.
void NoLogs(velsim::InstrumentDescription& desc)
{
    desc.logs.clear();
}

template <class Page> Page& PageOf(Wizard& w, LogSetupStep step)
{
    return *qobject_cast<Page*>(w.PageOfStep(step));
}

// Next, as the user clicks it: the page it enters fills itself on the way; whether the wizard went on.
bool Next(DialogRun& run, Wizard& w)
{
    auto* next = Item<QAbstractButton>(w, Wizard::kNextButton);
    if (!next->isEnabled() || !next->isVisible()) {
        return false;
    }
    const LogSetupStep before = w.GetStep();
    run.SetPhase(DialogRun::kOpening);
    next->click();
    run.SetPhase(DialogRun::kUser);
    return w.GetStep() != before;
}

// The first page as it opened: the site it proposes; then the user's site and log name, and Next.
bool BasicInformation(DialogRun& run, Wizard& w)
{
    auto& page = PageOf<BasicPage>(w, kStepBasicInformation);
    auto* sites = Item<QComboBox>(page, BasicPage::kSiteCombo);
    run.Opened({{"site", Utf8(sites->currentText())}});
    sites->setCurrentText(run.Typed("site"));
    Item<QLineEdit>(page, BasicPage::kLogNameEdit)->setText(run.Typed("log"));
    return Next(run, w) && w.GetStep() == kStepSelectParameters;
}

// Ticks the parameters of the first sensor by number, chooses Linear and goes on past the sampling page
// and the start and stop.
bool ParametersToStartStop(DialogRun& run, Wizard& w, const std::vector<int>& parameters)
{
    auto& page = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
    QTreeWidgetItem* sensor = page.Tree().topLevelItem(0);
    if (sensor == nullptr) {
        return false;
    }
    for (int number : parameters) {
        page.Tree().OnItemCheckToggled(sensor->child(number - 1));
    }
    if (!Next(run, w) || w.GetStep() != kStepLoggingMethod) {
        return false;
    }
    Item<QAbstractButton>(*w.PageOfStep(kStepLoggingMethod),
                          CDlgWizardLogSetupLoggingMethod::kMethodRadios[0])
        ->click();
    return Next(run, w) && w.GetStep() == kStepSampling && Next(run, w) && w.GetStep() == kStepStartStop &&
           Next(run, w);
}

void PressFinish(DialogRun& run, Wizard& w)
{
    if (w.GetStep() == kStepSummary) {
        run.Press(Item<QAbstractButton>(w, Wizard::kFinishButton));
    }
}

// A fixed clock: the default start stays in the future of the instrument.
SYSTEMTIME WizardNow()
{
    SYSTEMTIME t{};
    t.wYear = 2030;
    t.wMonth = 3;
    t.wDay = 10;
    t.wHour = 10;
    t.wMinute = 52;
    t.wSecond = 30;
    return t;
}

// Runs the new-log wizard modally with the walk inside it; a wizard still up after the walk is cancelled.
void RunWizard(DialogRun& run, const std::function<void(Wizard&)>& walk)
{
    StartAfresh(run.fixture.facade);
    Wizard wizard(run.fixture.facade, run.fixture.Settings(), Wizard::kNewLog, nullptr, WizardNow);
    ModalDialogDriver<Wizard> driver([&](Wizard& shown) {
        walk(shown);
        if (shown.isVisible()) {
            shown.OnCancelWizard();
        }
    });
    wizard.exec();
}

// A level logger's new log of pressure and level: the site the instrument holds is proposed, the mode
// page shows the level output the instrument's level parameter gives; the user chooses another site, the
// depth to water with a new reference and fresh water, and Finish writes them with the log.
DialogRow LevelRow()
{
    return {"LogSetupLevel",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetText(kSiteNameRegister, u"North field", 32);
                i.Bank().Set(kLevelModeRegister, 3);
                i.Sensors().SetLevelParameterId(1, 3);
                i.Bank().SetF32(kGravityRegister, 1.012f);
                i.Bank().SetF32(kReferenceRegister, 1.5f);
            },
            [](velsim::Instrument& i) {
                return Values{{"site", SiteHeld(i)},
                              {"log", LogHeld(i)},
                              {"mode", std::to_string(i.Bank().Get(kLevelModeRegister))},
                              {"gravity", NumberText(i.Bank().GetF32(kGravityRegister))},
                              {"reference", ReferenceHeld(i)}};
            },
            {{"site", "Well field"},
             {"log", "Well7"},
             {"mode", "4"},
             {"gravity", "0.999"},
             {"reference", "2.25"}},
            [](DialogRun& run) {
                RunWizard(run, [&](Wizard& w) {
                    if (!BasicInformation(run, w) || !ParametersToStartStop(run, w, {1, 3}) ||
                        w.GetStep() != kStepMeasurementMode) {
                        return;
                    }
                    QWidget& modePage = *w.PageOfStep(kStepMeasurementMode);
                    const uint16_t mode = CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&modePage);
                    run.Opened({{"mode", mode != 0 ? std::to_string(mode) : ""}});
                    Item<QAbstractButton>(modePage, LevelModeRadio(4))->click();
                    if (!Next(run, w) || w.GetStep() != kStepLevelReference) {
                        return;
                    }
                    run.Opened({});
                    QWidget& referencePage = *w.PageOfStep(kStepLevelReference);
                    Item<QAbstractButton>(referencePage, ReferencePage::kNewReferenceRadio)->click();
                    Item<QLineEdit>(referencePage, ReferencePage::kNewReferenceEdit)
                        ->setText(run.Typed("reference"));
                    if (!Next(run, w) || w.GetStep() != kStepSpecificGravity) {
                        return;
                    }
                    Item<QAbstractButton>(*w.PageOfStep(kStepSpecificGravity),
                                          GravityPage::kWaterTypeRadios[0])
                        ->click();
                    if (Next(run, w)) {
                        run.Opened({});
                        PressFinish(run, w);
                    }
                });
            },
            LogSetupBoxForm,
            {},
            NoLogs};
}

// A conductivity sonde's new log of its TDS: the TDS page shows the factor the instrument holds; the user
// types another, and Finish writes it with the log.
DialogRow TdsRow()
{
    return {
        "LogSetupTds",
        10,
        [](velsim::Instrument& i) {
            i.Bank().SetText(kSiteNameRegister, u"North field", 32);
            i.Bank().SetF32(kTdsFactorRegister, 0.8f);
        },
        [](velsim::Instrument& i) {
            return Values{{"site", SiteHeld(i)},
                          {"log", LogHeld(i)},
                          {"factor", FloatText(i.Bank().GetF32(kTdsFactorRegister), "%.3f")}};
        },
        {{"site", "Well field"}, {"log", "Well7"}, {"factor", "0.720"}},
        [](DialogRun& run) {
            RunWizard(run, [&](Wizard& w) {
                // The total dissolved solids alone: the TDS page follows the start and stop.
                if (!BasicInformation(run, w) || !ParametersToStartStop(run, w, {5}) ||
                    w.GetStep() != kStepTdsFactor) {
                    return;
                }
                QWidget& page = *w.PageOfStep(kStepTdsFactor);
                run.Opened({{"factor", Utf8(EditText(page, CDlgPopupSensorSetup_TDS::kFactorEdit))}});
                Item<QLineEdit>(page, CDlgPopupSensorSetup_TDS::kFactorEdit)->setText(run.Typed("factor"));
                if (Next(run, w)) {
                    run.Opened({});
                    PressFinish(run, w);
                }
            });
        },
        [](const std::string& field, const std::string& value) {
            return field == "factor" ? "TDS Factor:\t" + value : LogSetupBoxForm(field, value);
        },
        {},
        NoLogs};
}

// The log that Logging > Edit reprograms: a Ready log of the temperature every 65 minutes.
constexpr uint16_t kEditedLog = 3;
constexpr uint16_t kEditedLogType = 1;
constexpr uint32_t kEditedIntervalMinutes = 65;
constexpr uint16_t kTemperature = 2;

void WithLogToEdit(velsim::InstrumentDescription& desc)
{
    velsim::LogDescription log;
    log.fileNumber = kEditedLog;
    log.name = u"Well 3";
    log.site = u"North field";
    log.status = 10;
    log.logType = kEditedLogType;
    log.intervalMs = kEditedIntervalMinutes * 60000;
    log.channels = {{1, kTemperature}};
    desc.logs = {log};
}

// The edited log as the instrument holds it: its name (empty when it holds none of the number), the
// parameters it logs by number, its logging method and its interval in minutes.
Values EditedLogHeld(velsim::Instrument& i)
{
    Values held{{"site", SiteHeld(i)}, {"log", ""}, {"parameters", ""}, {"method", ""}, {"interval", ""}};
    const velsim::SimLog* log = i.Logs().Find(kEditedLog);
    if (log == nullptr || log->status == kDeletedLog) {
        return held;
    }
    held["log"] = QString::fromStdU16String(log->settings.name).toStdString();
    std::string parameters;
    for (const auto& [port, number] : log->settings.channels) {
        parameters += (parameters.empty() ? "" : ",") + std::to_string(port) + "." + std::to_string(number);
    }
    held["parameters"] = parameters;
    held["method"] = std::to_string(log->settings.logType);
    held["interval"] = std::to_string(log->settings.intervalMs / 60000);
    return held;
}

// The parameters the Select parameters page has ticked, as sensor.parameter by their places in its tree,
// which on this instrument are the port and the parameter number; empty when none.
std::string TickedParameters(CDlgWizardLogSetupSelectParameters& page)
{
    std::string ticked;
    for (int s = 0; s < page.Tree().topLevelItemCount(); ++s) {
        QTreeWidgetItem* sensor = page.Tree().topLevelItem(s);
        for (int c = 0; c < sensor->childCount(); ++c) {
            if (page.Tree().IsChecked(sensor->child(c))) {
                ticked += (ticked.empty() ? "" : ",") + std::to_string(s + 1) + "." + std::to_string(c + 1);
            }
        }
    }
    return ticked;
}

// The interval the Linear page shows, in minutes; empty when a field is.
std::string ShownIntervalMinutes(QWidget& page)
{
    bool days = false;
    bool hours = false;
    bool minutes = false;
    const int total = EditText(page, DaysHoursMinutesEdits::kDaysEdit).toInt(&days) * 1440 +
                      EditText(page, DaysHoursMinutesEdits::kHoursEdit).toInt(&hours) * 60 +
                      EditText(page, DaysHoursMinutesEdits::kMinutesEdit).toInt(&minutes);
    return days && hours && minutes ? std::to_string(total) : std::string();
}

// The checked logging method by its log type; empty when none is.
std::string CheckedMethod(QWidget& page)
{
    for (std::size_t i = 0; i < CDlgWizardLogSetupLoggingMethod::kMethodRadios.size(); ++i) {
        if (Item<QAbstractButton>(page, CDlgWizardLogSetupLoggingMethod::kMethodRadios[i])->isChecked()) {
            return std::to_string(i + 1);
        }
    }
    return {};
}

// The edit wizard as the user walks it: each page as it opened, the new site and name on the first, Next
// to the summary and Finish.
void EditWalk(DialogRun& run, Wizard& w)
{
    auto& basic = PageOf<BasicPage>(w, kStepBasicInformation);
    auto* sites = Item<QComboBox>(basic, BasicPage::kSiteCombo);
    auto* name = Item<QLineEdit>(basic, BasicPage::kLogNameEdit);
    run.Opened({{"site", Utf8(sites->currentText())}, {"log", Utf8(name->text())}});
    sites->setCurrentText(run.Typed("site"));
    name->setText(run.Typed("log"));
    if (!Next(run, w) || w.GetStep() != kStepSelectParameters) {
        return;
    }
    run.Opened({{"parameters",
                 TickedParameters(PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters))}});
    if (!Next(run, w) || w.GetStep() != kStepLoggingMethod) {
        return;
    }
    run.Opened({{"method", CheckedMethod(*w.PageOfStep(kStepLoggingMethod))}});
    if (!Next(run, w) || w.GetStep() != kStepSampling) {
        return;
    }
    run.Opened({{"interval", ShownIntervalMinutes(*w.PageOfStep(kStepSampling))}});
    if (Next(run, w) && w.GetStep() == kStepStartStop && Next(run, w)) {
        run.Opened({});
        PressFinish(run, w);
    }
}

// Logging > Edit of a level logger's Ready log of the temperature: the panel lists the log, the user
// selects it and presses Edit; each page shows what the log's stored set-up holds, the user renames the
// log and chooses another site, and Finish reprograms the log; the list then names the log as the
// instrument holds it.
DialogRow EditRow()
{
    return {"LogEdit",
            1,
            [](velsim::Instrument& i) { i.Bank().SetText(kSiteNameRegister, u"North field", 32); },
            EditedLogHeld,
            {{"site", "Well field"}, {"log", "Well 7"}},
            [](DialogRun& run) {
                StartAfresh(run.fixture.facade);
                logging_rows::LoggingPanel shown(run);
                CDlgMainLogging& panel = shown.panel;
                panel.RefreshLogList();
                panel.SelectLogByNumber(kEditedLog);
                if (panel.GetSelectedLogNumber() != kEditedLog) {
                    return;
                }
                const int lostLines = run.fixture.notifier.DeviceDisconnects();
                ModalDialogDriver<Wizard> driver([&](Wizard& w) {
                    EditWalk(run, w);
                    if (w.isVisible()) {
                        w.OnCancelWizard();
                    }
                });
                run.SetPhase(DialogRun::kOpening);
                shown.page.Button(CDlgControlPanelLogging::kEditButton)->click();
                if (run.fixture.notifier.DeviceDisconnects() != lostLines || !run.pressed) {
                    return;
                }
                // The list read after Finish names the log as the instrument holds it.
                const Values held = run.fixture.Held(run.row);
                for (const TWDirectoryRecord_s& record : panel.Directory()) {
                    if (record.fileNumber == kEditedLog) {
                        EXPECT_EQ(Utf8(ToQString(record.logName)), held.at("log"))
                            << "after Finish the list names the log otherwise than the instrument";
                    }
                }
            },
            LogSetupBoxForm,
            {},
            WithLogToEdit};
}

} // namespace log_wizard_rows

DialogRow LogSetupLevelRow()
{
    return log_wizard_rows::LevelRow();
}

DialogRow LogSetupTdsRow()
{
    return log_wizard_rows::TdsRow();
}

DialogRow LogEditRow()
{
    return log_wizard_rows::EditRow();
}

} // namespace dialogs_on_faulty_line
