// Log commands on both transfer paths, the cache they keep in step, progress and cancel without a
// transfer, the status of one log, the supported log types and the log directory.

#include "families/TransferFixture.h"

#include "device/DeviceResultCodes.h"
#include "logfile/CTWUserNotes.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

// Sends log commands to a simulated instrument and compares three views of a log: its state inside
// the instrument, the requests recorded on the line, and what the device object answers from its
// cache. Tests of the cache first load it with a directory read, then issue the command and ask
// again with the cached flag set. Clearing the recorded requests before such a question lets a
// count of zero prove that the answer came from the cache. Map 1 shows the register path with
// writes to 49150 and 49151, and map 3 the path with function 102 records.
class LogCommands : public TransferTest
{
};

TEST_F(LogCommands, StartOnTheFileSetupPathSendsOneRecordAndUpdatesTheCache)
{
    auto device = Open(TwoLogs(3, 10));
    ASSERT_TRUE(device);
    ASSERT_EQ(device->UpdateCache(), 0u);
    CDynArray<TWDirectoryRecord_s> records;
    // The directory has to be cached before the command, or there would be no record for the start
    // to keep in step.
    ASSERT_EQ(device->ReadLogDirectory(records, false), 0u);
    line->ClearRequests();

    ASSERT_EQ(device->StartLog(3), 0u);
    const std::vector<SimLine::Request> requests = line->Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Function 102, the command word 0xF010 and file number 3, then zeros up to 21 bytes: one for
    // the function and twenty for the record.
    velsim::Bytes pdu = {0x66, 0xF0, 0x10, 0x00, 0x03};
    pdu.resize(21, 0x00);
    EXPECT_EQ(requests[0].pdu, pdu);
    const velsim::Bytes frame = velsim::EncodeFrame(velsim::Framing::Rtu, velsim::Adu{1, pdu});
    // Pins the checksum of the expected frame to fixed bytes. Modbus RTU sends the low byte first,
    // so 0xE4 stands before 0xD1.
    EXPECT_EQ(frame.back(), 0xD1);
    EXPECT_EQ(frame[frame.size() - 2], 0xE4);
    EXPECT_EQ(LogStatus(3), 12);

    // From the cache, without asking the instrument.
    line->ClearRequests();
    uint16_t active = 0;
    uint32_t status = 0;
    TWDirectoryRecord_s record;
    ASSERT_EQ(device->GetActiveLogFileNumber(active, true), 0u);
    ASSERT_EQ(device->GetActiveLogStatus(status, true), 0u);
    ASSERT_EQ(device->ReadLogDirectoryRecord(3, record, true), 0u);
    EXPECT_EQ(active, 3);
    EXPECT_EQ(status, 12u);
    EXPECT_EQ(record.status, 12u);
    EXPECT_EQ(line->RequestCount(), 0u);
}

// Runs five commands on two maps, each on a freshly opened instrument, so that no status carries
// over from the command before.
TEST_F(LogCommands, EachCommandMovesTheCacheAsTheInstrumentMovesTheLog)
{
    struct Case
    {
        const char* name;
        uint16_t statusBefore;
        uint32_t (CDeviceComm::*command)(uint16_t);
        uint16_t statusAfter;
        uint32_t cachedRecordStatus;
    };
    // Restart begins and ends at 12 here, so this row shows only that the status is kept; the test
    // after this one restarts a log from 11.
    const Case cases[] = {
        {"restart", 12, &CDeviceComm::RestartLog, 12, 12}, {"suspend", 12, &CDeviceComm::SuspendLog, 13, 13},
        {"resume", 13, &CDeviceComm::ResumeLog, 12, 12},   {"stop", 12, &CDeviceComm::StopLog, 14, 14},
        {"restore", 15, &CDeviceComm::RestoreLog, 14, 14},
    };
    for (const uint16_t map : {2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " map " + std::to_string(map));
            auto device = Open(TwoLogs(map, c.statusBefore));
            ASSERT_TRUE(device);
            ASSERT_EQ(device->UpdateCache(), 0u);
            CDynArray<TWDirectoryRecord_s> records;
            ASSERT_EQ(device->ReadLogDirectory(records, false), 0u);
            // The outer parentheses are needed because a call binds tighter than the member
            // pointer operator.
            ASSERT_EQ(((*device).*c.command)(3), 0u);
            EXPECT_EQ(LogStatus(3), c.statusAfter);
            TWDirectoryRecord_s record;
            line->ClearRequests();
            ASSERT_EQ(device->ReadLogDirectoryRecord(3, record, true), 0u);
            EXPECT_EQ(record.status, c.cachedRecordStatus);
        }
    }
}

