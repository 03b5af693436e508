/*
 * Writes dates and clocks as text from two kinds of pattern. A custom format is compiled into a
 * string where each token is one marker character, and AppendCompiledFormat later puts the fields
 * of a time in place of the markers. LocalePatternFormat splits the locale's own patterns into
 * field and literal pieces, honours quotes and refuses times out of range. CustomDateFormat and
 * LocalePatternFormat keep the locale they were made with, while AppendDateCustom asks for the
 * user's locale at each call.
 */
#include "foundation/LocaleFormat.h"

#include "foundation/CalendarTime.h"
#include "foundation/UserLocale.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

// Hours 0 and 12 both give 12, and 13 gives 1.
unsigned Hour12(unsigned hour)
{
    return hour % 12 == 0 ? 12 : hour % 12;
}

const std::u16string& Designator(const UserLocaleInfo& locale, unsigned hour)
{
    return hour < 12 ? locale.amDesignator : locale.pmDesignator;
}

// The range test guards the table index: custom formats render times that nobody has validated,
// and a month of 0 then shows as no text.
std::u16string MonthName(const UserLocaleInfo& locale, unsigned month, bool full)
{
    if (month < 1 || month > 12) {
        return {};
    }
    return full ? locale.monthNames[month - 1] : locale.abbreviatedMonthNames[month - 1];
}

// The years are those a Windows SYSTEMTIME may hold. The month is tested before the day, so
// GetDaysInMonth is asked only about months 1 to 12.
bool IsValidDate(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= GetDaysInMonth(t.wYear, t.wMonth);
}

bool IsValidClock(const SYSTEMTIME& t)
{
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

std::u16string LocaleItem(uint32_t item, const UserLocaleInfo& locale)
{
    switch (item) {
    case kLocaleListSeparator:
        return locale.listSeparator;
    case kLocaleDecimalSeparator:
        return locale.decimalSeparator;
    case kLocaleThousandSeparator:
        return locale.thousandSeparator;
    case kLocaleNativeDigits:
        return locale.nativeDigits;
    case kLocaleShortDate:
        return locale.shortDatePattern;
    case kLocaleTimeFormat:
        return locale.timePattern;
    case kLocaleAmDesignator:
        return locale.amDesignator;
    case kLocalePmDesignator:
        return locale.pmDesignator;
    default:
        break;
    }
    if (item >= kLocaleDayName1 && item < kLocaleDayName1 + 7) {
        // The table begins one day before the item numbers do: the first item reads index 1 and
        // the seventh wraps to (6 + 1) % 7 = 0.
        return locale.dayNames[(item - kLocaleDayName1 + 1) % 7];
    }
    if (item >= kLocaleAbbrevDayName1 && item < kLocaleAbbrevDayName1 + 7) {
        return locale.abbreviatedDayNames[(item - kLocaleAbbrevDayName1 + 1) % 7];
    }
    if (item >= kLocaleMonthName1 && item < kLocaleMonthName1 + 12) {
        return locale.monthNames[item - kLocaleMonthName1];
    }
    if (item >= kLocaleAbbrevMonthName1 && item < kLocaleAbbrevMonthName1 + 12) {
        return locale.abbreviatedMonthNames[item - kLocaleAbbrevMonthName1];
    }
    return {};
}

// Markers of the custom format's fields while the token replacements run (private-use characters,
// which no format holds).
enum Field : char16_t
{
    // The order matters: ReadsOnlyTheDate and ReadsOnlyTheClock compare ranges of these values. A
    // new date field belongs before kHour24Pad, a new clock field between it and kMillisecond3.
    kYear4 = 0xE000,
    kYear2,
    kMonthFull,
    kMonthAbbrev,
    kMonth2,
    kMonth1,
    kDay2,
    kDay1,
    kHour24Pad,
    kHour24,
    kHour12Pad,
    kHour12,
    kMinute2,
    kMinute1,
    kSecond2,
    kSecond1,
    kAmPm,
    kMillisecond3,
};

bool ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to)
{
    bool any = false;
    // The search goes on behind the inserted text, so a replacement is not scanned again. The
    // token must not be empty, since an empty one matches at every position and the loop would not
    // end.
    for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        any = true;
    }
    return any;
}

struct Choice
{
    std::u16string_view token;
    char16_t field;
};

