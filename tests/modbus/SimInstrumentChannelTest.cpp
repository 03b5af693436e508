// The program's own Modbus channel against the test instrument: the identity by Report Slave ID, and
// a device file downloaded block by block with vendor function 100 by either transfer path (command
// registers below register map 3, function 102 set-up records from 3 on).

#include "modbus/CMBMsg.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusRecords.h"
#include "modbus/TWDirectoryRecord.h"
#include "support/FakeClock.h"
#include "support/ScopedEnvironment.h"
#include "support/SimTransport.h"
#include "support/TempDir.h"

#include "Description.h"
#include "InstrumentHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each request below goes to this unit address, so WithLogs must give the instrument the same one.
constexpr uint16_t kAddress = 7;
constexpr uint16_t kDirectoryFile = 65001;

// Starts from the default description and replaces its logs with copies of the first one, numbered
// from 10 and named from "Log A". With logs = 2 the files are 10 "Log A" and 11 "Log B".
// ExpectDirectory recomputes the same numbers and names, so both must change together.
velsim::InstrumentDescription WithLogs(uint16_t registerMap, uint16_t packetSize, int logs)
{
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
    desc.device.address = kAddress;
    desc.device.serial = 4242001;
    desc.device.firmware = 231;
    desc.device.registerMap = registerMap;
    desc.device.packetSize = packetSize;
    desc.device.maxBaudId = 9;
    // A copy, not a reference: the clear() on the next line destroys the element it comes from.
    const velsim::LogDescription demo = desc.logs.front();
    desc.logs.clear();
    for (int i = 0; i < logs; ++i) {
        velsim::LogDescription log = demo;
        log.fileNumber = static_cast<uint16_t>(10 + i);
        log.name = u"Log " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        log.generatedRows = 2;
        desc.logs.push_back(log);
    }
    return desc;
}

// Runs each test once per framing. Install has to come first in a test, because line and channel
// are null until then.
class SimChannel : public testing::TestWithParam<velsim::Framing>
{
protected:
    void Install(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        // The simulated line and the channel's transmission mode take the same parameter. The cast
        // further down needs the Framing values to equal the channel's mode numbers.
        line = std::make_shared<SimLine>(host, GetParam());
        channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
        ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(static_cast<uint32_t>(GetParam())), 0u);
    }

    // The directory file must hold one record per log, of the block size of its version.
    void ExpectDirectory(const CByteBuffer& file, uint16_t version, int logs)
    {
        const uint32_t recordSize = version == 2 ? kDirectoryBlockSizeV2 : kDirectoryBlockSizeV1;
        // A header of two big-endian words, version and record count, precedes the records. Five
        // version-2 records of 224 bytes make 4 + 5 * 224 = 1124 bytes.
        ASSERT_EQ(file.GetLength(), 4 + logs * recordSize);
        const uint8_t* bytes = file.GetData();
        EXPECT_EQ(bytes[0] << 8 | bytes[1], version);
        EXPECT_EQ(bytes[2] << 8 | bytes[3], logs);
        for (int i = 0; i < logs; ++i) {
            TWDirectoryRecord_s record;
            // Record i starts at 4 + i * recordSize. A failed parse ends the check here, as the
            // fields below would mean nothing.
            ASSERT_EQ(record.Parse(bytes + 4 + i * recordSize, recordSize, version), 0u);
            EXPECT_EQ(record.fileNumber, 10 + i);
            EXPECT_EQ(record.logName,
                      CWideString(u"Log " + std::u16string(1, static_cast<char16_t>(u'A' + i))));
        }
    }

    // Asks the program's own calculation for the most data bytes one function 100 answer can
    // carry, so the tests follow the framing and the block format without fixed numbers.
    uint32_t BlockSize(uint16_t packetSize, uint16_t blockFormat) const
    {
        return CMBMsg::CalcMaxDataBytes(100, packetSize, static_cast<uint32_t>(GetParam()), blockFormat);
    }

    // The order of these members matters: config takes its path from temp, and host is built on
    // simClock. Destruction runs the other way round, so the folder outlives the setting that
    // points into it.
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    velsim::ManualClock simClock;
    velsim::InstrumentHost host{simClock};
    // Supplies the channel's ticks and sleeps; the instrument runs on simClock instead.
    FakeClock clock;
    std::shared_ptr<SimLine> line;
    std::shared_ptr<CModbusComm> channel;
};

