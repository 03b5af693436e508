// Device files to and from disk files against the test instrument: the SDI-12 set-up file both ways,
// an empty device file, and disk files that cannot be read or written.

#include "support/SimDeviceFixture.h"

#include "device/CFileCmdSeq.h"
#include "device/DeviceResultCodes.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace TWSystem;

constexpr uint16_t kDiskSdi12File = 65003;

// Keeps the disk files in the fixture's temp folder: Path names one for the device calls, and
// Contents reads one back for comparison.
class DiskFileTransfer : public SimDeviceTest
{
protected:
    CWideString Path(const std::string& name) const
    {
        return CWideString::FromUtf8((temp.Path() / name).string());
    }
    std::string Contents(const std::string& name) const
    {
        // Binary mode keeps line ends untranslated. A file that cannot be opened gives an empty
        // string, just as an empty file does.
        std::ifstream in(temp.Path() / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(DiskFileTransfer, TheSdi12FileGoesBothWays)
{
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        Install(Instrument(1, map));
        auto device = Connect();
        ASSERT_TRUE(device);
        // Built from a list of 14 characters because a string literal would be cut off at its
        // first zero byte.
        const std::string written{0, 1, 0, 'c', 0, 2, 0, 1, 0, 1, 0, 1, 0, 2};
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the transfer opens the file.
        std::ofstream(temp.Path() / "sdi12.bin", std::ios::binary) << written;
        ASSERT_EQ(device->WriteDiskFileToDevice(kDiskSdi12File, Path("sdi12.bin")), 0u);
        ASSERT_EQ(device->ReadDeviceFileToDisk(kDiskSdi12File, Path("back.bin")), 0u);
        EXPECT_EQ(Contents("back.bin"), written);
    }
}

TEST_F(DiskFileTransfer, AnEmptyDeviceFileLeavesAnEmptyFile)
{
    Install(Instrument(1, 2));
    auto device = Connect();
    ASSERT_TRUE(device);
    std::ofstream(temp.Path() / "sdi12.bin", std::ios::binary) << "an older copy";
    // The instrument announces an empty file.
    line->SetHook([this](const SimLine::Request& r) {
        // Function 3 is the Modbus register read, and its address is the register number less
        // 40001. The size is set to 0 at each such read, whatever the register held before.
        if (r.Function() == 3 && r.Word(1) == kFileSizeRegister - 40001) {
            host.With([](velsim::Instrument& i) { i.Bank().SetU32(kFileSizeRegister, 0); });
        }
    });
    ASSERT_EQ(device->ReadDeviceFileToDisk(kDiskSdi12File, Path("sdi12.bin")), 0u);
    // Contents alone could not tell an emptied file from a deleted one.
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "sdi12.bin"));
    EXPECT_EQ(Contents("sdi12.bin"), "");
}

TEST_F(DiskFileTransfer, DiskFilesThatCannotBeHadAreReported)
{
    Install(Instrument(1, 3));
    auto device = Connect();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->WriteDiskFileToDevice(kDiskSdi12File, Path("missing.bin")), kInvalidArgument);
    // A folder already holds the target's name, so no file can be opened there for writing.
    std::filesystem::create_directories(temp.Path() / "folder");
    EXPECT_EQ(device->ReadDeviceFileToDisk(kDiskSdi12File, Path("folder")), kDevUnknownWriteError);
    // The missing parent folder is not created on the way; the write fails instead.
    EXPECT_EQ(device->ReadDeviceFileToDisk(kDiskSdi12File, Path("no-such-folder/file.bin")),
              kDevUnknownWriteError);
}

} // namespace
