/*
 * Turns typed text into numbers. The three entry readers parse the trimmed field text into a local
 * first and write the caller's variable only on success; on failure they return through one shared
 * refusal, which shows the box before it moves the focus to the field. The whole-number reader
 * works on plain text and reports failure by an empty result.
 */
#include "controls/EntryPrompts.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "sitedb/UnitsAndTimes.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

bool Refuse(QLineEdit* edit, const QString& text)
{
    // The answer is ignored, and the constant false lets a reader refuse and return in one
    // statement.
    GetPromptSink().ShowBox(edit->window(), text, kMessageBoxOk | kMessageBoxIconWarning);
    edit->setFocus();
    edit->selectAll();
    return false;
}

} // namespace

std::optional<uint64_t> ReadTypedWholeNumber(const QString& text)
{
    if (!IsNumericText(false, false, CWideString(text.toStdU16String()))) {
        return std::nullopt;
    }
    const std::optional<double> value = ReadTypedNumber(text.toStdU16String());
    if (!value || *value != std::floor(*value)) {
        return std::nullopt;
    }
    constexpr double kBeyond = 18446744073709551616.0; // 2^64
    // Converting a double of 2^64 or more to uint64_t is undefined, so the limit is tested before
    // the cast.
    return *value >= kBeyond ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(*value);
}

bool ReadFloatEntry(QLineEdit* edit, float& value)
{
    float parsed = 0.0f;
    if (ParseFloatText(CWideString(edit->text().trimmed().toStdU16String()), &parsed) == 0) {
        return Refuse(edit, ProgramTextString(u"Please enter a number."));
    }
    value = parsed;
    return true;
}

bool ReadInt32Entry(QLineEdit* edit, int32_t& value)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = edit->text().trimmed();
    bool fits = false;
    // Text of the right shape can still be too large: 2147483648 passes the pattern, but toInt
    // clears the flag, so it gets the same prompt as letters do.
    const int parsed = wholeNumber.match(text).hasMatch() ? text.toInt(&fits) : 0;
    if (!fits) {
        return Refuse(edit, ProgramTextString(u"Please enter an integer."));
    }
    value = parsed;
    return true;
}

bool ReadUInt16Entry(QLineEdit* edit, uint16_t& value)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9]{1,5}$"));
    const QString text = edit->text().trimmed();
    // Five digits at most can't overflow toUInt. Text that fails the pattern becomes 65536, so it
    // and a number such as 70000 are refused by the one test below.
    const uint32_t parsed = digits.match(text).hasMatch() ? text.toUInt() : 65536u;
    if (parsed > 65535u) {
        return Refuse(edit, ProgramTextString(u"Please enter an integer between 0 and 65535."));
    }
    value = static_cast<uint16_t>(parsed);
    return true;
}
