#pragma once
// The health figures and device settings of an optical DO probe (Zephal): the external supply
// voltage, the Modbus message counters, the barometric pressure and salinity the probe compensates
// with, its stored calibration and the state of its sensor cap. Reset clears the message counters;
// the Set buttons write the measurement cache time-out (and then the current-loop sample interval),
// the default barometric pressure or the default salinity.

#include "ui/setup/CDlgFamilyDiagnosticsBase.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CZephalComm;
}

class CDlgPopUpDiagnostics_Zephal : public CDlgFamilyDiagnosticsBase
{
    Q_OBJECT

public:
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

protected:
    // The optical DO view of the device.
    std::shared_ptr<TWSystem::CDeviceComm>
    HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device) override;
    void ReadValues() override;
    void ShowFamilyValues() override;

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
    void OnSetCacheTimeout();
    // Writes the default barometric pressure or salinity from its edit.
    void OnSetDefault(Stored which);

    std::shared_ptr<TWSystem::CZephalComm> m_probe;
    uint16_t m_firmwareVersion = 0;
    std::optional<float> m_stored[kStoredCount];
    QString m_capStatus;
};
