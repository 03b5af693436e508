/*
 * Turns mean millivolt readings of one to three pH buffers into line slopes and offsets, or of one
 * ORP standard into an offset, writes them to the sensor and reads them back for comparison.
 * ReadCycle files readings in histories and grades them while collecting; ComputeCalibration takes
 * the means of those histories into m_points, m_slopes and m_offsets. WriteNewCalibration,
 * ReadHeldCalibration and BuildReport use these results, so the computation has to come first.
 * m_mode selects the pH or the ORP path throughout. m_engineLock guards the shared state and must
 * admit re-entry by one thread, since locked methods call others that lock it again.
 */
#include "services/CCalDataPHORP.h"

#include "device/CDeviceComm.h"
#include "device/Catalogue.h"
#include "families/ISensor_Interface.h"
#include "foundation/DecimalSign.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextFormat.h"
#include "services/ServiceResultCodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr const char16_t* kPHORPErrorCaption = u"pHORP Calibration Error";
constexpr uint32_t kRestoreTimeoutMs = 3000;
constexpr float kKelvinOffset = 273.15f;
// 25 C in kelvin, the temperature to which the ideal slope belongs; the one-point calibration
// scales from here.
constexpr float kReferenceKelvin = 298.15f;

// One standard buffer: the first 11 breakpoints are compared; the 12th value applies from the 11th
// breakpoint up.
struct BufferBlock
{
    // Both ends belong to the range. The ranges leave gaps, so a nominal such as 5.5 matches no
    // block.
    float lowest;
    float highest;
    float breakpoints[12];
    float values[12];
};
constexpr BufferBlock kBufferBlocks[] = {
    {3.0f,
     5.0f,
     {5.0f, 15.0f, 22.5f, 27.5f, 32.5f, 37.5f, 45.0f, 55.0f, 65.0f, 75.0f, 85.0f, 90.0f},
     {4.01f, 4.00f, 4.00f, 4.00f, 4.01f, 4.01f, 4.03f, 4.06f, 4.09f, 4.13f, 4.16f, 4.22f}},
    {6.0f,
     8.0f,
     {5.0f, 15.0f, 22.5f, 27.5f, 32.5f, 37.5f, 45.0f, 55.0f, 65.0f, 75.0f, 85.0f, 90.0f},
     {7.12f, 7.06f, 7.02f, 7.00f, 6.99f, 6.98f, 6.97f, 6.97f, 6.98f, 7.01f, 7.04f, 7.09f}},
    {9.0f,
     11.0f,
     {2.5f, 7.5f, 12.5f, 17.5f, 22.5f, 27.5f, 32.5f, 37.5f, 45.0f, 55.0f, 65.0f, 90.0f},
     {10.20f, 10.16f, 10.12f, 10.08f, 10.04f, 10.00f, 9.96f, 9.92f, 9.88f, 9.80f, 9.80f, 9.80f}},
};
// Keeps the index inside the tables: a search that finds nothing returns values[11], the last
// entry. The 12th breakpoint is therefore never compared, and pH 4 at 87 C gives 4.22.
constexpr size_t kComparedBreakpoints = 11;
// Also serves as the "no step" mark in m_equalStep, as the real steps are 0 to 2.
constexpr uint32_t kPHStepCount = 3;

// Six breakpoints bound seven values: the extra value holds from 30 C up. Keep one value more than
// breakpoints, or Lookup reads past the end.
constexpr float kBrisolveBreakpoints[] = {5.0f, 10.0f, 15.0f, 20.0f, 25.0f, 30.0f};
constexpr float kBrisolveValues[] = {7.10f, 7.04f, 7.03f, 7.02f, 7.00f, 6.98f, 6.97f};

// The value at the first breakpoint strictly above the temperature, else the value after the last.
float Lookup(const float* breakpoints, size_t compared, const float* values, float temperature)
{
    // Breakpoints must ascend. Steps, no interpolation: for pH 7 at 25 C the first breakpoint
    // above is 27.5, index 3, so 7.00; at exactly 22.5 the result is the same. A NaN temperature
    // is below no breakpoint and gets the last value.
    for (size_t i = 0; i < compared; ++i) {
        if (breakpoints[i] > temperature) {
            return values[i];
        }
    }
    return values[compared];
}

float NominalOf(int32_t code)
{
    // Every code other than the pH 4 and pH 7 ones comes out as 10, so the caller must have
    // narrowed the code to the three standard buffers first.
    return code == kCalStandardPH4 ? 4.0f : code == kCalStandardPH7 ? 7.0f : 10.0f;
}

bool InRange(float v, float lowest, float highest)
{
    return v >= lowest && v <= highest; // false for NaN
}

} // namespace

