/*
 * Holds the data block of a log file: a site header, the channel headers and time-stamped rows of
 * cells. LoadDataBlock brings the rows into m_rows, while OpenDataCursor keeps the file open in
 * m_reader and leaves the rows there until they are asked for. The row getters work the same in
 * both modes, because m_cursorMode decides where a row comes from, and the setters refuse to work
 * in cursor mode. Both ways in share the decoding helpers at the top, and WriteDataBlock produces
 * the same layout again. State is guarded by the object's Lock(), which some methods take a second
 * time through another getter, so it has to be recursive.
 */
#include "logfile/CTWLogFileDataAndCfg.h"

#include "foundation/ByteFormat.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/ErrorLog.h"
#include "foundation/Paths.h"
#include "logfile/LogFileReader.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogRowLoad.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

namespace {

// Two 16-bit numbers, the channel count and the row size, which follow the site header.
constexpr uint32_t kCountsSize = 4;
// Sensor type (2), sensor serial number (4), parameter (2) and unit (2). The channel index is not
// stored; it is the position in the list.
constexpr uint32_t kChannelHeaderSize = 10;
// Four bytes of seconds and two bytes of fraction.
constexpr uint32_t kRowTimeSize = 6;
// A four-byte float followed by one status byte.
constexpr uint32_t kCellSize = 5;
// The row size is stored in 16 bits, which limits the channels: (65535 - 6) / 5 = 13105. That many
// give a row of 65531 bytes; one more would need 65536 and wrap to 0.
constexpr uint32_t kMaxDataChannels = (0xFFFF - kRowTimeSize) / kCellSize;

// Smallest row that holds the time and all cells: 3 channels give 6 + 5 * 3 = 21 bytes. A file may
// announce a longer row, so use the stored row size for stepping through a file and this one for
// checking and writing.
uint32_t RowSizeFor(uint32_t channels)
{
    return kRowTimeSize + kCellSize * channels;
}

// A cut-short container keeps its own code; any other file that does not open is "Failure to open".
uint32_t OpenFailure(uint32_t opened)
{
    return opened == kLogBadSize ? kLogBadSize : kLogOpenFailed;
}

// Any version other than 1 gets the version 2 size, so code that reads a file has to reject
// unknown versions separately. WriteDataBlock relies on the same rule and writes everything but
// version 1 as version 2.
uint32_t SiteHeaderSize(uint16_t version)
{
    return version == 1 ? LogDataSiteHeader::kVersion1Size : LogDataSiteHeader::kVersion2Size;
}

// The format has to take the path, the code and the OS error in that order; the error is cast to
// int to match the %d the callers use.
void LogLine(const char16_t* format, const CWideString& path, uint32_t code, uint32_t lastOsError)
{
    AppendErrorLog(CWideString(format, path, code, static_cast<int>(lastOsError)));
}

// The site header and the counts. kLogBadFormatVersion for a version other than 1 and 2,
// kLogBadData when fewer bytes than the header and the counts are there.
uint32_t DecodeSiteHeader(CByteReader& reader, LogDataSiteHeader& header, uint16_t& channelCount,
                          uint16_t& rowSize)
{
    uint16_t version = 0;
    if (reader.ReadUInt16(version) != kResultOk) {
        return kLogBadData;
    }
    if (version != 1 && version != 2) {
        return kLogBadFormatVersion;
    }
    // The two version bytes are already consumed, hence the - 2. This one check covers all the
    // reads below, which is why their results are not tested. The header is still untouched when
    // it fails.
    if (reader.GetRemaining() < SiteHeaderSize(version) - 2 + kCountsSize) {
        return kLogBadData;
    }
    header.version = version;
    reader.ReadUInt16(header.deviceTypeId);
    reader.ReadUInt32(header.deviceSerialNumber);
    reader.ReadFixedText(32, header.text1);
    reader.ReadUInt16(header.word);
    reader.ReadFixedText(32, header.siteName);
    // Version 2 adds fields in the middle of the layout as well as near its end, so a version 1
    // header is not simply a prefix of a version 2 header. WriteDataBlock has to keep exactly this
    // order.
    if (version == 2) {
        reader.ReadGuid(header.guid1);
    }
    reader.ReadDouble(header.value1);
    reader.ReadDouble(header.value2);
    reader.ReadDouble(header.value3);
    if (version == 2) {
        reader.ReadFixedText(32, header.text3);
        reader.ReadGuid(header.guid2);
    }
    reader.ReadUInt16(channelCount);
    reader.ReadUInt16(rowSize);
    return kResultOk;
}

// n channel headers; kLogBadData when fewer than 10n bytes are there.
uint32_t DecodeChannelHeaders(CByteReader& reader, uint16_t n, CDynArray<LogChannelHeader>& headers)
{
    // Checked once for all n headers, so the reads in the loop need no test of their own. The
    // product is at most 10 * 65535 and fits in 32 bits.
    if (reader.GetRemaining() < kChannelHeaderSize * n) {
        return kLogBadData;
    }
    if (!headers.SetSize(n)) {
        return kOutOfMemory;
    }
    for (uint16_t i = 0; i < n; ++i) {
        LogChannelHeader& header = headers[i];
        header.channelIndex = i;
        reader.ReadUInt16(header.sensorTypeId);
        reader.ReadUInt32(header.sensorSerialNumber);
        reader.ReadUInt16(header.parameterId);
        reader.ReadUInt16(header.unitId);
        // Older instruments leave the sensor type of the barometric-adjustment channels empty.
        if (header.sensorTypeId == 0 && header.sensorSerialNumber == 0 &&
            (header.parameterId == 2 || header.parameterId == 3)) {
            header.sensorTypeId = kBaroAdjustmentSensorTypeId;
        }
    }
    return kResultOk;
}

// Each byte is widened before the shift, since shifting a promoted int by 24 could run into its
// sign bit. The bytes 00 00 01 02 give 258.
uint32_t BigEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

// Takes six bytes, high byte first: 00 00 00 0A 80 00 gives 10 seconds and a fraction of 0x8000.
// The caller guarantees the length.
CDeviceTime DecodeRowTime(const uint8_t* bytes)
{
    return CDeviceTime(BigEndian32(bytes), static_cast<uint16_t>(bytes[4] << 8 | bytes[5]));
}

// One row from at least 6 + 5n bytes.
bool DecodeRow(const uint8_t* bytes, uint16_t n, TWSystem::CTWLogFileDataRow& row)
{
    // There is no length check here, so callers compare the buffer with RowSizeFor first. The cell
    // count is set before the loop because SetValue does not grow the row. False means the cells
    // could not be allocated.
    row.SetTime(DecodeRowTime(bytes));
    if (!row.SetCellCount(n)) {
        return false;
    }
    const uint8_t* cell = bytes + kRowTimeSize;
    for (uint16_t c = 0; c < n; ++c, cell += kCellSize) {
        row.SetValue(c, LogDataValue{BytesToFloat(cell, true), cell[4]});
    }
    return true;
}

} // namespace

