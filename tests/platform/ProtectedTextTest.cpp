/*
 * Seals short texts and opens them again with a key file kept in a temporary configuration folder.
 * The environment variable set by the fixture decides which key is used, so pointing it at another
 * folder stands for another user. Opening has three outcomes: opened, sealed with another key or
 * damaged, and not sealed at all.
 */
#include "platform/ProtectedText.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ProtectedTextTest : public ::testing::Test
{
protected:
    // Must stay declared before m_config, whose initialiser uses its path; members are built in
    // declaration order.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
};

TEST_F(ProtectedTextTest, SealedTextOpensForTheSameUser)
{
    std::string stored;
    ASSERT_TRUE(platform::ProtectText("secret", stored));
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    std::string again;
    ASSERT_TRUE(platform::ProtectText("secret", again));
    EXPECT_NE(stored, again); // a fresh nonce each time

    std::string plain;
    EXPECT_EQ(platform::UnprotectText(stored, plain), platform::UnprotectResult::Opened);
    EXPECT_EQ(plain, "secret");
}

TEST_F(ProtectedTextTest, KeyFileIsPrivate)
{
    std::string stored;
    ASSERT_TRUE(platform::ProtectText("x", stored));
    struct stat info
    {
    };
    ASSERT_EQ(::stat((m_temp.Path() / "config" / "protect.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // A key file someone widened is narrowed again on use.
    ::chmod((m_temp.Path() / "config" / "protect.key").c_str(), 0644);
    std::string plain;
    EXPECT_EQ(platform::UnprotectText(stored, plain), platform::UnprotectResult::Opened);
    ASSERT_EQ(::stat((m_temp.Path() / "config" / "protect.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProtectedTextTest, AnotherKeyOrDamageCannotOpenIt)
{
    std::string stored;
    ASSERT_TRUE(platform::ProtectText("secret", stored));
    // Filled beforehand to show that a failed opening empties the output instead of leaving old
    // text in it.
    std::string plain = "left over";
    {
        TempDir other;
        ScopedEnvironment otherConfig("VELMORA_CONFIG_DIR", other.Path().string());
        EXPECT_EQ(platform::UnprotectText(stored, plain), platform::UnprotectResult::NotOurs);
        EXPECT_TRUE(plain.empty());
    }
    std::string damaged = stored;
    // The replacement differs from the old character in either case: an 'A' becomes 'B', anything
    // else becomes 'A'.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(platform::UnprotectText(damaged, plain), platform::UnprotectResult::NotOurs);
}

TEST_F(ProtectedTextTest, OtherTextIsNotProtected)
{
    // Text without the sealed form is handed back unchanged, including the empty string and the
    // bare four characters "VMP1".
    for (const char* text : {"plain password", "c2VjcmV0", "", "VMP1"}) {
        std::string plain;
        EXPECT_EQ(platform::UnprotectText(text, plain), platform::UnprotectResult::NotProtected) << text;
        EXPECT_EQ(plain, text);
    }
}

} // namespace
