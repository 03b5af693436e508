#pragma once
// Reads the text of an entry field as a number. A text that is not one shows a fixed English prompt
// (exclamation icon) through the prompt seam, puts the focus on the field and selects its whole text,
// and leaves the value unchanged: the caller stops and keeps its dialog open.

#include <cstdint>
#include <optional>

class QLineEdit;
class QString;

// The value of a whole number a person typed, without a prompt: digits that IsNumericText takes with
// neither minus nor decimal sign and that ReadTypedNumber reads whole as a whole value ("150e2" is 15000;
// "5e", "15e-1" and "7,25" are none). A value beyond 64 bits reads as the highest.
std::optional<uint64_t> ReadTypedWholeNumber(const QString& text);

// A decimal number: "Please enter a number."
bool ReadFloatEntry(QLineEdit* edit, float& value);
// A signed whole number of 32 bits: "Please enter an integer."
bool ReadInt32Entry(QLineEdit* edit, int32_t& value);
// A whole number of 0 to 65535: "Please enter an integer between 0 and 65535."
bool ReadUInt16Entry(QLineEdit* edit, uint16_t& value);
