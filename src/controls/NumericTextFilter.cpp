/*
 * Decides whether an edit of a numeric field stands, giving back either the new text or the
 * previous one, both trimmed. Taking characters out is accepted unchecked; other edits are checked
 * character by character.
 */
#include "controls/NumericTextFilter.h"

#include "foundation/CWideString.h"

namespace {

// True when candidate is previous with one run of characters taken out.
bool IsDeletion(const QString& previous, const QString& candidate)
{
    if (candidate.size() >= previous.size()) {
        return false;
    }
    qsizetype head = 0;
    while (head < candidate.size() && candidate.at(head) == previous.at(head)) {
        ++head;
    }
    const qsizetype removed = previous.size() - candidate.size();
    // From "1234" to "14" the common head is 1 and 2 characters are gone, so "4" is compared with
    // "4".
    return QStringView(candidate).mid(head) == QStringView(previous).mid(head + removed);
}

} // namespace

QString FilterNumericText(const QString& previousText, const QString& newText, bool allowNegative,
                          bool allowDecimal, unsigned maximumLength)
{
    const QString previous = previousText.trimmed();
    const QString candidate = newText.trimmed();
    if (IsDeletion(previous, candidate)) {
        return candidate;
    }
    const QChar languageDecimal(GetCrtDecimalSeparator());
    // The limit wraps like the unsigned count it is: 0 lets every index through.
    const unsigned lastDigitIndex = maximumLength - 1u;

    // Starting as seen refuses even the first separator where decimals are not allowed.
    bool decimalSeen = !allowDecimal;
    for (qsizetype i = 0; i < candidate.size(); ++i) {
        const QChar c = candidate.at(i);
        if (allowNegative && i == 0 && c == QLatin1Char('-')) {
            continue;
        }
        if (c == languageDecimal || c == QLatin1Char('.')) {
            if (decimalSeen) {
                return previous;
            }
            decimalSeen = true;
            continue;
        }
        // The index counts a sign and separator too: with a limit of 4, "-1.5" passes and "-1.55"
        // does not.
        if (!c.isDigit() || static_cast<unsigned>(i) > lastDigitIndex) {
            return previous;
        }
    }
    return candidate;
}
