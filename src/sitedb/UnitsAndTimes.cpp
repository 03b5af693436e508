/*
 * Converts lengths, elapsed times and pressures through constant tables, and turns times, numbers
 * and lists into text or back. For dates and times, GetDateTimePattern picks the custom or the
 * locale pattern and the formatters check it again. A SYSTEMTIME then goes to FormatDateCustom, a
 * COleDateTime through PatternToFormatCodes and FormatOleDateTimeCodes; with custom formats off or
 * a pattern that fails, the locale formatters take over. The custom-format and ignore-DST settings
 * are asked for at each use, while the sync tolerance and the user's decimal separator are kept
 * after their first read.
 */
#include "sitedb/UnitsAndTimes.h"

#include "foundation/CGuid.h"
#include "foundation/CRegistryKey.h"
#include "foundation/DecimalSign.h"
#include "foundation/CalendarTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/SystemSettings.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TimeZone.h"
#include "foundation/UserLocale.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/MessageTexts.h"

#include <array>
#include <optional>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// ---- units ------------------------------------------------------------------------------------------

constexpr uint16_t kFirstLengthUnit = 33; // mm
constexpr uint16_t kKilometres = 36;
constexpr uint16_t kLastLengthUnit = 38;  // ft

// Row = from, column = to, over mm cm m km in ft; the factors stay in the form users' files were made with.
constexpr double kLengthFactors[6][6] = {
    {1.0, 0.1, 0.001, 1e-6, 0.0393701, 0.0032808},
    {10.0, 1.0, 0.01, 1e-5, 0.3937008, 0.0328084},
    {1000.0, 100.0, 1.0, 0.001, 39.370079, 3.2808399},
    {0.0, 0.0, 0.0, 1.0, 0.0, 0.0}, // km: not a source
    {25.3999996, 2.54, 0.0254, 2.54e-5, 1.0, 0.0833333},
    {304.7999878, 30.4799995, 0.3048, 0.0003048, 12.0, 1.0},
};

// Unit ids from 0 to this value index both tables below, so a new unit needs an entry in each.
constexpr uint16_t kLastElapsedUnit = 4;
constexpr double kMillisecondsPerElapsedUnit[] = {1.0, 1000.0, 60000.0, 3600000.0, 86400000.0};
constexpr uint32_t kElapsedUnitNameIds[] = {10141, 10140, 10138, 10135, 10133}; // ms secs mins hr day
constexpr uint32_t kElapsedTimeTextId = 781;

struct PressureToPsi
{
    uint16_t unit;
    double perPsi; // reading units in one PSI
};

constexpr PressureToPsi kPressureToPsi[] = {
    {18, 6894.757},             // Pa
    {19, 6.89475679397583},     // kPa
    {20, 0.06894756853580475},  // Bar
    {21, 68.94757080078125},    // mBar
    {22, 51.71492004394531},    // mmHg
    {23, 2.0360209941864014},   // inHg
    {24, 70.30696105957031},    // cmH2O
    {25, 27.679899215698242},   // inH2O
    {26, 51.71492004394531},    // Torr: one mmHg
    {27, 1.0 / 14.69595},       // atm
};

// Height of a column of specific gravity 1 that exerts one PSI. A denser liquid needs less height
// for the same pressure, hence the division by the gravity where this is used.
constexpr double kMetresOfWaterPerPsi = 0.70307;

struct LengthFromMetres
{
    uint16_t unit;
    double factor;
};

constexpr LengthFromMetres kHeightUnits[] = {{33, 1000.0}, {34, 100.0}, {37, 39.37008}, {38, 3.28084}};

// ---- patterns ---------------------------------------------------------------------------------------

constexpr std::u16string_view kPatternSeparators = u" :-./,";

// Exact is for letters whose case carries meaning: M is a month and m a minute, H a 24-hour and h
// a 12-hour clock. Any is for tokens that mean the same in both cases.
enum class TokenCase { Any, Exact };

struct PatternToken
{
    std::u16string_view text;
    TokenCase match;
};

// Patterns are split at separators and compared as whole tokens, so the order of these rows does
// not matter.
constexpr PatternToken kDateTokens[] = {
    {u"YYYY", TokenCase::Any}, {u"YY", TokenCase::Any},   {u"MMMM", TokenCase::Exact},
    {u"MMM", TokenCase::Exact}, {u"MM", TokenCase::Exact}, {u"M", TokenCase::Exact},
    {u"DD", TokenCase::Any},   {u"D", TokenCase::Any},
};

