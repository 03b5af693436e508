#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"

CDlgWizardLogSetupSamplingRateStepLinear::CDlgWizardLogSetupSamplingRateStepLinear(ILogSetupWizardHost& host,
                                                                                   QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateStepLinear::UpdatePage(int)
{
    return true;
}
