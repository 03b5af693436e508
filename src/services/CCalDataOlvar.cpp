/*
 * Calibrates a dissolved-oxygen probe at one or two points, 100 % and 0 % saturation. Each
 * ReadCycle fills the running oxygen, saturation and pressure histories and, while collecting, the
 * history of the current point, which Grade judges by how many changes in a row stay small.
 * NextStep moves to the next point; ComputeCalibration averages each point, WriteNewCalibration
 * sends the means to the probe and ReadHeldCalibration compares them with what the probe returns.
 * The point index, targets and results are shared under m_engineLock, taken before m_baseLock
 * where both are needed.
 */
#include "services/CCalDataOlvar.h"

#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "families/ISensor_Interface.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr const char16_t* kOlvarErrorCaption = u"Olvar Calibration Error";
// Catalogue unit that concentrations are converted to before they are stored, so means and changes
// share one scale.
constexpr uint16_t kMilligramsPerLitre = 117;
// Selectors for ReadParameter in ReadCycle; pressure is not read this way but through
// GetLiveBarometricPressure.
constexpr uint16_t kConcentrationParameter = 1;
constexpr uint16_t kSaturationParameter = 3;

} // namespace

// Counts how many changes in a row stayed below each threshold; one change at or above a threshold
// sets that run back to 0. Were threshold1 0.1, the changes 0.05, 0.02 and 0.2 would take run1
// through 1, 2 and 0. The change must come without its sign, or every fall would count as steady.
int32_t CCalDataOlvar::SaturationRunCounter::CountSaturationRun(float change)
{
    // NaN is tested on its own because threshold <= NaN is false and would otherwise lengthen the
    // run.
    run1 = std::isnan(change) || threshold1 <= change ? 0 : run1 + 1;
    run2 = std::isnan(change) || threshold2 <= change ? 0 : run2 + 1;
    // The full grade is tested first, so it wins when both limits are reached.
    if (run2 >= limit2) {
        return kCalStabilityFull;
    }
    return run1 >= limit1 ? kCalStabilityNominal : kCalStabilityNone;
}

CCalDataOlvar::CCalDataOlvar(IHomePollClock* clock) : CCalData(clock, kOlvarErrorCaption) {}

CCalDataOlvar::~CCalDataOlvar()
{
    // Ended here because the thread works on this class's histories and counters, which are
    // destroyed before the base destructor runs.
    EndReadingThread();
}

// The pointer is kept but never deleted here. A null sensor clears it, and the methods that test
// m_sensor then act as without a probe.
void CCalDataOlvar::KeepSensor(TWSystem::ISensor_Interface* sensor)
{
    m_sensor = sensor ? sensor->AsZephal() : nullptr;
}

// Calls through m_sensor without a test, so callers have to make sure that there is a sensor.
uint16_t CCalDataOlvar::SensorPort()
{
    return m_sensor->GetZephalSensorPort();
}

// Clears the grade before collecting starts, so that a point does not begin with the grade of the
// one before it.
uint32_t CCalDataOlvar::Collect()
{
    std::lock_guard guard(m_engineLock);
    SetStability(kCalStabilityNone);
    return CCalData::Collect();
}

// Holds the run and goes back to the first point. The answer is kFailure while a restore is
// requested, though the hold and the reset have been done.
uint32_t CCalDataOlvar::Stop()
{
    std::lock_guard engine(m_engineLock);
    Hold();
    {
        // Taken inside the engine lock; keep this order wherever both are held, or two threads can
        // block each other.
        std::lock_guard base(m_baseLock);
        m_currentPoint = 0;
    }
    return m_restoreRequested ? kFailure : 0;
}

// There is no current calibration to fetch for this probe, so each call answers kFailure without
// touching the sensor.
uint32_t CCalDataOlvar::ReadCurrentCalibration()
{
    return kFailure;
}

// Stores any count; ComputeCalibration is what refuses counts other than 1 and 2.
void CCalDataOlvar::SetPointCount(uint16_t count)
{
    std::lock_guard guard(m_engineLock);
    m_pointCount = count;
}

void CCalDataOlvar::SetRestoreRequested(bool requested)
{
    std::lock_guard guard(m_engineLock);
    m_restoreRequested = requested;
}

bool CCalDataOlvar::IsRestoreRequested() const
{
    std::lock_guard guard(m_engineLock);
    return m_restoreRequested;
}

