#include "ui/setup/LevelReferenceReminder.h"

#include "ui/setup/CDlgWizardLevelReferenceBase.h"

bool ShowLevelReferenceReminder(bool check, int parameter, const std::function<bool()>& readSoftwareBit,
                                QWidget* owner)
{
    if (check && !(readSoftwareBit && readSoftwareBit())) {
        return true;
    }
    CDlgWizardLevelReferenceBase reminder(parameter, owner);
    reminder.exec();
    return true;
}