CCalDataPHORP::CCalDataPHORP(IHomePollClock* clock) : CCalData(clock, kPHORPErrorCaption) {}

CCalDataPHORP::~CCalDataPHORP()
{
    // The thread has to end here, while this class's histories and overrides still exist; when the
    // base destructor runs they are already gone.
    EndReadingThread();
}

float CCalDataPHORP::StandardBufferValue(float nominal, float temperature)
{
    for (const BufferBlock& block : kBufferBlocks) {
        if (nominal >= block.lowest && nominal <= block.highest) {
            return Lookup(block.breakpoints, kComparedBreakpoints, block.values, temperature);
        }
    }
    // A nominal outside all blocks is returned as it is, without temperature correction.
    return nominal;
}

float CCalDataPHORP::BrisolvePH7Value(float temperature)
{
    return Lookup(kBrisolveBreakpoints, std::size(kBrisolveBreakpoints), kBrisolveValues, temperature);
}

float CCalDataPHORP::ORPStandardValue(int32_t code, float temperature)
{
    // Temperature is in Celsius and the result in mV: at 25 C the first formula gives 261.78 -
    // 32.67 = 229.11, the second 261.23 - 37.71 = 223.52. Another code has no value, which makes
    // ComputeCalibration refuse.
    switch (code) {
    case kCalStandardZoBell:
        return static_cast<float>(static_cast<double>(261.78f) - static_cast<double>(1.3068f) * temperature);
    case kCalStandardBrisolveORP:
        return static_cast<float>(static_cast<double>(261.23f) - static_cast<double>(1.5084f) * temperature);
    default:
        return kCalNoValue;
    }
}

void CCalDataPHORP::KeepSensor(TWSystem::ISensor_Interface* sensor)
{
    m_sensor = sensor ? sensor->AsPHORP() : nullptr;
}

uint16_t CCalDataPHORP::SensorPort()
{
    // Needs a kept sensor; RestoreDefaults and BuildReport test m_sensor before they come here.
    return m_sensor->GetPHORPSensorPort();
}

uint32_t CCalDataPHORP::Begin()
{
    std::lock_guard guard(m_engineLock);
    // Cleared before the base starts, so no grade of an earlier run reaches the new report.
    m_stepStability.fill(kCalStabilityNone);
    return CCalData::Begin();
}

uint32_t CCalDataPHORP::Stop()
{
    std::lock_guard engine(m_engineLock);
    // The engine lock is taken before the base lock; code that needs both must keep this order to
    // avoid a deadlock. Hold runs before the base lock is taken here.
    Hold();
    std::lock_guard base(m_baseLock);
    m_currentStep = 0;
    if (m_mode == kModePH) {
        for (Point& point : m_points) {
            point.millivolts = 0.0f;
            point.temperature = 25.0f;
        }
        // Both segments get defaults, because WriteNewCalibration sends segment 2 even when fewer
        // than three buffers leave it uncomputed.
        m_slopes.fill(kIdealSlope);
        m_offsets.fill(7.0f);
        return 0;
    }
    if (m_mode == kModeORP) {
        m_points[0].millivolts = 0.0f;
        m_points[0].temperature = 25.0f;
        // ComputeCalibration uses the ORP slope but does not set it, so the 1 comes from here; a
        // slope left from pH mode would distort the offset.
        m_slopes[0] = 1.0f;
        m_offsets[0] = 0.0f;
        return 0;
    }
    // Any other mode reports failure, although the hold and the return to the first step have
    // already taken place.
    return kFailure;
}

uint32_t CCalDataPHORP::ReadCurrentCalibration()
{
    return kFailure;
}

void CCalDataPHORP::SetMode(int32_t mode)
{
    std::lock_guard guard(m_engineLock);
    // Changes the mode alone: points, slopes and offsets keep the values of the previous mode
    // until Stop sets them for the new one.
    m_mode = mode;
}

int32_t CCalDataPHORP::GetMode() const
{
    std::lock_guard guard(m_engineLock);
    return m_mode;
}

void CCalDataPHORP::SetBufferCount(uint16_t count)
{
    std::lock_guard guard(m_engineLock);
    m_bufferCount = count;
}

bool CCalDataPHORP::SetBufferCodes(int32_t code1, int32_t code2, int32_t code3)
{
    std::lock_guard guard(m_engineLock);
    m_bufferCodes = {code1, code2, code3};
    return true;
}

void CCalDataPHORP::SetBufferTexts(const CWideString& text1, const CWideString& text2, const CWideString& text3)
{
    std::lock_guard guard(m_engineLock);
    m_bufferTexts = {text1, text2, text3};
}

