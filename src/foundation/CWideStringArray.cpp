/*
 * Cuts a text into tokens at one separator character and stores them in order, replacing what the
 * array held.
 */
#include "foundation/CWideStringArray.h"

uint32_t CWideStringArray::Split(const char16_t* text, char16_t separator)
{
    RemoveAll();
    if (!text || separator == 0) {
        return 0;
    }
    std::u16string token;
    auto flush = [&] {
        Add(token.empty() ? CWideString() : CWideString(std::u16string_view(token)));
        token.clear();
    };
    for (const char16_t* p = text; *p; ++p) {
        if (*p == separator) {
            flush();
        } else {
            token.push_back(*p);
        }
    }
    // With ';' as separator, "a;;b;" gives "a", null and "b".
    if (!token.empty()) {
        flush();
    }
    return GetCount();
}
