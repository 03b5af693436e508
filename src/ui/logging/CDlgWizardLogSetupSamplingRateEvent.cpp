#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"

CDlgWizardLogSetupSamplingRateEvent::CDlgWizardLogSetupSamplingRateEvent(ILogSetupWizardHost& host,
                                                                         QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
}

bool CDlgWizardLogSetupSamplingRateEvent::UpdatePage(int)
{
    return true;
}
