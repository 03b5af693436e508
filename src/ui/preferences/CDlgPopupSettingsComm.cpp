#include "ui/preferences/CDlgPopupSettingsComm.h"

CDlgPopupSettingsComm::CDlgPopupSettingsComm(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings)
{
}

int CDlgPopupSettingsComm::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