TEST_F(LogCommands, ARestartStartsAPendingLogAtOnce)
{
    velsim::InstrumentDescription desc = TwoLogs(3, 11);
    // A start far in the future keeps log 3 at 11, so that only the restart can bring it to 12.
    desc.logs[0].start = velsim::DeviceTime{4102444800, 0}; // 2100-01-01
    auto device = Open(desc);
    ASSERT_TRUE(device);
    ASSERT_EQ(LogStatus(3), 11);
    ASSERT_EQ(device->RestartLog(3), 0u);
    EXPECT_EQ(LogStatus(3), 12);
}

TEST_F(LogCommands, ARefusedCommandLeavesTheCacheAsItWas)
{
    // A stopped log can be neither suspended nor restarted: the instrument answers the exception of a
    // command out of sequence.
    constexpr uint32_t kOutOfSequence = kMbExceptionBase + 0xA4;
    const std::pair<const char*, uint32_t (CDeviceComm::*)(uint16_t)> commands[] = {
        {"suspend", &CDeviceComm::SuspendLog}, {"restart", &CDeviceComm::RestartLog}};
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // Log 3 stands at 14 when no status is given, which is the state both commands are refused
        // in.
        auto device = Open(TwoLogs(3));
        ASSERT_TRUE(device);
        ASSERT_EQ(device->UpdateCache(), 0u);
        CDynArray<TWDirectoryRecord_s> records;
        ASSERT_EQ(device->ReadLogDirectory(records, false), 0u);
        EXPECT_EQ(((*device).*command)(3), kOutOfSequence);
        EXPECT_EQ(LogStatus(3), 14);
        TWDirectoryRecord_s record;
        ASSERT_EQ(device->ReadLogDirectoryRecord(3, record, true), 0u);
        EXPECT_EQ(record.status, 14u);
        uint32_t status = 0;
        // The result code is left unchecked here. What matters is that the status is neither 12
        // nor 13, the values that an accepted restart or suspend would have put into the cache.
        device->GetActiveLogStatus(status, true);
        EXPECT_NE(status, 12u);
        EXPECT_NE(status, 13u);
    }
}

TEST_F(LogCommands, DeleteOnTheRegisterPathWaitsLongAndMarksTheDirectoryStale)
{
    auto device = Open(TwoLogs(1));
    ASSERT_TRUE(device);
    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(device->ReadLogDirectory(records, false), 0u);
    line->ClearRequests();

    ASSERT_EQ(device->DeleteLog(3), 0u);
    EXPECT_EQ(LogStatus(3), 15);
    std::vector<std::pair<uint16_t, uint16_t>> fileRegisterWrites;
    uint32_t deleteTimeout = 0;
    for (const SimLine::Request& r : RequestsOf(16)) {
        // The address on the wire is the register number less 40001, so 9149 becomes 49150. The
        // first data word sits at offset 6, after the function, the address, the register count
        // and the byte count.
        const uint16_t reg = static_cast<uint16_t>(r.Word(1) + 40001);
        if (reg == kFileCommandRegister || reg == kFileNumberRegister) {
            fileRegisterWrites.emplace_back(reg, r.Word(6));
        }
        if (reg == kFileCommandRegister && r.Word(6) == kCmdDeleteLog) {
            // Keeps the timeout of the delete command's own write, since the other writes of the
            // sequence need not wait as long.
            deleteTimeout = r.readTimeoutMs;
        }
    }
    // The order is part of the check: 0 and 1 go to the command register, then the file number,
    // then the delete command, and 0 again at the end.
    EXPECT_EQ(fileRegisterWrites, (std::vector<std::pair<uint16_t, uint16_t>>{
                                      {49150, 0}, {49150, 1}, {49151, 3}, {49150, 0xF015}, {49150, 0}}));
    // "File Delete Cmd TO" and the characters of the answer.
    EXPECT_GE(deleteTimeout, 90000u);
    EXPECT_LT(deleteTimeout, 91000u);

    // The cached directory is stale now: the next cached read fetches the directory file.
    line->ClearRequests();
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    EXPECT_EQ(WritesTo(kFileNumberRegister).at(0).words.at(0), kLogDirectoryFile);
    // A deleted log keeps its directory record with status 15, so the count stays at two.
    ASSERT_EQ(records.GetCount(), 2u);
    EXPECT_EQ(records[0].status, 15u);
}

