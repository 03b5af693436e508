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
// A block of this many pieces is large: a second thread shares the pieces (one core reading and
// decoding it takes about twice as long as a plain read of the file; a thread costs about one piece),
// and the table, larger than a core's cache, goes to memory past the caches.
constexpr uint32_t kLargeBlockPieces = 8;

// The pieces of one load, taken in turn by whichever thread is free: a thread that gets no core for a
// while holds up at most the piece it has taken.
class PieceByPieceLoad
{
public:
    PieceByPieceLoad(LogFileReader& reader, uint64_t firstRow, uint32_t rows, uint32_t rowSize,
                     uint32_t cells, LogDataRowTable& table)
        : m_reader(reader), m_firstRow(firstRow), m_rows(rows), m_rowSize(rowSize), m_cells(cells),
          m_table(table), m_rowsPerPiece(std::max<uint32_t>(1, kPieceBytes / rowSize)),
          m_large(rows / m_rowsPerPiece >= kLargeBlockPieces)
    {
    }

    bool IsLarge() const { return m_large; }

    std::unique_ptr<uint8_t[]> NewPiece() const
    {
        return std::unique_ptr<uint8_t[]>(new (std::nothrow)
                                              uint8_t[static_cast<size_t>(m_rowsPerPiece) * m_rowSize]);
    }

    // Reads and decodes pieces through the given memory until none is left or a read has failed.
    void LoadPieces(uint8_t* piece)
    {
        while (m_result.load(std::memory_order_relaxed) == kResultOk) {
            const uint64_t first =
                static_cast<uint64_t>(m_nextPiece.fetch_add(1, std::memory_order_relaxed)) * m_rowsPerPiece;
            if (first >= m_rows) {
                return;
            }
            const uint32_t from = static_cast<uint32_t>(first);
            const uint32_t rows = std::min(m_rowsPerPiece, m_rows - from);
            const uint64_t at = m_firstRow + first * m_rowSize;
            if (const uint32_t result = m_reader.ReadDataAt(at, rows * m_rowSize, piece);
                result != kResultOk) {
                uint32_t none = kResultOk;
                m_result.compare_exchange_strong(none, result);
                return;
            }
            DecodeLogRows(piece, rows, m_rowSize, m_cells, m_table.LoadTargetAt(from), m_large);
        }
    }

    // kResultOk, or the code of the first read that failed.
    uint32_t Result() const { return m_result.load(); }

private:
    LogFileReader& m_reader;
    const uint64_t m_firstRow;
    const uint32_t m_rows;
    const uint32_t m_rowSize;
    const uint32_t m_cells;
    LogDataRowTable& m_table;
    const uint32_t m_rowsPerPiece;
    const bool m_large;
    std::atomic<uint32_t> m_nextPiece{0};
    std::atomic<uint32_t> m_result{kResultOk};
};

} // namespace

uint32_t LoadLogRows(LogFileReader& reader, uint64_t firstRow, uint32_t rows, uint32_t rowSize,
                     uint32_t cells, LogDataRowTable& table)
{
    PieceByPieceLoad load(reader, firstRow, rows, rowSize, cells, table);
    const std::unique_ptr<uint8_t[]> piece = load.NewPiece();
    if (!piece) {
        return kOutOfMemory;
    }
    // Without memory or a thread for the second loader, this thread takes every piece. The second
    // thread is joined when it goes, before what it uses.
    std::unique_ptr<uint8_t[]> secondPiece;
    std::jthread second;
    if (load.IsLarge() && (secondPiece = load.NewPiece())) {
        try {
            second = std::jthread([&load, &secondPiece] { load.LoadPieces(secondPiece.get()); });
        } catch (const std::system_error&) {
        }
    }
    load.LoadPieces(piece.get());
    if (second.joinable()) {
        second.join();
    }
    return load.Result();
}
