#include "ui/setup/CDlgPopupSetupAnalog.h"

CDlgPopupSetupAnalog::CDlgPopupSetupAnalog(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk) {}

int CDlgPopupSetupAnalog::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
