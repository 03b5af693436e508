// Firmware update against the test instrument: the switch into the boot code, its polls, blocks that
// end at line ends, the image refused for another device, and what a cancel can still stop.

#include "support/SimDeviceFixture.h"

#include "device/CFileCmdSeq.h"
#include "device/DeviceResultCodes.h"
#include "support/FirmwareImageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

using namespace TWSystem;

// Requests carry this number less 40001, so it appears on the line as 9017.
constexpr uint16_t kDeviceCommandRegister = 49018;

// Supplies the instrument and the image file, and keeps the image text so that a test can compare
// it with what the instrument stored.
class FirmwareUpdate : public SimDeviceTest
{
protected:
    // Type 1, hardware 4.
    static velsim::InstrumentDescription Logger(uint16_t registerMap, bool inBootCode = false)
    {
        velsim::InstrumentDescription desc = Instrument(1, registerMap);
        // Inside the hardware range 3 to 5 of the accepted images, and outside the range 1 to 3 of
        // a refused one.
        desc.device.hardware = 4;
        desc.device.bootMode = inBootCode;
        return desc;
    }

    // Each call replaces m_image, so compare the stored image before writing another. The range
    // low to high is the hardware the image is meant for.
    CWideString WriteImage(unsigned type, unsigned low, unsigned high, unsigned records = 100)
    {
        std::vector<std::string> body = firmware_text::DataRecords(records);
        // The Intel HEX end-of-file record, with no data, address 0 and type 01; it has to come
        // last.
        body.push_back(firmware_text::Record("00000001"));
        m_image = firmware_text::Image(body, type, 0x0215, low, high);
        const std::filesystem::path path = temp.Path() / "firmware.hex";
        std::ofstream(path, std::ios::binary) << m_image;
        return CWideString::FromUtf8(path.string());
    }

    // Gathers the values sent to the command register. Writes with function 6 are listed before
    // those with function 16, so the result is in time order only while one of the two functions
    // is used.
    std::vector<uint16_t> DeviceCommandWrites() const
    {
        std::vector<uint16_t> words;
        for (const SimLine::Request& r : RequestsOf(6)) {
            if (r.Word(1) == kDeviceCommandRegister - 40001) {
                words.push_back(r.Word(3));
            }
        }
        for (const SimLine::Request& r : RequestsOf(16)) {
            if (r.Word(1) == kDeviceCommandRegister - 40001) {
                // In function 16 the register count and the byte count come before the data, so
                // the first value starts at byte 6 of the request, not at byte 3.
                words.push_back(r.Word(6));
            }
        }
        return words;
    }

    std::string m_image;
};

TEST_F(FirmwareUpdate, RegisterPathSwitchesToTheBootCodeAndWritesWholeRecords)
{
    Install(Logger(2));
    auto device = Connect();
    ASSERT_TRUE(device);
    const CWideString path = WriteImage(1, 3, 5);
    // Drops any waits made while connecting, so that the first entry is the update's own.
    deviceClock.ClearSleeps();
    ASSERT_EQ(device->UpdateFirmware(path), 0u);

    EXPECT_EQ(DeviceCommandWrites(), (std::vector<uint16_t>{1, 0xD00E}));
    // The first poll after 200 ms finds the boot code; the application gets its restart delay.
    const std::vector<uint32_t> sleeps = deviceClock.Sleeps();
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_EQ(sleeps.front(), 200u);
    EXPECT_EQ(sleeps.back(), 5000u);

    const std::vector<SimLine::Request> blocks = RequestsOf(101);
    // 100 records of 45 bytes make 4500 bytes, more than four full blocks can hold, so there are
    // middle blocks to check.
    ASSERT_GE(blocks.size(), 3u);
    uint32_t expectedOffset = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        const SimLine::Request& b = blocks[i];
        // The high word comes first: 1 and 0x0010 give 0x10010. Widening before the shift keeps a
        // high word of 0x8000 or more out of the sign bit of an int.
        const uint32_t offset = uint32_t{b.Word(1)} << 16 | b.Word(3);
        const uint16_t length = b.Word(5);
        // Each block has to start where the one before ended, which rules out gaps, overlaps and
        // repeats.
        EXPECT_EQ(offset, expectedOffset);
        EXPECT_LE(length, 1014u);
        EXPECT_EQ(b.pdu.back(), '\n');
        // 22 records of 45 bytes fill a block of 1014 bytes; the first holds the shorter header too.
        if (i > 0 && i + 1 < blocks.size()) {
            // A 23rd record would bring the block to 1035 bytes, over the limit, so it has to wait
            // for the next one.
            EXPECT_EQ(length, 990u);
        }
        // Checks both directions: the first block must be given at least 90 seconds, and each
        // later one less than that.
        EXPECT_EQ(b.readTimeoutMs >= 90000u, i == 0) << b.readTimeoutMs;
        expectedOffset += length;
    }
    EXPECT_EQ(expectedOffset, m_image.size());
    const velsim::Bytes stored = host.With([](velsim::Instrument& i) { return i.FirmwareImage(); });
    EXPECT_EQ(std::string(stored.begin(), stored.end()), m_image);

    // Identified again, running its application.
    TWSlaveIdRecord_s record;
    ASSERT_EQ(device->GetSlaveIdRecord(record), 0u);
    EXPECT_EQ(record.runIndicator, TWSlaveIdRecord_s::kApplicationRunning);
    EXPECT_TRUE(device->IsCacheInitialised());
}

