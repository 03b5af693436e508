#include "sitedb/WizardLogConversion.h"

#include "foundation/CVariant.h"
#include "foundation/ResultCodes.h"
#include "logfile/LogMetaTag.h"
#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/UnitsAndTimes.h"

#include <gtest/gtest.h>

namespace {

LogIntervalSetting FirstInterval(const CDataLogConfiguration& config)
{
    EXPECT_FALSE(config.sampling.intervals.IsEmpty());
    return config.sampling.intervals.IsEmpty() ? LogIntervalSetting{} : config.sampling.intervals[0];
}

CDataLogConfiguration ConfigOf(uint16_t logType, uint32_t intervalMs)
{
    CDataLogConfiguration config;
    config.logType = logType;
    config.sampling.logType = logType;
    config.sampling.intervals.Add({intervalMs, 0});
    return config;
}

TEST(WizardLogConversion, LinearIntervalBothWays)
{
    CLogConfigurationData_s wizard;
    wizard.logType = 1;
    wizard.linearInterval = {1, 2, 30};
    wizard.AddParameter({2, 0, 1, 4, 38});
    CDataLogConfiguration config;
    BuildDeviceLogConfig(config, wizard);
    EXPECT_EQ(FirstInterval(config).intervalMs, 95400000u);
    ASSERT_EQ(config.parameters.parameterCount, 1u);
    EXPECT_EQ(config.parameters.entries[0].sensorPort, 2u);
    EXPECT_EQ(config.parameters.entries[0].parameterNumber, 1u);
    EXPECT_EQ(config.parameters.entries[0].unitId, 38u);

    CLogConfigurationData_s back;
    ASSERT_EQ(FillWizardDataFromDeviceLogConfig(config, back), 0u);
    EXPECT_EQ(back.linearInterval, (WizardInterval_s{1, 2, 30}));
    EXPECT_EQ(back.scheduledStart, 0u); // the epoch start of an immediate log
}

TEST(WizardLogConversion, FastLinearAverageAndEventRead)
{
    const struct
    {
        uint32_t ms;
        uint32_t value;
        uint16_t unit;
    } fast[] = {{1500, 1500, 2}, {3000, 3, 1}};
    for (const auto& c : fast) {
        CLogConfigurationData_s wizard;
        FillWizardDataFromDeviceLogConfig(ConfigOf(3, c.ms), wizard);
        EXPECT_EQ(wizard.fastLinearValue, c.value) << c.ms;
        EXPECT_EQ(wizard.fastLinearUnit, c.unit) << c.ms;
    }

    CDataLogConfiguration average = ConfigOf(2, 60000);
    average.sampling.linearAverageSecondCount = 125;
    CLogConfigurationData_s wizard;
    FillWizardDataFromDeviceLogConfig(average, wizard);
    EXPECT_EQ(wizard.averagingMinutes, 2u);
    EXPECT_EQ(wizard.averagingSeconds, 5u);

    CDataLogConfiguration event = ConfigOf(6, 90061000);
    event.sampling.eventCheckBits = 0x5;
    FillWizardDataFromDeviceLogConfig(event, wizard);
    EXPECT_EQ(wizard.eventMonitorInterval, (WizardInterval_s{1, 1, 1}));
    EXPECT_EQ(wizard.eventMonitorSeconds, 1u);
    EXPECT_EQ(wizard.eventChecks, (std::array<uint32_t, 3>{1, 0, 1}));

    CDataLogConfiguration built;
    BuildDeviceLogConfig(built, wizard);
    EXPECT_EQ(FirstInterval(built).intervalMs, 90061000u);
    EXPECT_EQ(built.sampling.eventCheckBits, 0x5u);
}

TEST(WizardLogConversion, StopTimeWithoutScheduledStartCountsFromTheEpoch)
{
    CLogConfigurationData_s wizard;
    wizard.logType = 1;
    wizard.stopAtTime = 1;
    COleDateTime epoch(GetEpochDisplayTime());
    wizard.stopTime = COleDateTime(epoch.GetDate() + 1.0, COleDateTime::kValid);
    CDataLogConfiguration config;
    BuildDeviceLogConfig(config, wizard);
    EXPECT_EQ(FirstInterval(config).durationS, 86400u);
    EXPECT_EQ(config.sampling.startTime, epoch);
}

TEST(WizardLogConversion, TagsAreReadInListOrderAndMetaVersionOneStops)
{
    CDataLogConfiguration config = ConfigOf(1, 1000);
    config.metaTags.Add(LogMetaTag(CWideString(u"CH0 UnitsId"), CVariant(uint16_t{17}))); // before the count: ignored
    config.metaTags.Add(LogMetaTag(CWideString(u"LogChannelCount"), CVariant(uint16_t{2})));
    config.metaTags.Add(LogMetaTag(CWideString(u"CH1 UnitsId"), CVariant(uint16_t{38})));
    config.metaTags.Add(LogMetaTag(CWideString(u"LevelReferenceVal"), CVariant(2.5f)));
    config.metaTags.Add(LogMetaTag(CWideString(u"LevelReferenceMode"), CVariant(uint16_t{1})));
    config.metaTags.Add(LogMetaTag(CWideString(u"LevelReferenceVal"), CVariant(4.0f)));
    config.metaTags.Add(LogMetaTag(CWideString(u"DeviceSerialNum"), CVariant(uint32_t{100001})));
    CLogConfigurationData_s wizard;
    FillWizardDataFromDeviceLogConfig(config, wizard);
    ASSERT_EQ(wizard.GetParameterCount(), 2);
    EXPECT_EQ(wizard.GetParameterAt(0)->unitsId, 0u);
    EXPECT_EQ(wizard.GetParameterAt(1)->unitsId, 38u);
    EXPECT_FLOAT_EQ(wizard.levelSetup.levelReferenceValue, 2.5f);
    EXPECT_FLOAT_EQ(wizard.levelSetup.levelOffset, 4.0f);
    EXPECT_EQ(wizard.deviceSerialNumber, u"100001");

    CDataLogConfiguration old = ConfigOf(1, 1000);
    old.metaTags.Add(LogMetaTag(CWideString(u"MetaVersion"), CVariant(uint32_t{1})));
    old.metaTags.Add(LogMetaTag(CWideString(u"DeviceName"), CVariant(u"Logger")));
    CLogConfigurationData_s untouched;
    FillWizardDataFromDeviceLogConfig(old, untouched);
    EXPECT_EQ(untouched.deviceName, u" ");
}

TEST(WizardLogConversion, LevelTagsOnlyForALevelLogWithoutTags)
{
    CLogConfigurationData_s wizard;
    wizard.AddParameter({1, 0, 3, 4, 38}); // depth to water
    wizard.levelSetup.measurementMode = 4;
    wizard.levelSetup.levelReferenceMode = 1;
    wizard.levelSetup.levelOffset = 1.5f;
    wizard.levelSetup.advancedSpecificGravityUsed = 1;
    CDataLogConfiguration config;
    BuildDeviceLogConfig(config, wizard);
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < config.metaTags.GetCount(); ++i) {
        names.emplace_back(config.metaTags[i].Name().View());
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"LevelSubCategory", u"WaterType", u"AdvancedSGUsed",
                                                  u"AdvancedSGDensity", u"AdvancedSGLatitude", u"AdvancedSGElevation",
                                                  u"AdvancedSGElevationUnitId", u"LevelOffset"}));
    EXPECT_NE(config.flags & kLogFlagLevelReference, 0u);

    CDataLogConfiguration tagged;
    tagged.metaTags.Add(LogMetaTag(CWideString(u"MetaVersion"), CVariant(uint32_t{3})));
    BuildDeviceLogConfig(tagged, wizard);
    EXPECT_EQ(tagged.metaTags.GetCount(), 1u);
}

