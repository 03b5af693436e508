/*
 * Drives a registry kept in text files through its static store, and the text parser and writer
 * beneath it directly. The fixture points the store at a temporary folder through environment
 * variables; tests then either set values and look at the file text, or write file text and query
 * it. The user hive lives in user.reg, the machine hive in machine.reg with a read-only defaults
 * file behind it. Later tests cover writers running at once, damaged files and their kept copies,
 * and whether written text parses back to the same text.
 */
#include "platform/RegistryStore.h"
#include "platform/RegistryDamage.h"
#include "platform/RegistryFile.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// Carries no root name, because the hive is passed as a separate argument; in the file the two are
// joined into one header.
constexpr char kKey[] = "Software\\Tarnix\\Velmora\\SystemSettings";

// Takes ints so that calls can mix literals, characters and loop variables without narrowing
// errors; each is cut to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<uint8_t> out;
    for (int b : list) {
        out.push_back(static_cast<uint8_t>(b));
    }
    return out;
}

// Builds the data of a text value: UTF-16 little-endian followed by a two-byte zero. The empty
// text therefore gives two zero bytes, not an empty vector.
std::vector<uint8_t> Utf16Z(std::string_view text)
{
    std::vector<uint8_t> out = Utf8ToUtf16Le(text);
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Gives each test its own configuration folder and thin wrappers over the store's static calls.
// The store itself is not an object held here, so isolation rests on the environment variables
// alone.
class RegistryStoreTest : public ::testing::Test
{
protected:
    std::filesystem::path Config() const { return m_temp.Path() / "config"; }
    std::filesystem::path UserFile() const { return Config() / "user.reg"; }

    std::string ReadText(const std::filesystem::path& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Replaces the whole file, creating its folder first. The stream is a temporary that is closed
    // at the end of the statement, so the text is on disk before the store is asked to read it.
    void WriteText(const std::filesystem::path& path, const std::string& text) const
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    uint32_t Set(RegistryHive hive, std::string_view path, std::string_view name, uint32_t type,
                 const std::vector<uint8_t>& data)
    {
        return RegistryStore::SetValue(hive, path, name, type, data);
    }

    // Checks the result code against the expected one, success by default, and returns the value.
    // Calls that expect an error ignore the returned value and use this for the check alone.
    RegistryValue Get(RegistryHive hive, std::string_view path, std::string_view name, uint32_t expected = 0)
    {
        RegistryValue value;
        EXPECT_EQ(RegistryStore::QueryValue(hive, path, name, value), expected) << name;
        return value;
    }

    // Declared before the environment members because m_config builds its path from it;
    // destruction runs the other way round, so the variables are restored while the folder object
    // still exists.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").c_str()};
    // Keeps a defaults file named in the caller's environment out of the tests. Those that want
    // one set the same variable in a narrower scope.
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
};

TEST_F(RegistryStoreTest, EveryTypeRoundTripsThroughAReadableFile)
{
    // One value to store, with the line it should become in the file.
    struct Case
    {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        const char* line; // expected in the file, or null
    };
    // At three characters a byte, 300 bytes need about 900 characters, which forces the writer to
    // wrap. The contents count up and start again at 0 after 255, so that every byte value occurs.
    std::vector<uint8_t> big(300);
    for (size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<uint8_t>(i);
    }
    // Covers the short spellings and the cases that must fall back to hex. A dword is turned round
    // from its bytes: 0a 00 00 00 becomes 0000000a. The number in hex(...) is the type in
    // hexadecimal, so a multi-string is 7 and a qword b. Text without its final zero pair, and a
    // dword of two bytes, would not survive the short form and are written as hex(1) and hex(4).
    // The empty name is the key's default value, written as @.
    const std::vector<Case> cases = {
        {"LocaleId", REG_DWORD, Bytes({0x0a, 0, 0, 0}), "\"LocaleId\"=dword:0000000a"},
        {"Path", REG_SZ, Utf16Z("C:\\Data \"quoted\" Größe"), "\"Path\"=\"C:\\\\Data \\\"quoted\\\" Größe\""},
        {"Empty", REG_SZ, Utf16Z(""), "\"Empty\"=\"\""},
        {"Blob", REG_BINARY, Bytes({1, 2, 0xff}), "\"Blob\"=hex:01,02,ff"},
        {"List", REG_MULTI_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}),
         "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
        {"Big", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), "\"Big\"=hex(b):01,02,03,04,05,06,07,08"},
        {"Expand", REG_EXPAND_SZ, Utf16Z("%HOME%"), nullptr},
        {"NoTerminator", REG_SZ, Bytes({'x', 0}), "\"NoTerminator\"=hex(1):78,00"},
        {"Line\"Break", REG_SZ, Utf16Z("a\nb"), nullptr},
        {"ShortDword", REG_DWORD, Bytes({1, 2}), "\"ShortDword\"=hex(4):01,02"},
        {"Nothing", REG_NONE, {}, "\"Nothing\"=hex(0):"},
        {"Long", REG_BINARY, big, nullptr},
        {"", REG_SZ, Utf16Z("default"), "@=\"default\""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    }
    const std::string text = ReadText(UserFile());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\SystemSettings]"), std::string::npos);
    RegistryFile reparsed;
    // A separate parse of the text is needed because the store may answer queries from the copy it
    // already holds, which would hide an error in the written file.
    ASSERT_TRUE(RegistryFile::Parse(text, RegistryHive::CurrentUser, reparsed));
    for (const Case& c : cases) {
        if (c.line) {
            // The added line end makes the match cover the rest of the line; otherwise
            // "hex:01,02,ff" would also match the start of a longer list.
            EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.line << "\n" << text;
        }
        const RegistryValue value = Get(RegistryHive::CurrentUser, kKey, c.name);
        EXPECT_EQ(value.type, c.type) << c.name;
        EXPECT_EQ(value.data, c.data) << c.name;
        // The parsed file is searched by folded names, so both key and value name go through
        // FoldName first; the store's own calls take names in any case.
        const RegistryValue* fromText = reparsed.FindValue(FoldName(kKey), FoldName(c.name));
        ASSERT_NE(fromText, nullptr) << c.name;
        EXPECT_EQ(fromText->data, c.data) << c.name;
    }
    // Long hex lists wrap at 80 characters.
    std::istringstream lines(text);
    // The length is counted in bytes, so a letter such as "ß" counts as two towards the 80.
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST_F(RegistryStoreTest, NamesCompareWithoutCaseAndKeepTheirSpelling)
{
    // Little-endian data: 9, 4 is 0x409, and 7, 4 in the next write is 0x407.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, "LocaleId", REG_DWORD, Bytes({9, 4, 0, 0})),
              ERROR_SUCCESS);
    // Differs from the first write in the case of both key and name, and must replace that value
    // rather than add a second one.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "software\\tarnix\\VELMORA\\systemsettings", "LOCALEID",
                  REG_DWORD, Bytes({7, 4, 0, 0})),
              ERROR_SUCCESS);
    // One trailing backslash on the path is accepted here; a leading or doubled one is refused in
    // BadArgumentsAreRefused.
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "SOFTWARE\\Tarnix\\Velmora\\SystemSettings\\", "localeid").data,
              Bytes({7, 4, 0, 0}));
    const std::string text = ReadText(UserFile());
    // The new data stands under the spelling of the first write.
    EXPECT_NE(text.find("\"LocaleId\"=dword:00000407"), std::string::npos) << text;
    EXPECT_EQ(text.find("LOCALEID"), std::string::npos);
    std::vector<std::string> names;
    ASSERT_EQ(RegistryStore::GetValueNames(RegistryHive::CurrentUser, kKey, names), ERROR_SUCCESS);
    EXPECT_EQ(names, std::vector<std::string>{"LocaleId"});

    // Parents exist through their sub-keys; sub-key names come sorted, each once.
    bool created = false;
    ASSERT_EQ(
        RegistryStore::CreateKey(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora\\Comm", &created),
        ERROR_SUCCESS);
    EXPECT_TRUE(created);
    ASSERT_EQ(
        RegistryStore::CreateKey(RegistryHive::CurrentUser, "Software\\TARNIX\\velmora\\comm", &created),
        ERROR_SUCCESS);
    // The key exists already under another case, so the call succeeds but reports that it created
    // nothing.
    EXPECT_FALSE(created);
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, "Software\\Tarnix"), ERROR_SUCCESS);
    // "Tarn" is a prefix of "Tarnix" as text only. Parents have to be matched by whole path parts,
    // or this would open.
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, "Software\\Tarn"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::LocalMachine, "Software\\Tarnix"), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegistryStore::GetSubKeyNames(RegistryHive::CurrentUser, "software\\tarnix\\velmora", names),
              ERROR_SUCCESS);
    // Both names have the spelling they were first written with, although the parent was asked for
    // in lower case.
    EXPECT_EQ(names, (std::vector<std::string>{"Comm", "SystemSettings"}));
    ASSERT_EQ(
        RegistryStore::GetSubKeyNames(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora\\Comm", names),
        ERROR_SUCCESS);
    // The list still held two names from the previous call, so an empty result shows that the call
    // clears its output.
    EXPECT_TRUE(names.empty());
}

