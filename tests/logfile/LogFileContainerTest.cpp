/*
 * Checks the binary log container from both sides: LogFileWriter's output is compared with a
 * container laid out by hand, and hand-made or damaged containers are given to LogFileReader.
 * NameField, StandardNames and BuildContainer supply the bytes, and several tests then overwrite
 * single bytes at offsets taken from the section table. The writer is driven through Create,
 * WriteConfiguration, AppendNotes, AppendData and Close, and steps out of that order are expected
 * to fail. Reader tests cover block limits, read positions and the result codes for damaged files.
 */
#include "LogFileTestSupport.h"

#include "foundation/CalendarTime.h"
#include "foundation/ErrorLog.h"
#include "foundation/Paths.h"
#include "logfile/CTWLogFileDataAndCfg.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/LogFileReader.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogFileWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace logtest;

namespace {

// The header opens with these 26 bytes, the closing zero included. Four 64-bit numbers follow at
// offsets 26, 34, 42 and 50, and the names begin at 58; the tests use these offsets as literals,
// so a change of length here shifts them all.
const Bytes kMagic = {'T', 'a', 'r', 'n', 'i', 'x', ' ', 'L', 'o', 'g', ' ', 'F', 'i',
                      'l', 'e', ' ', 'V', 'e', 'r', 's', 'i', 'o', 'n', ' ', '2', 0};

// Lays out one name as a 32-bit count, the UTF-16 units low byte first, and a single zero byte.
// The count is in bytes and includes that zero: "anna" gives 2 * 4 + 1 = 9, so the whole field
// takes 4 + 9 = 13 bytes.
Bytes NameField(const std::u16string& name)
{
    Bytes out;
    AppendLE32(out, static_cast<uint32_t>(2 * name.size() + 1));
    for (const char16_t unit : name) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    out.push_back(0);
    return out;
}

// A container laid out by hand; the name fields are given whole so that tests can bend them.
Bytes BuildContainer(const Bytes& nameFields, const Bytes& configuration, const Bytes& notes,
                     const Bytes& data, uint64_t creation = 0x01D9000000000000ULL)
{
    // Positions count from the start of the file. With the 34 bytes of StandardNames, start is 92;
    // a configuration of 12 bytes, notes of 9 and data of 20 then land at 92, 92 + 8 + 12 = 112
    // and 112 + 16 + 9 = 137.
    const uint64_t start = 58 + nameFields.size();
    // Position 0 stands for an absent section, so an empty argument leaves a zero in the table and
    // writes no block.
    const uint64_t cfgPos = configuration.empty() ? 0 : start;
    const uint64_t notesPos =
        notes.empty() ? 0 : start + (configuration.empty() ? 0 : 8 + configuration.size());
    // Without notes the data follows the configuration directly, and its 8-byte size field is
    // counted in. A call that passes data but no notes must therefore pass a configuration too, or
    // the table would not match the bytes.
    const uint64_t dataPos =
        data.empty() ? 0 : (notesPos ? notesPos + 16 + notes.size() : start + 8 + configuration.size());
    Bytes out = kMagic;
    AppendLE64(out, cfgPos);
    AppendLE64(out, notesPos);
    AppendLE64(out, dataPos);
    AppendLE64(out, creation);
    out.insert(out.end(), nameFields.begin(), nameFields.end());
    if (cfgPos) {
        AppendLE64(out, configuration.size());
        out.insert(out.end(), configuration.begin(), configuration.end());
    }
    // Notes and data carry a 16-byte prefix, a 64-bit zero and then the size, while the
    // configuration has only its 8-byte size. Tests that bend a notes or data size therefore write
    // at the section position plus 8.
    for (const Bytes* block : {&notes, &data}) {
        if (!block->empty()) {
            AppendLE64(out, 0);
            AppendLE64(out, block->size());
            out.insert(out.end(), block->begin(), block->end());
        }
    }
    return out;
}

// Fills a block so that misplaced reads show up: 7 is odd, so the values repeat only after 256
// bytes, and a chunk taken from a slightly wrong offset differs from the expected one.
Bytes FilledBySevens(size_t n, uint8_t first)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(first + i * 7);
    }
    return b;
}

