// Device files against the test instrument in both transfer paths: block sizes on the wire, the
// command sequence around them, writes read back, cancel from another thread while the transfer holds
// the device, progress, notes into the active log and the log directory.

#include "support/SimDeviceFixture.h"

#include "device/CFileCmdSeq.h"
#include "modbus/CMBMsg.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/ResultCodes.h"
#include "support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace TWSystem;
using namespace std::chrono_literals;

// The tests move device files through two protocols chosen by the register map: with map 2 the
// program writes command words to a register and reads the size from another, with map 3 it sends
// set-up records by function 102. Both read blocks by function 100 and write them by function 101.
// FileTransfer runs against the simulated instrument and inspects the recorded requests, while
// MisreportingInstrument scripts answers with false sizes. Across both, the points that matter are
// the block lengths, the return to idle after an ending of either kind, and the result code left
// in the transfer status.
constexpr uint16_t kSdi12File = 65003;

// Builds an instrument with the given number of logs, numbered from 1. Because no log has number
// 0, the default runningLog means that none is running.
velsim::InstrumentDescription WithLogs(uint16_t registerMap, uint16_t packetSize, int logs,
                                       uint16_t runningLog = 0)
{
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
    desc.device.registerMap = registerMap;
    desc.device.packetSize = packetSize;
    desc.device.maxLogs = 64;
    // Copied before the list is cleared; the first default log is the template for the new ones.
    const velsim::LogDescription demo = desc.logs.front();
    desc.logs.clear();
    for (int i = 0; i < logs; ++i) {
        velsim::LogDescription log = demo;
        log.fileNumber = static_cast<uint16_t>(i + 1);
        // Letters repeat after 26 logs, so names are unique only up to there; file numbers stay
        // unique.
        log.name = u"Log " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        log.generatedRows = 1;
        log.notes.clear();
        // The running log gets status 12 and no generated rows; the others keep the template's
        // status, which a directory test below expects to be 14.
        if (log.fileNumber == runningLog) {
            log.status = 12;
            log.generatedRows = 0;
        }
        desc.logs.push_back(log);
    }
    return desc;
}

class FileTransfer : public SimDeviceTest
{
protected:
    // The byte counts of the function 100 requests, in order.
    std::vector<uint16_t> ReadBlockCounts() const
    {
        std::vector<uint16_t> counts;
        for (const SimLine::Request& r : RequestsOf(100)) {
            // Word(5) holds the number of bytes asked for, which need not be what the answer
            // carries.
            counts.push_back(r.Word(5));
        }
        return counts;
    }

    // The words written to the file command register, in order.
    std::vector<uint16_t> CommandWords() const
    {
        std::vector<uint16_t> words;
        for (const SimLine::Request& r : RequestsOf(16)) {
            // Turns the register number into the zero-based offset of the request before
            // comparing.
            if (r.Word(1) == kFileCommandRegister - 40001) {
                words.push_back(r.Word(6));
            }
        }
        return words;
    }
};

// The blocks add up to the file: 1018 + 1017 + 1009 = 3044. The second one is a byte short of the
// maximum so that it differs from the first.
TEST_F(FileTransfer, RegisterProtocolReadsInTheLargestBlocksAndNeverTheSameLengthTwice)
{
    const int logs = 16;
    Install(WithLogs(2, 1024, logs));
    auto device = Connect();
    ASSERT_TRUE(device);
    CByteBuffer file;
    ASSERT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), 0u);
    ASSERT_EQ(file.GetLength(), 4 + logs * 190u); // 3044 bytes
    // CalcMaxDataBytes(100, 1024, RTU, 1) = 1018.
    EXPECT_EQ(ReadBlockCounts(), (std::vector<uint16_t>{1018, 1017, 1009}));
    // The transfer is bracketed by the command register: 0 and 1 first, then the read command, and
    // 0 again once the blocks are in.
    EXPECT_EQ(CommandWords(), (std::vector<uint16_t>{0, 1, kCmdReadFile, 0}));
    EXPECT_TRUE(RequestsOf(102).empty());

    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(device->ExtractLogDirectory(records, file), 0u);
    ASSERT_EQ(records.GetCount(), static_cast<uint32_t>(logs));
    EXPECT_EQ(records[15].fileNumber, 16);

    uint16_t percent = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    double left = 1;
    // Starts nonzero, so the zero expected below must come from GetProgress and stands for a
    // finished transfer without error.
    uint32_t stage = 1;
    ASSERT_EQ(device->GetTransferStatus().GetProgress(percent, total, done, left, stage), 0u);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(total, 3044u);
    EXPECT_EQ(done, 3044u);
    EXPECT_EQ(stage, 0u);
    EXPECT_FALSE(device->IsTransferActive());
}

