#pragma once
// A log configuration with its logged data: a site header, one header per data channel and the
// time-stamped rows. The data block is read whole into memory (full mode) or in cursor mode, where
// only the headers are read and each row is fetched from the open container when asked for.
//
// Data block (big-endian):
//   site header version 1 (162 bytes): u16 version, u16 device type id, u32 device serial number,
//     T1 (64-byte text), u16 word W, site name (64), f64 D1, D2, D3
//   site header version 2 (258 bytes): as version 1 up to the site name, then G1 (16-byte GUID),
//     f64 D1, D2, D3, T3 (64), G2 (16)
//   u16 channel count n, u16 row size (6 + 5n)
//   n channel headers of 10 bytes: u16 sensor type id, u32 sensor serial number, u16 parameter id,
//     u16 unit id
//   rows to the end of the block: u32 seconds, u16 fraction, then per channel f32 value, u8 status
// The block has no row count; a partial row at its end is not a row. A full-mode load reads the rows
// in pieces of whole rows and decodes each piece into the row table, so the raw block is never held
// beside the rows.

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/LogDataRowTable.h"

#include <cstdint>
#include <memory>

class LogFileReader;

// One cell. A cell without a reading has value 0.0 and status 256; the block keeps only the low
// byte of the status, so such a cell reads back as status 0.
struct LogDataValue
{
    static constexpr uint32_t kNoReading = 0x100;

    float value = 0.0f;
    uint32_t status = kNoReading;

    friend bool operator==(const LogDataValue&, const LogDataValue&) = default;
};

// The catalogue's sensor type of the barometric-adjustment calculation.
inline constexpr uint16_t kBaroAdjustmentSensorTypeId = 5000;

struct LogChannelHeader
{
    uint16_t channelIndex = 0; // position of the channel; not stored in the block
    uint16_t sensorTypeId = 0;
    uint16_t parameterId = 0;
    uint16_t unitId = 0;
    uint32_t sensorSerialNumber = 0;

    friend bool operator==(const LogChannelHeader&, const LogChannelHeader&) = default;
};

// The instrument fills W, D1 to D3, T1, T3, G1 and G2; this program only carries them.
struct LogDataSiteHeader
{
    static constexpr uint16_t kVersion1Size = 162;
    static constexpr uint16_t kVersion2Size = 258;

    uint16_t version = 2;
    uint16_t deviceTypeId = 0;
    uint16_t word = 0;
    uint32_t deviceSerialNumber = 0;
    double value1 = 0;
    double value2 = 0;
    double value3 = 0;
    CWideString text1;
    CWideString siteName;
    CWideString text3;
    GUID guid1;
    GUID guid2;

    friend bool operator==(const LogDataSiteHeader&, const LogDataSiteHeader&) = default;
};

namespace TWSystem {

class CTWLogFileDataRow
{
public:
    CDeviceTime GetTime() const { return m_time; }
    void SetTime(const CDeviceTime& time) { m_time = time; }
    // 1 and the cell when k is below the cell count, else 0.
    uint32_t GetValue(uint32_t k, LogDataValue& cell) const;
    uint32_t SetValue(uint32_t k, const LogDataValue& cell);
    uint32_t GetCellCount() const { return m_cells.GetCount(); }
    // Sets the number of cells; new cells hold no reading.
    bool SetCellCount(uint32_t n) { return m_cells.SetSize(n); }
    uint32_t Clear();

    friend bool operator==(const CTWLogFileDataRow&, const CTWLogFileDataRow&) = default;

private:
    CDeviceTime m_time;
    CDynArray<LogDataValue> m_cells;
};

class CTWLogFileDataAndCfg : public CTWLogFileCfg
{
public:
    CTWLogFileDataAndCfg() = default;
    ~CTWLogFileDataAndCfg() override;
    CTWLogFileDataAndCfg(const CTWLogFileDataAndCfg&) = delete;
    // Copies the configuration only, as between configurations; CopyFrom copies the data too.
    CTWLogFileDataAndCfg& operator=(const CTWLogFileDataAndCfg& other);
    using CTWLogFileCfg::operator=;

    // Drops headers, rows and the cursor (closing the file when no copy holds it), then the
    // configuration.
    void Clear() override;
    // Configuration, headers, rows, counts, both flags and the shared cursor reader.
    virtual uint32_t CopyFrom(const CTWLogFileDataAndCfg& other);

    uint32_t GetSiteHeader(LogDataSiteHeader& header) const;
    uint16_t GetChannelCount() const;
    uint32_t GetDataRowCount() const;
    uint32_t GetChannelHeader(uint32_t k, LogChannelHeader& header) const;
    uint32_t GetChannelHeaders(CDynArray<LogChannelHeader>& headers) const;
    // 0x81020079 for k not below the row count; in cursor mode the row is read from the file.
    uint32_t GetDataRow(uint32_t k, CTWLogFileDataRow& row) const;
    uint32_t GetDataRowTime(uint32_t k, CDeviceTime& time) const;
    uint32_t GetDataValue(uint32_t k, uint32_t c, LogDataValue& cell) const;
    // 0x01020082 (a success) and the time unchanged when there are no rows.
    uint32_t GetFirstDataTime(CDeviceTime& time) const;
    uint32_t GetLastDataTime(CDeviceTime& time) const;
    bool IsDataLoaded() const;
    bool IsCursorMode() const;

    // Data held in memory: the headers (setting channel count and row size from them) and the
    // rows. 0x810200A2 in cursor mode.
    uint32_t SetDataHeaders(const LogDataSiteHeader& site, const CDynArray<LogChannelHeader>& channels);
    uint32_t SetDataRows(const CDynArray<CTWLogFileDataRow>& rows);
    uint32_t AddDataRow(const CTWLogFileDataRow& row);

    // Builds the data block. A row that cannot be fetched fails the build with its code (the buffer
    // is then empty); 0x81020092 for a block beyond 4 GiB.
    uint32_t WriteDataBlock(CByteBuffer& buffer) const;
    // Full-mode load from a ".vml" file; 0x01020082 when it holds no data.
    uint32_t LoadDataBlock(const CWideString& path);
    // Cursor-mode load: reads the headers and keeps the file open for the rows.
    uint32_t OpenDataCursor(const CWideString& path);

private:
    void ClearData();
    uint32_t ParseDataBlock(LogFileReader& reader, uint32_t size, const CWideString& path);
    uint32_t ReadRowLocked(uint32_t k, CTWLogFileDataRow& row) const;

    uint32_t m_dataLoaded = 0;
    uint32_t m_cursorMode = 0;
    uint16_t m_channelCount = 0;
    uint16_t m_rowSize = 0;
    uint32_t m_rowCount = 0;
    uint64_t m_firstRowOffset = 0;
    LogDataSiteHeader m_siteHeader;
    CDynArray<LogChannelHeader> m_channelHeaders;
    LogDataRowTable m_rows; // full mode
    std::shared_ptr<LogFileReader> m_reader;
};

} // namespace TWSystem

// Merges two row lists in ascending time order; on equal time stamps A's row is kept and B's
// dropped. 0x010200A9 (copy of B) when A is empty, 0x010200AA (copy of A) when B is empty,
// 0x810200AB when the first rows differ in cell count. count is the number of rows taken.
uint32_t MergeDataRows(CDynArray<TWSystem::CTWLogFileDataRow>& merged,
                       const CDynArray<TWSystem::CTWLogFileDataRow>& rowsA,
                       const CDynArray<TWSystem::CTWLogFileDataRow>& rowsB, uint32_t& count);
