#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"

CDlgPopupDeviceFirmwareUpdate::CDlgPopupDeviceFirmwareUpdate(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
}

int CDlgPopupDeviceFirmwareUpdate::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
