#pragma once
// One log file as the log viewer loaded it, shared read-only by the pane and its views: nothing writes
// it after loading, so the views hold the same snapshot instead of copies.

#include "foundation/SystemTypes.h"
#include "services/CMVeskServices.h"
#include "services/LogFileTables.h"

#include <memory>

struct MyDataLoadedLog
{
    CTarnixLogFileColumnHeaderRecord headers;
    CTarnixLogFileDataRow rows;
    LogFileSummary_s summary;
    SYSTEMTIME firstRowTime{}; // UTC; stays at the previous log's time for a log without rows

    size_t MemoryBytes() const { return sizeof(*this) + headers.MemoryBytes() + rows.MemoryBytes(); }
};

using MyDataLogSnapshot = std::shared_ptr<const MyDataLoadedLog>;
