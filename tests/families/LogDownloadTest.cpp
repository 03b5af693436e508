// Log download into a ".vml" against the test instrument on both transfer paths: the blocks on the
// wire, the range, the suspend of a running log, and that a failed or cancelled download leaves the
// file at the path as it was.

#include "families/TransferFixture.h"

#include "device/DeviceResultCodes.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWUserNotes.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace TWSystem;

// Downloads log 5 of a simulated instrument into a file in a temporary folder and checks both
// ends: the order of requests on the line and the file on disk. The helpers condense the recorded
// requests into a short sequence and look at the folder, while the finished file is loaded back to
// count its rows and notes. Hooks on the line act at a chosen request, adding a fault rule or
// cancelling the transfer from inside it. A hook stays until it is replaced, so tests that go on
// using the line afterwards clear it first.
class LogDownload : public TransferTest
{
protected:
    // Can be called repeatedly, because creating a directory that exists already is not an error.
    std::filesystem::path Folder()
    {
        const std::filesystem::path folder = temp.Path() / "logs";
        std::filesystem::create_directories(folder);
        return folder;
    }
    CWideString Path(const std::filesystem::path& path) const { return CWideString::FromUtf8(path.string()); }

    // The transfer as letters: "S" and the command word of a set-up record (function 102), "C" and a
    // word written to 49150, "N" and a file number written to 49151, "B" for a run of block reads,
    // "W" for a run of block writes.
    std::string Wire() const
    {
        std::ostringstream out;
        // Letter of the last request written out. Requests that are skipped do not change it, so a
        // register read between two block reads does not split their run into two.
        char last = 0;
        for (const SimLine::Request& r : line->Requests()) {
            const uint8_t f = r.Function();
            char letter = 0;
            uint16_t word = 0;
            if (f == 102) {
                letter = 'S';
                // The command word follows the function byte directly in a set-up record; a
                // register write has it at offset 6, behind the address, the count and the byte
                // count.
                word = r.Word(1);
            } else if (f == 16 && r.Word(1) == kFileCommandRegister - 40001) {
                letter = 'C';
                word = r.Word(6);
            } else if (f == 16 && r.Word(1) == kFileNumberRegister - 40001) {
                letter = 'N';
                word = r.Word(6);
            } else if (f == 100 || f == 101) {
                letter = f == 100 ? 'B' : 'W';
                if (letter == last) {
                    continue;
                }
            } else {
                continue;
            }
            // The separator is written only once something stands in the stream. The word follows
            // in upper-case hex, so 0xF006 becomes "SF006" and the idle word "S0".
            out << (out.tellp() > 0 ? " " : "") << letter;
            if (letter != 'B' && letter != 'W') {
                out << std::hex << std::uppercase << word;
            }
            last = letter;
        }
        return out.str();
    }

    static std::string Contents(const std::filesystem::path& path)
    {
        // Binary mode keeps the bytes unchanged on platforms that translate line ends.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Counts every entry, so a partial file left beside the target would show whatever its name.
    static size_t FilesIn(const std::filesystem::path& folder)
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
            ++n;
        }
        return n;
    }
    static void WriteText(const std::filesystem::path& path, const std::string& text)
    {
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before the download starts.
        std::ofstream(path, std::ios::binary) << text;
    }
};

