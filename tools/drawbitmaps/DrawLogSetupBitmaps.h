#pragma once
// The page backgrounds of the log set-up wizard: the pages that set up the log (site and name,
// parameters, logging method), the sampling and start pages, and the summary.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawLogSetupBitmaps(const QString& root);
