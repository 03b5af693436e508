/*
 * Converts between UTC and local wall time and describes the zone's daylight saving in the form of
 * TIME_ZONE_INFORMATION. Times are turned into seconds, shifted by an offset from the current
 * TimeZoneRules and turned back. UTC to local needs one lookup, but a wall time can occur twice or
 * not at all, so that direction goes through ResolveLocal. Where daylight saving is to be ignored,
 * StandardZoneAt supplies the offset or name instead.
 */
#include "foundation/TimeZone.h"

#include "foundation/CalendarTime.h"
#include "foundation/TextConversion.h"
#include "foundation/TimeZoneRules.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int64_t kDay = 86400;

using Zone = ZoneState;
using Rules = TimeZoneRules;

// Every conversion asks the zone's rules of our own (TimeZoneRules), never the C library's: the
// user-interface toolkit calls tzset on its thread while workers convert times.

// The zone's standard time around an instant: the nearest moment without daylight saving.
Zone StandardZoneAt(const Rules& rules, int64_t unixSeconds)
{
    Zone zone = rules.At(unixSeconds);
    if (!zone.dst) {
        return zone;
    }
    // Looks outwards in steps of 14 days, the earlier side first, up to 392 days each way. A
    // stretch of standard time shorter than a step can be passed over.
    for (int64_t step = 14 * kDay; step <= 400 * kDay; step += 14 * kDay) {
        for (const int64_t probe : {unixSeconds - step, unixSeconds + step}) {
            Zone other = rules.At(probe);
            if (!other.dst) {
                return other;
            }
        }
    }
    // Only the flag changes; the offset and the abbreviation remain those of daylight saving.
    zone.dst = false; // daylight saving all year: nothing else to call standard
    return zone;
}

// The UTC instant of a local wall time (seconds as if the wall time were UTC).
int64_t ResolveLocal(const Rules& rules, int64_t wall)
{
    struct Candidate
    {
        int64_t utc;
        bool dst;
    };
    std::vector<Candidate> valid;
    // The wall time is looked up as if it were UTC, which is wrong by the offset itself. The
    // probes a day to either side make sure that the offsets before and after a nearby transition
    // are both tried.
    const Zone around[3] = {rules.At(wall - kDay), rules.At(wall), rules.At(wall + kDay)};
    for (int i = 0; i < 3; ++i) {
        bool seen = false;
        for (int j = 0; j < i; ++j) {
            seen = seen || around[j].offset == around[i].offset;
        }
        if (seen) {
            continue;
        }
        const int64_t utc = wall - around[i].offset;
        const Zone at = rules.At(utc);
        // An offset counts only if it is really in force at the instant it leads to. With +1 h
        // standard and +2 h daylight time, 02:30 in the repeated autumn hour passes twice, as
        // 00:30 and 01:30 UTC.
        if (at.offset == around[i].offset) {
            valid.push_back({utc, at.dst});
        }
    }
    if (!valid.empty()) {
        const Candidate* best = nullptr;
        for (const Candidate& c : valid) {
            // Daylight time wins over standard time, then the earlier instant wins, so the
            // repeated 02:30 above becomes 00:30 UTC.
            if (!best || (c.dst && !best->dst) || (c.dst == best->dst && c.utc < best->utc)) {
                best = &c;
            }
        }
        return best->utc;
    }
    // A skipped wall time: use the daylight offset, else the offset after the gap.
    for (const Zone& z : around) {
        // With the same offsets, a skipped 02:30 in spring becomes 00:30 UTC, which the clock
        // shows as 01:30 standard time.
        if (z.dst) {
            return wall - z.offset;
        }
    }
    return wall - around[2].offset;
}

bool WallSeconds(const SYSTEMTIME& time, int64_t& seconds)
{
    if (!IsValidSystemTime(time)) {
        return false;
    }
    // Milliseconds are lost here, so the converting callers hand them to UnixTimeToSystemTime
    // again. On failure seconds stays as it was.
    seconds = SystemTimeToUnixTime(time);
    return true;
}