TEST_F(RegistryStoreTest, AWriteThatChangesNothingLeavesTheFileAsItIs)
{
    ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, "LocaleId", REG_DWORD, Bytes({7, 4, 0, 0})), ERROR_SUCCESS);
    struct stat before = {};
    ASSERT_EQ(::stat(UserFile().c_str(), &before), 0);
    // Taken after the first write, so the comparisons below count only what follows.
    const uint64_t writes = RegistryStore::WriteCount();

    EXPECT_EQ(Set(RegistryHive::CurrentUser, kKey, "localeid", REG_DWORD, Bytes({7, 4, 0, 0})), ERROR_SUCCESS);
    // This key was never created by itself and exists as the parent of kKey. Creating it again
    // adds nothing and must not cause a write.
    EXPECT_EQ(RegistryStore::CreateKey(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora"), ERROR_SUCCESS);
    struct stat after = {};
    ASSERT_EQ(::stat(UserFile().c_str(), &after), 0);
    // The same inode shows that no new file was put in place of the old one; the unchanged write
    // count covers a rewrite in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(RegistryStore::WriteCount(), writes);

    // The same bytes as another type, and another value, are written.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, kKey, "LocaleId", REG_BINARY, Bytes({7, 4, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "LocaleId").type, REG_BINARY);
    EXPECT_EQ(Set(RegistryHive::CurrentUser, kKey, "LocaleId", REG_DWORD, Bytes({9, 4, 0, 0})), ERROR_SUCCESS);
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "LocaleId").data, Bytes({9, 4, 0, 0}));
    // Two more writes: one for the change of type with equal bytes, one for the new data.
    EXPECT_EQ(RegistryStore::WriteCount(), writes + 2);

    // A value that only the machine defaults hold is written into the machine's own file.
    const std::filesystem::path defaults = m_temp.Path() / "defaults.reg";
    // The header names no root, so the section belongs to the hive the file is read for, here the
    // machine one.
    WriteText(defaults, "REGEDIT4\n\n[Software\\Tarnix\\ModbusComm]\n\"Read Register TO\"=dword:000003e8\n");
    ScopedEnvironment env("VELMORA_MACHINE_DEFAULTS", defaults.c_str());
    // Reading would already give this value, 0x3e8 or 1000, from the defaults. The check for an
    // unchanged value must therefore look at the writable file alone, or the setting would not be
    // stored and would follow later changes to the defaults.
    ASSERT_EQ(Set(RegistryHive::LocalMachine, "Software\\Tarnix\\ModbusComm", "Read Register TO", REG_DWORD,
                  Bytes({0xe8, 3, 0, 0})),
              ERROR_SUCCESS);
    EXPECT_NE(ReadText(Config() / "machine.reg").find("\"Read Register TO\"=dword:000003e8"), std::string::npos);
}