TEST_F(FileTransfer, RegisterProtocolBlocksFollowTheFraming)
{
    for (const velsim::Framing framing : {velsim::Framing::Ascii, velsim::Framing::Ip}) {
        // Three logs make 4 + 3 * 190 = 574 bytes, more than a 300-byte packet can carry, so the
        // first block has to be a full one.
        Install(WithLogs(2, 300, 3), framing);
        auto device = Connect();
        ASSERT_TRUE(device);
        CByteBuffer file;
        ASSERT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), 0u);
        EXPECT_EQ(file.GetLength(), 4 + 3 * 190u);
        // The framing value is passed on as the program's transport type, so the two enumerations
        // must keep the same numbering.
        const uint32_t blockSize = CMBMsg::CalcMaxDataBytes(100, 300, static_cast<uint32_t>(framing), 1);
        const std::vector<uint16_t> counts = ReadBlockCounts();
        ASSERT_FALSE(counts.empty());
        EXPECT_EQ(counts[0], blockSize);
        // Only neighbouring blocks must differ in length; the check allows a length to come back
        // later.
        for (size_t i = 1; i < counts.size(); ++i) {
            EXPECT_NE(counts[i], counts[i - 1]);
        }
    }
}

// The long form has no rule against equal lengths: three full blocks give 3 * 1013 = 3039 bytes,
// and the last one asks for the remaining 549 of 3588.
TEST_F(FileTransfer, FileSetupPathReadsInLongFormBlocksAndReturnsToIdle)
{
    const int logs = 16;
    Install(WithLogs(3, 1024, logs));
    auto device = Connect();
    ASSERT_TRUE(device);
    CByteBuffer file;
    ASSERT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), 0u);
    ASSERT_EQ(file.GetLength(), 4 + logs * 224u); // 3588 bytes
    // RTU long answer: 1024 - 11 = 1013 data bytes a block.
    EXPECT_EQ(ReadBlockCounts(), (std::vector<uint16_t>{1013, 1013, 1013, 549}));
    // Set-up records alone steer this path: one starts the read, one returns the instrument to
    // idle, and the command register is not written.
    EXPECT_EQ(SetupCommands(), (std::vector<uint16_t>{kCmdReadFile, kCmdIdle}));
    EXPECT_TRUE(CommandWords().empty());

    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(device->ExtractLogDirectory(records, file), 0u);
    EXPECT_EQ(records.GetCount(), static_cast<uint32_t>(logs));
}

TEST_F(FileTransfer, WrittenFilesReadBackInBothPaths)
{
    // SDI-12 set-up file: version 1, address 'b', three (sensor, parameter) pairs.
    const uint8_t bytes[] = {0, 1, 0, 'b', 0, 3, 0, 1, 0, 1, 0, 1, 0, 2, 0, 2, 0, 1};
    // 18 bytes: three header words followed by three pairs of words.
    const CByteBuffer written(bytes, sizeof bytes);
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        // A small packet size makes the write take several blocks.
        Install(WithLogs(map, 26, 1));
        auto device = Connect();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->WriteDeviceFile(kSdi12File, written), 0u);
        // More than one block shows that the pieces were put together at the right offsets, as the
        // comparison below would fail otherwise.
        EXPECT_GT(RequestsOf(101).size(), 1u);
        CByteBuffer read;
        ASSERT_EQ(device->ReadDeviceFile(read, kSdi12File), 0u);
        ASSERT_EQ(read.GetLength(), written.GetLength());
        EXPECT_EQ(std::vector<uint8_t>(read.GetData(), read.GetData() + read.GetLength()),
                  std::vector<uint8_t>(bytes, bytes + sizeof bytes));
    }
}

