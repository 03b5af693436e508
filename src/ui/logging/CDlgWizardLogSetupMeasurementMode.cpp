#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"

CDlgWizardLogSetupMeasurementMode::CDlgWizardLogSetupMeasurementMode(ILogSetupWizardHost& host,
                                                                     QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
}

bool CDlgWizardLogSetupMeasurementMode::UpdatePage(int)
{
    return true;
}
