/*
 * Turns UTC times into texts by the current settings, in two ways. The FormatDisplay functions
 * read the settings at every call, shift the time to local unless UTC is set, choose a custom or
 * locale formatter and append the zone label last. ExportTimeStampFormat reads them once in its
 * constructor and compiles the custom formats; Append then writes date, separator and clock from
 * that state. Its const methods share the mutable day cache without a lock.
 */
#include "foundation/DisplayTime.h"

#include "foundation/LocaleFormat.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/TextTables.h"
#include "foundation/TimeZone.h"
#include "foundation/UserLocale.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kIgnoresDaylightSavingNote = 10589;

SYSTEMTIME DisplayTime(const SYSTEMTIME& utc)
{
    return GetUseUTC() ? utc : UtcToDisplayLocalTime(utc);
}

// Takes the UTC time and not the shifted one, because the label is looked up from UTC; a shifted
// time would be off by the zone's offset near a daylight saving change.
CWideString WithLabel(CWideString text, const SYSTEMTIME& utc, bool withLabel)
{
    if (withLabel) {
        text += u" ";
        text += GetTimeZoneLabel(utc);
    }
    return text;
}

CWideString DateText(const SYSTEMTIME& time, bool customAllowedWhenEmpty)
{
    const CWideString custom = GetCustomDateFormat();
    // A custom format that is switched on but empty falls back to the locale's date unless the
    // flag allows it.
    if (GetUseCustomDateFormat() && (customAllowedWhenEmpty || !custom.IsEmpty())) {
        return FormatDateCustom(custom.GetBuffer(), time);
    }
    return FormatDateLocale(time);
}

} // namespace

SYSTEMTIME UtcToDisplayLocalTime(const SYSTEMTIME& utc)
{
    return UtcToLocalSystemTime(utc, GetIgnoreDST());
}

CWideString FormatDisplayDate(const SYSTEMTIME& utc, bool withLabel)
{
    return WithLabel(DateText(DisplayTime(utc), false), utc, withLabel);
}

CWideString FormatDisplayTime(const SYSTEMTIME& utc, bool withLabel)
{
    const SYSTEMTIME time = DisplayTime(utc);
    const CWideString custom = GetCustomTimeFormat();
    // FormatDateCustom knows date and clock tokens alike, so a custom time format may show date
    // fields too. An empty one falls back to the locale's time.
    const CWideString text = GetUseCustomTimeFormat() && !custom.IsEmpty() ? FormatDateCustom(custom.GetBuffer(), time)
                                                                           : FormatTimeLocale(time);
    return WithLabel(text, utc, withLabel);
}

CWideString FormatDisplayDateTime(const SYSTEMTIME& utc, bool withLabel)
{
    // Both halves are made without a label, so that it stands once, after the time.
    CWideString text = FormatDisplayDate(utc, false);
    text += u" ";
    text += FormatDisplayTime(utc, false);
    return WithLabel(text, utc, withLabel);
}

CWideString GetTimeZoneLabel(const SYSTEMTIME& utc)
{
    return GetTimeZoneLabel(utc, GetUseUTC(), GetIgnoreDST(), GetTableTextBuffer(kIgnoresDaylightSavingNote));
}

CWideString GetTimeZoneLabelNow()
{
    return GetTimeZoneLabelNow(GetUseUTC(), GetIgnoreDST(), GetTableTextBuffer(kIgnoresDaylightSavingNote));
}

CWideString FormatTimeStampForExport(const SYSTEMTIME& utc, bool withMilliseconds)
{
    // Reads all settings and patterns for this one stamp; a loop over many rows should keep one
    // ExportTimeStampFormat instead.
    return ExportTimeStampFormat().Format(utc, withMilliseconds);
}

