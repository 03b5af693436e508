#pragma once
// One log file as the log viewer loaded it, shared read-only by the pane and its views: nothing writes
// it after loading, so the views hold the same snapshot instead of copies.

#include "foundation/SystemTypes.h"
#include "services/CMVeskServices.h"
#include "services/LogFileTables.h"

#include <memory>

// A cell whose status marks an internal sensor error (status 3, "ERR"): its value is no reading.
inline bool IsSensorErrorCell(const LogDataValue& cell)
{
    return (cell.status & 0xFFFF) == 3;
}

struct MyDataLoadedLog
{
    CTarnixLogFileColumnHeaderRecord headers;
    CTarnixLogFileDataRow rows;
    LogFileSummary_s summary;
    SYSTEMTIME firstRowTime{}; // UTC; stays at the previous log's time for a log without rows

    size_t MemoryBytes() const { return sizeof(*this) + headers.MemoryBytes() + rows.MemoryBytes(); }
};

using MyDataLogSnapshot = std::shared_ptr<const MyDataLoadedLog>;
