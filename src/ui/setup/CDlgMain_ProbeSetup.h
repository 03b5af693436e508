#pragma once
// The Device Setup panel: the connected instrument's identity, clock, status lamps and power, online and
// external-power states, and its device commands (name, clock, online, power management, clear status,
// factory reset, diagnostics, the Modbus, alarm, 4-20 mA and SDI-12 set-ups) and the firmware update.
// RefreshDeviceSetupPage reads the instrument and refills everything; RefreshDeviceStatus repaints from
// the last heartbeat reading. The panel calls the device object directly for the identification record,
// power management and the input/output configuration. User-interface thread only.

#include "services/FirmwareFiles.h"

#include <QWidget>

#include <array>
#include <cstdint>

class CComboBoxExt;
class CDateTimeCtrlEx;
class CImageExt;
class CLabel;
class CMVesk;
class ISettings;
class QLineEdit;
class QPushButton;

class CDlgMain_ProbeSetup : public QWidget
{
    Q_OBJECT

public:
    // Control ids.
    static constexpr int kNameEdit = 1368;
    static constexpr int kManufactureDateValue = 1863;
    static constexpr int kFirmwareVersionValue = 1733;
    static constexpr int kHardwareVersionValue = 1782;
    static constexpr int kBootVersionValue = 1643;
    static constexpr int kDatePicker = 1321;
    static constexpr int kTimePicker = 1322;
    static constexpr int kFirmwareList = 1272;
    static constexpr int kPowerManagementState = 1902;
    static constexpr int kOnlineState = 1700;
    static constexpr int kExternalPowerState = 1729;
    static constexpr int kSetNameButton = 1203;
    static constexpr int kSetClockButton = 1202;
    static constexpr int kGoOfflineButton = 1152;
    static constexpr int kFactoryResetButton = 1149;
    static constexpr int kUpdateDeviceButton = 1218;
    static constexpr int kDiagnosticsButton = 1223;
    static constexpr int kAlarmSetupButton = 1129;
    static constexpr int kAnalogSetupButton = 1130;
    static constexpr int kSdi12SetupButton = 1198;
    static constexpr int kModbusSetupButton = 1173;
    static constexpr int kClearStatusButton = 1189;
    static constexpr int kPowerManagementButton = 1224;

    // Lamp pictures, top to bottom, and their bitmaps.
    static constexpr std::array<int, 8> kLampPictures = {1826, 1827, 1825, 1828, 1821, 1820, 1823, 1824};
    static constexpr int kGreyLamp = 446;
    static constexpr int kRedLamp = 447;
    static constexpr int kAmberLamp = 448;

    CDlgMain_ProbeSetup(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);
    ~CDlgMain_ProbeSetup() override;

    // Reads everything the page shows from the instrument again: 1, or 0 when the identification record
    // cannot be read (after its box; the page keeps what it showed).
    int RefreshDeviceSetupPage();
    // Shows the lamps, states, clock and command states of the last heartbeat reading; 1.
    int RefreshDeviceStatus();

    // The bitmap the lamp of that index (0..7, as kLampPictures) shows for the status word.
    static int LampBitmapFor(size_t lamp, uint32_t status);
    // The bitmap the lamp of that index shows now.
    int ShownLampBitmap(size_t lamp) const { return m_lampBitmaps[lamp]; }

    // Device commands.
    void SetDeviceName();
    void SetDeviceClock();
    void ToggleOnline();
    void TogglePowerManagement();
    void ClearStatus();
    void FactoryReset();
    // The one box of a reset that took: where the program now talks to the instrument, and a failed
    // read after it (empty: none).
    void ReportFactoryReset(const QString& followUpFailure);
    void OpenModbusSetup();
    void OpenAlarmSetup();
    void OpenAnalogSetup();
    void OpenSdi12Setup();
    void OpenDiagnosticsForDevice();
    void UpdateDeviceFirmware();

protected:
    // Enter and Escape do nothing on the panel.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildDeviceInformationGroup(QWidget* parent);
    QWidget* BuildClockGroup(QWidget* parent);
    QWidget* BuildFirmwareGroup(QWidget* parent);
    QWidget* BuildStatusGroup(QWidget* parent);
    void SetControlTexts();
    void ConnectCommands();

