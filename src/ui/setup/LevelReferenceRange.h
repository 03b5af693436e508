#pragma once
// The range of a level reference the user may give the instrument: ±999999 in the level's unit. The
// instrument keeps the reference as a 32-bit float, which holds such a value to about 0.06 of the unit,
// and "%g" (summaries, boxes, reports) shows it whole; a larger value would come back as "1e+08".

#include <cstdint>

class QLineEdit;

constexpr float kHighestLevelReference = 999999.0f;

bool IsLevelReferenceInRange(float value);

// True for a value in range; else tells the range in the language ("Please enter a value within %s.")
// and puts the focus back on the entry with its text selected.
bool AcceptLevelReference(QLineEdit* entry, float value, uint16_t unit);
