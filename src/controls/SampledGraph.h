#pragma once
// A graph of a plot that reads its points per pixel column, not per point.
//
// Where more points are shown than twice the pixel columns, the line is thinned as QCustomPlot's own
// adaptive sampling thins it (the first, least, greatest and last value of each pixel column), but the
// extremes of each column come from a pyramid of the points' value ranges, so a replot after a pan or
// zoom reads a few values a column whatever the number of points; such dense lines are drawn on screen
// as one vertical span a column, without antialiasing. The thinned line is kept until the data or the
// key axis change, so a replot that moves neither (a repaint, a moving data cursor) reads nothing
// again. Sparse ranges, logarithmic or reversed key axes and data holding NaN values take the base
// class's way; vector output (print, PDF) draws the thinned line as a line. The markers are copies of
// one drawn marker (MarkerStamps) wherever the painter allows. On vector output, where each marker is a
// shape of the page, a dense run keeps only the markers of each pixel column's least and greatest
// point, so that a page of a long log is as small as one of a short log. The owner calls DataChanged
// after every change of the data. On screen, an unselected line without fill on linear axes of normal
// direction goes to pixels without a call per point, by the very sums the axes make, and markers on the
// line's own points take the line's pixels.

#include "controls/MarkerStamps.h"
#include "controls/ValueRangePyramid.h"

#include <qcustomplot.h>

class SampledGraph : public QCPGraph
{
public:
    SampledGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}
    void DataChanged() { ++m_dataVersion; }
    // The graph's icon in a legend, for legend items of our own.
    using QCPGraph::drawLegendIcon;

protected:
    void draw(QCPPainter* painter) override;
    void drawScatterPlot(QCPPainter* painter, const QVector<QPointF>& scatters,
                         const QCPScatterStyle& style) const override;
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;
    void getOptimizedScatterData(QVector<QCPGraphData>* scatterData, QCPGraphDataContainer::const_iterator begin,
                                 QCPGraphDataContainer::const_iterator end) const override;

private:
    // Everything the sampling reads: the points (by range and version) and the key axis's mapping to
    // pixels.
    struct SampleKey
    {
        qsizetype first = 0;
        qsizetype last = 0;
        qsizetype size = 0;
        uint64_t version = 0;
        double lower = 0;
        double upper = 0;
        int scaleType = 0;
        bool reversed = false;
        bool adaptive = false;
        QRect rect;

        bool operator==(const SampleKey&) const = default;
    };

    // The screen's way of drawing the graph, as the base class draws it (same pixels); false where the
    // graph needs the base class (selection, fills, other styles or axes, vector output).
    bool DrawPlain(QCPPainter* painter);
    // The points' pixels, as QCPAxis::coordToPixel gives them on linear axes of normal direction (a point
    // that is not a number: a line keeps it as a gap, markers get the base class's origin).
    QVector<QPointF> ToPixels(const QVector<QCPGraphData>& points, bool markers) const;
    SampleKey KeyOf(const QCPGraphDataContainer::const_iterator& begin,
                    const QCPGraphDataContainer::const_iterator& end) const;
    // The thinned line of more points than twice the columns they span, from the pyramid; false where
    // the base class samples.
    bool SampleDense(QVector<QCPGraphData>& lineData, qsizetype first, qsizetype last) const;
    // The pyramid of the current data; false when it cannot stand for them (NaN values).
    bool PyramidReady() const;
    // The markers of more points than twice the columns they span: each column's least and greatest
    // point (points that are not a number left out); false where the base class samples.
    bool SampleDenseMarkers(QVector<QCPGraphData>& scatterData, qsizetype first, qsizetype last) const;
    // True when the points first .. last - 1 are more than twice the pixel columns they span on a
    // linear key axis of normal direction.
    bool IsDense(qsizetype first, qsizetype last) const;

    uint64_t m_dataVersion = 0;
    bool m_vectorOutput = false; // the graph is being drawn for print or PDF
    mutable bool m_sampled = false;
    mutable bool m_dense = false; // m_lines was thinned from the pyramid
    mutable SampleKey m_key;
    mutable QVector<QCPGraphData> m_lines;
    mutable uint64_t m_pyramidVersion = 0;
    mutable bool m_pyramidMade = false;
    mutable bool m_pyramidUsable = false;
    mutable ValueRangePyramid m_pyramid;
    mutable MarkerStamps m_markers;
};

// Tells a SampledGraph that its data changed; other graphs need not know.
void NoteDataChanged(QCPGraph* graph);
