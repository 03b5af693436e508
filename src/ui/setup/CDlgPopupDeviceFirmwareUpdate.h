#pragma once
// Loads application firmware into an instrument, also one that runs only its boot code.
// Until its pages are built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class CMVesk;

class CDlgPopupDeviceFirmwareUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupDeviceFirmwareUpdate(CMVesk& vesk, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
};
