#pragma once
// Date and time texts in the user's locale (foundation/UserLocale.h) and in the program's own custom
// formats.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct UserLocaleInfo;

// Locale items that GetLocaleInfoString answers (the Windows LOCALE_ numbers).
inline constexpr uint32_t kLocaleListSeparator = 0x0C;
inline constexpr uint32_t kLocaleDecimalSeparator = 0x0E;
inline constexpr uint32_t kLocaleThousandSeparator = 0x0F;
inline constexpr uint32_t kLocaleNativeDigits = 0x13;
inline constexpr uint32_t kLocaleShortDate = 0x1F;
inline constexpr uint32_t kLocaleAmDesignator = 0x28;
inline constexpr uint32_t kLocalePmDesignator = 0x29;
inline constexpr uint32_t kLocaleDayName1 = 0x2A;         // Monday .. 0x30 Sunday
inline constexpr uint32_t kLocaleAbbrevDayName1 = 0x31;   // Monday .. 0x37 Sunday
inline constexpr uint32_t kLocaleMonthName1 = 0x38;       // January .. 0x43 December
inline constexpr uint32_t kLocaleAbbrevMonthName1 = 0x44; // January .. 0x4F December
inline constexpr uint32_t kLocaleTimeFormat = 0x1003;
// Flags that may be or-ed into an item; they change nothing here.
inline constexpr uint32_t kLocaleNoUserOverride = 0x80000000;
inline constexpr uint32_t kLocaleUseCpAcp = 0x40000000;

// The locale's short date of the time's date fields; null when they do not form a date.
CWideString FormatDateLocale(const SYSTEMTIME& time);
// The locale's time format of the time's clock fields; null when they are out of range.
CWideString FormatTimeLocale(const SYSTEMTIME& time);
// The user locale's short date (Date) or time (Time) pattern read once, with the names and designators
// of the user locale of the moment it is made: for callers that format many times.
class LocalePatternFormat
{
public:
    enum class Part
    {
        Date,
        Time
    };
    explicit LocalePatternFormat(Part part);
    // The text appended to out; false, with nothing appended, when the time's fields do not form a date
    // (Date) or a clock (Time).
    bool Append(std::u16string& out, const SYSTEMTIME& time) const;

private:
    struct Piece
    {
        char16_t letter = 0; // 0: literal text
        size_t run = 0;
        std::u16string literal;
    };
    Part m_part;
    std::vector<Piece> m_pieces;
    std::shared_ptr<const UserLocaleInfo> m_locale;
};

// FormatDateLocale, a blank, FormatTimeLocale.
CWideString FormatDateTimeLocale(const SYSTEMTIME& time);

// The text of a locale item. An item the locale leaves empty gives the built-in default for it (never
// an error text: separators feed exported files); an item not listed above gives an empty text.
CWideString GetLocaleInfoString(uint32_t item);
CWideString GetLocaleInfoText(uint32_t item);

// The time rendered with the program's own format tokens (yyyy YYYY yy YY, MMMM MMM MM M, DD dd D d,
// ms, HH H hh h, mm m, ss s, tt), replaced wherever they occur: there is no quoting. Each group takes
// only its first token present (yyyy before YYYY before yy ...). A 12-hour format without "tt" gets
// the AM/PM designator appended. Month names and designators are the user locale's. Null for a null format.
CWideString FormatDateCustom(const char16_t* format, const SYSTEMTIME& time);
// The same text appended to out (nothing for a null format), for callers that format many times.
void AppendDateCustom(std::u16string& out, const char16_t* format, const SYSTEMTIME& time);

// A custom format as FormatDateCustom reads it, compiled once, with the month names and designators of
// the user locale of the moment it is made: for callers that format many times with one format.
class CustomDateFormat
{
public:
    explicit CustomDateFormat(std::u16string_view format);
    void Append(std::u16string& out, const SYSTEMTIME& time) const;
    // True when the text follows only from the year, month and day.
    bool ReadsOnlyTheDate() const;
    // True when the text follows only from the hour, minute, second and millisecond.
    bool ReadsOnlyTheClock() const;

private:
    std::u16string m_compiled;
    std::shared_ptr<const UserLocaleInfo> m_locale;
};
