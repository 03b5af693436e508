#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"

CDlgWizardLogSetupSpecificGravityMode::CDlgWizardLogSetupSpecificGravityMode(ILogSetupWizardHost& host,
                                                                             QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
}

bool CDlgWizardLogSetupSpecificGravityMode::UpdatePage(int)
{
    return true;
}