namespace {

// A typed solution's value as its page read it (ReadTypedFloat); no value (which no calibration takes)
// for a text that is none, never 0.
float TypedBufferValue(const CWideString& text)
{
    return ReadTypedFloat(text.View()).value_or(kCalNoValue);
}

} // namespace

float CCalDataPHORP::GetBufferValue(uint32_t step, float temperature) const
{
    std::lock_guard guard(m_engineLock);
    // Steps count from 0 in the order of measuring, not in the order of value that SortPoints
    // gives m_points.
    if (step >= m_bufferCodes.size()) {
        return kCalNoValue;
    }
    const int32_t code = m_bufferCodes[step];
    if (m_mode == kModePH) {
        // Steps past the chosen number of buffers have no value, even if a code is still stored
        // for them.
        if (step >= m_bufferCount || code == kCalStandardNone) {
            return kCalNoValue;
        }
        switch (code) {
        case kCalStandardUserDefined:
            return TypedBufferValue(m_bufferTexts[step]);
        case kCalStandardPH4:
        case kCalStandardPH7:
        case kCalStandardPH10:
            return StandardBufferValue(NominalOf(code), temperature);
        case kCalStandardBrisolvePH:
            return BrisolvePH7Value(temperature);
        default:
            return 0.0f;
        }
    }
    // ORP has a single standard, so only step 0 can have a value.
    if (m_mode == kModeORP && step == 0) {
        return code == kCalStandardUserDefined ? TypedBufferValue(m_bufferTexts[0])
                                               : ORPStandardValue(code, temperature);
    }
    return kCalNoValue;
}

bool CCalDataPHORP::GetCurrentBufferText(CWideString& text) const
{
    std::lock_guard guard(m_engineLock);
    // The false past the last buffer is also how NextStep learns that the steps are used up. The
    // text is left untouched then.
    if (m_currentStep >= m_bufferCount || m_currentStep >= m_bufferTexts.size()) {
        return false;
    }
    text = m_bufferTexts[m_currentStep];
    return true;
}

const CCalDataHistory* CCalDataPHORP::CurrentStepHistory() const
{
    // Null once the step has run past the histories, so callers must test the result. The caller
    // holds the engine lock, as the step may change otherwise.
    return m_currentStep < m_stepHistories.size() ? &m_stepHistories[m_currentStep] : nullptr;
}

bool CCalDataPHORP::GetLastReadings(int which, float& value, uint16_t& status, uint16_t& unit, float& temperature,
                                    uint16_t& temperatureStatus, uint16_t& temperatureUnit) const
{
    std::lock_guard guard(m_engineLock);
    const CCalDataHistory* history = nullptr;
    switch (which) {
    case 0: history = &m_orpHistory; break;
    case 1: history = &m_orpCalibrationHistory; break;
    case 2: history = &m_phHistory; break;
    case 3: history = &m_phMillivoltHistory; break;
    case 4: history = CurrentStepHistory(); break;
    default: break;
    }
    // An unknown selector, or a step without a history, leaves the pointer null and gives false.
    return history && history->GetLastReading(value, status, unit, temperature, temperatureStatus, temperatureUnit);
}

bool CCalDataPHORP::GetReadingDeltas(int which, float& valueChange, float& temperatureChange) const
{
    std::lock_guard guard(m_engineLock);
    // Only the two calibration histories, selectors 1 and 4, offer changes; the others return
    // false with the outputs untouched.
    const CCalDataHistory* history = which == 1 ? &m_orpCalibrationHistory : which == 4 ? CurrentStepHistory() : nullptr;
    if (!history) {
        return false;
    }
    valueChange = history->GetDelta(kCalDataValue);
    temperatureChange = history->GetDelta(kCalDataTemperature);
    return true;
}

float CCalDataPHORP::GetSlope(int segment) const
{
    std::lock_guard guard(m_engineLock);
    // Segments count from 0 here, whereas the sensor calls in WriteNewCalibration count from 1.
    // Anything but 1 gives the first segment.
    return m_slopes[segment == 1 ? 1 : 0];
}

float CCalDataPHORP::GetOffset(int segment) const
{
    std::lock_guard guard(m_engineLock);
    return m_offsets[segment == 1 ? 1 : 0];
}

void CCalDataPHORP::SortPoints()
{
    // Sorts by ascending buffer value, so that segment 1 joins the two lowest and segment 2 the
    // two highest. Measured as 10, 7, 4 the points go through 7, 10, 4 and 7, 4, 10 to 4, 7, 10.
    // Each point carries its step along, which RewindToEqualReading depends on.
    if (m_bufferCount >= 2 && m_points[1].value < m_points[0].value) {
        std::swap(m_points[0], m_points[1]);
    }
    if (m_bufferCount == 3) {
        if (m_points[2].value <= m_points[1].value) {
            std::swap(m_points[1], m_points[2]);
        }
        if (m_points[1].value <= m_points[0].value) {
            std::swap(m_points[0], m_points[1]);
        }
    }
}

