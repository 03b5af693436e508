#include "ui/preferences/CDlgStdCheckForAppUpdate.h"

CDlgStdCheckForAppUpdate::CDlgStdCheckForAppUpdate(QWidget* parent) : QDialog(parent) {}

bool CDlgStdCheckForAppUpdate::LaunchInstaller()
{
    return false;
}

int CDlgStdCheckForAppUpdate::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
