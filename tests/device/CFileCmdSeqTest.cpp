// Command sequences over a scripted line: the time-out and retries each command word takes, the idle
// word of the destructor (with the commit time-out after a configuration write), and block answers
// that are shorter or longer than asked. The block sizes on a real line are in DeviceFileTransferTest.

#include "device/CFileCmdSeq.h"
#include "modbus/CMBMsg.h"
#include "modbus/CModbusComm.h"
#include "device/CTransferStatus.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CProgressStatus.h"
#include "foundation/ResultCodes.h"
#include "support/FakeClock.h"
#include "support/HexBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedTransport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace TWSystem;

// Builds a complete RTU frame from hex text. The CRC is computed over all the bytes given, so
// callers write address, function and data but leave the checksum out.
CByteBuffer Rtu(std::string_view hex)
{
    CByteBuffer bytes = HexBytes(hex);
    CMBMsg::AppendCrc16(bytes);
    return bytes;
}

// The echo of a function 16 write, as an instrument gives it.
ScriptedLine::Reply WriteEcho(const CByteBuffer& frame)
{
    // The first six bytes are unit address, function, start register and register count, which is
    // all that a function 16 answer repeats. The frame must therefore hold at least six bytes, and
    // the CRC is computed afresh for the shorter message.
    CByteBuffer echo(frame.GetData(), 6);
    CMBMsg::AppendCrc16(echo);
    return ScriptedLine::Answer(echo);
}

// Gives each test its own channel joined to a scripted line. A test scripts the answers, runs a
// sequence, then reads the line's event list to see which frames went out and how long each answer
// was waited for.
class CommandSequence : public testing::Test
{
protected:
    void SetUp() override
    {
        line->SetType(TWTools::kTransportTypeIP);
        line->SetClock(&clock);
        // The channel takes its ticks and its sleeps from the same fake clock as the line, so both
        // sides agree on how much time has passed.
        channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
        ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
    }

    // Base time-outs of the answers read from the line (the line time of the 8-byte answer taken
    // off): of the first read after each frame written, which the rest of the answer shares.
    std::vector<uint32_t> ReadTimeouts() const
    {
        std::vector<uint32_t> timeouts;
        bool first = false;
        for (const ScriptedLine::Event& e : line->Events()) {
            if (e.kind == ScriptedLine::Event::Write) {
                // A write arms the flag and the next read disarms it, so three attempts at one
                // command give three entries, however many reads an answer is split into.
                first = true;
            } else if (e.kind == ScriptedLine::Event::Read && first) {
                timeouts.push_back(e.timeoutMs - channel->CharacterTime(8));
                first = false;
            }
        }
        return timeouts;
    }

    TempDir temp;
    // Must stay below temp: members are initialised in order of declaration, and this path is
    // built from the temporary folder.
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    FakeClock clock;
    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    std::shared_ptr<CModbusComm> channel;
};

TEST_F(CommandSequence, EachCommandWordTakesItsTimeoutAndRetries)
{
    const struct
    {
        uint16_t command;
        uint32_t timeout;
        // Attempts are the first try plus the retries. The sequence is built with 2 retries, which
        // gives 3, while the delete command is sent once whatever that setting is.
        size_t attempts;
    } cases[] = {{kCmdReadData, GetFileReadCmdTO(), 3},
                 {kCmdWriteNote, GetFileWriteCmdTO(), 3},
                 {kCmdDeleteLog, GetFileDeleteCmdTO(), 1},
                 {kCmdReadLogDirRecord, 700, 3},
                 {0xF012, 700, 3},
                 {kCmdGoToReady, 700, 3}};
    for (const auto& c : cases) {
        // Each row starts with an empty event list, so that the idle word of the row before is not
        // counted.
        line->ClearEvents();
        {
            CCmdSequenceWrapper sequence(channel.get(), 49150, 1, 700, 400, 2);
            // Nothing was queued on the line, so each attempt runs into its time-out and the
            // command returns the line's time-out code.
            EXPECT_EQ(sequence.SendCommand(c.command), line->TimeoutCode());
            EXPECT_EQ(ReadTimeouts(), std::vector<uint32_t>(c.attempts, c.timeout)) << std::hex << c.command;
            // Cleared just before the scope ends, which leaves only the destructor's own frames
            // for the check below.
            line->ClearEvents();
        }
        // The destructor's idle word: the sequence's write time-out and retries.
        EXPECT_EQ(ReadTimeouts(), std::vector<uint32_t>(3, 700u));
    }
}