constexpr PatternToken kTimeTokens[] = {
    {u"HH", TokenCase::Exact}, {u"H", TokenCase::Exact}, {u"hh", TokenCase::Exact}, {u"h", TokenCase::Exact},
    {u"mm", TokenCase::Exact}, {u"m", TokenCase::Exact}, {u"ss", TokenCase::Any},   {u"s", TokenCase::Any},
    {u"ms", TokenCase::Any},
};

// Changes only a to z, which is enough for the tokens compared here and does not depend on the
// locale.
char16_t AsciiUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// Accepts a pattern when each piece between separators is a listed token and there is at least
// one. "DD/MM/YYYY" passes as a date; "DDMM" fails because it is one unknown piece, and a pattern
// that is empty or holds separators alone fails for want of a token.
template <size_t N>
bool IsValidPattern(const CWideString& pattern, const PatternToken (&accepted)[N])
{
    std::u16string_view text = pattern.View();
    bool anyToken = false;
    size_t start = 0;
    // The start may equal the size, which gives one empty last piece after a trailing separator;
    // the next step goes past the end and stops the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of(kPatternSeparators, start);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        std::u16string_view token = text.substr(start, end - start);
        if (!token.empty()) {
            bool known = false;
            for (const PatternToken& t : accepted) {
                known = known || (t.match == TokenCase::Exact ? token == t.text : EqualsIgnoringCase(token, t.text));
            }
            if (!known) {
                return false;
            }
            anyToken = true;
        }
        start = end + 1;
    }
    return anyToken;
}

// Replaces every occurrence of the first form of the group that the text holds; true when one did.
bool ReplaceFirstFound(std::u16string& text, std::initializer_list<std::u16string_view> forms,
                       std::u16string_view replacement)
{
    for (std::u16string_view form : forms) {
        if (text.find(form) == std::u16string::npos) {
            continue;
        }
        // The search goes on behind the inserted text, since a replacement may contain the form it
        // replaces, as "%#d" contains "d", and would otherwise be matched without end.
        for (size_t at = text.find(form); at != std::u16string::npos; at = text.find(form, at + replacement.size())) {
            text.replace(at, form.size(), replacement);
        }
        return true;
    }
    return false;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// A locale pattern read into 16 characters, as stored settings expect: a longer one is lost.
std::u16string BoundedLocalePattern(const std::u16string& pattern)
{
    // 15 characters still pass; 16 give an empty pattern.
    return pattern.size() < 16 ? pattern : std::u16string();
}

bool CustomPatternsOn()
{
    return GetUseCustomDateFormat();
}

// Only the last two digits are kept. 7 gives "07", or "7" without the leading zero; 12 gives "12"
// either way.
std::u16string TwoDigits(int value, bool leadingZero)
{
    std::u16string text;
    if (value >= 10 || leadingZero) {
        text.push_back(static_cast<char16_t>(u'0' + (value / 10) % 10));
    }
    text.push_back(static_cast<char16_t>(u'0' + value % 10));
    return text;
}

// Fixed English names, so the trace stamps do not change with the user's locale.
constexpr std::array<std::u16string_view, 12> kEnglishMonthAbbreviations = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

} // namespace

// Equal units succeed before any range check, even if they are not length units. Otherwise the
// result is 0 and the value stays unchanged for an id outside 33 to 38 or for kilometres as the
// source. Example: 2 m to ft (35 to 38) uses row 2, column 5, so 2 * 3.2808399 gives 6.5616798.
int ConvertLengthUnits(double* value, uint16_t fromUnit, uint16_t toUnit)
{
    if (fromUnit == toUnit) {
        return 1;
    }
    if (fromUnit < kFirstLengthUnit || fromUnit > kLastLengthUnit || fromUnit == kKilometres ||
        toUnit < kFirstLengthUnit || toUnit > kLastLengthUnit) {
        return 0;
    }
    *value *= kLengthFactors[fromUnit - kFirstLengthUnit][toUnit - kFirstLengthUnit];
    return 1;
}

// Goes by way of milliseconds: 90 minutes to hours (2 to 3) is 90 * 60000 / 3600000 = 1.5. An
// unknown unit leaves the value as it is, and the result is 1 in that case too.
int ConvertElapsedTimeUnits(double* value, uint16_t fromUnit, uint16_t toUnit)
{
    if (fromUnit != toUnit && fromUnit <= kLastElapsedUnit && toUnit <= kLastElapsedUnit) {
        *value = *value * kMillisecondsPerElapsedUnit[fromUnit] / kMillisecondsPerElapsedUnit[toUnit];
    }
    return 1;
}

