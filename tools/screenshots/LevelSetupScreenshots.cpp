#include "LevelSetupScreenshots.h"

#include "controls/ControlIds.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

bool SaveWindow(QWidget& window, const QDir& folder, const char* name)
{
    QApplication::processEvents();
    const QString path =
        folder.filePath(qEnvironmentVariable("VELMORA_SCREENSHOT_PREFIX") + QString::fromUtf8(name));
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
        return false;
    }
    std::printf("%s\n", path.toLocal8Bit().constData());
    return true;
}

void Click(QWidget& window, int id)
{
    if (auto* button = FindControl<QAbstractButton>(&window, id)) {
        button->click();
    }
}

} // namespace

bool SaveLevelSetupWindows(CMVesk& vesk, QWidget& frame, const QDir& folder)
{
    bool saved = true;
    {
        // Depth to water passes all three steps.
        CDlgWizardLevelSetupBase wizard(vesk, &frame);
        wizard.show();
        Click(wizard.ModePage(), CDlgWizardLevelSetupMeasurementMode::kModeRadios[1].radioId);
        saved = SaveWindow(wizard, folder, "level-wizard-mode.png") && saved;
        Click(wizard, CDlgWizardLevelSetupBase::kNextButton);
        saved = SaveWindow(wizard, folder, "level-wizard-reference.png") && saved;
        Click(wizard, CDlgWizardLevelSetupBase::kNextButton);
        saved = SaveWindow(wizard, folder, "level-wizard-gravity.png") && saved;
        wizard.close();
    }
    {
        CDlgWizardLevelReferenceBase reminder(vesk, 0, &frame);
        reminder.show();
        saved = SaveWindow(reminder, folder, "level-reference-reminder.png") && saved;
        reminder.close();
    }
    CDlgPopupSensorSetup sensor(vesk, &frame);
    sensor.SetPortNumber(1);
    sensor.show();
    saved = SaveWindow(sensor, folder, "sensor-setup.png") && saved;
    sensor.close();
    return saved;
}
