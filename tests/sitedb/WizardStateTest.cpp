/*
 * Pins down the stored byte layout of the wizard's configuration records and the behaviour of
 * their setters, lookups and copies. Layout tests store a default or lightly edited object with
 * StoreBytes and compare slices against bytes built with ArchiveBytes. They then load bytes back
 * with LoadBytes to see what survives. Slice positions build on each other: a 52-byte level
 * record, a 4-byte record version, the site, then the remaining fields, so a change in an early
 * field shifts the offsets used further down.
 */
#include "ArchiveTestSupport.h"

#include "foundation/ResultCodes.h"
#include "sitedb/CPersistSiteCoordinateUnit.h"
#include "sitedb/CPersistWizard2.h"
#include "sitedb/SupportedFileTypesSource.h"
#include "support/ScopedEnvironment.h"

#include <utility>

namespace {

// A default level record, 52 bytes long. The first byte is the version, which one test lowers to
// 1, and bytes 12 to 15 hold the dynamic specific gravity factor that version 1 does not have.
const char kDefaultLevelRecord[] = "02 00 00 00 00 00 01 00 77 BE 7F 3F 00 00 00 00 00 00 00 00 00 00 80 3F"
                                   " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                   " 26 00 03 00 00 00 00 00 00 00 00 00";

class WizardStateTest : public ::testing::Test
{
protected:
    // Holds TZ at UTC while a test of this fixture runs, so that local time conversions do not
    // depend on the machine's zone. The plain TESTs at the end run without it.
    ScopedEnvironment m_tz{"TZ", "UTC"};
};

// The bytes of a record after its site: GUID, name, parameters, log type and so on.
std::size_t SiteEnd()
{
    // Measured from a default site, so the result fits only records whose site was left untouched.
    // A site name or note would move everything behind it. The 52 is the level record and the 4 is
    // the record version.
    CLocation site;
    ByteRun siteBytes = StoreBytes(site);
    return 52 + 4 + siteBytes.size();
}

TEST_F(WizardStateTest, LevelRecordComesFirst)
{
    CLevelConfigurationData_s level;
    EXPECT_BYTES(StoreBytes(level), ArchiveBytes().Hex(kDefaultLevelRecord).Get());

    CLogConfigurationData_s record;
    const ByteRun bytes = StoreBytes(record);
    // Stops the test before the slices below if the record is too short, since they would
    // otherwise run past its end.
    ASSERT_GT(bytes.size(), 56u);
    EXPECT_BYTES(ByteRun(bytes.begin(), bytes.begin() + 52), ArchiveBytes().Hex(kDefaultLevelRecord).Get());
    EXPECT_BYTES(ByteRun(bytes.begin() + 52, bytes.begin() + 56), ArchiveBytes().DWord(1).Get());
}

TEST_F(WizardStateTest, VersionOneLevelRecordLacksTheDynamicFactor)
{
    ByteRun older = ArchiveBytes().Hex(kDefaultLevelRecord).Get();
    older[0] = 1;
    // Cutting bytes 12 to 15 leaves 48 bytes, with the later fields four bytes earlier. A loader
    // that still expected the factor would misread all that follows it.
    older.erase(older.begin() + 12, older.begin() + 16);
    CLevelConfigurationData_s level;
    // A marker unlike the stored default of 0: finding 4.0 after the load shows that the field was
    // left alone, not reset.
    level.dynamicSpecificGravityFactor = 4.0f;
    ASSERT_EQ(LoadBytes(older, level), kArchiveFileOk);
    EXPECT_EQ(level.dynamicSpecificGravityFactor, 4.0f);
    // A field behind the gap, so its value shows that reading went on at the right place. The
    // version stays 1 and is not raised to 2 by loading.
    EXPECT_EQ(level.advancedElevationUnitId, 38);
    EXPECT_EQ(level.version, 1u);
}

TEST_F(WizardStateTest, SiteUnitFileIsThreeDWords)
{
    CPersistSiteCoordinateUnit units;
    EXPECT_BYTES(StoreBytes(units), ArchiveBytes().Hex("00 00 00 00 03 00 00 00 26 00 00 00").Get());
    CPersistSiteCoordinateUnit loaded;
    // Three different values, none of them the default for its field (0, 3 and 38), so swapped or
    // skipped fields would show.
    ASSERT_EQ(LoadBytes(ArchiveBytes().DWord(1).DWord(2).DWord(35), loaded), kArchiveFileOk);
    EXPECT_EQ(loaded.latitudeHemisphere, 1u);
    EXPECT_EQ(loaded.longitudeHemisphere, 2u);
    EXPECT_EQ(loaded.elevationUnit, 35u);
}

TEST_F(WizardStateTest, ParameterRecordLeavesTheSensorIdOut)
{
    CLogConfigurationData_s record;
    record.logType = 0;
    record.AddParameter(WizardParameter_s{2, 7, 1, 4, 38});
    const ByteRun bytes = StoreBytes(record);
    const std::size_t at = SiteEnd() + 6 + 4; // the GUID " " and an empty name
    // The slice is the 4-byte count and one 8-byte entry: 2, 1, 4 and 38 as 16-bit values. The 7
    // in second place is not written.
    EXPECT_BYTES(ByteRun(bytes.begin() + at, bytes.begin() + at + 12),
                 ArchiveBytes().DWord(1).Hex("02 00 01 00 04 00 26 00").Get());

    CLogConfigurationData_s loaded;
    // A leftover entry which the load has to replace: the count is 1 afterwards, not 2. The
    // unsaved second value comes back as 0.
    loaded.AddParameter(WizardParameter_s{9, 9, 9, 9, 9});
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    ASSERT_EQ(loaded.GetParameterCount(), 1);
    EXPECT_EQ(*loaded.GetParameterAt(0), (WizardParameter_s{2, 0, 1, 4, 38}));
}

TEST_F(WizardStateTest, UnsetTimesStoreTheOleEpochAndInvalidOnesMinusOne)
{
    CLogConfigurationData_s record;
    record.logType = 0;
    record.stopTime.SetStatus(COleDateTime::kInvalid);
    const ByteRun bytes = StoreBytes(record);
    // After the site and two texts: count, log type, three reserved words, scheduled start.
    const std::size_t at = SiteEnd() + 10 + 4 + 2 + 6 + 4;
    ArchiveBytes expected;
    // Stored as day, month, year and then three zeros for the time of day. An unset time is the
    // OLE zero date, 30 December 1899, which is itself a valid date.
    for (uint32_t v : {30, 12, 1899, 0, 0, 0}) {
        expected.DWord(v);
    }
    expected.DWord(0);
    // The invalid stop time fills the same six fields with all bits set, which is how loading can
    // tell it from a real date.
    for (int i = 0; i < 6; ++i) {
        expected.DWord(0xFFFFFFFF);
    }
    expected.DWord(0).Float(0.65f);
    EXPECT_BYTES(ByteRun(bytes.begin() + at, bytes.end()), expected.Get()); // log type 0: nothing after TDS

    CLogConfigurationData_s loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    COleDateTime start;
    // The unset start comes back as a valid 1899 date, so a caller cannot use IsValid to find out
    // whether a start was ever chosen.
    loaded.GetStartTime(start);
    EXPECT_TRUE(start.IsValid());
    EXPECT_EQ(start.GetYear(), 1899);
    EXPECT_EQ(start.GetMonth(), 12);
    EXPECT_EQ(start.GetDay(), 30);
    COleDateTime stop;
    loaded.GetStopTime(stop);
    EXPECT_FALSE(stop.IsValid());
}

TEST_F(WizardStateTest, UnknownLogTypesStoreNothingAfterTheTdsFactor)
{
    for (uint16_t logType : {0, 7}) {
        CLogConfigurationData_s record;
        record.logType = logType;
        const ByteRun bytes = StoreBytes(record);
        // With nothing stored after it, the TDS factor takes up the last four bytes. Types 0 and 7
        // are tried, and the failing one is printed.
        EXPECT_BYTES(ByteRun(bytes.end() - 4, bytes.end()), ArchiveBytes().Float(0.65f).Get()) << logType;
    }
}

TEST_F(WizardStateTest, EveryLogTypeRoundTripsInTheWizardFile)
{
    CPersistWizard2 wizard;
    wizard.lastSavedIndex = 4;
    // Records are changed at different positions so that data landing in the wrong one is noticed.
    // The second step must keep its place as well as its values.
    wizard.records[4].AddStep(LogIntervalSetting{500, 60});
    wizard.records[4].AddStep(LogIntervalSetting{2000, 0});
    wizard.records[6].eventSensorConnection = 2;
    wizard.records[6].eventThresholds = {1, 2, 3};
    wizard.records[6].eventMonitorSeconds = 30;
    wizard.records[1].site.name = u"Well";
    CLocationNote note;
    note.text = u"in the wizard";
    wizard.records[1].site.AddNote(note);
    wizard.records[2].site.AddNote(note);
    const ByteRun bytes = StoreBytes(wizard);

    CPersistWizard2 loaded;
    ASSERT_EQ(LoadBytes(bytes, loaded), kArchiveFileOk);
    EXPECT_EQ(loaded.lastSavedIndex, 4);
    ASSERT_EQ(loaded.records[4].GetStepCount(), 2);
    EXPECT_EQ(*loaded.records[4].GetStepAt(1), (LogIntervalSetting{2000, 0}));
    EXPECT_EQ(loaded.records[6].eventThresholds[2], 3.0f);
    EXPECT_EQ(loaded.records[6].eventMonitorSeconds, 30u);
    // This value and the next were not set above, so they check defaults after a load.
    EXPECT_EQ(loaded.records[2].averagingSeconds, 2u);
    EXPECT_EQ(loaded.records[3].fastLinearUnit, 1);
    EXPECT_EQ(loaded.records[2].site.notes[0]->text, u"in the wizard");
    // Storing the loaded wizard again compares all stored fields at once, including those without
    // a check of their own.
    EXPECT_BYTES(StoreBytes(loaded), bytes);
}

TEST_F(WizardStateTest, RecordOfAnotherVersionFailsTheLoad)
{
    CPersistWizard2 wizard;
    ByteRun bytes = StoreBytes(wizard);
    // Two bytes come before the first record and its level record takes 52, so byte 54 is the low
    // byte of the version. Changing it from 1 to 2 makes the whole load fail, whereas an older
    // level record is accepted.
    bytes[2 + 52] = 2; // the first record's version
    CPersistWizard2 loaded;
    EXPECT_EQ(LoadBytes(bytes, loaded), kArchiveFileUnreadable);
}

TEST_F(WizardStateTest, TimesAreSetToTheMinute)
{
    CLogConfigurationData_s record;
    record.SetStartTime(COleDateTime(2025, 3, 4, 5, 6, 59));
    COleDateTime start;
    record.GetStartTime(start);
    // The 59 seconds are cut off, not rounded up: 05:06:59 becomes 05:06:00.
    EXPECT_EQ(start, COleDateTime(2025, 3, 4, 5, 6, 0));
    COleDateTime invalid(2025, 2, 30, 0, 0, 0);
    EXPECT_FALSE(invalid.IsValid());
    // 30 February is kept as an invalid time. It is neither moved to a day in March nor refused.
    record.SetStopTime(invalid);
    COleDateTime stop;
    record.GetStopTime(stop);
    EXPECT_FALSE(stop.IsValid());
}

TEST_F(WizardStateTest, StepsAndParameters)
{
    CLogConfigurationData_s record;
    EXPECT_EQ(record.RemoveStepAt(0), kInvalidArgument);
    record.AddStep(LogIntervalSetting{1000, 10});
    // With one step, index 1 is just past the end. Bad indexes are reported and leave the list as
    // it was.
    EXPECT_EQ(record.RemoveStepAt(1), kInvalidArgument);
    EXPECT_EQ(record.RemoveStepAt(-1), kInvalidArgument);
    EXPECT_EQ(record.GetStepCount(), 1);
    EXPECT_EQ(record.RemoveStepAt(0), kResultOk);
    EXPECT_EQ(record.GetStepAt(0), nullptr);

    record.AddParameter(WizardParameter_s{1, 0, 1, 10, 0});
    record.AddParameter(WizardParameter_s{1, 0, 2, 5, 38});
    record.AddParameter(WizardParameter_s{1, 0, 2, 13, 0});
    EXPECT_TRUE(record.HasLevelParameter());
    EXPECT_TRUE(record.HasLevelReferenceParameter());
    EXPECT_TRUE(record.HasTdsParameter());
    EXPECT_TRUE(record.HasSpecificConductivityParameter());
    // Unit 38 and sensor 2 both come from the second entry, whose parameter id is 5.
    EXPECT_EQ(record.GetLevelParameterUnit(), 38);
    EXPECT_EQ(record.GetLevelParameterSensor(), 2);
    // Two entries have 2 in third place. Reading gives 13, the id of the later one, while the
    // write below reaches the earlier one and turns its 5 into 3.
    EXPECT_EQ(record.GetParameterIdForKey(2), 13);
    record.SetParameterIdForKey(2, 3);
    EXPECT_EQ(record.GetParameterAt(1)->parameterId, 3);
    // Id 5 was what made the level reference check true, so it fails once that id is 3.
    EXPECT_FALSE(record.HasLevelReferenceParameter());
    record.RemoveParameterAt(7);
    EXPECT_EQ(record.GetParameterCount(), 3);

    CLogConfigurationData_s copy;
    copy.AddParameter(WizardParameter_s{});
    copy.supportedFileTypes.Add(SupportedFileType_s{1, 2});
    // Assignment replaces the target's own parameter, giving 3 entries and not 4, but leaves its
    // supported file types in place.
    copy = record;
    EXPECT_EQ(copy.GetParameterCount(), 3);
    EXPECT_EQ(copy.supportedFileTypes.GetCount(), 1u); // not copied
    // Changing the copy must not show in the source, so the two may not share parameter objects.
    copy.GetParameterAt(0)->unitsId = 99;
    EXPECT_EQ(record.GetParameterAt(0)->unitsId, 0);
}

// Lists one pair, log type 3 with version 2, and counts how often it is asked.
class FakeFileTypes : public ISupportedFileTypesSource
{
public:
    bool ReadSupportedFileTypes(CDynArray<SupportedFileType_s>& fileTypes) override
    {
        ++reads;
        fileTypes.Add(SupportedFileType_s{3, 2});
        return true;
    }
    int reads = 0;
};

TEST_F(WizardStateTest, LogTypeVersionComesFromTheSupportedFileTypes)
{
    CLogConfigurationData_s record;
    record.SetLogType(3);
    EXPECT_EQ(record.logType, 3);
    EXPECT_EQ(record.logTypeVersion, 1); // nothing to ask

    FakeFileTypes source;
    // The source is a local object held by pointer outside the record, so the previous one is put
    // back before this test ends.
    ISupportedFileTypesSource* previous = SetSupportedFileTypesSource(&source);
    record.SetLogType(3);
    EXPECT_EQ(record.logTypeVersion, 2);
    record.SetLogType(5);
    EXPECT_EQ(record.logTypeVersion, 2); // not listed: unchanged
    EXPECT_EQ(source.reads, 1);          // read once
    SetSupportedFileTypesSource(previous);
}

TEST(LevelModeTest, ModesMapToLevelParameters)
{
    // Modes 4 and 5 keep their number, 7 and 8 both give 5, and the other values tried, up to
    // 0xFFFF, give 3.
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 3}, {3, 3}, {4, 4}, {5, 5},     {6, 3},
                                                   {7, 5}, {8, 5}, {9, 3}, {0xFFFF, 3}};
    for (const auto& [mode, parameter] : cases) {
        EXPECT_EQ(LevelModeToParameterId(mode), parameter) << mode;
    }
}

TEST(LevelConfigurationTest, CopyReferenceCopiesOnlyTheReference)
{
    CLevelConfigurationData_s from;
    from.levelReferenceMode = 1;
    from.levelReferenceValue = 2.5f;
    from.referencePressure = 14.7f;
    from.remindMeLater = 1;
    from.specificGravity = 1.1f;
    CLevelConfigurationData_s to;
    from.CopyReferenceTo(to);
    EXPECT_EQ(to.levelReferenceMode, 1);
    EXPECT_EQ(to.levelReferenceValue, 2.5f);
    EXPECT_EQ(to.referencePressure, 14.7f);
    EXPECT_EQ(to.remindMeLater, 1u);
    // The 1.1 set in the source must not arrive: the target keeps its default of 0.999.
    EXPECT_EQ(to.specificGravity, 0.999f);
}

} // namespace
