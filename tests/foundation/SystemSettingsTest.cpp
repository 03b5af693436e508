/*
 * Checks settings that live in registry keys, with a cache in front of them. Until the first
 * reload the getters read the registry directly; after it they answer from the cache, with the
 * debug level as an exception, and setters write to both. Each test starts with a dropped cache, a
 * fixed locale and a temporary configuration folder, and often writes the registry behind the
 * cache's back to see which of the two a getter uses. The later tests cover the parameter records,
 * which are stored as one text and completed with defaults, and reading while another thread
 * reloads.
 */
#include "foundation/SystemSettings.h"
#include "foundation/CRegistryKey.h"
#include "foundation/UserLocale.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class SystemSettingsTest : public ::testing::Test
{
protected:
    // The cache and the locale are shared by the whole process, so they are set before each test.
    // The separators are fixed here because the list separator falls back to the locale and would
    // otherwise depend on the machine.
    void SetUp() override
    {
        ResetSystemSettingsCache();
        UserLocaleInfo locale;
        locale.decimalSeparator = u".";
        locale.listSeparator = u",";
        SetUserLocale(locale);
    }
    void TearDown() override { ResetSystemSettingsCache(); }

    // Gives direct access to the stored values, past the cache. Writing through this key changes
    // what an unloaded getter returns but not what a loaded one does.
    CRegistryKey Settings(RegistryRoot root = HKEY_CURRENT_USER)
    {
        CRegistryKey key;
        EXPECT_EQ(key.Create(root, kSystemSettingsKeyPath), ERROR_SUCCESS);
        return key;
    }

    // A folder where the user hive file should be: every write to it fails.
    void BreakUserHive() { std::filesystem::create_directories(m_temp.Path() / "user.reg"); }

    // Must be declared before m_config, which takes its path: members are constructed in the order
    // of declaration and destroyed in reverse, so the folder also outlives the variable that
    // points to it.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
};

TEST_F(SystemSettingsTest, WithoutAnyKeyTheGettersGiveTheirDefaults)
{
    // The first pass reads with the cache unloaded and the second with it loaded, so both paths
    // must give the same defaults.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(GetShowDateAndTime());
        EXPECT_FALSE(GetTwoColsDateAndTime());
        EXPECT_FALSE(GetUseUTC());
        EXPECT_FALSE(GetIgnoreDST());
        EXPECT_FALSE(GetUseCustomDateFormat());
        EXPECT_FALSE(GetUseCustomTimeFormat());
        EXPECT_TRUE(GetShowElapsedTime());
        EXPECT_TRUE(GetAppendLogFiles());
        EXPECT_TRUE(GetLogMemAndBattOnStart());
        EXPECT_TRUE(GetLogMemAndBattOnStop());
        EXPECT_TRUE(GetCustomDateFormat().IsEmpty());
        EXPECT_TRUE(GetCustomTimeFormat().IsEmpty());
        EXPECT_EQ(GetElapsedTimeUnits(), 2u);
        EXPECT_EQ(GetLocaleId(), 1033u);
        EXPECT_EQ(GetExtractOptions(), 0xFFFFFFFFu);
        EXPECT_EQ(GetDebugLevel(), 0u);
        EXPECT_EQ(GetCustomListSeparator(), u",");
        EXPECT_FALSE(IsCustomListSeparator());
        EXPECT_EQ(GetListSeparatorChar(), u',');
        ReloadSystemSettings(); // the same once loaded
    }
}

