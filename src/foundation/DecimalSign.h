#pragma once
// The decimal sign of texts for people and the formatter of data files. The C library's numeric
// conventions stay "C" in every layer; GetCrtDecimalSeparator (CWideString.h) answers the selected
// language's sign, which FormatText writes in floating-point conversions and ToDouble reads besides ".".

#include "foundation/TextFormat.h"

// Set when the language is chosen; "." until then.
void SetCrtDecimalSeparator(char16_t sign);

// FormatText for data files (settings, graph and template files, recordings): the decimal sign is always
// ".", so a file reads back alike in every language.
std::u16string FormatDataText(std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::u16string FormatDataTextOf(std::u16string_view format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatDataText(format, std::span<const FormatArg>(list, sizeof...(Args)));
}
