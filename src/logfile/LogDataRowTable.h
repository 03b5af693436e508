#pragma once
// The rows of a log held in memory as one table: a time per row and the cells of every row in one
// array (row r, cell k at r * width + k), values and statuses apart. A million rows of eight cells cost
// four allocations and about as much memory as the data block they came from.
//
// Statuses are kept one byte each, as the data block stores them, until a status above 255 is stored
// (a row filled by hand may hold the "no reading" status 256); the table then keeps four bytes each.
// Rows of other lengths than the first one keep their own cell counts. Operations that grow the table
// report a failed allocation with false and leave it as it was; nothing throws.

#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct LogDataValue;
namespace TWSystem {
class CTWLogFileDataRow;
}

class LogDataRowTable
{
public:
    uint32_t GetCount() const { return static_cast<uint32_t>(m_seconds.size()); }
    bool IsEmpty() const { return m_seconds.empty(); }
    // Frees every row.
    void Clear();

    // Replaces the table with the given number of rows of cells cells each (the loader's size, known
    // from the block), sized at once; the loader then writes the time and every cell of each row
    // through LoadTarget, as nothing reads them before.
    bool SizeForLoad(uint32_t rows, uint32_t cells);
    // Where row first of a table sized by SizeForLoad and the rows after it go: the arrays from that
    // row on, a status of one byte a cell, as the block holds it.
    struct LoadTarget
    {
        uint32_t* seconds;
        uint16_t* fractions;
        float* values;
        uint8_t* statuses;
    };
    LoadTarget LoadTargetAt(uint32_t first)
    {
        const size_t cell = static_cast<size_t>(first) * m_width;
        return {m_seconds.data() + first, m_fractions.data() + first, m_values.data() + cell,
                m_statuses.data() + cell};
    }

    // Appends a copy of the row, or replaces the table with copies of the rows.
    bool Append(const TWSystem::CTWLogFileDataRow& row);
    bool Assign(const CDynArray<TWSystem::CTWLogFileDataRow>& rows);

    CDeviceTime GetTime(uint32_t row) const { return CDeviceTime(m_seconds[row], m_fractions[row]); }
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

    // The cells a resize adds are left as memory gives them: the loader writes each one at once, so
    // filling them with zeros first would be a second pass over the whole table.
    template <typename T> struct UnfilledAllocator : std::allocator<T>
    {
        template <typename U> struct rebind
        {
            using other = UnfilledAllocator<U>;
        };
        using std::allocator<T>::allocator;
        template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
        template <typename U, typename... Args> void construct(U* at, Args&&... args)
        {
            ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
        }
    };
    using CellValues = std::vector<float, UnfilledAllocator<float>>;
    using CellStatuses = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

    uint32_t m_width = 0; // cells per row in the arrays
    bool m_wide = false;  // statuses kept in m_wideStatuses
    // A row's time in two arrays: one array of CDeviceTime would pad each row by two bytes.
    std::vector<uint32_t, UnfilledAllocator<uint32_t>> m_seconds;
    std::vector<uint16_t, UnfilledAllocator<uint16_t>> m_fractions;
    CellValues m_values;
    CellStatuses m_statuses;
    std::vector<uint32_t> m_wideStatuses;
    std::vector<uint32_t> m_cellCounts; // empty while every row has m_width cells
};