TEST_F(FileTransfer, ReadCommandsAndWriteCommandsStayOnTheirSide)
{
    Install(WithLogs(3, 1024, 1));
    auto device = Connect();
    ASSERT_TRUE(device);
    TWFileSetupRecord_s record;
    // A record whose command belongs to the other direction is refused before anything is sent, in
    // both calls.
    record.command = kCmdWriteFile;
    CByteBuffer data;
    EXPECT_EQ(device->FileReadTransfer(record, data), kDevUnknownFileError);
    record.command = kCmdReadFile;
    EXPECT_EQ(device->FileWriteTransfer(record, data), kDevUnknownFileError);
    EXPECT_EQ(line->RequestCount(), 0u);
    // The register protocol called directly on a map 3 device fails instead of switching to the
    // other path.
    EXPECT_EQ(device->ReadFileRegisterProtocol(kLogDirectoryFile, data), kFailure);
}

TEST_F(FileTransfer, AnAnnouncedSizeBeyondTheBoundIsRefusedBeforeAnyBlock)
{
    Install(WithLogs(2, 1024, 1));
    auto device = Connect();
    ASSERT_TRUE(device);
    // Garble the size the instrument announces, just before the program reads it.
    line->SetHook([this](const SimLine::Request& r) {
        // The hook sees the request before the instrument answers it, so the false size is in the
        // register when the answer is built.
        if (r.Function() == 3 && r.Word(1) == kFileSizeRegister - 40001) {
            host.With([](velsim::Instrument& i) { i.Bank().SetU32(kFileSizeRegister, 0xFFFFFFF0u); });
        }
    });
    CByteBuffer file;
    EXPECT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), kDevFileTooLarge);
    EXPECT_TRUE(RequestsOf(100).empty());
    EXPECT_EQ(file.GetLength(), 0u);
    // A failed transfer leaves its result code as the stage, where an undisturbed one ends with 0.
    EXPECT_EQ(device->GetTransferStatus().GetStage(), kDevFileTooLarge);
    line->SetHook({});
}

