/*
 * Holds the process's one set of user conventions: separators, day and month names, and date and
 * time patterns. It is read from the environment's locale on first use and replaced as a whole by
 * SetUserLocale. ReadFromEnvironment queries a locale object of its own and passes its strftime
 * formats to DesktopTimePatternsOf, which either picks a fixed numeric form by language or
 * translates them with PatternFromStrftime. Readers get a shared pointer to a const object, so a
 * later replacement does not alter what they hold; the mutex covers just the pointer and its first
 * creation.
 */
#include "foundation/UserLocale.h"

#include "foundation/TextConversion.h"

#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string_view>

namespace {

// The locale name that decides one category, after the POSIX precedence of the variables.
std::string_view EffectiveLocaleName(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        // A variable set to empty counts as unset: with LC_ALL="" and LC_TIME=de_DE the result is
        // "de_DE". The view points into the environment itself, so it is good only while that
        // variable stays unchanged.
        if (const char* value = std::getenv(name); value && *value) {
            return value;
        }
    }
    return "C";
}

bool IsPortableLocale(std::string_view name)
{
    // The prefix test catches "C.UTF-8" and its like.
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Sets target from a locale item when the item is not empty.
void Take(std::u16string& target, locale_t locale, nl_item item)
{
    if (const char* value = nl_langinfo_l(item, locale); value && *value) {
        // Makes a copy, which the caller relies on: the text belongs to the locale object and must
        // not be used once that is freed. An empty item leaves the target's default in place.
        target = Utf8ToUtf16(value);
    }
}

UserLocaleInfo ReadFromEnvironment()
{
    UserLocaleInfo info;
    // The empty name takes each category from the environment, and the process's global locale
    // stays as it was. It fails when a named locale is not installed; the constructor's defaults
    // are then returned.
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return info;
    }
    Take(info.decimalSeparator, locale, RADIXCHAR);
    Take(info.thousandSeparator, locale, THOUSEP);
    // Locales that write decimals with a comma separate lists with a semicolon.
    info.listSeparator = info.decimalSeparator == u"," ? u";" : u",";

    // The portable locale's patterns are not what a user expects to read; keep the defaults there.
    const std::string_view timeLocale = EffectiveLocaleName("LC_TIME");
    if (!IsPortableLocale(timeLocale)) {
        const char* dateFormat = nl_langinfo_l(D_FMT, locale);
        const char* timeFormat = nl_langinfo_l(T_FMT, locale);
        // The results are assigned only when not empty, so a missing format keeps the default
        // pattern.
        const DesktopTimePatterns patterns =
            DesktopTimePatternsOf(timeLocale, dateFormat ? dateFormat : "", timeFormat ? timeFormat : "");
        if (!patterns.shortDate.empty()) {
            info.shortDatePattern = patterns.shortDate;
        }
        if (!patterns.time.empty()) {
            info.timePattern = patterns.time;
        }
        Take(info.amDesignator, locale, AM_STR);
        Take(info.pmDesignator, locale, PM_STR);
        for (int i = 0; i < 12; ++i) {
            // Counts on the month constants being consecutive from January, in the order of the
            // arrays.
            Take(info.monthNames[i], locale, static_cast<nl_item>(MON_1 + i));
            Take(info.abbreviatedMonthNames[i], locale, static_cast<nl_item>(ABMON_1 + i));
        }
        for (int i = 0; i < 7; ++i) {
            // DAY_1 is Sunday, which is also the first entry of dayNames.
            Take(info.dayNames[i], locale, static_cast<nl_item>(DAY_1 + i));
            Take(info.abbreviatedDayNames[i], locale, static_cast<nl_item>(ABDAY_1 + i));
        }
    }
    freelocale(locale);
    return info;
}

// A static inside a function is built on first use, so code that runs during static initialisation
// can already ask for the locale.
std::mutex& LocaleMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns the shared pointer itself by reference, to be read and assigned only while LocaleMutex
// is held. The first call reads the environment, even when that call comes from SetUserLocale.
std::shared_ptr<const UserLocaleInfo>& Current()
{
    static std::shared_ptr<const UserLocaleInfo> current =
        std::make_shared<const UserLocaleInfo>(ReadFromEnvironment());
    return current;
}