CCalDataPHORP::LineSegment CCalDataPHORP::ComputeLineSegment(const Point& low, const Point& high)
{
    // An electrode's millivolts grow with absolute temperature, so the high reading is brought to
    // the low point's temperature before the two are compared. With 0 mV at pH 7 and 25 C, a
    // reading of -180 mV at pH 10 and 35 C becomes about -174.16 mV; the slope is then -3 /
    // 174.16, about -0.0172 pH/mV, and the offset 7.
    const float corrected =
        high.millivolts * (low.temperature + kKelvinOffset) / (high.temperature + kKelvinOffset);
    // The multiply and the divide each round once: two equal readings at one temperature may come out a
    // step or two of their float resolution apart: a slope of -1e5 pH/mV or steeper.
    constexpr float kRoundingSteps = 4.0f;
    // Relative to the larger reading: near 177 mV four steps are about 0.00008 mV. Two readings of
    // 0 give a tolerance of 0, and the <= below still counts them as equal.
    const float resolution =
        std::numeric_limits<float>::epsilon() * std::max(std::fabs(low.millivolts), std::fabs(corrected));
    LineSegment segment;
    segment.readingsEqual = std::fabs(low.millivolts - corrected) <= kRoundingSteps * resolution;
    // Equal readings make the divisor zero or nearly so; the slope is then meaningless and the
    // caller has to go by readingsEqual. A NaN reading is not flagged as equal but yields a NaN
    // slope, which the range check rejects.
    segment.slope = (low.value - high.value) / (low.millivolts - corrected);
    segment.offset = low.value - low.millivolts * segment.slope;
    return segment;
}

bool CCalDataPHORP::ComputeCalibration()
{
    std::lock_guard guard(m_engineLock);
    // Reset before any early return, so ComputeFailureCode does not report equal readings from an
    // earlier computation.
    m_readingsEqual = false;
    const bool counted = m_mode == kModePH ? m_bufferCount >= 1 && m_bufferCount <= 3
                                           : m_mode == kModeORP && m_bufferCount == 1;
    // pH takes one to three buffers, ORP exactly one; the bound also keeps the loops inside the
    // three points.
    if (!counted) {
        return false;
    }
    for (uint32_t i = 0; i < m_bufferCount; ++i) {
        const CCalDataHistory& history = m_mode == kModePH ? m_stepHistories[i] : m_orpCalibrationHistory;
        m_points[i].temperature = history.GetMean(kCalDataTemperature);
        m_points[i].millivolts = history.GetMean(kCalDataValue);
        // Valued at the mean temperature of the buffer's own readings, so the temperature has to
        // be set first.
        m_points[i].value = GetBufferValue(i, m_points[i].temperature);
        // Remembers the measuring step, since sorting breaks the link between index and step.
        m_points[i].step = i;
        if (m_points[i].value == kCalNoValue) {
            return false; // a solution without a value (a typed text that is no number)
        }
    }
    if (m_mode == kModeORP) {
        // Standard minus reading while the slope is 1: a standard of 229.11 mV read as 220 mV
        // gives an offset of 9.11 mV.
        m_offsets[0] = m_points[0].value - m_slopes[0] * m_points[0].millivolts;
        return true;
    }
    SortPoints();
    // Bound after the sort, so p1 is the lowest buffer. p2 and p3 mean something only when the
    // buffer count reaches them.
    const Point& p1 = m_points[0];
    const Point& p2 = m_points[1];
    const Point& p3 = m_points[2];
    // Of two pairs that read alike, the earlier later step: repeating from it takes in both.
    m_equalStep = kPHStepCount;
    auto keep = [&](size_t segmentIndex, const Point& low, const Point& high) {
        const LineSegment segment = ComputeLineSegment(low, high);
        if (segment.readingsEqual) {
            m_readingsEqual = true;
            // Say pH 7, 4 and 10 were measured as steps 0, 1 and 2. If 4 and 7 read alike the
            // later step is 1, if 7 and 10 do it is 2; with both, the minimum 1 is kept.
            m_equalStep = std::min(m_equalStep, std::max(low.step, high.step));
        }
        // Stored even when the pair is unusable, so the slopes and offsets count as a result only
        // if the method returns true.
        m_slopes[segmentIndex] = segment.slope;
        m_offsets[segmentIndex] = segment.offset;
    };
    if (m_bufferCount == 1) {
        // From the ideal slope each time: a second computation does not compound the correction.
        m_slopes[0] = kIdealSlope * kReferenceKelvin / (p1.temperature + kKelvinOffset);
        m_offsets[0] = p1.value - p1.millivolts * m_slopes[0];
    } else {
        keep(0, p1, p2);
    }
    if (m_bufferCount == 3) {
        keep(1, p2, p3);
    }
    // An electrode's slope is negative: a zero slope (two buffers of one value) is no calibration.
    bool valid = InRange(m_slopes[0], -kCalNoValue, 0.0f) && m_slopes[0] != 0.0f &&
                 InRange(m_offsets[0], 0.0f, kCalNoValue);
    // The second segment is checked only when it was computed. Its offset may be negative, because
    // it is the line's value at 0 mV, extended from the upper pair.
    if (m_bufferCount == 3) {
        valid = valid && InRange(m_slopes[1], -kCalNoValue, 0.0f) && m_slopes[1] != 0.0f &&
                InRange(m_offsets[1], -kCalNoValue, kCalNoValue);
    }
    return valid && !m_readingsEqual;
}

