#pragma once
// A loaded log as the viewers hold it: the channel headers in channel order, and the data rows as one
// flat table of times and cells (row r, cell k at r * width + k), so that a million rows cost two
// allocations and any row is reached at once. A row shorter than the table keeps its missing cells as
// cells without a reading; cells past a row's own end therefore read as "no reading".

#include "foundation/CDeviceTime.h"
#include "logfile/CTWLogFileDataAndCfg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CTarnixLogFileColumnHeaderRecord
{
public:
    void RemoveAll() { m_headers.clear(); }
    void Add(const LogChannelHeader& header) { m_headers.push_back(header); }
    size_t GetCount() const { return m_headers.size(); }
    bool IsEmpty() const { return m_headers.empty(); }
    const LogChannelHeader& operator[](size_t k) const { return m_headers[k]; }
    auto begin() const { return m_headers.begin(); }
    auto end() const { return m_headers.end(); }
    size_t MemoryBytes() const { return m_headers.capacity() * sizeof(LogChannelHeader); }

private:
    std::vector<LogChannelHeader> m_headers;
};

class CTarnixLogFileDataRow
{
public:
    // Empties the table; the next rows have the given number of cells each.
    void RemoveAll(uint32_t cellsPerRow = 0);
    void Reserve(size_t rows);
    // Appends the row: its first cells up to the table's width, the rest of the width without a reading.
    void AddRow(const TWSystem::CTWLogFileDataRow& row);
    void AddRow(const CDeviceTime& time, const LogDataValue* cells, uint32_t count);

    size_t GetCount() const { return m_times.size(); }
    bool IsEmpty() const { return m_times.empty(); }
    uint32_t GetCellsPerRow() const { return m_width; }
    const CDeviceTime& GetTime(size_t row) const { return m_times[row]; }
    // The cell, or a cell without a reading for k at or past the width.
    LogDataValue GetCell(size_t row, uint32_t k) const;
    // A value to show or plot: false for a cell without a reading (status 256) or past the width.
    bool GetReading(size_t row, uint32_t k, float& value) const;

    // What the table holds in memory, in bytes.
    size_t MemoryBytes() const;

private:
    uint32_t m_width = 0;
    std::vector<CDeviceTime> m_times;
    std::vector<LogDataValue> m_cells;
};