CWideString FormatElapsedTimeAxisTitle(uint16_t unit)
{
    const char16_t* unitName = unit <= kLastElapsedUnit ? GetSystemString(kElapsedUnitNameIds[unit]) : u"";
    return CWideString(u"%s ( %s )", LoadMessageText(kElapsedTimeTextId), unitName);
}

// 100 kPa gives 100 / 6.89475679397583, about 14.5. A unit without a row is returned unchanged,
// which means it is taken as PSI already.
float ConvertPressureToPsi(float pressure, uint16_t pressureUnit)
{
    for (const PressureToPsi& row : kPressureToPsi) {
        if (row.unit == pressureUnit) {
            return static_cast<float>(pressure / row.perPsi);
        }
    }
    return pressure;
}

// The pressure becomes PSI, then metres of liquid, then the wanted unit. For 10 PSI at gravity 1,
// that is 7.0307 m, or about 23.07 in unit 38. A length unit without a row in kHeightUnits gives
// metres.
float ComputeWaterHeightFromPressure(float pressure, uint16_t pressureUnit, float specificGravity,
                                     uint16_t lengthUnit)
{
    // A gravity of zero would otherwise be a divisor.
    if (specificGravity == 0.0f) {
        return 0.0f;
    }
    double metres = ConvertPressureToPsi(pressure, pressureUnit) * kMetresOfWaterPerPsi / specificGravity;
    for (const LengthFromMetres& row : kHeightUnits) {
        if (row.unit == lengthUnit) {
            return static_cast<float>(metres * row.factor);
        }
    }
    return static_cast<float>(metres);
}

SYSTEMTIME GetCurrentDisplayTime()
{
    return UtcToDisplayTime(FileTimeToSystemTimeValue(GetSystemTimeAsFileTime64()));
}

SYSTEMTIME GetEpochDisplayTime()
{
    return UtcToDisplayTime(UnixTimeToSystemTime(0));
}

// Reads the same ignore-DST setting as DisplayTimeToUtc; the two must keep doing so, or a time
// converted there and back would shift.
SYSTEMTIME UtcToDisplayTime(const SYSTEMTIME& utc)
{
    return UtcToLocalSystemTime(utc, GetIgnoreDST());
}

SYSTEMTIME DisplayTimeToUtc(const SYSTEMTIME& local)
{
    return LocalToUtcSystemTime(local, GetIgnoreDST());
}

uint64_t SystemTimeDifference(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return FileTimeDifferenceMs(SystemTimeToFileTime64(a), SystemTimeToFileTime64(b));
}

// The larger value is chosen first because the arithmetic is unsigned and a negative difference
// would wrap. File times count units of 100 ns, so 25000 units give 2 ms, with the rest dropped.
uint64_t FileTimeDifferenceMs(uint64_t a, uint64_t b)
{
    return (a > b ? a - b : b - a) / 10000;
}

uint32_t GetTimeSyncTolerance()
{
    // Read once per process: a value changed in the registry later takes effect only after a
    // restart. A missing key or value leaves 10.
    static const uint32_t tolerance = [] {
        uint32_t value = 10;
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\General Settings") == ERROR_SUCCESS) {
            uint32_t stored = 0;
            if (key.QueryDWORDValue(u"TimeSyncTolerance", stored) == ERROR_SUCCESS) {
                value = stored;
            }
        }
        return value;
    }();
    return tolerance;
}

bool IsValidCustomDatePattern(const CWideString& pattern)
{
    return IsValidPattern(pattern, kDateTokens);
}

bool IsValidCustomTimePattern(const CWideString& pattern)
{
    return IsValidPattern(pattern, kTimeTokens);
}

// Kind 1 gives the date pattern, 2 the time pattern, 3 both with a space between, and any other
// kind an empty text. Date and time are settled separately, so an invalid custom time does not
// discard a valid custom date.
CWideString GetDateTimePattern(int kind)
{
    CWideString date;
    CWideString time;
    if (CustomPatternsOn()) {
        date = GetCustomDateFormat();
        time = GetCustomTimeFormat();
    }
    std::shared_ptr<const UserLocaleInfo> locale = GetUserLocale();
    if (!CustomPatternsOn() || !IsValidCustomDatePattern(date)) {
        date = CWideString(std::u16string_view(BoundedLocalePattern(locale->shortDatePattern)));
    }
    if (!CustomPatternsOn() || !IsValidCustomTimePattern(time)) {
        std::u16string localeTime = BoundedLocalePattern(locale->timePattern);
        // Removes the am/pm letters but not the space before them: "h:mm tt" becomes "h:mm ".
        std::erase(localeTime, u't');
        time = CWideString(std::u16string_view(localeTime));
    }
    switch (kind) {
    case 1:
        return date;
    case 2:
        return time;
    case 3:
        return date + u" " + time;
    default:
        return {};
    }
}

