/*
 * Turns shortcut text into accelerator flags and a key code, and those into a Qt key sequence.
 * Parsing splits the upper-cased text at "+", takes the last token as the key and those before it
 * as modifiers, and writes the outputs once all are recognised. The helpers report an unknown name
 * as 0, which no valid key or modifier uses.
 */
#include "app/ToolShortcut.h"

#include "controls/WidgetTexts.h"

#include <QString>
#include <QStringList>

namespace {

// The virtual key of a key name, 0 when it is neither a letter nor F1-F24.
uint16_t KeyOfName(const QString& name)
{
    if (name.size() == 1 && name[0] >= u'A' && name[0] <= u'Z') {
        return name[0].unicode();
    }
    if (name.size() >= 2 && name[0] == u'F') {
        bool isNumber = false;
        const int number = name.mid(1).toInt(&isNumber);
        // toInt would read "F05" as 5, so a leading zero is refused here. "F5" gives 0x70 + 5 - 1
        // = 0x74.
        if (isNumber && number >= 1 && number <= 24 && !name.mid(1).startsWith(u'0')) {
            return static_cast<uint16_t>(kVirtualKeyF1 + number - 1);
        }
    }
    return 0;
}

uint8_t ModifierOfName(const QString& name)
{
    if (name == u"SHIFT") {
        return kAcceleratorShift;
    }
    if (name == u"CTRL") {
        return kAcceleratorControl;
    }
    if (name == u"ALT") {
        return kAcceleratorAlt;
    }
    return 0;
}

} // namespace

bool ParseShortcut(const CWideString& text, uint8_t* flags, uint16_t* key)
{
    const QString upper = ToQString(text).trimmed().toUpper();
    if (upper.isEmpty() || upper.contains(u"++")) {
        return false;
    }
    const QStringList tokens = upper.split(u'+');
    if (tokens.size() != 2 && tokens.size() != 3) {
        return false;
    }
    uint8_t parsedFlags = kAcceleratorVirtKey;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        const uint8_t modifier = ModifierOfName(tokens[i].trimmed());
        if (modifier == 0) {
            return false;
        }
        // A repeated modifier is absorbed: "Ctrl+Ctrl+T" gives 1 | 8 = 9, as "Ctrl+T" does.
        parsedFlags |= modifier;
    }
    const uint16_t parsedKey = KeyOfName(tokens.last().trimmed());
    if (parsedKey == 0) {
        return false;
    }
    *flags = parsedFlags;
    *key = parsedKey;
    return true;
}

QKeySequence ShortcutKeySequence(uint8_t flags, uint16_t key)
{
    // Letter codes end at 0x5A, below kVirtualKeyF1, so one comparison tells the ranges apart;
    // 0x74 becomes Qt::Key_F1 + 4, which is F5.
    int combination = key >= kVirtualKeyF1 ? Qt::Key_F1 + (key - kVirtualKeyF1) : Qt::Key_A + (key - u'A');
    if (flags & kAcceleratorShift) {
        combination |= Qt::SHIFT;
    }
    if (flags & kAcceleratorControl) {
        combination |= Qt::CTRL;
    }
    if (flags & kAcceleratorAlt) {
        combination |= Qt::ALT;
    }
    return QKeySequence(combination);
}
