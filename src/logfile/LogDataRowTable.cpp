/*
 * Grows a table of log rows held in parallel arrays and copies rows back out of it. Append first
 * lets FitCells bring the layout to the new row's length, then pushes a full stride of m_width
 * cells, so row r starts at r * m_width. Statuses move one way, from bytes to four-byte values,
 * until the table is cleared or replaced. When memory runs out in Append, Truncate cuts the arrays
 * back.
 */
#include "logfile/LogDataRowTable.h"

#include "logfile/CTWLogFileDataAndCfg.h"

#include <algorithm>
#include <new>

void LogDataRowTable::Clear()
{
    *this = LogDataRowTable();
}

bool LogDataRowTable::SizeForLoad(uint32_t rows, uint32_t cells)
{
    // The old rows go before the new arrays are allocated, so a failed load leaves an empty table.
    Clear();
    try {
        m_seconds.resize(rows);
        m_fractions.resize(rows);
        m_values.resize(static_cast<size_t>(rows) * cells);
        m_statuses.resize(static_cast<size_t>(rows) * cells);
    } catch (const std::bad_alloc&) {
        Clear();
        return false;
    }
    m_width = cells;
    return true;
}

void LogDataRowTable::Truncate(size_t rows, size_t cells)
{
    // The minimum matters: an array that had not grown yet, or is not in use, keeps its size
    // instead of being extended.
    m_seconds.resize(std::min(m_seconds.size(), rows));
    m_fractions.resize(std::min(m_fractions.size(), rows));
    m_values.resize(std::min(m_values.size(), cells));
    m_statuses.resize(std::min(m_statuses.size(), cells));
    m_wideStatuses.resize(std::min(m_wideStatuses.size(), cells));
    m_cellCounts.resize(std::min(m_cellCounts.size(), rows));
}

void LogDataRowTable::Widen()
{
    // Copied before the flag flips, so a failed allocation leaves the byte statuses in use.
    m_wideStatuses.assign(m_statuses.begin(), m_statuses.end());
    CellStatuses().swap(m_statuses);
    m_wide = true;
}

// Makes the arrays hold rows of the given length: the first row sets the width, a shorter row starts
// the per-row counts, a longer one widens every row already held.
void LogDataRowTable::FitCells(uint32_t cells)
{
    const uint32_t rows = GetCount();
    if (rows == 0) {
        m_width = cells;
        return;
    }
    if (cells == m_width && m_cellCounts.empty()) {
        return;
    }
    if (m_cellCounts.empty()) {
        m_cellCounts.assign(rows, m_width);
    }
    if (cells <= m_width) {
        return;
    }
    // Both arrays are built in full before a member changes. Going from 3 to 5 cells, row 2 moves
    // from index 6 to 10, and its two new cells stay 0 with kNoReading.
    CellValues values(static_cast<size_t>(rows) * cells, 0.0f);
    std::vector<uint32_t> statuses(values.size(), LogDataValue::kNoReading);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t k = 0; k < m_cellCounts[r]; ++k) {
            const size_t from = static_cast<size_t>(r) * m_width + k;
            const size_t to = static_cast<size_t>(r) * cells + k;
            values[to] = m_values[from];
            statuses[to] = StatusAt(from);
        }
    }
    m_values = std::move(values);
    m_wideStatuses = std::move(statuses);
    CellStatuses().swap(m_statuses);
    m_wide = true;
    m_width = cells;
}

bool LogDataRowTable::Append(const TWSystem::CTWLogFileDataRow& row)
{
    // A failure part way leaves the rows as they were; a change of layout made before it holds the
    // same rows.
    const size_t rows = m_seconds.size();
    size_t cells = m_values.size();
    try {
        const uint32_t count = row.GetCellCount();
        FitCells(count);
        // Read again because FitCells may have widened the table: ten rows going from 3 to 5 cells
        // hold 50, and a rollback to 30 would cut rows.
        cells = m_values.size();
        if (!m_cellCounts.empty()) {
            m_cellCounts.push_back(count);
        }
        // Runs to m_width, not count, so a shorter row still fills its stride.
        for (uint32_t k = 0; k < m_width; ++k) {
            LogDataValue cell;
            row.GetValue(k, cell);
            if (cell.status > 0xFF && !m_wide) {
                Widen();
            }
            m_values.push_back(cell.value);
            if (m_wide) {
                m_wideStatuses.push_back(cell.status);
            } else {
                m_statuses.push_back(static_cast<uint8_t>(cell.status));
            }
        }
        m_seconds.push_back(row.GetTime().GetSeconds());
        m_fractions.push_back(row.GetTime().GetFraction());
    } catch (const std::bad_alloc&) {
        Truncate(rows, cells);
        return false;
    }
    return true;
}

bool LogDataRowTable::Assign(const CDynArray<TWSystem::CTWLogFileDataRow>& rows)
{
    // Built aside, so a failure part way keeps the old rows.
    LogDataRowTable table;
    for (const TWSystem::CTWLogFileDataRow& row : rows) {
        if (!table.Append(row)) {
            return false;
        }
    }
    *this = std::move(table);
    return true;
}

bool LogDataRowTable::GetCell(uint32_t row, uint32_t k, LogDataValue& cell) const
{
    if (k >= GetCellCount(row)) {
        return false;
    }
    const size_t at = static_cast<size_t>(row) * m_width + k;
    cell = LogDataValue{m_values[at], StatusAt(at)};
    return true;
}

bool LogDataRowTable::CopyRow(uint32_t row, TWSystem::CTWLogFileDataRow& out) const
{
    const uint32_t cells = GetCellCount(row);
    if (!out.SetCellCount(cells)) {
        return false;
    }
    out.SetTime(GetTime(row));
    const size_t first = static_cast<size_t>(row) * m_width;
    for (uint32_t k = 0; k < cells; ++k) {
        out.SetValue(k, LogDataValue{m_values[first + k], StatusAt(first + k)});
    }
    return true;
}
