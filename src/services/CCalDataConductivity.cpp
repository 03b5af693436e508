/*
 * Runs a one-standard calibration: it turns collected conductivity readings into a cell constant
 * and writes that to the sensor. Each ReadCycle puts the specific conductivity into one history
 * and, while collecting, the actual conductivity into a second one, from which GetStability grades
 * and ComputeCalibration derives the constant. WriteNewCalibration, NoteNewCalibration,
 * ReadHeldCalibration and BuildReport then work from the stored result, so they need a computation
 * before them. Settings and results are shared between pages and the reading thread under
 * m_engineLock, which public methods take again when they call each other.
 */
#include "services/CCalDataConductivity.h"

#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "families/ISensor_Interface.h"
#include "foundation/DecimalSign.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextFormat.h"
#include "logfile/ActiveLogNote.h"
#include "logfile/CTWUserNotes.h"

#include <cmath>

namespace {

constexpr const char16_t* kConductivityErrorCaption = u"Conductivity Calibration Error";
// Catalogue unit that both conductivity values are converted to before they are stored, so they
// compare directly with the standards' µS/cm values.
constexpr uint16_t kMicroSiemensPerCm = 65;
// Selectors for ReadConductivityParam. The actual value feeds the cell constant; the specific
// value feeds the all-readings history and the report.
constexpr uint32_t kActualConductivity = 1;
constexpr uint32_t kSpecificConductivity = 2;
// The restore kind of the factory-calibration note the sondes leave.
constexpr uint32_t kRestoreKindCalibration = 2;

// Specific conductance at 25 °C of the built-in standards.
struct BuiltInStandard
{
    // Compared with m_standardCode. The user-defined code has no row, because its value comes from
    // the typed text.
    int32_t code;
    float microSiemensPerCm;
};
constexpr BuiltInStandard kBuiltInStandards[] = {
    {kCalStandardCond147, 147.0f},     {kCalStandardCond1413, 1413.0f},     {kCalStandardCond12890, 12890.0f},
    {kCalStandardCond58670, 58670.0f}, {kCalStandardBrisolveCond, 8000.0f},
};

} // namespace

CCalDataConductivity::CCalDataConductivity(IHomePollClock* clock) : CCalData(clock, kConductivityErrorCaption) {}

CCalDataConductivity::~CCalDataConductivity()
{
    // The reading thread has to end here, while the histories and the ReadCycle override still
    // exist; by the time the base destructor runs they are gone.
    EndReadingThread();
}

// Keeps a plain pointer that this class never deletes. A null sensor clears it, and the methods
// that test m_sensor then answer kNullArgument.
void CCalDataConductivity::KeepSensor(TWSystem::ISensor_Interface* sensor)
{
    m_sensor = sensor ? sensor->AsConductivityPTL() : nullptr;
}

// Needs a sensor: there is no null test here, so callers such as RestoreDefaults and BuildReport
// test m_sensor first.
uint16_t CCalDataConductivity::SensorPort()
{
    return m_sensor->GetConductivitySensorPort();
}

uint32_t CCalDataConductivity::Stop()
{
    std::lock_guard guard(m_engineLock);
    Hold();
    return m_restoreRequested ? kFailure : 0;
}

// Reads constant, offset and compensation coefficients in turn and stops at the first failure.
// Members read before that failure already hold their new values, so a nonzero result means the
// set may be incomplete.
uint32_t CCalDataConductivity::ReadCurrentCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor) {
        return kNullArgument;
    }
    uint32_t result = m_sensor->GetCellConstant(m_currentCellConstant);
    if (result == 0) {
        result = m_sensor->GetCellOffset(m_currentCellOffset);
    }
    if (result == 0) {
        result = m_sensor->GetSpecCondCoefficients(m_currentReferenceTemperature, m_currentAlpha, m_currentBeta);
    }
    return result;
}

// Any kind is stored; with one other than kActualConductivityCalibration, ComputeCalibration
// returns false before it touches a result.
void CCalDataConductivity::SetCalibrationKind(uint16_t kind)
{
    std::lock_guard guard(m_engineLock);
    m_calibrationKind = kind;
}

