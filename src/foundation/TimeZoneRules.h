#pragma once
// The local time zone's rules as the program's own object, read from the tz database (TZif files) or
// a POSIX TZ text, so that converting a time never touches the C library's zone state, which the
// user-interface toolkit changes with tzset on its own thread.
//
// The zone is the one TZ names: unset, /etc/localtime; ":" followed by a path or name, or a path or
// name alone, the file (names below $TZDIR, else /usr/share/zoneinfo); otherwise a POSIX TZ text
// ("CET-1CEST,M3.5.0,M10.5.0/3"). A zone that cannot be read is UTC. Times after the last transition
// of a file follow the file's POSIX footer, so the rules of every year apply, past 2038 too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ZoneState
{
    int64_t offset = 0; // seconds east of UTC
    bool dst = false;
    std::string abbreviation = "UTC";
};

class TimeZoneRules
{
public:
    // The zone of TZ now; read again when TZ or the zone file changed. Any thread. It reads the
    // environment and the zone file's status on every call: callers that convert many times hold one
    // (LocalTimeConversion) for the whole operation.
    static std::shared_ptr<const TimeZoneRules> Current();

    // The rules of a TZif file's bytes; null when they are not one.
    static std::shared_ptr<const TimeZoneRules> FromTzif(std::string_view bytes);
    // The rules of a POSIX TZ text; null when it is not one.
    static std::shared_ptr<const TimeZoneRules> FromPosix(std::string_view text);
    static std::shared_ptr<const TimeZoneRules> Utc();

    ZoneState At(int64_t unixSeconds) const;
    // At(unixSeconds).offset without the copy of the zone's name.
    int64_t OffsetAt(int64_t unixSeconds) const;

    struct PosixRule; // the standard and daylight times of a POSIX TZ text and their change dates

private:
    const ZoneState& StateAt(int64_t unixSeconds) const;

    std::vector<int64_t> m_transitions;
    std::vector<uint8_t> m_transitionTypes;
    std::vector<ZoneState> m_types;
    std::shared_ptr<const PosixRule> m_rule; // times after the last transition; null: the last type
};