uint32_t CCalDataPHORP::ComputeFailureCode() const
{
    std::lock_guard guard(m_engineLock);
    // Tells about the latest ComputeCalibration. Ask before RewindToEqualReading, which clears the
    // flag.
    return m_readingsEqual ? kServiceCalReadingsEqual : kFailure;
}

uint32_t CCalDataPHORP::WriteNewCalibration()
{
    std::lock_guard guard(m_engineLock);
    uint32_t result = 0;
    if (m_mode == kModePH) {
        // The sequence is count, points, then slope and offset of each segment, and it stops at
        // the first failure. ReadHeldPH numbers its places by this sequence, so a change here must
        // be made there too.
        result = CountedWrite(m_sensor->SetPHCalPointCount(m_bufferCount));
        // Points go out in sorted order, lowest buffer as point 1, whatever order they were
        // measured in.
        for (uint16_t i = 0; result == 0 && i < m_bufferCount; ++i) {
            result = CountedWrite(m_sensor->SetPHCalPoint(
                static_cast<uint16_t>(i + 1),
                {m_points[i].value, m_points[i].millivolts, m_points[i].temperature}));
        }
        // Both segments are written for every buffer count; with one or two buffers the second
        // carries whatever m_slopes[1] and m_offsets[1] last held, the defaults after Stop.
        for (uint16_t segment = 1; result == 0 && segment <= 2; ++segment) {
            result = CountedWrite(m_sensor->SetPHCalSlope(segment, m_slopes[segment - 1u]));
            if (result == 0) {
                result = CountedWrite(m_sensor->SetPHCalOffset(segment, m_offsets[segment - 1u]));
            }
        }
        return result;
    }
    if (m_mode == kModeORP) {
        // The && chain ends at the first write that fails and leaves its code in result; the cast
        // only discards the value of the chain.
        static_cast<void>((result = CountedWrite(m_sensor->SetORPCalWord(0))) == 0 &&
                          (result = CountedWrite(m_sensor->SetORPCalPoint(
                               {m_points[0].value, m_points[0].millivolts, m_points[0].temperature}))) == 0 &&
                          (result = CountedWrite(m_sensor->SetORPCalSlope(m_slopes[0]))) == 0 &&
                          (result = CountedWrite(m_sensor->SetORPCalOffset(m_offsets[0]))) == 0);
    }
    return result;
}

CCalData::HeldCalibration_s CCalDataPHORP::ReadHeldCalibration()
{
    std::lock_guard guard(m_engineLock);
    if (!m_sensor) {
        return UnreadHeldCalibration(kNullArgument);
    }
    std::u16string text = HeldCalibrationHeading();
    HeldJudgement judgement = JudgeHeld();
    // The restore puts back the calibration of both channels: both are read back.
    uint32_t result = 0;
    // Testing for "not the other mode" lets the restore mode pass both conditions, while pH and
    // ORP each read only their own channel.
    if (m_mode != kModeORP) {
        result = ReadHeldPH(text, judgement);
    }
    if (result == 0 && m_mode != kModePH) {
        result = ReadHeldORP(text, judgement);
    }
    // One failed read discards the text gathered so far, so no partial calibration is shown as
    // read.
    if (result != 0) {
        return UnreadHeldCalibration(result);
    }
    // A restore wrote none of the commit's values: nothing of them can be mixed.
    return {.text = PeopleText(text), .read = true, .mixed = m_mode != kModeRestoreDefaults && judgement.Mixed()};
}