void CopyName(char16_t (&target)[32], const std::string& name)
{
    const std::u16string wide = Utf8ToUtf16(name);
    size_t i = 0;
    // At most 31 units are copied and the rest is zeroed, so the name is terminated even when it
    // is cut.
    for (; i < wide.size() && i < 31; ++i) {
        target[i] = wide[i];
    }
    for (; i < 32; ++i) {
        target[i] = 0;
    }
}

// A transition instant as a rule date: month, weekday, occurrence (5 = last), wall time before it.
SYSTEMTIME RuleDate(int64_t instant, int64_t offsetBefore)
{
    const SYSTEMTIME wall = UnixTimeToSystemTime(instant + offsetBefore);
    SYSTEMTIME rule;
    rule.wMonth = wall.wMonth;
    rule.wDayOfWeek = wall.wDayOfWeek;
    // A weekday with no further one in its month is written as 5, even if it is only the fourth:
    // day 25 of 31 gives 5, while day 10 gives (10 - 1) / 7 + 1 = 2. The year is not filled in.
    const bool last = wall.wDay + 7 > GetDaysInMonth(wall.wYear, wall.wMonth);
    rule.wDay = static_cast<uint16_t>(last ? 5 : (wall.wDay - 1) / 7 + 1);
    rule.wHour = wall.wHour;
    rule.wMinute = wall.wMinute;
    rule.wSecond = wall.wSecond;
    return rule;
}

int CurrentYear()
{
    return GetSystemTimeNow().wYear;
}

} // namespace

bool LocalTimeFields(time_t t, tm& fields)
{
    const Zone zone = Rules::Current()->At(t);
    const int64_t wall = static_cast<int64_t>(t) + zone.offset;
    const SYSTEMTIME local = UnixTimeToSystemTime(wall);
    // On failure the caller's fields are left untouched.
    if (!IsValidSystemTime(local)) {
        return false;
    }
    SYSTEMTIME newYear;
    newYear.wYear = local.wYear;
    newYear.wMonth = 1;
    newYear.wDay = 1;
    fields = tm{};
    fields.tm_year = local.wYear - 1900;
    fields.tm_mon = local.wMonth - 1;
    fields.tm_mday = local.wDay;
    fields.tm_hour = local.wHour;
    fields.tm_min = local.wMinute;
    fields.tm_sec = local.wSecond;
    fields.tm_wday = local.wDayOfWeek;
    // Days since 1 January, from 0: 2 January 06:00 is 108000 s after New Year, and 108000 / 86400
    // gives 1.
    fields.tm_yday = static_cast<int>((wall - SystemTimeToUnixTime(newYear)) / kDay);
    fields.tm_isdst = zone.dst ? 1 : 0;
    fields.tm_gmtoff = static_cast<long>(zone.offset);
    fields.tm_zone = nullptr;
    return true;
}

SYSTEMTIME LocalToUtcSystemTime(const SYSTEMTIME& local, bool ignoreDst)
{
    int64_t wall = 0;
    if (!WallSeconds(local, wall)) {
        return SYSTEMTIME{};
    }
    const auto rules = Rules::Current();
    // Subtracting the offset found at the wall time only gives an approximate instant, enough to
    // find the nearby standard period. In a zone of +1 h and +2 h, 12:00 in July becomes 11:00 UTC
    // with ignoreDst and 10:00 UTC without.
    const int64_t utc = ignoreDst ? wall - StandardZoneAt(*rules, wall - rules->At(wall).offset).offset
                                  : ResolveLocal(*rules, wall);
    return UnixTimeToSystemTime(utc, local.wMilliseconds);
}

SYSTEMTIME UtcToLocalSystemTime(const SYSTEMTIME& utc, bool ignoreDst)
{
    return LocalTimeConversion(ignoreDst).ToLocal(utc);
}

