#pragma once
// The controls that set how the computer reaches an instrument, shared by the default communication
// settings dialog and the connection form of My Data: the three ways (serial, TCP/IP, modem) with their
// fields, the Modbus settings, the enabling rules of the radios and the mode list, and the checks that
// build a connection record from what the user entered. The modems are looked for on a worker when the
// modem list is about to be shown (the list says so meanwhile) and the look stops when it is hidden.
// User-interface thread only.

#include "sitedb/CConnectionParams.h"
#include "ui/preferences/ModemListProbe.h"

#include <QObject>
#include <QString>

class CBaudRateComboBox;
class CComboBoxExt;
class CLabel;
class QGridLayout;
class QLineEdit;
class QRadioButton;
class QWidget;

class ConnectionSettingsControls : public QObject
{
    Q_OBJECT
public:
    // Control ids; the ids are the same in both windows.
    enum ControlId : int
    {
        kSerialRadio = 1496,
        kIpRadio = 1495,
        kModemRadio = 1497,
        kPortList = 1296,
        kBaudList = 1273,
        kDataBitsList = 1277,
        kParityList = 1295,
        kStopBitsList = 1308,
        kModeList = 1301,
        kIpAddressEdit = 1453,
        kIpPortEdit = 1345,
        kModemList = 2035,
        kPhoneEdit = 1451,
        kDeviceAddressEdit = 1366,
        kRetriesEdit = 1413,
        kDelayEdit = 1439,
        kPacketSizeEdit = 1400,
        kLinkPasswordEdit = 1456,
        kDevicePasswordEdit = 1457,
    };

    // Makes the controls as children of owner, laid out in the grid from the row given (label in
    // column 0, field in column 1). A sorted modem list keeps its names in alphabetical order.
    ConnectionSettingsControls(QWidget* owner, QGridLayout* grid, int firstRow, bool sortedModemList);

    // Fills the port, rate, framing and mode lists, and the modem list with the modems set up by the user;
    // without such the serial lines are probed once the list is about to be shown.
    void FillLists();
    // Shows the record (method, lists, address, port, numbers, passwords).
    void SetControlsFromParams(const CConnectionParams& record);

    void OnSerialCommunications();
    void OnIPCommunications();
    void OnModemCommunications();
    void OnSelChangeMode();

    bool IsSerialChecked() const;
    bool IsModemListEmpty() const;
    // The item data of the selected port entry; -1 without one.
    intptr_t SelectedPort() const;

    // Checks the entries in their order; the first fault shows its box, focuses its field and gives
    // false. On success result is the loaded record with what the user entered for the checked way.
    bool Validate(const CConnectionParams& loaded, CConnectionParams& result);

    CBaudRateComboBox* BaudList() const { return m_baud; }
    // What the modem list shows while the serial lines are probed.
    static QString LookingForModemsText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A radio was chosen (after the controls were enabled for it).
    void MethodChanged();

private:
    void AddRow(QGridLayout* grid, int row, int labelId, uint32_t textId, QWidget* field);
    void EnableSerialFields(bool enable);
    void UpdateDataBitsForMode();
    void CheckRadio(QRadioButton* radio);
    // Selects the port's entry; a port not present gets a marked entry of its own.
    void SelectPort(uint32_t port);
    bool CheckNumericFields();
    bool ValidateIpFields(CConnectionParams& result);
    void AddModemNames(QStringList names);
    void SelectModem(const QString& name);
    void OnModemProbeFinished(const QStringList& names, bool found);

    QWidget* m_owner;
    bool m_sortModems;
    QRadioButton* m_serial;
    QRadioButton* m_ip;
    QRadioButton* m_modem;
    CComboBoxExt* m_port;
    CBaudRateComboBox* m_baud;
    CComboBoxExt* m_dataBits;
    CComboBoxExt* m_parity;
    CComboBoxExt* m_stopBits;
    CComboBoxExt* m_mode;
    QLineEdit* m_ipAddress;
    QLineEdit* m_ipPort;
    CComboBoxExt* m_modemList;
    QLineEdit* m_phone;
    QLineEdit* m_address;
    QLineEdit* m_retries;
    QLineEdit* m_delay;
    QLineEdit* m_packetSize;
    QLineEdit* m_linkPassword;
    QLineEdit* m_devicePassword;
    // The delay as shown for the loaded record: an untouched field keeps the stored milliseconds.
    QString m_shownDelay;
    uint32_t m_shownDelayMs = 0;
    ModemListProbe m_modemProbe;
    // The modem list waits for the probe (it has run once it holds its names).
    bool m_modemsPending = false;
    // The shown record's modem; a modem record is shown as such once the probe lists modems, unless the
    // user chose a way in the meantime.
    QString m_shownModem;
    bool m_showModemWhenListed = false;
};

// Gives the edit the focus with its whole text selected.
void FocusAndSelectAll(QLineEdit* edit);