uint32_t CCalDataPHORP::ReadHeldPH(std::u16string& text, HeldJudgement& judgement)
{
    // What the commit writes, in its order: the number of points, each point, then slope and offset of
    // both segments. A point the sensor counts beyond the new ones is shown, not judged; a point's
    // fields go to the sensor one after the other, so each is judged on its own.
    uint16_t count = 0;
    if (const uint32_t result = m_sensor->GetPHCalPointCount(count); result != 0) {
        return result;
    }
    // Place 0 is the first write, the count. With three points, places 1 to 3 are the points, 4
    // and 5 slope and offset of segment 1, 6 and 7 those of segment 2.
    judgement.Value(0, count == m_bufferCount);
    text += FormatTextOf(u"\n%-16s\t%u", ProgramText(u"Points:"), static_cast<uint32_t>(count));
    // The count comes from the sensor and may exceed the array, so the array size limits the loop
    // as well.
    for (uint16_t point = 1; point <= count && point <= m_points.size(); ++point) {
        TWSystem::ISensor_pHORP::CalPoint_s held;
        if (const uint32_t result = m_sensor->GetPHCalPoint(point, held); result != 0) {
            return result;
        }
        if (point <= m_bufferCount) {
            const Point& written = m_points[point - 1u];
            // Compared exactly, without a tolerance: the sensor must return the very float that
            // was sent.
            judgement.Value(point, held.value == written.value);
            judgement.Value(point, held.millivolts == written.millivolts);
            judgement.Value(point, held.temperature == written.temperature);
        }
        text += FormatTextOf(u"\n%-16s\t%0.4f pH\t%0.4f mV\t%0.4f C",
                             FormatTextOf(ProgramText(u"Point %u:"), static_cast<uint32_t>(point)), held.value,
                             held.millivolts, held.temperature);
    }
    for (uint16_t segment = 1; segment <= 2; ++segment) {
        float slope = 0.0f;
        float offset = 0.0f;
        uint32_t result = 0;
        if ((result = m_sensor->GetPHCalSlope(segment, slope)) != 0 ||
            (result = m_sensor->GetPHCalOffset(segment, offset)) != 0) {
            return result;
        }
        // Two places per segment after the points: for segment 2 of a three-point calibration 3 +
        // 1 + 2 = 6.
        const uint32_t place = m_bufferCount + 1u + 2u * (segment - 1u);
        judgement.Value(place, slope == m_slopes[segment - 1u]);
        judgement.Value(place + 1, offset == m_offsets[segment - 1u]);
        text += u"\n" + FormatTextOf(ProgramText(u"Line Segment %u"), static_cast<uint32_t>(segment)) +
                FormatTextOf(u"\n%-16s\t%0.4f pH/mV\n%-16s\t%0.4f pH", ProgramText(u"Slope:"), slope,
                             ProgramText(u"Offset:"), offset);
    }
    return 0;
}

uint32_t CCalDataPHORP::ReadHeldORP(std::u16string& text, HeldJudgement& judgement)
{
    // Written as the calibration word, the point, the slope and the offset: the point is read too, for
    // a slope that stays 1 tells nothing of what was written.
    TWSystem::ISensor_pHORP::CalPoint_s point;
    float slope = 0.0f;
    float offset = 0.0f;
    uint32_t result = 0;
    if ((result = m_sensor->GetORPCalPoint(point)) != 0 || (result = m_sensor->GetORPCalSlope(slope)) != 0 ||
        (result = m_sensor->GetORPCalOffset(offset)) != 0) {
        return result;
    }
    // Place 0, the calibration word, is not read back, so judging starts at 1. The three fields
    // share a place because SetORPCalPoint sends them as one point.
    judgement.Value(1, point.value == m_points[0].value);
    judgement.Value(1, point.millivolts == m_points[0].millivolts);
    judgement.Value(1, point.temperature == m_points[0].temperature);
    judgement.Value(2, slope == m_slopes[0]);
    judgement.Value(3, offset == m_offsets[0]);
    text += FormatTextOf(u"\n%-16s\t%0.4f mV\t%0.4f mV\t%0.4f C",
                         FormatTextOf(ProgramText(u"Point %u:"), uint32_t{1}), point.value, point.millivolts,
                         point.temperature);
    text += FormatTextOf(u"\n%-16s\t%0.4f\n%-16s\t%0.4f mV", ProgramText(u"Slope:"), slope,
                         ProgramText(u"Offset:"), offset);
    return 0;
}