namespace TWSystem {

// Returns 1 or 0 rather than a result code such as kResultOk, so test it as a truth value. When k
// is out of range the caller's cell stays as it was.
uint32_t CTWLogFileDataRow::GetValue(uint32_t k, LogDataValue& cell) const
{
    if (k >= m_cells.GetCount()) {
        return 0;
    }
    cell = m_cells[k];
    return 1;
}

// Replaces an existing cell and never adds one: SetCellCount has to come first, and an index past
// the end returns 0 with nothing changed.
uint32_t CTWLogFileDataRow::SetValue(uint32_t k, const LogDataValue& cell)
{
    if (k >= m_cells.GetCount()) {
        return 0;
    }
    m_cells[k] = cell;
    return 1;
}

uint32_t CTWLogFileDataRow::Clear()
{
    m_time = CDeviceTime();
    m_cells.RemoveAll();
    return kResultOk;
}

CTWLogFileDataAndCfg::~CTWLogFileDataAndCfg() = default;

// Assigns the configuration part only. The headers, rows, mode and reader of this object stay as
// they are; use CopyFrom to take over the data as well.
CTWLogFileDataAndCfg& CTWLogFileDataAndCfg::operator=(const CTWLogFileDataAndCfg& other)
{
    CTWLogFileCfg::operator=(other);
    return *this;
}

// Takes no lock itself; Clear holds it around the call. Resetting m_reader gives up this object's
// share only, so a copy made by CopyFrom can go on reading through the same reader.
void CTWLogFileDataAndCfg::ClearData()
{
    m_siteHeader = LogDataSiteHeader();
    m_channelHeaders.RemoveAll();
    m_rows.Clear();
    m_channelCount = 0;
    m_rowSize = 0;
    m_rowCount = 0;
    m_firstRowOffset = 0;
    m_reader.reset();
    m_dataLoaded = 0;
    m_cursorMode = 0;
}

void CTWLogFileDataAndCfg::Clear()
{
    std::lock_guard lock(Lock());
    ClearData();
    CTWLogFileCfg::Clear();
}

// Copies configuration and data, including the mode. In cursor mode the copy shares the open
// reader instead of opening the file again, which works because rows are read at explicit
// positions.
uint32_t CTWLogFileDataAndCfg::CopyFrom(const CTWLogFileDataAndCfg& other)
{
    if (this == &other) {
        return kResultOk;
    }
    // Both locks are taken together, so two threads copying in opposite directions cannot
    // deadlock. The self-copy has already returned by now.
    std::scoped_lock lock(Lock(), other.Lock());
    return GuardLogOperation([&] {
        CTWLogFileCfg::operator=(other);
        m_dataLoaded = other.m_dataLoaded;
        m_cursorMode = other.m_cursorMode;
        m_channelCount = other.m_channelCount;
        m_rowSize = other.m_rowSize;
        m_rowCount = other.m_rowCount;
        m_firstRowOffset = other.m_firstRowOffset;
        m_siteHeader = other.m_siteHeader;
        m_channelHeaders = other.m_channelHeaders;
        m_rows = other.m_rows;
        m_reader = other.m_reader;
        return kResultOk;
    });
}

uint32_t CTWLogFileDataAndCfg::GetSiteHeader(LogDataSiteHeader& header) const
{
    std::lock_guard lock(Lock());
    header = m_siteHeader;
    return kResultOk;
}

uint16_t CTWLogFileDataAndCfg::GetChannelCount() const
{
    std::lock_guard lock(Lock());
    return m_channelCount;
}

uint32_t CTWLogFileDataAndCfg::GetDataRowCount() const
{
    std::lock_guard lock(Lock());
    return m_rowCount;
}

uint32_t CTWLogFileDataAndCfg::GetChannelHeader(uint32_t k, LogChannelHeader& header) const
{
    std::lock_guard lock(Lock());
    if (k >= m_channelHeaders.GetCount()) {
        return kLogInvalidIndex;
    }
    header = m_channelHeaders[k];
    return kResultOk;
}

uint32_t CTWLogFileDataAndCfg::GetChannelHeaders(CDynArray<LogChannelHeader>& headers) const
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] {
        headers = m_channelHeaders;
        return kResultOk;
    });
}