TEST_F(LogDownload, WholeLogOnTheFileSetupPath)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    const std::filesystem::path path = Folder() / "summer.vml";
    ASSERT_EQ(device->ReadLogFileAll(5, Path(path), true, true), 0u);
    // The note goes first (F006 with block writes), then configuration (F002), notes (F004) and
    // data (F007), each closed by an idle record. Writing the note before the notes are read is
    // what brings it into the file.
    EXPECT_EQ(Wire(), "SF006 W S0 SF002 B S0 SF004 B S0 SF007 B S0");
    EXPECT_EQ(device->DownloadNoteResult(), 0u);
    EXPECT_EQ(UserNoteSubtypes(5).back(), uint32_t{kUserNoteDownload});

    CTWLogFile log;
    // Only the top bit of the load result counts as failure here; other codes are let through.
    ASSERT_FALSE(log.Load(Path(path), kLoadFull) & 0x80000000u);
    EXPECT_EQ(log.GetDataRowCount(), 24u);
    CDeviceTime first;
    ASSERT_EQ(log.GetDataRowTime(0, first), 0u);
    EXPECT_EQ(first.GetYear(), 2024);
    CDynArray<CTWLogNotesRecord> notes;
    ASSERT_EQ(log.GetNoteRecords(notes), 0u);
    ASSERT_GE(notes.GetCount(), 3u);
    bool hasDownloadNote = false;
    for (const CTWLogNotesRecord& note : notes) {
        hasDownloadNote = hasDownloadNote ||
                          (note.GetNoteType() == kNoteUser && note.GetUserNoteSubtype() == kUserNoteDownload);
    }
    EXPECT_TRUE(hasDownloadNote);
    const CTWLogNotesRecord& last = notes[notes.GetCount() - 1];
    EXPECT_EQ(last.GetNoteType(), uint32_t{kNoteUser});
    // The file ends with a note of its own kind after the download note, whereas in the
    // instrument's log the download note is last.
    EXPECT_EQ(last.GetUserNoteSubtype(), uint32_t{kUserNoteAllLogNotes});

    uint16_t percent = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    // Starts at values other than the expected ones, so the zeros below must come from the call.
    uint32_t stage = 9;
    double left = 0;
    uint32_t result = 1;
    ASSERT_EQ(device->GetFileTransferStatus(percent, total, done, stage, left, result), 0u);
    EXPECT_EQ(stage, 0u);
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(device->IsTransferActive());
}

TEST_F(LogDownload, WholeLogOnTheRegisterPathIsOneSequence)
{
    auto device = Open(TwoLogs(1));
    ASSERT_TRUE(device);
    const std::filesystem::path path = Folder() / "summer.vml";
    ASSERT_EQ(device->ReadLogFileAll(5, Path(path), false, true), 0u);
    // Between the parts the word 2 and the file number are sent in place of a return to idle, and
    // 0 appears only at the start and the end. There is no "W", since this call writes no download
    // note.
    EXPECT_EQ(Wire(), "C0 C1 N5 CF002 B C2 N5 CF004 B C2 N5 CF007 B C0");
    CTWLogFile log;
    ASSERT_FALSE(log.Load(Path(path), kLoadFull) & 0x80000000u);
    EXPECT_EQ(log.GetDataRowCount(), 24u);
}

