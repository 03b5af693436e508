#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"

CDlgPopupDefaultGraphParameterSettings::CDlgPopupDefaultGraphParameterSettings(QWidget* parent)
    : QDialog(parent)
{
}

int CDlgPopupDefaultGraphParameterSettings::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
