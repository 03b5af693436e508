#pragma once
// The lines of a box that names values of a set-up (what the instrument holds, what it acknowledged).

#include <QString>

#include <cstdint>

struct CLevelConfigurationData_s;

// "\n<name>:\t<value>".
QString BoxValueLine(const QString& name, const QString& value);
// The same with the name from the system texts.
QString BoxValueLine(uint32_t nameId, const QString& value);
// A value in "%g" form with the language's decimal sign.
QString BoxNumberText(float value);

// The gravity line of a level set-up: the dynamic factor where the water is dynamic, else the specific
// gravity.
QString BoxGravityLine(bool dynamic, const CLevelConfigurationData_s& level);
// The level output's line.
QString BoxLevelModeLine(uint16_t measurementMode);
// The reference reminder's line: On or Off.
QString BoxReminderLine(bool on);
// What the instrument acknowledged before a failure: the lines under their heading, or that it
// acknowledged none.
QString BoxAcknowledgedText(const QString& lines);
