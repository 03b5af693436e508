#pragma once
// The actions every graph view runs on its plot: fit, zoom about a point, series selection, the test
// whether a point lies in the data area, and the face of the plot's fonts.

class CiPlotX;

// The plot's fit-to-data action.
void PlotFitGraph(CiPlotX* plot);
// False when the plot has no X or no Y axis; otherwise whether the widget point lies strictly inside the
// ranges of X axis 0 and Y axis 0.
bool PlotIsPointInDataArea(CiPlotX* plot, int x, int y);
// Zoom by 2 about the widget point, when the plot has a channel.
void PlotZoomInAt(CiPlotX* plot, int x, int y);
void PlotZoomOutAt(CiPlotX* plot, int x, int y);
// Switches the plot's series selection on or off.
void PlotSelectSeriesMode(CiPlotX* plot);
// Every font of the plot takes the face of message 920, so that a language can choose its own.
void ApplyPlotFontName(CiPlotX* plot);