void CCalDataConductivity::SetUserStandardText(const CWideString& text)
{
    std::lock_guard guard(m_engineLock);
    m_userStandardText = text;
}

void CCalDataConductivity::SetRestoreRequested(bool requested)
{
    std::lock_guard guard(m_engineLock);
    m_restoreRequested = requested;
}

bool CCalDataConductivity::IsRestoreRequested() const
{
    std::lock_guard guard(m_engineLock);
    return m_restoreRequested;
}

void CCalDataConductivity::SetStandardCode(int32_t code)
{
    std::lock_guard guard(m_engineLock);
    m_standardCode = code;
}

int32_t CCalDataConductivity::GetStandardCode() const
{
    std::lock_guard guard(m_engineLock);
    return m_standardCode;
}

void CCalDataConductivity::SetStandardReferenceTemperature(float celsius)
{
    std::lock_guard guard(m_engineLock);
    m_standardReferenceTemperature = celsius;
}

float CCalDataConductivity::GetStandardReferenceTemperature() const
{
    std::lock_guard guard(m_engineLock);
    return m_standardReferenceTemperature;
}

// Shifts only the temperature factor in GetExpectedConductivity. The standard reference
// temperature is a separate setting that goes into the texts and the calibration note.
void CCalDataConductivity::SetCompensationReferenceTemperature(float celsius)
{
    std::lock_guard guard(m_engineLock);
    m_compensationReferenceTemperature = celsius;
}

// Evaluates the eight-coefficient polynomial that the standard's value is divided by. With the
// coefficients set in the header, 1 followed by seven zeros, every finite temperature gives 1, so
// the division leaves the value as it is.
float CCalDataConductivity::StandardCurve(float temperature) const
{
    // Horner's rule in single precision, c7 first.
    float p = m_standardCurve[7];
    for (int i = 6; i >= 0; --i) {
        p = p * temperature + m_standardCurve[static_cast<size_t>(i)];
    }
    return p;
}

// Gives kCalNoValue while a restore is requested, for an unknown code and for user text that does
// not read as a number. A user-defined value is returned as typed, whatever the temperature.
float CCalDataConductivity::GetStandardValue(float temperature) const
{
    std::lock_guard guard(m_engineLock);
    if (m_restoreRequested) {
        return kCalNoValue;
    }
    if (m_standardCode == kCalStandardUserDefined) {
        // The page lets only a whole number through; the same reader reads it here.
        return ReadTypedFloat(m_userStandardText.View()).value_or(kCalNoValue);
    }
    for (const BuiltInStandard& standard : kBuiltInStandards) {
        if (standard.code == m_standardCode) {
            // Moves the 25 °C value to the given temperature at 1.91 % per degree. For 1413 µS/cm
            // at 20 °C the factor is 1 + 0.0191 * (-5) = 0.9045, which gives about 1278.1 µS/cm.
            const float quotient = standard.microSiemensPerCm / StandardCurve(temperature);
            return quotient * (1.0f + m_temperatureCoefficient * (temperature - 25.0f));
        }
    }
    return kCalNoValue;
}

// Takes the standard at 25 °C, where its own temperature factor is 1, and applies the factor once,
// counted from the compensation reference. A user-defined 1000 µS/cm with reference 20 gives 1000
// at 20 °C and 1095.5 at 25 °C. The nested GetStandardValue call locks m_engineLock a second time
// on the same thread, so that lock has to stay recursive.
float CCalDataConductivity::GetExpectedConductivity(float temperature) const
{
    std::lock_guard guard(m_engineLock);
    return GetStandardValue(25.0f) / StandardCurve(temperature) *
           ((temperature - m_compensationReferenceTemperature) * m_temperatureCoefficient + 1.0f);
}

// For a built-in standard the stored text is the whole description; only a user-defined one gets
// the unit and reference temperature added. The result is true in every case.
bool CCalDataConductivity::GetStandardDescription(CWideString& description) const
{
    std::lock_guard guard(m_engineLock);
    description = m_userStandardText;
    if (m_standardCode == kCalStandardUserDefined) {
        // Only exactly 20.0 selects the 20° label; any other reference is labelled 25°.
        description = CWideString(u"%s %s %s", m_userStandardText, GetStandardUnitText(),
                                  m_standardReferenceTemperature == 20.0f ? u"@ 20° C" : u"@ 25° C");
    }
    return true;
}