// The user name comes first and the computer name second, 13 + 21 = 34 bytes together, which puts
// the first section at offset 92.
Bytes StandardNames()
{
    Bytes names = NameField(u"anna");
    const Bytes computer = NameField(u"FIELD-PC");
    names.insert(names.end(), computer.begin(), computer.end());
    return names;
}

// Keeps the log files and the program's state in separate temporary directories, so that a test
// can count the entries in m_dir without meeting the error log.
class LogFileContainerTest : public ::testing::Test
{
protected:
    std::filesystem::path File(const char* name) const { return m_dir.Path() / name; }

    TempDir m_dir;
    TempDir m_state;
    // Must stay declared after m_state, because members are initialized in declaration order and
    // this one reads that directory's path.
    ScopedEnvironment m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
};

} // namespace

TEST_F(LogFileContainerTest, WritesHeaderSectionTableAndBlocksByteForByte)
{
    TWSystem::CTWLogFileDataAndCfg log;
    FillLinearConfiguration(log);
    FillSmallData(log);
    CByteBuffer cfg, notes, data;
    ASSERT_EQ(log.BuildCfgBlock(cfg), 0u);
    ASSERT_EQ(log.WriteDataBlock(data), 0u);
    CDynArray<TWSystem::CTWLogNotesRecord> records;
    TWSystem::CTWLogNotesRecord reset;
    reset.SetNoteType(TWSystem::kNoteDeviceReset);
    reset.SetTimeStamp(CDeviceTime(1700000030, 0));
    records.Add(reset);
    records.Add(reset);
    ASSERT_EQ(TWSystem::JoinNotesBlock(records, notes), 0u);

    const auto path = File("log.vml");
    // The clock is read before Create and after Close, so the creation time in the header can be
    // checked against a range without knowing its exact value.
    const uint64_t before = GetSystemTimeAsFileTime64();
    LogFileWriter writer;
    ASSERT_EQ(writer.Create(PathText(path)), 0u);
    ASSERT_EQ(writer.WriteConfiguration(cfg.GetLength(), cfg.GetData()), 0u);
    ASSERT_EQ(writer.AppendNotes(notes.GetLength(), notes.GetData()), 0u);
    ASSERT_EQ(writer.AppendData(data.GetLength(), data.GetData()), 0u);
    ASSERT_EQ(writer.Close(), 0u);
    const uint64_t after = GetSystemTimeAsFileTime64();

    const Bytes file = ReadBytes(path);
    std::u16string computer(GetComputerNameString().View());
    // The container holds at most the first 15 units of the computer name, so the expected name is
    // cut the same way before its field is built.
    computer = computer.substr(0, 15);
    Bytes names = NameField(std::u16string(GetUserNameString().View()));
    const Bytes computerField = NameField(computer);
    names.insert(names.end(), computerField.begin(), computerField.end());
    ASSERT_GE(file.size(), 58u);
    const uint64_t created = LE64At(file, 50);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    // The creation time is taken from the file itself, after its range check, which lets the rest
    // of the container be compared in full.
    EXPECT_EQ(file, BuildContainer(names, ToBytes(cfg), ToBytes(notes), ToBytes(data), created));
    // The section table itself, spelled out: configuration right after the names.
    EXPECT_EQ(LE64At(file, 26), 58 + names.size());
    EXPECT_EQ(LE64At(file, 34), 58 + names.size() + 8 + cfg.GetLength());
    EXPECT_EQ(LE64At(file, 42), 58 + names.size() + 8 + cfg.GetLength() + 16 + notes.GetLength());

    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(path)), 0u);
    EXPECT_FALSE(reader.IsTaggedText());
    EXPECT_EQ(reader.GetCreatorUserName(), GetUserNameString());
    EXPECT_EQ(std::u16string(reader.GetCreatorComputerName().View()), computer);
    EXPECT_EQ(reader.GetCreationTime(), created);
    CByteBuffer got;
    ASSERT_EQ(reader.GetConfiguration(got), 0u);
    EXPECT_EQ(ToBytes(got), ToBytes(cfg));
    ASSERT_EQ(reader.ReadNotes(reader.GetNotesSize(), got), 0u);
    EXPECT_EQ(ToBytes(got), ToBytes(notes));
    // The data start is the first byte of the data proper, past the 16-byte prefix, not the
    // position in the section table.
    EXPECT_EQ(reader.GetDataStart(), LE64At(file, 42) + 16);
    ASSERT_EQ(reader.ReadData(reader.GetDataSize(), got), 0u);
    EXPECT_EQ(ToBytes(got), ToBytes(data));
}