bool CTWLogFileDataAndCfg::IsDataLoaded() const
{
    std::lock_guard lock(Lock());
    return m_dataLoaded != 0;
}

bool CTWLogFileDataAndCfg::IsCursorMode() const
{
    std::lock_guard lock(Lock());
    return m_cursorMode != 0;
}

// Fetches row k from memory or from the file, depending on the mode. The caller must hold the lock
// and have checked k against m_rowCount, as the cursor branch computes a position from k without
// testing it.
uint32_t CTWLogFileDataAndCfg::ReadRowLocked(uint32_t k, CTWLogFileDataRow& row) const
{
    if (!m_cursorMode) {
        return m_rows.CopyRow(k, row) ? kResultOk : kOutOfMemory;
    }
    if (m_rowCount == 0) {
        return kLogNoDataRows;
    }
    if (!m_reader) {
        return kLogUnsupportedDataMode;
    }
    // One read at an explicit position, so copies sharing the reader never interleave.
    CByteBuffer bytes;
    // The position is computed in 64 bits, as row size times k can exceed 32 bits in a large
    // block. With the first row at 1000 and a row size of 21, row 2 starts at 1042. The length is
    // checked even after a successful read because DecodeRow trusts its buffer to be long enough.
    if (m_reader->ReadDataAt(m_firstRowOffset + static_cast<uint64_t>(m_rowSize) * k, m_rowSize, bytes) !=
            kResultOk ||
        bytes.GetLength() < RowSizeFor(m_channelCount)) {
        return kLogRowReadFailed;
    }
    return DecodeRow(bytes.GetData(), m_channelCount, row) ? kResultOk : kOutOfMemory;
}

