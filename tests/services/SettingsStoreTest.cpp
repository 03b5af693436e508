/*
 * Checks both sides of a setting: what a setter leaves in the registry or in a file, and what the
 * getter makes of stored, missing or malformed values. Raw values are planted with PutDword and
 * PutText and read back through CRegistryKey, so a mistake shared by a setter and its getter still
 * shows. The registry is backed by files under HiveFolder(), and removing that folder puts the
 * getters back to their defaults. Return codes are not uniform: some calls answer 1 for done or
 * stored, others answer 0 for done and a negative number for a failure, so take the expected code
 * from the method under test.
 */
#include "StoreTestSupport.h"

#include "foundation/CRegistryKey.h"
#include "foundation/LocaleFormat.h"
#include "services/CSettingsStore.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CGraphStackProperties.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Tarnix\\Velmora\\Settings";
constexpr char16_t kHomeViewKey[] = u"Software\\Tarnix\\Velmora\\Home View Settings";
constexpr char16_t kGeneralKey[] = u"Software\\Tarnix\\Velmora\\General Settings";

class SettingsStoreTest : public StoreTest
{
protected:
    // Reads a value without going through the store. A key that cannot be opened gives an empty
    // text, so comparing with a non-empty text also proves that the key exists.
    static CWideString Text(const char16_t* key, const char16_t* name)
    {
        CRegistryKey k;
        CWideString text;
        if (k.Open(HKEY_CURRENT_USER, key, KEY_READ) == ERROR_SUCCESS) {
            k.QueryStringValue(name, text);
        }
        return text;
    }

    // Must stay declared ahead of the store: members are built in this order and the store is
    // constructed from the handler.
    CWinRegistryHandler registry;
    CSettingsStore settings{registry};
};

struct PercentCase
{
    const char16_t* name;
    // A pointer to member, so that one loop can drive getters of different settings.
    uint32_t (CSettingsStore::*getter)();
    // False leaves the setting absent; the value is then used only in the failure message.
    bool stored;
    uint32_t value;
    uint32_t expected;
};

// The edge is between 99, which is returned as stored, and 100, which gives the default. The
// defaults differ by setting: 150 becomes 70 for the height, while 100 becomes 35 for the width.
const PercentCase kPercentCases[] = {
    {u"MyDataGraphViewHeight", &CSettingsStore::GetMyDataGraphViewHeight, true, 150, 70},
    {u"MyDataGraphViewHeight", &CSettingsStore::GetMyDataGraphViewHeight, true, 99, 99},
    {u"MyDataGraphViewHeight", &CSettingsStore::GetMyDataGraphViewHeight, false, 0, 70},
    {u"MyDataTreeCtrlWidth", &CSettingsStore::GetMyDataTreeCtrlWidth, false, 0, 35},
    {u"MyDataTreeCtrlWidth", &CSettingsStore::GetMyDataTreeCtrlWidth, true, 100, 35},
    {u"MyDataTreeCtrlWidth", &CSettingsStore::GetMyDataTreeCtrlWidth, true, 20, 20},
};

TEST_F(SettingsStoreTest, PercentagesAboveNinetyNineGiveTheDefault)
{
    for (const PercentCase& c : kPercentCases) {
        // Clears what the row before stored. Without it the third row, which stores nothing, would
        // read the 99 of the second row instead of the default 70.
        fs::remove_all(HiveFolder());
        if (c.stored) {
            PutDword(HKEY_CURRENT_USER, kSettingsKey, c.name, c.value);
        }
        // The inner parentheses are required, since a call binds tighter than the .* operator.
        EXPECT_EQ((settings.*c.getter)(), c.expected) << c.value;
    }
}

TEST_F(SettingsStoreTest, CacheSizeHasTwoDefaultsAndTellsWhetherItWasStored)
{
    uint32_t size = 0;
    // The result 0 means that nothing is stored, yet the output is still filled with the default.
    EXPECT_EQ(settings.GetCacheSize(size), 0);
    EXPECT_EQ(size, 1000u);
    // Still 0 after the first getter ran, so reading does not store a default. Both getters look
    // at the same setting and differ only in what they give when it is missing: 1000 or 100.
    EXPECT_EQ(settings.GetCacheSize2(size), 0);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(settings.SetCacheSize(250), 1);
    EXPECT_EQ(settings.GetCacheSize(size), 1);
    EXPECT_EQ(size, 250u);
    EXPECT_EQ(settings.GetCacheSize2(size), 1);
    EXPECT_EQ(size, 250u);
}

