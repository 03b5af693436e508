#pragma once
// English texts of the program's result codes, and the system's text of an errno code.

#include "foundation/CWideString.h"

#include <cstdint>

// The text of the code's row in the table; "Unknown Error" for a code without one. The text is
// static: the caller neither copies nor frees it.
const char16_t* GetErrorText(uint32_t code);

// The C library's message for an errno value in the user's language; null for a value the system has
// no message for.
CWideString GetSystemErrorText(int errorNumber);
