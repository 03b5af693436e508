#pragma once
// The lines of a box that names values of a set-up (what the instrument holds, what it acknowledged).

#include <QString>

#include <cstdint>

// "\n<name>:\t<value>".
QString BoxValueLine(const QString& name, const QString& value);
// The same with the name from the system texts.
QString BoxValueLine(uint32_t nameId, const QString& value);
// A value in "%g" form with the language's decimal sign.
QString BoxNumberText(float value);
