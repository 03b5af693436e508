#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"

CDlgWizardLogSetupSamplingRateLogarithmic::CDlgWizardLogSetupSamplingRateLogarithmic(
    ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateLogarithmic::UpdatePage(int)
{
    return true;
}