TEST_F(LogFileContainerTest, ConfigurationOnlyHasNoNotesOrData)
{
    const auto path = File("cfg.vml");
    LogFileWriter writer;
    const Bytes cfg = FilledBySevens(40, 3);
    ASSERT_EQ(writer.Create(PathText(path)), 0u);
    // An empty configuration is refused, but the refusal does not use up the step: the next call
    // with 40 bytes still succeeds.
    ASSERT_EQ(writer.WriteConfiguration(0, cfg.data()), kFailure);
    ASSERT_EQ(writer.WriteConfiguration(40, cfg.data()), 0u);
    // Appending nothing succeeds and opens no section, so both table entries are still 0 after
    // Close.
    ASSERT_EQ(writer.AppendNotes(0, cfg.data()), 0u);
    ASSERT_EQ(writer.AppendData(0, cfg.data()), 0u);
    ASSERT_EQ(writer.Close(), 0u);

    const Bytes file = ReadBytes(path);
    EXPECT_EQ(LE64At(file, 34), 0u);
    EXPECT_EQ(LE64At(file, 42), 0u);
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(path)), 0u);
    CByteBuffer got;
    EXPECT_EQ(reader.ReadNotes(0, got), 0u);
    EXPECT_TRUE(got.IsEmpty());
    EXPECT_EQ(reader.ReadNotes(1, got), kFailure);
    // An absent data section answers a read of 10 bytes with success and an empty buffer, whereas
    // asking absent notes for a single byte fails. Callers cannot treat the two alike.
    EXPECT_EQ(reader.ReadData(10, got), 0u);
    EXPECT_TRUE(got.IsEmpty());
    EXPECT_EQ(reader.GetNotesSize(), 0u);
    EXPECT_EQ(reader.GetDataSize(), 0u);
    ASSERT_EQ(reader.GetConfiguration(got), 0u);
    EXPECT_EQ(ToBytes(got), cfg);
}

TEST_F(LogFileContainerTest, WriterKeepsTheSectionOrder)
{
    const Bytes bytes = FilledBySevens(350, 1);
    LogFileWriter writer;
    EXPECT_EQ(writer.AppendNotes(3, bytes.data()), kFailure); // nothing open
    ASSERT_EQ(writer.Create(PathText(File("order.vml"))), 0u);
    EXPECT_EQ(writer.AppendNotes(3, bytes.data()), kFailure); // before the configuration
    EXPECT_EQ(writer.AppendData(3, bytes.data()), kFailure);
    ASSERT_EQ(writer.WriteConfiguration(10, bytes.data()), 0u);
    EXPECT_EQ(writer.WriteConfiguration(10, bytes.data()), kFailure);
    // The appends of 100, 200 and 50 bytes grow one data section of 350, and the empty one between
    // them changes nothing. Once data has begun, notes are refused, since they lie before it in
    // the file.
    ASSERT_EQ(writer.AppendData(100, bytes.data()), 0u);
    EXPECT_EQ(writer.AppendNotes(3, bytes.data()), kFailure); // after data
    ASSERT_EQ(writer.AppendData(200, bytes.data() + 100), 0u);
    ASSERT_EQ(writer.AppendData(0, bytes.data()), 0u);
    ASSERT_EQ(writer.AppendData(50, bytes.data() + 300), 0u);
    ASSERT_EQ(writer.Close(), 0u);

    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(File("order.vml"))), 0u);
    EXPECT_EQ(reader.GetNotesSize(), 0u);
    ASSERT_EQ(reader.GetDataSize(), 350u);
    CByteBuffer got;
    ASSERT_EQ(reader.ReadData(350, got), 0u);
    EXPECT_EQ(ToBytes(got), bytes);
}

