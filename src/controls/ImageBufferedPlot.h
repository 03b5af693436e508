#pragma once
// A QCustomPlot whose layers are painted into images instead of pixmaps: the same raster drawing, but a
// graph may write its pixels straight into the image it is drawn on (SampledGraph's dense lines do).

#include <qcustomplot.h>

class ImageBufferedPlot : public QCustomPlot
{
public:
    explicit ImageBufferedPlot(QWidget* parent = nullptr);

private:
    // Before the replot sets up its paint buffers: as many as it will use, each an image.
    void UseImageBuffers();
};
