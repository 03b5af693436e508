#pragma once
// The images of the sensor set-up pages: the information icon beside a page's explanation, on the key
// green the page keys out.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawSensorSetupBitmaps(const QString& root);
