#pragma once
// The display format of a date-time picker in the user's locale.

#include <QString>

class QDateTimeEdit;

// The user locale's short date, a blank, the hour (12- or 24-hour as the locale's time has it), the
// locale's time separator, the minutes and, for a 12-hour locale, the AM/PM mark; in Qt's format tokens.
QString PickerLocaleDateTimeFormat();
void SetPickerLocaleDateTimeFormat(QDateTimeEdit* picker);
// The user locale's short date alone, and its time alone (seconds and the AM/PM mark as it has them): a
// date or a time picker then shows what the texts of the same window show.
QString PickerLocaleDateFormat();
QString PickerLocaleTimeFormat();
