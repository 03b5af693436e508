#pragma once
// Reads the text of an entry field as a number. A text that is not one shows a fixed English prompt
// (exclamation icon) through the prompt seam, puts the focus on the field and selects its whole text,
// and leaves the value unchanged: the caller stops and keeps its dialog open.

#include <cstdint>

class QLineEdit;

// A decimal number: "Please enter a number."
bool ReadFloatEntry(QLineEdit* edit, float& value);
// A signed whole number of 32 bits: "Please enter an integer."
bool ReadInt32Entry(QLineEdit* edit, int32_t& value);
// A whole number of 0 to 65535: "Please enter an integer between 0 and 65535."
bool ReadUInt16Entry(QLineEdit* edit, uint16_t& value);
