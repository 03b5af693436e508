#pragma once
// The calibration engine: the windowless half of a sensor calibration wizard. It reads the sensor
// under calibration on its own thread at a fixed period, keeps the readings in histories, grades their
// stability, computes and writes the new coefficients and builds the report. It tells its owner only
// by ICalDataOwner::Post; the pages call it directly from the user-interface thread.
//
// Threads and locks: the reading thread starts with Start and runs until the engine goes (or a read
// fails); the destructor signals it and joins it. The base lock guards state, stability and the saved
// time-outs; the engine lock guards the engine's results and its count of collected readings. Where
// both are needed the engine lock comes first. The thread keeps the device alive (a shared reference)
// while it runs.

#include "services/CalReport_s.h"
#include "services/CalibrationLeftOn_s.h"
#include "services/HomePollClock.h"
#include "services/ICalDataOwner.h"

#include "foundation/CStopWatch.h"
#include "foundation/CWideString.h"
#include "texts/ProgramTexts.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace TWSystem {
class CDeviceComm;
class ISensor_Interface;
} // namespace TWSystem

enum CalState : int32_t
{
    kCalStateIdle = 0,
    kCalStateCollect = 1, // readings are graded and counted
    kCalStateHold = 2,    // readings go on, nothing is counted
    kCalStateAccept = 3,  // the reading thread acts on it at its next reading
};

enum CalStability : int32_t
{
    kCalStabilityNone = 0,
    kCalStabilityNominal = 1,
    kCalStabilityFull = 2,
};

// The status word of a reading taken in calibration mode.
inline constexpr uint16_t kSensorStatusCalibrating = 6;
// The EOS time-out of the instrument for the length of a calibration.
inline constexpr uint16_t kCalibrationEosMs = 60000;

class CCalData
{
public:
    virtual ~CCalData();
    CCalData(const CCalData&) = delete;
    CCalData& operator=(const CCalData&) = delete;

    // Keeps the device, the sensor (the engine's own interface of it; another kind counts as none) and
    // the owner (null: nothing is posted), and starts the reading thread; 0. When the thread cannot
    // start, "Failed to start reading thread." is shown and Begin later fails with kInvalidHandle.
    uint32_t Start(std::shared_ptr<TWSystem::CDeviceComm> device, TWSystem::ISensor_Interface* sensor,
                   ICalDataOwner* owner);
    // The current calibration read (an engine that keeps one), calibration mode on, then Stop, then
    // Collect; kNullArgument without a sensor, kInvalidHandle without a reading thread; a failure is
    // shown in a box and returned.
    virtual uint32_t Begin();
    uint32_t Hold();
    virtual uint32_t Collect();
    uint32_t Accept();
    // Hold, back to the first step, the engine's new coefficients reset.
    virtual uint32_t Stop() = 0;
    // New coefficients from the collected readings, written to the sensor, the instrument's copy of the
    // calibration updated and its sensor header read again; then the note and the report. kNullArgument
    // without a sensor or device, kFailure (nothing written) when the readings give no calibration, else
    // the first failing step's code (what was written before it stays written). A note that could not
    // be written leaves the calibration committed: 0, and GetNoteResult tells.
    uint32_t Commit();
    // After a commit refused because two points read alike: back to the later of their steps, its
    // readings and those of the steps after it dropped, held (Collect starts it again); the points
    // before it are kept. false, nothing changed, for an engine or a commit with no such step.
    bool StepBackToEqualReading();
    // The result of the last commit's calibration note (0 also when the engine writes none).
    uint32_t GetNoteResult() const;
    // What a failed commit's read-back found.
    struct HeldCalibration_s
    {
        CWideString text;   // lines for the user; UnreadableHeldCalibration() when not read, empty for an
                            // engine that reads nothing back
        bool read = false;  // every value the commit writes was read
        bool mixed = false; // some values read as the commit wrote them, others as they were before
        uint32_t failure = 0; // the failed read's code; 0 where no read was made
    };
    // After a failed commit: what the sensor now holds of the calibration, read back from it. A value
    // the commit never came to write that reads as the new one counts for neither side.
    virtual HeldCalibration_s ReadHeldCalibration() { return {}; }
    // What the read-back says when the sensor's values cannot be read.
    static CWideString UnreadableHeldCalibration()
    {
        return CWideString(ProgramText(u"What the sensor now holds could not be read back."));
    }
    // Ends the reading thread, whose end takes the sensor out of calibration mode and writes back the
    // saved time-outs; the first failure of that, 0 when all went. UI thread, once the wizard closes.
    uint32_t End();
    // The code of the reading thread's last failure that the line gave; 0 when there was none.
    uint32_t GetErrorCode() const;
    // After a put-back that failed: whether the sensor stays (or may stay) in calibration mode, then the
    // lines that say what the instrument now holds of the time-outs it was to get back, read from it;
    // empty when all went.
    CWideString GetPutBackHeld() const;
    // What the end could not put back (its line lost, or refused): the sensor's port where it could not
    // take it out of calibration mode, the time-outs it could not write back; nothing of what went.
    CalibrationLeftOn_s LeftOn() const;
    virtual int32_t GetStability();
    virtual uint32_t ReadCurrentCalibration() = 0;
    virtual void BuildReport() = 0;