TEST_F(LogCommands, ADeleteThatTimesOutIsNotRepeated)
{
    auto device = Open(TwoLogs(1));
    ASSERT_TRUE(device);
    line->SetHook([this](const SimLine::Request& r) {
        if (r.Function() == 16 && r.Word(1) == kFileCommandRegister - 40001 && r.Word(6) == kCmdDeleteLog) {
            // The silence covers one transaction only, so a second delete would get an answer and
            // be counted below.
            host.Faults().Add(
                velsim::FaultRule{velsim::FaultKind::Silence, 0, host.Faults().Transactions(), 1, 16});
        }
    });
    EXPECT_EQ(device->DeleteLog(3), line->TimeoutCode());
    const std::vector<uint16_t> words = CommandWords();
    // The command words come from the recorded requests, so a repeat would show even if the call
    // still returned the timeout.
    EXPECT_EQ(std::count(words.begin(), words.end(), kCmdDeleteLog), 1);
}

TEST_F(LogCommands, StopWritesTheMemoryAndBatteryNoteFirstWhenSetTo)
{
    for (const uint32_t setting : {1u, 0u}) {
        SCOPED_TRACE(setting);
        SetSystemSettingsDword(u"LogMemAndBattOnStop", setting);
        auto device = Open(TwoLogs(3, 12));
        ASSERT_TRUE(device);
        ASSERT_EQ(device->StopLog(3), 0u);
        // With the setting on, the note command and its idle word come before the stop 0xF014;
        // with it off, the stop is the only set-up record.
        const std::vector<uint16_t> expected =
            setting ? std::vector<uint16_t>{kCmdWriteNote, kCmdIdle, 0xF014} : std::vector<uint16_t>{0xF014};
        EXPECT_EQ(SetupCommands(), expected);
        const std::vector<uint32_t> notes = UserNoteSubtypes(3);
        // Looks in the instrument's log itself, so the note must have been stored there and not
        // merely sent.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), uint32_t{kUserNoteMemoryBattery}), setting ? 1 : 0);
        // The level-reference reminder bit is cleared after the stop.
        EXPECT_FALSE(WritesTo(49095).empty());
    }
}

TEST_F(LogCommands, ProgressAndCancelWithoutATransfer)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    // The values start at 1 so that the zeros checked below prove the call wrote them.
    uint16_t percent = 1;
    uint32_t total = 1;
    uint32_t done = 1;
    uint32_t stage = 1;
    double left = 1;
    uint32_t result = 1;
    ASSERT_EQ(device->GetFileTransferStatus(percent, total, done, stage, left, result), 0u);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(stage, 0u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(device->CancelFileTransfer(), 0u);
    // A cancel with nothing to stop succeeds and must not leave the progress marked as cancelled.
    EXPECT_FALSE(device->GetProgressStatus().IsCancelled());
}

