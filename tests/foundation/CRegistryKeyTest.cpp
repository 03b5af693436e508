/*
 * Exercises a registry key whose user hive is stored as text in a user.reg file, using Win32 names
 * and error codes. The fixture points the configuration directory at a temporary folder and opens
 * one key before a test body runs. The tests then go through opening and closing, typed reads and
 * writes, the text in the file, and access rights. Several key objects may refer to the same key,
 * and a change made through one is expected to show through another.
 */
#include "foundation/CRegistryKey.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

constexpr char16_t kKey[] = u"Software\\Tarnix\\Velmora\\Test";

// Member order matters here. The folder is built first because the environment entry takes its
// path, and the key comes last, so it is destroyed before the environment and the folder. SetUp
// runs after all members exist, so Create already works with the redirected settings.
class CRegistryKeyTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_key.Create(HKEY_CURRENT_USER, kKey), ERROR_SUCCESS); }

    // Reads in binary mode so that the bytes come back exactly as stored. If the file cannot be
    // opened the result is an empty string, and a search in it fails.
    std::string UserFileText() const
    {
        std::ifstream in(m_temp.Path() / "user.reg", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    CRegistryKey m_key;
};

TEST_F(CRegistryKeyTest, CreateAndOpenFollowTheirArgumentRules)
{
    // The marker identifies this key: if one of the failing calls below closed or replaced it, the
    // read afterwards would not return 7.
    ASSERT_EQ(m_key.SetDWORDValue(u"Marker", 7), ERROR_SUCCESS);
    // A failed open or create keeps the key held before.
    EXPECT_EQ(m_key.Open(HKEY_CURRENT_USER, u""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_key.Open(HKEY_CURRENT_USER, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_key.Create(HKEY_CURRENT_USER, u""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_key.Open(HKEY_CURRENT_USER, u"Software\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(m_key.Open(static_cast<RegistryRoot>(0x80000000), kKey), ERROR_INVALID_PARAMETER);
    uint32_t value = 0;
    EXPECT_EQ(m_key.QueryDWORDValue(u"Marker", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);

    CRegistryKey other;
    uint32_t disposition = 0;
    ASSERT_EQ(other.Create(HKEY_LOCAL_MACHINE, kKey, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &disposition),
              ERROR_SUCCESS);
    // The same path already exists under the current user, yet it is new here because the roots do
    // not share keys.
    EXPECT_EQ(disposition, uint32_t{REG_CREATED_NEW_KEY});
    // Key paths are matched without regard to case, so this reaches the key just created. The call
    // is made on an object that already holds a key.
    ASSERT_EQ(other.Create(HKEY_LOCAL_MACHINE, u"software\\tarnix\\velmora\\TEST", nullptr,
                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, uint32_t{REG_OPENED_EXISTING_KEY});
    // The hives are apart.
    EXPECT_EQ(other.QueryDWORDValue(u"Marker", value), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(other.Close(), ERROR_SUCCESS);
    // Closing a key that is already closed succeeds as well.
    EXPECT_EQ(other.Close(), ERROR_SUCCESS);
    EXPECT_FALSE(other.IsOpen());
    // A closed key reports an invalid handle, which callers can tell from a value that is merely
    // missing.
    EXPECT_EQ(other.QueryDWORDValue(u"Marker", value), ERROR_INVALID_HANDLE);
    EXPECT_EQ(other.SetDWORDValue(u"Marker", 1), ERROR_INVALID_HANDLE);

    CRegistryKey moved = std::move(m_key);
    EXPECT_TRUE(moved.IsOpen());
    // The moved-to object carries on with the open key. The lower-case name also shows that value
    // names ignore case.
    EXPECT_EQ(moved.QueryDWORDValue(u"marker", value), ERROR_SUCCESS);
}

TEST_F(CRegistryKeyTest, TypedReadsGiveTheirWin32Codes)
{
    ASSERT_EQ(m_key.SetDWORDValue(u"Dword", 0x12345678), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetStringValue(u"Text", u"abc"), ERROR_SUCCESS);
    const uint8_t two[] = {1, 2};
    // The type is right but two bytes are too few for a DWORD. This separates wrong length,
    // ERROR_INVALID_DATA, from wrong type, ERROR_BAD_FORMAT.
    ASSERT_EQ(m_key.SetValue(u"ShortDword", REG_DWORD, two), ERROR_SUCCESS);
    const uint8_t four[] = {1, 2, 3, 4};
    ASSERT_EQ(m_key.SetValue(u"ShortQword", REG_QWORD, four), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetQWORDValue(u"Qword", 0x0102030405060708ull), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetBinaryValue(u"Blob", four), ERROR_SUCCESS);

    struct Case
    {
        const char16_t* name;
        uint32_t dword, qword, text, binary;
    };
    // One expected code per typed read. A type mismatch gives ERROR_BAD_FORMAT even where the
    // length is wrong too, as when ShortDword is read as a QWORD.
    const Case cases[] = {
        {u"Dword", ERROR_SUCCESS, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
        {u"Text", ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, ERROR_SUCCESS, ERROR_BAD_FORMAT},
        {u"ShortDword", ERROR_INVALID_DATA, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
        {u"ShortQword", ERROR_BAD_FORMAT, ERROR_INVALID_DATA, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
        {u"Qword", ERROR_BAD_FORMAT, ERROR_SUCCESS, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT},
        {u"Blob", ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, ERROR_BAD_FORMAT, ERROR_SUCCESS},
        {u"Missing", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const std::string name = CWideString(c.name).ToUtf8();
        // The starting values differ from the stored data, so a value still equal to its start
        // means that the read left it alone.
        uint32_t dword = 99;
        uint64_t qword = 99;
        CWideString text(u"keep");
        std::vector<uint8_t> binary = {9};
        EXPECT_EQ(m_key.QueryDWORDValue(c.name, dword), c.dword) << name;
        EXPECT_EQ(m_key.QueryQWORDValue(c.name, qword), c.qword) << name;
        EXPECT_EQ(m_key.QueryStringValue(c.name, text), c.text) << name;
        EXPECT_EQ(m_key.QueryBinaryValue(c.name, binary), c.binary) << name;
        // Out values change only on success.
        EXPECT_EQ(dword == 99, c.dword != ERROR_SUCCESS) << name;
        EXPECT_EQ(qword == 99, c.qword != ERROR_SUCCESS) << name;
        EXPECT_EQ(text == u"keep", c.text != ERROR_SUCCESS) << name;
        EXPECT_EQ(binary == std::vector<uint8_t>{9}, c.binary != ERROR_SUCCESS) << name;
    }

    uint16_t word = 0;
    int32_t flag = 0;
    uint32_t number = 0;
    EXPECT_EQ(m_key.QueryWORDValue(u"Dword", word), ERROR_SUCCESS);
    // Takes the low 16 bits of the DWORD 0x12345678 and reports no range error.
    EXPECT_EQ(word, 0x5678);
    EXPECT_EQ(m_key.QueryBoolValue(u"Dword", flag), ERROR_SUCCESS);
    // The flag receives the whole stored number and is not reduced to 1, so compare it with zero
    // and not with 1.
    EXPECT_EQ(flag, 0x12345678);
    EXPECT_EQ(m_key.QueryUIntValue(u"DWORD", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 0x12345678u);
    EXPECT_EQ(m_key.QueryWORDValue(u"ShortDword", word), ERROR_INVALID_DATA);
    EXPECT_EQ(m_key.QueryBoolValue(u"Text", flag), ERROR_BAD_FORMAT);
    uint64_t qword = 0;
    EXPECT_EQ(m_key.QueryQWORDValue(u"Qword", qword), ERROR_SUCCESS);
    EXPECT_EQ(qword, 0x0102030405060708ull);
}

TEST_F(CRegistryKeyTest, TextsRoundTripAsUtf8InTheFile)
{
    // Mixes umlauts, a character outside the 16-bit range, quotes and a backslash, so both the
    // UTF-8 conversion and the escaping are put to work.
    const char16_t text[] = u"Größe \U0001F600 \"q\" \\";
    ASSERT_EQ(m_key.SetStringValue(u"名前", text), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetStringValue(u"Null", nullptr), ERROR_SUCCESS);
    CWideString read;
    ASSERT_EQ(m_key.QueryStringValue(u"名前", read), ERROR_SUCCESS);
    EXPECT_EQ(read, text);
    ASSERT_EQ(m_key.QueryStringValue(u"Null", read), ERROR_SUCCESS);
    // A null text is stored as an empty one, so the difference between null and empty is lost in
    // the round trip.
    EXPECT_FALSE(read.IsNull());
    EXPECT_TRUE(read.IsEmpty());
    // In the file the emoji is the four UTF-8 bytes F0 9F 98 80, not two surrogates, and quotes
    // and backslashes have a backslash in front.
    EXPECT_NE(UserFileText().find("\"名前\"=\"Größe \xF0\x9F\x98\x80 \\\"q\\\" \\\\\""), std::string::npos)
        << UserFileText();

    // Data without its terminator still reads as text.
    const uint8_t bare[] = {'h', 0, 'i', 0};
    // Four bytes make the two little-endian units "h" and "i", with no zero unit behind them.
    ASSERT_EQ(m_key.SetValue(u"Bare", REG_SZ, bare), ERROR_SUCCESS);
    ASSERT_EQ(m_key.QueryStringValue(u"Bare", read), ERROR_SUCCESS);
    EXPECT_EQ(read, u"hi");

    std::vector<uint8_t> raw = {1};
    uint32_t type = 99;
    ASSERT_EQ(m_key.SetValue(u"Empty", REG_BINARY, {}), ERROR_SUCCESS);
    EXPECT_EQ(m_key.QueryRawValue(u"Empty", raw, type), ERROR_SUCCESS);
    // An empty value is a success and clears the earlier content of the vector.
    EXPECT_TRUE(raw.empty());
    EXPECT_EQ(type, uint32_t{REG_BINARY});
    EXPECT_EQ(m_key.QueryRawValue(u"Missing", raw, type), ERROR_FILE_NOT_FOUND);
    // The type is written even on failure, unlike the out values of the typed reads.
    EXPECT_EQ(type, uint32_t{REG_NONE});

    CDynArray<CWideString> list;
    list.Add(CWideString(u"first"));
    list.Add(CWideString(u"zweite"));
    ASSERT_EQ(m_key.SetMultiStringValue(u"List", list), ERROR_SUCCESS);
    CDynArray<CWideString> back;
    ASSERT_EQ(m_key.QueryMultiStringValue(u"List", back), ERROR_SUCCESS);
    EXPECT_EQ(back, list);
    list.Add(CWideString(u""));
    // In a multi-string an empty string marks the end of the list, so an empty entry could not be
    // told from the end and is refused.
    EXPECT_EQ(m_key.SetMultiStringValue(u"List", list), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(m_key.QueryMultiStringValue(u"Bare", back), ERROR_BAD_FORMAT);
}

TEST_F(CRegistryKeyTest, AccessAndNamesOfTheKey)
{
    ASSERT_EQ(m_key.SetDWORDValue(u"One", 1), ERROR_SUCCESS);
    ASSERT_EQ(m_key.SetDWORDValue(u"Two", 2), ERROR_SUCCESS);
    CRegistryKey sub;
    ASSERT_EQ(sub.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Test\\Beta"), ERROR_SUCCESS);
    // Created after "Beta" but listed before it below: names are sorted ignoring case. By
    // character code the capital B would come first.
    ASSERT_EQ(sub.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\Test\\alpha"), ERROR_SUCCESS);

    CRegistryKey reader;
    ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, kKey, KEY_READ), ERROR_SUCCESS);
    // The rights asked for at opening decide, even though the same key is open with full access in
    // m_key.
    EXPECT_EQ(reader.SetDWORDValue(u"One", 5), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reader.DeleteValue(u"One"), ERROR_ACCESS_DENIED);
    CDynArray<CWideString> names;
    ASSERT_EQ(reader.GetValueNames(names), ERROR_SUCCESS);
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(names[0], u"One");
    EXPECT_EQ(names[1], u"Two");
    ASSERT_EQ(reader.GetSubKeyNames(names), ERROR_SUCCESS);
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(names[0], u"alpha");
    EXPECT_EQ(names[1], u"Beta");

    CRegistryKey writer;
    ASSERT_EQ(writer.Open(HKEY_CURRENT_USER, kKey, KEY_WRITE), ERROR_SUCCESS);
    uint32_t value = 0;
    // KEY_WRITE does not include reading, but it is enough to delete a value.
    EXPECT_EQ(writer.QueryDWORDValue(u"One", value), ERROR_ACCESS_DENIED);
    EXPECT_EQ(writer.DeleteValue(u"One"), ERROR_SUCCESS);
    EXPECT_EQ(writer.DeleteValue(u"One"), ERROR_FILE_NOT_FOUND);
    // The reader was opened before the deletion and still sees it, so it does not work on a
    // private snapshot.
    EXPECT_EQ(reader.QueryDWORDValue(u"One", value), ERROR_FILE_NOT_FOUND);
}

} // namespace
