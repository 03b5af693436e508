#pragma once
// Keeps a number field numeric while the user types: the change handler passes the text before and
// after the keystroke and shows what comes back.

#include <QString>

// The new text, trimmed, when it is a number by the field's rules; otherwise the previous text, trimmed.
// The rules: an optional leading '-' when negatives are allowed, at most one decimal sign (the language's
// or ".", as ReadTypedNumber takes them) when decimals are allowed, digits otherwise; a digit may stand at
// most at index maximumLength - 1 (0 sets no limit). Removing a run of characters (Backspace, Delete) is
// always let through, so a text the program wrote can be corrected even where it breaks these rules.
QString FilterNumericText(const QString& previousText, const QString& newText, bool allowNegative,
                          bool allowDecimal, unsigned maximumLength);
