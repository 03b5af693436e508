#pragma once
// The error log "ErrorLog.txt" in the log folder (GetLogFolder): one UTF-8 line per entry,
// "<UTC date> <UTC time>: <text>", date and time in the user locale's formats. Any thread may append;
// entries never interleave. Writing never reports failure: an entry that cannot be written is lost.

#include "foundation/CWideString.h"

// Nothing for a null text.
void AppendErrorLog(const char16_t* text);
void AppendErrorLog(const CWideString& text);

// The full path of the error log.
CWideString GetErrorLogPath();
