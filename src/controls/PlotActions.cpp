/*
 * Passes the graph views' plot actions on to CiPlotX, each after a null check, so that a view
 * without a plot can call them and nothing happens.
 */
#include "controls/PlotActions.h"

#include "controls/CiPlotX.h"
#include "controls/WidgetTexts.h"

namespace {
constexpr uint32_t kPlotFontNameText = 920;
}

void PlotFitGraph(CiPlotX* plot)
{
    if (plot) {
        plot->FitGraph();
    }
}

bool PlotIsPointInDataArea(CiPlotX* plot, int x, int y)
{
    // A null plot has no data area, so the answer is false.
    return plot && plot->IsPointInDataArea(x, y);
}

void PlotZoomInAt(CiPlotX* plot, int x, int y)
{
    if (plot && plot->GetChannelCount() > 0) {
        plot->ZoomInAt(x, y);
    }
}

void PlotZoomOutAt(CiPlotX* plot, int x, int y)
{
    if (plot && plot->GetChannelCount() > 0) {
        plot->ZoomOutAt(x, y);
    }
}

void PlotSelectSeriesMode(CiPlotX* plot)
{
    if (plot) {
        plot->ToggleSeriesSelect();
    }
}

void ApplyPlotFontName(CiPlotX* plot)
{
    if (plot) {
        plot->SetFontFamily(MessageText(kPlotFontNameText));
    }
}
