#pragma once
// The texts of a reading's value in the Home views.

#include <QString>

#include <cstdint>

// The value with that many decimals (the format "%%.%df" filled in with the digits).
QString FormatValueWithDigits(double value, uint16_t digits);
// The text of a record whose read failed.
inline constexpr char16_t kFailedReadingText[] = u"????";