TEST_F(RegistryStoreTest, AHandEditedFileReadsBackAndKeepsItsComments)
{
    // Read once so that the store holds a parsed copy; the edit below must replace it.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, "Old", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    // Mixes spellings that a person or another editor may leave: a byte order mark, CRLF line
    // ends, the HKCU short root, a header with no root in lower case, spaces around "=", an
    // upper-case DWORD with three digits, a hex list continued on the next line, a name given
    // twice, and a key whose section is opened twice.
    WriteText(UserFile(), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
                          "; my notes\r\n"
                          "\r\n"
                          "[HKCU\\Software\\Tarnix\\Velmora]\r\n"
                          "\"WorkingDir\" = \"/data/velmora\"\r\n"
                          "\r\n"
                          "[software\\tarnix\\velmora\\systemsettings]\r\n"
                          "; keep the separator\r\n"
                          "\"CustomListSeparator\"=\";\"\r\n"
                          "\"LocaleId\"=DWORD:407\r\n"
                          "\"Blob\"=hex:01,02,\\\r\n"
                          "    03,04\r\n"
                          "@=\"root default\"\r\n"
                          "\"LocaleId\"=dword:00000409\r\n"
                          "[HKEY_CLASSES_ROOT\\.vml]\r\n"
                          "@=\"Velmora log\"\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora]\r\n"
                          "\"Service Pack\"=dword:00000002\r\n");
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora", "WorkingDir").data,
              Utf16Z("/data/velmora"));
    // Stands in the second section of this key, so a repeated header must add to the first
    // section's values and not replace them.
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora", "Service Pack").data,
              Bytes({2, 0, 0, 0}));
    // A semicolon within quotes is data and does not start a comment.
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "CustomListSeparator").data, Utf16Z(";"));
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "LocaleId").data,
              Bytes({9, 4, 0, 0})); // the later line wins
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "Blob").data, Bytes({1, 2, 3, 4}));
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "").data, Utf16Z("root default"));
    // The value set at the start is gone, which shows that the store noticed the changed file and
    // dropped its parsed copy.
    Get(RegistryHive::CurrentUser, kKey, "Old", ERROR_FILE_NOT_FOUND);
    // Sections under another root are carried along in the file but cannot be reached through this
    // hive.
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, ".vml"), ERROR_FILE_NOT_FOUND);

    // Adding a value rewrites the file, which puts the comments and the foreign section to the
    // test.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, "UseUTC", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    const std::string text = ReadText(UserFile());
    // Comments and foreign lines stay as they were. Values that could be read are written in the
    // store's own spelling, so "WorkingDir" loses the spaces around its "=".
    for (const char* kept :
         {"; my notes", "; keep the separator", "[HKEY_CLASSES_ROOT\\.vml]", "@=\"Velmora log\"",
          "\"UseUTC\"=dword:00000001", "\"WorkingDir\"=\"/data/velmora\""}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
    }
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "Blob").data, Bytes({1, 2, 3, 4}));
}

TEST_F(RegistryStoreTest, MalformedAndHugeLinesAreSkippedAndKept)
{
    const std::string huge(3 << 20, 'x'); // a text value above the value limit
    // Each bad line has one defect: digits that are not hex, nine digits where a dword has at most
    // eight, a missing closing quote, an unknown escape, too much data, no name, a header without
    // its "]", and a header with an empty path part. Good values stand before and after them, so
    // skipping a line must not end the reading.
    WriteText(UserFile(), "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\SystemSettings]\n"
                          "\"Good\"=dword:00000001\n"
                          "\"BadHex\"=hex:zz,01\n"
                          "\"BadDword\"=dword:123456789\n"
                          "\"Unterminated\"=\"abc\n"
                          "\"BadEscape\"=\"a\\qb\"\n"
                          "\"Huge\"=\"" +
                              huge +
                              "\"\n"
                              "garbage without a name\n"
                              "[Software\\Tarnix\\Velmora\\Broken\n"
                              "\"InBroken\"=dword:00000002\n"
                              "[Software\\\\Empty\\Name]\n"
                              "\"InEmpty\"=dword:00000003\n"
                              "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\SystemSettings]\n"
                              "\"Later\"=dword:00000004\n"
                              "\"Stray\"=hex:01,\\\n"
                              "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\Other]\n"
                              "\"InOther\"=dword:00000006\n");
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "Good").data, Bytes({1, 0, 0, 0}));
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "Later").data, Bytes({4, 0, 0, 0}));
    // A header ends a hex list left open by a stray "\".
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora\\Other", "InOther").data,
              Bytes({6, 0, 0, 0}));
    // InBroken and InEmpty are looked up under kKey, the last sound key before their headers. An
    // unreadable header must not let the values below it slip into the section above.
    for (const char* bad :
         {"Stray", "BadHex", "BadDword", "Unterminated", "BadEscape", "Huge", "InBroken", "InEmpty"}) {
        Get(RegistryHive::CurrentUser, kKey, bad, ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, "Software\\Tarnix\\Velmora\\Broken"),
              ERROR_FILE_NOT_FOUND);

    // A write keeps what it could not read, for the user to mend.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, kKey, "New", REG_DWORD, Bytes({5, 0, 0, 0})), ERROR_SUCCESS);
    // The broken header and the value under it are both checked, since either alone would lose its
    // meaning.
    const std::string text = ReadText(UserFile());
    for (const char* kept : {"\"BadHex\"=hex:zz,01", "garbage without a name",
                             "[Software\\Tarnix\\Velmora\\Broken", "\"InBroken\"=dword:00000002"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    }
    EXPECT_EQ(Get(RegistryHive::CurrentUser, kKey, "Good").data, Bytes({1, 0, 0, 0}));
}

