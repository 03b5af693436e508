// The data section of a log export: record count, sensors, time zone, column headers, one line per
// row and the warning after rows with internal sensor errors.

#include "logfile/LogExport.h"

#include "device/DeviceTextIds.h"
#include "device/Catalogue.h"
#include "foundation/CalendarTime.h"
#include "foundation/DisplayTime.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/TextTables.h"
#include "logfile/CTWLogFile.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogFileResults.h"
#include "texts/ProgramTexts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using TWSystem::CTWLogFile;

// Ids of translated texts: each is resolved through GetTableText when its line or heading is
// written, so the words follow the text table and not this code.
constexpr uint32_t kTextLogData = 10084;
constexpr uint32_t kTextRecordCount = 10085;
constexpr uint32_t kTextSensors = 10088;
constexpr uint32_t kTextElapsedTime = 10115;
constexpr uint32_t kTextTimeZone = 10585;
constexpr uint32_t kTextCorrected = 10615;

constexpr uint16_t kDataTagLevelReferenceVal = 22;
constexpr uint16_t kTagBaroAdjustedValues = 34;
constexpr uint16_t kParameterHidden = 5001;
constexpr uint16_t kParameterBaroAdjustment = 5000;
constexpr uint16_t kParameterShownForBaroAdjustment = 16;
// Statuses below this value print the bare number; from here up AppendCell adds the status label
// in parentheses. This exact status also triggers the closing note of the data section.
constexpr uint32_t kStatusSensorError = 3;
// Used for a parameter that has no record in the layout's paramCfgs.
constexpr uint32_t kDefaultDecimals = 6;

struct ElapsedUnit
{
    uint32_t textId;
    // Divisor for a time span in milliseconds: 90000 ms in the unit of 60000.0 prints as 1.500.
    double millisecondsPerUnit;
};

// By the ElapsedTimeUnits value; months and years are the Gregorian calendar's averages.
constexpr std::array<ElapsedUnit, 8> kElapsedUnits = {{
    {10130, 0.001},
    {10129, 1.0},
    {10128, 1000.0},
    {10126, 60000.0},
    {10124, 3600000.0},
    {10122, 86400000.0},
    {10120, 2629746000.0},
    {10118, 31556952000.0},
}};

// 10^0 to 10^19, all that 64 bits hold.
constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& entry : powers) {
        entry = power;
        power *= 10; // wraps after the last, unused
    }
    return powers;
}();
// 10^9 is below 2^30, so a 53-bit mantissa times the power stays below 2^83 and fits the 128-bit
// product in ScaleExactly.
constexpr uint32_t kMaxExactDecimals = 9;
// The longest text of the exact arithmetic: the sign, twenty digits and the point.
constexpr size_t kMaxExactFixedLength = 22;

