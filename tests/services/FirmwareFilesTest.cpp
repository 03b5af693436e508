/*
 * Checks which firmware images a folder scan offers for a device type and hardware revision, and
 * how the newest of them decides whether an instrument is up to date. The tests write small image
 * files into a temporary folder, scan it, and compare plain pairs of file name and version. The
 * folder tests pass type and revision directly, while the last test takes the revision from a
 * connected simulated instrument.
 */
#include "ConnectedUtilitiesSupport.h"

#include "services/FirmwareFiles.h"
#include "support/FirmwareImageText.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

// A whole image of the type, version and hardware range, as the update takes it.
void WriteImage(const fs::path& path, unsigned type, unsigned version, unsigned low, unsigned high)
{
    // The firmware folder comes into being with the first image written, so tests that write other
    // files into it must write an image first.
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the file
    // is complete before a scan reads it.
    std::ofstream(path, std::ios::binary)
        << firmware_text::Image(firmware_text::DataRecords(2), type, version, low, high);
}

// Copies name and version out of the owning pointers, so that lists compare by content and in
// order.
std::vector<std::pair<std::string, uint32_t>> Entries(const FirmwareFileList& list)
{
    std::vector<std::pair<std::string, uint32_t>> entries;
    for (const auto& entry : list) {
        entries.emplace_back(entry->fileName.ToUtf8(), entry->firmwareVersion);
    }
    return entries;
}

class FirmwareFolderTest : public StoreTest
{
protected:
    CWideString Folder() const { return CWideString::FromUtf8((m_temp.Path() / "Firmware").string() + "/"); }
    fs::path Image(const char* name) const { return m_temp.Path() / "Firmware" / name; }

    std::vector<std::pair<std::string, uint32_t>> Scan(uint16_t deviceType, uint16_t revision)
    {
        FirmwareFileList list;
        // A scan that finds nothing also returns 1; an empty result shows only in the list.
        EXPECT_EQ(ScanFirmwareFolder(Folder(), deviceType, revision, list), 1);
        return Entries(list);
    }
};

TEST_F(FirmwareFolderTest, TypeOneImagesFitTheirRevisionsAndTheFirstHardwareStopsAtCA)
{
    WriteImage(Image("v202.bin"), 1, 0xCA, 0, 5);
    WriteImage(Image("v203.bin"), 1, 0xCB, 0, 5);
    using Entries = std::vector<std::pair<std::string, uint32_t>>;
    const Entries both = {{"v202.bin", 0xCA}, {"v203.bin", 0xCB}};
    const Entries oldOnly = {{"v202.bin", 0xCA}};
    const Entries none = {};
    // The range 0 to 5 includes both ends, so revision 5 gets both images and 6 gets none.
    // Revision 1 is the exception: it takes versions up to 0xCA, so 0xCB is left out although the
    // image's range covers it.
    const std::pair<uint16_t, Entries> byRevision[] = {
        {0, both}, {1, oldOnly}, {2, both}, {5, both}, {6, none}};
    for (const auto& [revision, expected] : byRevision) {
        SCOPED_TRACE(revision);
        EXPECT_EQ(Scan(1, revision), expected);
    }
    EXPECT_EQ(Scan(2, 1), none); // another device type
}

TEST_F(FirmwareFolderTest, OnlyBinFilesThatPassTheImageChecksCount)
{
    WriteImage(Image("good.BIN"), 3, 0x10, 0, 0xFFFF);
    WriteImage(Image("other.hex"), 3, 0x11, 0, 0xFFFF);
    // A folder whose name ends in .bin must not be taken for an image; good.BIN shows that the
    // case of the ending does not matter.
    fs::create_directories(Image("folder.bin"));
    const auto write = [this](const char* name, const std::string& text) {
        std::ofstream(Image(name), std::ios::binary) << text;
    };
    write("empty.bin", "");
    write("broken.bin", ":0C0000F00003\r\n");
    std::string badChecksum = firmware_text::Image(firmware_text::DataRecords(2), 3, 0x12, 0, 0xFFFF);
    // A '0' becomes '1' and any other character becomes '0', so the text is certain to change
    // whatever stood there.
    badChecksum[badChecksum.size() - 4] = badChecksum[badChecksum.size() - 4] == '0' ? '1' : '0';
    write("checksum.bin", badChecksum);
    write("length.bin", firmware_text::Image(firmware_text::DataRecords(2), 3, 0x13, 0, 0xFFFF, 1));
    EXPECT_EQ(Scan(3, 7), (std::vector<std::pair<std::string, uint32_t>>{{"good.BIN", 0x10}}));
}

