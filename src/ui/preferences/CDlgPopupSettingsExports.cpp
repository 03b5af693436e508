#include "ui/preferences/CDlgPopupSettingsExports.h"

CDlgPopupSettingsExports::CDlgPopupSettingsExports(ISettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
}

int CDlgPopupSettingsExports::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
