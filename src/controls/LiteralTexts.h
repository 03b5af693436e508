#pragma once
// Texts that a window writes in English, shown in the selected language where the text tables hold them.

#include <QString>

// The English text in the selected language when it is a row of the text tables that the language
// translates, else as it stands; a closing ":" or "..." stays the label's or button's suffix.
QString LiteralText(const QString& english);
