/*
 * Sets values on log configurations in memory and checks both the result codes and what the
 * getters then return. The log type and mode are set before the sampling settings, because they
 * decide which setter applies and which ranges it takes. CTWLogFileDataAndCfg is used where rows
 * and notes matter, to show which operations keep, copy or drop them. The tag tests store one
 * value as text, number, time or GUID and read it back through the typed getters.
 */
#include "LogFileTestSupport.h"

#include "foundation/CGuid.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWLogFileDataAndCfg.h"
#include "logfile/LogFileResults.h"
#include "support/SystemTimes.h"

#include <gtest/gtest.h>

using TWSystem::CTWLogFileCfg;

TEST(CTWLogFileCfg, SetLogTypeResetsOnlyTheSamplingSettings)
{
    TWSystem::CTWLogFileDataAndCfg log;
    logtest::FillLinearConfiguration(log);
    logtest::FillSmallData(log);
    log.SetMetaTagValue(9, CVariant(u"North"));
    ASSERT_EQ(log.SetLogType(kLogTypeFastLinear, kConfigModeStandard), 0u);
    // Starts from a value other than the default, so that a getter which leaves its argument alone
    // is noticed by the comparison below.
    LogIntervalSetting linear{1, 1};
    ASSERT_EQ(log.GetLinearSettings(linear), 0u);
    EXPECT_EQ(linear, LogIntervalSetting{});
    EXPECT_EQ(log.GetLogName(), CWideString(u"Well 7"));
    EXPECT_EQ(log.GetChannels().GetCount(), 2u);
    EXPECT_EQ(log.GetMetaSiteName(), CWideString(u"North"));
    EXPECT_EQ(log.GetDataRowCount(), 3u); // a loaded log keeps its data
    EXPECT_TRUE(log.IsDataLoaded());

    // A refused type must change nothing: the type and mode set above are still there after the
    // loop.
    for (const uint32_t refused : {0u, 7u, 8u, 255u}) {
        EXPECT_EQ(log.SetLogType(refused, kConfigModeStandard), kLogInvalidType) << refused;
    }
    EXPECT_EQ(log.GetLogType(), kLogTypeFastLinear);
    EXPECT_EQ(log.GetConfigMode(), kConfigModeStandard);
}

