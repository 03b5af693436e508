#include "ui/preferences/CDlgPopupSettingsOther.h"

CDlgPopupSettingsOther::CDlgPopupSettingsOther(ISettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
}

int CDlgPopupSettingsOther::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
