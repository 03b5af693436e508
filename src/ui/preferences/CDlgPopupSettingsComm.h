#pragma once
// The default communication settings: the line to the instrument, a search for instruments on a port, and a
// reset of every instrument on a port. Until its pages are built, the dialog ends at once with Cancel and
// shows nothing.

#include <QDialog>

class CMVesk;
class ISettings;

class CDlgPopupSettingsComm : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgPopupSettingsComm(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    int exec() override;

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
