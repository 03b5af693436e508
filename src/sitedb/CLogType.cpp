/*
 * Stores the sampling settings as a fixed head (type, version, start time, interval list) and a
 * tail that depends on the log type. Type 2 adds two words, type 6 adds four words and three
 * floats, and other types add nothing. The reading half must mirror the writing half step by step,
 * since the type read first decides which tail follows.
 */
#include "sitedb/CLogType.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"
#include "sitedb/UnitsAndTimes.h"

namespace {

constexpr uint16_t kLinearAverageLog = 2;
constexpr uint16_t kEventLog = 6;
constexpr std::size_t kIntervalBytes = 8;

} // namespace

CLogType::CLogType() : startTime(GetEpochDisplayTime()) {}

const CRuntimeClass& CLogType::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLogType");
}

void CLogType::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(logType);
        archive.WriteWord(logTypeVersion);
        startTime.Serialize(archive);
        // The count is stored as one word, so 65535 intervals are the most that fit; without the
        // check the cast would drop the high bits and 65536 would be stored as 0.
        if (intervals.GetCount() > 0xFFFF) {
            throw CArchiveException(CArchiveException::Cause::InvalidArgument, "too many intervals");
        }
        archive.WriteWord(static_cast<uint16_t>(intervals.GetCount()));
        for (const LogIntervalSetting& interval : intervals) {
            archive.WriteDWord(interval.durationS);
            archive.WriteDWord(interval.intervalMs);
        }
        if (logType == kLinearAverageLog) {
            archive.WriteWord(linearAverageSampleCount);
            archive.WriteWord(linearAverageSecondCount);
        } else if (logType == kEventLog) {
            for (uint16_t value :
                 {eventSampleCount, eventSensorConnection, eventParameterNumber, eventCheckBits}) {
                archive.WriteWord(value);
            }
            for (float threshold : eventThresholds) {
                archive.WriteFloat(threshold);
            }
        }
        return;
    }
    // Add appends, so reading into a used object would otherwise put the new intervals behind the
    // old ones.
    intervals.RemoveAll();
    logType = archive.ReadWord();
    logTypeVersion = archive.ReadWord();
    startTime.Serialize(archive);
    const uint16_t count = archive.ReadWord();
    // Asks for the whole list at once, for instance 24 bytes for 3 intervals, before the loop adds
    // entries.
    archive.Require(count * kIntervalBytes, "interval list");
    for (uint16_t i = 0; i < count; ++i) {
        LogIntervalSetting interval;
        interval.durationS = archive.ReadDWord();
        interval.intervalMs = archive.ReadDWord();
        intervals.Add(interval);
    }
    // Settings of a type other than the one read keep the values they had before the call.
    if (logType == kLinearAverageLog) {
        linearAverageSampleCount = archive.ReadWord();
        linearAverageSecondCount = archive.ReadWord();
    } else if (logType == kEventLog) {
        for (uint16_t* value :
             {&eventSampleCount, &eventSensorConnection, &eventParameterNumber, &eventCheckBits}) {
            *value = archive.ReadWord();
        }
        for (float& threshold : eventThresholds) {
            threshold = archive.ReadFloat();
        }
    }
}