TEST(CTWLogFileCfg, SamplingSettersCheckTheirRanges)
{
    struct Case
    {
        uint32_t type;
        uint16_t mode;
        uint32_t intervalMs;
        uint32_t expected;
    };
    // 60000 ms passes for both linear types and 90000 ms fails for both. The logarithmic log is
    // refused for its type, not for its interval, since SetLinearSettings does not apply to it.
    const Case linearCases[] = {
        {kLogTypeLinear, 1, 60000, 0},
        {kLogTypeLinear, 1, 90000, kLogInvalidInterval},
        {kLogTypeLinear, 1, 0, kLogInvalidInterval},
        {kLogTypeFastLinear, 1, 90000, kLogInvalidInterval},
        {kLogTypeFastLinear, 1, 500, 0},
        {kLogTypeFastLinear, 1, 60000, 0},
        {kLogTypeLogarithmic, 1, 120000, kLogInvalidType},
    };
    for (const Case& c : linearCases) {
        // A new object for each case, so that no setting of an earlier case carries over.
        CTWLogFileCfg cfg;
        ASSERT_EQ(cfg.SetLogType(c.type, c.mode), 0u);
        EXPECT_EQ(cfg.SetLinearSettings(LogIntervalSetting{c.intervalMs, 0}), c.expected)
            << c.type << " " << c.intervalMs;
    }

    CTWLogFileCfg average;
    average.SetLogType(kLogTypeLinearAverage, kConfigModeStandard);
    EXPECT_EQ(average.SetLinearAverageSettings({600, 10, 60000, 0}), kLogBadAverageCount);
    EXPECT_EQ(average.SetLinearAverageSettings({20, 361, 60000, 0}), kLogBadSampleInterval);
    EXPECT_EQ(average.SetLinearAverageSettings({20, 360, 61000, 0}), kLogInvalidInterval);
    EXPECT_EQ(average.SetLinearAverageSettings({1, 10, 60000, 0}), kLogBadAverageCount);
    EXPECT_EQ(average.SetLinearAverageSettings({20, 1, 120000, 0}), 0u);
    // The same four values were refused above with kLogBadAverageCount; in extended mode they
    // pass, so the limit on the count depends on the mode.
    average.SetLogType(kLogTypeLinearAverage, kConfigModeExtended);
    EXPECT_EQ(average.SetLinearAverageSettings({600, 10, 60000, 0}), 0u);

    CTWLogFileCfg event;
    event.SetLogType(kLogTypeEvent, kConfigModeStandard);
    EventLogSetting settings;
    // One field changes at a time, so each code has one cause: 1500 ms with 2 samples fails on the
    // interval, 2000 ms with 1 sample on the count, and 2000 ms with 2 samples passes.
    settings.sampleIntervalMs = 1500;
    settings.samplesPerDefaultLog = 2;
    EXPECT_EQ(event.SetEventSettings(settings), kLogBadSampleInterval);
    settings.sampleIntervalMs = 2000;
    settings.samplesPerDefaultLog = 1;
    EXPECT_EQ(event.SetEventSettings(settings), kLogBadEventSampleCount);
    settings.samplesPerDefaultLog = 2;
    settings.SetCompareToLastLogged(true);
    EXPECT_EQ(event.SetEventSettings(settings), 0u);
    EXPECT_EQ(settings.flags, EventLogSetting::kCompareToLastLogged);

    CTWLogFileCfg logarithmic;
    logarithmic.SetLogType(kLogTypeLogarithmic, kConfigModeStandard);
    EXPECT_EQ(logarithmic.SetLogarithmicSettings({30000, 0}), kLogInvalidInterval);
    EXPECT_EQ(logarithmic.SetLogarithmicSettings({120000, 3600}), 0u);
    LogIntervalSetting got;
    EXPECT_EQ(logarithmic.GetLogarithmicSettings(got), 1u);
    EXPECT_EQ(logarithmic.GetDuration(), 3600u);
}

TEST(CTWLogFileCfg, WrapOnlyForLinearLogsAndStepDurations)
{
    CTWLogFileCfg cfg;
    cfg.SetLogType(kLogTypeEvent, kConfigModeStandard);
    EXPECT_EQ(cfg.SetWrap(true), kLogWrapNotSupported);
    // The refused wrap must not leave its bit behind; the other flag is accepted for the same
    // event log.
    EXPECT_EQ(cfg.GetOptionFlags(), 0u);
    EXPECT_EQ(cfg.SetFlagBit1(true), 0u);
    EXPECT_TRUE(cfg.GetFlagBit1());

    cfg.SetLogType(kLogTypeStepLinear, kConfigModeStandard);
    CDynArray<LogIntervalSetting> steps;
    steps.Add({60000, 600});
    steps.Add({120000, 0});
    ASSERT_EQ(cfg.SetSteps(steps, 0), 0u);
    EXPECT_EQ(cfg.GetDuration(), 0u); // the last step runs open-ended
    EXPECT_FALSE(cfg.HasDuration());
    // With both steps bounded the durations add up: 600 + 400 = 1000 seconds. The stop time below
    // follows from it: 1700000000 + 1000 = 1700001000.
    steps[1].durationS = 400;
    cfg.SetSteps(steps, 0);
    EXPECT_EQ(cfg.GetDuration(), 1000u);
    cfg.SetStartTime(CDeviceTime(1700000000, 0));
    EXPECT_TRUE(cfg.HasScheduledStart());
    EXPECT_EQ(cfg.GetStopTime(), CDeviceTime(1700001000, 0));

    // The repeated pair (1, 5) is kept once, so three calls leave two channels; (2, 5) differs in
    // its first value and counts as another.
    cfg.AddChannel(1, 5);
    cfg.AddChannel(1, 5);
    cfg.AddChannel(2, 5);
    EXPECT_EQ(cfg.GetChannels().GetCount(), 2u);
}

