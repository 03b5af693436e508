#pragma once
// The images of the level set-up wizard: the page backgrounds, the picture shown before an output is
// chosen, and the wizard's Next, Back and Cancel buttons.

#include <QString>

// Writes them into "<root>/resources/bitmaps"; false when one cannot be written.
bool DrawLevelSetupBitmaps(const QString& root);