TEST_F(SettingsStoreTest, ElapsedTimeUnitsAreZeroBasedHereAndOneBasedStored)
{
    // The caller's 2 is stored as 3 and comes back as 2. The raw value is checked as well, because
    // a round trip alone would also pass if neither side shifted the number.
    EXPECT_EQ(settings.SetElapsedTimeUnits(2), 1);
    CRegistryKey key;
    uint32_t stored = 0;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kSystemSettingsKeyPath, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryDWORDValue(u"ElapsedTimeUnits", stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, 3u);
    uint32_t units = 0;
    EXPECT_EQ(settings.GetElapsedTimeUnits(units), 1);
    EXPECT_EQ(units, 2u);
}

TEST_F(SettingsStoreTest, ColumnWidthsAreACommaList)
{
    EXPECT_EQ(settings.SetLoggingListColumnWidths({120, 80, 60}), 0);
    EXPECT_EQ(Text(kSettingsKey, u"LoggingListColumnWidth"), u"120,80,60");
    // The size of the vector on entry sets how many widths are read: with two places, 120 and 80
    // are taken and the stored 60 is dropped.
    std::vector<int> widths(2, 0);
    EXPECT_EQ(settings.GetLoggingListColumnWidths(widths), 0);
    EXPECT_EQ(widths, (std::vector<int>{120, 80}));

    std::vector<int> untouched{5, 6};
    // Two failures are kept apart: -2 when no list was ever stored, -1 when a list is stored but
    // holds too few numbers, here none. In both cases the caller's widths stay as they were.
    EXPECT_EQ(settings.GetSiteListColumnWidths(untouched), -2);
    EXPECT_EQ(settings.SetSiteListColumnWidths({}), 0);
    EXPECT_EQ(settings.GetSiteListColumnWidths(untouched), -1);
    EXPECT_EQ(untouched, (std::vector<int>{5, 6}));
}

TEST_F(SettingsStoreTest, LastDownloadTimesAreStoredAsSixNumbers)
{
    const COleDateTime start(2009, 3, 5, 14, 7, 9);
    const COleDateTime end(2010, 12, 31, 23, 59, 58);
    EXPECT_EQ(settings.SetLastDownload(2, start, end), 0);
    // Numbers are written without leading zeros, so minute 7 is "7" and not "07". The doubled
    // backslash is one character in the stored text.
    EXPECT_EQ(Text(kSettingsKey, u"LastDownloadStartTime"), u"2009\\3\\5 14:7:9");
    uint32_t mode = 9;
    COleDateTime readStart, readEnd;
    EXPECT_EQ(settings.GetLastDownload(mode, readStart, readEnd), 0);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(readStart, start);
    EXPECT_EQ(readEnd, end);

    // An invalid time is not refused: it is stored as six times -1, and reading that text gives an
    // invalid time again.
    COleDateTime invalid(0.0, COleDateTime::kInvalid);
    EXPECT_EQ(settings.SetLastDownload(0, invalid, end), 0);
    EXPECT_EQ(Text(kSettingsKey, u"LastDownloadStartTime"), u"-1\\-1\\-1 -1:-1:-1");
    EXPECT_EQ(settings.GetLastDownload(mode, readStart, readEnd), 0);
    EXPECT_FALSE(readStart.IsValid());

    // A text cut short leaves the time that was preset: the current time.
    PutText(HKEY_CURRENT_USER, kSettingsKey, u"LastDownloadStartTime", u"2009\\3");
    // Taken ahead of the read, so the current time preset by the getter cannot lie before it. Only
    // a lower bound can be checked, because the clock moves on between the two calls.
    const COleDateTime before = COleDateTime::GetCurrentTime();
    EXPECT_EQ(settings.GetLastDownload(mode, readStart, readEnd), 0);
    EXPECT_TRUE(readStart.IsValid());
    EXPECT_GE(readStart.GetDate(), before.GetDate());
    // The two times are parsed independently: a damaged start does not disturb the stored end.
    EXPECT_EQ(readEnd, end);
}

