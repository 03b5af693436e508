#pragma once
// The rows of a full load: read from the data block piece by piece and decoded into a row table sized
// for them (LogDataRowTable::SizeForLoad).

#include "logfile/LogDataRowTable.h"

#include <cstdint>

class LogFileReader;

// Rows 0 to rows - 1, rowSize bytes each from data position firstRow on, with cells cells each, into
// the table's rows of the same numbers. kResultOk; kOutOfMemory when no piece memory can be had; or
// the code of the first failed read (its system error in reader.GetLastOsError()), the table's rows
// then partly written. A large block is shared by two threads, the second of which ends before this
// returns.
uint32_t LoadLogRows(LogFileReader& reader, uint64_t firstRow, uint32_t rows, uint32_t rowSize,
                     uint32_t cells, LogDataRowTable& table);
