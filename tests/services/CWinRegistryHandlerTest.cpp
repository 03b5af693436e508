/*
 * Exercises the registry handler against two hives kept as files on disk, one for the user and one
 * for the machine. The tests store values through the fixture's helpers or the handler's setters
 * and read them back through the handler, which prefers the user's value and reports by a status
 * how the hives compare. Some tests go below the handler: they search the hive files, delete their
 * folder or block a file.
 */
#include "StoreTestSupport.h"

#include "platform/RegistryStore.h"
#include "services/CWinRegistryHandler.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr char16_t kTestKey[] = u"Software\\Tarnix\\Velmora\\Test";

// Adds the creation of a key without a value, which lets a test tell a missing key from a missing
// value. The ASSERT leaves only this helper; the calling test runs on after a failure.
class RegistryHandlerTest : public StoreTest
{
protected:
    static void CreateKey(RegistryRoot root, const char16_t* key)
    {
        CRegistryKey k;
        ASSERT_EQ(k.Create(root, key), ERROR_SUCCESS);
    }

    CWinRegistryHandler handler;
};

struct HiveCase
{
    const char* what;
    bool userKey, userValue, machineKey, machineValue;
    uint32_t userNumber, machineNumber;
    int status;
    uint32_t result; // the caller's variable starts at 77
};

// The user's number wins whenever it is there: 5 against 2 gives kHivesDiffer and 5. A missing key
// and a missing value count alike as long as the other hive has the value; kNeitherHiveHasKey
// needs both keys gone. When no value is found, the caller's 77 stays.
const HiveCase kHiveCases[] = {
    {"user only, machine key missing", true, true, false, false, 5, 0, kOneHiveHasValue, 5},
    {"user only, machine value missing", true, true, true, false, 5, 0, kOneHiveHasValue, 5},
    {"both equal", true, true, true, true, 5, 5, kBothHivesEqual, 5},
    {"both different", true, true, true, true, 5, 2, kHivesDiffer, 5},
    {"neither key", false, false, false, false, 0, 0, kNeitherHiveHasKey, 77},
    {"no user key, machine value missing", false, false, true, false, 0, 0, kNeitherHiveHasValue, 77},
    {"user value missing, machine value missing", true, false, true, false, 0, 0, kNeitherHiveHasValue, 77},
    {"user value missing, no machine key", true, false, false, false, 0, 0, kNeitherHiveHasValue, 77},
    {"machine only", false, false, true, true, 0, 5, kOneHiveHasValue, 5},
    {"user value missing, machine has it", true, false, true, true, 0, 5, kOneHiveHasValue, 5},
};

TEST_F(RegistryHandlerTest, TwoHiveReadStatuses)
{
    for (const HiveCase& c : kHiveCases) {
        // Keys left by the row before would turn a missing key into a present one.
        fs::remove_all(HiveFolder());
        if (c.userKey) {
            CreateKey(HKEY_CURRENT_USER, kTestKey);
        }
        if (c.userValue) {
            PutDword(HKEY_CURRENT_USER, kTestKey, u"Value", c.userNumber);
        }
        if (c.machineKey) {
            CreateKey(HKEY_LOCAL_MACHINE, kTestKey);
        }
        if (c.machineValue) {
            PutDword(HKEY_LOCAL_MACHINE, kTestKey, u"Value", c.machineNumber);
        }
        uint32_t value = 77;
        EXPECT_EQ(handler.GetDwordValueBoth(kTestKey, u"Value", value), c.status) << c.what;
        EXPECT_EQ(value, c.result) << c.what;
    }
}

