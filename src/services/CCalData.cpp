/*
 * Runs a sensor calibration around one reading thread. Start keeps the sensor and launches the
 * thread, Begin switches calibration mode on and starts collecting, and the thread posts a message
 * to the owner after each good cycle. Hold, Collect and Accept only change the state that the
 * cycles work by; Commit computes, writes and reports through the engine's virtual methods. When
 * its loop ends, the thread itself takes the sensor out of calibration mode and writes the saved
 * time-outs back, so the put-back results are complete only once End has joined it.
 */
#include "services/CCalData.h"

#include "services/CMVesk.h"
#include "services/CalStandardNameTable.h"

#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "foundation/CDeviceTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextConversion.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextFormat.h"
#include "modbus/ModbusResultCodes.h"

#include <optional>
#include <system_error>
#include <utility>

namespace {

// Pads the label to 30 characters and adds a tab, so that the values line up: "Probe Type:" has 11
// characters and gets 19 spaces.
CWideString Line(const char16_t* label, const CWideString& value)
{
    return CWideString(FormatTextOf(u"%-30s\t%s", label, value).c_str());
}

CWideString DateOnly(const CDeviceTime& time)
{
    return FormatDateLocale(time.ToSystemTime());
}

// What a failed calibration-mode-off write leaves: a refused one keeps the sensor in calibration mode;
// after a lost or garbled answer it may still be in it. The next connect to the instrument takes it out.
std::u16string LeftInCalibrationModeLine(uint32_t calibrationModeOff)
{
    return IsExceptionAnswerCode(calibrationModeOff)
               ? ProgramText(u"The sensor stays in calibration mode: the next connection to the instrument "
                             u"takes it out of it.")
               : ProgramText(u"The sensor may still be in calibration mode: calibrate it again once the "
                             u"instrument answers.");
}

// What a failed read-back of the put-back says: the instrument's refusal as it gave it (it answers), else
// that it could not be read back.
CWideString PutBackReadFailure(uint32_t code)
{
    if (IsExceptionAnswerCode(code)) {
        return CMVesk::FailureText(ProgramText(u"The instrument refused the read-back of what it now holds."),
                                   code);
    }
    return CWideString(ProgramText(u"What the instrument now holds could not be read back."));
}

} // namespace

// Members are initialised in the order of their declaration: m_ownClock must stay before m_clock,
// which may refer to it, and m_clock before m_stopwatch, which takes its ticks. The caption is
// kept as a pointer, so its text must outlive the engine.
CCalData::CCalData(IHomePollClock* clock, const char16_t* errorCaption)
    : m_ownClock(clock ? nullptr : std::make_unique<SystemHomePollClock>()),
      m_clock(clock ? *clock : *m_ownClock),
      m_errorCaption(errorCaption),
      m_stopwatch(m_clock.Ticks())
{
}

CCalData::~CCalData()
{
    EndReadingThread();
}

uint32_t CCalData::Start(std::shared_ptr<TWSystem::CDeviceComm> device, TWSystem::ISensor_Interface* sensor,
                         ICalDataOwner* owner)
{
    {
        // The sensor is kept before the thread starts, because the thread ends at once when
        // HasSensor is false.
        std::lock_guard guard(m_engineLock);
        KeepSensor(sensor);
    }
    StartReadingThread(std::move(device), owner);
    return 0;
}

uint32_t CCalData::Begin()
{
    // The lock is recursive, so Collect below can take it again through EnterState.
    std::lock_guard guard(m_engineLock);
    if (!HasSensor()) {
        return kNullArgument;
    }
    if (!HasReadingThread()) {
        return kInvalidHandle;
    }
    // A failure here returns before calibration mode is switched on, so the sensor's mode is left
    // as it was.
    if (KeepsCurrentCalibration()) {
        if (const uint32_t result = ReadCurrentCalibration(); result != 0) {
            ShowEngineError(u"Failed to save old calibration values: %08X", result);
            return result;
        }
    }
    if (const uint32_t result = m_device->SensorCalModeOn(SensorPort()); result != 0) {
        ShowEngineError(u"Failed to set device to calibration mode: %08X", result);
        return result;
    }
    // Stop goes back to the first step and leaves the state at hold; Collect must follow it, or
    // the readings would go on without being counted.
    Stop();
    Collect();
    return 0;
}

