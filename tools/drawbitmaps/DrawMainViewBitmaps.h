#pragma once
// The images of the main view: the three strip backgrounds, the tabs, the connect button, the border
// pictures and the dashboard's buttons, icons and device pictures.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawMainViewBitmaps(const QString& root);