struct DisplayParameterCase
{
    const char16_t* stored;
    // The expected pairs of parameter id and shown flag, in the order of the list.
    std::vector<std::pair<uint16_t, uint32_t>> entries;
};

// The text is read as id, flag, id, flag. In the first row the pair "x,1" is dropped because its
// id is no number, and the second 5 adds no further entry. A flag that is missing, empty or no
// number counts as 1, and so does 7: "9" gives {9, 1} and "3,7,4," gives {3, 1} and {4, 1}. In the
// fourth row the empty id is dropped together with its flag, so 13 still pairs with 0.
const DisplayParameterCase kDisplayParameterCases[] = {
    {u"5,0,7,1,x,1,5,0", {{5, 0}, {7, 1}}}, {u"9", {{9, 1}}}, {u"3,7,4,", {{3, 1}, {4, 1}}},
    {u"12,a,,1,13,0", {{12, 1}, {13, 0}}},  {u"", {}},
};

TEST_F(SettingsStoreTest, DisplayParametersAreParsedInPairs)
{
    for (const DisplayParameterCase& c : kDisplayParameterCases) {
        // Each row overwrites the text of the one before, so the hive need not be cleared here.
        EXPECT_EQ(settings.SetDisplayParameters(c.stored), 0);
        ParameterSettingArray<CParameterDisplaySetting_st> entries;
        EXPECT_EQ(settings.GetDisplayParameters(entries), 1);
        // The entries are held by pointer; copying them into pairs lets the comparison go by
        // value.
        std::vector<std::pair<uint16_t, uint32_t>> got;
        for (const auto& entry : entries) {
            got.emplace_back(entry->parameterId, entry->shown);
        }
        EXPECT_EQ(got, c.entries) << CWideString(c.stored).ToUtf8();
    }
    // A stored empty text answered 1 with no entries in the last row. Only a missing value answers
    // 0, so the two can be told apart although both lists are empty.
    fs::remove_all(HiveFolder());
    ParameterSettingArray<CParameterDisplaySetting_st> entries;
    EXPECT_EQ(settings.GetDisplayParameters(entries), 0);
    EXPECT_TRUE(entries.empty());
}

TEST_F(SettingsStoreTest, TextValuesById)
{
    // Ids outside the accepted range are refused on both ends; 10 is still accepted below.
    EXPECT_EQ(settings.WriteSettingById(11, u"x"), -99);
    EXPECT_EQ(settings.WriteSettingById(-1, u"x"), -99);
    CRegistryKey key;
    // The refused writes must not even create the key. This holds only while nothing earlier in
    // the test writes to it.
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, kSettingsKey, KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(settings.WriteSettingById(10, u"2"), 0);
    EXPECT_EQ(Text(kSettingsKey, u"LastHomeDataDisplayDecimal"), u"2");

    EXPECT_EQ(settings.SetSelectedNode(u"North", u"log1.vml", 3), 0);
    CWideString location, log;
    uint16_t kind = 0;
    EXPECT_EQ(settings.GetSelectedNode(location, log, kind), 0);
    EXPECT_EQ(location, u"North");
    EXPECT_EQ(log, u"log1.vml");
    EXPECT_EQ(kind, 3);

    // Starts at 9 so that the check after the failed read shows the output was left alone.
    uint16_t logType = 9;
    EXPECT_EQ(settings.GetWizardLogType(logType), -2);
    EXPECT_EQ(logType, 9);
    EXPECT_EQ(settings.SetWizardLogType(4), 0);
    EXPECT_EQ(settings.GetWizardLogType(logType), 0);
    EXPECT_EQ(logType, 4);
}