TEST_F(RegistryStoreTest, AnOversizedFileIsNeitherReadNorOverwritten)
{
    // Needed here because the stream below does not create folders.
    std::filesystem::create_directories(Config());
    {
        std::ofstream(UserFile()) << "[HKEY_CURRENT_USER\\A]\n";
    }
    // One byte above the limit. The file still begins with a sound header, so its size is the
    // reason for the refusal.
    std::filesystem::resize_file(UserFile(), kRegistryMaxFileBytes + 1); // sparse: costs no disk
    RegistryValue value;
    EXPECT_EQ(RegistryStore::QueryValue(RegistryHive::CurrentUser, "A", "x", value), ERROR_REGISTRY_CORRUPT);
    // Writing is refused as well: a rewrite based on a file that was not read would lose all that
    // it holds.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "A", "x", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(std::filesystem::file_size(UserFile()), kRegistryMaxFileBytes + 1);
}

TEST_F(RegistryStoreTest, AFileOfTooManyLinesIsNeitherReadNorOverwritten)
{
    std::string text = "[HKEY_CURRENT_USER\\A]\n";
    // With the header this makes one line more than kRegistryMaxFileItems, and each value line is
    // sound by itself.
    for (size_t i = 0; i < kRegistryMaxFileItems; ++i) {
        text += "\"v" + std::to_string(i) + "\"=dword:1\n";
    }
    WriteText(UserFile(), text);
    RegistryValue value;
    // "v1" stands near the top of the file and is still not returned; the file is refused as a
    // whole, not read up to the limit.
    EXPECT_EQ(RegistryStore::QueryValue(RegistryHive::CurrentUser, "A", "v1", value), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "A", "x", REG_DWORD, Bytes({1, 0, 0, 0})),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadText(UserFile()), text);
}

TEST_F(RegistryStoreTest, AnUnreadableHiveReportsItsError)
{
    std::filesystem::create_directories(UserFile()); // a folder where the file should be
    RegistryValue value;
    // An unreadable file is reported as such and not as a missing value, so a caller can tell the
    // two apart.
    EXPECT_EQ(RegistryStore::QueryValue(RegistryHive::CurrentUser, kKey, "x", value), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, kKey), ERROR_ACCESS_DENIED);
    // Which error a write gives is left open here; it must only not report success.
    EXPECT_NE(Set(RegistryHive::CurrentUser, kKey, "x", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
    // The other hive is not affected.
    EXPECT_EQ(Set(RegistryHive::LocalMachine, kKey, "x", REG_DWORD, Bytes({1, 0, 0, 0})), ERROR_SUCCESS);
}

TEST_F(RegistryStoreTest, BadArgumentsAreRefused)
{
    const std::vector<uint8_t> one = Bytes({1, 0, 0, 0});
    // A doubled backslash leaves an empty path part, and so does a leading one in the next call.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "Software\\\\Tarnix", "x", REG_DWORD, one), ERROR_BAD_PATHNAME);
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "\\Software", "x", REG_DWORD, one), ERROR_BAD_PATHNAME);
    // A path part may have 255 characters. This one has 256, and the next call shows that the
    // limit itself is allowed.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, std::string(256, 'k'), "x", REG_DWORD, one),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Set(RegistryHive::CurrentUser, std::string(255, 'k'), "x", REG_DWORD, one), ERROR_SUCCESS);
    // A line break is refused in a value's name but accepted in its data, as the "a\nb" case of
    // the round-trip test shows.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "Key", "a\nb", REG_DWORD, one), ERROR_INVALID_PARAMETER);
    // The size limit is inclusive: one byte more is refused, while exactly kRegistryMaxValueBytes
    // is stored and read back in full.
    EXPECT_EQ(Set(RegistryHive::CurrentUser, "Key", "x", REG_BINARY,
                  std::vector<uint8_t>(kRegistryMaxValueBytes + 1)),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(
        Set(RegistryHive::CurrentUser, "Key", "x", REG_BINARY, std::vector<uint8_t>(kRegistryMaxValueBytes)),
        ERROR_SUCCESS);
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "Key", "x").data.size(), kRegistryMaxValueBytes);
    EXPECT_EQ(RegistryStore::DeleteValue(RegistryHive::CurrentUser, "Key", "missing"), ERROR_FILE_NOT_FOUND);
    // Removes the value stored as "x": deleting ignores case as reading does.
    EXPECT_EQ(RegistryStore::DeleteValue(RegistryHive::CurrentUser, "Key", "X"), ERROR_SUCCESS);
    Get(RegistryHive::CurrentUser, "Key", "x", ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryStore::OpenKey(RegistryHive::CurrentUser, "Key"), ERROR_SUCCESS); // the key stays
}

TEST_F(RegistryStoreTest, MachineDefaultsAreReadOnlyAndShadowedByTheWritableHive)
{
    const std::filesystem::path defaults = m_temp.Path() / "etc" / "machine.reg";
    WriteText(defaults, "[HKEY_LOCAL_MACHINE\\Software\\Tarnix\\ModbusComm]\n"
                        "\"Read Register TO\"=dword:000003e8\n"
                        "[HKEY_LOCAL_MACHINE\\Software\\Tarnix\\Velmora\\SystemSettings]\n"
                        "\"LocaleId\"=dword:00000407\n");
    ScopedEnvironment env("VELMORA_MACHINE_DEFAULTS", defaults.c_str());
    EXPECT_EQ(RegistryStore::MachineDefaultsFile(), defaults);
    const char* comm = "Software\\Tarnix\\ModbusComm";
    // Nothing has been written to the machine hive yet, so the value, 0x3e8 or 1000, comes from
    // the defaults file.
    EXPECT_EQ(Get(RegistryHive::LocalMachine, comm, "read register to").data, Bytes({0xe8, 3, 0, 0}));
    // The defaults stand behind the machine hive only; the same path in the user hive stays empty.
    Get(RegistryHive::CurrentUser, comm, "Read Register TO", ERROR_FILE_NOT_FOUND);

    // 0x320 or 800 goes into the writable file and from then on hides the default of 1000.
    ASSERT_EQ(Set(RegistryHive::LocalMachine, comm, "Read Register TO", REG_DWORD, Bytes({0x20, 3, 0, 0})),
              ERROR_SUCCESS);
    EXPECT_EQ(Get(RegistryHive::LocalMachine, comm, "Read Register TO").data, Bytes({0x20, 3, 0, 0}));
    EXPECT_NE(ReadText(defaults).find("dword:000003e8"), std::string::npos); // never written
    ASSERT_EQ(RegistryStore::CreateKey(RegistryHive::LocalMachine, "Software\\Tarnix\\Tools\\Editor"),
              ERROR_SUCCESS);
    std::vector<std::string> names;
    ASSERT_EQ(RegistryStore::GetSubKeyNames(RegistryHive::LocalMachine, "Software\\Tarnix", names),
              ERROR_SUCCESS);
    // The list joins both sources: Velmora is in the defaults only, Tools in the writable file
    // only, and ModbusComm in both but listed once.
    EXPECT_EQ(names, (std::vector<std::string>{"ModbusComm", "Tools", "Velmora"}));

    EXPECT_EQ(RegistryStore::DeleteValue(RegistryHive::LocalMachine, comm, "Read Register TO"),
              ERROR_SUCCESS);
    // Deleting takes away the writable value, and the default behind it shows through again.
    EXPECT_EQ(Get(RegistryHive::LocalMachine, comm, "Read Register TO").data, Bytes({0xe8, 3, 0, 0}));
    // The value can still be read but now exists in the defaults alone, which cannot be changed.
    // The answer is therefore access denied, not file not found.
    EXPECT_EQ(RegistryStore::DeleteValue(RegistryHive::LocalMachine, comm, "Read Register TO"),
              ERROR_ACCESS_DENIED);
}