TEST_F(CommandSequence, AConfigurationWriteIsCommittedWithTheLongTimeout)
{
    // With each write echoed, every command succeeds at its first attempt and no retries blur the
    // list of time-outs.
    line->SetResponder([](const CByteBuffer& frame) { return WriteEcho(frame); });
    {
        CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 2);
        ASSERT_EQ(sequence.Begin(), 0u);
        ASSERT_EQ(sequence.SendWriteCfgCmd(), 0u);
        line->ClearEvents();
    }
    // A single entry shows that the idle word was answered at once, and that it waited for the
    // commit time-out and not for the 700 given to the constructor.
    EXPECT_EQ(ReadTimeouts(), std::vector<uint32_t>{GetFileWriteCfgCommitTO()});
    // Eight bytes print as 23 characters. They are unit 1, function 16, register 0x23BD, a count
    // of one, two data bytes and the high byte of the value. 0x23BD is 9149, which is 49150 less
    // 40001.
    EXPECT_EQ(ToHex(line->Writes().back()).substr(0, 23), "01 10 23 BD 00 01 02 00"); // 0 to 49150
}

TEST_F(CommandSequence, WithoutChannelEveryOperationFailsAndNothingIsWritten)
{
    // The fixture's channel stays attached to the line but is not handed over, so the write count
    // can show that the sequence reached no line at all.
    CFileCmdSeq sequence(1, 700, nullptr, 3, 400, 2);
    uint32_t size = 0;
    CByteBuffer data;
    EXPECT_EQ(sequence.Begin(), kNullArgument);
    EXPECT_EQ(sequence.SendReadFileCmd(), kNullArgument);
    EXPECT_EQ(sequence.ReadTransferSize(size), kNullArgument);
    EXPECT_EQ(sequence.ReadFileData(1024, data), kNullArgument);
    EXPECT_EQ(line->WriteCount(), 0u);
}

// Adds what the block transfers need: a script of one size answer followed by block answers, and a
// decoder that recovers offset and count from the frames written.
class BlockLoop : public CommandSequence
{
protected:
    // Size register answer, then the given block answers.
    void Script(uint16_t size, std::initializer_list<std::string_view> blocks)
    {
        // The size is a 32-bit value in two registers, with the high word fixed at zero. Script(6,
        // ...) queues 01 03 04 00 00 00 06 and its CRC.
        line->Queue(ScriptedLine::Answer(Rtu("01 03 04 00 00 " + Hex(size))));
        for (const std::string_view block : blocks) {
            line->Queue(ScriptedLine::Message(Rtu(block)));
        }
    }

    static std::string Hex(uint16_t value)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%02X %02X", value >> 8, value & 0xFF);
        return text;
    }

    // Offset and count of each function 100 request.
    std::vector<std::pair<uint32_t, uint16_t>> BlockRequests() const
    {
        std::vector<std::pair<uint32_t, uint16_t>> requests;
        for (const CByteBuffer& frame : line->Writes()) {
            const uint8_t* f = frame.GetData();
            // Skips the frames that read the size or write a command word, so the list holds block
            // requests alone.
            if (f[1] == 100) {
                // The offset is big-endian in bytes 2 to 5 and the count in bytes 6 and 7: 00 00
                // 00 02 00 04 decodes to {2, 4}.
                requests.emplace_back(uint32_t(f[2]) << 24 | uint32_t(f[3]) << 16 | f[4] << 8 | f[5],
                                      static_cast<uint16_t>(f[6] << 8 | f[7]));
            }
        }
        return requests;
    }

    // The sequence is given pointers to these two. As fixture members they outlive the sequence,
    // which is a local of the test body.
    CTransferStatus status;
    CProgressStatus progress;
};

TEST_F(BlockLoop, AShortBlockMovesTheNextRequestToWhereItEnded)
{
    Script(6, {"01 64 00 02 AA BB", "01 64 00 04 CC DD EE FF"});
    CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 0);
    sequence.SetStatusObjects(&status, &progress);
    CByteBuffer data;
    ASSERT_EQ(sequence.ReadFileData(64, data), 0u);
    EXPECT_EQ(ToHex(data), "AA BB CC DD EE FF");
    // The first request asks for all 6 bytes but gets 2, so the second starts at offset 2 and asks
    // for the remaining 4.
    EXPECT_EQ(BlockRequests(), (std::vector<std::pair<uint32_t, uint16_t>>{{0, 6}, {2, 4}}));
    EXPECT_EQ(status.GetStage(), 0u);
}

TEST_F(BlockLoop, ABlockLongerThanAskedIsRefused)
{
    Script(2, {"01 64 00 04 AA BB CC DD"});
    CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 0);
    sequence.SetStatusObjects(&status, &progress);
    CByteBuffer data;
    EXPECT_EQ(sequence.ReadFileData(64, data), kMbInvalidResponseLength);
    // The refused block is dropped whole; not even the two bytes that were asked for are kept.
    EXPECT_EQ(data.GetLength(), 0u);
    // The stage carries the result code of a failed read, and stays 0 after a good one.
    EXPECT_EQ(status.GetStage(), kMbInvalidResponseLength);
}

