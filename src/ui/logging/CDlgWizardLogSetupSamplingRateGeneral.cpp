/*
 * Passes the host, the template id and the background bitmap shared by the sampling pages to
 * CDlgWizardLogSetupPage.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

CDlgWizardLogSetupSamplingRateGeneral::CDlgWizardLogSetupSamplingRateGeneral(ILogSetupWizardHost& host,
                                                                             int templateId, QWidget* parent)
    : CDlgWizardLogSetupPage(host, templateId, kBackgroundBitmap, parent)
{
}