TEST_F(LogFileContainerTest, ReadsSizesByTheirLow32Bits)
{
    Bytes file = BuildContainer(StandardNames(), FilledBySevens(12, 1), FilledBySevens(9, 2), FilledBySevens(20, 3));
    const size_t cfgPos = LE64At(file, 26);
    const size_t dataPos = LE64At(file, 42);
    // Sizes are stored low byte first, so byte 5 of the 8 lies in the upper half. Read as a full
    // 64-bit number the size would run far past the end of the file; by its low half it is still
    // 12.
    file[cfgPos + 5] = 0x7F;   // high half of the configuration size
    file[dataPos + 15] = 0x01; // high half of the data size
    WriteBytes(File("high.vml"), file);
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(File("high.vml"))), 0u);
    CByteBuffer got;
    ASSERT_EQ(reader.GetConfiguration(got), 0u);
    EXPECT_EQ(ToBytes(got), FilledBySevens(12, 1));
    EXPECT_EQ(reader.GetDataSize(), 20u);
}

TEST_F(LogFileContainerTest, ComputerNameCountOutsideItsRangeLeavesUnavailable)
{
    // Counts of 0 and 256 are both refused as a name, yet the file still opens. The field really
    // holds that many filler bytes, so the section positions stay right and the data can be read
    // as usual.
    for (const uint32_t count : {0u, 256u}) {
        Bytes names = NameField(u"anna");
        AppendLE32(names, count);
        names.resize(names.size() + count, 0x41);
        WriteBytes(File("names.vml"), BuildContainer(names, FilledBySevens(12, 1), {}, FilledBySevens(20, 3)));
        LogFileReader reader;
        ASSERT_EQ(reader.Open(PathText(File("names.vml"))), 0u) << count;
        EXPECT_EQ(reader.GetCreatorComputerName(), CWideString(u"Unavailable"));
        EXPECT_EQ(reader.GetCreatorUserName(), CWideString(u"anna"));
        CByteBuffer got;
        ASSERT_EQ(reader.ReadData(20, got), 0u);
        EXPECT_EQ(ToBytes(got), FilledBySevens(20, 3));
        reader.Close();
        // After Close the names are null again, not "Unavailable", which is the answer only for an
        // open container with an unusable count.
        EXPECT_TRUE(reader.GetCreatorComputerName().IsNull());
        EXPECT_TRUE(reader.GetCreatorUserName().IsNull());
    }
}

