/*
 * Answers which UTC offset, daylight flag and abbreviation hold at a Unix time, from a table of
 * past transitions plus an optional yearly rule. Current works out which zone the environment
 * names and compares its key and file stamp with the cached pair; on a mismatch it tries the zone
 * file, then TZ as POSIX text, then UTC. FromTzif fills the table and hands the file's footer to
 * FromPosix, keeping only the rule that comes back. StateAt then chooses between table and rule.
 * The cache is the only shared state and sits behind one mutex; finished rules are handed out as
 * const, so lookups take no lock.
 */
#include "foundation/TimeZoneRules.h"

#include "foundation/CalendarTime.h"
#include "platform/FileStamp.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>


namespace {

constexpr int64_t kSecondsADay = 86400;
constexpr int64_t kSecondsAnHour = 3600;
// A longer file is read only up to this size; FromTzif then refuses it if the counts in its header
// reach past the cut.
constexpr size_t kMaxZoneFileBytes = size_t{1} << 20;

// Days since 1970-01-01 of the first of a month.
int64_t FirstOfMonth(int year, int month)
{
    SYSTEMTIME first;
    first.wYear = static_cast<uint16_t>(year);
    first.wMonth = static_cast<uint16_t>(month);
    first.wDay = 1;
    // A midnight is a whole multiple of 86400, so the division is exact before 1970 too, where
    // truncation would otherwise round the wrong way.
    return SystemTimeToUnixTime(first) / kSecondsADay;
}

// One change date of a POSIX rule: Jn (1..365, February 29 never counted), n (0..365) or Mm.w.d (day
// d of week w of month m, week 5 the last), at a local time in seconds (negative or past a day too).
struct ChangeDate
{
    // FromPosix fills this struct by position in a braced list, so the order of the fields
    // matters.
    char kind = 'M';
    int month = 0;
    int week = 0;
    int day = 0;
    int64_t time = 2 * kSecondsAnHour;
};

// Days since 1970-01-01 of the date in the year.
int64_t ChangeDay(int year, const ChangeDate& date)
{
    const int64_t newYear = FirstOfMonth(year, 1);
    switch (date.kind) {
    case 'J':
        // Day 60 is March 1 in every year under this form, so a leap year needs one day more from
        // there on: J60 in 2024 gives newYear + 60, which is March 1.
        return newYear + date.day - 1 + (IsLeapYear(year) && date.day >= 60 ? 1 : 0);
    case 'n':
        // Counts from zero and includes February 29: 59 is February 29 in a leap year and March 1
        // in others.
        return newYear + date.day;
    default: {
        const int weekdayOfFirst = GetDayOfWeek(year, 1, date.month);
        // A zero-based day of the month: the first matching weekday, then whole weeks. For M3.5.0
        // with March 1 a Friday (5), (0 - 5) becomes 2, plus 28 gives 30, the 31st. The extra + 7
        // is needed because % keeps the sign of a negative difference.
        int day = ((date.day - weekdayOfFirst) % 7 + 7) % 7 + (date.week - 1) * 7;
        // Week 5 means the last one, so a day past the month's end steps back a week. For M10.5.0
        // with October 1 a Tuesday, 5 + 28 = 33 becomes 26, the 27th.
        while (day >= GetDaysInMonth(year, date.month)) {
            day -= 7;
        }
        return FirstOfMonth(year, date.month) + day;
    }
    }
}

// Reads a POSIX TZ text from the front.
class PosixText
{
public:
    explicit PosixText(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // Moves on only when the character matches, so a failed Take leaves the position for the next
    // alternative.
    bool Take(char c)
    {
        if (!AtEnd() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    // Three or more letters, or any text in angle brackets.
    bool Name(std::string& name)
    {
        // Brackets allow names with digits and signs, as in "<+03>-3". Empty brackets and a
        // missing '>' are refused.
        if (Take('<')) {
            const size_t end = m_text.find('>', m_pos);
            if (end == std::string_view::npos || end == m_pos) {
                return false;
            }
            name = std::string(m_text.substr(m_pos, end - m_pos));
            m_pos = end + 1;
            return true;
        }
        const size_t start = m_pos;
        // The cast matters: isalpha is undefined for the negative values a plain char can hold.
        while (!AtEnd() && std::isalpha(static_cast<unsigned char>(m_text[m_pos]))) {
            ++m_pos;
        }
        name = std::string(m_text.substr(start, m_pos - start));
        return name.size() >= 3;
    }

    // Reads at least one digit. The loop stops as soon as the value passes the maximum, so a long
    // run of digits cannot overflow; with a maximum of 167, "9999" stops at 999 and fails.
    bool Number(int64_t maximum, int64_t& value)
    {
        const size_t start = m_pos;
        value = 0;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(m_text[m_pos])) && value <= maximum) {
            value = value * 10 + (m_text[m_pos] - '0');
            ++m_pos;
        }
        return m_pos > start && value <= maximum;
    }

    // [+|-]hh[:mm[:ss]] in seconds, hours up to 167.
    bool Time(int64_t& seconds)
    {
        const bool negative = Take('-');
        if (!negative) {
            Take('+');
        }
        int64_t hours = 0;
        int64_t minutes = 0;
        int64_t secs = 0;
        if (!Number(167, hours)) {
            return false;
        }
        // Minutes are read only after a first ':' and seconds only after a second one; a colon
        // without a valid number behind it fails the whole time.
        if (Take(':') && (!Number(59, minutes) || (Take(':') && !Number(59, secs)))) {
            return false;
        }
        // The sign covers the whole sum: "-3:30" is -(10800 + 1800) = -12600.
        seconds = (hours * kSecondsAnHour + minutes * 60 + secs) * (negative ? -1 : 1);
        return true;
    }

    // Tells the three forms apart by their first character; the zero-based form has no letter, so
    // it is tried last. "M10.5.0/3" gives month 10, week 5, day 0 and time 10800.
    bool Date(ChangeDate& date)
    {
        int64_t a = 0;
        int64_t b = 0;
        int64_t c = 0;
        if (Take('M')) {
            if (!Number(12, a) || a < 1 || !Take('.') || !Number(5, b) || b < 1 || !Take('.') || !Number(6, c)) {
                return false;
            }
            date.kind = 'M';
            date.month = static_cast<int>(a);
            date.week = static_cast<int>(b);
            date.day = static_cast<int>(c);
        } else if (Take('J')) {
            if (!Number(365, a) || a < 1) {
                return false;
            }
            date.kind = 'J';
            date.day = static_cast<int>(a);
        } else {
            if (!Number(365, a)) {
                return false;
            }
            date.kind = 'n';
            date.day = static_cast<int>(a);
        }
        date.time = 2 * kSecondsAnHour;
        return !Take('/') || Time(date.time);
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

// Big-endian fields of a TZif file.
class TzifBytes
{
public:
    explicit TzifBytes(std::string_view bytes) : m_bytes(bytes) {}

    // The position is compared first so that the subtraction cannot wrap. Text, U8, U32 and I64
    // check nothing themselves: the caller must have asked Has for the whole block beforehand.
    bool Has(size_t n) const { return m_pos <= m_bytes.size() && m_bytes.size() - m_pos >= n; }
    void Skip(size_t n) { m_pos += n; }
    size_t Position() const { return m_pos; }
    // substr throws when the start lies past the end, hence the clamp.
    std::string_view Rest() const { return m_bytes.substr(std::min(m_pos, m_bytes.size())); }
    std::string_view Text(size_t n)
    {
        const std::string_view text = m_bytes.substr(m_pos, n);
        m_pos += n;
        return text;
    }
    uint8_t U8() { return static_cast<uint8_t>(m_bytes[m_pos++]); }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = value << 8 | U8();
        }
        return value;
    }
    int64_t I64()
    {
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value = value << 8 | U8();
        }
        // Collected unsigned, then reinterpreted, so times before 1970 come out negative.
        return static_cast<int64_t>(value);
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

struct TzifHeader
{
    char version = 0;
    uint32_t isUtCount = 0;
    uint32_t isStdCount = 0;
    uint32_t leapCount = 0;
    uint32_t timeCount = 0;
    uint32_t typeCount = 0;
    uint32_t charCount = 0;

    // Size of the block after the header: a time and a one-byte type index for each transition,
    // six bytes for each type, the names, the leap records and two sets of flags. Two transitions,
    // two types and 8 name bytes with 4-byte times make 10 + 12 + 8 = 30. The sum is 64-bit
    // because 32-bit counts could overflow it.
    uint64_t DataBytes(size_t timeSize) const
    {
        return uint64_t{timeCount} * (timeSize + 1) + uint64_t{typeCount} * 6 + charCount +
               uint64_t{leapCount} * (timeSize + 4) + isStdCount + isUtCount;
    }
};

bool ReadTzifHeader(TzifBytes& in, TzifHeader& header)
{
    // The 44 bytes are the magic (4), the version (1), 15 skipped and six counts of 4, so this one
    // check covers each read below.
    if (!in.Has(44) || in.Text(4) != "TZif") {
        return false;
    }
    header.version = static_cast<char>(in.U8());
    in.Skip(15);
    header.isUtCount = in.U32();
    header.isStdCount = in.U32();
    header.leapCount = in.U32();
    header.timeCount = in.U32();
    header.typeCount = in.U32();
    header.charCount = in.U32();
    // StateAt takes the first type without asking, so there must be one; a transition names its
    // type in one byte, so more than 256 could not be reached.
    return header.typeCount >= 1 && header.typeCount <= 256 && header.charCount >= 1;
}

std::shared_ptr<const TimeZoneRules> LoadZoneFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::string bytes;
    bytes.resize(kMaxZoneFileBytes);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
    // many bytes arrived.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return TimeZoneRules::FromTzif(bytes);
}

// The zone that TZ names now: its key (TZ as set, or unset) and the file it may name.
struct ZoneSource
{
    std::string key;
    std::string text; // TZ without a leading ':'; empty when unset
    bool set = false;
    std::string path;
};

ZoneSource CurrentSource()
{
    ZoneSource source;
    const char* tz = std::getenv("TZ");
    if (!tz) {
        // "-" for unset and "=" before a set value keep an unset TZ apart from an empty one in the
        // cache key.
        source.key = "-";
        source.path = "/etc/localtime";
        return source;
    }
    source.set = true;
    source.key = std::string("=") + tz;
    source.text = tz[0] == ':' ? tz + 1 : tz;
    // An empty TZ names no file, and Current does not parse it as POSIX text either, so it ends as
    // UTC.
    if (source.text.empty()) {
        return source;
    }
    if (source.text[0] == '/') {
        source.path = source.text;
    } else {
        const char* folder = std::getenv("TZDIR");
        // A POSIX text such as "CET-1CEST" gets a path here too; Current turns to FromPosix when
        // no zone can be loaded from it.
        source.path = std::string(folder && *folder ? folder : "/usr/share/zoneinfo") + "/" + source.text;
    }
    return source;
}

// Guards the three variables below, which are replaced together.
std::mutex g_currentLock;
std::shared_ptr<const TimeZoneRules> g_current;
std::string g_currentKey;
platform::FileStamp g_currentStamp;

} // namespace

struct TimeZoneRules::PosixRule
{
    ZoneState standard;
    ZoneState daylight;
    bool hasDst = false;
    ChangeDate start;
    ChangeDate end;

