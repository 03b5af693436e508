#pragma once
// The display format of a date-time picker in the user's locale.

#include <QString>

class QDateTimeEdit;

// The user locale's short date, a blank, the hour (12- or 24-hour as the locale's time has it), the
// locale's time separator, the minutes and, for a 12-hour locale, the AM/PM mark; in Qt's format tokens.
QString PickerLocaleDateTimeFormat();
void SetPickerLocaleDateTimeFormat(QDateTimeEdit* picker);