TEST_F(LogFileContainerTest, ChunkReadsStayInsideTheirBlock)
{
    const Bytes notes = FilledBySevens(10, 5);
    const Bytes data = FilledBySevens(30, 9);
    WriteBytes(File("chunks.vml"), BuildContainer(StandardNames(), FilledBySevens(12, 1), notes, data));
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(File("chunks.vml"))), 0u);
    CByteBuffer got;
    ASSERT_EQ(reader.ReadNotes(4, got), 0u);
    // Four of the ten notes bytes are consumed, so seven more would end at 11. The failed read
    // must not move the position, or the following read of the last six would return the wrong
    // bytes.
    EXPECT_EQ(reader.ReadNotes(7, got), kFailure); // one byte past the end
    ASSERT_EQ(reader.ReadNotes(6, got), 0u);       // still from the old position
    EXPECT_EQ(ToBytes(got), Bytes(notes.begin() + 4, notes.end()));

    const uint64_t start = reader.GetDataStart();
    ASSERT_EQ(reader.ReadData(5, got), 0u);
    ASSERT_EQ(reader.ReadData(0, got), 0u);
    EXPECT_TRUE(got.IsEmpty());
    EXPECT_EQ(reader.GetDataReadPosition(), start + 5);
    // The end of the block is a valid position to seek to, although nothing can be read there; one
    // byte further, or one before the start, is refused.
    EXPECT_TRUE(reader.SeekData(start + 30));
    EXPECT_EQ(reader.ReadData(1, got), kFailure);
    EXPECT_FALSE(reader.SeekData(start + 31));
    EXPECT_FALSE(reader.SeekData(start - 1));
    EXPECT_TRUE(reader.SeekData(start + 2));
    ASSERT_EQ(reader.ReadData(3, got), 0u);
    EXPECT_EQ(ToBytes(got), Bytes(data.begin() + 2, data.begin() + 5));
    ASSERT_EQ(reader.ReadDataAt(start + 25, 5, got), 0u);
    EXPECT_EQ(ToBytes(got), Bytes(data.begin() + 25, data.end()));
    // The seek to start + 2 and the read of 3 bytes had left the position at start + 5.
    EXPECT_EQ(reader.GetDataReadPosition(), start + 5); // ReadDataAt leaves the position alone
    EXPECT_EQ(reader.ReadDataAt(start + 26, 5, got), kFailure);
}

// A load's threads read their rows into their own memory at their own positions: inside the data
// block only, and the shared read position stays where it was.
TEST_F(LogFileContainerTest, DataReadsIntoMemoryStayInsideTheBlockAndKeepThePosition)
{
    const Bytes data = FilledBySevens(30, 9);
    WriteBytes(File("into.vml"), BuildContainer(StandardNames(), FilledBySevens(12, 1), {}, data));
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(File("into.vml"))), 0u);
    const uint64_t start = reader.GetDataStart();
    CByteBuffer got;
    ASSERT_EQ(reader.ReadData(5, got), 0u);
    // The filler 0xAA makes it visible that the read really wrote all eight bytes.
    Bytes bytes(8, 0xAA);
    ASSERT_EQ(reader.ReadDataAt(start + 22, 8, bytes.data()), 0u);
    EXPECT_EQ(bytes, Bytes(data.begin() + 22, data.end()));
    EXPECT_EQ(reader.GetDataReadPosition(), start + 5);
    EXPECT_EQ(reader.ReadDataAt(start + 23, 8, bytes.data()), kFailure); // one byte past the end
    EXPECT_EQ(reader.ReadDataAt(start - 1, 1, bytes.data()), kFailure);  // before the block
    // A null target is an error only when bytes are asked for; a length of 0 succeeds with it.
    EXPECT_EQ(reader.ReadDataAt(start, 1, nullptr), kNullArgument);
    EXPECT_EQ(reader.ReadDataAt(start, 0, nullptr), 0u);
    // The refused reads must leave the caller's memory as the last good read filled it.
    EXPECT_EQ(bytes, Bytes(data.begin() + 22, data.end()));
}

TEST_F(LogFileContainerTest, AnyChangeOfTheMagicMakesItATaggedTextFile)
{
    const Bytes valid = BuildContainer(StandardNames(), FilledBySevens(12, 1), {}, {});
    for (size_t i = 0; i < 26; ++i) {
        Bytes file = valid;
        // Flipping one bit always changes the byte, whatever its value, so each of the 26
        // positions is tested, the closing zero included.
        file[i] ^= 0x20;
        WriteBytes(File("magic.vml"), file);
        LogFileReader reader;
        EXPECT_EQ(reader.Open(PathText(File("magic.vml"))), kLogBadHeader) << i;
    }
}

