#include "foundation/TextColumns.h"

#include "platform/Utf8.h"

namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// The East Asian Wide and Fullwidth blocks that the program's texts use.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},   // Hangul Jamo initials
    {0x2E80, 0x303E},   // CJK radicals, Kangxi, ideographic description, CJK symbols and punctuation
    {0x3041, 0x33FF},   // Hiragana, Katakana, Bopomofo, Hangul compatibility, Kanbun, CJK compatibility
    {0x3400, 0x4DBF},   // CJK extension A
    {0x4E00, 0x9FFF},   // CJK unified ideographs
    {0xA000, 0xA4CF},   // Yi
    {0xAC00, 0xD7A3},   // Hangul syllables
    {0xF900, 0xFAFF},   // CJK compatibility ideographs
    {0xFE30, 0xFE4F},   // CJK compatibility forms
    {0xFF00, 0xFF60},   // fullwidth forms
    {0xFFE0, 0xFFE6},   // fullwidth signs
    {0x20000, 0x3FFFD}, // CJK extensions B and later
};

} // namespace

unsigned TextColumnsOf(char32_t codePoint)
{
    if (codePoint < kWideRanges[0].first) {
        return 1;
    }
    for (const Range& range : kWideRanges) {
        if (codePoint >= range.first && codePoint <= range.last) {
            return 2;
        }
    }
    return 1;
}

size_t PrefixWithinColumns(std::u16string_view text, size_t columns)
{
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i;
        char32_t c = 0;
        const unsigned width = platform::DecodeUtf16(text, next, c) ? TextColumnsOf(c) : 1;
        if (used + width > columns) {
            break;
        }
        used += width;
        i = next;
    }
    return i;
}

size_t TextColumns(std::u16string_view text)
{
    size_t columns = 0;
    for (size_t i = 0; i < text.size();) {
        // Below the first wide character, one unit is one character of one column.
        if (text[i] < kWideRanges[0].first) {
            ++columns;
            ++i;
            continue;
        }
        char32_t c = 0;
        columns += platform::DecodeUtf16(text, i, c) ? TextColumnsOf(c) : 1;
    }
    return columns;
}
