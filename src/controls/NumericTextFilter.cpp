#include "controls/NumericTextFilter.h"

#include "foundation/UserLocale.h"

QString FilterNumericText(const QString& previousText, const QString& newText, bool allowNegative,
                          bool allowDecimal, unsigned maximumLength)
{
    const QString previous = previousText.trimmed();
    const QString candidate = newText.trimmed();
    const char16_t localeDecimal = GetUserDecimalSeparator();
    const QChar decimal = localeDecimal != 0 ? QChar(localeDecimal) : QLatin1Char('.');
    // The limit wraps like the unsigned count it is: 0 lets every index through.
    const unsigned lastDigitIndex = maximumLength - 1u;

    bool decimalSeen = !allowDecimal;
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        const QChar c = candidate.at(i);
        if (allowNegative && i == 0 && c == QLatin1Char('-')) {
            continue;
        }
        if (c == decimal) {
            if (decimalSeen) {
                return previous;
            }
            decimalSeen = true;
            continue;
        }
        if (!c.isDigit() || static_cast<unsigned>(i) > lastDigitIndex) {
            return previous;
        }
    }
    return candidate;
}