uint32_t CCalData::Hold()
{
    return EnterState(kCalStateHold);
}

uint32_t CCalData::Collect()
{
    return EnterState(kCalStateCollect);
}

uint32_t CCalData::Accept()
{
    return EnterState(kCalStateAccept);
}

// Waits for whoever holds the engine lock, so a state change from the pages cannot fall into the
// middle of a Commit or an AcceptStep.
uint32_t CCalData::EnterState(int32_t state)
{
    std::lock_guard guard(m_engineLock);
    SetState(state);
    return 0;
}

uint32_t CCalData::Commit()
{
    std::lock_guard guard(m_engineLock);
    if (!HasSensor() || !m_device) {
        return kNullArgument;
    }
    // The counters start again for each commit, so that JudgeHeld weighs the writes of the last
    // one only.
    m_noteResult = 0;
    m_acknowledgedWrites = 0;
    m_failedWriteRefused = false;
    if (!ComputeCalibration()) {
        return ComputeFailureCode();
    }
    const uint16_t port = SensorPort();
    if (const uint32_t result = WriteNewCalibration(); result != 0) {
        return result;
    }
    if (const uint32_t result = m_device->UpdateSensorCalibration(port); result != 0) {
        return result;
    }
    if (const uint32_t result = m_device->RefreshSensorHeader(port); result != 0) {
        return result;
    }
    // The note's code is kept aside and not returned: by now the coefficients are written, and a
    // failed note does not undo them. The report is built after it.
    m_noteResult = NoteNewCalibration();
    BuildReport();
    return 0;
}

// Passes the result through, so that an engine can wrap each write in it. If the first write
// succeeds and the second is refused, the count is 1 and the refusal flag is set: HeldJudgement
// then credits place 0 to the commit, but not place 1. Had the second answer been lost instead,
// place 1 would count as well if it reads as new. This holds only while an engine stops at its
// first failed write and numbers its writes from 0.
uint32_t CCalData::CountedWrite(uint32_t result)
{
    if (result == 0) {
        ++m_acknowledgedWrites;
    } else {
        m_failedWriteRefused = IsExceptionAnswerCode(result);
    }
    return result;
}

uint32_t CCalData::ComputeFailureCode() const
{
    return kFailure;
}

uint32_t CCalData::GetNoteResult() const
{
    std::lock_guard guard(m_engineLock);
    return m_noteResult;
}

void CCalData::CountCollectedReading()
{
    std::lock_guard guard(m_engineLock);
    if (++m_collectedReadings >= 5) {
        PostToOwner(WM_CALDATA_ENOUGHREADINGS);
    }
}

// The engine rewinds first, and a refusal leaves state, stability and count untouched. After a
// rewind the count is 0, so five new readings are needed before the owner hears of enough readings
// again.
bool CCalData::StepBackToEqualReading()
{
    std::lock_guard guard(m_engineLock);
    if (!RewindToEqualReading()) {
        return false;
    }
    SetState(kCalStateHold);
    SetStability(kCalStabilityNone);
    m_collectedReadings = 0;
    return true;
}

void CCalData::AcceptStep()
{
    std::lock_guard guard(m_engineLock);
    const bool another = NextStep();
    // Hold is set before either message is posted, so an owner that acts on the message at once no
    // longer finds the state at accept.
    SetState(kCalStateHold);
    if (another) {
        PostToOwner(WM_CALDATA_STEPSTART);
        m_collectedReadings = 0;
    } else {
        PostToOwner(WM_CALDATA_COMMITNOW);
    }
}

void CCalData::StartReadingThread(std::shared_ptr<TWSystem::CDeviceComm> device, ICalDataOwner* owner)
{
    m_device = std::move(device);
    m_owner = owner;
    if (m_thread.joinable()) {
        return;
    }
    // A signal left over from an earlier EndReadingThread could otherwise end the new thread at
    // its first wait.
    m_stopEvent.Reset();
    try {
        m_thread = std::thread([this, device = m_device] { ReadingThread(device); });
    } catch (const std::system_error&) {
        ShowErrorBox(u"Failed to start reading thread.", nullptr, m_errorCaption);
    }
}

