/*
 * A line edit that filters its text when integer or real mode is on, and shows its own text and
 * highlight colours. Each text change passes through OnTextChanged, where ValidateText strips the
 * characters the mode does not accept before textChangedEx is sent; m_updating keeps the edit's
 * own rewriting from starting a second pass. The value getters read the text anew on each call and
 * hold the result within the range, if one is set. Colours are stored with on flags and turned
 * into a palette by ApplyColors.
 */
#include "controls/CTWEdit.h"

#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/LocaleFormat.h"
#include "foundation/TextConversion.h"

#include <QPainter>
#include <QPalette>

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The locale's native digits, looked up once; the ASCII digits when the locale gives fewer than ten.
const QString& DigitSet()
{
    // Kept for the life of the program, so a later change of locale is not noticed here, whereas
    // the decimal sign is asked for on each use.
    static const QString digits = [] {
        const QString native = ToQString(GetLocaleInfoString(kLocaleNativeDigits));
        return native.size() < 10 ? QStringLiteral("0123456789") : native;
    }();
    return digits;
}

// The selected language's decimal sign.
QChar DecimalSign()
{
    return QChar(GetCrtDecimalSeparator());
}

bool IsSign(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char('+');
}

bool TrimSpaces(QString& text)
{
    // Only plain spaces at the ends are trimmed; the character loops of the callers remove tabs
    // and inner spaces.
    bool removed = false;
    while (text.startsWith(QLatin1Char(' '))) {
        text.remove(0, 1);
        removed = true;
    }
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
        removed = true;
    }
    return removed;
}

template <typename T> T Clamp(T value, bool rangeOn, T minimum, T maximum)
{
    if (rangeOn) {
        if (value < minimum) {
            value = minimum;
        }
        if (value > maximum) {
            value = maximum;
        }
    }
    return value;
}

// The bound the value lies beyond, formatted; empty within the range.
template <typename T>
QString ViolatedBound(const char* format, T value, T minimum, T maximum)
{
    if (value < minimum) {
        return QString::fromStdU16String(FormatTextOf(Utf8ToUtf16(format), minimum));
    }
    if (value > maximum) {
        return QString::fromStdU16String(FormatTextOf(Utf8ToUtf16(format), maximum));
    }
    return QString();
}

} // namespace

CTWEdit::CTWEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &CTWEdit::OnTextChanged);
}

CTWEdit::~CTWEdit() = default;

void CTWEdit::SetIntegerRange(int32_t minimum, int32_t maximum)
{
    m_integerRangeOn = true;
    m_integerMinimum = minimum;
    m_integerMaximum = maximum;
}

void CTWEdit::SetFloatRange(float minimum, float maximum)
{
    m_floatRangeOn = true;
    m_floatMinimum = minimum;
    m_floatMaximum = maximum;
}

void CTWEdit::SetDoubleRange(double minimum, double maximum)
{
    m_doubleRangeOn = true;
    m_doubleMinimum = minimum;
    m_doubleMaximum = maximum;
}

void CTWEdit::SetTextColor(uint32_t colorRef)
{
    m_textColor = colorRef;
    m_textColorOn = true;
    ApplyColors();
}

void CTWEdit::OnTextChanged()
{
    if (m_updating) {
        return;
    }
    ValidateText();
    emit textChangedEx();
}

void CTWEdit::RewriteText(const QString& newText)
{
    // setText emits textChanged at once, which calls OnTextChanged; the flag makes that inner call
    // return.
    m_updating = true;
    setText(newText);
    setCursorPosition(static_cast<int>(newText.size()));
    m_updating = false;
}

void CTWEdit::ValidateText()
{
    // An empty field is left alone, so that it can be cleared before a new value is typed.
    if (!AnyModeOn() || text().isEmpty()) {
        return;
    }
    QString copy = text();
    const bool removed = m_integerMode ? IsIntegerText(copy) : IsRealText(copy);
    // Rewriting puts the cursor at the end, so text that needs no filtering is not rewritten and
    // the cursor stays where the user is typing.
    if (removed) {
        RewriteText(copy);
    }
    FormatValue();
}

// Edits the text it is given rather than just testing it, and returns whether something was
// removed. A sign counts only at index 0 of what is left so far: "a-5" loses the a and becomes
// "-5", while "12-3" becomes "123".
bool CTWEdit::IsIntegerText(QString& value) const
{
    if (!m_integerMode || text().isEmpty()) {
        return false;
    }
    bool removed = TrimSpaces(value);
    bool signKept = false;
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value.at(i);
        if (DigitSet().contains(c) || (i == 0 && IsSign(c) && !signKept)) {
            signKept = signKept || IsSign(c);
            ++i;
        } else {
            value.remove(i, 1);
            removed = true;
        }
    }
    return removed;
}

