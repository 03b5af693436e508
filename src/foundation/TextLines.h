#pragma once
// Line readers of text files that the caller opened. A line ends at LF (consumed) or at the end of the
// file; every CR is dropped.

#include "foundation/CWideString.h"

#include <cstdio>

// UTF-16LE units from a binary stream placed after the byte-order mark. Null for an empty line; an
// empty (not null) text for a null stream.
CWideString ReadTextLineWide(std::FILE* stream);
// Narrow text: UTF-8, where a byte that is not part of valid UTF-8 is taken as Windows-1252 (files
// written on Windows). An empty text for an empty line or a null stream.
CWideString ReadTextLineAnsi(std::FILE* stream);
