#pragma once
// Units, times and date patterns of the stored-data classes and the panels: length, elapsed-time and
// pressure conversions, display times, the user's custom date and time patterns, and checks of user
// input (numbers, file names, comma lists).

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class COleDateTime;

// Length units of the catalogue: 33 mm, 34 cm, 35 m, 36 km, 37 in, 38 ft. 1 converted (or the same
// unit), 0 when the pair has no factor (km as the source among them); the value is then unchanged.
int ConvertLengthUnits(double* value, uint16_t fromUnit, uint16_t toUnit);
// Elapsed-time units 0 ms, 1 s, 2 min, 3 h, 4 days; other ids leave the value unchanged. Always 1.
int ConvertElapsedTimeUnits(double* value, uint16_t fromUnit, uint16_t toUnit);
// "Elapsed Time ( mins )"; the unit name is empty for a unit above 4.
CWideString FormatElapsedTimeAxisTitle(uint16_t unit);

// A pressure in PSI from a reading in the catalogue unit 17 PSI .. 27 atm; another unit is taken as PSI.
float ConvertPressureToPsi(float pressure, uint16_t pressureUnit);
// The water column over the sensor for a pressure reading, in the length unit (33 mm, 34 cm, 37 in,
// 38 ft, else metres). A specific gravity of exactly 0 gives 0.
float ComputeWaterHeightFromPressure(float pressure, uint16_t pressureUnit, float specificGravity,
                                     uint16_t lengthUnit);

// Display times: local time, with daylight saving unless the IgnoreDST setting (read at each call) is on.
SYSTEMTIME GetCurrentDisplayTime();
// 1970-01-01 00:00:00.000 UTC as display time: the default date of calibration and log-type records.
SYSTEMTIME GetEpochDisplayTime();
SYSTEMTIME UtcToDisplayTime(const SYSTEMTIME& utc);
SYSTEMTIME DisplayTimeToUtc(const SYSTEMTIME& local);
// Absolute differences in whole milliseconds (rounded down). File times count 100 ns.
uint64_t SystemTimeDifference(const SYSTEMTIME& a, const SYSTEMTIME& b);
uint64_t FileTimeDifferenceMs(uint64_t a, uint64_t b);
// "TimeSyncTolerance" (HKCU "Software\Tarnix\Velmora\General Settings"), read once; default 10.
uint32_t GetTimeSyncTolerance();

// Custom patterns: tokens separated by blanks, ":", "-", ".", "/" or ",". Date tokens YYYY YY (any case),
// MMMM MMM MM M (upper case), DD D (any case); time tokens HH H hh h, mm m (lower case), ss s ms (any case).
bool IsValidCustomDatePattern(const CWideString& pattern);
bool IsValidCustomTimePattern(const CWideString& pattern);
// The user's valid custom pattern, else the locale's: kind 1 date, 2 time (without AM/PM), 3 both.
CWideString GetDateTimePattern(int kind);
// The pattern as strftime-style codes ("MM/DD/YYYY hh:mm:ss" gives "%m/%d/%Y %I:%M:%S %p"); "%#"
// asks for no leading zero.
CWideString PatternToFormatCodes(const CWideString& pattern);
// Renders codes of PatternToFormatCodes (%Y %y %B %b %m %d %H %I %M %S %p, each also with "#").
CWideString FormatOleDateTimeCodes(const COleDateTime& time, const CWideString& codes);

CWideString FormatSystemTimeWithPattern(const CWideString& pattern, const SYSTEMTIME& time);
CWideString FormatLocaleDate(const SYSTEMTIME& time);
CWideString FormatLocaleTime(const SYSTEMTIME& time);
// The date (and unless dateOnly, a blank and the time) with the custom pattern when allowed, valid
// and switched on, else the locale's.
CWideString FormatDateText(const SYSTEMTIME& time, bool dateOnly, bool allowCustom);
CWideString FormatTimeText(const SYSTEMTIME& time, bool allowCustom);
CWideString FormatDateTimeText(const COleDateTime& time, bool dateOnly, bool allowCustom);
CWideString FormatOleTimeText(const COleDateTime& time, bool allowCustom);
// The time-axis format of the plot ("tt" as "AM/PM", "ms" as "zzz"). Always 1.
int ConvertTimePatternForPlot(const CWideString& pattern, CWideString* out);
// "Mar 05, 2009; 02:07:09PM"; empty for an invalid time.
CWideString FormatTraceTimeStamp(const COleDateTime& time);

// Digits with at most one decimal separator (the locale's, the runtime's or ".", when allowed), "-" first
// (when allowed) or after "e", "+" after "e", one lower-case "e".
bool IsNumericText(bool allowMinus, bool allowDecimal, const CWideString& text);
// 1 and the value when IsNumericText accepts the text and ReadTypedNumber reads all of it as a float; else 0.
int ParseFloatText(const CWideString& text, float* out);
// Every "," ends an item (empty items kept, no trimming): 0; -1 for an empty text (items unchanged).
int SplitCommaList(const CWideString& text, CDynArray<CWideString>& items);
// 1 when the name holds none of < > ? * : / | \ ".
int IsValidFileName(const CWideString& name);
// A new GUID in registry form: 1, or 0 when none could be made.
int CreateGuidString(CWideString& out);