TEST_F(SystemSettingsTest, StoredValuesAreNormalised)
{
    struct Case
    {
        uint32_t stored;
        uint32_t units;
    };
    // 1 and 7 are kept, while 0 and everything from 8 up become 3. That differs from the 2 given
    // when no value is stored, so a bad value is not treated like a missing one.
    for (const Case c : {Case{0, 3}, Case{9, 3}, Case{8, 3}, Case{0xFFFFFFFF, 3}, Case{7, 7}, Case{1, 1}}) {
        // The reload at the end of the previous round left the cache loaded; without this reset
        // the first getter below would return the previous case's value.
        ResetSystemSettingsCache();
        ASSERT_EQ(Settings().SetDWORDValue(u"ElapsedTimeUnits", c.stored), ERROR_SUCCESS);
        EXPECT_EQ(GetElapsedTimeUnits(), c.units) << c.stored;
        ReloadSystemSettings();
        EXPECT_EQ(GetElapsedTimeUnits(), c.units) << c.stored;
    }
    // A setter's out-of-range value is written as given and read back by the same rule.
    ASSERT_EQ(SetElapsedTimeUnits(0), ERROR_SUCCESS);
    EXPECT_EQ(GetElapsedTimeUnits(), 3u);
    // Starts at 1 so that the 0 expected below can only come from the registry.
    uint32_t stored = 1;
    ASSERT_EQ(Settings().QueryDWORDValue(u"ElapsedTimeUnits", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, 0u);

    // Flags are stored as numbers and any value but 0 is meant to read as true, hence 5 and not 1.
    ASSERT_EQ(Settings().SetDWORDValue(u"UseUTC", 5), ERROR_SUCCESS);
    ASSERT_EQ(Settings().SetDWORDValue(u"ShowDateAndTime", 0), ERROR_SUCCESS);
    ASSERT_EQ(Settings().SetStringValue(u"AppendLogFiles", u"0"), ERROR_SUCCESS);  // wrong type: default kept
    ASSERT_EQ(Settings().SetStringValue(u"CustomDateFormat", u""), ERROR_SUCCESS); // empty: default kept
    ASSERT_EQ(Settings().SetDWORDValue(u"DebugLevel", 2), ERROR_SUCCESS);
    // The setter calls and direct writes above are followed by a reset so that the getters take
    // the values from the registry.
    ResetSystemSettingsCache();
    EXPECT_TRUE(GetUseUTC());
    EXPECT_FALSE(GetShowDateAndTime());
    EXPECT_TRUE(GetAppendLogFiles());
    EXPECT_TRUE(GetCustomDateFormat().IsEmpty());
    EXPECT_EQ(GetDebugLevel(), 2u);
}

TEST_F(SystemSettingsTest, LocaleIdFallsBackToTheMachineHive)
{
    ASSERT_EQ(Settings(HKEY_LOCAL_MACHINE).SetDWORDValue(u"LocaleId", 1031), ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleId(), 1031u);
    // With a value in both hives the user's wins. No reload happens in this test, so the getter
    // sees each write at once.
    ASSERT_EQ(Settings(HKEY_CURRENT_USER).SetDWORDValue(u"LocaleId", 1036), ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleId(), 1036u);
    // Only LocaleId looks at the machine hive.
    ASSERT_EQ(Settings(HKEY_LOCAL_MACHINE).SetDWORDValue(u"UseUTC", 1), ERROR_SUCCESS);
    EXPECT_FALSE(GetUseUTC());
}

TEST_F(SystemSettingsTest, GettersReadTheRegistryUntilTheFirstReload)
{
    ASSERT_EQ(Settings().SetStringValue(u"CustomTimeFormat", u"HH:mm"), ERROR_SUCCESS);
    EXPECT_EQ(GetCustomTimeFormat(), u"HH:mm");
    ASSERT_EQ(Settings().SetStringValue(u"CustomTimeFormat", u"hh:mm tt"), ERROR_SUCCESS);
    EXPECT_EQ(GetCustomTimeFormat(), u"hh:mm tt");

    // From here on the getters answer from the cache. The two direct writes that follow stay
    // unseen until the next reload.
    ReloadSystemSettings();
    ASSERT_EQ(Settings().SetStringValue(u"CustomTimeFormat", u"HH.mm"), ERROR_SUCCESS);
    ASSERT_EQ(Settings().SetDWORDValue(u"IgnoreDST", 1), ERROR_SUCCESS);
    EXPECT_EQ(GetCustomTimeFormat(), u"hh:mm tt");
    EXPECT_FALSE(GetIgnoreDST());
    EXPECT_EQ(GetDebugLevel(), 0u);
    ASSERT_EQ(Settings().SetDWORDValue(u"DebugLevel", 4), ERROR_SUCCESS);
    EXPECT_EQ(GetDebugLevel(), 4u); // never cached

    ReloadSystemSettings();
    EXPECT_EQ(GetCustomTimeFormat(), u"HH.mm");
    EXPECT_TRUE(GetIgnoreDST());
}

TEST_F(SystemSettingsTest, SettersWriteTheRegistryAndTheCache)
{
    // Loads the cache first, so the getters below show that the setters updated it; with an
    // unloaded cache they would read the registry and prove nothing about it.
    ReloadSystemSettings();
    ASSERT_EQ(SetUseUTC(true), ERROR_SUCCESS);
    ASSERT_EQ(SetShowDateAndTime(false), ERROR_SUCCESS);
    ASSERT_EQ(SetCustomDateFormat(u"yyyy-MM-dd"), ERROR_SUCCESS);
    // A null text is accepted and stored as an empty one; the query at the end finds the value
    // present, not deleted.
    ASSERT_EQ(SetCustomTimeFormat(nullptr), ERROR_SUCCESS);
    ASSERT_EQ(SetElapsedTimeUnits(5), ERROR_SUCCESS);
    EXPECT_TRUE(GetUseUTC());
    EXPECT_FALSE(GetShowDateAndTime());
    EXPECT_EQ(GetCustomDateFormat(), u"yyyy-MM-dd");
    EXPECT_EQ(GetElapsedTimeUnits(), 5u);

    CRegistryKey key = Settings();
    // The variables are reused on purpose: value is 1 before the 0 is read and text is filled
    // before the empty one is read, so a query that left its output alone would be noticed.
    uint32_t value = 0;
    CWideString text;
    EXPECT_EQ(key.QueryDWORDValue(u"UseUTC", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(key.QueryDWORDValue(u"ShowDateAndTime", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(key.QueryStringValue(u"CustomDateFormat", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"yyyy-MM-dd");
    EXPECT_EQ(key.QueryStringValue(u"CustomTimeFormat", text), ERROR_SUCCESS);
    EXPECT_TRUE(text.IsEmpty());
}

TEST_F(SystemSettingsTest, AFailedWriteLeavesTheCache)
{
    ReloadSystemSettings();
    // Has to come before any write to the user hive: once user.reg exists as a file, no folder of
    // that name can be created.
    BreakUserHive();
    EXPECT_NE(SetUseUTC(true), ERROR_SUCCESS);
    EXPECT_NE(SetCustomDateFormat(u"dd.MM.yyyy"), ERROR_SUCCESS);
    EXPECT_NE(SetElapsedTimeUnits(6), ERROR_SUCCESS);
    EXPECT_NE(SetCustomListSeparator(u";"), ERROR_SUCCESS);
    // The setters must write the registry first and touch the cache only on success; otherwise
    // these getters would show values that are lost at the next start.
    EXPECT_FALSE(GetUseUTC());
    EXPECT_TRUE(GetCustomDateFormat().IsEmpty());
    EXPECT_EQ(GetElapsedTimeUnits(), 2u);
    EXPECT_EQ(GetCustomListSeparator(), u",");

    CDynArray<ParamCfg_s> before;
    ASSERT_EQ(GetParamCfgs(before), 0u);
    CDynArray<ParamCfg_s> change;
    ParamCfg_s record;
    ASSERT_TRUE(GetDefaultParamCfg(2, record));
    // The default for parameter 2 has 3 decimals, so this is a real change and the comparison of
    // before and after would catch it in the cached list.
    record.decimals = 1;
    change.Add(record);
    EXPECT_NE(SetParamCfgs(change), ERROR_SUCCESS);
    CDynArray<ParamCfg_s> after;
    ASSERT_EQ(GetParamCfgs(after), 0u);
    EXPECT_EQ(after, before);
}

TEST_F(SystemSettingsTest, TheListSeparatorFallsBackToTheLocale)
{
    ASSERT_EQ(SetCustomListSeparator(u";"), ERROR_SUCCESS);
    EXPECT_EQ(GetCustomListSeparator(), u";");
    EXPECT_EQ(GetListSeparatorChar(), u';');
    EXPECT_TRUE(IsCustomListSeparator());
    // A stored separator counts as custom only when it differs from the locale's, which SetUp made
    // a comma.
    ASSERT_EQ(SetCustomListSeparator(u","), ERROR_SUCCESS); // the locale's own
    EXPECT_FALSE(IsCustomListSeparator());
    // Null removes the user's choice. The getter then follows the locale, so the change to a
    // semicolon below is seen without another set or reload.
    ASSERT_EQ(SetCustomListSeparator(nullptr), ERROR_SUCCESS);
    UserLocaleInfo locale;
    locale.listSeparator = u";";
    SetUserLocale(locale);
    EXPECT_EQ(GetCustomListSeparator(), u";");
    EXPECT_FALSE(IsCustomListSeparator());
}

TEST_F(SystemSettingsTest, ParamCfgsTextForm)
{
    ParamCfg_s record;
    ASSERT_TRUE(GetDefaultParamCfg(2, record));
    // The fields are a leading 1, parameter id, unit id, reference, decimals, colour as a decimal
    // number, and value.
    EXPECT_EQ(FormatParamCfg(record), u"1;2;17;2;3;15764480;0");
    // There is no default for 31. On failure the record is reset, so it does not keep the data of
    // parameter 2 from the call before.
    EXPECT_FALSE(GetDefaultParamCfg(31, record));
    EXPECT_EQ(record, ParamCfg_s());

    ASSERT_TRUE(ParseParamCfg(u"1;9;65;4;2;16776960;0.5", record));
    EXPECT_EQ(record.paramId, 9);
    EXPECT_EQ(record.unitId, 65);
    EXPECT_EQ(record.paramRef, 4);
    EXPECT_EQ(record.decimals, 2);
    EXPECT_EQ(record.colour, 0xFFFF00u);
    EXPECT_FLOAT_EQ(record.value, 0.5f);
    EXPECT_EQ(FormatParamCfg(record), u"1;9;65;4;2;16776960;0.5");
    // 65537 is 65536 + 1, so the 16-bit id keeps 1 and the parse still succeeds.
    EXPECT_TRUE(ParseParamCfg(u"1;65537;2;3;4;5;6", record));
    EXPECT_EQ(record.paramId, 1); // kept to 16 bits
    // Exactly seven fields with a leading 1 are accepted. The rejected texts are empty, one field
    // short, led by 2, one field too long, and with an empty seventh field after the last
    // semicolon.
    for (const char16_t* bad :
         {u"", u"1;2;3;4;5;6", u"2;2;17;2;3;0;0", u"1;2;3;4;5;6;7;8", u"1;2;3;4;5;6;"}) {
        EXPECT_FALSE(ParseParamCfg(bad, record)) << CWideString(bad).ToUtf8();
        EXPECT_EQ(record, ParamCfg_s());
    }
    EXPECT_FALSE(ParseParamCfg(nullptr, record));
}

TEST_F(SystemSettingsTest, ParamCfgsKeepStoredRecordsThenAddTheDefaults)
{
    // Three of these eight records are kept: both of parameter 3, since repeated ids are allowed,
    // and that of 15. The others have six fields, a leading 2, parameter id 0, id 6000 or unit 0,
    // and are dropped without failing the read.
    ASSERT_EQ(Settings().SetStringValue(u"ParamCfgs",
                                        u"1;3;2;3;2;255;0|1;3;5;3;2;0;0|1;2;17;2;3;0|2;4;38;4;3;0;0|"
                                        u"1;0;2;0;3;0;0|1;6000;2;0;3;0;0|1;7;0;7;3;0;0|1;15;0;15;1;0;0"),
              ERROR_SUCCESS);
    CDynArray<ParamCfg_s> records;
    ASSERT_EQ(GetParamCfgs(records), 0u);
    ASSERT_EQ(records.GetCount(), 33u); // two records of 3, one of 15, the defaults of the other 30
    EXPECT_EQ(records[0].paramId, 3);
    EXPECT_EQ(records[0].unitId, 2);
    EXPECT_EQ(records[0].colour, 255u);
    EXPECT_EQ(records[1].paramId, 3);
    EXPECT_EQ(records[1].unitId, 5);
    EXPECT_EQ(records[2].paramId, 15);
    EXPECT_EQ(records[2].decimals, 1);
    std::vector<uint16_t> rest;
    for (uint32_t i = 3; i < records.GetCount(); ++i) {
        rest.push_back(records[i].paramId);
    }
    std::vector<uint16_t> expected;
    // The defaults follow the stored records in the order of this list, leaving out ids that
    // already have a record. Parameter 7 is among them because its stored record was dropped.
    for (uint16_t id : GetDefaultParamIds()) {
        if (id != 3 && id != 15) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(rest, expected);
    ParamCfg_s seven;
    ASSERT_TRUE(GetDefaultParamCfg(7, seven));
    EXPECT_EQ(records[3 + 5], seven); // 1, 2, 4, 5, 6, then 7 with its default unit
}

TEST_F(SystemSettingsTest, SetParamCfgsMergesIntoTheStoredList)
{
    ASSERT_EQ(Settings().SetStringValue(u"ParamCfgs", u"1;9;66;9;1;255;0"), ERROR_SUCCESS);
    // Set before any read: the stored record of parameter 9 must survive.
    CDynArray<ParamCfg_s> change;
    ParamCfg_s record;
    ASSERT_TRUE(GetDefaultParamCfg(2, record));
    record.decimals = 0;
    change.Add(record);
    ASSERT_TRUE(ParseParamCfg(u"1;40;1;40;2;0;0", record));
    change.Add(record);
    // The change is merged into the full list: the stored 9, then the defaults of the other 31 ids
    // with parameter 2 replaced in place, then 40 at the end because no record had that id. That
    // makes 1 + 31 + 1 = 33.
    ASSERT_EQ(SetParamCfgs(change), ERROR_SUCCESS);

    CDynArray<ParamCfg_s> records;
    ASSERT_EQ(GetParamCfgs(records), 0u);
    ASSERT_EQ(records.GetCount(), 33u);
    EXPECT_EQ(records[0].paramId, 9);
    EXPECT_EQ(records[0].unitId, 66);
    EXPECT_EQ(records[1].paramId, 1);
    EXPECT_EQ(records[2].paramId, 2);
    EXPECT_EQ(records[2].decimals, 0);
    EXPECT_EQ(records[32].paramId, 40);

    // What was written reads back the same in a fresh process.
    ResetSystemSettingsCache();
    CDynArray<ParamCfg_s> reread;
    ASSERT_EQ(GetParamCfgs(reread), 0u);
    EXPECT_EQ(reread, records);
}

TEST_F(SystemSettingsTest, ReadersRunSafelyWhileAnotherThreadReloads)
{
    // The two formats differ in length and content, so a reader that caught a half-replaced text
    // would get something equal to neither.
    const char16_t* formats[] = {u"yyyy-MM-dd HH:mm:ss.fff and some more text", u"dd.MM.yyyy"};
    ASSERT_EQ(Settings().SetStringValue(u"CustomDateFormat", formats[0]), ERROR_SUCCESS);
    ReloadSystemSettings();
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done) {
                // Takes a copy, so the comparisons below work on one text even if a reload
                // replaces the cached one in between.
                const CWideString format = GetCustomDateFormat();
                if (format != formats[0] && format != formats[1]) {
                    ++bad;
                }
                // Neither value is stored, so the defaults must hold at every moment; a reload
                // that cleared the cache before filling it could expose other numbers here.
                if (GetLocaleId() != 1033u || GetElapsedTimeUnits() != 2u) {
                    ++bad;
                }
                ++reads;
            }
        });
    }
    std::thread reloader([&] {
        while (!done) {
            ReloadSystemSettings();
        }
    });
    // The writes alternate between the formats. The last one has i = 20, and 20 % 2 = 0 leaves
    // formats[0] stored for the final check.
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(Settings().SetStringValue(u"CustomDateFormat", formats[i % 2]), ERROR_SUCCESS);
    }
    done = true;
    // All threads must be joined before the test returns, since they use its local variables by
    // reference, and before the counters are judged.
    reloader.join();
    for (std::thread& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(reads, 0);
    // The reloader's last pass may have run before the last write, so one more reload is needed to
    // see it.
    ReloadSystemSettings();
    EXPECT_EQ(GetCustomDateFormat(), formats[0]);
}

} // namespace