TEST_F(RegistryStoreTest, MachineDefaultsAreFoundInTheXdgSystemFolders)
{
    ScopedEnvironment config("VELMORA_CONFIG_DIR", nullptr);
    // A list with colons between its entries, searched from left to right. The first entry is not
    // an absolute path and the other two folders hold no file yet.
    const std::string dirs =
        "relative:" + (m_temp.Path() / "a").string() + ":" + (m_temp.Path() / "b").string();
    ScopedEnvironment xdg("XDG_CONFIG_DIRS", dirs.c_str());
    EXPECT_TRUE(RegistryStore::MachineDefaultsFile().empty());
    WriteText(m_temp.Path() / "b" / "Tarnix" / "machine.reg", "");
    // Only the later folder has the file so far. An empty file is enough to be found, and the
    // changed answer shows that the search is made again on each call.
    EXPECT_EQ(RegistryStore::MachineDefaultsFile(), m_temp.Path() / "b" / "Tarnix" / "machine.reg");
    WriteText(m_temp.Path() / "a" / "Tarnix" / "machine.reg", "");
    // Once both folders have a file, the one earlier in the list wins.
    EXPECT_EQ(RegistryStore::MachineDefaultsFile(), m_temp.Path() / "a" / "Tarnix" / "machine.reg");
}

// Each writer puts its own values into the same key at the same moment; a write that started from a
// stale copy of the file would drop the other's values.
void WriteValues(const std::string& prefix, int count)
{
    // The number goes into both the name and the first data byte, so a value stored under the
    // wrong name would be noticed. Counts must stay below 256 to fit that byte.
    for (int i = 0; i < count; ++i) {
        const uint8_t n = static_cast<uint8_t>(i);
        // The result is not checked here, since this also runs in a forked child. A write that
        // failed shows up as a missing value in ExpectAllValues.
        RegistryStore::SetValue(RegistryHive::CurrentUser, kKey, prefix + std::to_string(i), REG_DWORD,
                                Bytes({n, 0, 0, 0}));
    }
}