uint32_t CTWLogFileDataAndCfg::GetDataRow(uint32_t k, CTWLogFileDataRow& row) const
{
    std::lock_guard lock(Lock());
    if (k >= m_rowCount) {
        return kLogInvalidIndex;
    }
    return GuardLogOperation([&] { return ReadRowLocked(k, row); });
}

// In memory only the time is looked up. In cursor mode the whole row is read and decoded for it,
// so scanning times this way costs one file read per row. The time is left alone on failure.
uint32_t CTWLogFileDataAndCfg::GetDataRowTime(uint32_t k, CDeviceTime& time) const
{
    std::lock_guard lock(Lock());
    if (k >= m_rowCount) {
        return kLogInvalidIndex;
    }
    if (!m_cursorMode) {
        time = m_rows.GetTime(k);
        return kResultOk;
    }
    CTWLogFileDataRow row;
    const uint32_t result = GuardLogOperation([&] { return ReadRowLocked(k, row); });
    if (result == kResultOk) {
        time = row.GetTime();
    }
    return result;
}

// Each call in cursor mode reads a full row from the file; to use several cells of one row, call
// GetDataRow once and take them from the result.
uint32_t CTWLogFileDataAndCfg::GetDataValue(uint32_t k, uint32_t c, LogDataValue& cell) const
{
    std::lock_guard lock(Lock());
    if (k >= m_rowCount || c >= m_channelCount) {
        return kLogInvalidIndex;
    }
    if (!m_cursorMode) {
        // c is within m_channelCount here, but rows given to SetDataRows or AddDataRow are not
        // matched against that count, so the store's own lookup can still miss.
        return m_rows.GetCell(k, c, cell) ? kResultOk : kLogInvalidIndex;
    }
    CTWLogFileDataRow row;
    const uint32_t result = GuardLogOperation([&] { return ReadRowLocked(k, row); });
    if (result != kResultOk) {
        return result;
    }
    return row.GetValue(c, cell) ? kResultOk : kLogInvalidIndex;
}

uint32_t CTWLogFileDataAndCfg::GetFirstDataTime(CDeviceTime& time) const
{
    std::lock_guard lock(Lock());
    // Tested here so that an empty block gives kLogNoDataRows; GetDataRowTime would answer
    // kLogInvalidIndex for row 0.
    if (m_rowCount == 0) {
        return kLogNoDataRows;
    }
    return GetDataRowTime(0, time);
}

uint32_t CTWLogFileDataAndCfg::GetLastDataTime(CDeviceTime& time) const
{
    std::lock_guard lock(Lock());
    // Besides choosing the error code, this keeps m_rowCount - 1 from wrapping around when there
    // are no rows.
    if (m_rowCount == 0) {
        return kLogNoDataRows;
    }
    return GetDataRowTime(m_rowCount - 1, time);
}

// Replaces both headers and derives the channel count and row size from them; rows already held
// are not changed. It is refused in cursor mode, where these values describe the open file and
// locate its rows.
uint32_t CTWLogFileDataAndCfg::SetDataHeaders(const LogDataSiteHeader& site,
                                              const CDynArray<LogChannelHeader>& channels)
{
    std::lock_guard lock(Lock());
    if (m_cursorMode) {
        return kLogCursorModeOperation;
    }
    if (site.version != 1 && site.version != 2) {
        return kLogBadFormatVersion;
    }
    // Keeps the row size within its 16-bit field, so the narrowing casts below lose nothing.
    if (channels.GetCount() > kMaxDataChannels) {
        return kInvalidArgument;
    }
    return GuardLogOperation([&] {
        m_siteHeader = site;
        m_channelHeaders = channels;
        // The index always equals the position, whatever the caller filled in, just as
        // DecodeChannelHeaders sets it.
        for (uint32_t i = 0; i < m_channelHeaders.GetCount(); ++i) {
            m_channelHeaders[i].channelIndex = static_cast<uint16_t>(i);
        }
        m_channelCount = static_cast<uint16_t>(channels.GetCount());
        m_rowSize = static_cast<uint16_t>(RowSizeFor(m_channelCount));
        // Headers without any channel count as no data.
        m_dataLoaded = m_channelCount > 0 ? 1 : 0;
        return kResultOk;
    });
}