// May be called repeatedly: after the join the thread is no longer joinable, so the base
// destructor's call does nothing when the engine's own destructor came first. That earlier call is
// needed because the thread uses the engine's virtual methods and members. A thread that ended by
// itself after a failed read is still joinable and is joined here too.
void CCalData::EndReadingThread()
{
    if (m_thread.joinable()) {
        m_stopEvent.Signal();
        m_thread.join();
    }
}

void CCalData::ReadingThread(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!HasSensor() || !device) {
        return;
    }
    const uint16_t port = SensorPort();
    {
        std::lock_guard guard(m_engineLock);
        m_collectedReadings = 0;
    }
    // A failed preparation skips the loop but not the put-back below, which undoes whatever had
    // been set by then.
    if (PrepareReadings(port)) {
        while (ReadCycle()) {
            PostToOwner(WM_CALDATA_NEWREADING);
            const uint32_t period = ReadingPeriodMs();
            // True means that the stop event was signalled. The wait is cut to what is left of the
            // period, so the time a cycle takes does not add up from reading to reading.
            if (m_clock.WaitForWake(m_stopEvent, WaitBeforeNextCycle(period, m_stopwatch.GetElapsedMs()))) {
                break;
            }
        }
    }
    const uint32_t calibrationModeOff = device->SensorCalModeOff(port);
    const uint32_t timeouts = SetCalibrationTimeouts(false, 0);
    // Taken only after both device calls, to keep the base lock out of device traffic.
    std::lock_guard guard(m_baseLock);
    // Where both fail, the calibration-mode code is the one End returns; a time-out failure shows
    // only when the mode was switched off.
    m_putBackResult = calibrationModeOff != 0 ? calibrationModeOff : timeouts;
    if (calibrationModeOff != 0) {
        m_leftOn.port = port;
        const CWideString modeLine = PeopleText(LeftInCalibrationModeLine(calibrationModeOff));
        // SetCalibrationTimeouts may already have stored its lines about the time-outs; the
        // sensor's mode goes above them, with an empty line between.
        m_putBackHeld = m_putBackHeld.IsEmpty() ? modeLine : modeLine + u"\n\n" + m_putBackHeld;
    }
}

// The join comes first, because the thread writes the result as its last act; the lock must not be
// held during the join, since the thread needs it to finish.
uint32_t CCalData::End()
{
    EndReadingThread();
    std::lock_guard guard(m_baseLock);
    return m_putBackResult;
}

// With a period of 1000 ms and 2300 ms elapsed it gives 700, so the next cycle starts at 3000. A
// cycle that overruns skips the missed starts instead of catching up. At an exact multiple the
// whole period is waited, and a period of 0 gives no wait and avoids the division by zero.
uint32_t CCalData::WaitBeforeNextCycle(uint32_t periodMs, uint32_t elapsedMs)
{
    return periodMs == 0 ? 0 : periodMs - elapsedMs % periodMs;
}

bool CCalData::EnterCalibrationTimeouts(uint16_t ms)
{
    if (const uint32_t result = SetCalibrationTimeouts(true, ms); result != 0) {
        PostError(result);
        return false;
    }
    return true;
}

bool CCalData::RefreshSensorHeader(uint16_t port)
{
    if (const uint32_t result = m_device->RefreshSensorHeader(port); result != 0) {
        PostError(result);
        return false;
    }
    return true;
}

