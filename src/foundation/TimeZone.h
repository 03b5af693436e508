#pragma once
// UTC <-> local time after the system tz database (TZ, else /etc/localtime), read again whenever TZ or
// the zone file changed, so the rules of every year apply, past 2038 too. The zone's rules are the
// program's own (TimeZoneRules): no function here calls into the C library's zone state, so any thread
// may convert while another calls tzset. With ignore-DST set, local time is the zone's standard time
// all year round.
//
// Ambiguous local times (the hour repeated when daylight saving ends) count as daylight time; local
// times that do not exist (the hour skipped when it begins) are converted with the daylight offset.
// A SYSTEMTIME that cannot be converted gives an all-zero SYSTEMTIME.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>
#include <ctime>
#include <memory>

class TimeZoneRules;

// Results of GetTimeZoneInformation.
inline constexpr uint32_t kTimeZoneIdUnknown = 0; // the zone has no daylight saving this year
inline constexpr uint32_t kTimeZoneIdStandard = 1;
inline constexpr uint32_t kTimeZoneIdDaylight = 2;

// The fields localtime_r gives, from the zone's rules of our own (any thread), without the
// abbreviation (tm_zone is null). False when the time cannot be converted.
bool LocalTimeFields(time_t t, tm& fields);

SYSTEMTIME LocalToUtcSystemTime(const SYSTEMTIME& local, bool ignoreDst);
SYSTEMTIME UtcToLocalSystemTime(const SYSTEMTIME& utc, bool ignoreDst);

// UtcToLocalSystemTime with the zone looked up once, when the object is made: the caller holds it for
// one operation (an export, a list fill, a graph axis) and the next operation sees a zone changed in the
// meantime. Any number of threads may convert with one object.
class LocalTimeConversion
{
public:
    explicit LocalTimeConversion(bool ignoreDst);
    SYSTEMTIME ToLocal(const SYSTEMTIME& utc) const;

private:
    std::shared_ptr<const TimeZoneRules> m_rules;
    bool m_ignoreDst;
};

// True when the zone changes to and from daylight saving in the current year.
bool HasDaylightSaving();
// True when daylight saving is in force at that local time.
bool IsDaylightSavingTime(const SYSTEMTIME& local);

// The zone's rules for one year as the Windows record (names are the zone abbreviations,
// e.g. "CET" and "CEST"); true when the zone has daylight saving in that year.
bool GetTimeZoneInformationForYear(int year, TIME_ZONE_INFORMATION& out);
// The rules of the current year, and whether daylight saving is in force now (kTimeZoneId...).
uint32_t GetTimeZoneInformation(TIME_ZONE_INFORMATION& out);
// Turns the n-th-weekday rules of both transition dates into days of the year that the caller has
// written into both dates. Without daylight saving (a month 0) both extra biases become 0.
void ResolveTimeZoneTransitions(TIME_ZONE_INFORMATION& info);

// The zone's abbreviation at that local time: the daylight one when daylight saving is in force and
// not ignored, else the standard one.
CWideString GetTimeZoneName(bool ignoreDst, const SYSTEMTIME& local);

// The label shown next to times: "UTC" when times are shown in UTC; else the zone's name at that UTC
// time, followed by " (" ignoreDstNote ")" when daylight saving is ignored. The caller passes the note
// text in the user's language.
CWideString GetTimeZoneLabel(const SYSTEMTIME& utc, bool useUtc, bool ignoreDst,
                             const char16_t* ignoreDstNote);
CWideString GetTimeZoneLabelNow(bool useUtc, bool ignoreDst, const char16_t* ignoreDstNote);
