#pragma once
// The images of the Logging panel: the 32 x 32 log status icons on white, the tool-bar buttons of the
// log commands and the note dialog's picture on the key green.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawLoggingBitmaps(const QString& root);
