#pragma once
// The page buttons of the paged diagnostics dialog: tabs of 112 x 26 pixels, pressed (560, the page's
// own colour), normal and disabled (561) and hot (562).

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawDiagnosticsBitmaps(const QString& root);