// Targets are later matched by exact comparison with 100.0 and 0.0, so they must be given as just
// these values. BuildReport also expects 100 first and 0 second.
void CCalDataOlvar::SetPointTargets(float target1, float target2)
{
    std::lock_guard guard(m_engineLock);
    m_pointTargets = {target1, target2};
}

// False once the index has passed the point count or the stored targets. The argument then keeps
// its old value, which ReadCycle relies on.
bool CCalDataOlvar::GetCurrentPointTarget(float& target) const
{
    std::lock_guard guard(m_engineLock);
    if (m_currentPoint >= m_pointCount || m_currentPoint >= m_pointTargets.size()) {
        return false;
    }
    target = m_pointTargets[m_currentPoint];
    return true;
}

bool CCalDataOlvar::GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit, float& temperature,
                                    uint16_t& temperatureStatus, uint16_t& temperatureUnit) const
{
    std::lock_guard guard(m_engineLock);
    const CCalDataHistory* history = nullptr;
    switch (which) {
    case 0: history = &m_doHistory; break;
    case 1: history = &m_saturationHistory; break;
    case 2: history = &m_barometricHistory; break;
    // After the last point NextStep leaves the index past the end, so it is checked before use;
    // there is then no current reading to give.
    case 3: history = m_currentPoint < m_pointHistories.size() ? &m_pointHistories[m_currentPoint] : nullptr; break;
    default: break;
    }
    return history && history->GetLastReading(value, status, unit, temperature, temperatureStatus, temperatureUnit);
}

// Only selector 3, the current point, has deltas; any other leaves both outputs untouched and
// returns false.
bool CCalDataOlvar::GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const
{
    std::lock_guard guard(m_engineLock);
    if (which != 3 || m_currentPoint >= m_pointHistories.size()) {
        return false;
    }
    valueChange = m_pointHistories[m_currentPoint].GetDelta(kCalDataValue);
    temperatureChange = m_pointHistories[m_currentPoint].GetDelta(kCalDataTemperature);
    return true;
}

// After a successful write the pressure history is empty, so ComputeCalibration refuses a 100 %
// point until a later cycle has read the pressure again.
uint32_t CCalDataOlvar::SetLiveBarometricPressure(float mbar)
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor) {
        return kNullArgument;
    }
    const uint32_t result = m_sensor->SetLiveBarometricPressure(mbar);
    // Emptied once the probe holds the new pressure: a cycle's read and append run under this lock, so
    // no value read before it can follow it into the history. A refused write keeps the probe's.
    if (result == 0) {
        m_barometricHistory.RemoveAll();
    }
    return result;
}

// Averages the newest readings of each point, at most five, into the members that the commit, the
// read-back and the report use. A count other than 1 or 2, or a requested restore, leaves those
// means unchanged.
bool CCalDataOlvar::ComputeCalibration()
{
    std::lock_guard guard(m_engineLock);
    if ((m_pointCount != 1 && m_pointCount != 2) || m_restoreRequested) {
        return false;
    }
    for (uint16_t i = 0; i < m_pointCount; ++i) {
        // A 100 % point needs the pressure it was taken at; none read is no calibration.
        if (m_pointTargets[i] == 100.0f && m_barometricHistory.GetCount() == 0) {
            return false;
        }
        m_meanConcentrations[i] = m_pointHistories[i].GetMean(kCalDataValue);
        m_meanTemperatures[i] = m_pointHistories[i].GetMean(kCalDataTemperature);
    }
    // A lone 0 % point may get here without any pressure reading; the mean is then 0 and is not
    // written, since only a 100 % point sends it.
    m_meanBarometricPressure = m_barometricHistory.GetMean(kCalDataValue);
    return true;
}

