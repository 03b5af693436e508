#include "sitedb/UpdatePackageList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class UpdatePackageListTest : public ::testing::Test
{
protected:
    // Writes the list and reads it back.
    bool Load(const std::string& text)
    {
        const auto path = m_dir.Path() / "TarnixFTPSiteMap.txt";
        std::ofstream(path, std::ios::binary) << text;
        m_path = CWideString::FromUtf8(path.string());
        return LoadPackageList(m_path, m_apps, m_firmware);
    }

    TempDir m_dir;
    CWideString m_path;
    CDynArray<AppPackageInfo_s> m_apps;
    CDynArray<FirmwarePackageInfo_s> m_firmware;
};

std::string Utf8(const CWideString& text)
{
    return text.ToUtf8();
}

TEST_F(UpdatePackageListTest, ReadsOneApplicationAndOneFirmwareLine)
{
    ASSERT_TRUE(Load("[CDE Version] 2\r\n"
                     "[CDE Begin]\r\n"
                     "  [AppName] Velmora 5\r\n"
                     "[AppId] 10\r\n"
                     "[Package Ver] 5.2.0.1\r\n"
                     "[Package FileName] velmora-5.2.0.1.deb\r\n"
                     "[Package Dir] Software\\Velmora\r\n"
                     "[Package SHA256] 00ff\r\n"
                     "[CDE End]\r\n"
                     "[Firmware Begin]\r\n"
                     "1, 2, 3, 4, level.fw\r\n"
                     "[Firmware End]\r\n"));
    ASSERT_EQ(m_apps.GetCount(), 1u);
    const AppPackageInfo_s& app = m_apps[0];
    EXPECT_EQ(Utf8(app.appName), "Velmora 5");
    EXPECT_EQ(app.appId, 10);
    EXPECT_EQ(Utf8(app.packageVersion), "5.2.0.1");
    EXPECT_EQ(Utf8(app.packageFolder), "Software\\Velmora");
    EXPECT_EQ(Utf8(app.remotePath), "Software\\Velmora/velmora-5.2.0.1.deb");
    EXPECT_EQ(Utf8(app.packageSha256), "00ff");
    EXPECT_EQ(app.listPath, m_path);
    EXPECT_EQ(app.minOsMajor, -1);
    EXPECT_EQ(app.pdaApp, 0);
    ASSERT_EQ(m_firmware.GetCount(), 1u);
    EXPECT_EQ(m_firmware[0].firmware[0], 1);
    EXPECT_EQ(m_firmware[0].firmware[3], 4);
    EXPECT_EQ(Utf8(m_firmware[0].fileName), "level.fw");
}

TEST_F(UpdatePackageListTest, AMissingFileIsFalse)
{
    m_path = CWideString::FromUtf8((m_dir.Path() / "none.txt").string());
    EXPECT_FALSE(LoadPackageList(m_path, m_apps, m_firmware));
}

TEST_F(UpdatePackageListTest, AReadListReplacesBothListsAndAMissingOneKeepsThem)
{
    const std::string list = "[CDE Version] 1\n[CDE Begin]\n[AppId] 10\n[CDE End]\n"
                             "[Firmware Begin]\n1,2,3,4,a\n[Firmware End]\n";
    ASSERT_TRUE(Load(list));
    ASSERT_TRUE(Load(list));
    EXPECT_EQ(m_apps.GetCount(), 1u);
    EXPECT_EQ(m_firmware.GetCount(), 1u);
    for (const CWideString& missing : {CWideString(), CWideString::FromUtf8((m_dir.Path() / "none.txt").string())}) {
        EXPECT_FALSE(LoadPackageList(missing, m_apps, m_firmware));
        EXPECT_EQ(m_apps.GetCount(), 1u);
        EXPECT_EQ(m_firmware.GetCount(), 1u);
    }
}

struct ListCase
{
    const char* name;
    const char* text;
    uint32_t apps;
    uint32_t firmware;
};