// The value times 10^decimals rounded as printf's "%.Df" rounds it, in whole-number arithmetic: a double
// is a whole number over a power of two, so the product rounds exactly (half to even). False where the
// digits do not fit the arithmetic (whole numbers of 2^52 and more, values below 2^-75 other than zero,
// infinities, NaN, more than 9 decimals).
bool ScaleExactly(double value, uint32_t decimals, uint64_t& whole, bool& negative)
{
    if (decimals > kMaxExactDecimals) {
        return false;
    }
    const auto bits = std::bit_cast<uint64_t>(value);
    negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    whole = 0;
    // Zero leaves early because it has no set bit to normalise by. The sign is already stored, so
    // -0.0 still prints with its minus.
    if (exponent == 0 && mantissa == 0) {
        return true;
    }
    int shift = 1074; // value = mantissa / 2^shift
    if (exponent != 0) {
        mantissa |= uint64_t{1} << 52;
        // The exponent bias of 1023 plus the 52 fraction bits. For 1.0 the exponent field is 1023,
        // which gives mantissa 2^52 and shift 52.
        shift = 1075 - exponent;
    }
    // A shift of zero or less means the value is 2^52 or more. The upper limit keeps the shifts of
    // the 128-bit path below the type's width, where they are defined.
    if (exponent == 0x7FF || shift <= 0 || shift >= 128) {
        return false;
    }
    // Readings are floats: without the zeros below their 24 bits the product mostly fits 64 bits.
    const int zeros = std::min(std::countr_zero(mantissa), shift - 1);
    // The zeros dropped are capped at shift - 1, so shift stays at least 1 and the half below can
    // be formed. For 2.5 the mantissa 5 * 2^50 with shift 51 becomes 5 with shift 1.
    mantissa >>= zeros;
    shift -= zeros;
    uint64_t narrow = 0;
    // The quick path needs both tests: a 64-bit shift by 64 or more is undefined, and a product
    // that overflowed would have lost its top digits. Otherwise the same rounding is repeated in
    // 128 bits.
    if (shift < 64 && !__builtin_mul_overflow(mantissa, kPowersOfTen[decimals], &narrow)) {
        whole = narrow >> shift;
        const uint64_t rest = narrow & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        // An exact tie goes to the even neighbour. 2.5 with no decimals has narrow 5 and shift 1,
        // so whole is 2, rest and half are both 1, and the result stays 2; 3.5 gives 3 with the
        // same tie and becomes 4.
        if (rest > half || (rest == half && (whole & 1) != 0)) {
            ++whole;
        }
        return true;
    }
    using Wide = unsigned __int128;
    const Wide scaled = Wide{mantissa} * kPowersOfTen[decimals];
    Wide rounded = scaled >> shift;
    const Wide rest = scaled - (rounded << shift);
    const Wide half = Wide{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) {
        ++rounded;
    }
    // The digit writers take 64 bits, so a larger result is refused here although the 128-bit
    // product itself was exact. The caller then falls back to std::to_chars.
    if (rounded >> 64 != 0) {
        return false;
    }
    whole = static_cast<uint64_t>(rounded);
    return true;
}

// The characters of the scaled value as "% .Df" writes them: the sign ('-' or a blank), at least one
// digit, then the point and the decimals.
size_t ExactFixedLength(uint64_t whole, uint32_t decimals)
{
    // From the bits an estimate at most one short (1233 / 4096 is just above log10 2), then the test.
    size_t digits = (static_cast<size_t>(std::bit_width(whole)) * 1233) >> 12;
    // The estimate is corrected upwards by one comparison. 999 and 1000 both have 10 bits and an
    // estimate of 3; 1000 reaches 10^3 and gets 4 digits, 999 keeps 3.
    if (digits < kPowersOfTen.size() && whole >= kPowersOfTen[digits]) {
        ++digits;
    }
    // Zero has no bits and an estimate of 0 but is still written as one digit.
    digits = std::max<size_t>(digits, 1);
    // With no more digits than decimals, a single zero stands before the point. 5 with 3 decimals
    // is " 0.005", length 6; 12345 with 2 decimals is " 123.45", length 7.
    const size_t before = digits > decimals ? digits - decimals : 1;
    return 1 + before + (decimals > 0 ? 1 + decimals : 0);
}

// Those characters written so that they end at end, from the last digit back; their start.
char* WriteExactFixedBackward(char* end, uint64_t whole, uint32_t decimals, char point, bool negative)
{
    // The two characters of a number n from 0 to 99 start at offset 2n, so one division by 100
    // yields two digits.
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char* first = end;
    const auto pair = [&](uint64_t twoDigits) {
        first -= 2;
        std::memcpy(first, kPairs + twoDigits * 2, 2);
    };
    // Exactly decimals digits are written here, even after whole has run down to zero, which
    // supplies the leading zeros of a fraction. 5 with 3 decimals writes "05", then "0", then the
    // point.
    if (decimals > 0) {
        uint32_t left = decimals;
        for (; left >= 2; left -= 2) {
            pair(whole % 100);
            whole /= 100;
        }
        if (left == 1) {
            *--first = static_cast<char>('0' + whole % 10);
            whole /= 10;
        }
        *--first = point;
    }
    while (whole >= 100) {
        pair(whole % 100);
        whole /= 100;
    }
    // At most two digits are left. A single one takes the other branch, so no leading zero
    // appears, while a remaining zero still gives the "0" before the point.
    if (whole >= 10) {
        pair(whole);
    } else {
        *--first = static_cast<char>('0' + whole);
    }
    *--first = negative ? '-' : ' ';
    return first;
}