TEST_F(LogCommands, StatusOfOneLogFollowsItsRecord)
{
    // The second argument is the status of log 3 and the third that of log 5.
    auto device = Open(TwoLogs(3, 14, 10));
    ASSERT_TRUE(device);
    ASSERT_EQ(device->UpdateCache(), 0u);
    uint32_t status = 0;
    ASSERT_EQ(device->GetLogFileStatus(3, status, false), 0u);
    EXPECT_EQ(status, 14u);
    // A ready log becomes the cached active log.
    ASSERT_EQ(device->GetLogFileStatus(5, status, false), 0u);
    EXPECT_EQ(status, 10u);
    uint16_t active = 0;
    ASSERT_EQ(device->GetActiveLogFileNumber(active, true), 0u);
    // No command was sent to log 5: reading its status of 10 was enough to make it the active log
    // in the cache.
    EXPECT_EQ(active, 5);
}

TEST_F(LogCommands, SupportedTypesAreReadOnceAndKept)
{
    velsim::InstrumentDescription desc = TwoLogs(3);
    // The unknown type 9 sits between two known ones to show that its place is kept: the answer
    // has three entries, with type 0 in the middle.
    desc.device.logTypes = {1, 9, 6};
    auto device = Open(desc);
    ASSERT_TRUE(device);
    CDynArray<SupportedFileType_s> types;
    ASSERT_EQ(device->GetSupportedFileTypes(types), 0u);
    ASSERT_EQ(types.GetCount(), 3u);
    EXPECT_EQ(types[0], (SupportedFileType_s{1, 1}));
    EXPECT_EQ(types[1], (SupportedFileType_s{0, 1})); // type 9 is no log type
    EXPECT_EQ(types[2], (SupportedFileType_s{6, 1}));
    line->ClearRequests();
    ASSERT_EQ(device->GetSupportedFileTypes(types), 0u);
    // The same array is passed again, so a count of three also shows that the call replaces the
    // entries and does not append to them.
    EXPECT_EQ(types.GetCount(), 3u);
    EXPECT_EQ(line->RequestCount(), 0u);
}

TEST_F(LogCommands, DirectoryOfBothRecordVersions)
{
    // The two maps deliver different record versions, 1 and 2, yet the names, status, time and
    // counts must read the same from both.
    for (const uint16_t map : {1, 3}) {
        SCOPED_TRACE(map);
        auto device = Open(TwoLogs(map));
        ASSERT_TRUE(device);
        ASSERT_EQ(device->UpdateCache(), 0u);
        CDynArray<TWDirectoryRecord_s> records;
        ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
        ASSERT_EQ(records.GetCount(), 2u);
        EXPECT_EQ(records[0].fileNumber, 3);
        EXPECT_EQ(records[0].logName, CWideString(u"Spring"));
        EXPECT_EQ(records[1].logName, CWideString(u"Summer"));
        EXPECT_EQ(records[1].siteName, CWideString(u"North field"));
        EXPECT_EQ(records[0].logType, 1u);
        EXPECT_EQ(records[0].status, 14u);
        EXPECT_EQ(records[0].startTime.GetSeconds(), kMarch2024);
        EXPECT_EQ(records[0].fileUsedDataRecords, 24u);
        EXPECT_EQ(records[0].recordFormatVersion, map >= 3 ? 2 : 1);
        // Every log stopped: the cached directory holds until something marks it stale.
        line->ClearRequests();
        // Moving the device clock on shows that age alone does not make this directory stale.
        deviceClock.Advance(60000);
        ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
        EXPECT_EQ(records.GetCount(), 2u);
        EXPECT_EQ(line->RequestCount(), 0u);
    }
}

TEST_F(LogCommands, AFailedDirectoryReadIsAskedForAgain)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    CDynArray<TWDirectoryRecord_s> records;
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    // The first read has filled the cache, so this exception on a block read, function 100,
    // strikes while a good directory is held.
    host.Faults().Add(
        velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1, 100});
    EXPECT_NE(device->ReadLogDirectory(records, false), 0u);
    // The two records left in the array by the earlier read must be gone, so a caller cannot take
    // them for the result of the failed read.
    EXPECT_EQ(records.GetCount(), 0u);
    line->ClearRequests();
    ASSERT_EQ(device->ReadLogDirectory(records, true), 0u);
    EXPECT_EQ(records.GetCount(), 2u);
    // Had the failed read left the earlier directory valid, this cached read would have sent
    // nothing.
    EXPECT_GT(line->RequestCount(), 0u);
}

} // namespace