// Holds the transfer inside its second block request until the test lets it go on.
class Gate
{
public:
    // Runs on the transfer's thread. It announces the arrival first and then waits without a time
    // limit, so the test must call Open; the wait releases the mutex, which lets the other two
    // methods in.
    void Arrive()
    {
        std::unique_lock lock(m_lock);
        m_arrived = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    bool WaitForArrival()
    {
        std::unique_lock lock(m_lock);
        // The predicate covers an arrival that happened before this call, whose notification
        // nobody heard. After ten seconds without one the result is false, so a stuck transfer
        // fails the test instead of hanging here.
        return m_changed.wait_for(lock, 10s, [this] { return m_arrived; });
    }
    void Open()
    {
        std::lock_guard lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Both flags only ever go from false to true, so a Gate serves a single hold and the test
    // makes a new one for each map.
    bool m_arrived = false;
    bool m_open = false;
};

TEST_F(FileTransfer, CancelFromAnotherThreadEndsTheTransferInBothPaths)
{
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        // Eight logs make 1524 or 1796 bytes, far more than one 128-byte packet, so a second block
        // is sure to be requested.
        Install(WithLogs(map, 128, 8));
        auto device = Connect();
        ASSERT_TRUE(device);
        Gate gate;
        int blocks = 0;
        line->SetHook([&](const SimLine::Request& r) {
            // Only function 100 requests are counted. Stopping at the second means that the first
            // block is already in, which gives the progress a value between zero and the total.
            if (r.Function() == 100 && ++blocks == 2) {
                gate.Arrive();
            }
        });
        auto transfer = std::async(std::launch::async, [&] {
            CByteBuffer file;
            return device->ReadDeviceFile(file, kLogDirectoryFile);
        });
        ASSERT_TRUE(gate.WaitForArrival());

        // The transfer holds the device; its progress is still there to read.
        uint16_t percent = 0;
        uint32_t total = 0;
        uint32_t done = 0;
        double left = -1;
        uint32_t stage = 0;
        // Called while the transfer thread is held inside a request. If reading the status waited
        // for the device, this line would not return.
        ASSERT_EQ(device->GetTransferStatus().GetProgress(percent, total, done, left, stage), 0u);
        EXPECT_EQ(total, 4 + 8 * (map >= 3 ? 224u : 190u));
        EXPECT_GT(done, 0u);
        EXPECT_LT(done, total);
        EXPECT_TRUE(device->IsTransferActive());
        // Must come before the gate opens; otherwise the transfer could run on, or even finish,
        // before it sees the request to stop.
        device->CancelFileTransfer();
        gate.Open();

        // Waits for the transfer thread to end, so the hook and the recorded requests below are no
        // longer in use by it.
        EXPECT_EQ(transfer.get(), kDevCancelled);
        // The hook refers to gate and blocks of this pass of the loop and must be gone before they
        // are.
        line->SetHook({});
        EXPECT_EQ(device->GetTransferStatus().GetStage(), kDevCancelled);
        // The block under way is completed, and no third one is requested after the cancel.
        EXPECT_EQ(RequestsOf(100).size(), 2u);
        // The instrument is put back to idle either way.
        if (map >= 3) {
            EXPECT_EQ(SetupCommands().back(), kCmdIdle);
        } else {
            EXPECT_EQ(CommandWords().back(), kCmdIdle);
        }
        EXPECT_FALSE(device->IsTransferActive());
    }
}

TEST_F(FileTransfer, NotesGoIntoTheActiveLogOnly)
{
    const uint8_t bodyBytes[] = {0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69}; // a text note "Hi"
    const CByteBuffer body(bodyBytes, sizeof bodyBytes);
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        Install(WithLogs(map, 1024, 2));
        auto device = ConnectWithCache();
        ASSERT_TRUE(device);
        // With no log running the call is refused before any block, set-up record or command word
        // goes out, although the device is connected and cached.
        EXPECT_EQ(device->WriteNoteToActiveLog(body), kDevNoActiveLog);
        EXPECT_TRUE(RequestsOf(101).empty());
        EXPECT_TRUE(RequestsOf(102).empty());
        EXPECT_TRUE(CommandWords().empty());

        // The same logs, now with log 2 running; it is where the note has to turn up.
        Install(WithLogs(map, 1024, 2, 2));
        device = ConnectWithCache();
        ASSERT_TRUE(device);
        ASSERT_EQ(device->WriteNoteToActiveLog(body), 0u);
        // One block at offset 0 holding the whole body.
        ASSERT_EQ(RequestsOf(101).size(), 1u);
        const auto notes = host.With([](velsim::Instrument& i) { return i.Logs().Find(2)->notes; });
        ASSERT_FALSE(notes.empty());
        const velsim::Bytes& record = notes.back();
        // The stored record is the 8-byte body behind 8 further bytes, 16 in all; only the part
        // from offset 8 on is compared with what was sent.
        ASSERT_EQ(record.size(), 8u + sizeof bodyBytes);
        EXPECT_EQ(velsim::Bytes(record.begin() + 8, record.end()),
                  velsim::Bytes(bodyBytes, bodyBytes + sizeof bodyBytes));
    }
}