// printf's "% W.Df" with an ASCII point written at out, which has room for width + kMaxExactFixedLength
// characters: the end, or null where ScaleExactly cannot give the digits.
char* WriteExactFixedCell(char* out, double value, uint32_t width, uint32_t decimals, char point)
{
    uint64_t whole = 0;
    bool negative = false;
    // Nothing has been written to out at this point, so on null the caller can use the same place
    // for another formatting.
    if (!ScaleExactly(value, decimals, whole, negative)) {
        return nullptr;
    }
    const size_t length = ExactFixedLength(whole, decimals);
    // The width is a minimum: a longer number is written in full and widens its cell. 3.14159 in
    // width 10 with 2 decimals becomes 314, takes 5 characters and gets 5 blanks before them.
    const size_t blanks = length < width ? width - length : 0;
    std::memset(out, ' ', blanks);
    // The end has to be known first, because the digits are produced from the last one back. The
    // length from ExactFixedLength must therefore match what WriteExactFixedBackward writes.
    char* end = out + blanks + length;
    WriteExactFixedBackward(end, whole, decimals, point, negative);
    return end;
}

// printf's "% .Df" of a finite or infinite value with point as its decimal sign: the blank sign flag,
// no padding.
class FixedText
{
public:
    // Tries the exact arithmetic first and lets std::to_chars handle what that refuses. In both
    // cases m_first and m_last mark the text inside one of the object's own buffers.
    FixedText(double value, uint32_t decimals, char point)
    {
        uint64_t whole = 0;
        bool negative = false;
        if (ScaleExactly(value, decimals, whole, negative)) {
            m_last = m_stack + sizeof m_stack;
            m_first = WriteExactFixedBackward(m_last, whole, decimals, point, negative);
            return;
        }
        // One character is kept free in front, because std::to_chars writes a minus but no blank
        // for other values; the blank is put there afterwards.
        m_first = m_stack + 1;
        char* last = m_stack + sizeof m_stack;
        std::to_chars_result written =
            std::to_chars(m_first, last, value, std::chars_format::fixed, static_cast<int>(decimals));
        if (written.ec != std::errc()) {
            // The largest double has 309 digits before the point, so 400 characters besides the
            // decimals also leave room for the sign, the point and the free character in front.
            m_heap.resize(decimals + 400);
            m_first = m_heap.data() + 1;
            last = m_heap.data() + m_heap.size();
            written =
                std::to_chars(m_first, last, value, std::chars_format::fixed, static_cast<int>(decimals));
        }
        m_last = written.ptr;
        std::replace(m_first, m_last, '.', point);
        if (*m_first != '-') {
            *--m_first = ' ';
        }
    }
    // The pointers lead into this object's own m_stack or m_heap, so a member-wise copy would
    // point into the original's buffers. For the same reason a View must not outlive its
    // FixedText.
    FixedText(const FixedText&) = delete;
    FixedText& operator=(const FixedText&) = delete;

    std::string_view View() const { return std::string_view(m_first, static_cast<size_t>(m_last - m_first)); }

private:
    char m_stack[128];
    std::vector<char> m_heap;
    char* m_first = nullptr;
    char* m_last = nullptr;
};

// Where a cell's text goes: a text of its own, or straight into the export file's buffer.
struct TextSink
{
    // TextSink and FileSink offer the same four calls, so AppendFixed and AppendCell run unchanged
    // on either. Both hold a reference only, and the target must outlive the sink.
    std::u16string& out;
    void Ascii(std::string_view text) { out.append(text.begin(), text.end()); }
    void Blanks(size_t n) { out.append(n, u' '); }
    void PaddedAscii(size_t blanks, std::string_view text)
    {
        Blanks(blanks);
        Ascii(text);
    }
    void Text(std::u16string_view text) { out += text; }
};

struct FileSink
{
    ExportFile& file;
    void Ascii(std::string_view text) { file.AppendAscii(text); }
    void Blanks(size_t n) { file.AppendBlanks(n); }
    void PaddedAscii(size_t blanks, std::string_view text) { file.AppendPaddedAscii(blanks, text); }
    void Text(std::u16string_view text) { file.AppendText(text); }
};