TEST_F(SettingsStoreTest, WindowPlacementNeedsTenNumbers)
{
    WINDOWPLACEMENT placement;
    placement.flags = 2;
    placement.showCommand = 1;
    placement.minimisedPosition = {-1, -1};
    placement.maximisedPosition = {-8, -30};
    placement.normalPosition = {10, 20, 1034, 788};
    EXPECT_EQ(settings.SetWindowPlacement(placement), 0);
    // The order is flags, show command, then x and y of the minimised and of the maximised
    // position, then left, top, right and bottom of the normal one. Stored placements depend on
    // this order.
    EXPECT_EQ(Text(kSettingsKey, u"WindowPos"), u"2,1,-1,-1,-8,-30,10,20,1034,788");
    WINDOWPLACEMENT read;
    EXPECT_EQ(settings.GetWindowPlacement(read), 0);
    // The length is not among the ten stored numbers, so the getter fills it in: eleven fields of
    // four bytes make 44.
    EXPECT_EQ(read.length, 44u);
    EXPECT_EQ(read.normalPosition.right, 1034);
    EXPECT_EQ(read.maximisedPosition.y, -30);

    // Nine numbers, the last one missing. The text is rejected as a whole, and the zero length
    // below shows that the output was not started.
    PutText(HKEY_CURRENT_USER, kSettingsKey, u"WindowPos", u"2,1,-1,-1,-8,-30,10,20,1034");
    WINDOWPLACEMENT untouched;
    EXPECT_EQ(settings.GetWindowPlacement(untouched), -1);
    EXPECT_EQ(untouched.length, 0u);
}

TEST_F(SettingsStoreTest, DataViewSettingsReadOnlyWhatIsStored)
{
    DataViewSettings_s view;
    view.listSeparator = u";";
    view.timeFormat = 2;
    view.customDateFormat = u"DD.MM.YYYY";
    view.useGmt = 0;
    view.showLogNotes = 0;
    EXPECT_EQ(settings.SetDataViewSettings(view), 1);
    DataViewSettings_s read;
    // A marker that differs from the stored ";", so a getter that skips the separator is noticed.
    read.listSeparator = u"?";
    EXPECT_EQ(settings.GetDataViewSettings(read), 1);
    EXPECT_EQ(read.listSeparator, u";");
    EXPECT_EQ(read.timeFormat, 2u);
    EXPECT_EQ(read.customDateFormat, u"DD.MM.YYYY");
    EXPECT_EQ(read.useGmt, 0u);
    EXPECT_EQ(read.showLogNotes, 0u);

    // An empty separator that is stored counts as a value and is returned, not replaced.
    PutText(HKEY_CURRENT_USER, kGeneralKey, u"ListSeparator", u"");
    EXPECT_EQ(settings.GetDataViewSettings(read), 1);
    EXPECT_EQ(read.listSeparator, u"");
    // Four characters are too long for a separator, so the locale's own is used instead. The
    // variable held an empty text before this call, so the result must come from it.
    PutText(HKEY_CURRENT_USER, kGeneralKey, u"ListSeparator", u";;;;");
    EXPECT_EQ(settings.GetDataViewSettings(read), 1);
    EXPECT_EQ(read.listSeparator, GetLocaleInfoString(kLocaleListSeparator));
}

