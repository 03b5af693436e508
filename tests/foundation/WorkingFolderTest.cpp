/*
 * Checks how the working folder is chosen and how its subfolders are made, with real folders and
 * registry files under a temporary directory. The fixture points the configuration and HOME there,
 * tests write WorkingDir into a hive, and later lookups follow the new value. The user hive comes
 * before the machine hive, and the default folder under Documents is last. The folder functions
 * return 0 on success and hand the path back through their argument.
 */
#include "foundation/WorkingFolder.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

class WorkingFolderTest : public ::testing::Test
{
protected:
    fs::path Home() const { return m_temp.Path() / "home"; }
    fs::path DefaultFolder() const { return Home() / "Documents" / "Velmora Data"; }

    // An ASSERT in a helper ends the helper, not the calling test, which would go on with the old
    // value.
    void SetWorkingDir(RegistryRoot root, const fs::path& path)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(root, kVelmoraKeyPath), ERROR_SUCCESS);
        ASSERT_EQ(key.SetStringValue(u"WorkingDir", CWideString::FromUtf8(path.string()).GetBuffer()),
                  ERROR_SUCCESS);
    }

    // Has to stay the first member: initialisers below call Path() on it, and as members are
    // destroyed in reverse order, it outlives the environment settings.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").c_str()};
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_home{"HOME", (m_temp.Path() / "home").c_str()};
    ScopedEnvironment m_xdg{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(WorkingFolderTest, TheDefaultFolderIsCreatedInTheDocuments)
{
    fs::path folder;
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, DefaultFolder());
    EXPECT_TRUE(fs::is_directory(DefaultFolder()));
}

TEST_F(WorkingFolderTest, WorkingDirNamesTheFolderWhenItExists)
{
    const fs::path user = m_temp.Path() / "user data";
    const fs::path machine = m_temp.Path() / "machine data";
    fs::create_directories(user);
    fs::create_directories(machine);
    fs::path folder;

    SetWorkingDir(HKEY_LOCAL_MACHINE, machine);
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, machine);
    SetWorkingDir(HKEY_CURRENT_USER, user);
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, user);

    // A folder that is gone is ignored, not created: the next hive, then the default.
    fs::remove(user);
    // WorkingDir still names the removed folder in the registry; whether it exists is checked
    // again at this lookup.
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, machine);
    fs::remove(machine);
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, DefaultFolder());
    EXPECT_FALSE(fs::exists(user));
    EXPECT_FALSE(fs::exists(machine));

    // Relative and foreign paths name no folder here.
    fs::create_directories(m_temp.Path() / "relative");
    // Both hives get an unusable value, so that neither can stand in for the other; a drive-letter
    // path is not absolute on a POSIX system.
    SetWorkingDir(HKEY_CURRENT_USER, "relative");
    SetWorkingDir(HKEY_LOCAL_MACHINE, "C:\\Users\\Me\\Documents\\Velmora Data");
    ASSERT_EQ(GetWorkingDirectory(folder), 0u);
    EXPECT_EQ(folder, DefaultFolder());
}

TEST_F(WorkingFolderTest, SetWorkingDirectoryWritesBothHives)
{
    ASSERT_EQ(SetWorkingDirectory(u"/srv/velmora"), ERROR_SUCCESS);
    for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        CRegistryKey key;
        CWideString text;
        ASSERT_EQ(key.Open(root, kVelmoraKeyPath, KEY_READ), ERROR_SUCCESS);
        ASSERT_EQ(key.QueryStringValue(u"WorkingDir", text), ERROR_SUCCESS);
        EXPECT_EQ(text, u"/srv/velmora");
    }
    // A null path stores an empty text; the value itself stays, since reading it still succeeds.
    ASSERT_EQ(SetWorkingDirectory(nullptr), ERROR_SUCCESS);
    CRegistryKey key;
    CWideString text;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kVelmoraKeyPath, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryStringValue(u"WorkingDir", text), ERROR_SUCCESS);
    EXPECT_TRUE(text.IsEmpty());

    // The user hive failing is what the caller hears, even though the machine hive took the value.
    fs::remove(m_temp.Path() / "config" / "user.reg");
    // A folder in the file's place blocks writing even for root, which permissions would not.
    fs::create_directories(m_temp.Path() / "config" / "user.reg");
    EXPECT_NE(SetWorkingDirectory(u"/srv/other"), ERROR_SUCCESS);
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kVelmoraKeyPath, KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(key.QueryStringValue(u"WorkingDir", text), ERROR_SUCCESS);
    EXPECT_EQ(text, u"/srv/other");
}

struct SubFolderCase
{
    uint32_t (*function)(fs::path&);
    const char* path;
};

const SubFolderCase kSubFolders[] = {
    {GetCabsFolder, "CABs"},
    {GetConfigurationFolder, "Configuration"},
    {GetSiteImagesFolder, "Configuration/Site Images"},
    {GetExportedDataFolder, "Exported Data"},
    {GetFirmwareFolder, "Firmware"},
    {GetManualsFolder, "Manuals"},
    {GetSiteDataFolder, "Site Data"},
    {GetArchiveFolder, "Site Data/Archive"},
    {GetCalReportsFolder, "CalReports"},
    {GetTranslateFolder, "Translate"},
};

TEST_F(WorkingFolderTest, SubFoldersAreCreatedOnFirstUse)
{
    const fs::path root = m_temp.Path() / "data";
    fs::create_directories(root);
    SetWorkingDir(HKEY_CURRENT_USER, root);
    for (const SubFolderCase& c : kSubFolders) {
        fs::path folder;
        // The first call creates the folder, the second has to accept the one that exists.
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(c.function(folder), 0u) << c.path;
            EXPECT_EQ(folder, root / c.path);
            EXPECT_TRUE(fs::is_directory(folder)) << c.path;
        }
    }
}

TEST_F(WorkingFolderTest, AFolderThatCannotBeCreatedIsReported)
{
    const fs::path root = m_temp.Path() / "data";
    fs::create_directories(root);
    SetWorkingDir(HKEY_CURRENT_USER, root);
    // Each temporary stream closes its file at the end of the statement, so both are in place
    // before the first call.
    std::ofstream(root / "Site Data") << "a file in the way";
    std::ofstream(root / "Configuration") << "another";

    fs::path folder;
    const uint32_t result = GetSiteDataFolder(folder);
    // The result has the HRESULT form for a system error; its low half is the error code, which is
    // left open here.
    EXPECT_EQ(result & 0xFFFF0000u, 0x80070000u);
    EXPECT_EQ(folder, root / "Site Data"); // where it should have been, for the message
    EXPECT_NE(GetArchiveFolder(folder), 0u);
    EXPECT_EQ(folder, root / "Site Data" / "Archive");
    EXPECT_NE(GetConfigurationFolder(folder), 0u);
    EXPECT_NE(GetSiteImagesFolder(folder), 0u);
    EXPECT_FALSE(fs::exists(root / "Configuration" / "Site Images"));
    EXPECT_EQ(GetFirmwareFolder(folder), 0u);

    // The default working folder itself blocked.
    SetWorkingDir(HKEY_CURRENT_USER, "");
    // Without this the stream below would fail silently and Documents could be created as a folder
    // after all.
    fs::create_directories(Home());
    std::ofstream(Home() / "Documents") << "not a folder";
    EXPECT_NE(GetWorkingDirectory(folder), 0u);
    EXPECT_NE(GetCabsFolder(folder), 0u);
}

} // namespace