TEST_F(FileTransfer, DirectoryRecordsByEitherPathAndFromTheCache)
{
    for (const uint16_t map : {2, 3}) {
        SCOPED_TRACE(map);
        Install(WithLogs(map, 1024, 3));
        auto device = ConnectWithCache();
        ASSERT_TRUE(device);
        TWDirectoryRecord_s record;
        // The last argument selects the source: false asks the instrument, true allows the cached
        // directory.
        ASSERT_EQ(device->ReadLogDirectoryRecord(2, record, false), 0u);
        EXPECT_EQ(record.fileNumber, 2);
        EXPECT_EQ(record.logName, CWideString(u"Log B"));
        EXPECT_EQ(record.status, 14u);
        if (map >= 3) {
            EXPECT_EQ(RequestsOf(103).size(), 1u);
        } else {
            EXPECT_EQ(CommandWords(), (std::vector<uint16_t>{0, 1, kCmdReadLogDirRecord, 0}));
        }

        CDynArray<TWDirectoryRecord_s> records;
        // Fetches the directory with the cache allowed, after which single records can be served
        // without traffic.
        ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
        ASSERT_EQ(records.GetCount(), 3u);
        line->ClearRequests();
        ASSERT_EQ(device->ReadLogDirectoryRecord(3, record, true), 0u);
        EXPECT_EQ(record.logName, CWideString(u"Log C"));
        // An unknown number is not an error: the call returns 0 and leaves an empty record.
        // Callers have to test fileNumber, which was 3 before this call.
        ASSERT_EQ(device->ReadLogDirectoryRecord(9, record, true), 0u);
        EXPECT_EQ(record.fileNumber, 0);
        EXPECT_EQ(line->RequestCount(), 0u);
    }
}

// The header is two big-endian words, version and record count. Three bytes are too few for it,
// and versions 0 and 3 are refused. Version 2 with no records is valid, whereas version 1
// announcing a record with only two bytes behind the header fails on the record.
TEST_F(FileTransfer, DirectoryFileHeadersAreChecked)
{
    Install(WithLogs(3, 1024, 1));
    auto device = Connect();
    ASSERT_TRUE(device);
    const struct
    {
        std::vector<uint8_t> bytes;
        uint32_t result;
        uint32_t records;
    } cases[] = {{{0, 2, 0}, kDevInvalidLogDirFile, 0},
                 {{0, 3, 0, 0}, kDevInvalidLogDirFile, 0},
                 {{0, 2, 0, 0}, 0, 0},
                 {{0, 1, 0, 1, 0, 0}, kDevInvalidLogDirRecord, 0},
                 {std::vector<uint8_t>(4 + 2 * 190, 0), kDevInvalidLogDirFile, 0}};
    for (const auto& c : cases) {
        CDynArray<TWDirectoryRecord_s> records;
        // A leftover entry, so that the expected count of 0 also proves the array is emptied when
        // the file is refused.
        records.Add(TWDirectoryRecord_s());
        const CByteBuffer file(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_EQ(device->ExtractLogDirectory(records, file), c.result) << c.bytes.size();
        EXPECT_EQ(records.GetCount(), c.records);
    }
    // Version 1 with two records of 190 bytes each. The device has map 3, so the layout is taken
    // from the file's version and not from the connected instrument.
    std::vector<uint8_t> two(4 + 2 * 190, 0);
    two[1] = 1;
    two[3] = 2;
    // Offset 195 is the low byte of the second record's first word; a wrong record length would
    // miss it.
    two[4 + 190 + 1] = 7; // file number of the second record
    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(
        device->ExtractLogDirectory(records, CByteBuffer(two.data(), static_cast<uint32_t>(two.size()))), 0u);
    ASSERT_EQ(records.GetCount(), 2u);
    EXPECT_EQ(records[1].fileNumber, 7);
}

} // namespace

namespace {

// Function 102 transfers with an instrument that misreports: a scripted line in place of the test
// instrument, which never does.
class MisreportingInstrument : public testing::Test
{
protected:
    void SetUp() override
    {
        line->SetType(TWTools::kTransportTypeIP);
        line->SetClock(&clock);
        channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
        ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
        // The record is filled in by hand instead of being asked for: map 3 selects the function
        // 102 path, and 256 bounds the block size.
        record.runIndicator = 0xFF;
        record.deviceTypeId = 7;
        record.registerMapVersion = 3;
        record.maxPacketSize = 256;
        device = std::make_shared<CDeviceComm>(record);
        ASSERT_EQ(device->Attach(1, record, channel), 0u);
    }

