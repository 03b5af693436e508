#pragma once
// The decode of a full load: data-block rows (a big-endian time of six bytes, then per cell a
// big-endian float and a status byte) into the arrays of a row table.

#include "logfile/LogDataRowTable.h"

#include <cstdint>

// Rows of cells cells each, rowSize bytes apart (at least 6 + 5 cells), from bytes into the target;
// reads no byte outside the rows' cells and times. Where the processor has byte shuffles (SSSE3),
// four cells at a time are swapped in one register. pastCaches: the table is far larger than the
// caches, so its values and statuses go straight to memory where the cell count allows (a multiple of
// four) instead of pushing the rows still to decode out of the cache.
void DecodeLogRows(const uint8_t* bytes, uint32_t rows, uint32_t rowSize, uint32_t cells,
                   const LogDataRowTable::LoadTarget& to, bool pastCaches);
