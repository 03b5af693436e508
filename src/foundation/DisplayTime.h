#pragma once
// Display and export texts of UTC times after the user's settings: UTC or local time (optionally
// without daylight saving), the locale's or the custom date and time formats, date and time in one or
// two columns.

#include "foundation/CWideString.h"
#include "foundation/LocaleFormat.h"
#include "foundation/SystemTypes.h"
#include "foundation/TimeZone.h"

#include <optional>
#include <span>
#include <string>

// The local display time of a UTC time (daylight saving ignored when the setting says so).
SYSTEMTIME UtcToDisplayLocalTime(const SYSTEMTIME& utc);

CWideString FormatDisplayDate(const SYSTEMTIME& utc, bool withLabel);
CWideString FormatDisplayTime(const SYSTEMTIME& utc, bool withLabel);
CWideString FormatDisplayDateTime(const SYSTEMTIME& utc, bool withLabel);

// "UTC", or the local zone's name at that time, with the "ignores daylight saving" note when it applies.
CWideString GetTimeZoneLabel(const SYSTEMTIME& utc);
CWideString GetTimeZoneLabelNow();

// The time stamp of exported rows and list columns; with milliseconds, a custom time format that has
// none gets the decimal sign (the language's, "." where an export's list separator is that sign) and
// "ms" after its seconds.
CWideString FormatTimeStampForExport(const SYSTEMTIME& utc, bool withMilliseconds);

// The same time stamps with the settings, the locale's patterns and the time zone read once, when it is
// made: one export's rows, one list fill. It keeps the date text of the last day it wrote, for the next
// rows of that day; one thread at a time.
class ExportTimeStampFormat
{
public:
    ExportTimeStampFormat();
    CWideString Format(const SYSTEMTIME& utc, bool withMilliseconds) const;
    // The time stamp appended to out.
    void Append(std::u16string& out, const SYSTEMTIME& utc, bool withMilliseconds) const;
    // The widest of the stamps of the times, with and without milliseconds, in columns (TextColumns).
    // The date and the clock of a stamp are measured apart, each once per day or clock shown.
    size_t WidestColumns(std::span<const SYSTEMTIME> utcTimes) const;

private:
    // The date text of the day, from the cache when the last time was of the same day.
    template <typename DayFormat>
    void AppendDay(std::u16string& out, const SYSTEMTIME& time, const DayFormat& format) const;
    // The columns of the date part of a stamp and of its clock part.
    size_t DateColumns(const SYSTEMTIME& time) const;
    size_t ClockColumns(const SYSTEMTIME& time, bool withMilliseconds) const;

    bool m_utc = false;
    bool m_customDate = false;
    bool m_customTime = false;
    bool m_dateAndTime = true;
    CWideString m_dateFormat;
    CWideString m_timeFormat;
    CWideString m_timeFormatWithMilliseconds;
    CWideString m_dateTimeSeparator;
    // The custom formats compiled, where set and not null.
    std::optional<CustomDateFormat> m_compiledDate;
    std::optional<CustomDateFormat> m_compiledTime;
    std::optional<CustomDateFormat> m_compiledTimeWithMilliseconds;
    bool m_dateOnlyFormat = false; // the custom date format reads no clock field
    LocalePatternFormat m_localeDate{LocalePatternFormat::Part::Date};
    LocalePatternFormat m_localeTime{LocalePatternFormat::Part::Time};
    LocalTimeConversion m_toLocal;
    mutable bool m_haveDay = false;
    mutable SYSTEMTIME m_day{};
    mutable std::u16string m_dayText;
};