TEST_F(LogFileContainerTest, LengthsBeyondTheFileAreRefusedBeforeAnythingIsReserved)
{
    // A user-name count that no file holds is no container header.
    Bytes names;
    // The field consists of the count alone, with no name bytes behind it. This fails as a bad
    // header, unlike the damaged sections below, which give kLogBadSize.
    AppendLE32(names, 0xFFFFFFF0u);
    WriteBytes(File("user.vml"), BuildContainer(names, FilledBySevens(12, 1), {}, {}));
    LogFileReader reader;
    EXPECT_EQ(reader.Open(PathText(File("user.vml"))), kLogBadHeader);

    // A section size or position past the end of the file is a cut-short container: refused at open.
    const Bytes valid = BuildContainer(StandardNames(), FilledBySevens(12, 1), FilledBySevens(10, 2), FilledBySevens(20, 3));
    const size_t cfgPos = LE64At(valid, 26);
    const size_t notesPos = LE64At(valid, 34);
    const size_t dataPos = LE64At(valid, 42);
    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Sizes are read by their low 32 bits, so the damage goes into byte 3, the top of that half:
    // 12 becomes 0xF000000C. Positions count in all 64 bits, which is why a change in byte 7 of
    // the data position is noticed too. The value 21 replaces a data size of 20 and tests the
    // exact limit, as the data ends the file.
    const Case cases[] = {{"configuration size", cfgPos + 3, 0xF0},
                          {"notes size", notesPos + 8 + 3, 0xF0},
                          {"data size", dataPos + 8 + 3, 0xF0},
                          {"data size one past the end", dataPos + 8, 21},
                          {"notes position", 34 + 3, 0x10},
                          {"data position", 42 + 7, 0x7F}};
    for (const Case& c : cases) {
        Bytes file = valid;
        file[c.at] = c.value;
        WriteBytes(File("sizes.vml"), file);
        LogFileReader big;
        EXPECT_EQ(big.Open(PathText(File("sizes.vml"))), kLogBadSize) << c.what;
        // A refused open must not leave the damaged size behind for later calls.
        EXPECT_EQ(big.GetDataSize(), 0u) << c.what;
    }
}

TEST_F(LogFileContainerTest, ACutShortFileFailsToLoadInEveryMode)
{
    LogFileWriter writer;
    ASSERT_EQ(writer.Create(PathText(File("whole.vml"))), 0u);
    const Bytes cfg = FilledBySevens(12, 1);
    const Bytes data = FilledBySevens(40, 3);
    ASSERT_EQ(writer.WriteConfiguration(static_cast<uint32_t>(cfg.size()), cfg.data()), 0u);
    ASSERT_EQ(writer.AppendData(static_cast<uint32_t>(data.size()), data.data()), 0u);
    ASSERT_EQ(writer.Close(), 0u);
    Bytes file = ReadBytes(File("whole.vml"));
    // Data is the last section, so dropping one byte makes it run one past the end. Both loading
    // modes must pass on the reader's kLogBadSize, and the failed cursor must not count as open.
    file.resize(file.size() - 1);
    WriteBytes(File("cut.vml"), file);
    TWSystem::CTWLogFileDataAndCfg full;
    EXPECT_EQ(full.LoadDataBlock(PathText(File("cut.vml"))), kLogBadSize);
    TWSystem::CTWLogFileDataAndCfg cursor;
    EXPECT_EQ(cursor.OpenDataCursor(PathText(File("cut.vml"))), kLogBadSize);
    EXPECT_FALSE(cursor.IsCursorMode());
}

TEST_F(LogFileContainerTest, OpenAndCreateCheckTheirPaths)
{
    LogFileReader reader;
    EXPECT_EQ(reader.Open(CWideString()), kNullArgument);
    EXPECT_EQ(reader.Open(CWideString(u"")), kLogInvalidPath);
    EXPECT_EQ(reader.Open(PathText(File("missing.vml"))), kLogOpenFailed);
    // The operating system's error 2, no such file, is kept by the reader and also written to the
    // error log, which lies under the directory set through XDG_STATE_HOME.
    EXPECT_EQ(reader.GetLastOsError(), 2u);
    const Bytes log = ReadBytes(m_state.Path() / "Velmora" / "ErrorLog.txt");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Failed to open log file: "), std::string::npos);
    EXPECT_NE(text.find("missing.vml - error#: 2"), std::string::npos);

    LogFileWriter writer;
    EXPECT_EQ(writer.Create(CWideString()), kNullArgument);
    EXPECT_EQ(writer.Create(CWideString(u"")), kLogInvalidPath);
    EXPECT_EQ(writer.Create(PathText(File("no/such/folder.vml"))), kLogOpenFailed);
    // A directory as the target is already refused by Create, not only when Close puts the file in
    // place.
    EXPECT_EQ(writer.Create(PathText(m_dir.Path())), kLogOpenFailed);
}