bool CTWEdit::IsRealText(QString& value) const
{
    if (!(m_floatMode || m_doubleMode) || text().isEmpty()) {
        return false;
    }
    bool removed = TrimSpaces(value);
    bool digitSeen = false;
    bool leadingSignSeen = false;
    bool decimalSeen = false;
    bool exponentSeen = false;
    bool exponentSignSeen = false;
    // At most one leading sign, decimal sign, exponent letter and exponent sign are kept:
    // "1.2.3e-4x" loses the second point and the x and becomes "1.23e-4". An exponent letter needs
    // a digit or decimal sign before it, so "e5" becomes "5". Unfinished input such as "1e"
    // passes, as the filter runs while the number is still being typed.
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value.at(i);
        if (DigitSet().contains(c)) {
            digitSeen = true;
        } else if (IsSign(c) && i == 0 && !leadingSignSeen) {
            leadingSignSeen = true;
        } else if ((c == DecimalSign() || c == QLatin1Char('.')) && !decimalSeen) {
            decimalSeen = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && !exponentSeen &&
                   (decimalSeen || digitSeen)) {
            exponentSeen = true;
        } else if (IsSign(c) && exponentSeen && !exponentSignSeen) {
            exponentSignSeen = true;
        } else {
            value.remove(i, 1);
            removed = true;
            continue;
        }
        ++i;
    }
    return removed;
}

bool CTWEdit::FormatValue()
{
    if (!AnyModeOn() || text().isEmpty()) {
        return false;
    }
    QString bound;
    if (m_integerMode && m_integerRangeOn) {
        bound = ViolatedBound("%d", GetIntValue(), m_integerMinimum, m_integerMaximum);
    } else if (m_floatMode && m_floatRangeOn) {
        bound = ViolatedBound("%f", double(GetFloatValue()), double(m_floatMinimum), double(m_floatMaximum));
    } else if (m_doubleMode && m_doubleRangeOn) {
        bound = ViolatedBound("%12.12f", GetDoubleValue(), m_doubleMinimum, m_doubleMaximum);
    }
    if (bound.isEmpty()) {
        return false;
    }
    m_updating = true;
    setText(bound);
    m_updating = false;
    return true;
}

int32_t CTWEdit::GetIntValue() const
{
    return Clamp(ToWideString(text()).ToInt(), m_integerRangeOn, m_integerMinimum, m_integerMaximum);
}

float CTWEdit::GetFloatValue() const
{
    // Text that gives no number counts as 0, and the range applies after that: with a range of 5
    // to 10 such text reads as 5.
    return Clamp(ReadTypedFloat(text().toStdU16String()).value_or(0.0f), m_floatRangeOn, m_floatMinimum,
                 m_floatMaximum);
}

double CTWEdit::GetDoubleValue() const
{
    return Clamp(ReadTypedNumber(text().toStdU16String()).value_or(0.0), m_doubleRangeOn, m_doubleMinimum,
                 m_doubleMaximum);
}

void CTWEdit::SetHighlightColor(uint32_t colorRef)
{
    m_backgroundColor = colorRef;
    m_backgroundOn = true;
    ApplyColors();
}

void CTWEdit::ClearHighlightColor()
{
    m_backgroundColor = kWhite;
    m_backgroundOn = false;
    ApplyColors();
}

void CTWEdit::ApplyColors()
{
    QPalette colors = palette();
    // A default-constructed QPalette holds the application's colours, so switching a colour off
    // brings the standard one back.
    const QPalette standard = QPalette();
    colors.setColor(QPalette::Text,
                    m_textColorOn ? ColorRefToQColor(m_textColor) : standard.color(QPalette::Text));
    if (m_backgroundOn && HasTransparentStyle(this)) {
        colors.setColor(QPalette::Base, Qt::transparent);
    } else {
        colors.setColor(QPalette::Base, m_backgroundOn ? ColorRefToQColor(m_backgroundColor)
                                                       : standard.color(QPalette::Base));
    }
    setPalette(colors);
    update();
}

void CTWEdit::paintEvent(QPaintEvent* event)
{
    // The transparent style can be switched on after the colour: look again on every paint.
    const bool hollow = m_backgroundOn && HasTransparentStyle(this);
    // ApplyColors schedules another paint through update(), so it runs only when the base colour
    // does not match the style; otherwise painting would never settle.
    if (hollow != (palette().color(QPalette::Base) == Qt::transparent)) {
        ApplyColors();
    }
    QLineEdit::paintEvent(event);
}

void CTWEdit::SetFontBold(bool bold)
{
    QFont changed = font();
    changed.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(changed);
    update();
}

void CTWEdit::Reset()
{
    m_textColorOn = m_backgroundOn = false;
    m_integerMode = m_floatMode = m_doubleMode = false;
    m_integerRangeOn = m_floatRangeOn = m_doubleRangeOn = false;
    m_integerMinimum = INT_MIN;
    m_integerMaximum = INT_MAX;
    // The lowest value is the negated maximum, FLT_MIN being the smallest positive normal number,
    // not the most negative one.
    m_floatMinimum = -FLT_MAX;
    m_floatMaximum = FLT_MAX;
    m_doubleMinimum = -DBL_MAX;
    m_doubleMaximum = DBL_MAX;
    m_textColor = 0;
    m_backgroundColor = kWhite;
    // The flags are already cleared, so this brings back the standard colours; the text itself
    // stays.
    ApplyColors();
    SetFontBold(false);
}