void ExpectAllValues(const std::vector<std::string>& prefixes, int count)
{
    // Reads the values back in the test process, so after the fork test this also shows that the
    // store picks up what other processes wrote.
    for (const std::string& prefix : prefixes) {
        for (int i = 0; i < count; ++i) {
            RegistryValue value;
            ASSERT_EQ(
                RegistryStore::QueryValue(RegistryHive::CurrentUser, kKey, prefix + std::to_string(i), value),
                ERROR_SUCCESS)
                << prefix << i;
            EXPECT_EQ(value.data, Bytes({i, 0, 0, 0}));
        }
    }
}

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kCount = 40;
    // Serves as a starting gate. No byte is ever sent through it; the children wait for the end of
    // the stream.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (const char* prefix : {"ProcessA", "ProcessB"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child inherits the write end too. Were it left open here, the pipe would keep a
            // writer and the read below would never end.
            close(gate[1]);
            char c;
            // Both start when the parent closes the gate.
            while (read(gate[0], &c, 1) > 0) {
            }
            WriteValues(prefix, kCount);
            // Leaves without running destructors or going back into the test runner, so the child
            // neither tears down the fixture it shares with its parent nor runs further tests.
            _exit(0);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // Closing the last write end makes the reads of both children return 0, which lets them go at
    // about the same moment.
    close(gate[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child that crashed is told apart from one that ended normally; only the latter may
        // have written all its values.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectAllValues({"ProcessA", "ProcessB"}, kCount);
    // No temporary file of a write may be left behind in the configuration folder once both
    // writers are done.
    for (const auto& entry : std::filesystem::directory_iterator(Config())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST_F(RegistryStoreTest, TwoThreadsWritingAtOnceLoseNothing)
{
    constexpr int kCount = 30;
    // The same race within one process, where both writers share the store's static state. The
    // literal is turned into a string on the new thread, which is fine because literals last for
    // the whole run.
    std::thread a(WriteValues, "ThreadA", kCount);
    std::thread b(WriteValues, "ThreadB", kCount);
    a.join();
    b.join();
    ExpectAllValues({"ThreadA", "ThreadB"}, kCount);
}

// Records what the store reports of damaged files while installed.
class RecordingDamageReporter
{
public:
    // The callback holds this object's address, so the object must stay where it is for as long as
    // the callback is installed.
    RecordingDamageReporter()
    {
        SetRegistryDamageReporter([this](const std::filesystem::path& kept, const std::string& line) {
            reports.emplace_back(kept, line);
        });
    }
    // Installs an empty reporter, so that no later report reaches the destroyed object.
    ~RecordingDamageReporter() { SetRegistryDamageReporter({}); }

    // Pairs of the path of the kept copy and the text of the damaged line, in the order they were
    // reported.
    std::vector<std::pair<std::filesystem::path, std::string>> reports;
};

TEST_F(RegistryStoreTest, EachDamageIsKeptWholeBeforeItsFirstRewriteAndNoneReplacesAnother)
{
    RecordingDamageReporter reporter;
    // Ends inside a quoted text, with neither closing quote nor line end, like a file whose
    // writing was broken off.
    const std::string cut = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnix]\n"
                            "\"A\"=dword:00000001\n\"WorkingDir\"=\"/home/user/Velm";
    WriteText(UserFile(), cut);
    const std::filesystem::path kept = Config() / "user.reg.damaged";
    // Reading changes nothing.
    Get(RegistryHive::CurrentUser, "Software\\Tarnix", "A");
    EXPECT_FALSE(std::filesystem::exists(kept));

    // The first write after the damage. The copy must hold the old bytes as they were, so it has
    // to be made before the file is rewritten.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
    EXPECT_EQ(ReadText(kept), cut);
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].first, kept);
    // The report names the line that could not be read, not the whole file.
    EXPECT_EQ(reporter.reports[0].second, "\"WorkingDir\"=\"/home/user/Velm");

    // The same damage, still in the file, is not kept or reported again.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "C", REG_DWORD, Bytes({3, 0, 0, 0})), 0u);
    EXPECT_EQ(ReadText(kept), cut);
    EXPECT_EQ(reporter.reports.size(), 1u);

    // A newer damage is kept beside the first, which stays as it was.
    const std::string other = "[HKEY_CURRENT_USER\\Software\\Tarnix]\n\"A\"=dwo";
    // Replaces the file with another text, cut inside the word "dword", and so brings a second,
    // different damage.
    WriteText(UserFile(), other);
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
    EXPECT_EQ(ReadText(kept), cut);
    // The suffix counts up from the second copy on: damaged, then damaged-2, then damaged-3.
    const std::filesystem::path second = Config() / "user.reg.damaged-2";
    EXPECT_EQ(ReadText(second), other);
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[1].first, second);
    EXPECT_EQ(reporter.reports[1].second, "\"A\"=dwo");

    // The first damage coming back is kept again: the copy kept last has another.
    WriteText(UserFile(), cut);
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
    // This text is already in the first copy. Only the copy kept last counts for the comparison,
    // so a third is made with the same bytes.
    EXPECT_EQ(ReadText(Config() / "user.reg.damaged-3"), cut);
    EXPECT_EQ(ReadText(second), other);
    EXPECT_EQ(reporter.reports.size(), 3u);
}

// A file cut within its last value: a dword with fewer than its eight digits, or a byte list whose last
// byte has fewer than its two, is what is left of a larger value, not the value it reads as. Whole, the
// same line without its line end is a value. Whatever key the next write goes to, the file written then
// never holds the cut value as a whole one for the next start to read.
TEST_F(RegistryStoreTest, AValueCutAtTheFilesEndIsDamageAndIsNeverWrittenBackAsAValue)
{
    // The sound beginning shared by all cases. Baud shows that whatever happens to the last line,
    // the values before it survive.
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnix]\n"
                             "\"Baud\"=dword:00000005\n";
    // The last piece of the file and whether it counts as cut.
    struct Case
    {
        std::string last;
        bool damaged;
    };
    // "dword:0000" at the end of the file may be the start of 00000409, so reading it as 0 would
    // invent a value. With a line end after it the same text is complete and does read as 0. Eight
    // digits, or two for the last byte of a list, are complete even without a line end.
    const Case cases[] = {
        {"\"LocaleId\"=dword:0000", true},      {"\"LocaleId\"=dword:0", true},
        {"\"LocaleId\"=hex:01,0", true},        {"\"LocaleId\"=hex(7):61,00,\\\n  00,0", true},
        {"\"LocaleId\"=dword:00000409", false}, {"\"LocaleId\"=hex:01,02", false},
        {"\"LocaleId\"=dword:0000\n", false}, // a whole line, as a person may write it
    };
    // The first key is the one that holds the cut value, the second is another. The cut value must
    // not come back as a whole one in either case.
    for (const char* writtenKey : {"Software\\Tarnix", "Software\\Tarnix\\Velmora\\Comm"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.last + " then a write into " + writtenKey);
            // Copies kept for the previous case would otherwise still be there and make the check
            // for user.reg.damaged wrong.
            std::filesystem::remove_all(Config());
            RecordingDamageReporter reporter;
            WriteText(UserFile(), head + c.last);
            RegistryValue value;
            const uint32_t read =
                RegistryStore::QueryValue(RegistryHive::CurrentUser, "Software\\Tarnix", "LocaleId", value);
            // A cut value is treated as missing from the very first read, before anything is
            // written.
            EXPECT_EQ(read, c.damaged ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);

            ASSERT_EQ(Set(RegistryHive::CurrentUser, writtenKey, "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
            EXPECT_EQ(std::filesystem::exists(Config() / "user.reg.damaged"), c.damaged);
            EXPECT_EQ(reporter.reports.size(), c.damaged ? 1u : 0u);
            // What the next start reads.
            RegistryFile next;
            ASSERT_TRUE(RegistryFile::Parse(ReadText(UserFile()), RegistryHive::CurrentUser, next));
            // After the write the cut line is not carried along in the file; the kept copy is
            // where it can still be found.
            EXPECT_FALSE(next.HasUnreadableLines()) << ReadText(UserFile());
            // The parser expects folded names, and "BAUD" is given in its folded form directly.
            ASSERT_NE(next.FindValue(FoldName("Software\\Tarnix"), "BAUD"), nullptr);
            EXPECT_EQ(next.FindValue(FoldName("Software\\Tarnix"), "BAUD")->data, Bytes({5, 0, 0, 0}));
            EXPECT_EQ(next.FindValue(FoldName("Software\\Tarnix"), "LOCALEID") != nullptr, !c.damaged)
                << ReadText(UserFile());
            if (c.damaged) {
                // The damaged copy holds the cut value as it stood.
                EXPECT_EQ(ReadText(Config() / "user.reg.damaged"), head + c.last);
                EXPECT_EQ(Get(RegistryHive::CurrentUser, "Software\\Tarnix", "Baud").data,
                          Bytes({5, 0, 0, 0}));
            }
        }
    }
}