    void SetState(int32_t state);
    int32_t GetState() const;
    void SetStability(int32_t grade);
    void PostToOwner(uint32_t message) const;
    // The reading thread's failure, posted to the owner; the code the line gave (0: none, a reading the
    // calibration cannot take) is kept for its box.
    void PostError(uint32_t code);
    // The unit of a user-defined standard ("µS/cm", "mV"); empty for a built-in standard.
    void SetStandardUnitText(const CWideString& text);
    CWideString GetStandardUnitText() const;
    // Enter: saves the instrument's measurement-cache time-out and sets it to ms, saves the EOS
    // time-out and sets it to 60000; a failing step puts back what it had changed. Leave: writes back
    // only what was read. The first failure is returned.
    uint32_t SetCalibrationTimeouts(bool enter, uint16_t ms);
    // A copy of the last report.
    CalReport_s GetReport() const;

    // The name of a CalStandardCode; false with an empty name for a code not in the table.
    static bool GetCalibrationStandardName(int32_t code, CWideString& name);
    // "None", "Nominal" or "Full".
    static const char16_t* StabilityName(int32_t grade);
    // What the reading thread waits after a cycle so that cycles start on multiples of the period.
    static uint32_t WaitBeforeNextCycle(uint32_t periodMs, uint32_t elapsedMs);

protected:
    static constexpr uint16_t kCelsius = 1;
    // The reading converted to the unit; the unit becomes it also when the conversion is not known.
    static void ConvertReading(float& value, uint16_t& unit, uint16_t to);
    // A read-back that stopped at a failed read: its code kept, so that the box names a refusal as one.
    static HeldCalibration_s UnreadHeldCalibration(uint32_t failure)
    {
        return {.text = UnreadableHeldCalibration(), .failure = failure};
    }
    // The first line of the read-back's text, in the language.
    static std::u16string HeldCalibrationHeading() { return ProgramText(u"The sensor now holds:"); }
    // A formatted report text as the core string.
    static CWideString PeopleText(const std::u16string& text) { return CWideString(text.c_str()); }

    // A null clock is the system's; the caption titles the engine's error boxes.
    CCalData(IHomePollClock* clock, const char16_t* errorCaption);

    // Signals the thread and joins it; every engine's destructor calls it before its members go.
    void EndReadingThread();
    TWSystem::CDeviceComm* Device() const { return m_device.get(); }

    // Steps of the thread's start: each posts WM_CALDATA_ERROR on failure and returns false.
    bool EnterCalibrationTimeouts(uint16_t ms);
    bool RefreshSensorHeader(uint16_t port);
    void StartStopwatch() { m_stopwatch.Start(); }

    // The commit's writes, counted in their order: a write's place (0-based) tells the read-back whether
    // it was acknowledged, was the one that failed or was never sent.
    uint32_t CountedWrite(uint32_t result);
    // Judges one value of the read-back: whether it reads as the commit's new value, and its write's place.
    class HeldJudgement
    {
    public:
        HeldJudgement(uint32_t acknowledgedWrites, bool failedWriteRefused)
            : m_acknowledged(acknowledgedWrites), m_failedWriteRefused(failedWriteRefused)
        {
        }
        void Value(uint32_t writePlace, bool readsNew)
        {
            if (!readsNew) {
                m_anyOld = true;
            } else if (writePlace < m_acknowledged ||
                       (writePlace == m_acknowledged && !m_failedWriteRefused)) {
                // Written, or the write that failed without the instrument's refusal: its answer may be
                // all that was lost. Anything else that reads as new was so before.
                m_anyNew = true;
            }
        }
        bool Mixed() const { return m_anyNew && m_anyOld; }

