#pragma once
// Message texts by id for the stored-data classes and the utilities above them.

#include "foundation/CWideString.h"

#include <cstdint>

// The text of a message id in the selected language. An id the table lacks shows one plain box
// ("Unable to load string from string table.") and gives an empty text, so the caller goes on.
CWideString LookupMessageText(uint32_t id);
// The name every caller uses; the same as LookupMessageText.
CWideString LoadMessageText(uint32_t id);