// The first token of the group that occurs is replaced everywhere; the rest of the group is skipped.
int ReplaceFirstOf(std::u16string& text, std::initializer_list<Choice> group)
{
    int index = 0;
    for (const Choice& choice : group) {
        // Groups list longer tokens first, or "yy" would match twice inside "yyyy". Since the
        // first hit ends the group, "yyyy yy" keeps its "yy" as plain text.
        if (ReplaceAll(text, choice.token, std::u16string_view(&choice.field, 1))) {
            return index;
        }
        ++index;
    }
    return -1;
}

} // namespace

CWideString FormatDateLocale(const SYSTEMTIME& t)
{
    std::u16string text;
    // The pattern is parsed anew at every call; a caller with many times keeps a
    // LocalePatternFormat. A date out of range gives a null text.
    if (!LocalePatternFormat(LocalePatternFormat::Part::Date).Append(text, t)) {
        return CWideString();
    }
    return CWideString(std::u16string_view(text));
}

CWideString FormatTimeLocale(const SYSTEMTIME& t)
{
    std::u16string text;
    if (!LocalePatternFormat(LocalePatternFormat::Part::Time).Append(text, t)) {
        return CWideString();
    }
    return CWideString(std::u16string_view(text));
}

CWideString FormatDateTimeLocale(const SYSTEMTIME& time)
{
    return FormatDateLocale(time) + u" " + FormatTimeLocale(time);
}

CWideString GetLocaleInfoString(uint32_t item)
{
    // The modifier bits are cleared first, since LocaleItem compares whole item numbers.
    item &= ~(kLocaleNoUserOverride | kLocaleUseCpAcp);
    std::u16string text = LocaleItem(item, *GetUserLocale());
    if (text.empty()) {
        // An item the user's locale leaves empty is answered from the built-in defaults; an
        // unknown item stays empty.
        text = LocaleItem(item, UserLocaleInfo());
    }
    return CWideString(std::u16string_view(text));
}

CWideString GetLocaleInfoText(uint32_t item)
{
    return GetLocaleInfoString(item);
}

