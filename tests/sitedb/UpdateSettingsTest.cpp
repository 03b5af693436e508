#include "sitedb/UpdateSettings.h"

#include "foundation/CRegistryKey.h"

#include <gtest/gtest.h>

namespace {

class UpdateSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { RemoveKeys(); }
    void TearDown() override { RemoveKeys(); }

    static void RemoveKeys()
    {
        for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            CRegistryKey key;
            if (key.Open(root, kUpdateSettingsKey, KEY_ALL_ACCESS) == ERROR_SUCCESS) {
                for (const char16_t* name : {u"WebUpdateServer", u"WebUpdateFileName", u"WebUpdateDirectory",
                                             u"WebUpdatePassword"}) {
                    key.DeleteValue(name);
                }
            }
        }
    }

    static void Write(RegistryRoot root, const char16_t* name, const char16_t* value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(root, kUpdateSettingsKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(name, value), ERROR_SUCCESS);
    }
};

TEST_F(UpdateSettingsTest, DefaultsWithoutValues)
{
    EXPECT_EQ(GetWebUpdateServer(), CWideString(u"updates.tarnix.example"));
    EXPECT_EQ(GetWebUpdateFileName(), CWideString(u"TarnixFTPSiteMap.txt"));
    EXPECT_EQ(GetWebUpdateDirectory(), CWideString(u"Software"));
    EXPECT_EQ(GetWebUpdatePassword(), CWideString(u"Bol-Kern Tramsile Obverak"));
}

TEST_F(UpdateSettingsTest, ServerAndPasswordPreferTheUserThenTheMachine)
{
    Write(HKEY_LOCAL_MACHINE, u"WebUpdateServer", u"machine.example");
    Write(HKEY_LOCAL_MACHINE, u"WebUpdatePassword", u"machine secret");
    EXPECT_EQ(GetWebUpdateServer(), CWideString(u"machine.example"));
    EXPECT_EQ(GetWebUpdatePassword(), CWideString(u"machine secret"));
    Write(HKEY_CURRENT_USER, u"WebUpdateServer", u"user.example:2121");
    EXPECT_EQ(GetWebUpdateServer(), CWideString(u"user.example:2121"));
}

TEST_F(UpdateSettingsTest, FolderAndListNameComeFromTheMachineOnly)
{
    Write(HKEY_CURRENT_USER, u"WebUpdateFileName", u"user.txt");
    Write(HKEY_CURRENT_USER, u"WebUpdateDirectory", u"User");
    EXPECT_EQ(GetWebUpdateFileName(), CWideString(u"TarnixFTPSiteMap.txt"));
    EXPECT_EQ(GetWebUpdateDirectory(), CWideString(u"Software"));
    Write(HKEY_LOCAL_MACHINE, u"WebUpdateFileName", u"other.txt");
    Write(HKEY_LOCAL_MACHINE, u"WebUpdateDirectory", u"");
    EXPECT_EQ(GetWebUpdateFileName(), CWideString(u"other.txt"));
    EXPECT_TRUE(GetWebUpdateDirectory().IsEmpty());
}

} // namespace
