#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"

CDlgPopupSettingsRealTimePreferences::CDlgPopupSettingsRealTimePreferences(ISettings& settings,
                                                                           QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
}

int CDlgPopupSettingsRealTimePreferences::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
