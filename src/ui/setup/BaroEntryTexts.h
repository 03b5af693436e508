#pragma once
// The number texts of the barometric and salinity entry dialogs.

#include <QString>

#include <cstdint>

// The text read as a number the way the user typed it (the user locale's decimal sign taken too); 0
// for an empty text or one that does not start with a number.
double BaroEntryNumber(const QString& text);
// "(<minimum> to <maximum> <unit abbreviation>)", the numbers in "%g" form.
QString BaroRangeText(double minimum, double maximum, uint16_t unitId);