// Grades afresh on each call while collecting, and stores the grade as well as returning it. Idle
// has no grade, and in the other states the base class answers.
int32_t CCalDataConductivity::GetStability()
{
    // Engine lock first, base lock second. Code that nests the two the other way round could
    // deadlock with this method.
    std::lock_guard engine(m_engineLock);
    std::lock_guard base(m_baseLock);
    const int32_t state = GetState();
    if (state == kCalStateIdle) {
        return kCalStabilityNone;
    }
    if (state != kCalStateCollect) {
        return CCalData::GetStability();
    }
    SetStability(kCalStabilityNone);
    // Below 8 readings the shorter window is not filled, so the grade just cleared stands.
    if (m_calibrationHistory.GetCount() < 8) {
        return kCalStabilityNone;
    }
    float temperature = 0.0f;
    uint16_t status = 0;
    uint16_t unit = 0;
    m_calibrationHistory.GetLast(kCalDataTemperature, temperature, status, unit);
    const float expected = GetExpectedConductivity(temperature);
    // Two percent of the expected value. For 1413 µS/cm the tolerance is 28.26: the last 8
    // readings must spread less than 56.52 for Nominal, the last 16 less than 28.26 for Full.
    const float tolerance = (expected + expected) / 100.0f;
    int32_t grade = kCalStabilityNone;
    if (m_calibrationHistory.GetSpread(kCalDataValue, 8) < 2.0f * tolerance) {
        grade = kCalStabilityNominal;
    }
    // With 8 to 15 readings GetSpread returns kCalNoValue, which is not below an ordinary
    // tolerance, so Nominal is the best grade until 16 are there.
    if (m_calibrationHistory.GetSpread(kCalDataValue, 16) < tolerance) {
        grade = kCalStabilityFull;
    }
    SetStability(grade);
    return grade;
}

// Derives the new cell constant from the means of the newest readings, at most five. It runs after
// each collected reading, so the result follows the readings; false means there is no constant fit
// to write.
bool CCalDataConductivity::ComputeCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (m_calibrationKind != kActualConductivityCalibration) {
        return false;
    }
    // The compensation coefficients are not calibrated here; they carry over from
    // ReadCurrentCalibration. NoteNewCalibration passes m_newAlpha on, so the copy comes before
    // the restore exit.
    m_newReferenceTemperature = m_currentReferenceTemperature;
    m_newAlpha = m_currentAlpha;
    m_newBeta = m_currentBeta;
    if (m_restoreRequested) {
        return false;
    }
    m_meanTemperature = m_calibrationHistory.GetMean(kCalDataTemperature);
    m_meanValue = m_calibrationHistory.GetMean(kCalDataValue);
    // Expected over measured: a mean of 1400 µS/cm at 25 °C against the 1413 standard gives 1413 /
    // 1400, about 1.0093.
    m_newCellConstant = GetExpectedConductivity(m_meanTemperature) / m_meanValue;
    m_newCellOffset = 0.0f;
    // A dry probe reads 0: its quotient is no cell constant.
    return std::isfinite(m_newCellConstant) && m_newCellConstant > 0.0f;
}

// Writes the offset, then the constant, and stops at the first failure, so the sensor can be left
// with the new offset and the old constant. ReadHeldCalibration numbers its checks by this order;
// change both together. A requested restore writes nothing and counts as success.
uint32_t CCalDataConductivity::WriteNewCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (m_restoreRequested) {
        return 0;
    }
    if (const uint32_t result = CountedWrite(m_sensor->SetCellOffset(m_newCellOffset)); result != 0) {
        return result;
    }
    return CountedWrite(m_sensor->SetCellConstant(m_newCellConstant));
}

// A failed note is forgiven only when a device is there and reports no active log; without a
// device the failure is returned.
uint32_t CCalDataConductivity::NoteNewCalibration()
{
    const uint32_t result = m_sensor->LogConductivityCalNote(m_standardReferenceTemperature, m_newAlpha);
    // The sondes refuse the note when no log runs: then there is no note to miss.
    if (result != 0 && Device() && !Device()->IsLoggingActive(true)) {
        return 0;
    }
    return result;
}