// The base lock guards only what was saved: it is never held while the device is asked, so it is
// never taken before the device's lock.
uint32_t CCalData::SetCalibrationTimeouts(bool enter, uint16_t ms)
{
    TWSystem::CDeviceComm* device = m_device.get();
    if (!device) {
        return kNullArgument;
    }
    if (!enter) {
        // An empty value means that nothing was saved: it is not written and counts as success.
        std::optional<uint16_t> cacheTimeout;
        std::optional<uint16_t> eos;
        {
            std::lock_guard guard(m_baseLock);
            // The flag is cleared as the value is taken, so a second leave does not write an old
            // time-out over a newer one.
            if (std::exchange(m_cacheTimeoutSaved, false)) {
                cacheTimeout = m_savedCacheTimeout;
            }
            if (std::exchange(m_eosSaved, false)) {
                eos = m_savedEos;
            }
        }
        const uint32_t cacheTimeoutResult =
            cacheTimeout ? device->SetMeasurementCacheTimeout(*cacheTimeout) : 0;
        // Written even when the cache time-out failed, so that one refusal does not keep the other
        // setting from being put back.
        const uint32_t eosResult = eos ? device->SetEos(*eos) : 0;
        if (cacheTimeoutResult != 0 || eosResult != 0) {
            // The read-back asks the device and therefore runs before the base lock is taken.
            CWideString held = ReadPutBackHeld(cacheTimeoutResult != 0, eosResult != 0);
            std::lock_guard guard(m_baseLock);
            m_putBackHeld = std::move(held);
            // The next connection to the instrument writes them back.
            if (cacheTimeoutResult != 0) {
                m_leftOn.cacheTimeoutMs = cacheTimeout;
            }
            if (eosResult != 0) {
                m_leftOn.eosMs = eos;
            }
        }
        return cacheTimeoutResult != 0 ? cacheTimeoutResult : eosResult;
    }
    uint16_t cacheTimeout = 0;
    if (const uint32_t result = device->GetMeasurementCacheTimeout(cacheTimeout); result != 0) {
        return result;
    }
    if (const uint32_t result = device->SetMeasurementCacheTimeout(ms); result != 0) {
        return result;
    }
    {
        // Saved only once the new value is written, so a start that failed earlier leaves nothing
        // for the thread's end to write back.
        std::lock_guard guard(m_baseLock);
        m_savedCacheTimeout = cacheTimeout;
        m_cacheTimeoutSaved = true;
    }
    uint16_t eos = 0;
    uint32_t result = device->GetEos(eos);
    if (result == 0) {
        result = device->SetEos(kCalibrationEosMs);
    }
    if (result != 0) {
        // Nothing of the calibration's settings stays behind a failed start.
        {
            std::lock_guard guard(m_baseLock);
            // Cleared because the old value is written back right here; the thread's end then has
            // nothing to repeat.
            m_cacheTimeoutSaved = false;
        }
        device->SetMeasurementCacheTimeout(cacheTimeout);
        return result;
    }
    std::lock_guard guard(m_baseLock);
    m_savedEos = eos;
    m_eosSaved = true;
    return 0;
}

// Called only after a write through m_device has failed, so the pointer is known to be set. The
// first failed read ends it, and its message replaces any line already gathered.
CWideString CCalData::ReadPutBackHeld(bool cacheTimeoutFailed, bool eosFailed)
{
    // A refused or lost write may or may not have taken: only the instrument knows, and the end-of-message
    // time-out's cache is set from what it says.
    TWSystem::CDeviceComm& device = *m_device;
    std::u16string text;
    const auto append = [&text](const std::u16string& line) { text += (text.empty() ? u"" : u"\n") + line; };
    if (cacheTimeoutFailed) {
        uint16_t ms = 0;
        if (const uint32_t result = device.GetMeasurementCacheTimeout(ms); result != 0) {
            return PutBackReadFailure(result);
        }
        append(FormatTextOf(ProgramText(u"The measurement cache time-out now reads %u ms."), uint32_t{ms}));
    }
    if (eosFailed) {
        uint16_t ms = 0;
        if (const uint32_t result = device.ReadEosFromInstrument(ms); result != 0) {
            return PutBackReadFailure(result);
        }
        append(FormatTextOf(ProgramText(u"The end-of-message time-out now reads %u ms."), uint32_t{ms}));
    }
    return PeopleText(text);
}

CalibrationLeftOn_s CCalData::LeftOn() const
{
    std::lock_guard guard(m_baseLock);
    return m_leftOn;
}

CWideString CCalData::GetPutBackHeld() const
{
    std::lock_guard guard(m_baseLock);
    return m_putBackHeld;
}

int32_t CCalData::GetStability()
{
    std::lock_guard guard(m_baseLock);
    return m_stability;
}

void CCalData::SetState(int32_t state)
{
    std::lock_guard guard(m_baseLock);
    m_state = state;
}

