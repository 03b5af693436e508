#pragma once
// Names that come from outside (log, site and connection names, phone numbers) go into paths only through
// this reduction: separators, ":", control and other characters a file name may not hold become "_",
// and a name of only dots or an empty name becomes "_". The result never contains "/" or "..".

#include "foundation/CWideString.h"

CWideString MakeSafeFileName(const CWideString& name);