TEST(CTWLogFileCfg, TypedTagAccessors)
{
    CTWLogFileCfg cfg;
    EXPECT_EQ(cfg.GetDeviceSerialNumber(), 0u);
    // This is 2^32, one more than a uint32_t holds. The getter answers the largest value; wrapping
    // round would give 0, the same as having no tag.
    cfg.SetMetaTagValue(5, CVariant(u"4294967296"));
    EXPECT_EQ(cfg.GetDeviceSerialNumber(), 0xFFFFFFFFu);
    cfg.SetMetaTagValue(5, CVariant(u"123"));
    EXPECT_EQ(cfg.GetDeviceSerialNumber(), 123u);
    cfg.SetMetaTagValue(5, CVariant(uint32_t{77}));
    EXPECT_EQ(cfg.GetDeviceSerialNumber(), 77u);
    EXPECT_EQ(cfg.GetMetaTags().GetCount(), 1u); // replaced, not added

    CGuid guid;
    ASSERT_EQ(guid.CreateNew(), 0u);
    TWSystem::CTWLogFileCfg plain;
    // SetNewLogGuid fills both the field and tag 16. With the tag removed the field answers, but a
    // tag that is present and unreadable gives a zero GUID and does not fall back to the field.
    plain.SetNewLogGuid(guid);
    plain.RemoveMetaTag(16);
    EXPECT_EQ(plain.GetLogGuid(), static_cast<const GUID&>(guid)); // the field, without the tag
    plain.SetMetaTagValue(16, CVariant(u"no guid"));
    EXPECT_EQ(plain.GetLogGuid(), GUID{});
    plain.SetNewLogGuid(guid);
    EXPECT_EQ(plain.GetLogGuid(), static_cast<const GUID&>(guid));
    LogMetaTag tag;
    ASSERT_EQ(plain.GetMetaTagByName(CWideString(u"LOGGUID"), tag), 0u);
    EXPECT_EQ(CWideString(tag.GetValueBlob()), guid.ToString());

    cfg.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"Unknown"), CVariant(1)));
    // Two different failures: id 0 names no tag type, although a tag with an unknown name was just
    // stored, while id 3 is a known type that this log does not hold.
    EXPECT_EQ(cfg.GetMetaTagValue(0, tag), kLogInvalidMetaType);
    EXPECT_EQ(cfg.GetMetaTagValue(3, tag), kLogMetaNotFound);
    EXPECT_EQ(cfg.GetDeviceTypeId(), 0u);
    cfg.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"DeviceType"), CVariant(uint16_t{9})));
    EXPECT_EQ(cfg.GetDeviceTypeId(), 9u);
    // Tag 6, set after the DeviceType tag, decides the answer from here on: 9 becomes 4.
    cfg.SetMetaTagValue(6, CVariant(uint16_t{4}));
    EXPECT_EQ(cfg.GetDeviceTypeId(), 4u);
    cfg.SetMetaTagValue(15, CVariant(MakeSystemTime(2031, 5, 6, 7, 8, 9)));
    EXPECT_EQ(cfg.GetCreateDateTime(), CDeviceTime(MakeSystemTime(2031, 5, 6, 7, 8, 9)));
    EXPECT_EQ(cfg.SetMetaTagValue(2, CVariant(1)), kLogInvalidMetaType); // reserved id: no name
}

TEST(CTWLogFileCfg, AssignmentCopiesTheConfigurationOnly)
{
    TWSystem::CTWLogFileDataAndCfg a;
    logtest::FillLinearConfiguration(a);
    logtest::FillSmallData(a);
    TWSystem::CTWLogFileDataAndCfg b;
    // Assignment leaves the rows behind, even between two objects of the class that holds data;
    // CopyFrom below is the call that brings all 3 rows along.
    b = a;
    EXPECT_EQ(b.GetLogName(), CWideString(u"Well 7"));
    EXPECT_EQ(b.GetDataRowCount(), 0u);
    TWSystem::CTWLogFileDataAndCfg c;
    ASSERT_EQ(c.CopyFrom(a), 0u);
    EXPECT_EQ(c.GetDataRowCount(), 3u);
    c.Clear();
    EXPECT_EQ(c.GetDataRowCount(), 0u);
    EXPECT_EQ(c.GetNotesSize(), 0u);
    EXPECT_TRUE(c.IsValid());
}
