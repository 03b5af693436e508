#pragma once
// What the program takes from the user's locale. Read once from the process environment (LC_NUMERIC,
// LC_TIME, LANG); a part that cannot be read keeps its default. Tests install their own values.

#include <string>

struct UserLocaleInfo
{
    std::u16string decimalSeparator = u".";
    std::u16string listSeparator = u",";
};

UserLocaleInfo GetUserLocale();
// Replaces the process-wide values (tests, and a locale chosen in the program).
void SetUserLocale(const UserLocaleInfo& info);

// First character of the user's decimal separator.
char16_t GetUserDecimalSeparator();