uint32_t CCalDataPHORP::RestoreDefaults()
{
    if (!m_sensor || !Device()) {
        return kNullArgument;
    }
    const uint16_t port = SensorPort();
    // The shared pointer held here keeps the channel alive until the write has ended.
    const std::shared_ptr<CModbusComm> channel = Device()->GetModbusComm();
    if (!channel) {
        return kNoInterface;
    }
    std::lock_guard guard(m_engineLock);
    TWSensorPortInfo_s info;
    if (const uint32_t result = Device()->GetSensorPortInfo(port, info); result != 0) {
        return result;
    }
    // A single command to the port's own command register starts the restore; it gets its own
    // timeout of 3000 ms instead of the usual one.
    return channel->WriteUShortAt(Device()->GetDeviceAddress(), info.commandRegister, kRestoreCommand,
                                  kRestoreTimeoutMs, Device()->GetRetryCount());
}

bool CCalDataPHORP::PrepareReadings(uint16_t port)
{
    StartStopwatch();
    // The header is refreshed only if the calibration timeouts could be set; either failure gives
    // false.
    return EnterCalibrationTimeouts(kCacheTimeoutMs) && RefreshSensorHeader(port);
}

bool CCalDataPHORP::ReadCycle()
{
    // Taken once, before the slow reads, so a state change during them does not alter how this
    // cycle's readings are treated.
    const int32_t state = GetState();
    SCalDataStore ph;
    SCalDataStore orp;
    SCalDataStore orpCalibration;
    SCalDataStore millivolts;
    // The one temperature read serves all four records. The chain stops at the first failing read,
    // and nothing is appended then, so the histories hold complete cycles only.
    uint32_t result = m_sensor->ReadTemperature(ph.temperature, ph.temperatureStatus, ph.temperatureUnit, 0);
    static_cast<void>((result == 0) &&
                      (result = m_sensor->ReadPH(ph.value, ph.valueStatus, ph.valueUnit, 0)) == 0 &&
                      (result = m_sensor->ReadORP(orp.value, orp.valueStatus, orp.valueUnit, 0)) == 0 &&
                      (result = m_sensor->ReadORP(orpCalibration.value, orpCalibration.valueStatus,
                                                  orpCalibration.valueUnit, 0)) == 0 &&
                      (result = m_sensor->ReadPHMillivolts(millivolts.value, millivolts.valueStatus,
                                                           millivolts.valueUnit, 0)) == 0);
    if (result != 0) {
        PostError(result);
        return false;
    }
    // Buffer tables, ORP formulas and the kelvin correction all work in Celsius, whatever unit the
    // sensor is set to.
    double celsius = ph.temperature;
    if (ConvertUnits(ph.temperature, ph.temperatureUnit, celsius, kCelsius)) {
        ph.temperature = static_cast<float>(celsius);
    }
    ph.temperatureUnit = kCelsius;
    for (SCalDataStore* record : {&orp, &orpCalibration, &millivolts}) {
        record->temperature = ph.temperature;
        record->temperatureStatus = ph.temperatureStatus;
        record->temperatureUnit = ph.temperatureUnit;
    }
    m_phHistory.Append(ph);
    m_phMillivoltHistory.Append(millivolts);
    m_orpHistory.Append(orp);
    if (state == kCalStateCollect) {
        // Collected values count only while the sensor itself marks both as calibrating. The reads
        // succeeded, so the code posted is 0; the cycle ends before the reading can enter a
        // calibration history.
        if (orpCalibration.valueStatus != kSensorStatusCalibrating || millivolts.valueStatus != kSensorStatusCalibrating) {
            PostError(0);
            return false;
        }
        m_orpCalibrationHistory.Append(orpCalibration);
        std::lock_guard guard(m_engineLock);
        const CCalDataHistory* graded = nullptr;
        if (m_mode == kModeORP) {
            graded = &m_orpCalibrationHistory;
        } else if (m_mode == kModePH && m_currentStep < m_stepHistories.size()) {
            // Each pH buffer has its own history, from which ComputeCalibration later takes the
            // mean; ORP has just the one.
            m_stepHistories[m_currentStep].Append(millivolts);
            graded = &m_stepHistories[m_currentStep];
        }
        if (graded) {
            int32_t grade = kCalStabilityNone;
            // The stricter test comes first. A spread of 0.8 mV for 21 is full; 3 mV for 21 with 2
            // mV for 11 is nominal; exactly 5 mV for 11 is none, as is NaN.
            if (graded->GetSpread(kCalDataValue, 21) < 1.0f) {
                grade = kCalStabilityFull;
            } else if (graded->GetSpread(kCalDataValue, 11) < 5.0f) {
                grade = kCalStabilityNominal;
            }
            SetStability(grade);
            // The ORP path does not check the step against the array, so the index is limited to
            // the last entry here.
            m_stepStability[std::min<size_t>(m_currentStep, m_stepStability.size() - 1)] = grade;
            CountCollectedReading();
        }
    } else if (state == kCalStateAccept) {
        AcceptStep();
    }
    return true;
}