TEST_F(LogFileContainerTest, TheOldFileStaysUntilTheNewOneIsComplete)
{
    const auto path = File("keep.vml");
    WriteBytes(path, {1, 2, 3});
    const Bytes cfg = FilledBySevens(10, 1);
    {
        LogFileWriter writer;
        ASSERT_EQ(writer.Create(PathText(path)), 0u);
        ASSERT_EQ(writer.WriteConfiguration(10, cfg.data()), 0u);
        // Until Close, the bytes at the target path are still the old ones, even though the new
        // configuration has been written.
        EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
        writer.Discard();
    }
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
    // One entry means that Discard left nothing beside the old file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 1);

    LogFileWriter writer;
    ASSERT_EQ(writer.Create(PathText(path)), 0u);
    ASSERT_EQ(writer.WriteConfiguration(10, cfg.data()), 0u);
    ASSERT_EQ(writer.Close(), 0u);
    const Bytes replaced = ReadBytes(path);
    ASSERT_GE(replaced.size(), kMagic.size());
    EXPECT_EQ(Bytes(replaced.begin(), replaced.begin() + 26), kMagic);
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(path)), 0u);
}

TEST_F(LogFileContainerTest, CloseReportsAFileThatCannotBePutInPlace)
{
    std::filesystem::create_directory(File("sub"));
    const Bytes cfg = FilledBySevens(10, 1);
    LogFileWriter writer;
    ASSERT_EQ(writer.Create(PathText(File("sub") / "log.vml")), 0u);
    ASSERT_EQ(writer.WriteConfiguration(10, cfg.data()), 0u);
    // Renaming the folder while the writer is open takes away the target path, so the failure can
    // only appear in Close. The writer still ends up closed and does not create the folder anew.
    std::filesystem::rename(File("sub"), File("moved"));
    EXPECT_EQ(writer.Close(), kFailure);
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(File("sub") / "log.vml"));
}

TEST_F(LogFileContainerTest, CloseAfterAFailedDataWriteFramesWhatWasCounted)
{
    const Bytes cfg = FilledBySevens(10, 1);
    const Bytes data = FilledBySevens(4000, 2);
    const auto path = File("short.vml");
    LogFileWriter writer;
    ASSERT_EQ(writer.Create(PathText(path)), 0u);
    ASSERT_EQ(writer.WriteConfiguration(10, cfg.data()), 0u);
    ASSERT_EQ(writer.AppendData(100, data.data()), 0u);
    {
        // A file-size limit makes the next chunk fail half-way.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ignoring SIGXFSZ is needed because its default action ends the process; ignored, the
        // write past the limit returns an error instead. Only the soft limit is lowered, so the
        // old one can be set again.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // This has to be an EXPECT: an ASSERT would leave the test on failure and skip the two
        // lines that restore the limit and the signal for the whole process.
        EXPECT_EQ(writer.AppendData(4000, data.data()), kFailure);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    ASSERT_EQ(writer.Close(), 0u);
    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(path)), 0u);
    // Only the first chunk of 100 bytes counts. Whatever part of the failed 4000 reached the disk
    // is not in the section size, so the file opens and reads normally.
    EXPECT_EQ(reader.GetDataSize(), 100u);
    CByteBuffer got;
    ASSERT_EQ(reader.ReadData(100, got), 0u);
    EXPECT_EQ(ToBytes(got), Bytes(data.begin(), data.begin() + 100));
}
