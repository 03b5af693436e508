#pragma once
// The rows of a log held in memory as one table: a time per row and the cells of every row in one
// array (row r, cell k at r * width + k), values and statuses apart. A million rows of eight cells cost
// three allocations and about as much memory as the data block they came from.
//
// Statuses are kept one byte each, as the data block stores them, until a status above 255 is stored
// (a row filled by hand may hold the "no reading" status 256); the table then keeps four bytes each.
// Rows of other lengths than the first one keep their own cell counts. Operations that grow the table
// report a failed allocation with false and leave it as it was; nothing throws.

#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct LogDataValue;
namespace TWSystem {
class CTWLogFileDataRow;
}

class LogDataRowTable
{
public:
    uint32_t GetCount() const { return static_cast<uint32_t>(m_times.size()); }
    bool IsEmpty() const { return m_times.empty(); }
    // Frees every row.
    void Clear();

    // Empty, with room for the given number of rows of cells cells each (the loader's size, known
    // from the block).
    bool Reset(uint32_t rows, uint32_t cells);
    // Appends a row of the table's width, whose cells SetLoadedCell then sets. Only for a table made
    // by Reset, whose rows all have its width.
    bool AppendUniformRow(const CDeviceTime& time);
    // Cell k of a row appended by AppendUniformRow: a status of one byte, as the block holds it.
    void SetLoadedCell(uint32_t row, uint32_t k, float value, uint8_t status)
    {
        const size_t at = static_cast<size_t>(row) * m_width + k;
        m_values[at] = value;
        if (m_wide) {
            m_wideStatuses[at] = status;
        } else {
            m_statuses[at] = status;
        }
    }

    // Appends a copy of the row, or replaces the table with copies of the rows.
    bool Append(const TWSystem::CTWLogFileDataRow& row);
    bool Assign(const CDynArray<TWSystem::CTWLogFileDataRow>& rows);

    CDeviceTime GetTime(uint32_t row) const { return m_times[row]; }
    uint32_t GetCellCount(uint32_t row) const { return m_cellCounts.empty() ? m_width : m_cellCounts[row]; }
    // False when k is not below the row's cell count.
    bool GetCell(uint32_t row, uint32_t k, LogDataValue& cell) const;
    // The row as a row object; reuses the row's own cells when it has the same count, so a caller that
    // walks the table with one row object allocates nothing per row.
    bool CopyRow(uint32_t row, TWSystem::CTWLogFileDataRow& out) const;

private:
    uint32_t StatusAt(size_t at) const { return m_wide ? m_wideStatuses[at] : m_statuses[at]; }
    void FitCells(uint32_t cells);
    void Widen();
    // Back to the given numbers of rows and cells after a failed growth.
    void Truncate(size_t rows, size_t cells);

    uint32_t m_width = 0; // cells per row in the arrays
    bool m_wide = false;  // statuses kept in m_wideStatuses
    std::vector<CDeviceTime> m_times;
    std::vector<float> m_values;
    std::vector<uint8_t> m_statuses;
    std::vector<uint32_t> m_wideStatuses;
    std::vector<uint32_t> m_cellCounts; // empty while every row has m_width cells
};