    // Set-up records come back with the announced size; blocks with `extra` bytes more than asked.
    void Answer(uint32_t announcedSize, uint16_t extra)
    {
        // Captures by value, because the responder is called long after Answer has returned.
        line->SetResponder([=](const CByteBuffer& frame) {
            const uint8_t* f = frame.GetData();
            CByteBuffer answer;
            if (f[1] == 102) {
                // A set-up answer is the request sent back. Only for a read is the size in bytes 6
                // to 9 overwritten, high byte first, so the idle command comes back unchanged.
                answer.Assign(f, 22);
                uint8_t* a = answer.GetData();
                if ((f[2] << 8 | f[3]) == kCmdReadFile) {
                    a[6] = static_cast<uint8_t>(announcedSize >> 24);
                    a[7] = static_cast<uint8_t>(announcedSize >> 16);
                    a[8] = static_cast<uint8_t>(announcedSize >> 8);
                    a[9] = static_cast<uint8_t>(announcedSize);
                }
            } else if (f[1] == 100) {
                // The count in the answer is raised together with the data, so the block is
                // consistent in itself and wrong only against the request: 100 asked with extra 3
                // gives 103.
                const uint16_t count = static_cast<uint16_t>((f[6] << 8 | f[7]) + extra);
                answer.Assign(f, 6);
                const uint8_t head[2] = {static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count)};
                answer.Append(head, 2);
                // One byte more than the count. With 6 copied bytes, 2 for the count and 2 for the
                // CRC, that makes the 11 bytes of overhead a long answer has.
                const std::vector<uint8_t> data(count + 1u, 0x5A);
                answer.Append(data.data(), static_cast<uint32_t>(data.size()));
            }
            CMBMsg::AppendCrc16(answer);
            return ScriptedLine::Message(answer);
        });
    }

    // Reads the command from bytes 2 and 3 of the raw frames, after unit and function.
    std::vector<uint16_t> SetupCommands() const
    {
        std::vector<uint16_t> words;
        for (const CByteBuffer& frame : line->Writes()) {
            if (frame.GetData()[1] == 102) {
                words.push_back(static_cast<uint16_t>(frame.GetData()[2] << 8 | frame.GetData()[3]));
            }
        }
        return words;
    }

    // Declared before config, whose initialiser needs the path; members are also destroyed in
    // reverse, so the directory outlives the setting that points to it.
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    // The line keeps a pointer to the clock, so the clock stands before the line and the channel
    // and is destroyed after them.
    FakeClock clock;
    std::shared_ptr<ScriptedLine> line = std::make_shared<ScriptedLine>();
    std::shared_ptr<CModbusComm> channel;
    TWSlaveIdRecord_s record;
    std::shared_ptr<CDeviceComm> device;
};

TEST_F(MisreportingInstrument, AHugeAnnouncedSizeIsRefusedAndTheInstrumentReturnedToIdle)
{
    // The set-up answer itself succeeds and only its size is false, so the instrument is already
    // in its read state and must still be sent the idle command.
    Answer(0xFFFFFFF0u, 0);
    CByteBuffer file;
    EXPECT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), kDevFileTooLarge);
    EXPECT_EQ(SetupCommands(), (std::vector<uint16_t>{kCmdReadFile, kCmdIdle}));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(MisreportingInstrument, ABlockLongerThanAskedEndsTheReadWithNothingKept)
{
    // 100 bytes fit in one block, so the very first answer is the faulty one and its 103 bytes
    // must not reach the file.
    Answer(100, 3);
    CByteBuffer file;
    EXPECT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), kMbInvalidResponseLength);
    EXPECT_EQ(SetupCommands(), (std::vector<uint16_t>{kCmdReadFile, kCmdIdle}));
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(device->GetTransferStatus().GetStage(), kMbInvalidResponseLength);
}

TEST_F(MisreportingInstrument, AnAnnouncedSizeWithinBoundsIsRead)
{
    // The counterpart to the two refusals, showing that the scripted answers are otherwise
    // accepted. 600 bytes exceed the 256-byte packet, so several blocks are joined.
    Answer(600, 0);
    CByteBuffer file;
    EXPECT_EQ(device->ReadDeviceFile(file, kLogDirectoryFile), 0u);
    EXPECT_EQ(file.GetLength(), 600u);
}

} // namespace
