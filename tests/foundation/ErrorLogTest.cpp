/*
 * Checks the text file that AppendErrorLog writes: its place, the form of a line, writers on two
 * threads, and what the registry store reports there when its settings file cannot be used. The
 * fixture points the state folder at a temporary directory and installs fixed date and time
 * patterns; both must be in force before the first entry is appended. The tests then call the
 * logging function or CRegistryKey and read the file back through ReadLines.
 */
#include "foundation/CRegistryKey.h"
#include "foundation/ErrorLog.h"
#include "foundation/UserLocale.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The error log in a fresh state folder, with fixed locale formats.
class ErrorLog : public testing::Test
{
protected:
    void SetUp() override
    {
        // The copy is taken before the replacement, so TearDown can put back what was installed.
        m_savedLocale = *GetUserLocale();
        UserLocaleInfo iso;
        iso.shortDatePattern = u"yyyy-MM-dd";
        iso.timePattern = u"HH:mm:ss";
        SetUserLocale(iso);
    }
    void TearDown() override { SetUserLocale(m_savedLocale); }

    std::filesystem::path LogFile() const { return m_dir.Path() / "Velmora" / "ErrorLog.txt"; }

    // Must stay above m_state: members are built in this order, and m_state's initializer reads
    // this directory's path.
    TempDir m_dir;
    ScopedEnvironment m_state{"XDG_STATE_HOME", m_dir.Path().string()};

private:
    UserLocaleInfo m_savedLocale;
};

} // namespace

TEST_F(ErrorLog, OneLinePerEntryWithTheUtcDateAndTime)
{
    EXPECT_EQ(GetErrorLogPath().ToUtf8(), LogFile().string());
    AppendErrorLog(u"Failed to load log file: Invalid log file header format.");
    AppendErrorLog(CWideString(u"WSAStartup failed \u00E9"));
    // The cast picks the pointer overload. Neither the null pointer nor the empty string yields a
    // line, so four calls leave two lines.
    AppendErrorLog(static_cast<const char16_t*>(nullptr));
    AppendErrorLog(CWideString());

    const std::vector<std::string> lines = ReadLines(LogFile());
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}: )");
    EXPECT_TRUE(std::regex_search(lines[0], stamp)) << lines[0];
    // The stamp takes 21 characters: 10 for the date, a space, 8 for the time, then a colon and a
    // space.
    EXPECT_EQ(lines[0].substr(21), "Failed to load log file: Invalid log file header format.");
    EXPECT_EQ(lines[1].substr(21), "WSAStartup failed \xC3\xA9");
}

TEST_F(ErrorLog, ConcurrentWritersAppendWholeLines)
{
    constexpr int kPerThread = 200;
    const std::string longText(300, 'x');
    auto writer = [&](char tag) {
        for (int i = 0; i < kPerThread; ++i) {
            AppendErrorLog(CWideString::FromUtf8(std::string(1, tag) + longText + std::string(1, tag)));
        }
    };
    std::thread first(writer, 'A');
    std::thread second(writer, 'B');
    first.join();
    second.join();

    const std::vector<std::string> lines = ReadLines(LogFile());
    ASSERT_EQ(lines.size(), 2u * kPerThread);
    int a = 0, b = 0;
    for (const std::string& line : lines) {
        // 21 for the stamp, 300 for the filler and 2 for the tags make 323. Interleaved writes
        // would show as a wrong length or as different tags at the two ends.
        ASSERT_EQ(line.size(), 21 + longText.size() + 2) << line;
        const std::string text = line.substr(21);
        ASSERT_EQ(text.front(), text.back());
        (text.front() == 'A' ? a : b)++;
    }
    EXPECT_EQ(a, kPerThread);
    EXPECT_EQ(b, kPerThread);
}

TEST_F(ErrorLog, AnUnwritableFolderLosesTheEntryQuietly)
{
    // The temporary stream closes at the end of the statement, so a regular file already holds the
    // folder's name when the entry is appended.
    std::ofstream(m_dir.Path() / "Velmora") << "a file where the folder belongs";
    AppendErrorLog(u"lost");
    EXPECT_FALSE(std::filesystem::is_directory(m_dir.Path() / "Velmora"));
}

TEST_F(ErrorLog, ADamagedSettingsFileIsNamedOnceBeforeItIsRewritten)
{
    const std::filesystem::path config = m_dir.Path() / "config";
    ScopedEnvironment configFolder{"VELMORA_CONFIG_DIR", config.string()};
    std::filesystem::create_directories(config);
    // The content breaks off inside a quoted value, before its closing quote.
    std::ofstream(config / "user.reg", std::ios::binary)
        << "[HKEY_CURRENT_USER\\Software\\Tarnix]\n\"WorkingDir\"=\"/home/user/Vel";
    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Tarnix"), 0u);
    ASSERT_EQ(key.SetDWORDValue(u"A", 1), 0u);
    ASSERT_EQ(key.SetDWORDValue(u"B", 2), 0u);

    EXPECT_TRUE(std::filesystem::exists(config / "user.reg.damaged"));
    const std::vector<std::string> lines = ReadLines(LogFile());
    // Two values were set, yet there is one entry; it names the copy set aside and quotes the text
    // where the file broke off.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((config / "user.reg.damaged").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("\"WorkingDir\"=\"/home/user/Vel"), std::string::npos) << lines[0];
}

TEST_F(ErrorLog, ASettingsFileTooLargeToReadIsNamedOnce)
{
    const std::filesystem::path config = m_dir.Path() / "config";
    ScopedEnvironment configFolder{"VELMORA_CONFIG_DIR", config.string()};
    std::filesystem::create_directories(config);
    {
        std::ofstream big(config / "user.reg", std::ios::binary);
        big << "[HKEY_CURRENT_USER\\Software\\Tarnix]\n";
    }
    // 90 MB, most of it a hole: the store refuses it by its size.
    std::filesystem::resize_file(config / "user.reg", 90u << 20);
    CRegistryKey key;
    uint32_t value = 0;
    EXPECT_NE(key.Create(HKEY_CURRENT_USER, u"Software\\Tarnix"), 0u);
    EXPECT_NE(key.Open(HKEY_CURRENT_USER, u"Software\\Tarnix"), 0u);
    (void)key.QueryDWORDValue(u"A", value);

    const std::vector<std::string> lines = ReadLines(LogFile());
    // Three calls met the oversized file, but it is reported once. The size in the entry is 90 *
    // 1048576 = 94371840 bytes.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find((config / "user.reg").string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::to_string(90u << 20) + " bytes"), std::string::npos) << lines[0];
    EXPECT_EQ(std::filesystem::file_size(config / "user.reg"), 90u << 20);
}
