#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"

CDlgPopupSetupAlarmConfiguration::CDlgPopupSetupAlarmConfiguration(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk) {}

int CDlgPopupSetupAlarmConfiguration::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
