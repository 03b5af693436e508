/*
 * Exercises the data block, which holds a site header, channel headers and fixed-size rows of
 * big-endian times and cells. Version1Block and RowBytes make such blocks by hand, WriteLog wraps
 * them in a file, and CTWLogFileDataAndCfg reads them back either with LoadDataBlock, which takes
 * in all rows at once, or with OpenDataCursor, which fetches a row from the open file when asked.
 * Several tests run both ways on the same bytes and require equal results. Others cut a file under
 * an open reader, share a reader between threads, or merge rows without a file.
 */
#include "LogFileTestSupport.h"

#include "logfile/CTWLogFileDataAndCfg.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogFileReader.h"
#include "logfile/LogFileWriter.h"
#include "logfile/LogRowLoad.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <filesystem>
#include <thread>
#include <vector>

using namespace logtest;
using TWSystem::CTWLogFileDataAndCfg;
using TWSystem::CTWLogFileDataRow;

namespace {

// Makes a row with time fraction 0 and status 0 in each cell. The cell count is set before the
// values, so each index given to SetValue is below it.
CTWLogFileDataRow Row(uint32_t seconds, std::initializer_list<float> values)
{
    CTWLogFileDataRow row;
    row.SetTime(CDeviceTime(seconds, 0));
    row.SetCellCount(static_cast<uint32_t>(values.size()));
    uint32_t c = 0;
    for (const float v : values) {
        row.SetValue(c++, LogDataValue{v, 0});
    }
    return row;
}

// Makes one-cell rows that share a value, which lets the merge test tell from the value which
// input a row came from.
CDynArray<CTWLogFileDataRow> Rows(std::initializer_list<uint32_t> seconds, float value)
{
    CDynArray<CTWLogFileDataRow> rows;
    for (const uint32_t s : seconds) {
        rows.Add(Row(s, {value}));
    }
    return rows;
}

class DataBlockTest : public ::testing::Test
{
protected:
    // A container holding a fixed configuration and the given data block.
    CWideString WriteLog(const Bytes& data, const char* name = "data.vml")
    {
        const Bytes cfg(20, 1);
        const auto path = m_dir.Path() / name;
        LogFileWriter writer;
        // These steps use EXPECT because gtest's ASSERT macros cannot stand in a function that
        // returns a value. After a failed step the path is returned all the same.
        EXPECT_EQ(writer.Create(PathText(path)), 0u);
        EXPECT_EQ(writer.WriteConfiguration(20, cfg.data()), 0u);
        EXPECT_EQ(writer.AppendData(static_cast<uint32_t>(data.size()), data.data()), 0u);
        EXPECT_EQ(writer.Close(), 0u);
        return PathText(path);
    }