    void FillDeviceInformation();
    void ShowFirmwareVersion();
    void PaintStatusLamps(uint32_t status);
    void ShowPowerManagementState(int state);
    void ShowOnlineState(int state);
    void ShowExternalPowerState(int state);
    void UpdateNameEditState();
    void FillFirmwareVersionList();
    void UpdateFirmwareButtonState();
    void ShowPowerManagementButton(bool enabled);
    // The power-management state could not be read: its label shows none, the button names the command
    // without a direction (it reads the state before it acts), and an error box says so with the code.
    void TellPowerManagementNotRead(uint32_t code);
    // Both pickers empty: they hold no clock of the instrument now connected.
    void ShowNoClock();
    // Set Clock: for an instrument with a clock, once the pickers have shown its clock (of this
    // connection).
    void UpdateSetClockState();
    // One box: the clock as read back from the instrument, which says it was set when it reads the time
    // sent (sentUtc, seconds of the device clock) give or take the seconds since; else the failure with
    // its code and the clock read back, or that it is unknown. True when the line is lost (the main view
    // has been told).
    // After a failed name write: nothing when the instrument holds the new name (only its answer was
    // lost), else one box with the code and the name read back, or that it is unknown, and the field
    // shows the name held (read back, or the former one that a refusal keeps); true when the line is lost
    // (the main view has been told).
    bool ReportSetNameFailure(const CWideString& name, const QString& former, uint32_t code);

    // After a failed Clear Status: nothing more than the cleared box when the status read back is clear
    // (only the answer was lost), else one box with the failure and the lamps the status read back
    // lights, or that this is unknown; the lamps show the status read back. True when the line is lost
    // (the main view has been told). facadeBox: the facade's own box of the failure, or empty.
    bool ReportClearStatusFailure(uint32_t code, const QString& facadeBox);
    // After a failed power-management command: nothing when the state read back is the one asked for
    // (only the answer was lost), else one box with the failure and the state read back, or that it is
    // unknown; the page shows the state read back. True when the line is lost (the main view has been
    // told).
    bool ReportPowerManagementFailure(bool disable, uint32_t code);
    // The read-back of the status word after a failed command (ReadBackAfterFailure); the lamps and
    // states show a status read.
    uint32_t ReadBackStatus(uint32_t code, uint32_t& status, bool& lineGone);
    // The names of the lamps the status word lights, comma separated; empty for none.
    static QString LitLampNames(uint32_t status);

    // Active-log status 1..5 or 10..13 in the last heartbeat reading.
    bool IsLogActive() const;
    // Any connection but a serial port.
    bool IsRemoteConnection() const;

    CMVesk& m_vesk;
    ISettings& m_settings;
    // Of the instrument's identification record as last read: what the device-type rules use.
    uint16_t m_registerMapVersion = 0;
    uint16_t m_deviceTypeId = 0;
    FirmwareFileList m_images;
    bool m_online = true;
    bool m_noFirmwareImage = false;
    // A heartbeat reading of the current connection has put the instrument's clock into the pickers.
    bool m_clockShown = false;
    std::array<int, 8> m_lampBitmaps{};

    std::array<CImageExt*, 8> m_lamps{};
    QLineEdit* m_name = nullptr;
    CDateTimeCtrlEx* m_date = nullptr;
    CDateTimeCtrlEx* m_time = nullptr;
    CComboBoxExt* m_firmwareList = nullptr;
    CLabel* m_firmwareVersion = nullptr;
    CLabel* m_powerState = nullptr;
    CLabel* m_onlineState = nullptr;
    CLabel* m_externalPowerState = nullptr;
};