TEST_F(SettingsStoreTest, GettersKindsAndDefaults)
{
    EXPECT_EQ(settings.GetDisableCheckForSyncedClock(), 1u);
    EXPECT_EQ(settings.GetPromptConnectAtStart(), 1u);
    EXPECT_EQ(settings.GetDefaultPollUpdateRate(), 5u);
    EXPECT_EQ(settings.SetDefaultPollUpdateRate(9), 1);
    EXPECT_EQ(settings.GetDefaultPollUpdateRate(), 9u);
    // Starts at 7, neither the default 1 nor the 0 stored later, so each check shows that the
    // getter wrote the output.
    uint32_t flag = 7;
    EXPECT_EQ(settings.GetShowFileInfo(flag), 0);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(settings.SetShowFileInfo(0), 1);
    EXPECT_EQ(settings.GetShowFileInfo(flag), 1);
    EXPECT_EQ(flag, 0u);
    uint32_t digits = 0;
    EXPECT_EQ(settings.GetNumberDisplayDigits(digits), 0);
    EXPECT_EQ(digits, 3u);

    // Unlike the two settings above, this one has no default: when it is missing the caller's 42
    // survives. It is read from the machine's key, not the user's.
    uint32_t servicePack = 42;
    EXPECT_EQ(settings.GetServicePack(servicePack), 0);
    EXPECT_EQ(servicePack, 42u);
    PutDword(HKEY_LOCAL_MACHINE, kVelmoraKeyPath, u"Service Pack", 3);
    EXPECT_EQ(settings.GetServicePack(servicePack), 1);
    EXPECT_EQ(servicePack, 3u);

    // The user's value wins over the machine's, which is used only when the user has none. The
    // machine's address is still stored at the last check.
    EXPECT_EQ(settings.GetFeedbackEmailAddress(), u"");
    PutText(HKEY_LOCAL_MACHINE, kSettingsKey, u"SoftwareSuggestionsEmailId", u"support@example.org");
    EXPECT_EQ(settings.GetFeedbackEmailAddress(), u"support@example.org");
    PutText(HKEY_CURRENT_USER, kSettingsKey, u"SoftwareSuggestionsEmailId", u"me@example.org");
    EXPECT_EQ(settings.GetFeedbackEmailAddress(), u"me@example.org");
}

TEST_F(SettingsStoreTest, DisplayUnitsLiveInTheKeyValueFile)
{
    DisplayUnits units{0, 2, 17, 33};
    // The file does not exist yet. The failed read must leave the units unchanged, because the
    // last check of this test still counts on 0, 2 and 33.
    EXPECT_EQ(settings.GetDisplayUnits(units), kStoreCannotOpen);
    EXPECT_EQ(settings.SetDisplayUnits({1, 1, 19, 35}), 0);
    // Compared byte by byte, so the order of the lines and the CR LF endings are part of the
    // check.
    const std::vector<uint8_t> bytes = FileBytes(AppDataFolder() / "DeviceParams.ini");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "TimeDisplayMode=1\r\nTemperatureUnit=1\r\nPressureUnit=19\r\nLevelUnit=35\r\n");

    // Replaces the whole file with a single line. Only the pressure unit changes, from 17 to 21; a
    // unit without a line keeps what the caller passed in.
    std::ofstream(AppDataFolder() / "DeviceParams.ini") << "PressureUnit=21\r\n";
    EXPECT_EQ(settings.GetDisplayUnits(units), 0);
    EXPECT_EQ(units, (DisplayUnits{0, 2, 21, 33}));
}

TEST_F(SettingsStoreTest, ParameterRecordsChangeOnlyStoredParameters)
{
    ParameterSettingArray<CParameterDigitSetting_st> digits;
    digits.push_back(std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{2, 5}));
    // No stored record belongs to 4999. The setter still answers 1 and skips it silently, which
    // only the lookup after reading back reveals.
    digits.push_back(std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{4999, 1}));
    EXPECT_EQ(settings.SetParameterConfigs(digits), 1);
    ParameterSettingArray<CParameterDigitSetting_st> read;
    EXPECT_EQ(settings.GetParameterConfigs(read), 1);
    uint16_t value = 0;
    EXPECT_EQ(LookupParameterSetting(2, &value, read), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(LookupParameterSetting(4999, &value, read), 0);
    FreeParameterSettingArray(read);
    EXPECT_TRUE(read.empty());

    ParameterSettingArray<CParameterColorSetting_st> colours;
    colours.push_back(std::make_unique<CParameterColorSetting_st>(CParameterColorSetting_st{3, 0x0000FF}));
    EXPECT_EQ(settings.SetParameterConfigs2(colours), 1);
    ParameterSettingArray<CParameterColorSetting_st> readColours;
    EXPECT_EQ(settings.GetParameterConfigs2(readColours), 1);
    // Searched by id because the list read back may hold other parameters besides the one that was
    // set.
    const auto found = std::find_if(readColours.begin(), readColours.end(),
                                    [](const auto& c) { return c->parameterId == 3; });
    // An assertion rather than an expectation, since the next line dereferences the iterator.
    ASSERT_NE(found, readColours.end());
    EXPECT_EQ((*found)->colour, 0x0000FFu);
}