CCalData::HeldCalibration_s CCalDataConductivity::ReadHeldCalibration()
{
    std::lock_guard guard(m_engineLock);
    float constant = 0.0f;
    float offset = 0.0f;
    // Preset so that a missing sensor, which skips both reads, is reported as kNullArgument.
    uint32_t result = kNullArgument;
    if (!m_sensor || (result = m_sensor->GetCellConstant(constant)) != 0 ||
        (result = m_sensor->GetCellOffset(offset)) != 0) {
        return UnreadHeldCalibration(result);
    }
    // The offset is written first, then the constant.
    HeldJudgement judgement = JudgeHeld();
    // The first argument is the place of the write in the commit: 0 for the offset, 1 for the
    // constant. Values are compared for exact equality with what was written.
    judgement.Value(0, offset == m_newCellOffset);
    judgement.Value(1, constant == m_newCellConstant);
    return {.text = PeopleText(HeldCalibrationHeading() +
                               FormatTextOf(u"\n%-16s\t%0.4f\n%-16s\t%0.4f", ProgramText(u"Cell Constant:"),
                                            constant, ProgramText(u"Cell Offset:"), offset)),
            .read = true,
            .mixed = judgement.Mixed()};
}

// The model's trait selects between writing default values and the device's own restore command.
// Every failure, also one in reading the device type, reaches the shared exit that switches
// calibration mode off.
uint32_t CCalDataConductivity::RestoreDefaults()
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor || !Device()) {
        return kNullArgument;
    }
    TWSystem::CDeviceComm& device = *Device();
    const uint16_t port = SensorPort();
    uint16_t type = 0;
    uint32_t result = device.GetDeviceTypeId(type);
    if (result == 0 && HasDeviceModelTrait(type, kModelConductivityRestoreByValues)) {
        // The && chain stops at the first nonzero code and leaves it in result, so no later step
        // runs after a failure.
        static_cast<void>((result = device.SensorCalModeOn(port)) == 0 &&
                          (result = m_sensor->SetCellConstant(1.0f)) == 0 &&
                          (result = m_sensor->SetCellOffset(0.0f)) == 0 &&
                          (result = device.UpdateSensorCalibration(port)) == 0);
        if (result == 0) {
            TWSystem::CTWUserNote_RestoreFactoryCal_Sensor note;
            // A note that cannot be created does not fail the restore, since the values are
            // already in the sensor.
            if (note.Create(m_sensor->GetConductivitySensorSerialNumber(), kRestoreKindCalibration) == 0) {
                WriteUserNoteToActiveLog(device, note);
            }
            result = device.SensorCalModeOff(port);
            return result;
        }
    } else if (result == 0) {
        result = device.RestoreSensorCalDefaults(port);
        if (result == 0) {
            return 0;
        }
    }
    // The outcome of switching the mode off is dropped here so that the caller gets the error that
    // stopped the restore.
    device.SensorCalModeOff(port);
    return result;
}

// Sets the time-outs before the header is read; if they are refused, neither the stopwatch nor the
// header read is started.
bool CCalDataConductivity::PrepareReadings(uint16_t port)
{
    if (!EnterCalibrationTimeouts(kCacheTimeoutMs)) {
        return false;
    }
    StartStopwatch();
    return RefreshSensorHeader(port);
}

