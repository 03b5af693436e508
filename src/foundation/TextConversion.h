#pragma once
// UTF-8 <-> UTF-16 at the edge between core strings and the system (paths, system calls, narrow files).
// The process code page of the narrow conversions is UTF-8; malformed input becomes U+FFFD.

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// Length of a zero-terminated UTF-16 text; 0 for null.
size_t WideLength(const char16_t* text);
