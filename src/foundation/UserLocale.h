#pragma once
// What the program takes from the user's locale. Read once from the process environment (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG); a part that cannot be read keeps its default, and the "C"/"POSIX"
// locale keeps the defaults for its date and time patterns. Tests install their own values.
//
// Date and time patterns use the tokens of the Windows locale formats: d dd ddd dddd,
// M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt, and 'quoted' literal text.

#include <array>
#include <memory>
#include <string>
#include <string_view>

struct UserLocaleInfo
{
    // The defaults: the program's built-in locale (English, United States).
    UserLocaleInfo();

    std::u16string decimalSeparator;
    std::u16string listSeparator;
    std::u16string thousandSeparator;
    std::u16string nativeDigits;
    std::u16string shortDatePattern;
    std::u16string timePattern;
    std::u16string amDesignator;
    std::u16string pmDesignator;
    std::array<std::u16string, 12> monthNames;
    std::array<std::u16string, 12> abbreviatedMonthNames;
    std::array<std::u16string, 7> dayNames; // Sunday first
    std::array<std::u16string, 7> abbreviatedDayNames;
};

// The current values; a snapshot that a later SetUserLocale does not change.
std::shared_ptr<const UserLocaleInfo> GetUserLocale();
// Replaces the process-wide values (tests, and a locale chosen in the program).
void SetUserLocale(const UserLocaleInfo& info);

// First character of the user's decimal separator.
char16_t GetUserDecimalSeparator();

// The short date and time patterns that a desktop of the locale shows, from the C library's date and
// time formats (D_FMT, T_FMT) of the locale named ("de_DE.UTF-8"): numeric forms where the C library's are
// the long written ones (Japanese "2024/03/01" and "0:00:00", Chinese, Korean), and a four-digit year
// in every locale. An empty format gives an empty pattern.
struct DesktopTimePatterns
{
    std::u16string shortDate;
    std::u16string time;
};
DesktopTimePatterns DesktopTimePatternsOf(std::string_view localeName, const std::string& dateFormat,
                                          const std::string& timeFormat);

// A POSIX strftime pattern ("%d.%m.%Y") in the pattern tokens above ("dd.MM.yyyy").
std::u16string PatternFromStrftime(const std::string& pattern);
