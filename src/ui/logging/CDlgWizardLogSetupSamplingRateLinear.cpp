#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"

CDlgWizardLogSetupSamplingRateLinear::CDlgWizardLogSetupSamplingRateLinear(ILogSetupWizardHost& host,
                                                                           QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateLinear::UpdatePage(int)
{
    return true;
}
