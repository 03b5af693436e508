#pragma once
// How texts compare ignoring case: each UTF-16 unit folded by the C library's towlower. The comparisons
// of the core string (CWideString::CompareNoCase) and the sets keyed by folded names use this one rule,
// so two texts compare equal ignoring case exactly when their folded forms are equal.

#include <string>
#include <string_view>

char16_t FoldCase(char16_t c);
std::u16string FoldedCase(std::u16string_view text);
