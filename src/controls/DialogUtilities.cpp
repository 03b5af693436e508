/*
 * Number formatting, range testing, dialog-unit conversion and the error box for dialogs.
 * Formatted numbers all leave through one helper, so they share its decimal sign and its length
 * limit. The unit conversion derives its scale from the dialog's current font on each call, and
 * the error box composes its text separately from showing it, so the text can be had without a
 * box.
 */
#include "controls/DialogUtilities.h"

#include "controls/CDpiTools.h"
#include "controls/IPromptSink.h"
#include "foundation/ErrorTexts.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "texts/ProgramTexts.h"

#include <QFontMetrics>
#include <QWidget>

#include <cmath>

namespace {

// For people: the language's decimal sign.
QString FormatDouble(const char* format, double value)
{
    const std::u16string text = FormatTextOf(Utf8ToUtf16(format), value);
    if (text.size() >= 400) {
        return QStringLiteral("ERR");
    }
    return QString::fromStdU16String(text);
}

// The sample whose mean width the platform takes as a dialog's average character width.
constexpr char kAverageWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

} // namespace

// Picks a printf format from the size of the value, then prints the magnitude with the sign put
// back. With 3 digits, 123456 gives 123000, 12.345 gives 12.3 and 0.5 gives 0.500.
QString FormatSignificantDigits(double value, unsigned digits)
{
    if (!std::isfinite(value) || value == 0.0) {
        return FormatDouble("%g", value);
    }
    // Computed in doubles throughout: integer parts of 2^32 and more and ten or more digits would
    // overflow a 32-bit limit.
    double magnitude = std::fabs(value);
    const double smallest = std::pow(10.0, -static_cast<double>(digits));
    const double limit = std::pow(10.0, static_cast<double>(digits));
    double integerPart = std::trunc(magnitude);
    QString format;
    if (integerPart > limit - 1.0) {
        int divisions = 0;
        // Each pass drops one trailing digit and counts it: for 3 digits, 123456 shrinks to 123 in
        // three passes, and multiplying by 10^3 restores the scale with zeros.
        while (integerPart > limit - 1.0) {
            integerPart = std::trunc(integerPart / 10.0);
            ++divisions;
        }
        magnitude = integerPart * std::pow(10.0, divisions);
        format = QStringLiteral("%0.0f");
    } else {
        unsigned integerDigits = 0;
        // Counts the digits before the decimal point, at most the requested number; those left
        // over become decimals. A value below 1 counts none, so all of them go to the fraction.
        while (integerDigits < digits && magnitude >= std::pow(10.0, integerDigits)) {
            ++integerDigits;
        }
        format = QStringLiteral("%1.") + QString::number(digits - integerDigits) + QStringLiteral("f");
    }
    // Passing a plain 0.0 also drops the sign, so -0.0004 with 3 digits reads "0" and not a
    // negative zero.
    if (magnitude < smallest) {
        return FormatDouble("%g", 0.0);
    }
    return FormatDouble(format.toLatin1().constData(), std::copysign(magnitude, value));
}

bool IsFloatInRange(float value, float low, float high)
{
    // The finiteness test matters when a bound is itself infinite, since infinity would otherwise
    // pass. With low above high nothing is in range.
    return std::isfinite(value) && low <= value && value <= high;
}

QSize DialogBaseUnits(const QWidget& dialog)
{
    const QFontMetrics metrics(dialog.font());
    // The sample has 52 letters, so dividing by 26 gives twice the mean width; adding 1 before
    // halving rounds it to the nearest pixel. An advance of 338 gives 13, then 7.
    const int averageWidth = (metrics.horizontalAdvance(QLatin1String(kAverageWidthSample)) / 26 + 1) / 2;
    return QSize(averageWidth, metrics.height());
}

bool PixelRectToDialogUnits(const QWidget* dialog, QRect& rect)
{
    if (!dialog) {
        return false;
    }
    const QSize base = DialogBaseUnits(*dialog);
    // Pixels per dialog unit, scaled by 100000 to keep the fraction in integers: a base width of 6
    // gives 150000, so 30 pixels become 20 units.
    const int pixelsX = MulDiv(100000, base.width(), 4);
    const int pixelsY = MulDiv(100000, base.height(), 8);
    if (pixelsX <= 0 || pixelsY <= 0) {
        return false;
    }
    const int left = MulDiv(rect.left(), 100000, pixelsX);
    const int top = MulDiv(rect.top(), 100000, pixelsY);
    // The far edges are converted rather than the sizes, so rectangles that touch in pixels still
    // touch after rounding.
    const int right = MulDiv(rect.left() + rect.width(), 100000, pixelsX);
    const int bottom = MulDiv(rect.top() + rect.height(), 100000, pixelsY);
    rect = QRect(QPoint(left, top), QSize(right - left, bottom - top));
    return true;
}

QString ErrorMessageBoxText(const QString& text, uint32_t code)
{
    // The format is looked up in the program's texts before the code is filled in, so the lookup
    // key stays constant.
    return text + QStringLiteral("\n") +
           QString::fromStdU16String(FormatTextOf(ProgramText(u"Error: %08X"), code)) + QStringLiteral("\n") +
           QString::fromUtf16(ProgramText(GetErrorText(code)));
}

void ShowErrorMessageBox(const QString& text, uint32_t code, QWidget* owner)
{
    GetPromptSink().ShowBox(owner, ErrorMessageBoxText(text, code), kMessageBoxIconError);
}
