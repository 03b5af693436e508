#pragma once
// Texts that a window writes in English, shown in the selected language where the text tables hold them.

#include <QString>

// The English text in the selected language: the program's own form of it where its table has one,
// else the tables' where a row that the language translates holds it (a closing ":" or "..." stays the
// label's or button's suffix), else as it stands.
QString LiteralText(const QString& english);