TEST_F(BlockLoop, AnEmptyBlockEndsTheReadAndKeepsWhatCameBefore)
{
    Script(4, {"01 64 00 02 AA BB", "01 64 00 00"});
    CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 0);
    sequence.SetStatusObjects(&status, &progress);
    CByteBuffer data;
    // Two of four bytes have arrived when a block of length zero comes. The read stops there with
    // its own code instead of asking for the same offset again.
    EXPECT_EQ(sequence.ReadFileData(64, data), kDevEmptyRead);
    EXPECT_EQ(ToHex(data), "AA BB");
}

TEST_F(BlockLoop, ASizeOfZeroReadsNoBlockAndAPacketWithoutRoomNoSize)
{
    Script(0, {});
    CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 0);
    CByteBuffer data;
    EXPECT_EQ(sequence.ReadFileData(64, data), 0u);
    EXPECT_TRUE(BlockRequests().empty());

    line->ClearEvents();
    // A packet size of 6 is refused before the size register is read, so the line sees no frame.
    EXPECT_EQ(sequence.ReadFileData(6, data), kDevMaxPacketExceeded);
    EXPECT_EQ(line->WriteCount(), 0u);
}

TEST_F(BlockLoop, WritesNeverShrinkBelowOneByte)
{
    line->SetResponder([](const CByteBuffer& frame) {
        // The answer repeats the eight header bytes of the request: address, function, four offset
        // bytes and two length bytes.
        CByteBuffer echo(frame.GetData(), 8);
        CMBMsg::AppendCrc16(echo);
        return ScriptedLine::Answer(echo);
    });
    CFileCmdSeq sequence(1, 700, channel.get(), 3, 400, 0);
    sequence.SetStatusObjects(&status, &progress);
    const uint8_t bytes[] = {1, 2, 3};
    // Packet 11 bytes, RTU: one data byte a block.
    ASSERT_EQ(sequence.WriteFileData(11, CByteBuffer(bytes, 3)), 0u);
    // Eight header bytes, one data byte and two CRC bytes fill the packet of 11, so three data
    // bytes need three frames.
    ASSERT_EQ(line->WriteCount(), 3u);
    for (const CByteBuffer& frame : line->Writes()) {
        EXPECT_EQ(frame.GetData()[7], 1); // length low byte
    }
}

TEST(TransferStatus, SecondsLeftFollowTheRateAndAreZeroWithoutOne)
{
    FakeClock clock;
    CTransferStatus status(clock.Ticks());
    uint16_t percent = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    double left = -1;
    // The start values differ from the expected ones, so an output that was left unwritten would
    // fail the checks.
    uint32_t stage = 9;
    status.Start();
    status.SetTotalBytes(4000);
    ASSERT_EQ(status.GetProgress(percent, total, done, left, stage), 0u);
    EXPECT_EQ(left, 0.0);
    EXPECT_EQ(stage, 0u);

    // Time has passed, nothing moved yet: no rate, no estimate.
    clock.Advance(2000);
    ASSERT_EQ(status.GetProgress(percent, total, done, left, stage), 0u);
    EXPECT_EQ(left, 0.0);

    status.SetBytesDone(1000);
    ASSERT_EQ(status.GetProgress(percent, total, done, left, stage), 0u);
    // 1000 bytes in 2 seconds is 500 a second, and the 3000 bytes left then take 6 seconds.
    EXPECT_DOUBLE_EQ(left, 6.0);
    EXPECT_EQ(percent, 25);
    EXPECT_EQ(total, 4000u);
    EXPECT_EQ(done, 1000u);
}

TEST(TransferStatus, PercentIsRoundedAndZeroWithoutATotal)
{
    CTransferStatus status;
    status.SetBytesDone(5);
    uint16_t percent = 7;
    uint32_t total = 0;
    uint32_t done = 0;
    double left = 0;
    uint32_t stage = 0;
    status.GetProgress(percent, total, done, left, stage);
    // With a total of zero there is nothing to divide by, and the percentage is 0 although 5 bytes
    // are done.
    EXPECT_EQ(percent, 0);
    // Two of three bytes is 66.7 percent and must give 67, which cutting off the fraction would
    // not.
    for (const auto& [part, expected] : {std::pair<uint32_t, uint16_t>{1, 33}, {2, 67}, {3, 100}}) {
        status.SetTotalBytes(3);
        status.SetBytesDone(part);
        status.GetProgress(percent, total, done, left, stage);
        EXPECT_EQ(percent, expected);
    }
}

} // namespace