TEST_P(SimChannel, ReportSlaveIdGivesTheInstrumentsIdentity)
{
    Install(WithLogs(3, 512, 1));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(kAddress, record, 500, 1), 0u);
    // Apart from the run indicator and the type id, the expected values are those WithLogs put
    // into the description.
    EXPECT_EQ(record.runIndicator, 0xFF);
    EXPECT_EQ(record.deviceTypeId, 1);
    EXPECT_EQ(record.serialNumber, 4242001u);
    EXPECT_EQ(record.firmwareVersion, 231);
    EXPECT_EQ(record.registerMapVersion, 3);
    EXPECT_EQ(record.maxPacketSize, 512);
    EXPECT_EQ(record.maxBaudId, 9u);
}

TEST_P(SimChannel, RegisterProtocolDownloadsTheDirectoryBlockByBlock)
{
    constexpr uint16_t kPacket = 256;
    Install(WithLogs(2, kPacket, 5));
    // The command register 49150 gets 0 and then 1 before the file number goes to 49151 and the
    // command 0xF000 follows. The size is read only after that command.
    for (const uint16_t word : {0, 1}) {
        ASSERT_EQ(channel->WriteUShortAt(kAddress, 49150, word, 500, 1), 0u);
    }
    ASSERT_EQ(channel->WriteUShortAt(kAddress, 49151, kDirectoryFile, 500, 1), 0u);
    ASSERT_EQ(channel->WriteUShortAt(kAddress, 49150, 0xF000, 500, 1), 0u);
    uint32_t size = 0;
    ASSERT_EQ(channel->ReadULong(kAddress, 49152, size, 500, 1), 0u);
    ASSERT_EQ(size, 4 + 5 * kDirectoryBlockSizeV1);

    const uint32_t blockSize = BlockSize(kPacket, 1);
    CByteBuffer file;
    int blocks = 0;
    // The bytes received so far serve as the next offset, so the blocks must be appended in order
    // and without gaps.
    while (file.GetLength() < size) {
        // The last block asks only for what is left. With a size of 954 and a block size of 240
        // the counts would be 240, 240, 240 and 234.
        const uint16_t count = static_cast<uint16_t>(std::min(blockSize, size - file.GetLength()));
        CByteBuffer block;
        ASSERT_EQ(channel->ReadFileBlock(kAddress, file.GetLength(), count, block, 2000, 1, 1), 0u);
        ASSERT_EQ(block.GetLength(), count);
        file.Append(block);
        ++blocks;
    }
    ASSERT_EQ(channel->WriteUShortAt(kAddress, 49150, 0, 500, 1), 0u);
    // Division rounded up: for 954 bytes in blocks of 240, (954 + 239) / 240 = 4.
    EXPECT_EQ(blocks, static_cast<int>((size + blockSize - 1) / blockSize));
    ExpectDirectory(file, 1, 5);
}

TEST_P(SimChannel, FileSetupRecordDownloadsTheDirectoryBlockByBlock)
{
    constexpr uint16_t kPacket = 256;
    Install(WithLogs(3, kPacket, 5));
    TWFileSetupRecord_s setup;
    setup.command = 0xF000;
    setup.fileNumber = kDirectoryFile;
    // The record works both ways: command and file number go out, and the file size is read from
    // it after the call.
    ASSERT_EQ(channel->SendExtendedFileSetup(kAddress, setup, 2000, 1), 0u);
    const uint32_t size = setup.size;
    ASSERT_EQ(size, 4 + 5 * kDirectoryBlockSizeV2);

    // The long answer form ends with one byte that is 1 on the block that reaches the end of the file.
    const uint32_t blockSize = BlockSize(kPacket, 2);
    CByteBuffer file;
    uint8_t atEnd = 0;
    while (file.GetLength() < size) {
        const uint16_t count = static_cast<uint16_t>(std::min(blockSize, size - file.GetLength()));
        CByteBuffer block;
        ASSERT_EQ(channel->ReadFileBlock(kAddress, file.GetLength(), count, block, 2000, 1, 2), 0u);
        // The flag byte comes on top of the data bytes asked for, so the answer is one longer than
        // count.
        ASSERT_EQ(block.GetLength(), count + 1u);
        atEnd = block.GetData()[count];
        // Worked out before the append, while the length is still this block's offset. With 1124
        // bytes in blocks of 240 the fifth block starts at 960 and holds 164, and 960 + 164 = 1124
        // expects 1.
        EXPECT_EQ(atEnd, file.GetLength() + count == size ? 1 : 0);
        // Leaves the flag byte out. Appended with the data, it would shift the next offset and
        // spoil the records.
        file.Append(block.GetData(), count);
    }
    EXPECT_EQ(atEnd, 1);
    // A second set-up record for the same file, its command left at the default instead of 0xF000,
    // follows the last block.
    TWFileSetupRecord_s idle;
    idle.fileNumber = kDirectoryFile;
    ASSERT_EQ(channel->SendExtendedFileSetup(kAddress, idle, 2000, 1), 0u);
    ExpectDirectory(file, 2, 5);
}

