#include "ui/logging/CDlgWizardLogSetupLevelReference.h"

CDlgWizardLogSetupLevelReference::CDlgWizardLogSetupLevelReference(ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
}

bool CDlgWizardLogSetupLevelReference::UpdatePage(int)
{
    return true;
}