// Sends the means point by point and returns the first failure, which leaves earlier writes in the
// probe. ReadHeldCalibration counts places by this order of writes, so the two must change
// together.
uint32_t CCalDataOlvar::WriteNewCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (m_restoreRequested) {
        return 0;
    }
    for (uint16_t i = 0; i < m_pointCount && i < m_pointTargets.size(); ++i) {
        uint32_t result = 0;
        if (m_pointTargets[i] == 100.0f) {
            // The && chain ends at the first nonzero code, which stays in result for the check
            // below.
            static_cast<void>(
                (result = CountedWrite(
                     m_sensor->SetCalReadingBarometricPressure100(m_meanBarometricPressure))) == 0 &&
                (result = CountedWrite(m_sensor->SetCalReadingDO100(m_meanConcentrations[i]))) == 0 &&
                (result = CountedWrite(m_sensor->SetCalReadingTemperature100(m_meanTemperatures[i]))) == 0);
        } else if (m_pointTargets[i] == 0.0f) {
            static_cast<void>(
                (result = CountedWrite(m_sensor->SetCalReadingDO0(m_meanConcentrations[i]))) == 0 &&
                (result = CountedWrite(m_sensor->SetCalReadingTemperature0(m_meanTemperatures[i]))) == 0);
        } else {
            return 0;
        }
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

// Reads the probe back in one of two ways: after a restore it lists all the restored values
// without judging them, and after a commit it compares each value with the mean written. The first
// failed read ends the list and its code is returned instead of the text.
CCalData::HeldCalibration_s CCalDataOlvar::ReadHeldCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor) {
        return UnreadHeldCalibration(kNullArgument);
    }
    using Zephal = TWSystem::ISensor_Zephal;
    std::u16string text = HeldCalibrationHeading();
    uint32_t failure = 0;
    // One line of the read-back; nothing more is read after a failed read.
    const auto line = [&](const char16_t* label, uint32_t (Zephal::*get)(float&)) -> std::optional<float> {
        float value = 0.0f;
        // An earlier failure is tested first, so the getter is not called again and the first
        // error code is kept.
        if (failure != 0 || (failure = (m_sensor->*get)(value)) != 0) {
            return std::nullopt;
        }
        text += FormatTextOf(u"\n%-28s\t%0.4f", ProgramText(label), value);
        return value;
    };
    if (m_restoreRequested) {
        // What the restore writes, in its order.
        static_cast<void>(line(u"DO (100%):", &Zephal::GetCalReadingDO100) &&
                          line(u"Temperature (100%):", &Zephal::GetCalReadingTemperature100) &&
                          line(u"Salinity (100%):", &Zephal::GetCalReadingSalinity100) &&
                          line(u"Barometric Pressure (100%):", &Zephal::GetCalReadingBarometricPressure100) &&
                          line(u"DO (0%):", &Zephal::GetCalReadingDO0) &&
                          line(u"Temperature (0%):", &Zephal::GetCalReadingTemperature0) &&
                          line(u"Slope:", &Zephal::GetCalSlope) && line(u"Offset:", &Zephal::GetCalOffset));
        if (failure != 0) {
            return UnreadHeldCalibration(failure);
        }
        return {.text = PeopleText(text), .read = true};
    }
    HeldJudgement judgement = JudgeHeld();
    // Each line with the value the commit writes for it and that write's place in the commit.
    const auto judged = [&](const char16_t* label, uint32_t (Zephal::*get)(float&), float written,
                            uint32_t writePlace) {
        const std::optional<float> value = line(label, get);
        if (value) {
            // Exact equality is meant: the comparison is with the very number that the commit
            // sent.
            judgement.Value(writePlace, *value == written);
        }
        return value.has_value();
    };
    // Place of the current point's first write within the whole commit. With targets 100 and 0 the
    // first point covers places 0 to 2 and the second 3 and 4.
    uint32_t place = 0;
    for (uint16_t i = 0; i < m_pointCount && i < m_pointTargets.size(); ++i) {
        if (m_pointTargets[i] == 100.0f) {
            // Written as pressure, concentration, temperature.
            static_cast<void>(
                judged(u"DO (100%):", &Zephal::GetCalReadingDO100, m_meanConcentrations[i], place + 1) &&
                judged(u"Temperature (100%):", &Zephal::GetCalReadingTemperature100, m_meanTemperatures[i],
                       place + 2) &&
                judged(u"Barometric Pressure (100%):", &Zephal::GetCalReadingBarometricPressure100,
                       m_meanBarometricPressure, place));
            place += 3;
        } else if (m_pointTargets[i] == 0.0f) {
            static_cast<void>(
                judged(u"DO (0%):", &Zephal::GetCalReadingDO0, m_meanConcentrations[i], place) &&
                judged(u"Temperature (0%):", &Zephal::GetCalReadingTemperature0, m_meanTemperatures[i],
                       place + 1));
            place += 2;
        }
        if (failure != 0) {
            return UnreadHeldCalibration(failure);
        }
    }
    return {.text = PeopleText(text), .read = true, .mixed = judgement.Mixed()};
}

