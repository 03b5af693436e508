#pragma once
// The columns a text takes in a monospace face: one per character, two for the wide characters of
// Chinese, Japanese and Korean (East Asian Wide and Fullwidth), so that padded text lines up in a face
// whose ideographs are twice as wide as its Latin letters.

#include <cstddef>
#include <string_view>

// Columns of one code point: 2 wide, 1 otherwise.
unsigned TextColumnsOf(char32_t codePoint);
// Columns of a UTF-16 text (an unpaired surrogate takes one).
size_t TextColumns(std::u16string_view text);
// The longest start of the text that takes at most the columns given (in UTF-16 units).
size_t PrefixWithinColumns(std::u16string_view text, size_t columns);
