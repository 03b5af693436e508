/*
 * Formats in two passes: 2 digits first give "%.2f", which turns 3.14159 into "3.14".
 */
#include "ui/home/HomeValueText.h"

#include "foundation/TextFormat.h"

QString FormatValueWithDigits(double value, uint16_t digits)
{
    const std::u16string format = FormatTextOf(u"%%.%df", static_cast<unsigned>(digits));
    return QString::fromStdU16String(FormatTextOf(format, value));
}
