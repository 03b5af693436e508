/*
 * Checks the stored form of log configurations, their sampling settings and meta tags, along with
 * the older wizard and calibration records. Tests either compare stored bytes with hand-written
 * ones, or load altered bytes and look at what was kept. The default configuration serves as the
 * base for several of them, and they rely on its last four bytes being the tag block's version and
 * the tag count. The fixture pins the time zone, because default dates depend on it.
 */
#include "ArchiveTestSupport.h"

#include "sitedb/CCalibration.h"
#include "sitedb/CDataLog.h"
#include "sitedb/CPersistWizard.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/ScopedEnvironment.h"

namespace {

class LogConfigurationTest : public ::testing::Test
{
protected:
    // The default date is the Unix epoch in local time, stored as a count of days. In UTC that is
    // exactly 25569.0; one hour east it would be 25569 + 1/24 and the byte comparisons would fail.
    ScopedEnvironment m_tz{"TZ", "UTC"};
};

// Reads as version and empty name, five Words, then a DWord, the date 25569.0 as a double and an
// interval count of 0. The last row holds the parameter block with version 1 and 4 entries of two
// Words each, all 0xFFFF, then tag block version 3 and a tag count of 0.
const char kDefaultConfiguration[] =
    "01 00 FF FE FF 00 00 10 00 00 01 00 01 00 01 00"
    " 00 00 00 00 00 00 00 00 40 F8 D8 40 00 00"
    " 01 00 04 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 03 00 00 00";

// A CDataLog adds nothing of its own to the file: by default it stores exactly the bytes of its
// configuration.
TEST_F(LogConfigurationTest, DefaultConfigurationBytes)
{
    CDataLogConfiguration configuration;
    EXPECT_BYTES(StoreBytes(configuration), ArchiveBytes().Hex(kDefaultConfiguration).Get());
    CDataLog log;
    EXPECT_BYTES(StoreBytes(log), ArchiveBytes().Hex(kDefaultConfiguration).Get());
}

TEST_F(LogConfigurationTest, EpochDisplayTimeFollowsTheZone)
{
    SYSTEMTIME utc = GetEpochDisplayTime();
    EXPECT_EQ(utc.wYear, 1970);
    EXPECT_EQ(utc.wHour, 0);
    ScopedEnvironment berlin("TZ", "Europe/Berlin");
    SYSTEMTIME local = GetEpochDisplayTime();
    // Berlin was one hour ahead of UTC in January 1970, so the epoch shows as 01:00. Day 4 is
    // Thursday, as SYSTEMTIME counts from Sunday as 0.
    EXPECT_EQ(local.wHour, 1);
    EXPECT_EQ(local.wDayOfWeek, 4);
}

// The file order is the reverse of the struct's: LogIntervalSetting{60000, 0} is written as a zero
// duration followed by 60 EA 00 00, which is 60000 in little-endian order.
TEST_F(LogConfigurationTest, LinearIntervalIsDurationThenInterval)
{
    CLogType sampling;
    sampling.intervals.Add(LogIntervalSetting{60000, 0});
    ArchiveBytes expected;
    expected.Hex("01 00 01 00").DWord(0).Double(25569.0).Hex("01 00, 00 00 00 00, 60 EA 00 00");
    EXPECT_BYTES(StoreBytes(sampling), expected.Get());
}

TEST_F(LogConfigurationTest, TypeSpecificSettingsRoundTrip)
{
    CDataLogConfiguration configuration;
    configuration.logType = 6;
    // The type is held both by the configuration and by its sampling, so the test sets the two
    // alike.
    configuration.sampling.logType = 6;
    configuration.sampling.eventSampleCount = 9;
    configuration.sampling.eventCheckBits = 5;
    configuration.sampling.eventThresholds = {1.5f, -2.0f, 3.25f};
    configuration.sampling.stepLinearOption = 1; // not stored
    configuration.flags = kLogFlagWrap | kLogFlagLevelReference | 0x10;
    configuration.parameters.entries[1].sensorPort = 2;
    configuration.parameters.entries[1].parameterNumber = 3;
    const ByteRun bytes = StoreBytes(configuration);

    CDataLogConfiguration loaded;
    // Every bit is set before loading to show that the loader replaces the flags rather than
    // merging them. Bit 0x10 does not survive the round trip; the two named flags do.
    loaded.flags = 0xFFFF;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    EXPECT_EQ(loaded.flags, kLogFlagWrap | kLogFlagLevelReference);
    EXPECT_EQ(loaded.sampling.eventSampleCount, 9);
    EXPECT_EQ(loaded.sampling.eventCheckBits, 5);
    EXPECT_EQ(loaded.sampling.eventThresholds[2], 3.25f);
    EXPECT_EQ(loaded.sampling.stepLinearOption, 0u);
    EXPECT_EQ(loaded.parameters.entries[1].parameterNumber, 3);
    EXPECT_BYTES(StoreBytes(loaded), bytes);
}

// One tag for each value type in the list. Type and text are compared separately, because two
// types can print the same text.
TEST_F(LogConfigurationTest, MetaTagsOfEveryTypeRoundTrip)
{
    SYSTEMTIME created{2024, 5, 3, 2, 13, 45, 30, 0};
    const std::vector<std::pair<const char16_t*, CVariant>> tags = {
        {u"MetaVersion", CVariant(uint8_t{7})},
        {u"DeviceTypeId", CVariant(uint16_t{30})},
        {u"LevelReferenceMode", CVariant(int16_t{-3})},
        {u"DeviceSerialNum", CVariant(uint32_t{123456})},
        {u"LogFileNum", CVariant(-5)},
        {u"SpecificGravity", CVariant(0.75f)},
        {u"LevelOffset", CVariant(1.0 / 3.0)},
        {u"SiteName", CVariant(u"Well 7")},
        {u"CreateDateTime", CVariant(created)},
    };
    CDataLogConfiguration configuration;
    for (const auto& [name, value] : tags) {
        configuration.metaTags.Add(LogMetaTag(CWideString(name), value));
    }
    CDataLogConfiguration loaded;
    ASSERT_EQ(LoadBytes(StoreBytes(configuration), loaded), kArchiveFileOk);
    ASSERT_EQ(loaded.metaTags.GetCount(), tags.size());
    for (uint32_t i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(loaded.metaTags[i].Name(), tags[i].first);
        EXPECT_EQ(loaded.metaTags[i].Value().GetType(), tags[i].second.GetType());
        EXPECT_EQ(loaded.metaTags[i].Value().ToString(), tags[i].second.ToString())
            << CWideString(tags[i].first).ToUtf8();
    }
}

// Each tag is a name, a type Word and, for some types, a value. The value of an unknown name must
// still be consumed, or the DeviceName tag after it would be read from the wrong place. Three tags
// are stored and two remain.
TEST_F(LogConfigurationTest, TagsWithoutStoredValueAndUnknownNames)
{
    ArchiveBytes file;
    file.Hex(kDefaultConfiguration);
    file.Get();
    ByteRun bytes = file.Get();
    // Drops only the two count bytes; the tag block version 3 before them stays.
    bytes.resize(bytes.size() - 2); // replace the tag count
    ArchiveBytes tags;
    tags.Word(3);
    tags.Text(u"LogGUID").Word(13);         // a GUID: no stored value
    tags.Text(u"NotATag").Word(3).Word(99); // dropped
    tags.Text(u"DeviceName").Word(8);       // a wide character: no stored value
    ArchiveBytes whole;
    whole.Append(bytes).Append(tags);

    CDataLogConfiguration configuration;
    ASSERT_EQ(LoadBytes(whole, configuration), kArchiveFileOk);
    ASSERT_EQ(configuration.metaTags.GetCount(), 2u);
    EXPECT_EQ(configuration.metaTags[0].Name(), u"LogGUID");
    EXPECT_EQ(configuration.metaTags[0].Value().GetType(), CVariant::kTypeEmpty);
    EXPECT_EQ(configuration.metaTags[1].Name(), u"DeviceName");
}

TEST_F(LogConfigurationTest, OtherTagBlockVersionReadsNoTags)
{
    ByteRun bytes = ArchiveBytes().Hex(kDefaultConfiguration).Get();
    // The fourth byte from the end is the low byte of the tag block version, changed here from 3
    // to 2. The load succeeds with no tags and ignores the rest.
    bytes[bytes.size() - 4] = 2;
    bytes.push_back(0xEE); // whatever follows is not read
    CDataLogConfiguration configuration;
    EXPECT_EQ(LoadBytes(bytes, configuration), kArchiveFileOk);
    EXPECT_EQ(configuration.metaTags.GetCount(), 0u);
}

// The entry array has room for four parameters. A count of five must fail with an error that
// mentions parameters, even though all five entries are present and the tail is well formed.
TEST_F(LogConfigurationTest, MoreLoggedParametersThanEntriesFail)
{
    ArchiveBytes file;
    file.Hex("01 00 FF FE FF 00 00 10 00 00 01 00 01 00 01 00").DWord(0).Double(25569.0).Word(0);
    file.Word(1).Word(5);
    for (int i = 0; i < 5; ++i) {
        file.Word(1).Word(static_cast<uint16_t>(i + 1));
    }
    file.Hex("03 00 00 00");
    CDataLogConfiguration configuration;
    std::string error;
    EXPECT_EQ(LoadObjectFromBytes(file.Get(), u"cfg", configuration, &error), kArchiveFileUnreadable);
    EXPECT_NE(error.find("parameter"), std::string::npos) << error;
}

TEST_F(LogConfigurationTest, OlderWizardAndCalibrationRecords)
{
    CPersistWizard wizard;
    // The configurations start out with different defaults, so their index matters.
    EXPECT_EQ(wizard.configurations[1].sampling.linearAverageSampleCount, 2);
    EXPECT_EQ(wizard.configurations[2].sampling.intervals[0].intervalMs, 1000u);
    EXPECT_TRUE(wizard.configurations[3].sampling.intervals.IsEmpty());
    CPersistWizard loadedWizard;
    const ByteRun wizardBytes = StoreBytes(wizard);
    ASSERT_EQ(LoadBytes(wizardBytes, loadedWizard), kArchiveFileOk);
    EXPECT_BYTES(StoreBytes(loadedWizard), wizardBytes);

    CCalibration calibration;
    ArchiveBytes expected;
    expected.Text(u"Pressure/ Level").DWord(0);
    // Four pairs of a DWord and a date, 48 bytes in all; the dates again rely on the UTC zone.
    for (int i = 0; i < 4; ++i) {
        expected.DWord(0).Double(25569.0);
    }
    EXPECT_BYTES(StoreBytes(calibration), expected.Get());
}

} // namespace
