#pragma once
// The optical dissolved-oxygen calibration engine: one or two points, 100 % and optionally 0 %
// saturation. Reads temperature, concentration, saturation and the live barometric pressure every
// 5000 ms, grades with run counters on the reading-to-reading changes, and on commit writes each point's
// mean readings (and at 100 % the mean barometric pressure); the probe derives slope and offset itself.
// Contracts of the operations: CCalData.h.

#include "services/CCalData.h"
#include "services/CCalDataHistory.h"

#include <array>

namespace TWSystem {
class ISensor_Zephal;
}

class CCalDataOlvar : public CCalData
{
public:
    static constexpr uint16_t kReadingPeriodMs = 5000;
    static constexpr uint16_t kCacheTimeoutMs = 2000;

    // Counts consecutive changes below two thresholds: 1 once limit 1 changes in a row stayed below
    // threshold 1, 2 once limit 2 stayed below threshold 2; a change at or above a threshold (or not a
    // number) restarts that run.
    struct SaturationRunCounter
    {
        int32_t limit1 = 6;
        float threshold1 = 0.0f;
        int32_t limit2 = 12;
        float threshold2 = 0.0f;
        int32_t run1 = 0;
        int32_t run2 = 0;

        int32_t CountSaturationRun(float change);
    };

    explicit CCalDataOlvar(IHomePollClock* clock = nullptr);
    ~CCalDataOlvar() override;

    // State collect with the stability back to none.
    uint32_t Collect() override;
    // Hold and the first point; kFailure while the restore of the defaults is requested.
    uint32_t Stop() override;
    // kFailure: the engine keeps no current calibration.
    uint32_t ReadCurrentCalibration() override;
    void BuildReport() override;
    // The calibration readings of the points this calibration writes, read back from the probe; after
    // a restore, every value the restore writes.
    HeldCalibration_s ReadHeldCalibration() override;

    void SetPointCount(uint16_t count);
    void SetRestoreRequested(bool requested);
    bool IsRestoreRequested() const;
    // Saturation of the points in percent (the pages set 100.0 and 0.0).
    void SetPointTargets(float target1, float target2);
    bool GetCurrentPointTarget(float& target) const;
    // which 0 DO, 1 saturation, 2 barometric history, 3 the current point's history.
    bool GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit, float& temperature,
                         uint16_t& temperatureStatus, uint16_t& temperatureUnit) const;
    // which 3 only: the changes of concentration and temperature of the current point.
    bool GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const;
    int GetBarometricReadingCount() const { return m_barometricHistory.GetCount(); }
    // Empties the barometric history, then gives the probe the live value.
    uint32_t SetLiveBarometricPressure(float mbar);
    // The probes' default calibration (types 12 and 19), the device's restore (type 18); kFailure for
    // another type. A failing step switches calibration mode off and is returned.
    uint32_t RestoreDefaults();

private:
    bool HasSensor() const override { return m_sensor != nullptr; }
    uint16_t SensorPort() override;
    uint16_t ReadingPeriodMs() const override { return kReadingPeriodMs; }
    bool PrepareReadings(uint16_t port) override;
    bool ReadCycle() override;
    void KeepSensor(TWSystem::ISensor_Interface* sensor) override;
    bool NextStep() override;
    // Commit fails with kFailure, nothing written, without a computation or for a 100 % point without
    // any barometric reading.
    bool ComputeCalibration() override;
    uint32_t WriteNewCalibration() override;
    // The grade of a collected reading by the current point's target.
    int32_t Grade(float target, float temperatureChange, float concentrationChange);

    TWSystem::ISensor_Zephal* m_sensor = nullptr;
    CCalDataHistory m_doHistory;         // every cycle: temperature, concentration (mg/L)
    CCalDataHistory m_saturationHistory; // every cycle: saturation (%)
    CCalDataHistory m_barometricHistory; // every cycle the live value was read: mbar
    std::array<CCalDataHistory, 2> m_pointHistories;
    uint16_t m_pointCount = 1;
    float m_meanBarometricPressure = 0.0f;
    std::array<float, 2> m_pointTargets{100.0f, 0.0f};
    std::array<float, 2> m_meanConcentrations{};
    std::array<float, 2> m_meanTemperatures{};
    std::array<int32_t, 2> m_pointStability{};
    bool m_restoreRequested = false;
    uint32_t m_currentPoint = 0;

    // Owned by the reading thread; they run for the whole thread, across points and Stop.
    SaturationRunCounter m_temperature100{6, 0.5f, 12, 0.25f};
    SaturationRunCounter m_concentration100{6, 0.2f, 12, 0.1f};
    SaturationRunCounter m_temperature0{6, 0.5f, 12, 0.25f};
    SaturationRunCounter m_concentration0{6, 0.04f, 12, 0.02f};
};