TEST_F(RegistryHandlerTest, CommValuesPreferTheUserHiveAndFallBackToDefaults)
{
    EXPECT_EQ(handler.GetCommRetryCount(), 3u);
    PutDword(HKEY_LOCAL_MACHINE, kCommKeyPath, u"Retry Count", 5);
    EXPECT_EQ(handler.GetCommRetryCount(), 5u);
    // With the machine at 2, the 5 read below can only be the user's.
    PutDword(HKEY_LOCAL_MACHINE, kCommKeyPath, u"Retry Count", 2);
    PutDword(HKEY_CURRENT_USER, kCommKeyPath, u"Retry Count", 5);
    uint32_t value = 0;
    EXPECT_EQ(handler.GetDwordValueBoth(kCommKeyPath, u"Retry Count", value), kHivesDiffer);
    EXPECT_EQ(handler.GetCommRetryCount(), 5u);

    EXPECT_EQ(handler.GetCommIpAddress(), u"127.0.0.1");
    EXPECT_EQ(handler.GetCommModemName(), u"");
    EXPECT_EQ(handler.GetCommMaxPacketSize(), 1024u);
    EXPECT_EQ(handler.GetCommIpPort(), 3001u);
}

TEST_F(RegistryHandlerTest, TextsCompareWithoutCaseAndLongOnesCountAsMissing)
{
    PutText(HKEY_CURRENT_USER, kCommKeyPath, u"IPAddress", u"Logger.Example");
    PutText(HKEY_LOCAL_MACHINE, kCommKeyPath, u"IPAddress", u"logger.example");
    CWideString text;
    EXPECT_EQ(handler.GetStringValueBoth(kCommKeyPath, u"IPAddress", text), kBothHivesEqual);
    // Texts that differ only in case count as equal, and the user's spelling is returned.
    EXPECT_EQ(text, u"Logger.Example");

    // 259 characters are read whole, and 300 are refused with -2, distinct from the -1 for a
    // missing key. The modem name below treats that refusal as no value and falls back to its
    // default.
    const CWideString fits(std::u16string(259, u'a'));
    const CWideString tooLong(std::u16string(300, u'b'));
    PutText(HKEY_CURRENT_USER, kTestKey, u"Fits", fits);
    PutText(HKEY_CURRENT_USER, kTestKey, u"Long", tooLong);
    EXPECT_EQ(handler.GetStringValue(HKEY_CURRENT_USER, kTestKey, u"Fits", text), 0);
    EXPECT_EQ(text, fits);
    EXPECT_EQ(handler.GetStringValue(HKEY_CURRENT_USER, kTestKey, u"Long", text), -2);
    EXPECT_EQ(handler.GetStringValue(HKEY_CURRENT_USER, u"Software\\Nowhere", u"Long", text), -1);
    PutText(HKEY_LOCAL_MACHINE, kCommKeyPath, u"Modem Name", tooLong);
    EXPECT_EQ(handler.GetCommModemName(), u"");
}

TEST_F(RegistryHandlerTest, CommSettersWriteBothHives)
{
    EXPECT_TRUE(handler.SetCommSerialPort(4));
    uint32_t value = 0;
    EXPECT_TRUE(handler.GetDwordValue(HKEY_CURRENT_USER, kCommKeyPath, u"Serial Port", value));
    EXPECT_EQ(value, 4u);
    EXPECT_TRUE(handler.GetDwordValue(HKEY_LOCAL_MACHINE, kCommKeyPath, u"Serial Port", value));
    EXPECT_EQ(value, 4u);
    EXPECT_EQ(handler.GetCommSerialPort(), 4u);
}

