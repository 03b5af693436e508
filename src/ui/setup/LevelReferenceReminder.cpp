/*
 * Blocks until the reminder is closed and drops its result, so a caller cannot tell how the user
 * answered it.
 */
#include "ui/setup/LevelReferenceReminder.h"

#include "services/CMVesk.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"

bool ShowLevelReferenceReminder(CMVesk& services, bool check, int parameter, QWidget* owner)
{
    if (check && !services.GetSoftwareBit()) {
        return true;
    }
    CDlgWizardLevelReferenceBase reminder(services, static_cast<uint8_t>(parameter), owner);
    reminder.exec();
    return true;
}