// The rules are fetched once, so all conversions of one object agree with each other; a caller
// with many times to convert also saves the repeated fetch.
LocalTimeConversion::LocalTimeConversion(bool ignoreDst) : m_rules(Rules::Current()), m_ignoreDst(ignoreDst)
{
}

SYSTEMTIME LocalTimeConversion::ToLocal(const SYSTEMTIME& utc) const
{
    int64_t seconds = 0;
    if (!WallSeconds(utc, seconds)) {
        return SYSTEMTIME{};
    }
    const int64_t offset =
        m_ignoreDst ? StandardZoneAt(*m_rules, seconds).offset : m_rules->OffsetAt(seconds);
    return UnixTimeToSystemTime(seconds + offset, utc.wMilliseconds);
}

bool GetTimeZoneInformationForYear(int year, TIME_ZONE_INFORMATION& out)
{
    const auto rules = Rules::Current();
    out = TIME_ZONE_INFORMATION{};
    SYSTEMTIME first;
    first.wYear = static_cast<uint16_t>(year);
    first.wMonth = 1;
    first.wDay = 1;
    SYSTEMTIME next = first;
    next.wYear = static_cast<uint16_t>(year + 1);
    // The range reaches a day past both ends because the local year begins and ends at another
    // instant than the UTC year.
    const int64_t begin = SystemTimeToUnixTime(first) - kDay;
    const int64_t end = SystemTimeToUnixTime(next) + kDay;

    bool haveStart = false, haveEnd = false;
    Zone standard = rules->At(begin), daylight;
    Zone previous = standard;
    for (int64_t t = begin + kDay; t <= end && !(haveStart && haveEnd); t += kDay) {
        const Zone current = rules->At(t);
        // Only a change of the daylight flag counts; a zone that merely moves its standard offset
        // gets no rule date from it.
        if (current.dst != previous.dst) {
            int64_t lo = t - kDay, hi = t;
            // Halves the day between the two samples. lo keeps the old flag and hi has the new
            // one, so hi ends as the first second after the change.
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                (rules->At(mid).dst == previous.dst ? lo : hi) = mid;
            }
            const SYSTEMTIME rule = RuleDate(hi, previous.offset);
            // The year is judged by the wall time before the change, which drops transitions found
            // in the extra days. Start and end may come in either order, as south of the equator
            // the end comes first.
            const bool inYear = UnixTimeToSystemTime(hi + previous.offset).wYear == year;
            if (inYear && current.dst && !haveStart) {
                out.DaylightDate = rule;
                standard = previous;
                daylight = current;
                haveStart = true;
            } else if (inYear && !current.dst && !haveEnd) {
                out.StandardDate = rule;
                standard = current;
                daylight = previous;
                haveEnd = true;
            }
        }
        previous = current;
    }
    // A year with only one of the two transitions is treated as one without daylight saving. The
    // standard zone is then taken from around the start of July, and out is still filled although
    // the result is false.
    if (!haveStart || !haveEnd) {
        out.DaylightDate = SYSTEMTIME{};
        out.StandardDate = SYSTEMTIME{};
        const Zone zone = StandardZoneAt(*rules, SystemTimeToUnixTime(first) + 182 * kDay);
        out.Bias = static_cast<int32_t>(-zone.offset / 60);
        CopyName(out.StandardName, zone.abbreviation);
        CopyName(out.DaylightName, zone.abbreviation);
        return false;
    }
    // Bias is what is added to local time to reach UTC, in minutes: an offset of 3600 s gives -60.
    // Daylight time at 7200 s then gives a DaylightBias of -60 on top.
    out.Bias = static_cast<int32_t>(-standard.offset / 60);
    out.DaylightBias = static_cast<int32_t>(-(daylight.offset - standard.offset) / 60);
    CopyName(out.StandardName, standard.abbreviation);
    CopyName(out.DaylightName, daylight.abbreviation);
    return true;
}

uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& out)
{
    if (!GetTimeZoneInformationForYear(CurrentYear(), out)) {
        return kTimeZoneIdUnknown;
    }
    return Rules::Current()->At(SystemTimeToUnixTime(GetSystemTimeNow())).dst ? kTimeZoneIdDaylight
                                                                              : kTimeZoneIdStandard;
}

bool HasDaylightSaving()
{
    TIME_ZONE_INFORMATION info;
    return GetTimeZoneInformationForYear(CurrentYear(), info);
}

void ResolveTimeZoneTransitions(TIME_ZONE_INFORMATION& info)
{
    // Month 0 marks a missing rule, as GetTimeZoneInformationForYear leaves it when it returns
    // false.
    if (info.DaylightDate.wMonth == 0 || info.StandardDate.wMonth == 0) {
        info.StandardBias = 0;
        info.DaylightBias = 0;
        return;
    }
    for (SYSTEMTIME* date : {&info.DaylightDate, &info.StandardDate}) {
        // Turns the occurrence in wDay into a day of the month, so it must run only once on the
        // same info, and the caller has to set wYear first. With Sundays on 3, 10, 17 and 24,
        // occurrence 2 gives 10, and 5 ends at the last match, 24.
        const int n = date->wDay;
        const int days = GetDaysInMonth(date->wYear, date->wMonth);
        int matches = 0;
        for (int day = 1; day <= days && matches < n; ++day) {
            if (GetDayOfWeek(date->wYear, day, date->wMonth) == date->wDayOfWeek) {
                date->wDay = static_cast<uint16_t>(day);
                ++matches;
            }
        }
    }
}

bool IsDaylightSavingTime(const SYSTEMTIME& local)
{
    int64_t wall = 0;
    if (!WallSeconds(local, wall)) {
        return false;
    }
    const auto rules = Rules::Current();
    // A wall time in the repeated autumn hour counts as daylight time, since ResolveLocal prefers
    // it.
    return rules->At(ResolveLocal(*rules, wall)).dst;
}

CWideString GetTimeZoneName(bool ignoreDst, const SYSTEMTIME& local)
{
    int64_t wall = 0;
    if (!WallSeconds(local, wall)) {
        wall = SystemTimeToUnixTime(GetSystemTimeNow());
    }
    const auto rules = Rules::Current();
    const int64_t utc = ResolveLocal(*rules, wall);
    const Zone zone = rules->At(utc);
    const std::string name = !ignoreDst && zone.dst ? zone.abbreviation : StandardZoneAt(*rules, utc).abbreviation;
    return CWideString::FromUtf8(name);
}

CWideString GetTimeZoneLabel(const SYSTEMTIME& utc, bool useUtc, bool ignoreDst,
                             const char16_t* ignoreDstNote)
{
    if (useUtc) {
        return CWideString(u"UTC");
    }
    int64_t seconds = 0;
    if (!WallSeconds(utc, seconds)) {
        seconds = SystemTimeToUnixTime(GetSystemTimeNow());
    }
    const auto rules = Rules::Current();
    const Zone zone = rules->At(seconds);
    const CWideString name = CWideString::FromUtf8(
        !ignoreDst && zone.dst ? zone.abbreviation : StandardZoneAt(*rules, seconds).abbreviation);
    if (!ignoreDst) {
        return name;
    }
    // The note is appended only when daylight saving is ignored, to explain why the standard name
    // is shown in summer. A null note leaves empty parentheses.
    return CWideString(u"%s (%s)", name, ignoreDstNote ? ignoreDstNote : u"");
}

CWideString GetTimeZoneLabelNow(bool useUtc, bool ignoreDst, const char16_t* ignoreDstNote)
{
    return GetTimeZoneLabel(GetSystemTimeNow(), useUtc, ignoreDst, ignoreDstNote);
}