// Rewrites a pattern into percent codes, where "#" means no leading zero. In each group the
// longest form is tried first, and a shorter one only if it was absent, so "MMMM" is not taken for
// four single months. "M/d/yyyy" becomes "%#m/%#d/%Y", and "h:mm" becomes "%#I:%M %p".
CWideString PatternToFormatCodes(const CWideString& pattern)
{
    // The month placeholders keep "M" out of the way of the minute tokens until those are replaced.
    constexpr std::u16string_view kMonth = u"\x01";
    constexpr std::u16string_view kMonthNoZero = u"\x02";
    std::u16string text(pattern.View());
    if (!ReplaceFirstFound(text, {u"yyyy", u"YYYY"}, u"%Y")) {
        ReplaceFirstFound(text, {u"yy", u"YY"}, u"%y");
    }
    if (!ReplaceFirstFound(text, {u"MMMM"}, u"%B") && !ReplaceFirstFound(text, {u"MMM"}, u"%b") &&
        !ReplaceFirstFound(text, {u"MM"}, kMonth)) {
        ReplaceFirstFound(text, {u"M"}, kMonthNoZero);
    }
    if (!ReplaceFirstFound(text, {u"DD", u"dd"}, u"%d")) {
        ReplaceFirstFound(text, {u"D", u"d"}, u"%#d");
    }
    if (!ReplaceFirstFound(text, {u"HH"}, u"%H") && !ReplaceFirstFound(text, {u"H"}, u"%#H")) {
        // Lower-case hours mean a 12-hour clock, which is ambiguous without a marker, so an am/pm
        // code is added at the end.
        if (ReplaceFirstFound(text, {u"hh"}, u"%I") || ReplaceFirstFound(text, {u"h"}, u"%#I")) {
            text += u" %p";
        }
    }
    if (!ReplaceFirstFound(text, {u"mm"}, u"%M")) {
        ReplaceFirstFound(text, {u"m"}, u"%#M");
    }
    // Safe only after the minute step: an earlier "%m" would have its own "m" taken for a minute
    // token.
    ReplaceAll(text, kMonth, u"%m");
    ReplaceAll(text, kMonthNoZero, u"%#m");
    if (!ReplaceFirstFound(text, {u"ss"}, u"%S")) {
        ReplaceFirstFound(text, {u"s"}, u"%#S");
    }
    return CWideString(std::u16string_view(text));
}

// Expands the codes that PatternToFormatCodes writes, with month names and am/pm texts from the
// user's locale. A time that cannot be converted gives an empty text. For the 5th of a month, "%d"
// writes "05" and "%#d" writes "5".
CWideString FormatOleDateTimeCodes(const COleDateTime& time, const CWideString& codes)
{
    SYSTEMTIME t;
    if (!time.GetAsSystemTime(t)) {
        return {};
    }
    std::shared_ptr<const UserLocaleInfo> locale = GetUserLocale();
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    std::u16string_view format = codes.View();
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no code after it and is copied as it stands.
        if (format[i] != u'%' || i + 1 >= format.size()) {
            out.push_back(format[i]);
            continue;
        }
        bool leadingZero = true;
        char16_t code = format[++i];
        if (code == u'#' && i + 1 < format.size()) {
            leadingZero = false;
            code = format[++i];
        }
        switch (code) {
        case u'Y':
            out += CWideString(u"%d", static_cast<int>(t.wYear)).View();
            break;
        case u'y':
            out += TwoDigits(t.wYear % 100, leadingZero);
            break;
        case u'B':
            out += locale->monthNames[(t.wMonth - 1) % 12];
            break;
        case u'b':
            out += locale->abbreviatedMonthNames[(t.wMonth - 1) % 12];
            break;
        case u'm':
            out += TwoDigits(t.wMonth, leadingZero);
            break;
        case u'd':
            out += TwoDigits(t.wDay, leadingZero);
            break;
        case u'H':
            out += TwoDigits(t.wHour, leadingZero);
            break;
        case u'I':
            out += TwoDigits(hour12, leadingZero);
            break;
        case u'M':
            out += TwoDigits(t.wMinute, leadingZero);
            break;
        case u'S':
            out += TwoDigits(t.wSecond, leadingZero);
            break;
        case u'p':
            out += t.wHour < 12 ? locale->amDesignator : locale->pmDesignator;
            break;
        default:
            out.push_back(code); // "%%" and anything unknown: the character itself
            break;
        }
    }
    return CWideString(std::u16string_view(out));
}