namespace {

// value with at least width digits.
void AppendNumber(std::u16string& out, unsigned value, int width)
{
    // From the last digit back, then appended at once: a time stamp has several of these per row.
    char16_t digits[16];
    char16_t* first = digits + std::size(digits);
    // The test comes after the first digit, so that 0 is written as "0".
    do {
        *--first = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value);
    // Width only pads and does not cut: 7 at width 2 gives "07", 2024 at width 2 stays "2024". It
    // must not exceed the buffer's 16 places.
    while (digits + std::size(digits) - first < width) {
        *--first = u'0';
    }
    out.append(first, static_cast<size_t>(digits + std::size(digits) - first));
}

// The custom format with its tokens replaced by field markers.
std::u16string CompileCustomFormat(std::u16string_view format)
{
    // For example, "dd.MM.yyyy hh:mm" gets markers for day, month, year, hour and minute, and one
    // for AM/PM at its end, so 14:30 on 31 December 2024 reads "31.12.2024 02:30PM" with an
    // English designator. Names are filled in only at rendering; put in here, their letters would
    // be taken for tokens by the later steps.
    std::u16string text(format);
    ReplaceFirstOf(text, {{u"yyyy", kYear4}, {u"YYYY", kYear4}, {u"yy", kYear2}, {u"YY", kYear2}});
    ReplaceFirstOf(text, {{u"MMMM", kMonthFull}, {u"MMM", kMonthAbbrev}, {u"MM", kMonth2}, {u"M", kMonth1}});
    ReplaceFirstOf(text, {{u"DD", kDay2}, {u"dd", kDay2}, {u"D", kDay1}, {u"d", kDay1}});
    const char16_t milliseconds = kMillisecond3;
    // Must run before the minutes and seconds: in "H:m:s.ms" the single "m" would otherwise take
    // the first letter of "ms".
    ReplaceAll(text, u"ms", std::u16string_view(&milliseconds, 1));
    const int hour =
        ReplaceFirstOf(text, {{u"HH", kHour24Pad}, {u"H", kHour24}, {u"hh", kHour12Pad}, {u"h", kHour12}});
    ReplaceFirstOf(text, {{u"mm", kMinute2}, {u"m", kMinute1}});
    ReplaceFirstOf(text, {{u"ss", kSecond2}, {u"s", kSecond1}});
    const char16_t amPm = kAmPm;
    const bool hasDesignator = ReplaceAll(text, u"tt", std::u16string_view(&amPm, 1));
    // Index 2 or 3 means a 12-hour token was found. Without a designator 2 and 14 o'clock would
    // read alike, so one is added at the end.
    if (hour >= 2 && !hasDesignator) {
        text += static_cast<char16_t>(kAmPm);
    }
    return text;
}

// The formats compiled last on this thread: an export formats a million time stamps with one date and
// one time format.
const std::u16string& CompiledCustomFormat(std::u16string_view format)
{
    struct Entry
    {
        std::u16string format;
        std::u16string compiled;
    };
    // Being per thread, the cache needs no lock, and its entries hold no locale text, so they stay
    // valid when the locale changes. The returned reference lasts only until its slot is reused,
    // so callers render from it at once.
    thread_local std::array<Entry, 4> cache;
    thread_local size_t next = 0;
    for (const Entry& entry : cache) {
        // An empty compiled text marks a free slot. An empty format is therefore never found here
        // and is compiled at each call.
        if (!entry.compiled.empty() && entry.format == format) {
            return entry.compiled;
        }
    }
    // Slots are reused in turn, whatever was used last: a fifth format replaces the first.
    Entry& entry = cache[next];
    next = (next + 1) % cache.size();
    entry.compiled = CompileCustomFormat(format);
    entry.format.assign(format);
    return entry.compiled;
}

// The time rendered by a compiled format.
void AppendCompiledFormat(std::u16string& out, std::u16string_view text, const UserLocaleInfo& locale,
                          const SYSTEMTIME& t)
{
    // No field is checked here; numbers are written as they come, and characters that are no
    // marker pass through unchanged.
    for (const char16_t c : text) {
        switch (c) {
        case kYear4:
            AppendNumber(out, t.wYear, 4);
            break;
        case kYear2:
            AppendNumber(out, t.wYear % 100, 2);
            break;
        case kMonthFull:
            out += MonthName(locale, t.wMonth, true);
            break;
        case kMonthAbbrev:
            out += MonthName(locale, t.wMonth, false);
            break;
        case kMonth2:
            AppendNumber(out, t.wMonth, 2);
            break;
        case kMonth1:
            AppendNumber(out, t.wMonth, 1);
            break;
        case kDay2:
            AppendNumber(out, t.wDay, 2);
            break;
        case kDay1:
            AppendNumber(out, t.wDay, 1);
            break;
        case kHour24Pad:
            AppendNumber(out, t.wHour, 2);
            break;
        case kHour24:
            AppendNumber(out, t.wHour, 1);
            break;
        case kHour12Pad:
            AppendNumber(out, Hour12(t.wHour), 2);
            break;
        case kHour12:
            AppendNumber(out, Hour12(t.wHour), 1);
            break;
        case kMinute2:
            AppendNumber(out, t.wMinute, 2);
            break;
        case kMinute1:
            AppendNumber(out, t.wMinute, 1);
            break;
        case kSecond2:
            AppendNumber(out, t.wSecond, 2);
            break;
        case kSecond1:
            AppendNumber(out, t.wSecond, 1);
            break;
        case kAmPm:
            out += Designator(locale, t.wHour);
            break;
        case kMillisecond3:
            AppendNumber(out, t.wMilliseconds, 3);
            break;
        default:
            out += c;
            break;
        }
    }
}

} // namespace

CWideString FormatDateCustom(const char16_t* format, const SYSTEMTIME& t)
{
    if (!format) {
        return CWideString();
    }
    std::u16string out;
    AppendDateCustom(out, format, t);
    return CWideString(std::u16string_view(out));
}

void AppendDateCustom(std::u16string& out, const char16_t* format, const SYSTEMTIME& t)
{
    if (!format) {
        return;
    }
    AppendCompiledFormat(out, CompiledCustomFormat(format), *GetUserLocale(), t);
}

// The locale is held from here on, so all texts of one object agree even if the user's locale
// changes meanwhile.
CustomDateFormat::CustomDateFormat(std::u16string_view format)
    : m_compiled(CompileCustomFormat(format)), m_locale(GetUserLocale())
{
}

void CustomDateFormat::Append(std::u16string& out, const SYSTEMTIME& time) const
{
    AppendCompiledFormat(out, m_compiled, *m_locale, time);
}

bool CustomDateFormat::ReadsOnlyTheDate() const
{
    // The clock's fields follow the date's in the list of markers.
    return std::none_of(m_compiled.begin(), m_compiled.end(),
                        [](char16_t c) { return c >= kHour24Pad && c <= kMillisecond3; });
}