// Uses the device's own restore command where the model has that trait, else writes default values
// to models with optical probe settings; any other model gives kFailure. The device command is
// tested first, so it wins if a model has both traits.
uint32_t CCalDataOlvar::RestoreDefaults()
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor || !Device()) {
        return kNullArgument;
    }
    TWSystem::ISensor_Zephal& probe = *m_sensor;
    const uint16_t port = SensorPort();
    uint16_t type = 0;
    uint32_t result = Device()->GetDeviceTypeId(type);
    if (result == 0) {
        if (HasDeviceModelTrait(type, kModelSensorCalRestoreByDevice)) {
            result = Device()->RestoreSensorCalDefaults(port);
            if (result == 0) {
                return 0;
            }
        } else if (HasDeviceModelTrait(type, kModelOpticalProbeSettings)) {
            // Stops at the first failing step. The readings are written and taken over by
            // UpdateSensorCalibration before slope 1 and offset 0 are set; keep that order.
            static_cast<void>(
                (result = probe.SensorCalModeOn()) == 0 && (result = probe.SetCalReadingDO100(8.0f)) == 0 &&
                (result = probe.SetCalReadingTemperature100(25.0f)) == 0 &&
                (result = probe.SetCalReadingSalinity100(0.0f)) == 0 &&
                (result = probe.SetCalReadingBarometricPressure100(1013.25f)) == 0 &&
                (result = probe.SetCalReadingDO0(0.0f)) == 0 &&
                (result = probe.SetCalReadingTemperature0(25.0f)) == 0 &&
                (result = probe.UpdateSensorCalibration()) == 0 && (result = probe.SetCalSlope(1.0f)) == 0 &&
                (result = probe.SetCalOffset(0.0f)) == 0);
            if (result == 0) {
                // On success a failure to leave calibration mode is the caller's result, as the
                // probe would otherwise stay in it unnoticed.
                return probe.SensorCalModeOff();
            }
        } else {
            result = kFailure;
        }
    }
    // Tried after any failure, and its own result is dropped so that the first error is returned.
    probe.SensorCalModeOff();
    return result;
}

bool CCalDataOlvar::PrepareReadings(uint16_t port)
{
    StartStopwatch();
    // Run lengths left from earlier readings would let a new run reach a grade too soon, so all
    // four counters start at 0.
    for (SaturationRunCounter* counter : {&m_temperature100, &m_concentration100, &m_temperature0, &m_concentration0}) {
        counter->run1 = 0;
        counter->run2 = 0;
    }
    // The header first: the time-outs are set only for a sensor that answers.
    return RefreshSensorHeader(port) && EnterCalibrationTimeouts(kCacheTimeoutMs);
}

// Grades the latest change at a point with the counters of its target. Temperature and
// concentration must both be steady, because the lower of their grades is returned; this relies on
// the grade constants rising from none to full. A target other than 100 or 0 has no counters and
// no grade.
int32_t CCalDataOlvar::Grade(float target, float temperatureChange, float concentrationChange)
{
    SaturationRunCounter* temperature = nullptr;
    SaturationRunCounter* concentration = nullptr;
    if (target == 100.0f) {
        temperature = &m_temperature100;
        concentration = &m_concentration100;
    } else if (target == 0.0f) {
        temperature = &m_temperature0;
        concentration = &m_concentration0;
    } else {
        return kCalStabilityNone;
    }
    // The sign is removed so that a fall of 0.5 weighs as much as a rise of 0.5. Both counters
    // advance on every call, whichever grade turns out lower.
    const int32_t byTemperature = temperature->CountSaturationRun(std::fabs(temperatureChange));
    const int32_t byConcentration = concentration->CountSaturationRun(std::fabs(concentrationChange));
    return std::min(byTemperature, byConcentration);
}

