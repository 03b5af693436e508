#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"

CDlgWizardLogSetupSamplingRateFastLinear::CDlgWizardLogSetupSamplingRateFastLinear(ILogSetupWizardHost& host,
                                                                                   QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateFastLinear::UpdatePage(int)
{
    return true;
}
