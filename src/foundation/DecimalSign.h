#pragma once
// The decimal sign of texts for people and the formatter of data files. The C library's numeric
// conventions stay "C" in every layer; GetCrtDecimalSeparator (CWideString.h) answers the selected
// language's sign, which FormatText writes in floating-point conversions and ToDouble reads besides ".".

#include "foundation/TextFormat.h"

#include <optional>
#include <string_view>

// Set when the language is chosen; "." until then.
void SetCrtDecimalSeparator(char16_t sign);

// While it lives, the texts this thread formats and reads take this sign instead of the language's
// (a CSV export whose delimiter is the language's sign writes its numbers with "."). Other threads
// keep the language's sign; scopes nest.
class ScopedThreadDecimalSign
{
public:
    explicit ScopedThreadDecimalSign(char16_t sign);
    ~ScopedThreadDecimalSign();
    ScopedThreadDecimalSign(const ScopedThreadDecimalSign&) = delete;
    ScopedThreadDecimalSign& operator=(const ScopedThreadDecimalSign&) = delete;

private:
    char16_t m_previous;
};

// FormatText for data files (settings, graph and template files, recordings): the decimal sign is always
// ".", so a file reads back alike in every language.
std::u16string FormatDataText(std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::u16string FormatDataTextOf(std::u16string_view format, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return FormatDataText(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Reads a number a person typed. The selected language's decimal sign and "." both stand for the decimal
// sign; a group separator never does. Blanks around the number are allowed; anything else makes the whole
// text refused (nullopt), never read up to the first unknown character: an optional sign, digits with at
// most one decimal sign, an optional exponent ("e" or "E", an optional sign, digits); a value beyond the
// double's range reads as an infinity of its sign. Digits are "0" to "9" and the full-width digits of an
// East Asian input method ("７５" is 75); other digits of other scripts are refused.
std::optional<double> ReadTypedNumber(std::u16string_view text);
// ReadTypedNumber for a single-precision field: nullopt as well for a value beyond the float's range.
std::optional<float> ReadTypedFloat(std::u16string_view text);

// A table text that writes its numbers with "." (a range such as "(0.5 - 2.0)"), each point between two
// digits in the selected language's sign, so that it stands beside the window's numbers in one sign.
std::u16string WithLanguageDecimalSign(std::u16string_view text);
