#include "logfile/LogRowDecode.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define VELMORA_SHUFFLED_ROW_DECODE 1
#endif

// A named namespace: the layer's sources share unity batches, and their own helpers have the same names.
namespace rowdecode {
namespace {

constexpr uint32_t kTimeSize = 6;
constexpr uint32_t kCellSize = 5;

uint32_t LoadBigEndian32(const uint8_t* bytes)
{
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap32(word);
}

void DecodeTime(const uint8_t* bytes, uint32_t* seconds, uint16_t* fractions)
{
    *seconds = LoadBigEndian32(bytes);
    *fractions = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
}

// With a count known when compiling (the remainder of the four-cell groups, or every cell of a row of up
// to eight) the compiler unrolls this into plain loads, swaps and stores.
inline void DecodeCells(const uint8_t* cell, uint32_t n, float* __restrict values,
                        uint8_t* __restrict statuses)
{
    for (uint32_t c = 0; c < n; ++c) {
        values[c] = std::bit_cast<float>(LoadBigEndian32(cell + c * kCellSize));
        statuses[c] = cell[c * kCellSize + 4];
    }
}

// Rows of N cells each (0: n cells).
template <uint32_t N>
void DecodePlainRows(const uint8_t* bytes, uint32_t rows, uint32_t rowSize, uint32_t n,
                     const LogDataRowTable::LoadTarget& to)
{
    const uint32_t cells = N != 0 ? N : n;
    const LogDataRowTable::LoadTarget at = to; // in registers: the stores cannot change them
    float* values = at.values;
    uint8_t* statuses = at.statuses;
    for (uint32_t row = 0; row < rows; ++row, bytes += rowSize, values += cells, statuses += cells) {
        DecodeTime(bytes, at.seconds + row, at.fractions + row);
        DecodeCells(bytes + kTimeSize, cells, values, statuses);
    }
}

#ifdef VELMORA_SHUFFLED_ROW_DECODE

// Four cells take 20 bytes: two loads of 16 bytes, four apart, hold them all; from the first come the
// floats of cells 0-2 and their statuses, from the second cell 3 and its status.
struct FourCellMasks
{
    __m128i valuesOfFirst;
    __m128i valuesOfSecond;
    __m128i statusesOfFirst;
    __m128i statusesOfSecond;
};

__attribute__((target("ssse3"))) FourCellMasks MakeFourCellMasks()
{
    return {_mm_setr_epi8(3, 2, 1, 0, 8, 7, 6, 5, 13, 12, 11, 10, -1, -1, -1, -1),
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 14, 13, 12, 11),
            _mm_setr_epi8(4, 9, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
            _mm_setr_epi8(-1, -1, -1, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)};
}

// Streamed stores go to memory past the caches; they need values at 16-byte boundaries.
template <bool Streamed>
__attribute__((target("ssse3"))) inline void DecodeFourCells(const uint8_t* cell, const FourCellMasks& masks,
                                                             float* values, uint8_t* statuses)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + 4));
    const __m128i floats = _mm_or_si128(_mm_shuffle_epi8(first, masks.valuesOfFirst),
                                        _mm_shuffle_epi8(second, masks.valuesOfSecond));
    const __m128i status = _mm_or_si128(_mm_shuffle_epi8(first, masks.statusesOfFirst),
                                        _mm_shuffle_epi8(second, masks.statusesOfSecond));
    const int32_t fourStatuses = _mm_cvtsi128_si32(status);
    if constexpr (Streamed) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(values), floats);
        _mm_stream_si32(reinterpret_cast<int*>(statuses), fourStatuses);
    } else {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(values), floats);
        std::memcpy(statuses, &fourStatuses, sizeof fourStatuses);
    }
}

// Rows of N cells each (0: n cells), four cells at a time, the rest one by one. Streamed: every cell in
// a group of four and the values' first row at a 16-byte boundary.
template <uint32_t N, bool Streamed>
__attribute__((target("ssse3"))) void DecodeShuffledRows(const uint8_t* bytes, uint32_t rows,
                                                         uint32_t rowSize, uint32_t n,
                                                         const LogDataRowTable::LoadTarget& to)
{
    const FourCellMasks masks = MakeFourCellMasks();
    const uint32_t cells = N != 0 ? N : n;
    const uint32_t grouped = cells / 4 * 4;
    const LogDataRowTable::LoadTarget at = to;
    float* values = at.values;
    uint8_t* statuses = at.statuses;
    for (uint32_t row = 0; row < rows; ++row, bytes += rowSize, values += cells, statuses += cells) {
        DecodeTime(bytes, at.seconds + row, at.fractions + row);
        const uint8_t* cell = bytes + kTimeSize;
        for (uint32_t c = 0; c < grouped; c += 4) {
            DecodeFourCells<Streamed>(cell + c * kCellSize, masks, values + c, statuses + c);
        }
        DecodeCells(cell + grouped * kCellSize, cells - grouped, values + grouped, statuses + grouped);
    }
    if constexpr (Streamed) {
        _mm_sfence(); // the streamed stores before whatever the thread does next
    }
}

bool HasByteShuffles()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif

template <uint32_t N>
void DecodeRowsOf(const uint8_t* bytes, uint32_t rows, uint32_t rowSize, uint32_t n,
                  const LogDataRowTable::LoadTarget& to, bool pastCaches)
{
#ifdef VELMORA_SHUFFLED_ROW_DECODE
    if ((N == 0 || N >= 4) && HasByteShuffles()) {
        if constexpr (N == 0 || N % 4 == 0) {
            if (pastCaches && n % 4 == 0 && reinterpret_cast<uintptr_t>(to.values) % 16 == 0) {
                return DecodeShuffledRows<N, true>(bytes, rows, rowSize, n, to);
            }
        }
        return DecodeShuffledRows<N, false>(bytes, rows, rowSize, n, to);
    }
#else
    (void)pastCaches;
#endif
    DecodePlainRows<N>(bytes, rows, rowSize, n, to);
}

} // namespace
} // namespace rowdecode

void DecodeLogRows(const uint8_t* bytes, uint32_t rows, uint32_t rowSize, uint32_t cells,
                   const LogDataRowTable::LoadTarget& to, bool pastCaches)
{
    using rowdecode::DecodeRowsOf;
    // The usual cell counts each get a decoder of their own, whose loops the compiler unrolls.
    switch (cells) {
    case 1:
        return DecodeRowsOf<1>(bytes, rows, rowSize, cells, to, pastCaches);
    case 2:
        return DecodeRowsOf<2>(bytes, rows, rowSize, cells, to, pastCaches);
    case 3:
        return DecodeRowsOf<3>(bytes, rows, rowSize, cells, to, pastCaches);
    case 4:
        return DecodeRowsOf<4>(bytes, rows, rowSize, cells, to, pastCaches);
    case 5:
        return DecodeRowsOf<5>(bytes, rows, rowSize, cells, to, pastCaches);
    case 6:
        return DecodeRowsOf<6>(bytes, rows, rowSize, cells, to, pastCaches);
    case 7:
        return DecodeRowsOf<7>(bytes, rows, rowSize, cells, to, pastCaches);
    case 8:
        return DecodeRowsOf<8>(bytes, rows, rowSize, cells, to, pastCaches);
    default:
        return DecodeRowsOf<0>(bytes, rows, rowSize, cells, to, pastCaches);
    }
}