class UpdatePackageListCases : public UpdatePackageListTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(UpdatePackageListCases, CountsEntries)
{
    ASSERT_TRUE(Load(GetParam().text));
    EXPECT_EQ(m_apps.GetCount(), GetParam().apps);
    EXPECT_EQ(m_firmware.GetCount(), GetParam().firmware);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UpdatePackageListCases,
    ::testing::Values(
        ListCase{"NoVersionIgnoresAll", "[CDE Begin]\n[AppId] 10\n[CDE End]\n", 0, 0},
        ListCase{"Version65535IgnoresAll", "[CDE Version] 65535\n[CDE Begin]\n[CDE End]\n", 0, 0},
        ListCase{"VersionLowBitsOf65536Count", "[CDE Version] 65536\n[CDE Begin]\n[CDE End]\n", 1, 0},
        ListCase{"MarkersAreCaseSensitive", "[CDE Version] 1\n[cde begin]\n[CDE End]\n", 0, 0},
        ListCase{"UnclosedBlockDropped", "[CDE Version] 1\n[CDE Begin]\n[AppId] 3\n", 0, 0},
        ListCase{"EndAnywhereInLineCloses", "[CDE Version] 1\n[CDE Begin]\nx [CDE End] y", 1, 0},
        ListCase{"BlocksDoNotNest", "[CDE Version] 1\n[CDE Begin]\n[CDE Begin]\n[CDE End]\n[CDE End]\n", 1,
                 0},
        ListCase{"OnlyLastFirmwareBlock",
                 "[CDE Version] 1\n[Firmware Begin]\n1,2,3,4,a\n1,2,3,4,b\n[Firmware End]\n"
                 "[Firmware Begin]\n5,6,7,8,c\n[Firmware End]\n",
                 0, 1},
        ListCase{"FourFieldsEndFirmwareBlock",
                 "[CDE Version] 1\n[Firmware Begin]\n1,2,3,4,a\n1,2,3,4\n1,2,3,4,b\n[Firmware End]\n", 0, 1},
        ListCase{"SixFieldsEndFirmwareBlock", "[CDE Version] 1\n[Firmware Begin]\n1,2,3,4,a,b\n", 0, 0},
        ListCase{"FinalCommaIsNoField", "[CDE Version] 1\n[Firmware Begin]\n1,2,3,4,a,\n", 0, 1},
        ListCase{"EmptyFieldBetweenCommasCounts", "[CDE Version] 1\n[Firmware Begin]\n1,,3,4,a\n", 0, 1},
        ListCase{"FirmwareEndsAtEndOfFile", "[CDE Version] 1\n[Firmware Begin]\n1,2,3,4,a", 0, 1},
        ListCase{"BlankLinesSkipped", "\n\t\n[CDE Version] 1\n\n[CDE Begin]\n\n[CDE End]\n", 1, 0}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST_F(UpdatePackageListTest, LaterKeyWinsAndNumbersKeepLowBits)
{
    ASSERT_TRUE(Load("[CDE Version] 1\n[CDE Begin]\n[AppId] 3\n[AppId] 65546\n[OSType] -1\n"
                     "[Min OS Major Ver] 99999999999\n[Max OS Minor Ver] 7abc\n[LangId] x\n"
                     "[Unknown] 4\n[CDE End]\n"));
    ASSERT_EQ(m_apps.GetCount(), 1u);
    EXPECT_EQ(m_apps[0].appId, 10);
    EXPECT_EQ(m_apps[0].osType, 65535);
    EXPECT_EQ(m_apps[0].minOsMajor, INT32_MAX);
    EXPECT_EQ(m_apps[0].maxOsMinor, 7);
    EXPECT_EQ(m_apps[0].langId, 0);
}

TEST_F(UpdatePackageListTest, AnEmptyFolderTakesTheListsFolder)
{
    ASSERT_TRUE(Load("[CDE Version] 1\n[CDE Begin]\n[Package FileName] setup.deb\n[CDE End]\n"));
    ASSERT_EQ(m_apps.GetCount(), 1u);
    EXPECT_EQ(Utf8(m_apps[0].packageFolder), m_dir.Path().string());
    EXPECT_EQ(Utf8(m_apps[0].remotePath), "setup.deb");
}

TEST(PackageListNumber, ReadsLikeA32BitStrtol)
{
    EXPECT_EQ(ParsePackageListNumber(u"  -12x"), -12);
    EXPECT_EQ(ParsePackageListNumber(u"+7"), 7);
    EXPECT_EQ(ParsePackageListNumber(u""), 0);
    EXPECT_EQ(ParsePackageListNumber(u"-"), 0);
    EXPECT_EQ(ParsePackageListNumber(u"-99999999999"), INT32_MIN);
}

} // namespace