// printf's "% W.Df" with the decimal sign: right-aligned in width.
template <typename Sink>
void AppendFixed(Sink& out, double value, uint32_t width, uint32_t decimals, char16_t sign)
{
    const bool asciiSign = sign < 0x80;
    if constexpr (std::is_same_v<Sink, FileSink>) {
        // A CSV file's cell written where it belongs, without a copy.
        if (asciiSign && out.file.IsCsv()) {
            // The room is asked for before the length is known, so it covers the full width plus
            // the longest exact text. Only KeepAsciiRoom takes the characters over; if the exact
            // form is refused that call is left out and the general path below writes the cell.
            char* at = out.file.AsciiRoom(width + kMaxExactFixedLength);
            if (const char* end = WriteExactFixedCell(at, value, width, decimals, static_cast<char>(sign))) {
                out.file.KeepAsciiRoom(end);
                return;
            }
        }
    }
    const FixedText text(value, decimals, asciiSign ? static_cast<char>(sign) : '.');
    const std::string_view digits = text.View();
    const size_t blanks = digits.size() < width ? width - digits.size() : 0;
    // An ASCII sign is already in the digits, so no split is needed. Any other sign does not fit
    // in a char: the text is then made with '.' and split there, and the sign goes in between as
    // UTF-16. Texts without a point, such as infinity, are written whole.
    const size_t point = asciiSign ? std::string_view::npos : digits.find('.');
    if (point == std::string_view::npos) {
        out.PaddedAscii(blanks, digits);
        return;
    }
    out.PaddedAscii(blanks, digits.substr(0, point));
    out.Text(std::u16string_view(&sign, 1));
    out.Ascii(digits.substr(point + 1));
}

template <typename Sink>
void AppendCell(Sink& out, const LogDataValue& cell, double value, uint32_t width, uint32_t decimals,
                char16_t sign, const std::array<CWideString, 9>& labels)
{
    // Only the low 16 bits are the status; anything above them is ignored here and in the sensor
    // error test of the row loop.
    const uint32_t status = cell.status & 0xFFFF;
    if (status < kStatusSensorError) {
        AppendFixed(out, value, width, decimals, sign);
        return;
    }
    // Statuses of 8 and more share the last label.
    const CWideString& label = labels[std::min<uint32_t>(status, 8)];
    // The 3 stands for the blank and the two parentheses. In a width of 16 a label of 3 columns
    // leaves 10 for the number, so the whole cell still ends at the column's edge. The arithmetic
    // is signed because a long label can make the rest negative.
    const int64_t n = static_cast<int64_t>(width) - static_cast<int64_t>(TextColumns(label.View()) + 3);
    if (n > 0) {
        AppendFixed(out, value, static_cast<uint32_t>(n), decimals, sign);
        out.Ascii(" (");
        out.Text(label.View());
        out.Ascii(")");
        return;
    }
    // With no room left for a fixed number, the shorter %g form is used and padded if it fits. It
    // may still exceed the width, in which case it is written uncut.
    const std::u16string text = FormatTextOf(u"%g (%s)", value, label);
    const size_t columns = TextColumns(text);
    if (columns < width) {
        out.Blanks(width - columns);
    }
    out.Text(text);
}

// The status abbreviations of statuses 0 to 7, then "Unknown" for every status above.
std::array<CWideString, 9> StatusLabels()
{
    std::array<CWideString, 9> labels;
    for (uint16_t status = 0; status < 8; ++status) {
        labels[status] = GetSensorStatusAbbreviation(status);
    }
    labels[8] = GetTableText(kTextUnknown);
    return labels;
}

// A header cell of exactly width characters: cut at its end or padded on the left.
std::u16string HeaderCell(const CWideString& text, uint32_t width)
{
    std::u16string cell(text.View().substr(0, PrefixWithinColumns(text.View(), width)));
    // The cut has to come first: the padding is an unsigned difference, which would wrap to a huge
    // count for a cell wider than width.
    cell.insert(0, width - TextColumns(cell), u' ');
    return cell;
}