// ASCII letters only, so text such as "年" goes into a pattern without quotes.
bool IsPatternLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The numeric short date and time that a desktop of these languages shows, where the C library has
// only the long written form ("%Y年%m月%d日", "%H時%M分%S秒"), which spreadsheets do not read as a time.
struct NumericForms
{
    std::string_view language;
    std::u16string_view shortDate;
    std::u16string_view time;
};

constexpr NumericForms kNumericForms[] = {
    {"ja", u"yyyy/MM/dd", u"H:mm:ss"},
    {"zh", u"yyyy/M/d", u"H:mm:ss"},
    {"ko", u"yyyy-MM-dd", u"tt h:mm:ss"},
};

// The language part of a locale name: "ja" of "ja_JP.UTF-8".
std::string_view LanguageOf(std::string_view localeName)
{
    // Without a separator find_first_of gives npos and the whole name is returned.
    return localeName.substr(0, localeName.find_first_of("_.@"));
}

// The pattern with every year of fewer than four digits ("yy") written with four.
std::u16string WithFourDigitYears(const std::u16string& pattern)
{
    std::u16string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == u'\'') {
            // Quoted text, '' inside it a quote, up to the closing quote.
            const size_t start = i++;
            while (i < pattern.size()) {
                // Only a quote with no second one behind it closes the text. In 'o''clock' the
                // pair in the middle is passed over two characters at a time. Text that is never
                // closed runs to the end of the pattern.
                if (pattern[i] == u'\'' && (i + 1 >= pattern.size() || pattern[i + 1] != u'\'')) {
                    ++i;
                    break;
                }
                i += pattern[i] == u'\'' ? 2 : 1;
            }
            out.append(pattern, start, i - start);
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == pattern[i]) {
            ++run;
        }
        // Works on whole runs of one character: "d/M/yy" becomes "d/M/yyyy", while "yyyy" is
        // copied as it is instead of being widened again.
        if (pattern[i] == u'y' && run < 4) {
            out += u"yyyy";
        } else {
            out.append(pattern, i, run);
        }
        i += run;
    }
    return out;
}

} // namespace

// These defaults are what remains when the environment's locale cannot be opened, and for each
// item it leaves empty, such as the AM and PM texts of many 24-hour locales.
UserLocaleInfo::UserLocaleInfo()
    : decimalSeparator(u"."), listSeparator(u","), thousandSeparator(u","), nativeDigits(u"0123456789"),
      shortDatePattern(u"M/d/yyyy"), timePattern(u"h:mm:ss tt"), amDesignator(u"AM"),
      pmDesignator(u"PM"), monthNames{u"January",   u"February", u"March",    u"April",
                                      u"May",       u"June",     u"July",     u"August",
                                      u"September", u"October",  u"November", u"December"},
      abbreviatedMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                            u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"},
      dayNames{u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"},
      abbreviatedDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}
{
}

std::shared_ptr<const UserLocaleInfo> GetUserLocale()
{
    std::lock_guard lock(LocaleMutex());
    // The pointer is copied before the lock is released, so the caller may use the object without
    // the lock.
    return Current();
}

void SetUserLocale(const UserLocaleInfo& info)
{
    std::lock_guard lock(LocaleMutex());
    // Swaps in a new object instead of changing the old one, which other threads may still be
    // reading.
    Current() = std::make_shared<const UserLocaleInfo>(info);
}

char16_t GetUserDecimalSeparator()
{
    const auto info = GetUserLocale();
    // Gives the first UTF-16 unit only; an empty separator counts as '.'.
    return info->decimalSeparator.empty() ? u'.' : info->decimalSeparator[0];
}

// A language in the table wins over both formats, whatever they hold. For others the date is
// translated and its year widened: "de_DE.UTF-8" with "%d.%m.%y" goes through "dd.MM.yy" to
// "dd.MM.yyyy". An empty format gives an empty pattern.
DesktopTimePatterns DesktopTimePatternsOf(std::string_view localeName, const std::string& dateFormat,
                                          const std::string& timeFormat)
{
    const std::string_view language = LanguageOf(localeName);
    for (const NumericForms& forms : kNumericForms) {
        if (forms.language == language) {
            return {std::u16string(forms.shortDate), std::u16string(forms.time)};
        }
    }
    DesktopTimePatterns patterns;
    if (!dateFormat.empty()) {
        patterns.shortDate = WithFourDigitYears(PatternFromStrftime(dateFormat));
    }
    if (!timeFormat.empty()) {
        patterns.time = PatternFromStrftime(timeFormat);
    }
    return patterns;
}