// Reads temperature, specific and actual conductivity, and stores nothing unless all three
// succeed. False follows a posted error.
bool CCalDataConductivity::ReadCycle()
{
    // Taken once, so the whole cycle is handled under the state it began in even if a page changes
    // it during the reads.
    const int32_t state = GetState();
    SCalDataStore specific;
    SCalDataStore actual;
    uint32_t result = m_sensor->ReadTemperature(specific.temperature, specific.temperatureStatus,
                                                specific.temperatureUnit, 0);
    if (result == 0) {
        result = m_sensor->ReadConductivityParam(kSpecificConductivity, specific.value, specific.valueStatus,
                                                 specific.valueUnit, 0);
    }
    if (result == 0) {
        result = m_sensor->ReadConductivityParam(kActualConductivity, actual.value, actual.valueStatus,
                                                 actual.valueUnit, 0);
    }
    if (result != 0) {
        PostError(result);
        return false;
    }
    ConvertReading(specific.temperature, specific.temperatureUnit, kCelsius);
    // Both streams share one temperature reading, copied after the conversion so that the actual
    // reading is in °C too.
    actual.temperature = specific.temperature;
    actual.temperatureStatus = specific.temperatureStatus;
    actual.temperatureUnit = specific.temperatureUnit;
    ConvertReading(specific.value, specific.valueUnit, kMicroSiemensPerCm);
    ConvertReading(actual.value, actual.valueUnit, kMicroSiemensPerCm);
    m_allReadings.Append(specific);
    if (state == kCalStateCollect) {
        // A collected value counts only while the sensor reports that it is calibrating. Otherwise
        // the cycle posts code 0 and ends, with the specific reading already stored.
        if (actual.valueStatus != kSensorStatusCalibrating) {
            PostError(0);
            return false;
        }
        m_calibrationHistory.Append(actual);
        // The result of ComputeCalibration is ignored: here it only refreshes the constant shown,
        // and an unusable one must not stop the readings.
        std::lock_guard guard(m_engineLock);
        ComputeCalibration();
        CountCollectedReading();
    } else if (state == kCalStateAccept) {
        AcceptStep();
    }
    return true;
}

bool CCalDataConductivity::GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit,
                                           float& temperature, uint16_t& temperatureStatus,
                                           uint16_t& temperatureUnit) const
{
    std::lock_guard guard(m_engineLock);
    const CCalDataHistory* history = which == 0 ? &m_allReadings : which == 1 ? &m_calibrationHistory : nullptr;
    return history && history->GetLastReading(value, status, unit, temperature, temperatureStatus, temperatureUnit);
}

bool CCalDataConductivity::GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const
{
    std::lock_guard guard(m_engineLock);
    valueChange = (which == 1 ? m_calibrationHistory : m_allReadings).GetDelta(kCalDataValue);
    temperatureChange = m_calibrationHistory.GetDelta(kCalDataTemperature);
    return true;
}

float CCalDataConductivity::GetCurrentCellConstant() const
{
    std::lock_guard guard(m_engineLock);
    return m_currentCellConstant;
}

float CCalDataConductivity::GetNewCellConstant() const
{
    std::lock_guard guard(m_engineLock);
    return m_newCellConstant;
}

// Collects the lines under the engine lock, so settings and results cannot change between them,
// and hands the finished report to StoreReport.
void CCalDataConductivity::BuildReport()
{
    std::lock_guard guard(m_engineLock);
    CalReport_s report;
    report.title = u"Conductivity Calibration Report";
    // The sensor's own serial number, not the instrument's.
    const uint16_t port = m_sensor ? SensorPort() : 0;
    uint32_t sensorSerial = 0;
    // The serial number is 0 when the sensor or device is absent or the read fails; the report is
    // built all the same.
    if (!m_sensor || !Device() || Device()->GetSensorSerialNumber(port, sensorSerial) != 0) {
        sensorSerial = 0;
    }
    AppendProbeHeaderLines(report, sensorSerial, port);
    CWideString description;
    GetStandardDescription(description);
    // Mean of the newest specific readings, at most five, whatever state they were taken in. The
    // response line shows it as it is and the stimulus line multiplies it by the new constant:
    // 1400 with 1.01 shows 1414.
    const float meanSpecific = m_allReadings.GetMean(kCalDataValue);
    const float reference = m_standardReferenceTemperature;
    report.calibrationPoints.push_back({
        PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Standard:", description)),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.0f µS/cm @ %0.f° C", u"Stimulus:",
                                     meanSpecific * m_newCellConstant, reference)),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.2f µS/cm @ %0.f° C", u"Response:", meanSpecific, reference)),
        PeopleText(FormatTextOf(u"\t%-20s\t%0.2f C", u"Temperature:",
                                     m_allReadings.GetMean(kCalDataTemperature))),
        PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Stability:", StabilityName(GetStability()))),
    });
    report.footerLines.push_back(PeopleText(FormatTextOf(u"%-30s\t%0.2f", u"Cell Constant:", m_newCellConstant)));
    StoreReport(std::move(report));
}