ExportTimeStampFormat::ExportTimeStampFormat()
    : m_utc(GetUseUTC()), m_customDate(GetUseCustomDateFormat()), m_customTime(GetUseCustomTimeFormat()),
      m_dateAndTime(GetShowDateAndTime()), m_dateFormat(GetCustomDateFormat()),
      m_timeFormat(GetCustomTimeFormat()),
      m_dateTimeSeparator(GetTwoColsDateAndTime() ? GetCustomListSeparator() : CWideString(u" ")),
      m_toLocal(GetIgnoreDST())
{
    // Stays a plain copy when the format already shows milliseconds or has no seconds to put them
    // after.
    m_timeFormatWithMilliseconds = m_timeFormat;
    if (m_customTime && m_timeFormat.Find(u"ms") < 0) {
        // "ss" is looked for before "s", so that the insertion lands behind both letters and does
        // not split the token. With the sign ",", "HH:mm:ss tt" becomes "HH:mm:ss,ms tt" and
        // "H:m:s" becomes "H:m:s,ms".
        int at = m_timeFormat.Find(u"ss");
        int length = 2;
        if (at < 0) {
            at = m_timeFormat.Find(u"s");
            length = 1;
        }
        if (at >= 0) {
            // The decimal sign of the numbers beside it: a time cell of an export is never split by
            // its list separator.
            const char16_t sign = GetCrtDecimalSeparator();
            CWideString fraction(std::u16string_view(&sign, 1));
            fraction += u"ms";
            m_timeFormatWithMilliseconds.Insert(at + length, fraction.GetBuffer());
        }
    }
    // A null format leaves its compiled form unset, and Append then writes nothing for that part.
    // Unlike the display functions, there is no fallback to the locale here.
    if (m_customDate && !m_dateFormat.IsNull()) {
        m_compiledDate.emplace(m_dateFormat.View());
        m_dateOnlyFormat = m_compiledDate->ReadsOnlyTheDate();
    }
    // Both time formats are compiled together; WidestColumns relies on this when it tests one and
    // dereferences the other.
    if (m_customTime && !m_timeFormat.IsNull()) {
        m_compiledTime.emplace(m_timeFormat.View());
        m_compiledTimeWithMilliseconds.emplace(m_timeFormatWithMilliseconds.View());
    }
}

CWideString ExportTimeStampFormat::Format(const SYSTEMTIME& utc, bool withMilliseconds) const
{
    if (!m_dateAndTime) {
        // The clock alone, null where its formatter gives null.
        const SYSTEMTIME time = m_utc ? utc : m_toLocal.ToLocal(utc);
        if (m_customTime) {
            return FormatDateCustom(
                (withMilliseconds ? m_timeFormatWithMilliseconds : m_timeFormat).GetBuffer(), time);
        }
        std::u16string text;
        if (!m_localeTime.Append(text, time)) {
            return CWideString();
        }
        return CWideString(std::u16string_view(text));
    }
    std::u16string stamp;
    Append(stamp, utc, withMilliseconds);
    return CWideString(std::u16string_view(stamp));
}

template <typename DayFormat>
void ExportTimeStampFormat::AppendDay(std::u16string& out, const SYSTEMTIME& time,
                                      const DayFormat& format) const
{
    // The cache does not record which format wrote it. That holds because the settings are fixed
    // at construction, so one object calls this with the same format every time. The weekday needs
    // no test, since it follows from the date.
    if (!m_haveDay || time.wDay != m_day.wDay || time.wMonth != m_day.wMonth || time.wYear != m_day.wYear) {
        m_dayText.clear();
        format.Append(m_dayText, time);
        m_day = time;
        m_haveDay = true;
    }
    out += m_dayText;
}

void ExportTimeStampFormat::Append(std::u16string& out, const SYSTEMTIME& utc, bool withMilliseconds) const
{
    const SYSTEMTIME time = m_utc ? utc : m_toLocal.ToLocal(utc);
    if (m_dateAndTime) {
        if (m_customDate) {
            // A date format with a clock field, such as "yyyy-MM-dd HH", changes within the day
            // and must go round the cache.
            if (m_compiledDate && m_dateOnlyFormat) {
                AppendDay(out, time, *m_compiledDate);
            } else if (m_compiledDate) {
                m_compiledDate->Append(out, time);
            }
        } else {
            // The locale's short date reads the date fields alone.
            AppendDay(out, time, m_localeDate);
        }
        // Written even when the date part came out empty, so the clock keeps its column.
        out += m_dateTimeSeparator.View();
    }
    if (m_customTime) {
        const std::optional<CustomDateFormat>& format =
            withMilliseconds ? m_compiledTimeWithMilliseconds : m_compiledTime;
        if (format) {
            format->Append(out, time);
        }
    } else {
        // A clock out of range appends nothing; the result is not passed on, so the stamp then
        // ends after the separator.
        m_localeTime.Append(out, time);
    }
}

