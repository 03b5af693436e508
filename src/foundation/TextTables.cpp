#include "foundation/TextTables.h"

const char16_t* GetTableTextBuffer(uint32_t id)
{
    return id < kFirstSystemTextId ? GetMessageStringBuffer(id) : GetSystemString(id);
}

CWideString GetTableText(uint32_t id)
{
    return CWideString(GetTableTextBuffer(id));
}
