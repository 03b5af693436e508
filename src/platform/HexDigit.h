#pragma once
// Hexadecimal digits of either case, for every text the program reads numbers from.

#include <cstddef>
#include <cstdint>

namespace platform {

// The value of one digit; -1 for any other character.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9') {
        return static_cast<int>(c - U'0');
    }
    if (c >= U'a' && c <= U'f') {
        return static_cast<int>(c - U'a') + 10;
    }
    if (c >= U'A' && c <= U'F') {
        return static_cast<int>(c - U'A') + 10;
    }
    return -1;
}

// Exactly `digits` digits at `text` (at most eight), most significant first; false at the first
// character that is no digit (a terminator included), with `value` unchanged.
template <typename Char> constexpr bool ParseHexDigits(const Char* text, size_t digits, uint32_t& value)
{
    uint32_t result = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int digit = HexDigitValue(static_cast<char32_t>(text[i]));
        if (digit < 0) {
            return false;
        }
        result = (result << 4) | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

} // namespace platform