// The mirror of ReadsOnlyTheDate: no marker from the date's range may occur. A format of plain
// text alone passes both tests.
bool CustomDateFormat::ReadsOnlyTheClock() const
{
    return std::none_of(m_compiled.begin(), m_compiled.end(),
                        [](char16_t c) { return c >= kYear4 && c < kHour24Pad; });
}

LocalePatternFormat::LocalePatternFormat(Part part) : m_part(part), m_locale(GetUserLocale())
{
    const std::u16string& own = part == Part::Date ? m_locale->shortDatePattern : m_locale->timePattern;
    // Lives as long as the view below, which may point into its patterns when the locale has none
    // of its own.
    const UserLocaleInfo builtIn;
    const std::u16string_view pattern =
        own.empty() ? (part == Part::Date ? builtIn.shortDatePattern : builtIn.timePattern) : own;
    // Only the letters of the wanted part count as fields; an "H" in a date pattern stays literal
    // text.
    const std::u16string_view tokens = part == Part::Date ? u"dMyg" : u"hHmst";
    auto literal = [this](std::u16string_view text) {
        // Neighbouring literals join into one piece, which letter 0 marks as text.
        if (m_pieces.empty() || m_pieces.back().letter != 0) {
            m_pieces.push_back(Piece{});
        }
        m_pieces.back().literal += text;
    };
    // "d. MMMM yyyy" gives the pieces d with run 1, ". ", M with run 4, " " and y with run 4. "h
    // 'o''clock'" gives h with run 1 and the single literal " o'clock".
    for (size_t i = 0; i < pattern.size();) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            // Quoted text stands as it is; '' is one quote.
            ++i;
            // A quote that is never closed takes the rest of the pattern as text.
            while (i < pattern.size()) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        literal(u"'");
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(pattern.substr(i++, 1));
            }
            continue;
        }
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        if (tokens.find(c) != std::u16string_view::npos) {
            m_pieces.push_back(Piece{c, run, {}});
        } else {
            literal(std::u16string(run, c));
        }
        i += run;
    }
}

bool LocalePatternFormat::Append(std::u16string& out, const SYSTEMTIME& t) const
{
    // Only the object's own part is checked, so a date is written whatever its clock holds. The
    // test comes before any output: on false, out is unchanged.
    if (m_part == Part::Date ? !IsValidDate(t) : !IsValidClock(t)) {
        return false;
    }
    const UserLocaleInfo& locale = *m_locale;
    for (const Piece& piece : m_pieces) {
        const int width = piece.run >= 2 ? 2 : 1;
        switch (piece.letter) {
        case 0:
            out += piece.literal;
            break;
        case u'd':
            if (piece.run <= 2) {
                AppendNumber(out, t.wDay, width);
            } else {
                // The weekday is worked out from the date and wDayOfWeek is not read, so callers
                // need not fill it in. Note the argument order: year, day, month.
                const int weekday = GetDayOfWeek(t.wYear, t.wDay, t.wMonth);
                out += piece.run == 3 ? locale.abbreviatedDayNames[weekday] : locale.dayNames[weekday];
            }
            break;
        case u'M':
            if (piece.run <= 2) {
                AppendNumber(out, t.wMonth, width);
            } else {
                out += MonthName(locale, t.wMonth, piece.run > 3);
            }
            break;
        case u'y':
            if (piece.run <= 2) {
                // The year 2005 gives "05" for "yy" and "5" for "y"; three or more letters give
                // the whole year.
                AppendNumber(out, t.wYear % 100u, width);
            } else {
                AppendNumber(out, t.wYear, 4);
            }
            break;
        case u'g':
            // A fixed text is enough, as IsValidDate lets no year before 1601 through.
            out += u"A.D.";
            break;
        case u'h':
            AppendNumber(out, Hour12(t.wHour), width);
            break;
        case u'H':
            AppendNumber(out, t.wHour, width);
            break;
        case u'm':
            AppendNumber(out, t.wMinute, width);
            break;
        case u's':
            AppendNumber(out, t.wSecond, width);
            break;
        case u't': {
            const std::u16string& designator = Designator(locale, t.wHour);
            // A single "t" takes the designator's first character, "P" for "PM"; an empty
            // designator stays empty.
            out += piece.run == 1 ? designator.substr(0, 1) : designator;
            break;
        }
        default:
            break;
        }
    }
    return true;
}