    // m_state is declared before m_stateHome, whose initializer needs its path. Whatever is
    // written under XDG_STATE_HOME stays apart from the log files in m_dir.
    TempDir m_dir;
    TempDir m_state;
    ScopedEnvironment m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
};

// A hand-made version-1 block: device type 4, serial 99, site "S", the given channel headers and rows.
Bytes Version1Block(const std::vector<LogChannelHeader>& channels, const std::vector<Bytes>& rows,
                    int rowSizeAdjust = 0)
{
    Bytes b;
    AppendBE16(b, 1);
    AppendBE16(b, 4);
    AppendBE32(b, 99);
    // The version 1 header is 162 bytes long: this text starts at 8, the word at 72, the site name
    // at 74, and the 24 zero bytes of three doubles at 138.
    AppendFixedText(b, u"");
    AppendBE16(b, 0);
    AppendFixedText(b, u"S");
    b.insert(b.end(), 24, 0);
    AppendBE16(b, static_cast<uint16_t>(channels.size()));
    // A row is 6 bytes of time and 5 per channel, so two channels give 16. rowSizeAdjust changes
    // only this stated size; the caller must pass rows of the matching length.
    AppendBE16(b, static_cast<uint16_t>(6 + 5 * channels.size() + rowSizeAdjust));
    for (const LogChannelHeader& h : channels) {
        // A header takes 10 bytes, with the serial number second although LogChannelHeader lists
        // it last. The first member is not stored; on reading it is the channel's position, 1 for
        // the second channel.
        AppendBE16(b, h.sensorTypeId);
        AppendBE32(b, h.sensorSerialNumber);
        AppendBE16(b, h.parameterId);
        AppendBE16(b, h.unitId);
    }
    for (const Bytes& row : rows) {
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Takes cell values as raw bits, so a test fixes the exact four bytes stored, for example
// 0x3F800000 for 1.0, with the status byte after them.
Bytes RowBytes(uint32_t seconds, uint16_t fraction, const std::vector<std::pair<uint32_t, uint8_t>>& cells)
{
    Bytes b;
    AppendBE32(b, seconds);
    AppendBE16(b, fraction);
    for (const auto& [bits, status] : cells) {
        AppendBE32(b, bits);
        b.push_back(status);
    }
    return b;
}

// Makes the row one byte longer than its cells; the block must then be built with a rowSizeAdjust
// of 1.
Bytes WithPadding(Bytes row)
{
    row.push_back(0xEE);
    return row;
}

} // namespace

TEST_F(DataBlockTest, WritesAndReadsTheSmallBlockByteForByte)
{
    CTWLogFileDataAndCfg log;
    FillSmallData(log);
    CByteBuffer block;
    ASSERT_EQ(log.WriteDataBlock(block), 0u);
    // 162 bytes of header, 4 for the channel count and row size, two channel headers of 10, and
    // three rows of 6 + 2 * 5 = 16 make 234.
    ASSERT_EQ(block.GetLength(), 162u + 4 + 20 + 3 * 16);
    const Bytes expected = Version1Block({}, {});
    const Bytes bytes = ToBytes(block);
    // Header: version 1, type 4, serial 123456, T1 empty, W 0, site "North", D1 1.5.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{0, 1, 0, 4, 0, 1, 0xE2, 0x40}));
    Bytes site;
    AppendFixedText(site, u"North");
    EXPECT_EQ(Bytes(bytes.begin() + 74, bytes.begin() + 138), site);
    EXPECT_EQ(Bytes(bytes.begin() + 138, bytes.begin() + 146), (Bytes{0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));
    // Two channels and row size 16 come first, then both channel headers; 0x3E9 is the serial
    // 1001. Row 0 starts at 186, so row 1 lies at 202.
    EXPECT_EQ(Bytes(bytes.begin() + 162, bytes.begin() + 186),
              (Bytes{0, 2, 0, 16, 0, 1, 0, 0, 3, 0xE9, 0, 1, 0, 17, 0, 1, 0, 0, 3, 0xE9, 0, 2, 0, 1}));
    // Row 1: time, 11.5 with status 0, then the empty cell: 0.0 and the low byte of 256.
    EXPECT_EQ(Bytes(bytes.begin() + 202, bytes.begin() + 218),
              RowBytes(1700000060, 0x1000, {{0x41380000, 0}, {0, 0}}));

    TWSystem::CTWLogFileDataAndCfg back;
    ASSERT_EQ(back.LoadDataBlock(WriteLog(bytes)), 0u);
    EXPECT_TRUE(back.IsDataLoaded());
    ASSERT_EQ(back.GetDataRowCount(), 3u);
    ASSERT_EQ(back.GetChannelCount(), 2u);
    LogDataValue cell;
    ASSERT_EQ(back.GetDataValue(1, 1, cell), 0u);
    EXPECT_EQ(cell, (LogDataValue{0.0f, 0})); // the block cannot tell an empty cell from a 0.0 reading
    ASSERT_EQ(back.GetDataValue(2, 1, cell), 0u);
    EXPECT_EQ(cell, (LogDataValue{-4.5f, 2}));
    // With 3 rows and 2 channels the largest valid indices are 2 and 1; one past either gives the
    // same code.
    EXPECT_EQ(back.GetDataValue(0, 2, cell), kLogInvalidIndex);
    EXPECT_EQ(back.GetDataValue(3, 0, cell), kLogInvalidIndex);
    LogChannelHeader header;
    ASSERT_EQ(back.GetChannelHeader(1, header), 0u);
    EXPECT_EQ(header, (LogChannelHeader{1, 1, 2, 1, 1001}));
    LogDataSiteHeader site1;
    back.GetSiteHeader(site1);
    EXPECT_EQ(site1.siteName, CWideString(u"North"));
    EXPECT_EQ(site1.deviceSerialNumber, 123456u);
    CByteBuffer again;
    ASSERT_EQ(back.WriteDataBlock(again), 0u);
    EXPECT_EQ(ToBytes(again), bytes);
}

TEST_F(DataBlockTest, SiteHeaderVersion2CarriesEveryField)
{
    CTWLogFileDataAndCfg log;
    LogDataSiteHeader site;
    // The values strain the fields: words and a serial with the top bit set, a 32-character name
    // that fills its 64 bytes and leaves no room for a terminator, and a non-ASCII letter.
    site.version = 2;
    site.deviceTypeId = 0x8001;
    site.word = 0xBEEF;
    site.deviceSerialNumber = 0xFFFFFFFE;
    site.value1 = 1e-300;
    site.value2 = -2.5;
    site.value3 = 12345.678;
    site.text1 = u"Device";
    site.siteName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    site.text3 = u"\u00C5s";
    site.guid1 = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    site.guid2 = {0xFFFFFFFF, 0, 0xFFFF, {1, 0, 1, 0, 1, 0, 1, 0}};
    CDynArray<LogChannelHeader> channels;
    channels.Add(LogChannelHeader{0, 7, 8, 9, 10});
    ASSERT_EQ(log.SetDataHeaders(site, channels), 0u);
    log.AddDataRow(Row(5, {1.0f}));
    CByteBuffer block;
    ASSERT_EQ(log.WriteDataBlock(block), 0u);
    // 258 is 96 more than the version 1 header, the room for a third 64-byte text and two 16-byte
    // GUIDs. Then come the count and row size, one channel header, and a row of 11 bytes.
    EXPECT_EQ(block.GetLength(), 258u + 4 + 10 + 11);
    CTWLogFileDataAndCfg back;
    ASSERT_EQ(back.LoadDataBlock(WriteLog(ToBytes(block))), 0u);
    LogDataSiteHeader got;
    back.GetSiteHeader(got);
    EXPECT_EQ(got, site);
    CTWLogFileDataAndCfg cursor;
    ASSERT_EQ(cursor.OpenDataCursor(WriteLog(ToBytes(block), "cursor.vml")), 0u);
    cursor.GetSiteHeader(got);
    EXPECT_EQ(got, site);
}

TEST_F(DataBlockTest, HeadersAndRowsAsOlderInstrumentsWriteThem)
{
    // Both channels store sensor type 0. The first, with parameter 3 and serial 0, is read back as
    // kBaroAdjustmentSensorTypeId; the second, with parameter 2 and serial 1234, keeps 0.
    const std::vector<LogChannelHeader> channels = {{0, 0, 3, 17, 0}, {0, 0, 2, 17, 1234}};
    const std::vector<Bytes> rows = {RowBytes(10, 0, {{0x3F800000, 0}, {0x40000000, 3}}),
                                     RowBytes(20, 0, {{0x40400000, 0}, {0x40800000, 0}}),
                                     Bytes{0, 0, 0, 30, 0, 0, 1, 2, 3}}; // a partial row
    CTWLogFileDataAndCfg log;
    ASSERT_EQ(log.LoadDataBlock(WriteLog(Version1Block(channels, rows))), 0u);
    // The third piece has 9 of the 16 bytes a two-channel row needs, so the load counts two rows
    // and reports no error.
    EXPECT_EQ(log.GetDataRowCount(), 2u);
    LogChannelHeader header;
    log.GetChannelHeader(0, header);
    EXPECT_EQ(header.sensorTypeId, kBaroAdjustmentSensorTypeId);
    log.GetChannelHeader(1, header);
    EXPECT_EQ(header.sensorTypeId, 0u);

    // A row longer than its cells is read at its own stride.
    const std::vector<Bytes> wide = {WithPadding(RowBytes(10, 0, {{0x3F800000, 0}})),
                                     WithPadding(RowBytes(20, 0, {{0x40000000, 1}}))};
    CTWLogFileDataAndCfg strided;
    // The stated row size is 6 + 5 + 1 = 12, so row 1 starts 12 bytes after row 0. A step of 11
    // would start it on the padding byte and give a wrong time.
    ASSERT_EQ(strided.LoadDataBlock(WriteLog(Version1Block({{0, 1, 1, 1, 1}}, wide, 1), "wide.vml")), 0u);
    LogDataValue cell;
    ASSERT_EQ(strided.GetDataValue(1, 0, cell), 0u);
    EXPECT_EQ(cell, (LogDataValue{2.0f, 1}));
    CTWLogFileDataAndCfg stridedCursor;
    ASSERT_EQ(stridedCursor.OpenDataCursor(WriteLog(Version1Block({{0, 1, 1, 1, 1}}, wide, 1), "wide2.vml")),
              0u);
    ASSERT_EQ(stridedCursor.GetDataValue(1, 0, cell), 0u);
    EXPECT_EQ(cell, (LogDataValue{2.0f, 1}));
}

TEST_F(DataBlockTest, RefusesBlocksItCannotRead)
{
    // Each block has two expected codes because the load and the cursor differ in one case: a
    // header cut at 100 of its 162 bytes is bad data to the load and a bad format version to the
    // cursor.
    struct Case
    {
        const char* what;
        Bytes block;
        uint32_t full;
        uint32_t cursor;
    };
    Bytes version3 = Version1Block({{0, 1, 1, 1, 1}}, {});
    version3[1] = 3;
    Bytes cutHeader = Version1Block({{0, 1, 1, 1, 1}}, {});
    cutHeader.resize(100);
    Bytes cutChannels = Version1Block({{0, 1, 1, 1, 1}, {0, 1, 2, 1, 1}}, {});
    // Half of the second 10-byte channel header is removed, while the count still says two.
    cutChannels.resize(cutChannels.size() - 5);
    const Case cases[] = {
        {"version 3", version3, kLogBadFormatVersion, kLogBadFormatVersion},
        {"no channels", Version1Block({}, {}), kLogBadData, kLogBadData},
        {"rows shorter than their cells", Version1Block({{0, 1, 1, 1, 1}}, {}, -1), kLogBadData, kLogBadData},
        {"header cut short", cutHeader, kLogBadData, kLogBadFormatVersion},
        {"channel headers cut short", cutChannels, kLogBadData, kLogBadData},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string name = "bad" + std::to_string(i++) + ".vml";
        const CWideString path = WriteLog(c.block, name.c_str());
        CTWLogFileDataAndCfg full;
        EXPECT_EQ(full.LoadDataBlock(path), c.full) << c.what;
        CTWLogFileDataAndCfg cursor;
        EXPECT_EQ(cursor.OpenDataCursor(path), c.cursor) << c.what;
    }
    CTWLogFileDataAndCfg log;
    EXPECT_EQ(log.LoadDataBlock(PathText(m_dir.Path() / "none.vml")), kLogFileMissing);
    EXPECT_EQ(log.OpenDataCursor(PathText(m_dir.Path() / "none.vml")), kLogFileMissing);
    // A configuration without AppendData gives a container that has no data block, which is
    // reported differently from a missing file.
    const Bytes cfg(20, 1);
    LogFileWriter writer;
    writer.Create(PathText(m_dir.Path() / "nodata.vml"));
    writer.WriteConfiguration(20, cfg.data());
    writer.Close();
    EXPECT_EQ(log.LoadDataBlock(PathText(m_dir.Path() / "nodata.vml")), kLogNoDataRows);
    EXPECT_EQ(log.OpenDataCursor(PathText(m_dir.Path() / "nodata.vml")), kLogNoDataRows);
    // The time is preset to 77 to show that a failed query leaves the caller's variable unchanged.
    CDeviceTime time(77, 0);
    EXPECT_EQ(log.GetFirstDataTime(time), kLogNoDataRows);
    EXPECT_EQ(log.GetLastDataTime(time), kLogNoDataRows);
    EXPECT_EQ(time, CDeviceTime(77, 0));
}

TEST_F(DataBlockTest, CursorRowsEqualFullRowsAlsoAcrossThreads)
{
    CTWLogFileDataAndCfg log;
    LogDataSiteHeader site;
    CDynArray<LogChannelHeader> channels;
    for (uint16_t c = 0; c < 3; ++c) {
        channels.Add(LogChannelHeader{c, 1, static_cast<uint16_t>(c + 1), 1, 5});
    }
    log.SetDataHeaders(site, channels);
    for (uint32_t k = 0; k < 400; ++k) {
        // Time and cells all derive from k, so each thread below can check a row without a second
        // source.
        log.AddDataRow(Row(1000 + k, {float(k), float(k) / 2, -float(k)}));
    }
    CByteBuffer block;
    ASSERT_EQ(log.WriteDataBlock(block), 0u);
    const CWideString path = WriteLog(ToBytes(block));

    CTWLogFileDataAndCfg full;
    ASSERT_EQ(full.LoadDataBlock(path), 0u);
    CTWLogFileDataAndCfg cursor;
    ASSERT_EQ(cursor.OpenDataCursor(path), 0u);
    EXPECT_TRUE(cursor.IsCursorMode());
    ASSERT_EQ(cursor.GetDataRowCount(), 400u);
    for (uint32_t k = 0; k < 400; ++k) {
        CTWLogFileDataRow a, b;
        ASSERT_EQ(full.GetDataRow(k, a), 0u);
        ASSERT_EQ(cursor.GetDataRow(k, b), 0u);
        ASSERT_EQ(a, b) << k;
    }
    CDeviceTime last;
    ASSERT_EQ(cursor.GetLastDataTime(last), 0u);
    EXPECT_EQ(last, CDeviceTime(1399, 0));
    EXPECT_EQ(cursor.AddDataRow(Row(1, {1, 2, 3})), kLogCursorModeOperation);

    // Copies share the one open reader; rows read at once from several threads stay whole.
    std::vector<std::unique_ptr<CTWLogFileDataAndCfg>> copies;
    for (int t = 0; t < 4; ++t) {
        copies.push_back(std::make_unique<CTWLogFileDataAndCfg>());
        ASSERT_EQ(copies.back()->CopyFrom(cursor), 0u);
    }
    cursor.Clear(); // the copies keep the reader open
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while threads run. The copies and the
        // counter are captured by reference and live until after the join.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                // Thread t starts at row t and steps by 3, so threads 0 and 3 both read rows 3, 6,
                // 9 and so on, while the others interleave with them. Each thread has its own
                // copy; what they share is the reader beneath.
                for (uint32_t k = static_cast<uint32_t>(t); k < 400; k += 3) {
                    CTWLogFileDataRow row;
                    LogDataValue cell;
                    if (copies[t]->GetDataRow(k, row) != 0u || row.GetTime() != CDeviceTime(1000 + k, 0) ||
                        !row.GetValue(2, cell) || cell.value != -float(k)) {
                        ++wrong;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);

    // Writing from a cursor copy has to fetch all 400 rows through the shared reader, after the
    // original cursor was cleared.
    CByteBuffer copied;
    ASSERT_EQ(copies[0]->WriteDataBlock(copied), 0u);
    EXPECT_EQ(ToBytes(copied), ToBytes(block));
}

TEST_F(DataBlockTest, ARowThatCannotBeFetchedFailsTheBlock)
{
    CTWLogFileDataAndCfg log;
    FillSmallData(log);
    // FillSmallData supplies rows 0 to 2, so counting on from 3 makes 2000 rows with 1999 as the
    // last index.
    for (uint32_t k = 3; k < 2000; ++k) {
        log.AddDataRow(Row(1700000000 + 60 * k, {1.0f, 2.0f}));
    }
    CByteBuffer block;
    ASSERT_EQ(log.WriteDataBlock(block), 0u);
    const CWideString path = WriteLog(ToBytes(block));
    CTWLogFileDataAndCfg cursor;
    ASSERT_EQ(cursor.OpenDataCursor(path), 0u);
    // The file loses part of its last row under the open reader.
    const std::filesystem::path file(path.ToUtf8());
    // A row has 16 bytes, so a cut of 10 leaves 6 of the last one. Index 1999 is still accepted
    // after the cut, and the failure is reported as a failed read, not as an invalid index.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 10);
    TWSystem::CTWLogFileDataRow row;
    EXPECT_EQ(cursor.GetDataRow(1999, row), kLogRowReadFailed);
    // The buffer starts non-empty to show that a failed write clears it instead of leaving old or
    // partial bytes.
    CByteBuffer rebuilt(reinterpret_cast<const uint8_t*>("x"), 1);
    EXPECT_EQ(cursor.WriteDataBlock(rebuilt), kLogRowReadFailed);
    EXPECT_TRUE(rebuilt.IsEmpty());
}

// Both inputs are in ascending time order. Merging 10, 20, 30 with 20, 40 yields four rows, not
// five: at 20 the row of A with value 1 is kept and the row of B is dropped.
TEST(MergeDataRows, TakesTheEarlierRowAndAOnEqualTimes)
{
    CDynArray<CTWLogFileDataRow> merged;
    uint32_t count = 0;
    ASSERT_EQ(MergeDataRows(merged, Rows({10, 20, 30}, 1.0f), Rows({20, 40}, 2.0f), count), 0u);
    ASSERT_EQ(count, 4u);
    const uint32_t times[] = {10, 20, 30, 40};
    const float values[] = {1, 1, 1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        LogDataValue cell;
        merged[i].GetValue(0, cell);
        EXPECT_EQ(merged[i].GetTime(), CDeviceTime(times[i], 0));
        EXPECT_EQ(cell.value, values[i]);
    }
    // With one input empty the result is the other one, and the code says which input supplied the
    // rows. It is not 0, yet count is valid.
    EXPECT_EQ(MergeDataRows(merged, {}, Rows({5}, 1.0f), count), kLogMergeOnlyB);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(MergeDataRows(merged, Rows({5, 6}, 1.0f), {}, count), kLogMergeOnlyA);
    EXPECT_EQ(count, 2u);
    CDynArray<CTWLogFileDataRow> twoCells;
    // Rows with one cell and rows with two cannot be merged and give a code of their own.
    twoCells.Add(Row(1, {1, 2}));
    EXPECT_EQ(MergeDataRows(merged, Rows({5}, 1.0f), twoCells, count), kLogRowChannelMismatch);
}

// The full load reads the rows in pieces of about 256 KiB; rows on both sides of every piece boundary,
// padded rows and a partial last row come out as the cursor reads them one by one.
TEST_F(DataBlockTest, AFullLoadReadsLargeBlocksPieceByPiece)
{
    struct Case
    {
        const char* name;
        uint16_t channels;
        int padding;         // row bytes beyond the cells
        uint32_t rows;       // well beyond one piece
        size_t partialBytes; // of a cut row at the end
    };
    // The row sizes are 21, 16, 46 and 46 bytes, so the partial ends of 7 and 15 bytes are shorter
    // than a row. The exact cases round down to whole rows: 262144 / 46 gives 5698 rows, and nine
    // times that is 51282.
    const Case cases[] = {
        {"three channels", 3, 0, 120000, 7},
        {"one channel, padded rows", 1, 5, 150000, 15},
        {"rows filling pieces exactly", 8, 0, 2 * ((1 << 20) / 46), 0},
        {"rows filling 256 KiB pieces exactly", 8, 0, 9 * ((1 << 18) / 46), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LogChannelHeader> channels(c.channels, LogChannelHeader{0, 1, 2, 3, 4});
        std::vector<Bytes> rows;
        for (uint32_t k = 0; k < c.rows; ++k) {
            std::vector<std::pair<uint32_t, uint8_t>> cells;
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                // Adding k * 8 + ch to the bits of 1.0 gives each cell its own value, since there
                // are at most 8 channels. The sum stays below 2^23, so the exponent is untouched
                // and no value becomes a NaN.
                cells.push_back({0x3F800000u + k * 8 + ch, static_cast<uint8_t>((k + ch) % 7)});
            }
            Bytes row = RowBytes(1000 + k, static_cast<uint16_t>(k), cells);
            row.insert(row.end(), c.padding, 0xEE);
            rows.push_back(std::move(row));
        }
        rows.push_back(Bytes(c.partialBytes, 0x55));
        const CWideString path = WriteLog(Version1Block(channels, rows, c.padding));

        CTWLogFileDataAndCfg full;
        ASSERT_EQ(full.LoadDataBlock(path), 0u);
        CTWLogFileDataAndCfg cursor;
        ASSERT_EQ(cursor.OpenDataCursor(path), 0u);
        ASSERT_EQ(full.GetDataRowCount(), c.rows);
        ASSERT_EQ(cursor.GetDataRowCount(), c.rows);
        CTWLogFileDataRow a;
        CTWLogFileDataRow b;
        for (uint32_t k = 0; k < c.rows; ++k) {
            ASSERT_EQ(full.GetDataRow(k, a), 0u);
            ASSERT_EQ(cursor.GetDataRow(k, b), 0u);
            ASSERT_EQ(a, b) << k;
        }
        // The comparison above would pass if both readers made the same mistake, so the last row
        // is also checked against the formulas that made it. Its fraction is the row number cut to
        // 16 bits.
        ASSERT_EQ(full.GetDataRow(c.rows - 1, a), 0u);
        EXPECT_EQ(a.GetTime(), CDeviceTime(1000 + c.rows - 1, static_cast<uint16_t>(c.rows - 1)));
        LogDataValue cell;
        ASSERT_TRUE(a.GetValue(c.channels - 1, cell));
        EXPECT_EQ(cell.status, (c.rows - 1 + c.channels - 1) % 7u);
    }
}

// Every byte of a row lands in its place for every cell count: the counts decoded four cells at a
// time, those with cells left over and those below four, rows with padding, and large blocks (two
// threads, the table written past the caches) whose last piece is short. Each byte of a value
// differs, so a byte out of order shows.
TEST_F(DataBlockTest, EveryCellCountLoadsEachByteInItsPlace)
{
    struct Case
    {
        uint16_t channels;
        int padding;
        uint32_t rows;
    };
    // Counts 4, 8 and 12 fill groups of four exactly, 5, 9, 13 and 21 leave one cell over, 6 and 7
    // leave two and three, and 1 to 3 stay below a group. The last two cases hold nine 256 KiB
    // pieces of whole rows plus 17 rows or 1.
    const Case cases[] = {{1, 0, 5},
                          {2, 0, 5},
                          {3, 2, 5},
                          {4, 0, 5},
                          {5, 0, 5},
                          {6, 1, 5},
                          {7, 0, 5},
                          {8, 0, 5},
                          {8, 3, 5},
                          {9, 0, 5},
                          {12, 0, 5},
                          {13, 4, 5},
                          {21, 0, 5},
                          {8, 0, 9 * ((1 << 18) / 46) + 17},
                          {12, 0, 9 * ((1 << 18) / 66) + 1}};
    // From the top, the bytes are 0x3A, the low byte of the row, the channel, and one of at least
    // 0x80. Row 1, channel 2 gives 0x3A010289, its last byte from 0x80 | (7 + 2).
    const auto bitsOf = [](uint32_t k, uint16_t ch) {
        return 0x3A000000u | (k & 0xFF) << 16 | static_cast<uint32_t>(ch) << 8 |
               (0x80u | (k * 7 + ch) % 0x80);
    };
    // The sum is cut to a byte; row 1, channel 2 gives 31 + 14 + 133 = 178.
    const auto statusOf = [](uint32_t k, uint16_t ch) {
        return static_cast<uint8_t>(k * 31 + ch * 7 + 0x85);
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels, padding " << c.padding << ", " << c.rows << " rows");
        std::vector<LogChannelHeader> channels(c.channels, LogChannelHeader{0, 1, 2, 3, 4});
        std::vector<Bytes> rows;
        for (uint32_t k = 0; k < c.rows; ++k) {
            std::vector<std::pair<uint32_t, uint8_t>> cells;
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                cells.push_back({bitsOf(k, ch), statusOf(k, ch)});
            }
            // The time grows by one in each of its four bytes: row 0 has 0x01020304 and row 1 has
            // 0x02030405. For high rows the unsigned sum wraps, and the check below repeats the
            // same arithmetic.
            Bytes row = RowBytes(0x01020304u + k * 0x01010101u, static_cast<uint16_t>(0xA0B0 + k), cells);
            row.insert(row.end(), c.padding, 0xEE);
            rows.push_back(std::move(row));
        }
        const std::string name = "cells" + std::to_string(file++) + ".vml";
        CTWLogFileDataAndCfg log;
        ASSERT_EQ(log.LoadDataBlock(WriteLog(Version1Block(channels, rows, c.padding), name.c_str())), 0u);
        ASSERT_EQ(log.GetDataRowCount(), c.rows);
        CTWLogFileDataRow row;
        for (uint32_t k = 0; k < c.rows; ++k) {
            ASSERT_EQ(log.GetDataRow(k, row), 0u);
            ASSERT_EQ(row.GetTime(),
                      CDeviceTime(0x01020304u + k * 0x01010101u, static_cast<uint16_t>(0xA0B0 + k)))
                << k;
            ASSERT_EQ(row.GetCellCount(), c.channels);
            for (uint16_t ch = 0; ch < c.channels; ++ch) {
                LogDataValue cell;
                ASSERT_TRUE(row.GetValue(ch, cell));
                // Comparing the bits instead of the floats requires each byte to match exactly.
                ASSERT_EQ(std::bit_cast<uint32_t>(cell.value), bitsOf(k, ch))
                    << "row " << k << " cell " << ch;
                ASSERT_EQ(cell.status, statusOf(k, ch)) << "row " << k << " cell " << ch;
            }
        }
    }
}

// A file cut short under a load fails it with the read's code and the end-of-file error, wherever the
// cut falls among the pieces the two threads share: early, late, or in the short last piece.
TEST_F(DataBlockTest, AFileCutUnderARowLoadFailsItWithTheReadsCode)
{
    constexpr uint16_t kChannels = 8;
    constexpr uint32_t kRowSize = 6 + 5 * kChannels;
    constexpr uint32_t kRows = 9 * ((1 << 18) / kRowSize) + 17; // two threads, a short last piece
    constexpr uint32_t kErrorHandleEof = 38;
    std::vector<Bytes> rows;
    for (uint32_t k = 0; k < kRows; ++k) {
        rows.push_back(RowBytes(k, 0, std::vector<std::pair<uint32_t, uint8_t>>(kChannels, {k, 1})));
    }
    const Bytes block =
        Version1Block(std::vector<LogChannelHeader>(kChannels, LogChannelHeader{0, 1, 2, 3, 4}), rows);
    // Taking the size of the rows from the end of the block gives their start, 162 + 4 + 80 = 246,
    // without repeating the header layout.
    const uint32_t rowsStart = static_cast<uint32_t>(block.size()) - kRows * kRowSize;
    struct Case
    {
        const char* where;
        uint32_t keptRows; // rows left whole; kRows: not cut
    };
    const Case cases[] = {{"not cut", kRows},
                          {"early", 1000},
                          {"late", kRows / 2 + 3000},
                          {"last piece", kRows - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const CWideString path = WriteLog(block, "cut.vml");
        // The reader is opened before the cut, so the failure has to come from reading the rows.
        // It is local to the round and is destroyed before the next round writes cut.vml again.
        LogFileReader reader;
        ASSERT_EQ(reader.Open(path), 0u);
        const uint64_t firstRow = reader.GetDataStart() + rowsStart;
        if (c.keptRows < kRows) {
            // Five bytes of the row after the kept ones remain, so the file ends inside a row. In
            // the last case, with kRows - 1 rows kept, the cut falls in the final row.
            std::filesystem::resize_file(m_dir.Path() / "cut.vml",
                                         firstRow + uint64_t{c.keptRows} * kRowSize + 5);
        }
        LogDataRowTable table;
        ASSERT_TRUE(table.SizeForLoad(kRows, kChannels));
        const uint32_t result = LoadLogRows(reader, firstRow, kRows, kRowSize, kChannels, table);
        if (c.keptRows == kRows) {
            ASSERT_EQ(result, 0u);
            EXPECT_EQ(table.GetTime(kRows - 1), CDeviceTime(kRows - 1, 0));
            LogDataValue cell;
            ASSERT_TRUE(table.GetCell(kRows - 1, kChannels - 1, cell));
            // Each cell of row k was written with k as its raw bits, so the bits are compared
            // here, not a number.
            EXPECT_EQ(std::bit_cast<uint32_t>(cell.value), kRows - 1);
        } else {
            // The returned code says only that the load failed; the cause, end of file, is asked
            // from the reader.
            EXPECT_EQ(result, kFailure);
            EXPECT_EQ(reader.GetLastOsError(), kErrorHandleEof);
        }
    }
}

// Rows filled by hand keep what they hold: their own cell counts and statuses above a byte, until the
// block is written, which keeps one status byte and fills missing cells.
TEST_F(DataBlockTest, RowsFilledByHandKeepTheirCellCountsAndStatuses)
{
    CTWLogFileDataRow wide = Row(30, {1, 2, 3});
    wide.SetValue(2, LogDataValue{3, 0x1234});
    CTWLogFileDataRow empty;
    empty.SetTime(CDeviceTime(20, 5));
    empty.SetCellCount(2); // cells without a reading: status 256
    // The rows have 2, 2, 1, 3 and 2 cells against two channels. No order or width is enforced
    // when they are added, and each must come back as it was given.
    const std::vector<CTWLogFileDataRow> rows = {Row(10, {7, 8}), empty, Row(25, {9}), wide, Row(40, {5, 6})};

    CTWLogFileDataAndCfg added;
    CDynArray<LogChannelHeader> channels;
    channels.Add(LogChannelHeader{0, 1, 2, 3, 4});
    channels.Add(LogChannelHeader{1, 1, 2, 3, 4});
    ASSERT_EQ(added.SetDataHeaders(LogDataSiteHeader(), channels), 0u);
    CDynArray<CTWLogFileDataRow> list;
    for (const CTWLogFileDataRow& row : rows) {
        ASSERT_EQ(added.AddDataRow(row), 0u);
        list.Add(row);
    }
    CTWLogFileDataAndCfg set;
    ASSERT_EQ(set.SetDataHeaders(LogDataSiteHeader(), channels), 0u);
    ASSERT_EQ(set.SetDataRows(list), 0u);
    CTWLogFileDataAndCfg copy;
    ASSERT_EQ(copy.CopyFrom(set), 0u);

    for (const CTWLogFileDataAndCfg* log : {&added, &set, &copy}) {
        ASSERT_EQ(log->GetDataRowCount(), rows.size());
        CTWLogFileDataRow back;
        for (uint32_t k = 0; k < rows.size(); ++k) {
            ASSERT_EQ(log->GetDataRow(k, back), 0u);
            EXPECT_EQ(back, rows[k]) << k;
        }
        LogDataValue cell;
        EXPECT_EQ(log->GetDataValue(2, 1, cell), kLogInvalidIndex); // the row has one cell
        // LogDataValue{} equals a cell without a reading, including its status 256.
        ASSERT_EQ(log->GetDataValue(1, 1, cell), 0u);
        EXPECT_EQ(cell, LogDataValue{});
        CDeviceTime time;
        ASSERT_EQ(log->GetDataRowTime(1, time), 0u);
        EXPECT_EQ(time, CDeviceTime(20, 5));
    }

    CByteBuffer block;
    ASSERT_EQ(set.WriteDataBlock(block), 0u);
    CTWLogFileDataAndCfg back;
    ASSERT_EQ(back.LoadDataBlock(WriteLog(ToBytes(block))), 0u);
    // In the block each row has two cells: the status 256 of the empty cells becomes 0, row 2
    // gains a second cell of 0.0, and row 3 loses its third cell together with the status 0x1234.
    const std::vector<std::vector<LogDataValue>> stored = {
        {{7, 0}, {8, 0}}, {{0, 0}, {0, 0}}, {{9, 0}, {0, 0}}, {{1, 0}, {2, 0}}, {{5, 0}, {6, 0}}};
    for (uint32_t k = 0; k < stored.size(); ++k) {
        for (uint32_t c = 0; c < 2; ++c) {
            LogDataValue cell;
            ASSERT_EQ(back.GetDataValue(k, c, cell), 0u);
            EXPECT_EQ(cell, stored[k][c]) << k << "/" << c;
        }
    }
}
