#pragma once
// The Device Setup panel: the connected instrument's identity, clock, power, firmware and status.
// Until its controls are built, the panel is empty.

#include <QWidget>

class CMVesk;
class ISettings;

class CDlgMain_ProbeSetup : public QWidget
{
    Q_OBJECT

public:
    CDlgMain_ProbeSetup(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    // Reads everything the page shows from the instrument again.
    void RefreshDeviceSetupPage();
    // Shows the status of the last heartbeat reading.
    void RefreshDeviceStatus();

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
