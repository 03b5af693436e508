/*
 * Looks up the whole text first, then the text without its closing suffix, so a program text that
 * includes the suffix wins.
 */
#include "controls/LiteralTexts.h"

#include "controls/WidgetTexts.h"
#include "foundation/TextTables.h"
#include "texts/ProgramTexts.h"

#include <string>

QString LiteralText(const QString& english)
{
    const std::u16string whole = english.toStdU16String();
    // Getting the same pointer back means no own form was found; the characters are not compared.
    if (const char16_t* own = ProgramText(whole.c_str()); own != whole.c_str()) {
        return QString::fromUtf16(own);
    }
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
    const std::u16string bare = trimmed.toStdU16String();
    if (const char16_t* own = ProgramText(bare.c_str()); own != bare.c_str()) {
        return QString::fromUtf16(own) + suffix;
    }
    const QString shown = ToQString(TranslateEnglishText(bare));
    if (shown == trimmed) {
        // Returns the input itself, so its suffix and outer spaces stay as written.
        return english;
    }
    return shown + suffix;
}