uint32_t CTWLogFileDataAndCfg::SetDataRows(const CDynArray<CTWLogFileDataRow>& rows)
{
    std::lock_guard lock(Lock());
    if (m_cursorMode) {
        return kLogCursorModeOperation;
    }
    return GuardLogOperation([&] {
        if (!m_rows.Assign(rows)) {
            return kOutOfMemory;
        }
        // The row getters check against m_rowCount, not the store, so it has to follow every
        // change to m_rows.
        m_rowCount = m_rows.GetCount();
        return kResultOk;
    });
}

uint32_t CTWLogFileDataAndCfg::AddDataRow(const CTWLogFileDataRow& row)
{
    std::lock_guard lock(Lock());
    if (m_cursorMode) {
        return kLogCursorModeOperation;
    }
    return GuardLogOperation([&] {
        if (!m_rows.Append(row)) {
            return kOutOfMemory;
        }
        m_rowCount = m_rows.GetCount();
        return kResultOk;
    });
}

// Serialises headers and rows into the buffer in the layout that DecodeSiteHeader,
// DecodeChannelHeaders and DecodeRow read. It works in cursor mode too, fetching the rows from the
// file one at a time with the lock held. On failure the buffer is freed, so no half-written block
// reaches the caller.
uint32_t CTWLogFileDataAndCfg::WriteDataBlock(CByteBuffer& buffer) const
{
    std::lock_guard lock(Lock());
    const uint32_t result = GuardLogOperation([&]() -> uint32_t {
        const uint32_t n = m_channelHeaders.GetCount();
        // Computed from the channel count, not taken from m_rowSize: a block read with 3 channels
        // and 24-byte rows is written with 21-byte rows, without the extra bytes.
        const uint32_t rowSize = RowSizeFor(n);
        const bool version1 = m_siteHeader.version == 1;
        // Summed in 64 bits so that a block beyond 4 GB is noticed instead of wrapping. For 3
        // channels and 100 rows, the counts, channel headers and rows take 4 + 30 + 2100 = 2134
        // bytes on top of the site header.
        const uint64_t size = SiteHeaderSize(m_siteHeader.version) + kCountsSize +
                              static_cast<uint64_t>(kChannelHeaderSize) * n +
                              static_cast<uint64_t>(rowSize) * m_rowCount;
        if (size > std::numeric_limits<uint32_t>::max()) {
            return kLogTooLarge;
        }
        if (!buffer.SetSize(static_cast<uint32_t>(size))) {
            return kOutOfMemory;
        }
        CByteWriter writer(buffer);
        writer.SetHighWordFirst(true);
        const LogDataSiteHeader& site = m_siteHeader;
        // The writes are chained with &&, so the first failure stops the rest and ok needs testing
        // only once, after the channel headers.
        bool ok = writer.WriteUInt16(version1 ? 1 : 2) && writer.WriteUInt16(site.deviceTypeId) &&
                  writer.WriteUInt32(site.deviceSerialNumber) && writer.WriteString(site.text1, 32) &&
                  writer.WriteUInt16(site.word) && writer.WriteString(site.siteName, 32);
        if (!version1) {
            ok = ok && writer.WriteGuid(site.guid1);
        }
        ok = ok && writer.WriteDouble(site.value1) && writer.WriteDouble(site.value2) &&
             writer.WriteDouble(site.value3);
        if (!version1) {
            ok = ok && writer.WriteString(site.text3, 32) && writer.WriteGuid(site.guid2);
        }
        ok = ok && writer.WriteUInt16(static_cast<uint16_t>(n)) &&
             writer.WriteUInt16(static_cast<uint16_t>(rowSize));
        for (const LogChannelHeader& header : m_channelHeaders) {
            ok = ok && writer.WriteUInt16(header.sensorTypeId) &&
                 writer.WriteUInt32(header.sensorSerialNumber) && writer.WriteUInt16(header.parameterId) &&
                 writer.WriteUInt16(header.unitId);
        }
        if (!ok) {
            return kOutOfMemory;
        }
        CTWLogFileDataRow row;
        for (uint32_t k = 0; k < m_rowCount; ++k) {
            // A row that cannot be fetched fails the block: leaving it out would lose it silently.
            if (const uint32_t fetched = ReadRowLocked(k, row); fetched != kResultOk) {
                return fetched;
            }
            const CDeviceTime time = row.GetTime();
            ok = writer.WriteUInt32(time.GetSeconds()) && writer.WriteUInt16(time.GetFraction());
            for (uint32_t c = 0; c < n && ok; ++c) {
                LogDataValue cell;
                row.GetValue(c, cell);
                // The block keeps the low byte of the status only.
                ok = writer.WriteFloat(cell.value) && writer.WriteUInt8(static_cast<uint8_t>(cell.status));
            }
            if (!ok) {
                return kOutOfMemory;
            }
        }
        return kResultOk;
    });
    if (result != kResultOk) {
        buffer.Free();
    }
    return result;
}

