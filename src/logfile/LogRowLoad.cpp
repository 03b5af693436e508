#include "logfile/LogRowLoad.h"

#include "logfile/LogFileReader.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogRowDecode.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

namespace {

// Rows are read in pieces of whole rows of about this size: a piece is still in the core's cache when
// it is decoded.
constexpr uint32_t kPieceBytes = 1 << 18;
// From this many pieces on a second thread takes half the rows: one core reading and decoding a large
// block takes about twice as long as a plain read of the file, and a thread costs about one piece.
constexpr uint32_t kPiecesForTwoThreads = 8;

class RowRangeLoad
{
public:
    RowRangeLoad(LogFileReader& reader, uint64_t firstRow, uint32_t rowSize, uint32_t cells,
                 LogDataRowTable& table)
        : m_reader(reader), m_firstRow(firstRow), m_rowSize(rowSize), m_cells(cells), m_table(table),
          m_rowsPerPiece(std::max<uint32_t>(1, kPieceBytes / rowSize))
    {
    }

    uint32_t RowsPerPiece() const { return m_rowsPerPiece; }

    std::unique_ptr<uint8_t[]> NewPiece() const
    {
        return std::unique_ptr<uint8_t[]>(new (std::nothrow)
                                              uint8_t[static_cast<size_t>(m_rowsPerPiece) * m_rowSize]);
    }

    // Rows from to to - 1 through the piece; stops at the first failed read, or when the other half
    // has failed (its code is the one reported).
    uint32_t Load(uint32_t from, uint32_t to, uint8_t* piece)
    {
        for (uint32_t done = from; done < to && !m_failed.load(std::memory_order_relaxed);) {
            const uint32_t rows = std::min(m_rowsPerPiece, to - done);
            const uint64_t at = m_firstRow + static_cast<uint64_t>(done) * m_rowSize;
            if (const uint32_t result = m_reader.ReadDataAt(at, rows * m_rowSize, piece);
                result != kResultOk) {
                m_failed.store(true, std::memory_order_relaxed);
                return result;
            }
            DecodeLogRows(piece, rows, m_rowSize, m_cells, m_table.LoadTargetAt(done));
            done += rows;
        }
        return kResultOk;
    }

private:
    LogFileReader& m_reader;
    const uint64_t m_firstRow;
    const uint32_t m_rowSize;
    const uint32_t m_cells;
    LogDataRowTable& m_table;
    const uint32_t m_rowsPerPiece;
    std::atomic<bool> m_failed{false};
};

} // namespace

uint32_t LoadLogRows(LogFileReader& reader, uint64_t firstRow, uint32_t rows, uint32_t rowSize,
                     uint32_t cells, LogDataRowTable& table)
{
    RowRangeLoad load(reader, firstRow, rowSize, cells, table);
    const std::unique_ptr<uint8_t[]> piece = load.NewPiece();
    if (!piece) {
        return kOutOfMemory;
    }
    if (rows / load.RowsPerPiece() >= kPiecesForTwoThreads) {
        // Without memory or a thread for the second half, this thread loads it too.
        const std::unique_ptr<uint8_t[]> secondPiece = load.NewPiece();
        const uint32_t half = rows / 2;
        uint32_t secondResult = kResultOk;
        std::thread second;
        if (secondPiece) {
            try {
                second = std::thread([&] { secondResult = load.Load(half, rows, secondPiece.get()); });
            } catch (const std::system_error&) {
            }
        }
        if (second.joinable()) {
            const uint32_t firstResult = load.Load(0, half, piece.get());
            second.join();
            // Both halves fail alike on a file cut short; the earlier rows' code is kept.
            return firstResult != kResultOk ? firstResult : secondResult;
        }
    }
    return load.Load(0, rows, piece.get());
}
