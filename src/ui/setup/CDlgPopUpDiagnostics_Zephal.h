#pragma once
// The health figures and device settings of an optical DO probe (Zephal): the external supply
// voltage, the Modbus message counters, the barometric pressure and salinity the probe compensates
// with, its stored calibration and the state of its sensor cap. Reset clears the message counters;
// the Set buttons write the measurement cache time-out (and then the current-loop sample interval),
// the default barometric pressure or the default salinity.

#include "ui/setup/DiagnosticsValues.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CDeviceComm;
class CZephalComm;
} // namespace TWSystem

class CDlgPopUpDiagnostics_Zephal : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;
    static constexpr int kDefaultBaroEdit = 1452;
    static constexpr int kLiveBaroEdit = 1455;
    static constexpr int kDefaultSalinityEdit = 1454;
    static constexpr int kLiveSalinityEdit = 1456;
    static constexpr int kCalSlopeEdit = 1457;
    static constexpr int kCalOffsetEdit = 1458;
    static constexpr int kCal100DoEdit = 1459;
    static constexpr int kCal100TemperatureEdit = 1460;
    static constexpr int kCal100SalinityEdit = 1461;
    static constexpr int kCal100BaroEdit = 1462;
    static constexpr int kCal0DoEdit = 1466;
    static constexpr int kCal0TemperatureEdit = 1467;
    static constexpr int kCapStatusEdit = 2290;
    static constexpr int kSetDefaultBaroButton = 1226;
    static constexpr int kSetDefaultSalinityButton = 1227;
    // Below this firmware version the probe samples its current loop once a minute, else every second.
    static constexpr uint16_t kFastLoopFirmware = 114;

    explicit CDlgPopUpDiagnostics_Zephal(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_Zephal() override;

    // Holds the optical DO view of the device; 0x80004005 for an object that is no optical DO probe,
    // else the result of reading its type id.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Reads the instrument once into the fields; false when the held view is no optical DO probe.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

private:
    // The stored values shown, in the order they are read.
    enum Stored
    {
        kDefaultBaro,
        kLiveBaro,
        kDefaultSalinity,
        kLiveSalinity,
        kCalSlope,
        kCalOffset,
        kCal100Do,
        kCal100Temperature,
        kCal100Salinity,
        kCal100Baro,
        kCal0Do,
        kCal0Temperature,
        kStoredCount
    };

    void BuildControls();
    void ReadValues();
    void ShowValues();
    void OnSetCacheTimeout();
    // Writes the default barometric pressure or salinity from its edit.
    void OnSetDefault(Stored which);

    std::shared_ptr<TWSystem::CZephalComm> m_probe;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;

    DiagnosticsValues m_values;
    uint16_t m_firmwareVersion = 0;
    std::optional<float> m_stored[kStoredCount];
    QString m_capStatus;
};