TEST_F(LogDownload, NewDataSinceATimeReadsTheIntervalToTheLastDeviceTime)
{
    // The end of the log may come as the last device time or as the 2020-01-01 of older callers.
    for (const CDeviceTime stop : {CDeviceTime::Last(), CDeviceTime(1577836800, 0)}) {
        // The log's data is from 2024, so taking the 2020 end time literally would give no rows.
        // Both end times must yield all 24.
        SCOPED_TRACE(stop.GetSeconds());
        auto device = Open(TwoLogs(3));
        ASSERT_TRUE(device);
        const std::filesystem::path path = Folder() / "summer.vml";
        ASSERT_EQ(device->ReadLogFile(5, CDeviceTime(1, 0), stop, Path(path), true, true, true), 0u);
        EXPECT_EQ(SetupCommands(), (std::vector<uint16_t>{kCmdWriteNote, 0, kCmdReadCfg, 0, kCmdReadNotes, 0,
                                                          kCmdReadDataInterval, 0}));
        // Command 0xF008, file number 5, four zero bytes, then two times of six bytes each: second
        // 1 as the start and 0xFFFFFFFF as the end, both followed by two zero bytes.
        const velsim::Bytes expected = {0xF0, 0x08, 0x00, 0x05, 0,    0,    0,    0,    0x00, 0x00,
                                        0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
        // Index 6 is the interval record: the note, configuration and notes set-ups with their
        // idle records fill 0 to 5.
        EXPECT_EQ(Pdus(102).at(6), expected);
        CTWLogFile log;
        ASSERT_FALSE(log.Load(Path(path), kLoadFull) & 0x80000000u);
        EXPECT_EQ(log.GetDataRowCount(), 24u);
    }
}

TEST_F(LogDownload, ARunningLogIsSuspendedForTheDownloadOnly)
{
    SetModbusCommDword(u"Suspend Log During Download", 1);
    struct Case
    {
        const char* name;
        uint16_t statusOf3;
        std::vector<uint16_t> expected;
    };
    // A running log 3 is suspended (0xF012) after the note is written and resumed (0xF013) as the
    // last step. One already at 13 gets neither command, because a resume would restart a log that
    // was suspended on purpose.
    const Case cases[] = {
        {"running",
         12,
         {kCmdWriteNote, 0, 0xF012, kCmdReadCfg, 0, kCmdReadNotes, 0, kCmdReadData, 0, 0xF013}},
        {"suspended by the user", 13, {kCmdWriteNote, 0, kCmdReadCfg, 0, kCmdReadNotes, 0, kCmdReadData, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = Open(TwoLogs(3, c.statusOf3));
        ASSERT_TRUE(device);
        ASSERT_EQ(device->ReadLogFileAll(5, Path(Folder() / "summer.vml"), true, true), 0u);
        EXPECT_EQ(SetupCommands(), c.expected);
        // The log being downloaded is 5, so log 3 must end in the state it had before.
        EXPECT_EQ(LogStatus(3), c.statusOf3);
    }
}

TEST_F(LogDownload, AFailedActiveLogReadStopsTheDownloadBeforeAnyBlock)
{
    SetModbusCommDword(u"Suspend Log During Download", 1);
    auto device = Open(TwoLogs(3, 12));
    ASSERT_TRUE(device);
    // The rule has no practical end and hits register reads, function 3, so repeating the read
    // does not help.
    host.Faults().Add(velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(),
                                        std::numeric_limits<uint64_t>::max(), 3});
    const std::filesystem::path path = Folder() / "summer.vml";
    EXPECT_EQ(device->ReadLogFileAll(5, Path(path), true, true), kMbExceptionBase + 4);
    EXPECT_TRUE(RequestsOf(100).empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // With the active log unknown, nothing may be suspended either, and log 3 goes on running.
    EXPECT_EQ(LogStatus(3), 12);
}

TEST_F(LogDownload, AFailedOrCancelledDownloadLeavesTheFileAsItWas)
{
    enum class Stop
    {
        DropFromTheThirdDataBlock,
        CancelDuringTheNotes,
        CancelDuringTheDownloadNote,
    };
    for (const uint16_t map : {1, 3}) {
        for (const Stop stop : {Stop::DropFromTheThirdDataBlock, Stop::CancelDuringTheNotes,
                                Stop::CancelDuringTheDownloadNote}) {
            SCOPED_TRACE("map " + std::to_string(map) + " case " + std::to_string(static_cast<int>(stop)));
            velsim::InstrumentDescription desc = TwoLogs(map);
            // Small packets make sure that the data part has a third block to drop.
            desc.device.packetSize = 64; // many small blocks
            auto device = Open(desc);
            ASSERT_TRUE(device);
            // Each case has its own folder, such as "case10" for map 1 and the first stop, so the
            // file count at the end sees only this case.
            const std::filesystem::path folder =
                temp.Path() / ("case" + std::to_string(map) + std::to_string(static_cast<int>(stop)));
            std::filesystem::create_directories(folder);
            const std::filesystem::path path = folder / "summer.vml";
            WriteText(path, "the older download");

            // The command that the current blocks belong to. A block read does not tell
            // configuration, notes and data apart by its function, so the hook remembers the last
            // command seen.
            uint16_t block = 0;
            int dataBlocks = 0;
            line->SetHook([&](const SimLine::Request& r) {
                // Idle records are ignored, as are the words 0 to 2 on the register path, so the
                // remembered command holds until the next real one.
                const bool setup = r.Function() == 102 && r.Word(1) != 0;
                const bool command =
                    r.Function() == 16 && r.Word(1) == kFileCommandRegister - 40001 && r.Word(6) > 2;
                if (setup || command) {
                    block = setup ? r.Word(1) : r.Word(6);
                }
                // The counter stands last in the condition so that it rises only for data blocks
                // of this case. Comparing with exactly 3 adds the rule once.
                if (r.Function() == 100 && block == kCmdReadData && stop == Stop::DropFromTheThirdDataBlock &&
                    ++dataBlocks == 3) {
                    host.Faults().Add(
                        velsim::FaultRule{velsim::FaultKind::DropAfter, 3, host.Faults().Transactions()});
                }
                if (r.Function() == 100 && block == kCmdReadNotes && stop == Stop::CancelDuringTheNotes) {
                    EXPECT_EQ(device->CancelFileTransfer(), 0u);
                }
                // The note's set-up and its block writes both match, so the cancel may come more
                // than once; each call has to return 0.
                if ((r.Function() == 101 || r.Function() == 102) && block == kCmdWriteNote &&
                    stop == Stop::CancelDuringTheDownloadNote) {
                    EXPECT_EQ(device->CancelFileTransfer(), 0u);
                }
            });
            const uint32_t result = device->ReadLogFileAll(5, Path(path), true, true);
            // The hook refers to locals of this pass and must be gone before they are.
            line->SetHook({});
            host.Faults().Clear();
            // A dropped connection may surface under more than one code, so only success and the
            // cancel code are ruled out; a cancel has exactly one.
            if (stop == Stop::DropFromTheThirdDataBlock) {
                EXPECT_NE(result, 0u);
                EXPECT_NE(result, kDevCancelled);
            } else {
                EXPECT_EQ(result, kDevCancelled);
            }
            EXPECT_EQ(Contents(path), "the older download");
            // One entry means that the older file is alone and nothing partial was left beside it.
            EXPECT_EQ(FilesIn(folder), 1u);
            EXPECT_FALSE(device->IsTransferActive());
        }
    }
}

// A note the instrument refuses does not stop the download: the file is whole, without the note, and
// the note's outcome and the read-back of the log say that it was not written.
TEST_F(LogDownload, ARefusedDownloadNoteLeavesTheDownloadWhole)
{
    for (const uint16_t map : {1, 3}) {
        SCOPED_TRACE("map " + std::to_string(map));
        auto device = Open(TwoLogs(map));
        ASSERT_TRUE(device);
        line->SetHook([&](const SimLine::Request& r) {
            // Matches the note command on either path, as a set-up record or as a write to the
            // command register, so the same hook serves both maps.
            const bool noteSetup = r.Function() == 102 && r.Word(1) == kCmdWriteNote;
            const bool noteCommand =
                r.Function() == 16 && r.Word(1) == kFileCommandRegister - 40001 && r.Word(6) == kCmdWriteNote;
            if (noteSetup || noteCommand) {
                host.Faults().Add(
                    velsim::FaultRule{velsim::FaultKind::Exception, 4, host.Faults().Transactions(), 1});
            }
        });
        const std::filesystem::path path = Folder() / ("summer" + std::to_string(map) + ".vml");
        EXPECT_EQ(device->ReadLogFileAll(5, Path(path), true, true), 0u);
        line->SetHook({});
        host.Faults().Clear();
        // The outcome of the note is kept apart from that of the download, which returned 0 just
        // above.
        EXPECT_EQ(device->DownloadNoteResult(), kMbExceptionBase + 4);
        EXPECT_EQ(UserNoteSubtypes(5), std::vector<uint32_t>{kUserNoteText});
        // Starts as true so that the false below has to come from the read-back.
        bool holds = true;
        ASSERT_EQ(device->LogEndsWithDownloadNote(5, holds), 0u);
        EXPECT_FALSE(holds);

        CTWLogFile log;
        ASSERT_FALSE(log.Load(Path(path), kLoadFull) & 0x80000000u);
        EXPECT_EQ(log.GetDataRowCount(), 24u);
        CDynArray<CTWLogNotesRecord> notes;
        ASSERT_EQ(log.GetNoteRecords(notes), 0u);
        for (const CTWLogNotesRecord& note : notes) {
            EXPECT_FALSE(note.GetNoteType() == kNoteUser && note.GetUserNoteSubtype() == kUserNoteDownload);
        }
        EXPECT_FALSE(device->IsTransferActive());
    }
}

TEST_F(LogDownload, AnEmptyConfigurationFailsOnBothPaths)
{
    for (const uint16_t map : {1, 3}) {
        SCOPED_TRACE(map);
        auto device = Open(TwoLogs(map));
        ASSERT_TRUE(device);
        // The block is emptied inside the instrument after the connection is made, so only the
        // download meets it.
        host.With([](velsim::Instrument& i) { i.Logs().Find(5)->configBlock.clear(); });
        const std::filesystem::path path = Folder() / ("empty" + std::to_string(map) + ".vml");
        EXPECT_EQ(device->ReadLogFileAll(5, Path(path), false, true), kFailure);
        // The failure must come before anything appears at the path; the same holds for reading
        // the configuration alone.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(device->ReadLogConfigurationToFile(5, Path(path)), kFailure);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(LogDownload, BadPathsAreRefused)
{
    auto device = Open(TwoLogs(3));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->ReadLogFileAll(5, CWideString(), true, true), kNullArgument);
    EXPECT_EQ(device->ReadLogFileAll(5, CWideString(u""), true, true), kDevInvalidPath);
    // Both paths are refused before anything goes out on the line.
    EXPECT_EQ(line->RequestCount(), 0u);
}

} // namespace
