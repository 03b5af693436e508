#pragma once
// Any text of the built-in tables by id: ids below 10000 are messages, the others system texts.

#include "foundation/CWideString.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"

#include <cstdint>

inline constexpr uint32_t kFirstSystemTextId = 10000;

// Never null; empty for an id that neither table holds. Valid until the table is selected again.
const char16_t* GetTableTextBuffer(uint32_t id);
// A copy of the same text.
CWideString GetTableText(uint32_t id);