// Reads temperature, concentration and saturation, which must all succeed, and then the pressure,
// which may fail without ending the cycle. False follows a posted error.
bool CCalDataOlvar::ReadCycle()
{
    // Read once so that the cycle finishes under the state it began in.
    const int32_t state = GetState();
    SCalDataStore oxygen;
    SCalDataStore saturation;
    SCalDataStore barometric;
    uint32_t result = m_sensor->ReadTemperature(oxygen.temperature, oxygen.temperatureStatus, oxygen.temperatureUnit, 0);
    static_cast<void>((result == 0) &&
                      (result = m_sensor->ReadParameter(kConcentrationParameter, oxygen.value,
                                                        oxygen.valueStatus, oxygen.valueUnit, 0)) == 0 &&
                      (result = m_sensor->ReadParameter(kSaturationParameter, saturation.value,
                                                        saturation.valueStatus, saturation.valueUnit, 0)) ==
                          0);
    if (result != 0) {
        PostError(result);
        return false;
    }
    ConvertReading(oxygen.temperature, oxygen.temperatureUnit, kCelsius);
    ConvertReading(oxygen.value, oxygen.valueUnit, kMilligramsPerLitre);
    m_doHistory.Append(oxygen);
    // Stored in the unit the probe reports and without a temperature, so its temperature fields
    // stay 0.
    m_saturationHistory.Append(saturation);
    {
        // A live value that cannot be read adds nothing: the mean pressure comes from real readings only.
        std::lock_guard guard(m_engineLock);
        if (m_sensor->GetLiveBarometricPressure(barometric.value) == 0) {
            m_barometricHistory.Append(barometric);
        }
    }
    if (state == kCalStateCollect) {
        // A point accepts readings only while the probe reports that it is calibrating. The
        // reading is already in the running histories when the cycle is given up here.
        if (oxygen.valueStatus != kSensorStatusCalibrating) {
            PostError(0);
            return false;
        }
        std::lock_guard guard(m_engineLock);
        if (m_currentPoint < m_pointHistories.size()) {
            CCalDataHistory& history = m_pointHistories[m_currentPoint];
            history.Append(oxygen);
            // Stays -1 when there is no current target, which makes Grade return none.
            float target = -1.0f;
            GetCurrentPointTarget(target);
            const int32_t grade =
                Grade(target, history.GetDelta(kCalDataTemperature), history.GetDelta(kCalDataValue));
            SetStability(grade);
            // Kept for each point because the shared grade is overwritten by the next point, while
            // the report shows both.
            m_pointStability[m_currentPoint] = grade;
            CountCollectedReading();
        }
    } else if (state == kCalStateAccept) {
        AcceptStep();
    }
    return true;
}

// Advances first and then asks whether that point exists. With two points and their targets set,
// the first call returns true for index 1 and the second returns false for index 2.
bool CCalDataOlvar::NextStep()
{
    ++m_currentPoint;
    float target = 0.0f;
    return GetCurrentPointTarget(target);
}

// Builds the report from the means that ComputeCalibration left and the grades kept for each
// point, so it belongs after the computation. Pressure is averaged afresh from its history; slope
// and offset are read from the probe.
void CCalDataOlvar::BuildReport()
{
    std::lock_guard guard(m_engineLock);
    CalReport_s report;
    report.title = u"Olvar®-Dissolved Oxygen Calibration Report";
    AppendProbeHeaderLines(report, m_sensor ? m_sensor->GetZephalSensorSerialNumber() : 0, m_sensor ? SensorPort() : 0);
    // The labels go by position and not by target: index 0 is reported as the 100 % point and
    // index 1 as the 0 % point.
    report.calibrationPoints.push_back({
        PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Standard:", u"100% Oxygen Saturation")),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mgL", u"Response:", m_meanConcentrations[0])),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.2f C", u"Temperature:", m_meanTemperatures[0])),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mbar", u"Barometric Pressure:",
                                     m_barometricHistory.GetMean(kCalDataValue))),
        PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Stability:", StabilityName(m_pointStability[0]))),
    });
    // With a single point the second mean and grade were not collected in this run, so the 0 %
    // block is left out.
    if (m_pointCount == 2) {
        report.calibrationPoints.push_back({
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Standard:", u"0% Oxygen Saturation")),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mgL", u"Response:", m_meanConcentrations[1])),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f C", u"Temperature:", m_meanTemperatures[1])),
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Stability:", StabilityName(m_pointStability[1]))),
        });
    }
    // A coefficient the probe does not give is shown as not available, never as a made-up number.
    float slope = 0.0f;
    float offset = 0.0f;
    report.footerLines.push_back(m_sensor && m_sensor->GetCalSlope(slope) == 0
                                     ? PeopleText(FormatTextOf(u"%-30s\t%0.4f mgL/mgL", u"Slope:", slope))
                                     : PeopleText(FormatTextOf(u"%-30s\t%s", u"Slope:", u"#N/A")));
    report.footerLines.push_back(m_sensor && m_sensor->GetCalOffset(offset) == 0
                                     ? PeopleText(FormatTextOf(u"%-30s\t%0.4f mgL", u"Offset:", offset))
                                     : PeopleText(FormatTextOf(u"%-30s\t%s", u"Offset:", u"#N/A")));
    StoreReport(std::move(report));
}