    private:
        uint32_t m_acknowledged;
        bool m_failedWriteRefused;
        bool m_anyNew = false;
        bool m_anyOld = false;
    };
    HeldJudgement JudgeHeld() const { return HeldJudgement(m_acknowledgedWrites, m_failedWriteRefused); }

    // The report's probe and sensor lines, as every engine has them.
    void AppendProbeHeaderLines(CalReport_s& report, uint32_t sensorSerialNumber, uint16_t port) const;

    // Replaces the report (BuildReport builds a new one from empty).
    void StoreReport(CalReport_s report);

    // A reading of the cycle was collected: the fifth and every later one of a step posts
    // WM_CALDATA_ENOUGHREADINGS.
    void CountCollectedReading();
    // The cycle's answer to Accept: state hold, then WM_CALDATA_STEPSTART (the count starts again) when
    // the engine has a next step, else WM_CALDATA_COMMITNOW.
    void AcceptStep();

    mutable std::recursive_mutex m_baseLock;
    mutable std::recursive_mutex m_engineLock;

private:
    // The engine's part of the thread: whether it has a sensor, its port and period, what comes
    // before the first cycle (false: the thread ends) and one cycle (false: posted an error).
    virtual bool HasSensor() const = 0;
    virtual uint16_t SensorPort() = 0;
    virtual uint16_t ReadingPeriodMs() const = 0;
    virtual bool PrepareReadings(uint16_t port) = 0;
    virtual bool ReadCycle() = 0;

    // The engine's part of Start: keeps its own interface of the sensor (another kind: none).
    virtual void KeepSensor(TWSystem::ISensor_Interface* sensor) = 0;
    // Whether Begin reads the current calibration first (the engines that keep none do not).
    virtual bool KeepsCurrentCalibration() const { return false; }
    // Moves on to the next step of a calibration of several; false when none is left.
    virtual bool NextStep() { return false; }
    // The engine's part of StepBackToEqualReading.
    virtual bool RewindToEqualReading() { return false; }
    // The engine's part of Commit: the new coefficients (false: no calibration to write), their
    // writing, and what follows the instrument's update before the report.
    virtual bool ComputeCalibration() = 0;
    // Commit's code when ComputeCalibration found no calibration: kFailure unless the engine knows why.
    virtual uint32_t ComputeFailureCode() const;
    virtual uint32_t WriteNewCalibration() = 0;
    virtual uint32_t NoteNewCalibration() { return 0; }

    // Keeps device and owner and starts the thread (the box on failure).
    void StartReadingThread(std::shared_ptr<TWSystem::CDeviceComm> device, ICalDataOwner* owner);
    void ReadingThread(std::shared_ptr<TWSystem::CDeviceComm> device);
    // The state set under the engine lock; 0.
    uint32_t EnterState(int32_t state);
    bool HasReadingThread() const { return m_thread.joinable(); }
    // The system-modal stop box captioned with the engine's name: the text with the code as %08X.
    void ShowEngineError(const char16_t* format, uint32_t code) const;

    std::unique_ptr<IHomePollClock> m_ownClock;
    IHomePollClock& m_clock;
    const char16_t* m_errorCaption;
    std::shared_ptr<TWSystem::CDeviceComm> m_device;
    ICalDataOwner* m_owner = nullptr;
    int32_t m_collectedReadings = 0;
    int32_t m_state = kCalStateIdle;
    int32_t m_stability = kCalStabilityNone;
    uint32_t m_noteResult = 0;
    uint32_t m_acknowledgedWrites = 0; // of the last commit
    bool m_failedWriteRefused = false; // its failed write was refused by the instrument (not lost)
    uint32_t m_putBackResult = 0;      // of the reading thread's end
    uint32_t m_errorCode = 0;          // of the reading thread's last failure
    CWideString m_putBackHeld;         // what a failed put-back left, as read back
    CalibrationLeftOn_s m_leftOn;
    // Reads back the time-outs whose put-back failed; the lines for the user.
    CWideString ReadPutBackHeld(bool cacheTimeoutFailed, bool eosFailed);
    uint16_t m_savedCacheTimeout = 5000;
    uint16_t m_savedEos = 5000;
    bool m_cacheTimeoutSaved = false;
    bool m_eosSaved = false;
    CWideString m_standardUnitText;
    CalReport_s m_report;
    CStopWatch m_stopwatch;
    HomeWakeEvent m_stopEvent;
    std::thread m_thread;
};
