#pragma once
// The pH and ORP calibration engine. ORP: one standard solution, an offset calibration. pH: one to three
// buffers, slope and offset in one or two line segments from the temperature-corrected buffer values.
// Reads every 3000 ms and grades the millivolt readings (Full: the last 21 spread less than 1.0,
// Nominal: the last 11 less than 5.0). Contracts of the operations: CCalData.h.

#include "services/CCalData.h"
#include "services/CCalDataHistory.h"
#include "services/CalStandardNameTable.h"

#include <array>
#include <string>

namespace TWSystem {
class ISensor_pHORP;
}

class CCalDataPHORP : public CCalData
{
public:
    enum Mode : int32_t
    {
        kModeORP = 0,
        kModePH = 1,
        kModeRestoreDefaults = 2,
    };
    static constexpr uint16_t kReadingPeriodMs = 3000;
    static constexpr uint16_t kCacheTimeoutMs = 800;
    // The slope of an ideal electrode at 25 °C, pH per millivolt (-1/59.16).
    static constexpr float kIdealSlope = -0.016903313f;
    static constexpr uint16_t kRestoreCommand = 0xE003;

    explicit CCalDataPHORP(IHomePollClock* clock = nullptr);
    ~CCalDataPHORP() override;

    // Every step's stability back to none first, whatever Begin then returns.
    uint32_t Begin() override;
    // Hold, the first step, the mode's default coefficients; kFailure in the restore mode.
    uint32_t Stop() override;
    // kFailure: the engine keeps no current calibration.
    uint32_t ReadCurrentCalibration() override;
    void BuildReport() override;
    // The point count, slopes and offsets (pH) or the slope and offset (ORP) read back from the sensor;
    // both after a restore.
    HeldCalibration_s ReadHeldCalibration() override;

    void SetMode(int32_t mode);
    int32_t GetMode() const;
    void SetBufferCount(uint16_t count);
    bool SetBufferCodes(int32_t code1, int32_t code2, int32_t code3);
    void SetBufferTexts(const CWideString& text1, const CWideString& text2, const CWideString& text3);
    // The expected pH (or ORP millivolts) of a step's buffer at a temperature; kCalNoValue for none.
    float GetBufferValue(uint32_t step, float temperature) const;
    // The text of the current step; false when no step is left.
    bool GetCurrentBufferText(CWideString& text) const;
    // which 0 ORP, 1 ORP calibration, 2 pH, 3 pH millivolt history, 4 the current step's history.
    bool GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit, float& temperature,
                         uint16_t& temperatureStatus, uint16_t& temperatureUnit) const;
    // which 1 (ORP calibration) or 4 (the current step).
    bool GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const;
    // The slope and offset of a line segment (0 or 1) as last computed or reset.
    float GetSlope(int segment) const;
    float GetOffset(int segment) const;
    // Writes 0xE003 to the port's command register (3000 ms); kNoInterface without a channel.
    uint32_t RestoreDefaults();

    struct Point
    {
        float value = 0.0f;
        float millivolts = 0.0f;
        float temperature = 0.0f;
        uint32_t step = 0; // where it was stabilised
    };
    struct LineSegment
    {
        float slope = 0.0f;
        float offset = 0.0f;
        bool readingsEqual = false; // the two points read alike: no slope
    };
    // The segment through two points of ascending buffer value, the higher point's millivolts taken
    // to the lower point's temperature.
    static LineSegment ComputeLineSegment(const Point& low, const Point& high);

    // The standard buffer tables and the six-point pH 7.00 table by temperature.
    static float StandardBufferValue(float nominal, float temperature);
    static float BrisolvePH7Value(float temperature);
    static float ORPStandardValue(int32_t code, float temperature);

private:
    bool HasSensor() const override { return m_sensor != nullptr; }
    uint16_t SensorPort() override;
    uint16_t ReadingPeriodMs() const override { return kReadingPeriodMs; }
    bool PrepareReadings(uint16_t port) override;
    bool ReadCycle() override;
    void KeepSensor(TWSystem::ISensor_Interface* sensor) override;
    bool NextStep() override;
    bool RewindToEqualReading() override;
    // Commit fails with kFailure, nothing written, when the coefficients are not valid (a pH slope
    // that is not negative), with kServiceCalReadingsEqual when two neighbouring points read alike.
    bool ComputeCalibration() override;
    uint32_t ComputeFailureCode() const override;
    uint32_t WriteNewCalibration() override;
    void SortPoints();
    // The read-back's lines of the pH and of the ORP calibration, each value judged by its write; the
    // first failed read's code, else 0.
    uint32_t ReadHeldPH(std::u16string& text, HeldJudgement& judgement);
    uint32_t ReadHeldORP(std::u16string& text, HeldJudgement& judgement);
    const CCalDataHistory* CurrentStepHistory() const;

    TWSystem::ISensor_pHORP* m_sensor = nullptr;
    CCalDataHistory m_orpHistory;
    CCalDataHistory m_phHistory;
    CCalDataHistory m_phMillivoltHistory;
    CCalDataHistory m_orpCalibrationHistory;
    std::array<CCalDataHistory, 3> m_stepHistories;
    uint16_t m_bufferCount = 1;
    std::array<CWideString, 3> m_bufferTexts;
    std::array<int32_t, 3> m_bufferCodes{kCalStandardNone, kCalStandardNone, kCalStandardNone};
    std::array<int32_t, 3> m_stepStability{};
    std::array<Point, 3> m_points;
    std::array<float, 2> m_slopes{kIdealSlope, kIdealSlope};
    std::array<float, 2> m_offsets{7.0f, 7.0f};
    int32_t m_mode = kModeORP;
    uint32_t m_currentStep = 0;
    bool m_readingsEqual = false; // of the last ComputeCalibration
    uint32_t m_equalStep = 0;     // the later step of the first two that read alike
};
