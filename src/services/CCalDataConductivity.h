#pragma once
// The conductivity calibration engine: the cell constant of a conductivity sensor against one standard
// solution. Reads temperature, specific and actual conductivity every 4000 ms, grades the actual
// conductivity against 2 % and 4 % of the standard's expected value, and on commit writes the cell
// offset (0) and the new cell constant, leaves a calibration note in the running log and builds the
// report. Contracts of the operations: CCalData.h.

#include "services/CCalData.h"
#include "services/CCalDataHistory.h"
#include "services/CalStandardNameTable.h"

#include "foundation/CDynArray.h"

#include <array>

namespace TWSystem {
class ISensor_ConductivityPTL;
}

class CCalDataConductivity : public CCalData
{
public:
    // The only calibration kind the pages set and the only one that computes.
    static constexpr uint16_t kActualConductivityCalibration = 1;
    static constexpr uint16_t kReadingPeriodMs = 4000;
    static constexpr uint16_t kCacheTimeoutMs = 1000;

    explicit CCalDataConductivity(IHomePollClock* clock = nullptr);
    ~CCalDataConductivity() override;

    // Hold; kFailure while the restore of the defaults is requested.
    uint32_t Stop() override;
    // From 8 collected readings: Nominal when the last 8 spread less than 4 % of the expected value,
    // Full when the last 16 spread less than 2 % (each test on its own).
    int32_t GetStability() override;
    uint32_t ReadCurrentCalibration() override;
    void BuildReport() override;
    // The cell constant and cell offset read back from the sensor.
    HeldCalibration_s ReadHeldCalibration() override;

    void SetCalibrationKind(uint16_t kind);
    void SetUserStandardText(const CWideString& text);
    void SetRestoreRequested(bool requested);
    bool IsRestoreRequested() const;
    void SetStandardCode(int32_t code);
    int32_t GetStandardCode() const;
    // 25.0 by default, 20.0 for the 20 °C reference; shown in the report and the description.
    void SetStandardReferenceTemperature(float celsius);
    float GetStandardReferenceTemperature() const;
    // 25.0 for the built-in standards; the standard reference temperature for a user-defined one.
    void SetCompensationReferenceTemperature(float celsius);

    // The standard's value at a temperature; kCalNoValue while restoring or for an unknown code.
    float GetStandardValue(float temperature) const;
    // The expected conductivity of the standard at a temperature.
    float GetExpectedConductivity(float temperature) const;
    bool GetStandardDescription(CWideString& description) const;
    // which 0: the all-readings history (temperature, specific conductivity), 1: the calibration
    // history (temperature, actual conductivity); false for another which or an empty history.
    bool GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit, float& temperature,
                         uint16_t& temperatureStatus, uint16_t& temperatureUnit) const;
    bool GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const;
    float GetCurrentCellConstant() const;
    float GetNewCellConstant() const;
    int GetCalibrationReadingCount() const { return m_calibrationHistory.GetCount(); }
    // Cell constant 1.0 and offset 0.0 (noted in the active log) on the sondes, else the device's
    // restore of the sensor's defaults; a failure switches calibration mode off and is returned.
    uint32_t RestoreDefaults();

private:
    bool HasSensor() const override { return m_sensor != nullptr; }
    uint16_t SensorPort() override;
    uint16_t ReadingPeriodMs() const override { return kReadingPeriodMs; }
    bool PrepareReadings(uint16_t port) override;
    bool ReadCycle() override;
    void KeepSensor(TWSystem::ISensor_Interface* sensor) override;
    bool KeepsCurrentCalibration() const override { return true; }
    // Also while collecting, for the new cell constant shown. Commit fails with kFailure, nothing
    // written, for no computation or a cell constant that is not a finite positive.
    bool ComputeCalibration() override;
    uint32_t WriteNewCalibration() override;
    // The calibration note in the running log; 0 also when no log runs (there is none to write).
    uint32_t NoteNewCalibration() override;

    float StandardCurve(float temperature) const;

    TWSystem::ISensor_ConductivityPTL* m_sensor = nullptr;
    CCalDataHistory m_allReadings;        // every cycle: temperature, specific conductivity
    CCalDataHistory m_calibrationHistory; // collected cycles: temperature, actual conductivity
    uint16_t m_calibrationKind = kActualConductivityCalibration;
    float m_currentCellConstant = 0.0f;
    float m_currentCellOffset = 0.0f;
    float m_currentReferenceTemperature = 0.0f;
    float m_currentAlpha = 0.0f;
    CDynArray<float> m_currentBeta;
    float m_newCellConstant = 0.0f;
    float m_newCellOffset = 0.0f;
    float m_newReferenceTemperature = 0.0f;
    float m_newAlpha = 0.0f;
    CDynArray<float> m_newBeta;
    float m_standardReferenceTemperature = 25.0f;
    float m_compensationReferenceTemperature = 25.0f;
    const float m_temperatureCoefficient = 0.0191f;
    const std::array<float, 8> m_standardCurve{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    CWideString m_userStandardText;
    float m_meanValue = 0.0f;
    float m_meanTemperature = 0.0f;
    int32_t m_standardCode = kCalStandardCodeUnset;
    bool m_restoreRequested = false;

    static constexpr int32_t kCalStandardCodeUnset = -1;
};