// Reads the block in three steps: site header with counts, channel headers, rows. The caller holds
// the lock and passes a freshly opened reader positioned at the start of the data, with size as
// the length of the block. Header members are filled along the way, but m_rowCount and
// m_dataLoaded are set only once the rows are in.
uint32_t CTWLogFileDataAndCfg::ParseDataBlock(LogFileReader& reader, uint32_t size, const CWideString& path)
{
    const auto readFailed = [&](uint32_t result) {
        LogLine(u"Failed to read data block from log file: %s - %08X - LE: %d", path, result,
                reader.GetLastOsError());
        return result;
    };
    const uint64_t blockStart = reader.GetDataStart();
    CByteBuffer bytes;
    // The version is not known yet, so enough for the longer version 2 header is requested,
    // limited to the block because a small version 1 block may be shorter than that.
    const uint32_t headerBytes = std::min<uint32_t>(size, LogDataSiteHeader::kVersion2Size + kCountsSize);
    if (const uint32_t result = reader.ReadData(headerBytes, bytes); result != kResultOk) {
        return readFailed(result);
    }
    CByteReader headerReader(bytes.GetData(), headerBytes);
    uint16_t channelCount = 0;
    uint16_t rowSize = 0;
    uint32_t result = DecodeSiteHeader(headerReader, m_siteHeader, channelCount, rowSize);
    if (result != kResultOk) {
        LogLine(u"Failed to extract data block site header from log file: %s - %08X - LE: %d", path, result,
                reader.GetLastOsError());
        return result;
    }
    const uint32_t headerSize = SiteHeaderSize(m_siteHeader.version) + kCountsSize;
    // With 3 channels a row size of 21 or 24 passes the check below and 20 does not. Zero has to
    // be refused in any case, since the row count is found by dividing by this value.
    m_channelCount = channelCount;
    m_rowSize = rowSize;
    // A row must hold the time and every cell; a longer row is read at its own stride.
    if (channelCount == 0 || rowSize == 0 || rowSize < RowSizeFor(channelCount)) {
        AppendErrorLog(CWideString(
            u"Error - 0 size col cnt or row byte cnt in data blk chnl header: %s - %08X", path, kLogBadData));
        return kLogBadData;
    }
    const uint32_t channelBytes = kChannelHeaderSize * channelCount;
    // The subtraction cannot wrap: DecodeSiteHeader has succeeded, so the block holds at least
    // headerSize bytes. A block that ends inside the channel headers is read as far as it goes,
    // and DecodeChannelHeaders then reports kLogBadData.
    const uint32_t channelBytesThere = std::min<uint32_t>(size - headerSize, channelBytes);
    // For version 1 the first read ran past the header into the channel headers, so the position
    // is set explicitly.
    reader.SeekData(blockStart + headerSize);
    if ((result = reader.ReadData(channelBytesThere, bytes)) != kResultOk) {
        return readFailed(result);
    }
    CByteReader channelReader(bytes.GetData(), channelBytesThere);
    result = DecodeChannelHeaders(channelReader, channelCount, m_channelHeaders);
    if (result != kResultOk) {
        LogLine(u"Failed to extract data block chnl header from log file: %s - %08X - LE: %d", path, result,
                reader.GetLastOsError());
        return result;
    }
    bytes.Free();

    const auto rowsFailed = [&](uint32_t code) {
        m_rows.Clear();
        LogLine(u"Failed to extract data block data rows from log file: %s - %08X - LE: %d", path, code,
                reader.GetLastOsError());
        return code;
    };
    const uint32_t rowsStart = headerSize + channelBytes;
    // Here size is at least rowsStart, or decoding the channel headers would have failed. With
    // 16-byte rows and 50 bytes left, this gives 3 rows and ignores the last 2 bytes.
    const uint32_t rowCount = (size - rowsStart) / rowSize;
    if (!m_rows.SizeForLoad(rowCount, channelCount)) {
        return rowsFailed(kOutOfMemory);
    }
    // Whole rows only: a partial row at the end of the block is never read.
    result = LoadLogRows(reader, blockStart + rowsStart, rowCount, rowSize, channelCount, m_rows);
    if (result == kOutOfMemory) {
        return rowsFailed(result);
    }
    // Rows loaded before the failure are dropped, so a partly filled store is not left behind.
    // Running out of memory and a failed read differ only in the message logged.
    if (result != kResultOk) {
        m_rows.Clear();
        return readFailed(result);
    }
    m_rowCount = rowCount;
    m_dataLoaded = 1;
    return kResultOk;
}

