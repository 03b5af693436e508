#pragma once
// The number texts of the barometric and salinity entry dialogs.

#include <QString>

#include <cstdint>
#include <optional>

// The text read as a typed number (ReadTypedNumber); none for a text that is not wholly a number
// ("-", "." or empty are no 0).
std::optional<double> BaroEntryNumber(const QString& text);
// "(<minimum> to <maximum> <unit abbreviation>)", the numbers in "%g" form with the language's sign.
QString BaroRangeText(double minimum, double maximum, uint16_t unitId);
