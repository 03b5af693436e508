#pragma once
// What the program takes from the user's locale. Read once from the process environment (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG); a part that cannot be read keeps its default, and the "C"/"POSIX"
// locale keeps the defaults for its date and time patterns. Tests install their own values.
//
// Date and time patterns use the tokens of the original platform's locale formats: d dd ddd dddd,
// M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, and 'quoted' literal text.

#include <array>
#include <string>

struct UserLocaleInfo
{
    std::u16string decimalSeparator = u".";
    std::u16string listSeparator = u",";
    std::u16string thousandSeparator = u",";
    std::u16string nativeDigits = u"0123456789";
    std::u16string shortDatePattern = u"M/d/yyyy";
    std::u16string timePattern = u"h:mm:ss tt";
    std::u16string amDesignator = u"AM";
    std::u16string pmDesignator = u"PM";
    std::array<std::u16string, 12> monthNames = {u"January",   u"February", u"March",    u"April",
                                                 u"May",       u"June",     u"July",     u"August",
                                                 u"September", u"October",  u"November", u"December"};
    std::array<std::u16string, 12> abbreviatedMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    // Sunday first.
    std::array<std::u16string, 7> dayNames = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                              u"Thursday", u"Friday", u"Saturday"};
    std::array<std::u16string, 7> abbreviatedDayNames = {u"Sun", u"Mon", u"Tue", u"Wed",
                                                         u"Thu", u"Fri", u"Sat"};
};

UserLocaleInfo GetUserLocale();
// Replaces the process-wide values (tests, and a locale chosen in the program).
void SetUserLocale(const UserLocaleInfo& info);

// First character of the user's decimal separator.
char16_t GetUserDecimalSeparator();

// A POSIX strftime pattern ("%d.%m.%Y") in the pattern tokens above ("dd.MM.yyyy").
std::u16string PatternFromStrftime(const std::string& pattern);