// Loads the whole block into memory. The reader is local and is gone when the call returns, so
// later row access does not depend on the file. A missing file, a failed open or an empty data
// section returns before any member is changed.
uint32_t CTWLogFileDataAndCfg::LoadDataBlock(const CWideString& path)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&]() -> uint32_t {
        if (!FileExists(path)) {
            return kLogFileMissing;
        }
        LogFileReader reader;
        if (const uint32_t opened = reader.Open(path); opened != kResultOk) {
            LogLine(u"Failed to open log file: %s - %08X - LE: %d", path, opened, reader.GetLastOsError());
            return OpenFailure(opened);
        }
        const uint32_t size = reader.GetDataSize();
        if (size == 0) {
            return kLogNoDataRows;
        }
        return ParseDataBlock(reader, size, path);
    });
}

// Reads and checks the headers but no rows, then keeps the reader for ReadRowLocked. Memory use
// therefore does not grow with the number of rows, at the price of a file read for each row
// fetched.
uint32_t CTWLogFileDataAndCfg::OpenDataCursor(const CWideString& path)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&]() -> uint32_t {
        if (!FileExists(path)) {
            return kLogFileMissing;
        }
        auto reader = std::make_shared<LogFileReader>();
        if (const uint32_t opened = reader->Open(path); opened != kResultOk) {
            LogLine(u"Failed to open log file: %s - %08X - LE: %d", path, opened, reader->GetLastOsError());
            return OpenFailure(opened);
        }
        const uint32_t dataSize = reader->GetDataSize();
        if (dataSize == 0) {
            return kLogNoDataRows;
        }
        CByteBuffer bytes;
        // A block too short for its version is damaged data, not a failed read.
        uint32_t result = dataSize < 2 ? kLogBadData : reader->ReadData(2, bytes);
        if (result != kResultOk) {
            LogLine(u"Failed to read data blk format version: %s - %08X - LE: %d", path, result,
                    reader->GetLastOsError());
            return result;
        }
        const uint16_t version = static_cast<uint16_t>(bytes.GetData()[0] << 8 | bytes.GetData()[1]);
        if (version != 1 && version != 2) {
            AppendErrorLog(CWideString(u"Log data blk format version not supported: %s", path));
            return kLogBadFormatVersion;
        }
        const uint32_t headerSize = SiteHeaderSize(version) + kCountsSize;
        // DecodeSiteHeader expects the version bytes too, so the read starts over from the
        // beginning of the block.
        reader->SeekData(reader->GetDataStart());
        if (reader->ReadData(headerSize, bytes) != kResultOk) {
            LogLine(u"Failed to read data blk site header: %s - %08X - LE: %d", path, kLogBadFormatVersion,
                    reader->GetLastOsError());
            return kLogBadFormatVersion;
        }
        CByteReader headerReader(bytes);
        uint16_t channelCount = 0;
        uint16_t rowSize = 0;
        if ((result = DecodeSiteHeader(headerReader, m_siteHeader, channelCount, rowSize)) != kResultOk) {
            AppendErrorLog(CWideString(u"Failed to extract data blk site header: %s - %08X", path, result));
            return result;
        }
        m_channelCount = channelCount;
        m_rowSize = rowSize;
        if (channelCount == 0 || rowSize == 0 || rowSize < RowSizeFor(channelCount)) {
            AppendErrorLog(
                CWideString(u"Error - 0 size col cnt or row byte cnt in data blk chnl header: %s - %08X",
                            path, kLogBadData));
            return kLogBadData;
        }
        // At most 655350, so the sum in the next test cannot overflow. That test also keeps the
        // subtraction for m_rowCount from wrapping.
        const uint32_t channelBytes = kChannelHeaderSize * channelCount;
        if (dataSize < headerSize + channelBytes) {
            // The block is shorter than the channel headers its counts announce.
            LogLine(u"Failed to read data blk column header: %s - %08X - LE: %d", path, kLogBadData,
                    reader->GetLastOsError());
            return kLogBadData;
        }
        // Goes on from where the header read stopped. Exactly headerSize bytes were read, so no
        // seek is needed.
        if ((result = reader->ReadData(channelBytes, bytes)) != kResultOk) {
            LogLine(u"Failed to read data blk column header: %s - %08X - LE: %d", path, result,
                    reader->GetLastOsError());
            return result;
        }
        CByteReader channelReader(bytes);
        if ((result = DecodeChannelHeaders(channelReader, channelCount, m_channelHeaders)) != kResultOk) {
            AppendErrorLog(CWideString(u"Failed to extract data blk chnl header: %s - %08X", path, result));
            return result;
        }
        // The channel headers were the last thing read, so the current position is the start of
        // row 0. Any read placed before this line would shift all rows.
        m_firstRowOffset = reader->GetDataReadPosition();
        // Rounds down, so an incomplete row at the end is not counted and cannot be asked for.
        m_rowCount = (dataSize - headerSize - channelBytes) / rowSize;
        m_rows.Clear();
        m_cursorMode = 1;
        m_dataLoaded = 1;
        // The reader is handed over last, after all checks have passed. On the earlier returns the
        // local pointer releases it and the mode is unchanged.
        m_reader = std::move(reader);
        return kResultOk;
    });
}

} // namespace TWSystem

