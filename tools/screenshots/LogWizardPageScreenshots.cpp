#include "LogWizardPageScreenshots.h"

#include "ScreenshotSupport.h"

#include "app/CVelmoraApp.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/logging/ILogSetupWizardHost.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The wizard as a page sees it, without the frame: the running program's instrument and settings.
class ScreenshotWizardHost : public ILogSetupWizardHost
{
public:
    explicit ScreenshotWizardHost(CVelmoraApp& velmora) : m_velmora(velmora) {}

    CMVesk& Vesk() override { return m_velmora.Vesk(); }
    ISettings& Settings() override { return *m_velmora.Settings(); }
    SYSTEMTIME Now() override { return GetCurrentDisplayTime(); }
    bool IsEditMode() const override { return false; }
    uint16_t GetLogNumber() const override { return 0xFFFF; }
    int LoadLastUsedEntries(int) override { return 1; }
    int LoadLevelSetupEntries(CLevelConfigurationData_s&) override { return 1; }
    void EndWizard(int) override {}

private:
    CVelmoraApp& m_velmora;
};

template <typename Page>
bool SavePage(ScreenshotWizardHost& host, CLogConfigurationData_s& config, QWidget& frame, const QDir& folder,
              const char* name)
{
    Page page(host, &frame);
    page.setWindowFlags(Qt::Window);
    page.SetConfigData(&config);
    page.resize(560, 420);
    page.UpdatePage(0);
    return SaveShownPicture(page, folder, name);
}

// A popup runs modally: its picture is taken once it shows, then it is cancelled.
template <typename Popup>
bool SavePopup(CLogConfigurationData_s& config, QWidget& frame, const QDir& folder, const char* name)
{
    Popup popup(&frame);
    popup.SetWizardConfig(&config);
    bool saved = false;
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
    ScreenshotWizardHost host(velmora);
    CLogConfigurationData_s config;
    config.AddParameter({1, 0, 1, 2, 17});
    config.AddParameter({1, 0, 3, 4, 38});
    config.AddStep({60000, 3600});
    config.AddStep({300000, 0});
    config.levelSetup.measurementMode = 4;
    config.levelSetup.levelSubCategory = 4;
    config.levelSetup.waterType = 1;
    bool saved =
        SavePage<CDlgWizardLogSetupSamplingRateLinear>(host, config, frame, folder, "wizard-linear.png");
    saved = SavePage<CDlgWizardLogSetupSamplingRateLinearAverage>(host, config, frame, folder,
                                                                  "wizard-linear-average.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupSamplingRateFastLinear>(host, config, frame, folder,
                                                               "wizard-fast-linear.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupSamplingRateStepLinear>(host, config, frame, folder,
                                                               "wizard-step-linear.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupSamplingRateLogarithmic>(host, config, frame, folder,
                                                                "wizard-logarithmic.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupSamplingRateEvent>(host, config, frame, folder, "wizard-event.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupMeasurementMode>(host, config, frame, folder,
                                                        "wizard-measurement-mode.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupLevelReference>(host, config, frame, folder,
                                                       "wizard-level-reference.png") &&
            saved;
    saved = SavePage<CDlgWizardLogSetupSpecificGravityMode>(host, config, frame, folder,
                                                            "wizard-specific-gravity.png") &&
            saved;
    saved = SavePopup<CDlgWizardLogSetupConversionAdvanced>(config, frame, folder,
                                                            "wizard-gravity-conversion.png") &&
            saved;
    saved =
        SavePopup<CDlgWizardLogSetupDynamicSpGravity>(config, frame, folder, "wizard-dynamic-gravity.png") &&
        saved;
    return saved;
}
