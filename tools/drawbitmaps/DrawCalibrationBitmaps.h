#pragma once
// The images of the Sensor panel and the calibration dialogs: the tool-bar buttons, the sensor icon,
// the wizards' Back, Next and Cancel buttons, the dialog and page backgrounds and the report's
// background.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawCalibrationBitmaps(const QString& root);