TEST_F(FirmwareUpdate, FileSetupPathAnnouncesTheImageAndReturnsToIdle)
{
    Install(Logger(3));
    auto device = Connect();
    ASSERT_TRUE(device);
    ASSERT_EQ(device->UpdateFirmware(WriteImage(1, 3, 5)), 0u);
    // Register map 2 has a 1 written before this word; here the word goes out alone.
    EXPECT_EQ(DeviceCommandWrites(), (std::vector<uint16_t>{0xD00E}));
    // Function 102 carries its command in the first word. The list shows the order of the
    // commands, not where the blocks fall between them.
    std::vector<uint16_t> setups;
    for (const SimLine::Request& r : RequestsOf(102)) {
        setups.push_back(r.Word(1));
    }
    EXPECT_EQ(setups, (std::vector<uint16_t>{kCmdWriteFile, kCmdIdle}));
    const velsim::Bytes stored = host.With([](velsim::Instrument& i) { return i.FirmwareImage(); });
    EXPECT_EQ(std::string(stored.begin(), stored.end()), m_image);
}

TEST_F(FirmwareUpdate, AnImageForAnotherDeviceIsRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        unsigned type;
        unsigned low;
        unsigned high;
    };
    // The second case keeps a range that fits hardware 4, so only the device type can cause its
    // refusal.
    for (const Case& c :
         {Case{"hardware 4 above the range", 1, 1, 3}, Case{"another device type", 2, 3, 5}}) {
        SCOPED_TRACE(c.name);
        Install(Logger(2));
        auto device = Connect();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->UpdateFirmware(WriteImage(c.type, c.low, c.high)), kDevInvalidFlashVersion);
        EXPECT_TRUE(RequestsOf(6).empty());
        EXPECT_TRUE(RequestsOf(16).empty());
        EXPECT_TRUE(RequestsOf(101).empty());
    }
}

TEST_F(FirmwareUpdate, ABadImageOrPathIsRefused)
{
    Install(Logger(2));
    auto device = Connect();
    ASSERT_TRUE(device);
    // An empty path, a missing file and an unreadable image each have their own result code.
    EXPECT_EQ(device->UpdateFirmware(CWideString(u"")), kDevInvalidPath);
    EXPECT_EQ(device->UpdateFirmware(CWideString::FromUtf8((temp.Path() / "none.hex").string())),
              kDevFileDoesNotExist);
    const std::filesystem::path bad = temp.Path() / "bad.hex";
    // Begins like a record, but the length 0C promises 12 data bytes and the text that follows is
    // not hexadecimal.
    std::ofstream(bad, std::ios::binary) << ":0C0000F0 not a record\r\n";
    EXPECT_EQ(device->UpdateFirmware(CWideString::FromUtf8(bad.string())), kDevInvalidFlashFile);
    EXPECT_TRUE(RequestsOf(101).empty());
}

TEST_F(FirmwareUpdate, AnInstrumentInItsBootCodeGetsNoSwitch)
{
    Install(Logger(2, true));
    // Connecting reports the boot code as its result and still hands over a device that can be
    // updated.
    auto device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->UpdateFirmware(WriteImage(1, 3, 5)), 0u);
    EXPECT_TRUE(DeviceCommandWrites().empty());
    EXPECT_FALSE(RequestsOf(101).empty());
}

TEST_F(FirmwareUpdate, ABootCodeThatNeverAnswersEndsTheUpdateAfterTheDelay)
{
    Install(Logger(2));
    auto device = Connect();
    ASSERT_TRUE(device);
    // Function 17 asks for the device's identity and is what the polls send. The silence starts at
    // the current transaction count, so the connection already made is not affected, and it does
    // not run out.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Silence, 0, host.Faults().Transactions(),
                                        std::numeric_limits<uint64_t>::max(), 17});
    deviceClock.ClearSleeps();
    EXPECT_EQ(device->UpdateFirmware(WriteImage(1, 3, 5)), line->TimeoutCode());
    const std::vector<uint32_t> sleeps = deviceClock.Sleeps();
    // 25 waits of 200 ms make 5 seconds of polling before the update gives up.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 200u), 25);
    // Unlike a successful update on this register map, this one ends by writing 0 to the command
    // register.
    EXPECT_EQ(DeviceCommandWrites(), (std::vector<uint16_t>{1, 0xD00E, 0}));
    EXPECT_TRUE(RequestsOf(101).empty());
}

TEST_F(FirmwareUpdate, ACancelCountsUntilTheBootCodeRuns)
{
    // During the polls: the update ends cancelled.
    Install(Logger(2));
    auto device = Connect();
    ASSERT_TRUE(device);
    // The hook runs while UpdateFirmware is sending, so the cancel arrives in the middle of the
    // update without a second thread. It is set after connecting, so only the update's own
    // identity requests trigger it.
    line->SetHook([&](const SimLine::Request& r) {
        if (r.Function() == 17) {
            EXPECT_EQ(device->CancelFileTransfer(), 0u);
        }
    });
    EXPECT_EQ(device->UpdateFirmware(WriteImage(1, 3, 5)), kDevCancelled);
    EXPECT_TRUE(RequestsOf(101).empty());

    // Once the boot code runs it is refused, and the image goes on to its end.
    Install(Logger(2, true));
    device = Connect(kDevBootCodeRunning);
    ASSERT_TRUE(device);
    line->SetHook([&](const SimLine::Request& r) {
        if (r.Function() == 101) {
            EXPECT_EQ(device->CancelFileTransfer(), kDevNoApplication);
        }
    });
    EXPECT_EQ(device->UpdateFirmware(WriteImage(1, 3, 5)), 0u);
    // The hook refers to the local device, so it is taken off before that goes.
    line->SetHook({});
    const velsim::Bytes stored = host.With([](velsim::Instrument& i) { return i.FirmwareImage(); });
    EXPECT_EQ(std::string(stored.begin(), stored.end()), m_image);
}

} // namespace