TEST_F(RegistryHandlerTest, TheLinkPasswordIsNeverStoredPlain)
{
    ASSERT_TRUE(handler.SetCommLinkPassword(u"secret"));
    for (auto hive : {platform::RegistryHive::CurrentUser, platform::RegistryHive::LocalMachine}) {
        const std::vector<uint8_t> bytes = FileBytes(platform::RegistryStore::HiveFile(hive));
        const std::string text(bytes.begin(), bytes.end());
        // The value's name must be found first, or the two searches below would also pass on a
        // file that holds no password at all.
        ASSERT_NE(text.find("LMPswd"), std::string::npos);
        EXPECT_EQ(text.find("secret"), std::string::npos);
        // The same word as UTF-16 with the low byte first. The length 11 is needed because a
        // string built from the bare literal would stop at the first zero byte.
        EXPECT_EQ(text.find(std::string("s\0e\0c\0r\0e\0t", 11)), std::string::npos);
    }
    struct stat info
    {
    };
    ASSERT_EQ(::stat((HiveFolder() / "protect.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(handler.GetCommLinkPassword(), u"secret");

    // With the folder gone, protect.key is gone too; a password stored as plain text is still read
    // as it stands.
    fs::remove_all(HiveFolder());
    PutText(HKEY_LOCAL_MACHINE, kCommKeyPath, u"LMPswd", u"abc");
    EXPECT_EQ(handler.GetCommLinkPassword(), u"abc");
}

TEST_F(RegistryHandlerTest, GeneralSwitchesReadOnlyDwords)
{
    EXPECT_EQ(handler.ReadRestrictTimeSync(), 1u);
    EXPECT_EQ(handler.ReadHideDataQuality(), 0u);
    // A text holding 0 is not taken for the number 0: the default 1 stays until a DWORD is
    // written.
    PutText(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, u"RestrictTimeSync", u"0");
    EXPECT_EQ(handler.ReadRestrictTimeSync(), 1u);
    handler.WriteRestrictTimeSync(0);
    handler.WriteHideDataQuality(1);
    EXPECT_EQ(handler.ReadRestrictTimeSync(), 0u);
    EXPECT_EQ(handler.ReadHideDataQuality(), 1u);
}

TEST_F(RegistryHandlerTest, SubKeysAreAppended)
{
    // The entry put in beforehand must survive each call, as found names go behind it. A missing
    // key returns false; a key without sub-keys is a success that adds nothing.
    std::vector<CWideString> names{u"kept"};
    EXPECT_FALSE(handler.EnumSubKeys(HKEY_LOCAL_MACHINE, kTestKey, names));
    CreateKey(HKEY_LOCAL_MACHINE, kTestKey);
    EXPECT_TRUE(handler.EnumSubKeys(HKEY_LOCAL_MACHINE, kTestKey, names));
    EXPECT_EQ(names, std::vector<CWideString>{u"kept"});
    CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Tarnix\\Velmora\\Test\\One");
    CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Tarnix\\Velmora\\Test\\Two");
    EXPECT_TRUE(handler.EnumSubKeys(HKEY_LOCAL_MACHINE, kTestKey, names));
    EXPECT_EQ(names, (std::vector<CWideString>{u"kept", u"One", u"Two"}));
}

TEST_F(RegistryHandlerTest, ATwoHiveWriteCountsWhenEitherHiveTookIt)
{
    // A folder in place of a hive file makes every write to that hive fail.
    const fs::path machineHive = platform::RegistryStore::HiveFile(platform::RegistryHive::LocalMachine);
    fs::remove(machineHive);
    fs::create_directories(machineHive);
    EXPECT_TRUE(handler.SetCommSerialPort(4));
    EXPECT_EQ(handler.GetCommSerialPort(), 4u);
    // Unblocked so that the machine hive can take the next write. The user's 4 goes with its file
    // below, so the 5 read after that must come from the machine.
    fs::remove(machineHive);

    const fs::path userHive = platform::RegistryStore::HiveFile(platform::RegistryHive::CurrentUser);
    fs::remove(userHive);
    fs::create_directories(userHive);
    EXPECT_TRUE(handler.SetCommSerialPort(5));
    EXPECT_EQ(handler.GetCommSerialPort(), 5u);

    fs::remove(machineHive);
    fs::create_directories(machineHive);
    EXPECT_FALSE(handler.SetCommSerialPort(6));
    EXPECT_NE(handler.SetDwordValueBoth(kCommKeyPath, u"Serial Port", 6), kHiveWritten);
    EXPECT_EQ(handler.SetStringValue(HKEY_CURRENT_USER, kTestKey, u"Text", u"x"), -1);
}

} // namespace