TEST_P(SimChannel, ABlockTooLargeForThePacketSizeIsRefusedByTheInstrument)
{
    constexpr uint16_t kPacket = 128;
    Install(WithLogs(3, kPacket, 2));
    TWFileSetupRecord_s setup;
    setup.command = 0xF000;
    setup.fileNumber = kDirectoryFile;
    // The set-up must succeed first, so that the refusal below is about the block's size and not
    // about a file that was never opened.
    ASSERT_EQ(channel->SendExtendedFileSetup(kAddress, setup, 2000, 1), 0u);
    CByteBuffer block;
    // Exactly one byte above the largest block, the smallest count that has to be refused.
    const uint16_t tooMany = static_cast<uint16_t>(BlockSize(kPacket, 2) + 1);
    EXPECT_EQ(channel->ReadFileBlock(kAddress, 0, tooMany, block, 2000, 0, 2), 0x81010003u);
}

void AddFault(velsim::InstrumentHost& host, const std::string& spec)
{
    velsim::FaultRule rule;
    std::string error;
    ASSERT_TRUE(velsim::FaultPlan::Parse(spec, rule, error)) << error;
    // The rule counts from the instrument's present number of transactions, so it first applies to
    // the next request and not to those already made.
    rule.from = host.Faults().Transactions();
    host.Faults().Add(rule);
}

// A write sequence on a line that falls silent: after the request that timed out one more goes out; when
// that one meets no answer either, nothing more is sent until the sequence ends. Any answer, a garbled one
// too, proves the line answers.
TEST_P(SimChannel, ASequenceSendsNothingMoreOnceTwoRequestsInARowMetNoAnswer)
{
    Install(WithLogs(3, 512, 1));
    uint16_t value = 0;
    {
        // The sequence lasts as long as this object, so the closing brace of the block ends it
        // before the line is asked again.
        const SilentLineStop stop(channel);
        AddFault(host, "silence,times=1");
        // The calls here allow no retries, so each one stands for a single request and the silent
        // ones can be counted exactly.
        EXPECT_EQ(channel->ReadUShort(kAddress, 40056, value, 50, 0), line->TimeoutCode());
        AddFault(host, "badcrc,times=1");
        EXPECT_NE(channel->ReadUShort(kAddress, 40056, value, 50, 0), 0u);
        AddFault(host, "silence");
        // The first silence since the garbled answer. Without that answer in between it would be
        // the second in a row, and the check below would find the line given up.
        EXPECT_EQ(channel->ReadUShort(kAddress, 40056, value, 50, 0), line->TimeoutCode());
        EXPECT_FALSE(channel->LineFellSilent()) << "the garbled answer ended the first silence";
        EXPECT_EQ(channel->ReadUShort(kAddress, 40056, value, 50, 0), line->TimeoutCode());
        EXPECT_TRUE(channel->LineFellSilent());
        // Taken once the line counts as silent. The write and the read that follow must report the
        // time-out and leave this number unchanged.
        const uint64_t sent = host.Faults().Transactions();
        EXPECT_EQ(channel->WriteUShortAt(kAddress, 40056, 4, 50, 0), line->TimeoutCode());
        EXPECT_EQ(channel->ReadUShort(kAddress, 40056, value, 50, 0), line->TimeoutCode());
        EXPECT_EQ(host.Faults().Transactions(), sent) << "requests went out on the silent line";
    }
    // Outside a sequence the line is asked again, and an answer ends the silence.
    host.Faults().Clear();
    // The fault rules are gone and the sequence is over, so this read reaches the instrument and
    // its answer resets the silent state.
    EXPECT_EQ(channel->ReadUShort(kAddress, 40056, value, 50, 0), 0u);
    EXPECT_FALSE(channel->LineFellSilent());
}

// GoogleTest puts the result into the test's name, so it must be unique and hold only letters,
// digits and underscores. Ip leaves the switch to share the final return, which gives each path a
// value.
std::string FramingTestName(const testing::TestParamInfo<velsim::Framing>& info)
{
    switch (info.param) {
    case velsim::Framing::Rtu:
        return "Rtu";
    case velsim::Framing::Ascii:
        return "Ascii";
    case velsim::Framing::Ip:
        break;
    }
    return "Ip";
}

INSTANTIATE_TEST_SUITE_P(Framings, SimChannel,
                         testing::Values(velsim::Framing::Rtu, velsim::Framing::Ascii, velsim::Framing::Ip),
                         FramingTestName);

} // namespace