// Merges two row lists, each of which must already be in ascending time order, and lets A win
// where times are equal. With A at 1, 3 and B at 2, 3, 5 the result is 1, 2, 3 from A, and 5. On a
// channel mismatch merged and count are left unchanged.
uint32_t MergeDataRows(CDynArray<TWSystem::CTWLogFileDataRow>& merged,
                       const CDynArray<TWSystem::CTWLogFileDataRow>& rowsA,
                       const CDynArray<TWSystem::CTWLogFileDataRow>& rowsB, uint32_t& count)
{
    return GuardLogOperation([&]() -> uint32_t {
        // An empty input is not an error but has its own code, so callers must not treat
        // everything other than kResultOk as failure. If both are empty, this branch answers with
        // kLogMergeOnlyB and a count of 0.
        if (rowsA.IsEmpty()) {
            merged = rowsB;
            count = merged.GetCount();
            return kLogMergeOnlyB;
        }
        if (rowsB.IsEmpty()) {
            merged = rowsA;
            count = merged.GetCount();
            return kLogMergeOnlyA;
        }
        // Only the first rows are compared; each list is taken to have the same number of cells
        // throughout.
        if (rowsA[0].GetCellCount() != rowsB[0].GetCellCount()) {
            return kLogRowChannelMismatch;
        }
        CDynArray<TWSystem::CTWLogFileDataRow> result;
        uint32_t a = 0;
        uint32_t b = 0;
        while (a < rowsA.GetCount() || b < rowsB.GetCount()) {
            // Decides the case where one list is used up: A is taken if B has ended, otherwise B.
            // While both have rows, the comparison below overrides it.
            bool takeA = b >= rowsB.GetCount();
            if (a < rowsA.GetCount() && b < rowsB.GetCount()) {
                const CDeviceTime timeA = rowsA[a].GetTime();
                const CDeviceTime timeB = rowsB[b].GetTime();
                // Written as "B is not earlier", so A is also taken on a tie. The skip of B's row
                // below depends on that; taking B there would use the row after the equal one.
                takeA = !(timeB < timeA);
                if (timeA == timeB) {
                    ++b; // the same moment: A's row stands for both
                }
            }
            // Add signals failure with a negative value. Building the list in a local variable
            // keeps the caller's merged intact until the merge is complete.
            if (result.Add(takeA ? rowsA[a++] : rowsB[b++]) < 0) {
                return kOutOfMemory;
            }
        }
        merged = std::move(result);
        count = merged.GetCount();
        return kResultOk;
    });
}
