#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"

CDlgWizardLogSetupSamplingRateLinearAverage::CDlgWizardLogSetupSamplingRateLinearAverage(
    ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateLinearAverage::UpdatePage(int)
{
    return true;
}
