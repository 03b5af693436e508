#pragma once
// The connected instrument's Modbus address, serial line settings and message time-outs. OK writes only
// what the user changed (address, then the serial settings, then both time-outs), checks that the
// instrument still answers and offers to store the new address and serial settings in the current
// connection. User-interface thread only.

#include <QDialog>

#include <array>
#include <cstdint>

class CBaudRateComboBox;
class CComboBoxExt;
class CMVesk;
class ISettings;
class QLineEdit;
class QPushButton;

class CDlgPopupDeviceCommunicationSettings : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kAddressEdit = 1366;
    static constexpr int kBaudList = 1273;
    static constexpr int kDataBitsList = 1277;
    static constexpr int kParityList = 1295;
    static constexpr int kStopBitsList = 1308;
    static constexpr int kModeList = 1301;
    static constexpr int kEosEdit = 1375;
    static constexpr int kEomEdit = 1373;

    CDlgPopupDeviceCommunicationSettings(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    bool ValidateSettings();
    void OnOK();

private:
    // The five list indexes in the order of the connection record's serial settings.
    struct SerialIndexes
    {
        uint16_t baud = 0;
        uint16_t dataBits = 0;
        uint16_t parity = 0;
        uint16_t stopBits = 0;
        uint16_t mode = 0;
        bool operator==(const SerialIndexes&) const = default;
    };

    void BuildControls();
    void InitSettings();
    void FillLists();
    // Mode, baud, data bits, parity, stop bits.
    std::array<CComboBoxExt*, 5> SerialLists() const;
    // OK only while every list has a setting chosen: without one there is nothing to write.
    void UpdateOkState();
    // Shows the warning, then focuses the edit with its whole text selected; false.
    bool RefuseEdit(QLineEdit* edit, uint32_t textId);
    template <typename... Args> bool RefuseEditFormat(QLineEdit* edit, uint32_t textId, const Args&... args);
    void OfferToSaveConnection(bool addressTaken, bool serialTaken);
    // Whether the time-out is the one the instrument was read to hold.
    bool IsHeldTimeout(uint64_t value, uint32_t held) const;

    CMVesk& m_vesk;
    ISettings& m_settings;
    QLineEdit* m_address;
    CBaudRateComboBox* m_baud;
    CComboBoxExt* m_dataBits;
    CComboBoxExt* m_parity;
    CComboBoxExt* m_stopBits;
    CComboBoxExt* m_mode;
    QLineEdit* m_eos;
    QLineEdit* m_eom;
    QPushButton* m_ok;

    uint16_t m_currentAddress = 0;
    SerialIndexes m_current;
    uint32_t m_currentEos = 0;
    uint32_t m_currentEom = 0;
    bool m_settingsRead = false;
    uint16_t m_newAddress = 0;
    SerialIndexes m_new;
    uint32_t m_newEos = 0;
    uint32_t m_newEom = 0;
};
