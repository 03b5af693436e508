#pragma once
// The site a ".vml" log names, read without loading its data rows.
#include "foundation/CWideString.h"

#include <cstdint>

// 0 and the name (empty when the log names none), else the log reader's code.
uint32_t ReadLogFileSiteName(const CWideString& path, CWideString& siteName);

// Why a ".vml" file cannot be read as a log, in the language, from the log reader's code: cut short,
// not a log, not to be opened, or damaged.
CWideString UnreadableLogReason(uint32_t readResult);