int32_t CCalData::GetState() const
{
    std::lock_guard guard(m_baseLock);
    return m_state;
}

void CCalData::SetStability(int32_t grade)
{
    std::lock_guard guard(m_baseLock);
    m_stability = grade;
}

void CCalData::PostToOwner(uint32_t message) const
{
    if (m_owner) {
        m_owner->Post(message);
    }
}

// The code is stored before the message is posted, so the owner finds it when it handles the
// error. The inner block releases this lock before the owner is called.
void CCalData::PostError(uint32_t code)
{
    {
        std::lock_guard guard(m_baseLock);
        m_errorCode = code;
    }
    PostToOwner(WM_CALDATA_ERROR);
}

uint32_t CCalData::GetErrorCode() const
{
    std::lock_guard guard(m_baseLock);
    return m_errorCode;
}

void CCalData::SetStandardUnitText(const CWideString& text)
{
    std::lock_guard guard(m_baseLock);
    m_standardUnitText = text;
}

CWideString CCalData::GetStandardUnitText() const
{
    std::lock_guard guard(m_baseLock);
    return m_standardUnitText;
}

CalReport_s CCalData::GetReport() const
{
    std::lock_guard guard(m_baseLock);
    return m_report;
}

void CCalData::StoreReport(CalReport_s report)
{
    std::lock_guard guard(m_baseLock);
    m_report = std::move(report);
}

bool CCalData::GetCalibrationStandardName(int32_t code, CWideString& name)
{
    name = CWideString(Utf8ToUtf16(CalStandardName(code)).c_str());
    return !name.IsEmpty();
}

const char16_t* CCalData::StabilityName(int32_t grade)
{
    switch (grade) {
    case kCalStabilityNominal:
        return u"Nominal";
    case kCalStabilityFull:
        return u"Full";
    // Any grade outside the enumeration also reads as "None".
    default:
        return u"None";
    }
}

void CCalData::ShowEngineError(const char16_t* format, uint32_t code) const
{
    ShowErrorBox(FormatTextOf(format, code).c_str(), nullptr, m_errorCaption);
}

// Adds the same five lines in the same order whatever can be read: a missing device or a failed
// query only changes the value shown. The device test comes first in each condition, so no query
// is made through a null pointer.
void CCalData::AppendProbeHeaderLines(CalReport_s& report, uint32_t sensorSerialNumber, uint16_t port) const
{
    TWSystem::CDeviceComm* device = m_device.get();
    uint16_t type = 0;
    report.headerLines.push_back(
        Line(u"Probe Type:", device && device->GetDeviceTypeId(type) == 0 ? CWideString(GetDeviceModelName(type))
                                                                           : CWideString(u"Unknown")));
    uint32_t serial = 0;
    report.headerLines.push_back(Line(u"Probe Serial Number:", device && device->GetSerialNumber(serial) == 0
                                                                   ? CWideString(u"%u", serial)
                                                                   : CWideString(u"Unknown")));
    CDeviceTime manufactured;
    report.headerLines.push_back(Line(u"Probe Manufacture Date:", device && device->GetManufactureDate(manufactured) == 0
                                                                      ? DateOnly(manufactured)
                                                                      : CWideString(u"Unknown")));
    // Serial number 0 stands for none.
    report.headerLines.push_back(Line(u"Sensor Serial Number:", sensorSerialNumber != 0
                                                                    ? CWideString(u"%u", sensorSerialNumber)
                                                                    : CWideString(u"#N/A")));
    CDeviceTime calibrated;
    if (!device || device->GetSensorLastUserCalDate(port, calibrated) != 0) {
        // Replaces whatever the failed query may have left in it with a default time, so the date
        // line is still written.
        calibrated = CDeviceTime();
    }
    report.headerLines.push_back(Line(u"Calibration Date:", DateOnly(calibrated)));
}

// Converts through a local double, so value changes only when ConvertUnits succeeds.
void CCalData::ConvertReading(float& value, uint16_t& unit, uint16_t to)
{
    double converted = value;
    if (ConvertUnits(value, unit, converted, to)) {
        value = static_cast<float>(converted);
    }
    unit = to;
}
