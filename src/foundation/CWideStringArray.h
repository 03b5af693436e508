#pragma once

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

class CWideStringArray : public CDynArray<CWideString>
{
public:
    // Empties the array, then splits text at separator: every separator ends a token (an empty one is
    // kept as a null string); a last token is kept only when not empty. Returns the element count.
    uint32_t Split(const char16_t* text, char16_t separator);
};
