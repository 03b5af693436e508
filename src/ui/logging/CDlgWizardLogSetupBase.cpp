#include "ui/logging/CDlgWizardLogSetupBase.h"

CDlgWizardLogSetupBase::CDlgWizardLogSetupBase(CMVesk& vesk, ISettings& settings, uint16_t logNumber,
                                               QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings), m_logNumber(logNumber)
{
}

int CDlgWizardLogSetupBase::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