// Each changed header still looks like a header. Taken at face value it would put the section
// under another key or root without notice, so it has to count as damage. The third header is
// split into two literals because the "E" after \xD2 would be read as part of the escape.
TEST_F(RegistryStoreTest, AKeyHeaderWithOneByteChangedIsDamageNotAnotherKey)
{
    // One byte of "[HKEY_CURRENT_USER\Software\Tarnix\Velmora\Comm]" changed each.
    const std::string headers[] = {
        "[HKEY_CURRENT_USEQ\\Software\\Tarnix\\Velmora\\Comm]", // another root, by its look
        "[HKEZ_CURRENT_USER\\Software\\Tarnix\\Velmora\\Comm]", // a key without its root, by its look
        "[HKEY_CUR\xD2"
        "ENT_USER\\Software\\Tarnix\\Velmora\\Comm]",
        "[HKEY_CURRENT_USER\\Software\\Tarnix\\Velmora\\C\xEFmm]",
    };
    for (const std::string& header : headers) {
        // Each header starts from an empty folder, so its copy gets the plain name without a
        // number.
        std::filesystem::remove_all(Config());
        RecordingDamageReporter reporter;
        const std::string text =
            "Windows Registry Editor Version 5.00\n\n" + header + "\n\"Baud\"=dword:00000005\n";
        WriteText(UserFile(), text);
        ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})),
                  0u);
        EXPECT_EQ(ReadText(Config() / "user.reg.damaged"), text) << header;
        // One report for the whole section: the sound value line below the header does not count
        // as a second damage.
        ASSERT_EQ(reporter.reports.size(), 1u) << header;
        EXPECT_EQ(reporter.reports[0].second, header);
        // The damaged section stays in the file as it stood.
        EXPECT_NE(ReadText(UserFile()).find(header + "\n\"Baud\"=dword:00000005\n"), std::string::npos)
            << header;
    }
}

TEST_F(RegistryStoreTest, AValueThatIsNotUtf8IsWrittenBackAsItStoodUntilItIsSet)
{
    RecordingDamageReporter reporter;
    // The single byte FC is not valid UTF-8.
    const std::string latin1 = "\"Site\"=\"M\xFCller\"";
    WriteText(UserFile(), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnix]\n" +
                              latin1 + "\n");
    // For reading, the bad byte is replaced by U+FFFD, whose UTF-8 form is EF BF BD, and the rest
    // of the text stays usable.
    EXPECT_EQ(Get(RegistryHive::CurrentUser, "Software\\Tarnix", "Site").data, Utf16Z("M\xEF\xBF\xBDller"));

    // Writing another value rewrites the file. Site has to keep its original byte there, because
    // writing back the replacement character would lose it for good.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
    EXPECT_NE(ReadText(UserFile()).find("\n" + latin1 + "\n"), std::string::npos) << ReadText(UserFile());

    // Setting the value itself ends that: the new text takes the place of the old bytes.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "Site", REG_SZ, Utf16Z("Mueller")), 0u);
    EXPECT_EQ(ReadText(UserFile()).find("M\xFC"), std::string::npos);
    EXPECT_NE(ReadText(UserFile()).find("\"Site\"=\"Mueller\""), std::string::npos);
    // Text that is not UTF-8 is still read as a value, so it is not reported as damage.
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(RegistryStoreTest, SoundFilesWithCommentsAndOtherRootsAreNotDamaged)
{
    RecordingDamageReporter reporter;
    WriteText(UserFile(), "Windows Registry Editor Version 5.00\n; a note\n\n[HKEY_CLASSES_ROOT\\.vml]\n"
                          "@=\"log\"\n\n[HKEY_CURRENT_USER\\Software\\Tarnix]\n; another\n\"A\"=dword:00000001\n");
    // The write is essential to this test, since copies are made on a rewrite and reading alone
    // would never make one.
    ASSERT_EQ(Set(RegistryHive::CurrentUser, "Software\\Tarnix", "B", REG_DWORD, Bytes({2, 0, 0, 0})), 0u);
    EXPECT_FALSE(std::filesystem::exists(Config() / "user.reg.damaged"));
    EXPECT_TRUE(reporter.reports.empty());
}

} // namespace

