#pragma once
// The SDI-12 address and output list of the connected instrument.
// Until its controls are built, the dialog ends at once with Cancel, shows nothing and changes nothing.

#include <QDialog>

class CMVesk;

class CDlgPopupSetupSDI12 : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSetupSDI12(CMVesk& vesk, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
};
