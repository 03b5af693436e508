#pragma once
// The alarm set-up of every sensor of the connected instrument.
// Until its controls are built, the dialog ends at once with Cancel, shows nothing and changes nothing.

#include <QDialog>

class CMVesk;

class CDlgPopupSetupAlarmConfiguration : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSetupAlarmConfiguration(CMVesk& vesk, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
};
