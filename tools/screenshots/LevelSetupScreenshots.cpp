/*
 * Walks the level set-up wizard from the mode page to the gravity page by clicking its real
 * buttons, photographing each step, then pictures the reference reminder and the sensor set-up.
 * The windows are shown without exec, so this code keeps control between clicks and closes each
 * one itself.
 */
#include "LevelSetupScreenshots.h"

#include "ScreenshotSupport.h"

#include "controls/ControlIds.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// Does nothing when the window has no button with that id; the caller is not told.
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
        // Chosen before Next is clicked, because the mode decides which steps the wizard passes.
        Click(wizard.ModePage(), CDlgWizardLevelSetupMeasurementMode::kModeRadios[1].radioId);
        saved = SavePicture(wizard, folder, "level-wizard-mode.png") && saved;
        Click(wizard, CDlgWizardLevelSetupBase::kNextButton);
        saved = SavePicture(wizard, folder, "level-wizard-reference.png") && saved;
        Click(wizard, CDlgWizardLevelSetupBase::kNextButton);
        saved = SavePicture(wizard, folder, "level-wizard-gravity.png") && saved;
        {
            // Finish writes: the notice names the write while the line is waited on.
            const LongWait writing(&wizard,
                                   ProgramTextString(u"Writing the level set-up to the instrument..."));
            // The picture has to be taken inside this block, while the LongWait object lives.
            // Finish itself is not clicked; the notice is put up directly.
            saved = SavePicture(wizard, folder, "level-wizard-writing.png") && saved;
        }
        wizard.close();
    }
    {
        CDlgWizardLevelReferenceBase reminder(vesk, 0, &frame);
        reminder.show();
        saved = SavePicture(reminder, folder, "level-reference-reminder.png") && saved;
        reminder.close();
    }
    CDlgPopupSensorSetup sensor(vesk, &frame);
    // The port is set before the window shows, so the picture is of port 1.
    sensor.SetPortNumber(1);
    sensor.show();
    saved = SavePicture(sensor, folder, "sensor-setup.png") && saved;
    sensor.close();
    return saved;
}