CWideString FormatSystemTimeWithPattern(const CWideString& pattern, const SYSTEMTIME& time)
{
    // The buffer may be null, so an empty literal takes its place.
    return FormatDateCustom(pattern.GetBuffer() ? pattern.GetBuffer() : u"", time);
}

CWideString FormatLocaleDate(const SYSTEMTIME& time)
{
    return FormatDateLocale(time);
}

CWideString FormatLocaleTime(const SYSTEMTIME& time)
{
    return FormatTimeLocale(time);
}

// The pattern is checked again because GetDateTimePattern may have replaced an invalid custom one
// with the locale's, which may be empty or use tokens not accepted here. The locale formatter is
// used then, and also when the caller does not allow custom formats.
CWideString FormatDateText(const SYSTEMTIME& time, bool dateOnly, bool allowCustom)
{
    CWideString date;
    CWideString pattern = GetDateTimePattern(1);
    if (allowCustom && CustomPatternsOn() && IsValidCustomDatePattern(pattern)) {
        date = FormatSystemTimeWithPattern(pattern, time);
    } else {
        date = FormatLocaleDate(time);
    }
    return dateOnly ? date : date + u" " + FormatTimeText(time, allowCustom);
}

CWideString FormatTimeText(const SYSTEMTIME& time, bool allowCustom)
{
    CWideString pattern = GetDateTimePattern(2);
    if (allowCustom && CustomPatternsOn() && IsValidCustomTimePattern(pattern)) {
        return FormatSystemTimeWithPattern(pattern, time);
    }
    return FormatLocaleTime(time);
}

// The COleDateTime counterpart of FormatDateText. A time that cannot be converted leaves the date
// part empty.
CWideString FormatDateTimeText(const COleDateTime& time, bool dateOnly, bool allowCustom)
{
    CWideString date;
    CWideString pattern = GetDateTimePattern(1);
    SYSTEMTIME t;
    if (allowCustom && CustomPatternsOn() && IsValidCustomDatePattern(pattern)) {
        date = FormatOleDateTimeCodes(time, PatternToFormatCodes(pattern));
    } else if (time.GetAsSystemTime(t)) {
        date = FormatDateLocale(t);
    }
    return dateOnly ? date : date + u" " + FormatOleTimeText(time, allowCustom);
}

CWideString FormatOleTimeText(const COleDateTime& time, bool allowCustom)
{
    CWideString pattern = GetDateTimePattern(2);
    if (allowCustom && CustomPatternsOn() && IsValidCustomTimePattern(pattern)) {
        return FormatOleDateTimeCodes(time, PatternToFormatCodes(pattern));
    }
    SYSTEMTIME t;
    CWideString text = time.GetAsSystemTime(t) ? FormatTimeLocale(t) : CWideString();
    // When the time gives no text, a default-constructed COleDateTime is formatted in its place.
    // This covers the locale path only; the custom path above returns whatever the codes give,
    // which is empty for a time that cannot be converted.
    if (text.IsEmpty() && COleDateTime().GetAsSystemTime(t)) {
        text = FormatTimeLocale(t); // a midnight text
    }
    return text;
}

// Rewrites a time pattern in the plot's notation. With custom formats on, "hh:mm:ss" becomes
// "hh:mm:ss AM/PM", while "HH:mm:ss" stays as it is.
int ConvertTimePatternForPlot(const CWideString& pattern, CWideString* out)
{
    if (pattern.IsEmpty()) {
        *out = CWideString();
        return 1;
    }
    std::u16string text(pattern.View());
    ReplaceAll(text, u"tt", u"AM/PM");
    ReplaceAll(text, u"ms", u"zzz");
    const bool custom = CustomPatternsOn();
    // The locale's own pattern is searched, not the argument, because GetDateTimePattern has
    // already removed the "t" letters. A custom pattern shows a 12-hour clock by its lower-case
    // "h".
    if ((!custom && GetUserLocale()->timePattern.find(u"tt") != std::u16string::npos) ||
        (custom && std::u16string_view(pattern.View()).find(u'h') != std::u16string_view::npos)) {
        text += u" AM/PM";
    }
    *out = CWideString(std::u16string_view(text));
    return 1;
}

