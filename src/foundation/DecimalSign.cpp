/*
 * Reads numbers as people type them and shows numbers with the decimal sign of the language.
 * ReadTypedNumber checks the text itself while building an ASCII copy, so strtod sees only a
 * complete, well-formed number. ReadTypedFloat narrows that result, and WithLanguageDecimalSign
 * works the other way, on text meant for display.
 */
#include "foundation/DecimalSign.h"

#include "foundation/CWideString.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool IsBlankAroundNumber(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u00A0';
}

// An ASCII digit, or the full-width digit an East Asian input method types; its ASCII form, else 0.
char TypedDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return static_cast<char>(c);
    }
    if (c >= u'\uFF10' && c <= u'\uFF19') {
        return static_cast<char>('0' + (c - u'\uFF10'));
    }
    return 0;
}

} // namespace

std::optional<double> ReadTypedNumber(std::u16string_view text)
{
    while (!text.empty() && IsBlankAroundNumber(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlankAroundNumber(text.back())) {
        text.remove_suffix(1);
    }
    const char16_t sign = GetCrtDecimalSeparator();
    // Checked here character by character, then handed to the C library (LC_NUMERIC stays "C") with ".".
    std::string plain;
    size_t i = 0;
    auto takeSign = [&] {
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            plain += static_cast<char>(text[i++]);
        }
    };
    auto takeDigits = [&] {
        const size_t start = i;
        for (; i < text.size() && TypedDigit(text[i]) != 0; ++i) {
            plain += TypedDigit(text[i]);
        }
        return i - start;
    };
    takeSign();
    size_t digits = takeDigits();
    if (i < text.size() && (text[i] == u'.' || text[i] == sign)) {
        plain += '.';
        ++i;
        digits += takeDigits();
    }
    // Digits on one side of the decimal sign are enough: ".5" and "5." pass, while "." or a lone
    // minus does not.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        plain += 'e';
        ++i;
        takeSign();
        if (takeDigits() == 0) {
            return std::nullopt;
        }
    }
    // Leftover characters reject the whole text: with ',' as the sign, "1.234,5" is read up to the
    // comma and then refused.
    if (i != text.size()) {
        return std::nullopt;
    }
    // A well-formed number too large for a double reads as an infinity, beyond every range.
    return std::strtod(plain.c_str(), nullptr);
}

std::optional<float> ReadTypedFloat(std::u16string_view text)
{
    const std::optional<double> value = ReadTypedNumber(text);
    // Catches the infinity from ReadTypedNumber as well as finite values such as 1e39, so the cast
    // stays in range.
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

std::u16string WithLanguageDecimalSign(std::u16string_view text)
{
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::u16string shown(text);
    const char16_t sign = GetCrtDecimalSeparator();
    // Only a dot between two ASCII digits changes, so the first and last characters are skipped:
    // with ',' as the sign, "1.5 mm." becomes "1,5 mm.".
    for (size_t i = 1; i + 1 < shown.size(); ++i) {
        if (shown[i] == u'.' && isDigit(shown[i - 1]) && isDigit(shown[i + 1])) {
            shown[i] = sign;
        }
    }
    return shown;
}