// A surface water depth logs the depth over the sensor: a first-reading offset kept from an earlier
// set-up never reaches its log, as for a ground water depth.
TEST(WizardLogConversion, NeitherDepthTakesAFirstReadingOffset)
{
    for (const uint16_t mode : {3, 6}) {
        SCOPED_TRACE(mode);
        CLogConfigurationData_s wizard;
        wizard.AddParameter({1, 0, 3, 3, 38}); // depth
        wizard.levelSetup.measurementMode = mode;
        wizard.levelSetup.levelReferenceMode = 1;
        wizard.levelSetup.levelOffset = 1.5f;
        CDataLogConfiguration config;
        BuildDeviceLogConfig(config, wizard);
        for (uint32_t i = 0; i < config.metaTags.GetCount(); ++i) {
            EXPECT_NE(config.metaTags[i].Name().View(), u"LevelOffset");
        }
    }
}

TEST(WizardLogConversion, TypedTagsAndEmptyIntervalList)
{
    CDataLogConfiguration config;
    AddTypedMetaTag(config, u"LevelOffset", 5, 1.25);
    AddTypedMetaTag(config, u"SiteName", 8, 0.0, u"Lake A");
    AddTypedMetaTag(config, u"Odd", 7, 3.0);
    ASSERT_EQ(config.metaTags.GetCount(), 3u);
    EXPECT_EQ(config.metaTags[0].Value().GetType(), CVariant::kTypeFloat);
    EXPECT_EQ(CWideString(config.metaTags[1].GetValueBlob()), u"Lake A");
    EXPECT_EQ(config.metaTags[2].Value().GetType(), CVariant::kTypeEmpty);

    CLogConfigurationData_s wizard;
    wizard.logName = u"kept";
    EXPECT_NE(FillWizardDataFromDeviceLogConfig(CDataLogConfiguration(), wizard), 0u);
    EXPECT_EQ(wizard.logName, u"kept");
}

