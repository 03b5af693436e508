#include "ConnectedUtilitiesSupport.h"

#include "services/FirmwareFiles.h"

namespace fs = std::filesystem;

namespace {

void WriteImage(const fs::path& path, const std::string& header)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << header << "\r\n:10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";
}

std::vector<std::pair<std::string, uint32_t>> Entries(const FirmwareFileList& list)
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (const auto& entry : list) {
        entries.emplace_back(entry->fileName.ToUtf8(), entry->firmwareVersion);
    }
    return entries;
}

TEST(FirmwareImageHeader, FieldsAndTheirConditions)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {":0C0000F0000100CA00000005", true},  {":0C0000F0000100ca00000005", true},
        {":0C0000F0000100CA00050005", true},  {":0C0000F0000000CA00000005", false}, // no device type
        {":0C0000F0000100000000005", false},                                        // too short
        {":0C0000F00001000000000005", false},                                       // no version
        {":0C0000F0000100CA00060005", false},                                       // highest below lowest
        {":0C0000F00001 0CA00000005", false}, {":0C0000F1000100CA00000005", false}, // another record type
        {":100000F0000100CA00000005", false}, {"0C0000F0000100CA00000005", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseFirmwareImageHeader(c.text).has_value(), c.valid);
    }
    const auto header = ParseFirmwareImageHeader(":0C0000F0000200CB00010004");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->deviceType, 2);
    EXPECT_EQ(header->firmwareVersion, 0xCB);
    EXPECT_EQ(header->lowestHardwareRevision, 1);
    EXPECT_EQ(header->highestHardwareRevision, 4);
}

class FirmwareFolderTest : public StoreTest
{
protected:
    CWideString Folder() const { return CWideString::FromUtf8((m_temp.Path() / "Firmware").string() + "/"); }
    fs::path Image(const char* name) const { return m_temp.Path() / "Firmware" / name; }

    std::vector<std::pair<std::string, uint32_t>> Scan(uint16_t deviceType, uint16_t revision)
    {
        FirmwareFileList list;
        EXPECT_EQ(ScanFirmwareFolder(Folder(), deviceType, revision, list), 1);
        return Entries(list);
    }
};

TEST_F(FirmwareFolderTest, TypeOneImagesFitTheirRevisionsAndTheFirstHardwareStopsAtCA)
{
    WriteImage(Image("v202.bin"), ":0C0000F0000100CA00000005");
    WriteImage(Image("v203.bin"), ":0C0000F0000100CB00000005");
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    const Entries both = {{"v202.bin", 0xCA}, {"v203.bin", 0xCB}};
    const Entries oldOnly = {{"v202.bin", 0xCA}};
    const Entries none = {};
    const std::pair<uint16_t, Entries> byRevision[] = {
        {0, both}, {1, oldOnly}, {2, both}, {5, both}, {6, none}};
    for (const auto& [revision, expected] : byRevision) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(Scan(1, revision), expected);
    }
    EXPECT_EQ(Scan(2, 1), none); // another device type
}

TEST_F(FirmwareFolderTest, OnlyReadableBinFilesWithAHeaderCount)
{
    WriteImage(Image("good.BIN"), ":0C0000F0000300100000FFFF");
    WriteImage(Image("other.hex"), ":0C0000F0000300110000FFFF");
    WriteImage(Image("broken.bin"), ":0C0000F00003");
    WriteImage(Image("empty.bin"), "");
    fs::create_directories(Image("folder.bin"));
    EXPECT_EQ(Scan(3, 7), (std::vector<std::pair<std::string, uint32_t>>{{"good.BIN", 0x10}}));
}

TEST_F(FirmwareFolderTest, MissingFolderListsNothing)
{
    EXPECT_TRUE(Scan(1, 1).empty());
}

TEST(FirmwareFileList, SortIsHighestFirstAndStable)
{
    FirmwareFileList list;
    for (auto [name, version] :
         std::vector<std::pair<const char16_t*, uint32_t>>{{u"a", 3}, {u"b", 5}, {u"c", 5}, {u"d", 4}}) {
        list.push_back(
            std::make_unique<CFirmwareFileInformation_s>(CFirmwareFileInformation_s{name, version}));
    }
    SortFirmwareFileList(list);
    EXPECT_EQ(Entries(list),
              (std::vector<std::pair<std::string, uint32_t>>{{"b", 5}, {"c", 5}, {"d", 4}, {"a", 3}}));
    EXPECT_EQ(FreeFirmwareFileList(list), 1);
    EXPECT_TRUE(list.empty());
}

using FirmwareUpToDateTest = ConnectedUtilitiesTest;

TEST_F(FirmwareUpToDateTest, ComparesWithTheNewestImageForTheConnectedHardware)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.hardware = 3;
    ConnectTo(desc);
    ASSERT_EQ(facade.GetSlaveIdWord3(), 3);

    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0x10), 1); // empty folder

    const fs::path firmware(Settings().GetFirmwareFolder().ToUtf8());
    WriteImage(firmware / "new.bin", ":0C0000F0000100D000000005");
    WriteImage(firmware / "elsewhere.bin", ":0C0000F0000100E000040005"); // not for revision 3
    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0xCF), 0);
    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0xD0), 1);
    EXPECT_EQ(IsFirmwareUpToDate(facade, 2, 0x01), 1);

    FirmwareFileList list;
    ASSERT_EQ(ScanFirmwareFiles(facade, 1, list), 1);
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, uint32_t>>{{"new.bin", 0xD0}}));
}

} // namespace
