#include "controls/LiteralTexts.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextTables.h"

QString LiteralText(const QString& english)
{
    QString text = english;
    QString suffix;
    if (text.endsWith(QStringLiteral("..."))) {
        text.chop(3);
        suffix = MessageText(kTextEllipsis);
    } else if (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
        suffix = MessageText(kTextColon);
    }
    const QString trimmed = text.trimmed();
    const QString shown = ToQString(TranslateEnglishText(trimmed.toStdU16String()));
    if (shown == trimmed) {
        return english;
    }
    return shown + suffix;
}
