#include "ui/setup/CDlgWizardLevelReferenceBase.h"

CDlgWizardLevelReferenceBase::CDlgWizardLevelReferenceBase(int parameter, QWidget* parent)
    : QDialog(parent), m_parameter(parameter)
{
}

int CDlgWizardLevelReferenceBase::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