TEST_F(FirmwareFolderTest, FilesLeftOutAreNamedWithTheirReasonButNotImagesOfOtherTypes)
{
    WriteImage(Image("good.bin"), 3, 0x10, 0, 0xFFFF);
    WriteImage(Image("notes.txt"), 3, 0x11, 0, 0xFFFF);
    // The image is for revisions 8 to 9 and the scan asks for 7, so it is reported as meant for
    // other hardware. The image of type 4 and the hidden file are left out without being named.
    WriteImage(Image("newer-hardware.bin"), 3, 0x12, 8, 9);
    WriteImage(Image("other-type.bin"), 4, 0x13, 0, 0xFFFF);
    WriteImage(Image(".hidden"), 3, 0x14, 0, 0xFFFF);
    std::ofstream(Image("broken.bin"), std::ios::binary) << ":0C0000F00003\r\n";
    FirmwareFileList list;
    FirmwareLeftOutList leftOut;
    ASSERT_EQ(ScanFirmwareFolder(Folder(), 3, 7, list, &leftOut), 1);
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, uint32_t>>{{"good.bin", 0x10}}));
    using Reason = FirmwareFileLeftOut::Reason;
    std::vector<std::pair<std::string, Reason>> named;
    for (const FirmwareFileLeftOut& file : leftOut) {
        named.emplace_back(file.fileName.ToUtf8(), file.reason);
    }
    // The expected order is by file name, not the order in which the files were written.
    EXPECT_EQ(named, (std::vector<std::pair<std::string, Reason>>{{"broken.bin", Reason::NotAnImage},
                                                                  {"newer-hardware.bin", Reason::OtherHardware},
                                                                  {"notes.txt", Reason::NotAnImageName}}));
}

TEST_F(FirmwareFolderTest, MissingFolderListsNothing)
{
    // No image is written here, so the folder does not exist; the helper still expects the scan to
    // return 1.
    EXPECT_TRUE(Scan(1, 1).empty());
}

TEST(FirmwareFileList, SortIsHighestFirstAndStable)
{
    FirmwareFileList list;
    // b and c share version 5, so their order after sorting shows whether equal versions keep
    // their places.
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
    // This value comes back as GetSlaveIdWord3 after the connect and is the revision the images
    // are matched against.
    desc.device.hardware = 3;
    ConnectTo(desc);
    ASSERT_EQ(facade.GetSlaveIdWord3(), 3);

    // With no image to compare with, the firmware counts as up to date; the same holds below for
    // type 2, which has no image.
    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0x10), 1); // empty folder

    const fs::path firmware(Settings().GetFirmwareFolder().ToUtf8());
    WriteImage(firmware / "new.bin", 1, 0xD0, 0, 5);
    WriteImage(firmware / "elsewhere.bin", 1, 0xE0, 4, 5); // not for revision 3
    // The newest image that fits revision 3 is 0xD0, so 0xCF is behind and 0xD0 is current. If the
    // 0xE0 image for revisions 4 to 5 counted, 0xD0 would be reported as out of date too.
    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0xCF), 0);
    EXPECT_EQ(IsFirmwareUpToDate(facade, 1, 0xD0), 1);
    EXPECT_EQ(IsFirmwareUpToDate(facade, 2, 0x01), 1);

    FirmwareFileList list;
    ASSERT_EQ(ScanFirmwareFiles(facade, 1, list), 1);
    EXPECT_EQ(Entries(list), (std::vector<std::pair<std::string, uint32_t>>{{"new.bin", 0xD0}}));
}

} // namespace
