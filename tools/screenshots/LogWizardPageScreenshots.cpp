/*
 * Fills one log configuration and photographs every wizard page that presents it, then the two
 * gravity popups on the same data. The pages are not reached through the wizard's buttons: each is
 * updated and put on top of the wizard's stack directly, so no step has to be completed first. The
 * popups run modally and are cancelled by a timer. A page that cannot be shown makes the result
 * false while the others are still taken.
 */
#include "LogWizardPageScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CVelmoraApp.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/CDlgWizardLogSetupPage.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

#include <QApplication>
#include <QDir>
#include <QStackedLayout>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// A popup runs modally: its picture is taken once it shows, then it is cancelled.
template <typename Popup>
bool SavePopup(CLogConfigurationData_s& config, QWidget& frame, const QDir& folder, const char* name)
{
    Popup popup(&frame);
    // The popup gets the address of the caller's configuration, so that object must outlive exec.
    popup.SetWizardConfig(&config);
    bool saved = false;
    // Queued before exec and run by its event loop. The popup is the timer's context, so the call
    // is dropped if the popup is gone. Without the reject at the end, exec would wait for a user.
    QTimer::singleShot(0, &popup, [&] {
        QApplication::processEvents();
        saved = SavePicture(popup, folder, name);
        popup.reject();
    });
    popup.exec();
    return saved;
}

} // namespace

bool SaveLogWizardPageScreenshots(CVelmoraApp& velmora, QWidget& frame, const QDir& folder)
{
    CDlgWizardLogSetupBase wizard(velmora.Vesk(), *velmora.Settings(), CDlgWizardLogSetupBase::kNewLog,
                                  &frame);
    wizard.show();
    QApplication::processEvents();
    // A reference, so the values set below go straight into the wizard's own configuration.
    CLogConfigurationData_s& config = wizard.Configuration();
    config.logName = u"Well7";
    // Emptied first, so the pages list just the two parameters added next.
    config.RemoveAllParameters();
    config.AddParameter({1, 0, 1, 2, 17});
    config.AddParameter({1, 0, 3, 4, 38});
    config.AddStep({60000, 3600});
    config.AddStep({300000, 0});
    config.levelSetup.measurementMode = 4;
    config.levelSetup.levelSubCategory = 4;
    config.levelSetup.waterType = 1;

    std::vector<std::pair<QWidget*, const char*>> pages{
        {wizard.PageOfStep(kStepBasicInformation), "wizard-basic-information.png"},
        {wizard.PageOfStep(kStepSelectParameters), "wizard-select-parameters.png"},
        {wizard.PageOfStep(kStepLoggingMethod), "wizard-logging-method.png"},
        {wizard.SamplingPage(1), "wizard-linear.png"},
        {wizard.SamplingPage(2), "wizard-linear-average.png"},
        {wizard.SamplingPage(3), "wizard-fast-linear.png"},
        {wizard.SamplingPage(4), "wizard-step-linear.png"},
        {wizard.SamplingPage(5), "wizard-logarithmic.png"},
        {wizard.SamplingPage(6), "wizard-event.png"},
        {wizard.PageOfStep(kStepStartStop), "wizard-start-stop.png"},
        {wizard.PageOfStep(kStepMeasurementMode), "wizard-measurement-mode.png"},
        {wizard.PageOfStep(kStepLevelReference), "wizard-level-reference.png"},
        {wizard.PageOfStep(kStepSpecificGravity), "wizard-specific-gravity.png"},
        {wizard.PageOfStep(kStepSummary), "wizard-summary.png"},
    };
    auto* stack = wizard.findChild<QStackedLayout*>();
    // Without the stack no page can be brought forward: the result starts false and the loop
    // passes over every entry.
    bool saved = stack != nullptr;
    for (const auto& [page, name] : pages) {
        if (!stack || !page) {
            saved = false;
            continue;
        }
        // Switching the stack by hand bypasses the wizard's navigation, so the page is updated
        // here before it comes to the front. A page of another type is shown as it stands.
        if (auto* wizardPage = qobject_cast<CDlgWizardLogSetupPage*>(page)) {
            wizardPage->UpdatePage(0);
        }
        stack->setCurrentWidget(page);
        QApplication::processEvents();
        saved = SavePicture(wizard, folder, name) && saved;
    }
    // Hidden but not destroyed: the popups below still work on the configuration it owns.
    wizard.hide();
    saved = SavePopup<CDlgWizardLogSetupConversionAdvanced>(config, frame, folder,
                                                            "wizard-gravity-conversion.png") &&
            saved;
    saved =
        SavePopup<CDlgWizardLogSetupDynamicSpGravity>(config, frame, folder, "wizard-dynamic-gravity.png") &&
        saved;
    return saved;
}
