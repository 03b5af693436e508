#include "controls/PickerFormat.h"

#include "controls/WidgetTexts.h"
#include "foundation/UserLocale.h"

#include <QDateTimeEdit>
#include <QRegularExpression>

namespace {

// A locale pattern in Qt's tokens: quoted text stays as it is, each run of one letter becomes what the
// token gives for it.
template <typename Token> QString QtFormat(const QString& pattern, Token token)
{
    QString format;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            format += pattern.mid(i, stop - i);
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c) {
            ++run;
        }
        format += token(c, run);
        i += run;
    }
    return format;
}

// The date tokens keep their letters, but a lone or triple 'y' and the era have no match of their own.
QString QtDateFormat(const QString& pattern)
{
    return QtFormat(pattern, [](QChar c, qsizetype run) {
        if (c == QLatin1Char('y')) {
            return run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        }
        return c == QLatin1Char('g') ? QString() : QString(run, c);
    });
}

// The time tokens keep their letters, but "t" and "tt" are the AM/PM mark.
QString QtTimeFormat(const QString& pattern)
{
    return QtFormat(pattern, [](QChar c, qsizetype run) {
        return c == QLatin1Char('t') ? QStringLiteral("AP") : QString(run, c);
    });
}

QChar TimeSeparator(const QString& timePattern)
{
    const qsizetype hour = timePattern.indexOf(QRegularExpression(QStringLiteral("[hH]")));
    for (qsizetype i = hour < 0 ? 0 : hour; i < timePattern.size(); ++i) {
        const QChar c = timePattern.at(i);
        if (c != QLatin1Char('h') && c != QLatin1Char('H') && !c.isLetterOrNumber() &&
            c != QLatin1Char(' ')) {
            return c;
        }
    }
    return QLatin1Char(':');
}

} // namespace

QString PickerLocaleDateTimeFormat()
{
    const auto locale = GetUserLocale();
    const QString timePattern = QString::fromStdU16String(locale->timePattern);
    const bool twelveHour = timePattern.contains(QLatin1Char('h'));
    QString format = QtDateFormat(QString::fromStdU16String(locale->shortDatePattern));
    format += twelveHour ? QStringLiteral(" hh") : QStringLiteral(" HH");
    format += TimeSeparator(timePattern);
    format += QStringLiteral("mm");
    if (twelveHour) {
        format += QStringLiteral(" AP");
    }
    return format;
}

void SetPickerLocaleDateTimeFormat(QDateTimeEdit* picker)
{
    if (picker) {
        picker->setDisplayFormat(PickerLocaleDateTimeFormat());
    }
}

QString PickerLocaleDateFormat()
{
    return QtDateFormat(QString::fromStdU16String(GetUserLocale()->shortDatePattern));
}

QString PickerLocaleTimeFormat()
{
    return QtTimeFormat(QString::fromStdU16String(GetUserLocale()->timePattern));
}