// Formats into its own buffer and not through AppendDay, so measuring leaves the cached day as it
// was.
size_t ExportTimeStampFormat::DateColumns(const SYSTEMTIME& time) const
{
    std::u16string text;
    if (m_customDate) {
        if (m_compiledDate) {
            m_compiledDate->Append(text, time);
        }
    } else {
        m_localeDate.Append(text, time);
    }
    return TextColumns(text);
}

size_t ExportTimeStampFormat::ClockColumns(const SYSTEMTIME& time, bool withMilliseconds) const
{
    std::u16string text;
    if (m_customTime) {
        const std::optional<CustomDateFormat>& format =
            withMilliseconds ? m_compiledTimeWithMilliseconds : m_compiledTime;
        if (format) {
            format->Append(text, time);
        }
    } else {
        m_localeTime.Append(text, time);
    }
    return TextColumns(text);
}

size_t ExportTimeStampFormat::WidestColumns(std::span<const SYSTEMTIME> utcTimes) const
{
    // Adds the widths of date, separator and clock for each time and keeps the largest sum: a date
    // of 10 columns, a separator of 1 and a clock of 12 give 23. No times give 0.
    size_t widest = 0;
    if (!m_dateAndTime) {
        // The clock alone, as Format writes it.
        for (const SYSTEMTIME& utc : utcTimes) {
            widest = std::max(
                {widest, TextColumns(Format(utc, true).View()), TextColumns(Format(utc, false).View())});
        }
        return widest;
    }
    // A part that reads only its own fields is measured once per day or clock; the times of one day
    // come together, and a day shows few clocks.
    const bool dateAlone = !m_customDate || !m_compiledDate || m_dateOnlyFormat;
    // A custom time format that shows a date field, such as a month name, can differ in width
    // between days at the same clock, so its widths are not reused. An unset format writes nothing
    // and counts as alone.
    const bool clockAlone =
        !m_customTime || !m_compiledTime ||
        (m_compiledTime->ReadsOnlyTheClock() && m_compiledTimeWithMilliseconds->ReadsOnlyTheClock());
    const size_t separator = TextColumns(m_dateTimeSeparator.View());
    struct ClockWidth
    {
        SYSTEMTIME clock;
        size_t columns;
    };
    std::vector<ClockWidth> clocks;
    bool haveDay = false;
    SYSTEMTIME day{};
    size_t dayColumns = 0;
    for (const SYSTEMTIME& utc : utcTimes) {
        const SYSTEMTIME time = m_utc ? utc : m_toLocal.ToLocal(utc);
        // When the date format reads a clock field, the first test makes every time measured anew.
        if (!dateAlone || !haveDay || time.wDay != day.wDay || time.wMonth != day.wMonth ||
            time.wYear != day.wYear) {
            dayColumns = DateColumns(time);
            day = time;
            haveDay = true;
        }
        const auto sameClock = [&time](const ClockWidth& known) {
            return known.clock.wHour == time.wHour && known.clock.wMinute == time.wMinute &&
                   known.clock.wSecond == time.wSecond && known.clock.wMilliseconds == time.wMilliseconds;
        };
        size_t clockColumns = 0;
        const auto known = clockAlone ? std::find_if(clocks.begin(), clocks.end(), sameClock) : clocks.end();
        if (known != clocks.end()) {
            clockColumns = known->columns;
        } else {
            // The caller may write either form, so the wider one counts.
            clockColumns = std::max(ClockColumns(time, true), ClockColumns(time, false));
            if (clockAlone) {
                clocks.push_back({time, clockColumns});
            }
        }
        widest = std::max(widest, dayColumns + separator + clockColumns);
    }
    return widest;
}
