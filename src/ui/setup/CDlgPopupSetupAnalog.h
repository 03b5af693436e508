#pragma once
// The 4-20 mA output set-up of the connected instrument.
// Until its controls are built, the dialog ends at once with Cancel, shows nothing and changes nothing.

#include <QDialog>

class CMVesk;

class CDlgPopupSetupAnalog : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSetupAnalog(CMVesk& vesk, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
};