// SystemTimeToFileTime64 of the rows' times with the calendar part once per day: rows come day by day.
class RowFileTimes
{
public:
    uint64_t Of(const SYSTEMTIME& utc)
    {
        // Only the date decides whether the stored midnight still holds. Rows that jump between
        // days stay correct and merely cost a conversion at each change.
        if (!m_haveDay || utc.wDay != m_day.wDay || utc.wMonth != m_day.wMonth || utc.wYear != m_day.wYear) {
            m_day = utc;
            m_day.wHour = 0;
            m_day.wMinute = 0;
            m_day.wSecond = 0;
            m_day.wMilliseconds = 0;
            m_dayTicks = SystemTimeToFileTime64(m_day);
            m_haveDay = true;
        }
        // A time that is no valid calendar time gets what the full conversion gives it.
        if (m_dayTicks == 0 || utc.wHour > 23 || utc.wMinute > 59 || utc.wSecond > 59 ||
            utc.wMilliseconds > 999) {
            return SystemTimeToFileTime64(utc);
        }
        // The 64-bit operands matter for the ticks: a day's 86399 seconds times the ticks per
        // second would overflow 32 bits. 01:02:03 gives 3600 + 120 + 3 = 3723 seconds.
        const uint64_t seconds = uint64_t{utc.wHour} * 3600 + uint64_t{utc.wMinute} * 60 + utc.wSecond;
        return m_dayTicks + seconds * kFileTimeTicksPerSecond +
               uint64_t{utc.wMilliseconds} * kFileTimeTicksPerMillisecond;
    }

private:
    bool m_haveDay = false;
    // Midnight of the day last converted; m_dayTicks is its file time and is valid only together
    // with m_haveDay.
    SYSTEMTIME m_day{};
    uint64_t m_dayTicks = 0;
};

// True where the log type or its settings allow rows less than a second apart: an interval of 500
// ms shows milliseconds, one of 1000 ms does not. Settings that cannot be read, and other log
// types, count as false.
bool ShowMilliseconds(const CTWLogFile& log)
{
    switch (log.GetLogType()) {
    case kLogTypeLogarithmic:
        return true;
    case kLogTypeFastLinear: {
        LogIntervalSetting linear;
        return log.GetLinearSettings(linear) == kResultOk && linear.intervalMs < 1000;
    }
    case kLogTypeStepLinear: {
        CDynArray<LogIntervalSetting> steps;
        uint32_t logarithmic = 0;
        if (log.GetSteps(steps, logarithmic) != kResultOk) {
            return false;
        }
        // A single sub-second or logarithmic step is enough, since all rows of an export share one
        // time stamp format.
        return logarithmic != 0 || std::any_of(steps.begin(), steps.end(), [](const LogIntervalSetting& s) {
                   return s.intervalMs < 1000;
               });
    }
    default:
        return false;
    }
}

} // namespace

// The first record with the id wins. The search is linear, so the export looks the decimals up
// once per column and not once per cell.
uint32_t GetParameterDecimals(uint16_t parameterId)
{
    for (const ParamCfg_s& record : GetExportLayout().paramCfgs) {
        if (record.paramId == parameterId) {
            return record.decimals;
        }
    }
    return kDefaultDecimals;
}

// Goes through the same AppendCell as the export rows, so padding, rounding and status labels
// follow one rule. The level offset of adjusted logs is not applied, as only the row loop adds it.
CWideString FormatDataCellText(const LogDataValue& value, uint16_t parameterId)
{
    std::u16string cell;
    TextSink sink{cell};
    AppendCell(sink, value, value.value, GetExportLayout().chnlColWidth, GetParameterDecimals(parameterId),
               GetCrtDecimalSeparator(), StatusLabels());
    return CWideString(std::u16string_view(cell));
}

