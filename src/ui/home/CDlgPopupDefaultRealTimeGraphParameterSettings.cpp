#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"

CDlgPopupDefaultRealTimeGraphParameterSettings::CDlgPopupDefaultRealTimeGraphParameterSettings(
    QWidget* parent)
    : QDialog(parent)
{
}

int CDlgPopupDefaultRealTimeGraphParameterSettings::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