TEST(WizardLogConversion, AConfigurationOfAnUnknownLogTypeIsRefused)
{
    for (const uint16_t logType : {uint16_t{0}, uint16_t{7}, uint16_t{0xFFFF}}) {
        CLogConfigurationData_s wizard;
        wizard.logName = u"kept";
        EXPECT_EQ(FillWizardDataFromDeviceLogConfig(ConfigOf(logType, 1000), wizard), kInvalidArgument)
            << logType;
        EXPECT_EQ(wizard.logName, u"kept") << logType;
    }
    CDataLogConfiguration noSteps = ConfigOf(4, 1000);
    noSteps.sampling.intervals.RemoveAll();
    CLogConfigurationData_s wizard;
    EXPECT_EQ(FillWizardDataFromDeviceLogConfig(noSteps, wizard), kInvalidArgument);
}

TEST(WizardLogConversion, ChannelCountsBeyondWhatALogHoldsAreRefused)
{
    const struct
    {
        std::vector<uint16_t> counts;
        uint32_t result;
        int parameters;
    } cases[] = {
        {{64}, 0u, 64},
        {{65}, kInvalidArgument, 0},
        {{0xFFFF}, kInvalidArgument, 0},
        {{40, 30}, kInvalidArgument, 40}, // together more than a log holds
    };
    for (const auto& c : cases) {
        CDataLogConfiguration config = ConfigOf(1, 1000);
        for (const uint16_t count : c.counts) {
            config.metaTags.Add(LogMetaTag(CWideString(u"LogChannelCount"), CVariant(count)));
        }
        CLogConfigurationData_s wizard;
        EXPECT_EQ(FillWizardDataFromDeviceLogConfig(config, wizard), c.result) << c.counts.front();
        EXPECT_EQ(wizard.GetParameterCount(), c.parameters) << c.counts.front();
    }
}

} // namespace
