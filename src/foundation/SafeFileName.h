#pragma once
// Names that come from outside (log, site and connection names, phone numbers) go into paths only through
// this reduction: separators, ":", control and other characters a file name may not hold become "_",
// and a name of only dots or an empty name becomes "_". The result never contains "/" or "..".
// A file name holds at most kMaxFileNameBytes bytes (UTF-8) on the file systems we write; the result is
// cut at a character boundary so that it leaves room for what the caller adds (a time stamp, an
// extension).

#include "foundation/CWideString.h"

#include <cstddef>

inline constexpr size_t kMaxFileNameBytes = 255;

CWideString MakeSafeFileName(const CWideString& name, size_t roomForSuffix = 0);
