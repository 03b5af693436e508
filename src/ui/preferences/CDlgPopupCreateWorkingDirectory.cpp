#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"

CDlgPopupCreateWorkingDirectory::CDlgPopupCreateWorkingDirectory(int mode, QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
}

int CDlgPopupCreateWorkingDirectory::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
