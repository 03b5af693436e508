#include "ui/setup/CDlgPopupSetupSDI12.h"

CDlgPopupSetupSDI12::CDlgPopupSetupSDI12(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk) {}

int CDlgPopupSetupSDI12::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