// Gives a fixed English form: 14:05:09 on 3 March 2021 becomes "Mar 03, 2021; 02:05:09PM". An
// invalid time gives an empty text.
CWideString FormatTraceTimeStamp(const COleDateTime& time)
{
    if (!time.IsValid()) {
        return {};
    }
    const int month = time.GetMonth();
    const int day = time.GetDay();
    const int hour = time.GetHour();
    const int minute = time.GetMinute();
    const int second = time.GetSecond();
    // The month is used as an array index below, so it has to lie within 1 to 12 first.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return {};
    }
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return CWideString(u"%s %02d, %4d; %02d:%02d:%02d%s", kEnglishMonthAbbreviations[month - 1], day,
                       time.GetYear(), hour12, minute, second, hour < 12 ? u"AM" : u"PM");
}

// Looks at the characters after trimming the ends and does not compute a value. Text such as "1e"
// or "-" can pass, so a caller that needs a number still has to parse it.
bool IsNumericText(bool allowMinus, bool allowDecimal, const CWideString& text)
{
    // Fixed at the first call, while the C library's separator is asked for each time.
    static const char16_t localeSeparator = GetUserDecimalSeparator();
    const char16_t runtimeSeparator = GetCrtDecimalSeparator();
    CWideString trimmed = text;
    trimmed.Trim();
    std::u16string_view s = trimmed.View();
    if (s.empty() || (s.size() == 1 && s[0] == localeSeparator)) {
        return false;
    }
    bool seenSeparator = false;
    bool seenExponent = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        const bool afterExponent = i > 0 && s[i - 1] == u'e';
        bool accepted = c >= u'0' && c <= u'9';
        if (!accepted && (c == localeSeparator || c == runtimeSeparator || c == u'.')) {
            // One flag serves all three separators, so "1.000,5" is refused even where both signs
            // are known.
            accepted = allowDecimal && !seenSeparator;
            seenSeparator = true;
        } else if (c == u'-') {
            // A minus may stand first, if allowed, or directly after the exponent letter, as in
            // "1e-3"; a plus only after that letter.
            accepted = (i == 0 && allowMinus) || afterExponent;
        } else if (c == u'+') {
            accepted = afterExponent;
        } else if (c == u'e') {
            accepted = !seenExponent;
            seenExponent = true;
        }
        if (!accepted) {
            return false;
        }
    }
    return true;
}

int ParseFloatText(const CWideString& text, float* out)
{
    if (!IsNumericText(true, true, text)) {
        return 0;
    }
    // The whole text, with the language's decimal sign or "."; never read up to a sign the C library
    // does not know.
    const std::optional<float> value = ReadTypedFloat(text.View());
    // The character check does not guarantee a number, so the parse can still fail; *out is then
    // left untouched.
    if (!value) {
        return 0;
    }
    *out = *value;
    return 1;
}

// Empty text gives -1 and leaves items as they were; otherwise the old items are replaced. Pieces
// are neither trimmed nor skipped: "a,,b" gives "a", "" and "b", and a trailing comma adds an
// empty last item.
int SplitCommaList(const CWideString& text, CDynArray<CWideString>& items)
{
    if (text.IsEmpty()) {
        return -1;
    }
    items.RemoveAll();
    std::u16string_view s = text.View();
    size_t start = 0;
    for (size_t comma = s.find(u','); comma != std::u16string_view::npos; comma = s.find(u',', start)) {
        items.Add(CWideString(s.substr(start, comma - start)));
        start = comma + 1;
    }
    items.Add(CWideString(s.substr(start)));
    return 0;
}

// Tests for forbidden characters only, so an empty name gives 1. Both slashes are refused, so a
// path does not pass.
int IsValidFileName(const CWideString& name)
{
    return std::u16string_view(name.View()).find_first_of(u"<>?*:/|\\\"") == std::u16string_view::npos ? 1 : 0;
}

int CreateGuidString(CWideString& out)
{
    CGuid guid;
    // CreateNew reports success as 0, the reverse of this function's result; on failure out keeps
    // its old text.
    if (guid.CreateNew() != 0) {
        return 0;
    }
    out = guid.ToString();
    return out.IsEmpty() ? 0 : 1;
}
