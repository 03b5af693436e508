#pragma once
// One-line appends to text files (export lines).

#include "foundation/CWideString.h"

// Appends the line and CR LF to the file (made when missing) in UTF-8, as the CSV export writes;
// 1 when written, 0 (nothing written) when the file cannot be opened or written.
int AppendTextLineToFile(const CWideString& path, const CWideString& line);
