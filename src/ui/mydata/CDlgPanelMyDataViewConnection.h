#pragma once
// The property form of one saved connection in the My Data pane: how the computer reaches the
// instrument (serial, TCP/IP or modem), the Modbus settings and the name. Save stores it in the saved
// connections and tells the tree; the form stays open. User-interface thread only.

#include "sitedb/CConnectionParams.h"

#include <QWidget>

class ConnectionSettingsControls;
class QLineEdit;

class CDlgPanelMyDataViewConnection : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kNameEdit = 1342;
    static constexpr int kRevertButton = 1192;
    static constexpr int kSaveAsDefaultsButton = 1195;
    // Form modes.
    static constexpr int kModeExisting = 0;
    static constexpr int kModeNew = 1;

    explicit CDlgPanelMyDataViewConnection(QWidget* parent = nullptr);

    // Prepares a new connection, then shows the saved connection of that id when there is one.
    void LoadConnection(const QString& connectionId);
    // The stored default connection as a new connection named "New Connection" with a new id.
    void PrepareNewConnection();
    bool ValidateConnectionForm();
    // Validates, stores and posts the tree change; false when refused or not stored.
    bool SaveConnection();
    void OnSaveAsNewDefaults();
    void OnResetToDefaults();

    int GetFormMode() const { return m_formMode; }
    const CConnectionParams& GetCurrentRecord() const { return m_current; }
    ConnectionSettingsControls& Controls() { return *m_controls; }

private:
    void InitControls();
    void FillControls();

    QLineEdit* m_name;
    ConnectionSettingsControls* m_controls;
    CConnectionParams m_current;
    CConnectionParams m_edited;
    int m_formMode = kModeNew;
};
