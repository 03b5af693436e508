/*
 * Forwards both conversions to the platform layer and measures zero-terminated text, counting a
 * null pointer as length zero.
 */
#include "foundation/TextConversion.h"

#include "platform/Utf8.h"

std::u16string Utf8ToUtf16(std::string_view text)
{
    return platform::Utf8ToUtf16(text);
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    return platform::Utf16ToUtf8(text);
}

size_t WideLength(const char16_t* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}
