#pragma once
// The choice of the serial baud rate by the length of the cable. It stands in for the drop-down of a
// baud-rate list: the caller places it just under its list, passes the selected index and, after OK,
// selects the index it gives back. User-interface thread only.

#include <QDialog>

class QRadioButton;

class CDlgPopupSettingsBaudRate : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgPopupSettingsBaudRate(QWidget* parent = nullptr);

    // Rate index in and out (0 9600, 1 19200, 2 38400, 3 57600; anything else opens on 57600 as 3),
    // and the screen position of the dialog's top-left corner.
    int m_nBaudIndex = 0;
    int m_nTop = 0;
    int m_nLeft = 0;

    int exec() override;

private:
    void SetControlTexts();
    // Places the dialog and checks the radio of the index.
    void InitControls();
    void OnOK();

    QRadioButton* m_radios[4] = {};
};