// Gathers literal text until a conversion comes, then writes it out, quoted if need be, ahead of
// the token. "%d de %B" becomes "dd' de 'MMMM".
std::u16string PatternFromStrftime(const std::string& pattern)
{
    std::u16string out;
    std::u16string literal;
    auto flushLiteral = [&] {
        if (literal.empty()) {
            return;
        }
        // Letters would read as tokens, so literal text goes in quotes ('' is one quote).
        bool needsQuotes = false;
        for (char16_t c : literal) {
            needsQuotes = needsQuotes || IsPatternLetter(c) || c == u'\'';
        }
        if (needsQuotes) {
            out += u'\'';
            // Quotes inside the text are doubled: "o'clock" is written as 'o''clock', the form
            // WithFourDigitYears reads back.
            for (char16_t c : literal) {
                out += c;
                if (c == u'\'') {
                    out += u'\'';
                }
            }
            out += u'\'';
        } else {
            out += literal;
        }
        literal.clear();
    };
    auto token = [&](std::u16string_view text) {
        // The pending literal stands before this token in the format, so it has to go out first.
        flushLiteral();
        out += text;
    };

    const std::u16string wide = Utf8ToUtf16(pattern);
    for (size_t i = 0; i < wide.size(); ++i) {
        // A '%' as the last character starts no conversion and is kept as text.
        if (wide[i] != u'%' || i + 1 >= wide.size()) {
            literal += wide[i];
            continue;
        }
        ++i;
        bool noPadding = false;
        // GNU flags, field widths and the E/O modifiers.
        while (i < wide.size() &&
               (wide[i] == u'-' || wide[i] == u'_' || wide[i] == u'0' || wide[i] == u'^' || wide[i] == u'#' ||
                (wide[i] >= u'1' && wide[i] <= u'9') || wide[i] == u'E' || wide[i] == u'O')) {
            // Only '-' changes the result: "%-d" gives "d" where "%d" gives "dd". The other flags,
            // widths and modifiers are passed over, so "%Ey" reads as "%y".
            noPadding = noPadding || wide[i] == u'-';
            ++i;
        }
        if (i >= wide.size()) {
            // The format ended inside a conversion, such as "%-"; this leaves the loop and the
            // unfinished part is dropped.
            break;
        }
        switch (wide[i]) {
        case u'd':
            token(noPadding ? u"d" : u"dd");
            break;
        case u'e':
            token(u"d");
            break;
        case u'm':
            token(noPadding ? u"M" : u"MM");
            break;
        case u'y':
            token(u"yy");
            break;
        case u'Y':
            token(u"yyyy");
            break;
        case u'b':
        case u'h':
            token(u"MMM");
            break;
        case u'B':
            token(u"MMMM");
            break;
        case u'a':
            token(u"ddd");
            break;
        case u'A':
            token(u"dddd");
            break;
        case u'H':
            token(noPadding ? u"H" : u"HH");
            break;
        case u'k':
            token(u"H");
            break;
        case u'I':
            token(noPadding ? u"h" : u"hh");
            break;
        case u'l':
            token(u"h");
            break;
        case u'M':
            token(noPadding ? u"m" : u"mm");
            break;
        case u'S':
            token(noPadding ? u"s" : u"ss");
            break;
        case u'p':
        case u'P':
            token(u"tt");
            break;
        case u'T':
            token(u"HH:mm:ss");
            break;
        case u'R':
            token(u"HH:mm");
            break;
        case u'D':
            // The two-digit year stays here; DesktopTimePatternsOf widens it for dates.
            token(u"MM/dd/yy");
            break;
        case u'F':
            token(u"yyyy-MM-dd");
            break;
        case u'r':
            token(u"hh:mm:ss tt");
            break;
        case u'n':
        case u't':
            // A line break or tab becomes a space, which keeps the pattern on one line.
            literal += u' ';
            break;
        case u'%':
            literal += u'%';
            break;
        default:
            break; // zone names and the like have no place in these patterns
        }
    }
    // Text after the last conversion has no token to push it out.
    flushLiteral();
    return out;
}
