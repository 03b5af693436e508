#pragma once
// The default communication settings: the one connection record the program connects with unless a
// saved connection is chosen. Besides editing it, the user can search a serial port for an instrument
// and reset every instrument on a serial line to the factory settings; both may end in a connect. With
// an instrument connected through the default serial connection, OK offers to write the changed
// settings into it. User-interface thread only.

#include "sitedb/CConnectionParams.h"

#include <QDialog>

class CMVesk;
class ConnectionSettingsControls;
class ISettings;

class CDlgPopupSettingsComm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kSearchButton = 1199;
    static constexpr int kResetAllButton = 1192;
    static constexpr uint32_t kSearchNotFound = 0x01010174;

    CDlgPopupSettingsComm(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    bool ValidateSettings();
    // OK: validates, stores, offers the changes to the connected instrument and closes.
    void OnOK();
    void OnSearchForDevices();
    void OnResetAllDevices();
    // What a search that ended with that code and those settings leads to.
    void OnSearchFinished(uint32_t code, const CConnectionParams& found);

    ConnectionSettingsControls& Controls() { return *m_controls; }
    const CConnectionParams& GetLoadedRecord() const { return m_loaded; }

private:
    void InitControls();
    void UpdateLineButtons();
    bool IsDeviceConnected() const;
    void OfferChangesToDevice();
    void ConnectNow();

    CMVesk& m_vesk;
    ISettings& m_settings;
    ConnectionSettingsControls* m_controls;
    CConnectionParams m_loaded;
    CConnectionParams m_result;
};