// Writes the section in a fixed order: counts and sensors, time zone, header rows, data rows,
// note. Without EXPORT_DATA it returns before writing anything. A failed write stops the row loop,
// but the result to ask for it is file.GetResult(), not the return value.
uint32_t ExportDataSection(ExportFile& file, const CTWLogFile& log, uint32_t flags, const SYSTEMTIME& start,
                           const SYSTEMTIME& end)
{
    if (!(flags & EXPORT_DATA)) {
        return kNullArgument;
    }
    const ExportLayout& layout = GetExportLayout();
    const bool csv = file.IsCsv();
    const bool twoColumns = GetTwoColsDateAndTime();
    const bool elapsed = GetShowElapsedTime();
    // Settings beyond the table are held to its last entry, years.
    const ElapsedUnit& unit = kElapsedUnits[std::min<uint32_t>(GetElapsedTimeUnits(), 7)];
    const uint32_t width = layout.chnlColWidth;

    // This is the log's total. It is also what the record count line reports, whatever interval is
    // exported.
    const uint32_t rowCount = log.GetDataRowCount();
    CDeviceTime firstTime;
    CDeviceTime lastTime;
    const bool haveRows = rowCount > 0 && log.GetFirstDataTime(firstTime) == kResultOk &&
                          log.GetLastDataTime(lastTime) == kResultOk;
    const bool whole = IsWholeLogInterval(start, end);
    CDeviceTime from(start);
    CDeviceTime to(end);
    // The interval is narrowed to the time the log covers. The whole-log case skips this, and its
    // rows are not compared with the interval at all.
    if (!whole && haveRows) {
        from = from < firstTime ? firstTime : from;
        to = lastTime < to ? lastTime : to;
    }

    CDynArray<LogChannelHeader> headers;
    log.GetChannelHeaders(headers);
    // Barometrically adjusted logs show the level with its offset.
    int offsetChannel = -1;
    double levelOffset = 0.0;
    LogMetaTag tag;
    if (log.GetMetaTagValue(kTagBaroAdjustedValues, tag) == kResultOk && tag.Value().GetLong() == 1) {
        // Only the first channel with parameter 4 or 5 gets the offset; a second one would be
        // printed as recorded.
        for (uint32_t c = 0; c < headers.GetCount() && offsetChannel < 0; ++c) {
            if (headers[c].parameterId == 4 || headers[c].parameterId == 5) {
                offsetChannel = static_cast<int>(c);
            }
        }
        if (offsetChannel >= 0) {
            // The tag with the name is preferred and the numbered one is the fallback. With
            // neither, the offset stays 0.0 and the values are unchanged.
            if (log.GetMetaTagByName(u"LevelOffset", tag) == kResultOk ||
                log.GetMetaTagValue(kDataTagLevelReferenceVal, tag) == kResultOk) {
                levelOffset = tag.GetValueAsDouble();
            }
        }
    }
    // Here the tag's presence is enough, whatever its value, while the offset above needs the
    // value 1. This flag governs the header rows only.
    const bool baroTag = log.GetMetaTagValue(kTagBaroAdjustedValues, tag) == kResultOk;

    if (!csv) {
        WriteSectionBreak(file);
    }
    WriteExportLine(file, CWideString(u"%s:\n", GetTableText(kTextLogData)));
    // The doubled %% comes out of the formatting as one, so the line carries the same "%," mark
    // that separates the CSV columns below.
    WriteExportLine(
        file, CWideString(csv ? u"%s%%,%u\n\n" : u"%s: %u\n", GetTableText(kTextRecordCount), rowCount));

    // One entry per serial number in order of first appearance: channels of 1001, 1001 and 1002
    // count as two sensors. The pointers lead into headers, which must not change while they are
    // used.
    std::vector<const LogChannelHeader*> sensors;
    for (const LogChannelHeader& header : headers) {
        if (std::none_of(sensors.begin(), sensors.end(), [&](const LogChannelHeader* known) {
                return known->sensorSerialNumber == header.sensorSerialNumber;
            })) {
            sensors.push_back(&header);
        }
    }
    WriteExportLine(file, CWideString(csv ? u"%s%%,%u\n\n" : u"%s: %u\n", GetTableText(kTextSensors),
                                      static_cast<uint32_t>(sensors.size())));
    for (size_t k = 0; k < sensors.size(); ++k) {
        // As it stands, never quoted: the commas of the CSV line are its columns.
        file.AppendText(CWideString(csv ? u" ,%u,%u,%s\n\n" : u"\t%u - %u: %s\n", static_cast<uint32_t>(k + 1),
                                    sensors[k]->sensorSerialNumber, GetSensorTypeName(sensors[k]->sensorTypeId))
                            .View());
    }

    // The zone label depends on the time asked for, so the first and last rows may differ; then
    // both are named with a slash between them. UTC display needs no such line.
    if (!GetUseUTC() && haveRows && !firstTime.IsZero()) {
        const CWideString firstZone = GetTimeZoneLabel(firstTime.ToSystemTime());
        const CWideString lastZone = GetTimeZoneLabel(lastTime.ToSystemTime());
        WriteExportLine(file,
                        firstZone == lastZone
                            ? CWideString(u"%s: %s", GetTableText(kTextTimeZone), firstZone)
                            : CWideString(u"%s: %s/%s", GetTableText(kTextTimeZone), firstZone, lastZone));
    }
    // Also ends the time zone line, which is written without a line break of its own.
    WriteExportLine(file, std::u16string_view(u"\n\n"));

    // Column headers. Every column, cells included, is followed by the separator, so that header rows
    // and data rows have the same columns.
    const std::u16string separator = csv ? u"%," : kTextColumnSeparator;
    const CWideString timeHeading = BuildTimeColumnHeading(csv);
    const CWideString elapsedLabel = GetTableText(kTextElapsedTime);
    // At least as wide as its label, so the label is never cut. The elapsed numbers in the rows
    // use the same width to stay beneath it.
    const uint32_t elapsedWidth = std::max<uint32_t>(layout.elapsedTimeColWidth,
                                                     static_cast<uint32_t>(TextColumns(elapsedLabel.View())));
    std::u16string timeIndent;
    std::u16string elapsedIndent;
    if (csv) {
        // With date and time in separate columns the CSV stamp fills two of them, so the header
        // rows must skip two.
        timeIndent = twoColumns ? u"%,%," : u"%,";
        elapsedIndent = u"%,";
    } else {
        timeIndent = std::u16string(TextColumns(timeHeading.View()), u' ') + separator;
        elapsedIndent = std::u16string(elapsedWidth, u' ') + separator;
    }
    const std::u16string fullIndent = timeIndent + (elapsed ? elapsedIndent : u"");
    // The elapsed label belongs directly above its unit. That is the serial number row normally,
    // and the correction row when baroTag adds one in between.
    const std::u16string elapsedNamed =
        timeIndent + (elapsed ? HeaderCell(elapsedLabel, elapsedWidth) + separator : u"");

    std::u16string sensorRow = fullIndent;
    std::u16string serialRow = baroTag ? fullIndent : elapsedNamed;
    std::u16string correctionRow = elapsedNamed;
    std::u16string headingRow(timeHeading.View());
    headingRow += separator;
    if (elapsed) {
        headingRow += HeaderCell(GetTableText(unit.textId), elapsedWidth) + separator;
    }
    // columns and decimals run in parallel, one entry per shown channel. columns keeps the
    // channel's index in the log, which GetValue and offsetChannel use: with the second of three
    // channels hidden it holds 0 and 2.
    std::vector<uint32_t> columns;
    std::vector<uint32_t> decimals;
    for (uint32_t c = 0; c < headers.GetCount(); ++c) {
        const LogChannelHeader& header = headers[c];
        if (header.parameterId == kParameterHidden) {
            continue;
        }
        columns.push_back(c);
        decimals.push_back(GetParameterDecimals(header.parameterId));
        sensorRow += HeaderCell(CWideString(ProgramText(u"Sensor: %-12s"), GetSensorTypeName(header.sensorTypeId)),
                                width) +
                     separator;
        serialRow +=
            HeaderCell(CWideString(ProgramText(u"SN#: %06u"), header.sensorSerialNumber), width) + separator;
        const bool corrected = header.parameterId >= 2 && header.parameterId <= 5;
        correctionRow +=
            HeaderCell(corrected ? GetTableText(kTextCorrected) : CWideString(), width) + separator;
        // The name is looked up under another parameter id for this one; decimals and unit still
        // come from the channel's own header.
        const uint16_t shown = header.parameterId == kParameterBaroAdjustment
                                   ? kParameterShownForBaroAdjustment
                                   : header.parameterId;
        headingRow +=
            HeaderCell(CWideString(u"%s (%s)", GetParameterName(shown), GetUnitAbbreviation(header.unitId)),
                       width) +
            separator;
    }
    WriteExportLine(file, sensorRow + u"\n");
    WriteExportLine(file, serialRow + u"\n");
    if (baroTag) {
        WriteExportLine(file, correctionRow + u"\n");
    }
    WriteExportLine(file, headingRow + u"\n");

    const bool milliseconds = ShowMilliseconds(log);
    // Fetched once before the loop, so that cells with a status do not look up texts again for
    // each row.
    const std::array<CWideString, 9> labels = StatusLabels();
    // The sign of every other number in the file: the language's, "." where the list separator is it.
    const char16_t sign = GetCrtDecimalSeparator();
    bool sensorError = false;
    bool haveBase = false;
    uint64_t baseTicks = 0; // the earliest row's time so far, in file-time ticks
    // Each row goes straight into the file's buffer, piece by piece.
    FileSink sink{file};
    const ExportTimeStampFormat stampFormat;
    RowFileTimes fileTimes;
    std::u16string stamp;
    TWSystem::CTWLogFileDataRow row;
    // Ends early once the file reports a failure, instead of formatting the remaining rows for
    // nothing.
    for (uint32_t k = 0; k < rowCount && file.GetResult() == kResultOk; ++k) {
        if (log.GetDataRow(k, row) != kResultOk) {
            continue;
        }
        const CDeviceTime time = row.GetTime();
        // Both ends of the interval are included.
        if (!whole && (time < from || to < time)) {
            continue;
        }
        const SYSTEMTIME utc = time.ToSystemTime();
        // Append adds to the text, so the previous row's stamp has to go first; the string itself
        // is reused from row to row.
        stamp.clear();
        stampFormat.Append(stamp, utc, milliseconds);
        file.AppendText(stamp);
        const size_t stampColumns = TextColumns(stamp);
        if (stampColumns < layout.timeStampWidth) {
            file.AppendBlanks(layout.timeStampWidth - stampColumns);
        }
        file.AppendColumnSeparator();
        if (elapsed) {
            const uint64_t ticks = fileTimes.Of(utc);
            // Only rows that passed the interval test count, so elapsed time starts at the first
            // exported row. A row earlier than the base becomes the new base and shows zero, which
            // also keeps the unsigned subtraction from wrapping; rows already written keep their
            // numbers.
            if (!haveBase || ticks < baseTicks) {
                baseTicks = ticks;
                haveBase = true;
            }
            // The whole-number division drops any part below a millisecond before the span is
            // converted to the chosen unit.
            const double span = static_cast<double>((ticks - baseTicks) / kFileTimeTicksPerMillisecond);
            AppendFixed(sink, span / unit.millisecondsPerUnit, elapsedWidth, 3, sign);
            file.AppendColumnSeparator();
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            LogDataValue cell;
            if (!row.GetValue(columns[i], cell)) {
                continue;
            }
            double value = cell.value;
            if (static_cast<int>(columns[i]) == offsetChannel && levelOffset != 0.0) {
                value += levelOffset;
            }
            AppendCell(sink, cell, value, width, decimals[i], sign, labels);
            file.AppendColumnSeparator();
            // Taken from written rows only, so an error outside the exported interval does not
            // bring up the note. Higher statuses show their label but do not count here.
            sensorError = sensorError || (cell.status & 0xFFFF) == kStatusSensorError;
        }
        file.EndLine();
    }
    WriteExportLine(file, std::u16string_view(u"\n"));

    if (sensorError) {
        const std::u16string stars = std::u16string(83, u'*') + u"\n";
        WriteExportLine(file, stars);
        WriteExportLine(file, stars);
        WriteExportLine(
            file, std::u16string_view(
                      u"Note: The data log indicates that there were internal sensor measurement errors.\n"));
        WriteExportLine(file, std::u16string_view(
                                  u"      In all probability - this indicates a faulty probe or sensor.\n"));
        WriteExportLine(
            file, std::u16string_view(
                      u"      Please return this unit to Tarnix service as soon as possible for repair.\n"));
        WriteExportLine(file, std::u16string_view(u"      Tarnix Technical Support can be reached at...\n"));
        // The contact lines are indented by six blanks to line up with the text of the note above
        // them.
        for (const CWideString& contact : GetExportSupportContactLines()) {
            WriteExportLine(file, u"      " + std::u16string(contact.View()) + u"\n");
        }
    }
    return kResultOk;
}
