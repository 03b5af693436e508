#pragma once
// The illustration of a level measurement mode (3..8) on a picture control: the mode's diagram with its
// captions. A mode outside 3..8 leaves the control as it is.

class CImageExt;

void ShowLevelModeDiagram(CImageExt* image, int levelMode);