TEST(RegistryFileText, CrOnlyLineEndsReadAsLines)
{
    RegistryFile file;
    // Uses a lone carriage return as line end throughout, including the one after the backslash
    // that continues the hex list.
    ASSERT_TRUE(RegistryFile::Parse("Windows Registry Editor Version 5.00\r\r"
                                    "[HKEY_CURRENT_USER\\Software\\Tarnix]\r"
                                    "\"A\"=dword:00000001\r"
                                    "\"Blob\"=hex:01,\\\r  02\r"
                                    "\"B\"=\"two\"\r",
                                    RegistryHive::CurrentUser, file));
    const std::string key = FoldName("Software\\Tarnix");
    const RegistryValue* a = file.FindValue(key, FoldName("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data, Bytes({1, 0, 0, 0}));
    const RegistryValue* blob = file.FindValue(key, FoldName("Blob"));
    ASSERT_NE(blob, nullptr);
    // Both bytes are there, so the continuation was joined across the carriage return.
    EXPECT_EQ(blob->data, Bytes({1, 2}));
    const RegistryValue* b = file.FindValue(key, FoldName("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, Utf16Z("two"));
}

// Checks that the written form is stable: once a text has been parsed and written, doing so again
// changes nothing. Otherwise a file could drift or grow with each write.
TEST(RegistryFileText, WritingALoadedHiveTwiceGivesTheSameBytes)
{
    // A mixture of line ends, comments in different places, foreign roots, stray backslashes,
    // unreadable lines and repeated sections, which are where the writer has to place kept lines.
    const char* const hives[] = {
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Tarnix]\r\n\"A\"=dword:1\r\n",
        "; notes first\n[Software\\Tarnix]\n\"Blob\"=hex:01,02,\\\n  03\n; trailing comment\n",
        "[HKEY_CLASSES_ROOT\\.vml]\n@=\"log\"\n\n\n[HKEY_CURRENT_USER\\Software\\Tarnix]\n\"B\"=\"x\"\n",
        "[Software\\Tarnix]\n\"Stray\"=hex:01,\\\n[Software\\Tarnix\\Other]\n\"C\"=dword:00000002\n",
        "[Software\\Tarnix]\n\"Raw\"=hex:zz,\\\n   continued\n[Software\\Tarnix]\n\"D\"=dword:3\n",
        "garbage\r\rmore garbage\r[Software\\Tarnix]\r\"E\"=\"e\"\r",
        "",
        "[Software\\Tarnix]\n   \"Indented\"=dword:00000001\n  ; indented comment\n",
        // A stray "\" before a blank line: the line after the blank one stays apart.
        "[Software\\Tarnix]\n\"Blob\"=hex:01,\\\n\n  02\n",
        "[Software\\Tarnix]\n\"Blob\"=hex:01,\\ \n\r   03,04\r\n@=\"x\"\n",
    };
    for (const char* text : hives) {
        RegistryFile first;
        ASSERT_TRUE(RegistryFile::Parse(text, RegistryHive::CurrentUser, first));
        // The reference is the first output, not the input, because the first pass may change
        // spellings, such as dword:1 to its eight digits.
        const std::string once = first.Serialise(RegistryHive::CurrentUser);
        RegistryFile second;
        ASSERT_TRUE(RegistryFile::Parse(once, RegistryHive::CurrentUser, second));
        EXPECT_EQ(second.Serialise(RegistryHive::CurrentUser), once) << text;
    }
}

TEST(RegistryFileText, AKeptLineEndingInABackslashNeverTakesInTheEntryAfterIt)
{
    // The second block of the key joins the first: its unreadable line then follows the kept "\" line.
    const std::string merged = "[Software\\Tarnix]\n\"Stray\"=hex:01,\\\n[Software\\Tarnix]\n  02\n";
    // Unlike a header following the backslash, which ends the list, the line "  02" would complete
    // it. Written directly below one another, the two would read as the bytes 01, 02.
    RegistryFile first;
    ASSERT_TRUE(RegistryFile::Parse(merged, RegistryHive::CurrentUser, first));
    const std::string once = first.Serialise(RegistryHive::CurrentUser);
    RegistryFile second;
    ASSERT_TRUE(RegistryFile::Parse(once, RegistryHive::CurrentUser, second));
    // Equal text on the second pass shows that the two kept lines were not joined while reading
    // the first output.
    EXPECT_EQ(second.Serialise(RegistryHive::CurrentUser), once);
    // Both lines stay as they were kept: the second does not make the first a readable value.
    EXPECT_EQ(second.FindValue(FoldName("Software\\Tarnix"), FoldName("Stray")), nullptr);

    // A value written after such a line reads back.
    RegistryFile file;
    ASSERT_TRUE(RegistryFile::Parse("[Software\\Tarnix]\n\"Stray\"=hex:01,\\\n", RegistryHive::CurrentUser, file));
    // SetValue takes the names as they are to be spelt, while FindValue below needs them folded.
    ASSERT_TRUE(file.SetValue("Software\\Tarnix", "New", RegistryValue{REG_DWORD, {7, 0, 0, 0}}));
    RegistryFile reread;
    ASSERT_TRUE(RegistryFile::Parse(file.Serialise(RegistryHive::CurrentUser), RegistryHive::CurrentUser, reread));
    // Had the open list taken in the line after it, New would be missing here.
    const RegistryValue* added = reread.FindValue(FoldName("Software\\Tarnix"), FoldName("New"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->data, Bytes({7, 0, 0, 0}));
}

TEST(RegistryFileText, EveryLeadingByteOrderMarkIsAMark)
{
    // Plain ASCII, so that the loop below can turn it into UTF-16 by itself.
    const std::string body = "[HKEY_CURRENT_USER\\Software\\Tarnix]\r\n\"WorkingDir\"=\"/data\"\r\n";
    std::string utf16;
    // Puts a zero byte after each character, which is UTF-16 little-endian for ASCII text.
    for (const char c : body) {
        utf16 += c;
        utf16 += '\0';
    }
    // In the first and last case a UTF-16 mark stands before text of single bytes, so a mark that
    // follows a UTF-8 one must be dropped without changing how the rest is decoded. With two
    // UTF-16 marks the text really is UTF-16.
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8 then UTF-16", "\xEF\xBB\xBF\xFF\xFE" + body},
        {"UTF-8 twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + body},
        {"UTF-16 twice", std::string("\xFF\xFE\xFF\xFE", 4) + utf16},
        // Blank lines are not written back: the mark would then lead the file.
        {"after a blank line", "\r\n\xEF\xBB\xBF\xFF\xFE" + body},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        RegistryFile file;
        ASSERT_TRUE(RegistryFile::Parse(text, RegistryHive::CurrentUser, file));
        const RegistryValue* value = file.FindValue(FoldName("Software\\Tarnix"), FoldName("WorkingDir"));
        // A mark left in the text would become part of the first header, and the value would not
        // be found under its key.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->data, Utf16Z("/data"));
        // What is written reads back to the same value and the same text.
        const std::string once = file.Serialise(RegistryHive::CurrentUser);
        RegistryFile again;
        ASSERT_TRUE(RegistryFile::Parse(once, RegistryHive::CurrentUser, again));
        const RegistryValue* reread = again.FindValue(FoldName("Software\\Tarnix"), FoldName("WorkingDir"));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->data, Utf16Z("/data"));
        // Stable text on the second pass shows that no mark was kept as a line of its own and
        // written out again.
        EXPECT_EQ(again.Serialise(RegistryHive::CurrentUser), once);
    }
}
