/*
 * Fills and reads the flat log table. RemoveAll fixes the width first, since Reserve, AddRow and
 * GetCell all compute with it, and each added row appends one time and exactly that many cells.
 */
#include "services/LogFileTables.h"

#include <algorithm>

void CTarnixLogFileDataRow::RemoveAll(uint32_t cellsPerRow)
{
    m_width = cellsPerRow;
    // clear() alone keeps the capacity, which MemoryBytes counts; shrink_to_fit asks for it back.
    m_times.clear();
    m_times.shrink_to_fit();
    m_cells.clear();
    m_cells.shrink_to_fit();
}

void CTarnixLogFileDataRow::Reserve(size_t rows)
{
    m_times.reserve(rows);
    m_cells.reserve(rows * m_width);
}

void CTarnixLogFileDataRow::AddRow(const TWSystem::CTWLogFileDataRow& row)
{
    m_times.push_back(row.GetTime());
    // With width 4 and a row of 2 cells, cells 2 and 3 stay default.
    const uint32_t count = std::min(row.GetCellCount(), m_width);
    for (uint32_t k = 0; k < m_width; ++k) {
        LogDataValue cell;
        if (k < count) {
            row.GetValue(k, cell);
        }
        m_cells.push_back(cell);
    }
}

void CTarnixLogFileDataRow::AddRow(const CDeviceTime& time, const LogDataValue* cells, uint32_t count)
{
    m_times.push_back(time);
    for (uint32_t k = 0; k < m_width; ++k) {
        m_cells.push_back(k < count ? cells[k] : LogDataValue{});
    }
}

LogDataValue CTarnixLogFileDataRow::GetCell(size_t row, uint32_t k) const
{
    // Only k is checked, row must exist. Unchecked, k 3 of row 1 at width 3 would give index 6,
    // the first cell of row 2.
    return k < m_width ? m_cells[row * m_width + k] : LogDataValue{};
}

bool CTarnixLogFileDataRow::GetReading(size_t row, uint32_t k, float& value) const
{
    const LogDataValue cell = GetCell(row, k);
    if (cell.status == LogDataValue::kNoReading) {
        return false;
    }
    value = cell.value;
    return true;
}

size_t CTarnixLogFileDataRow::MemoryBytes() const
{
    return m_times.capacity() * sizeof(CDeviceTime) + m_cells.capacity() * sizeof(LogDataValue);
}