TEST_F(SettingsStoreTest, ObjectFilesAndWorkingFolders)
{
    CGraphStackProperties graph;
    const fs::path file = WorkingFolder() / "Templates" / "Default.gsp";
    EXPECT_EQ(settings.SaveObjectToFile(file, graph), 0); // no such folder
    fs::create_directories(file.parent_path());
    EXPECT_EQ(settings.SaveObjectToFile(file, graph), 1);
    EXPECT_EQ(settings.LoadObjectFromFile(file, graph), 1);
    // One byte is no complete object. Loading fails but must not remove or replace the user's
    // file.
    WriteBytes(file, {1});
    EXPECT_EQ(settings.LoadObjectFromFile(file, graph), 0);
    EXPECT_TRUE(fs::exists(file));

    CWideString folder;
    EXPECT_EQ(settings.GetWorkingDirectory(folder), 0);
    // Appending an empty path adds the trailing slash that the returned folder carries.
    EXPECT_EQ(folder, CWideString::FromUtf8((WorkingFolder() / "").string()));
    EXPECT_EQ(settings.GetSiteDataFolder(),
              CWideString::FromUtf8((WorkingFolder() / "Site Data" / "").string()));
    // The test does not create this folder itself; asking for its path is enough to have it there.
    EXPECT_TRUE(fs::is_directory(WorkingFolder() / "Site Data"));
}

// Another program's edit of the user's settings file, made on disk: the values change and the file
// grows by a comment line.
void EditUserHive(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text;
    {
        // The inner block closes the input before the same file is truncated and written.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t at = text.find(from);
    // A failed assertion leaves only this helper. The test goes on, and its later checks then fail
    // on the unchanged values.
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    // The replacements used here are as long as the text they replace, so this line is what
    // changes the file's size.
    text += "; edited by another program\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

// The program reads its system settings once at start; an edit of the file on disk is seen at the
// next call all the same, and so is every write of the program's own.
TEST_F(SettingsStoreTest, KeptValuesFollowTheFileOnDiskAndTheProgramsWrites)
{
    // Both values must be stored first: the edits below search for their exact lines in the file.
    ASSERT_EQ(settings.SetUseUtc(false), 1);
    ASSERT_EQ(settings.SetDisableSplash(0), 1);
    ReloadSystemSettings();
    // Preset to the opposite of the expected answer, so a getter that leaves it alone fails the
    // test.
    bool utc = true;
    ASSERT_EQ(settings.GetUseUtc(utc), 1);
    EXPECT_FALSE(utc);
    EXPECT_EQ(settings.GetDisableSplash(), 0u);

    const fs::path file = HiveFolder() / "user.reg";
    EditUserHive(file, "\"UseUTC\"=dword:00000000", "\"UseUTC\"=dword:00000001");
    EditUserHive(file, "\"DisableSplash\"=dword:00000000", "\"DisableSplash\"=dword:00000002");
    ASSERT_EQ(settings.GetUseUtc(utc), 1);
    EXPECT_TRUE(utc);
    EXPECT_EQ(settings.GetDisableSplash(), 2u);

    // The program's own write must replace the values just taken from the edited file, not be
    // hidden by them.
    ASSERT_EQ(settings.SetUseUtc(false), 1);
    ASSERT_EQ(settings.SetDisableSplash(3), 1);
    ASSERT_EQ(settings.GetUseUtc(utc), 1);
    EXPECT_FALSE(utc);
    EXPECT_EQ(settings.GetDisableSplash(), 3u);

    // A value written past the store is seen too.
    PutDword(HKEY_CURRENT_USER, kGeneralKey, u"DisableSplash", 4);
    EXPECT_EQ(settings.GetDisableSplash(), 4u);
    // With the files gone the default 0 must come back; a kept 4 would show here.
    fs::remove_all(HiveFolder());
    EXPECT_EQ(settings.GetDisableSplash(), 0u);
}

} // namespace