    const ZoneState& At(int64_t unixSeconds) const
    {
        if (!hasDst) {
            return standard;
        }
        // The rule's year is that of local standard time, not of UTC: at offset +1, 23:30 UTC on
        // December 31 already belongs to the next year.
        const int year = UnixTimeToSystemTime(unixSeconds + standard.offset).wYear;
        // The start is written in standard time and the end in daylight time, so each subtracts a
        // different offset. For "CET-1CEST,M3.5.0,M10.5.0/3" both fall at 01:00 UTC: 2 h - 1 h and
        // 3 h - 2 h.
        const int64_t begins = ChangeDay(year, start) * kSecondsADay + start.time - standard.offset;
        const int64_t ends = ChangeDay(year, end) * kSecondsADay + end.time - daylight.offset;
        // South of the equator daylight time spans the new year, so the end comes before the start
        // and only the stretch between them is standard. The start instant counts as daylight, the
        // end instant as standard.
        const bool inDst = begins < ends ? unixSeconds >= begins && unixSeconds < ends
                                         : !(unixSeconds >= ends && unixSeconds < begins);
        return inDst ? daylight : standard;
    }
};

std::shared_ptr<const TimeZoneRules> TimeZoneRules::Utc()
{
    auto rules = std::make_shared<TimeZoneRules>();
    rules->m_types.push_back(ZoneState{});
    return rules;
}

std::shared_ptr<const TimeZoneRules> TimeZoneRules::FromPosix(std::string_view text)
{
    PosixText in(text);
    auto rule = std::make_shared<PosixRule>();
    int64_t west = 0;
    if (!in.Name(rule->standard.abbreviation) || !in.Time(west)) {
        return nullptr;
    }
    // POSIX counts offsets west of UTC and ZoneState east of it, so the sign turns: "CET-1" reads
    // as -3600 and becomes 3600.
    rule->standard.offset = -west;
    if (!in.AtEnd()) {
        rule->hasDst = true;
        rule->daylight.dst = true;
        if (!in.Name(rule->daylight.abbreviation)) {
            return nullptr;
        }
        // Daylight time is one hour ahead of standard unless the text gives its own offset, as
        // "CET-1CEST-3" does.
        rule->daylight.offset = rule->standard.offset + kSecondsAnHour;
        if (!in.AtEnd() && in.Peek() != ',') {
            if (!in.Time(west)) {
                return nullptr;
            }
            rule->daylight.offset = -west;
        }
        if (in.AtEnd()) {
            // No change dates: those of the United States.
            rule->start = ChangeDate{'M', 3, 2, 0, 2 * kSecondsAnHour};
            rule->end = ChangeDate{'M', 11, 1, 0, 2 * kSecondsAnHour};
        } else if (!in.Take(',') || !in.Date(rule->start) || !in.Take(',') || !in.Date(rule->end) || !in.AtEnd()) {
            return nullptr;
        }
    }
    auto rules = std::make_shared<TimeZoneRules>();
    rules->m_types.push_back(rule->standard);
    rules->m_rule = std::move(rule);
    return rules;
}

std::shared_ptr<const TimeZoneRules> TimeZoneRules::FromTzif(std::string_view bytes)
{
    TzifBytes in(bytes);
    TzifHeader header;
    if (!ReadTzifHeader(in, header)) {
        return nullptr;
    }
    size_t timeSize = 4;
    // The first block has to be measured and skipped with its own header's counts; a second header
    // with counts of its own follows it.
    if (header.version >= '2') {
        // The 64-bit data that follows the 32-bit data is the one to read.
        if (!in.Has(header.DataBytes(4))) {
            return nullptr;
        }
        in.Skip(header.DataBytes(4));
        if (!ReadTzifHeader(in, header)) {
            return nullptr;
        }
        timeSize = 8;
    }
    // Covers the reads of the whole block below, and bounds the counts by the real size before
    // anything is reserved.
    if (!in.Has(header.DataBytes(timeSize))) {
        return nullptr;
    }
    auto rules = std::make_shared<TimeZoneRules>();
    rules->m_transitions.reserve(header.timeCount);
    for (uint32_t i = 0; i < header.timeCount; ++i) {
        // The 32-bit value goes through int32_t so that its sign survives the widening.
        rules->m_transitions.push_back(timeSize == 8 ? in.I64() : static_cast<int32_t>(in.U32()));
    }
    for (uint32_t i = 0; i < header.timeCount; ++i) {
        const uint8_t type = in.U8();
        // StateAt indexes the types unchecked, so a bad index is refused here.
        if (type >= header.typeCount) {
            return nullptr;
        }
        rules->m_transitionTypes.push_back(type);
    }
    std::vector<uint8_t> nameIndexes;
    for (uint32_t i = 0; i < header.typeCount; ++i) {
        ZoneState state;
        state.offset = static_cast<int32_t>(in.U32());
        state.dst = in.U8() != 0;
        // The names come after all the type records, so their positions are kept until the text is
        // read.
        nameIndexes.push_back(in.U8());
        rules->m_types.push_back(state);
    }
    const std::string_view names = in.Text(header.charCount);
    for (uint32_t i = 0; i < header.typeCount; ++i) {
        if (nameIndexes[i] >= names.size()) {
            return nullptr;
        }
        // A name runs from its index to the next zero byte, so one name may be the tail of
        // another.
        const std::string_view name = names.substr(nameIndexes[i]);
        rules->m_types[i].abbreviation = std::string(name.substr(0, name.find('\0')));
    }
    in.Skip(static_cast<size_t>(uint64_t{header.leapCount} * (timeSize + 4) + header.isStdCount + header.isUtCount));
    if (timeSize == 8) {
        // The footer: a POSIX TZ text between two new lines, for the times after the last transition.
        const std::string_view rest = in.Rest();
        const size_t end = rest.size() >= 2 && rest[0] == '\n' ? rest.find('\n', 1) : std::string_view::npos;
        if (end != std::string_view::npos && end > 1) {
            // A footer that does not parse is no error: without a rule, StateAt keeps the last
            // transition's type for later times.
            if (auto footer = FromPosix(rest.substr(1, end - 1))) {
                rules->m_rule = footer->m_rule;
            }
        }
    }
    return rules;
}

ZoneState TimeZoneRules::At(int64_t unixSeconds) const
{
    return StateAt(unixSeconds);
}

int64_t TimeZoneRules::OffsetAt(int64_t unixSeconds) const
{
    return StateAt(unixSeconds).offset;
}

const ZoneState& TimeZoneRules::StateAt(int64_t unixSeconds) const
{
    // From the last transition on the rule decides, if there is one; rules made by FromPosix have
    // no transitions, so they come here for every time.
    if (m_transitions.empty() || unixSeconds >= m_transitions.back()) {
        if (m_rule) {
            return m_rule->At(unixSeconds);
        }
        return m_transitions.empty() ? m_types.front() : m_types[m_transitionTypes.back()];
    }
    if (unixSeconds < m_transitions.front()) {
        return m_types.front();
    }
    // Finds the first transition later than the time; the one before it applies. With transitions
    // at 100 and 200, time 100 yields index 1 - 1 = 0, so a change counts from its own second. The
    // check above keeps the index from going below zero, and the search needs ascending times.
    const auto after = std::upper_bound(m_transitions.begin(), m_transitions.end(), unixSeconds);
    return m_types[m_transitionTypes[static_cast<size_t>(after - m_transitions.begin()) - 1]];
}

std::shared_ptr<const TimeZoneRules> TimeZoneRules::Current()
{
    const ZoneSource source = CurrentSource();
    // Taken before the file is read: if the file changes in between, the stored stamp is the older
    // one and the next call reads again.
    const platform::FileStamp stamp = platform::StampOfFile(source.path);
    std::lock_guard lock(g_currentLock);
    if (g_current && g_currentKey == source.key && g_currentStamp == stamp) {
        return g_current;
    }
    std::shared_ptr<const TimeZoneRules> rules = stamp.exists ? LoadZoneFile(source.path) : nullptr;
    if (!rules && source.set && !source.text.empty()) {
        rules = FromPosix(source.text);
    }
    // A zone that could not be read is cached as UTC too, so the load is not repeated until the
    // key or the stamp changes. Callers holding the former object keep it alive.
    g_current = rules ? rules : Utc();
    g_currentKey = source.key;
    g_currentStamp = stamp;
    return g_current;
}