bool CCalDataPHORP::NextStep()
{
    ++m_currentStep;
    CWideString text;
    // Only the answer matters, the text is dropped. With two buffers, step 1 gives true and step 2
    // false, which leaves m_currentStep one past the last buffer.
    return GetCurrentBufferText(text);
}

bool CCalDataPHORP::RewindToEqualReading()
{
    std::lock_guard guard(m_engineLock);
    // Works once per failed computation, for the flag is cleared below. An m_equalStep of 3, the
    // "no step" mark, fails the last test.
    if (m_mode != kModePH || !m_readingsEqual || m_equalStep >= m_bufferCount) {
        return false;
    }
    m_currentStep = m_equalStep;
    // Later steps are emptied too, since they are measured again: from step 1 of three, steps 1
    // and 2 start anew and step 0 keeps its readings. New readings added to old ones would blur
    // the mean.
    for (uint32_t step = m_equalStep; step < m_stepHistories.size(); ++step) {
        m_stepHistories[step].RemoveAll();
        m_stepStability[step] = kCalStabilityNone;
    }
    m_readingsEqual = false;
    return true;
}

void CCalDataPHORP::BuildReport()
{
    std::lock_guard guard(m_engineLock);
    CalReport_s report;
    if (m_mode != kModeORP && m_mode != kModePH) {
        // Stores an empty report in the other modes, so a report from an earlier calibration does
        // not remain.
        StoreReport(std::move(report));
        return;
    }
    report.title = m_mode == kModePH ? u"pH Calibration Report" : u"ORP Calibration Report";
    AppendProbeHeaderLines(report, m_sensor ? m_sensor->GetPHORPSensorSerialNumber() : 0, m_sensor ? SensorPort() : 0);
    auto standardName = [&](uint32_t step) {
        CWideString name;
        GetCalibrationStandardName(m_bufferCodes[step], name);
        return name;
    };
    if (m_mode == kModeORP) {
        const CCalDataHistory& history = m_orpCalibrationHistory;
        const float temperature = history.GetMean(kCalDataTemperature);
        report.calibrationPoints.push_back({
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Standard:", standardName(0))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mV", u"Stimulus:", GetBufferValue(0, temperature))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mV", u"Response:", history.GetMean(kCalDataValue))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f C", u"Temperature:", temperature)),
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Stability:", StabilityName(m_stepStability[0]))),
        });
        report.footerLines.push_back(PeopleText(FormatTextOf(u"%-30s\t%0.3f mV", u"Offset:", m_offsets[0])));
        StoreReport(std::move(report));
        return;
    }
    // Listed in measuring order, with means taken from the histories again, whereas the segments
    // below follow the sorted buffer values.
    for (uint32_t step = 0; step < m_bufferCount && step < m_stepHistories.size(); ++step) {
        const CCalDataHistory& history = m_stepHistories[step];
        const float temperature = history.GetMean(kCalDataTemperature);
        report.calibrationPoints.push_back({
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Standard:", standardName(step))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f pH", u"Stimulus:", GetBufferValue(step, temperature))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f mV", u"Response:", history.GetMean(kCalDataValue))),
            PeopleText(FormatTextOf(u"\t%-20s\t%0.2f C", u"Temperature:", temperature)),
            PeopleText(FormatTextOf(u"\t%-20s\t%s", u"Stability:", StabilityName(m_stepStability[step]))),
        });
    }
    // Fewer than three buffers define one line; the second segment sent to the sensor is left out
    // here.
    const int segments = m_bufferCount == 3 ? 2 : 1;
    for (int segment = 0; segment < segments; ++segment) {
        const float slope = m_slopes[static_cast<size_t>(segment)];
        const float offset = m_offsets[static_cast<size_t>(segment)];
        report.footerLines.push_back(PeopleText(FormatTextOf(u"Line Segment %d", segment + 1)));
        // The reciprocal is the usual electrode slope: -0.0169 pH/mV is about -59.2 mV/pH.
        report.footerLines.push_back(PeopleText(FormatTextOf(u"\t%-20s\t%.4f pH/mV (%.4f mV/pH)", u"Slope:",
                                                                  slope, 1.0f / slope)));
        // The bracketed figure is the millivolts at which the line reaches pH 0: for an offset of
        // 7 and a slope of -0.0169 about 414 mV.
        report.footerLines.push_back(PeopleText(FormatTextOf(u"\t%-20s\t%.4f pH (%.4f mV)", u"Offset:", offset,
                                                                  -offset / slope)));
        report.footerLines.push_back(CWideString(u""));
    }
    StoreReport(std::move(report));
}
