#include "controls/SampledGraph.h"

#include "controls/ImageBufferedPlot.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// --- the pyramid ------------------------------------------------------------------------------------

TEST(ValueRangePyramidTest, EveryRunGivesTheExtremesOfItsPoints)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-100.0, 100.0);
    for (const size_t count : {size_t(1), size_t(15), size_t(16), size_t(17), size_t(63), size_t(1000), size_t(4099)}) {
        std::vector<double> values(count);
        std::generate(values.begin(), values.end(), [&] { return value(random); });
        ValueRangePyramid pyramid;
        const auto valueAt = [&](size_t i) { return values[i]; };
        pyramid.Build(count, valueAt);
        for (int run = 0; run < 300; ++run) {
            const size_t first = std::uniform_int_distribution<size_t>(0, count - 1)(random);
            const size_t last = std::uniform_int_distribution<size_t>(first + 1, count)(random);
            const auto [least, greatest] = pyramid.Range(first, last, valueAt);
            const auto [low, high] = std::minmax_element(values.begin() + long(first), values.begin() + long(last));
            ASSERT_EQ(least, *low) << count << " points, run " << first << ".." << last;
            ASSERT_EQ(greatest, *high) << count << " points, run " << first << ".." << last;
        }
    }
}

// --- the graph --------------------------------------------------------------------------------------

// The thinned line of a graph of either kind, through the graph's own hooks.
class ExposedSampledGraph : public SampledGraph
{
public:
    using SampledGraph::SampledGraph;
    QVector<QCPGraphData> Thinned()
    {
        QVector<QCPGraphData> line;
        QCPGraphDataContainer::const_iterator begin;
        QCPGraphDataContainer::const_iterator end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        getOptimizedLineData(&line, begin, end);
        return line;
    }
    QVector<QCPGraphData> ThinnedByTheBaseClass()
    {
        QVector<QCPGraphData> line;
        QCPGraphDataContainer::const_iterator begin;
        QCPGraphDataContainer::const_iterator end;
        getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
        QCPGraph::getOptimizedLineData(&line, begin, end);
        return line;
    }
};

// A dense log: a slow wave with a fast ripple and spikes, a gap in its middle; or a sparse one. The keys
// are one apart, those of the middle third of the points the spacing apart.
void FillLog(QCPGraph& graph, int points, bool gap, int middleSpacing)
{
    QVector<double> keys;
    QVector<double> values;
    double next = 0;
    for (int i = 0; i < points; ++i) {
        const double key = next;
        next += i >= points / 3 && i < points * 2 / 3 ? middleSpacing : 1;
        if (gap && i > points * 4 / 10 && i < points * 5 / 10) {
            continue;
        }
        keys.append(key);
        values.append(std::sin(i * 6.0 / points) * 40 + std::sin(i * 0.7) * 8 + (i % 997 == 0 ? 30 : 0));
    }
    graph.setData(keys, values, true);
}

// A shown plot of 600 x 300 pixels holding one graph of either kind, black and one pixel wide.
struct ShownPlot
{
    explicit ShownPlot(bool sampled)
    {
        plot.resize(600, 300);
        graph = sampled ? new ExposedSampledGraph(plot.xAxis, plot.yAxis) : new QCPGraph(plot.xAxis, plot.yAxis);
        graph->setPen(QPen(Qt::black, 1));
        plot.show();
        (void)QTest::qWaitForWindowExposed(&plot);
    }

    QImage Draw(double lower, double upper)
    {
        plot.xAxis->setRange(lower, upper);
        plot.yAxis->setRange(-90, 90);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        return plot.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    }

    QCustomPlot plot;
    QCPGraph* graph = nullptr;
};

// How dark a pixel is: 0 white, 255 black.
int Ink(const QImage& image, int x, int y)
{
    return 255 - image.constScanLine(y)[x];
}

// Ink within a pixel of the point: as many device pixels as make one of the plot's pixels.
bool InkNear(const QImage& image, int x, int y, int least)
{
    const int reach = int(std::ceil(image.devicePixelRatio()));
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() && Ink(image, nx, ny) >= least) {
                return true;
            }
        }
    }
    return false;
}

// Pixels drawn in one picture with no pixel drawn within one pixel in the other, both ways.
int PixelsApart(const QImage& expected, const QImage& drawn, const QRect& area)
{
    int apart = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((Ink(expected, x, y) >= 128 && !InkNear(drawn, x, y, 64)) ||
                (Ink(drawn, x, y) >= 128 && !InkNear(expected, x, y, 32))) {
                ++apart;
            }
        }
    }
    return apart;
}

struct DrawCase
{
    const char* name;
    int points;
    bool gap;
    double lower; // the shown range, as fractions of the points
    double upper;
    int middleSpacing = 1; // the keys of the middle third of the points apart
};

class SampledGraphDrawTest : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(SampledGraphDrawTest, ThinsAsTheBaseClassAndDrawsTheSamePictureWithinOnePixel)
{
    const DrawCase& c = GetParam();
    ShownPlot ours(true);
    ShownPlot theirs(false);
    FillLog(*ours.graph, c.points, c.gap, c.middleSpacing);
    FillLog(*theirs.graph, c.points, c.gap, c.middleSpacing);
    const double lower = c.lower * c.points;
    const double upper = c.upper * c.points;
    const QImage expected = theirs.Draw(lower, upper);
    const QImage drawn = ours.Draw(lower, upper);

    auto& graph = static_cast<ExposedSampledGraph&>(*ours.graph);
    const QVector<QCPGraphData> thinned = graph.Thinned();
    const QVector<QCPGraphData> byTheBase = graph.ThinnedByTheBaseClass();
    ASSERT_EQ(thinned.size(), byTheBase.size());
    for (qsizetype i = 0; i < thinned.size(); ++i) {
        ASSERT_EQ(thinned[i].key, byTheBase[i].key) << "point " << i;
        ASSERT_EQ(thinned[i].value, byTheBase[i].value) << "point " << i;
    }

    const QRect area = ours.plot.axisRect()->rect().adjusted(2, 2, -2, -2);
    ASSERT_EQ(area, theirs.plot.axisRect()->rect().adjusted(2, 2, -2, -2));
    ASSERT_EQ(expected.size(), drawn.size());
    EXPECT_EQ(PixelsApart(expected, drawn, DevicePixelsOf(area, drawn)), 0);
}

INSTANTIATE_TEST_SUITE_P(Logs, SampledGraphDrawTest,
                         ::testing::Values(DrawCase{"dense", 300000, false, 0.0, 1.0},
                                           DrawCase{"denseWithAGap", 300000, true, 0.0, 1.0},
                                           DrawCase{"denseMovedByAFraction", 300000, false, 0.1234, 0.8765},
                                           DrawCase{"sparse", 400, false, 0.0, 1.0},
                                           DrawCase{"sparseZoomed", 300000, false, 0.5, 0.5006},
                                           DrawCase{"denseThenSparserThenDense", 300000, false, 0.0, 5.0 / 3, 3}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// --- the screen's plain drawing ---------------------------------------------------------------------

struct PlainCase
{
    const char* name;
    int points;
    bool markers;
    bool notANumber; // a run of values that are not a number in the middle
    double penWidth;
    double lower; // the shown key range
    double upper;
    double valueLower; // the shown value range
    double valueUpper;
};

// A wave of points one a key, with the line and markers of a Home graph.
void FillWave(QCPGraph& graph, const PlainCase& c)
{
    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < c.points; ++i) {
        keys.append(i);
        const bool gap = c.notANumber && i >= 300 && i < 310;
        values.append(gap ? std::numeric_limits<double>::quiet_NaN()
                          : std::sin(i * 0.02) * 60 + std::sin(i * 0.9) * 4);
    }
    graph.setData(keys, values, true);
    graph.setPen(QPen(QColor(20, 120, 220), c.penWidth));
    if (c.markers) {
        const QColor colour(20, 120, 220);
        graph.setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, colour, colour, 5));
    }
}

class SampledGraphPlainTest : public ::testing::TestWithParam<PlainCase>
{
};

int PixelsDifferent(const QImage& a, const QImage& b)
{
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            different += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return different;
}

// The pixels of the logical area in the graph's colour (blue, not grey or white).
int InkedPixels(const QImage& picture, const QRect& logical)
{
    const QRect area = DevicePixelsOf(logical, picture);
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            inked += qBlue(picture.pixel(x, y)) != qRed(picture.pixel(x, y));
        }
    }
    return inked;
}

// Our graph drawn through every step of the base class's drawing (our line and marker drawing kept).
class BaseStepsGraph : public SampledGraph
{
public:
    using SampledGraph::SampledGraph;

protected:
    void draw(QCPPainter* painter) override { QCPGraph::draw(painter); }
};

// A shown plot of 600 x 300 pixels holding one of our graphs, drawn either way.
struct PlainPlot
{
    explicit PlainPlot(bool plain)
    {
        plot.resize(600, 300);
        graph = plain ? new SampledGraph(plot.xAxis, plot.yAxis) : new BaseStepsGraph(plot.xAxis, plot.yAxis);
        plot.show();
        (void)QTest::qWaitForWindowExposed(&plot);
    }

    QCustomPlot plot;
    QCPGraph* graph = nullptr;
};

TEST_P(SampledGraphPlainTest, AnUnselectedLineAndItsMarkersShowPixelForPixelAsThroughTheBaseClassSteps)
{
    const PlainCase& c = GetParam();
    PlainPlot ours(true);
    PlainPlot theirs(false);
    QImage pictures[2];
    for (PlainPlot* shown : {&ours, &theirs}) {
        FillWave(*shown->graph, c);
        shown->plot.xAxis->setRange(c.lower, c.upper);
        shown->plot.yAxis->setRange(c.valueLower, c.valueUpper);
        shown->plot.replot(QCustomPlot::rpImmediateRefresh);
        pictures[shown == &ours ? 0 : 1] = shown->plot.grab().toImage();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_EQ(PixelsDifferent(pictures[0], pictures[1]), 0);
    // The graph was drawn: its colour is in the data area.
    EXPECT_GT(InkedPixels(pictures[0], ours.plot.axisRect()->rect()), 500);
}

// Our graph on the program's plot, whose layers are images that a dense line's spans are written into,
// and on a plain QCustomPlot, whose layers are pixmaps the spans are filled on: the same picture, the
// spans kept inside the data area.
TEST_P(SampledGraphPlainTest, ShowsPixelForPixelOnLayersOfImagesAsOnLayersOfPixmaps)
{
    const PlainCase& c = GetParam();
    ImageBufferedPlot images;
    QCustomPlot pixmaps;
    QImage pictures[2];
    for (QCustomPlot* plot : {static_cast<QCustomPlot*>(&images), &pixmaps}) {
        plot->resize(600, 300);
        auto* graph = new SampledGraph(plot->xAxis, plot->yAxis);
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot));
        FillWave(*graph, c);
        plot->xAxis->setRange(c.lower, c.upper);
        plot->yAxis->setRange(c.valueLower, c.valueUpper);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        pictures[plot == &pixmaps ? 1 : 0] = plot->grab().toImage();
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_EQ(PixelsDifferent(pictures[0], pictures[1]), 0);
    EXPECT_GT(InkedPixels(pictures[0], images.axisRect()->rect()), 500);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SampledGraphPlainTest,
    ::testing::Values(PlainCase{"line", 700, false, false, 1, 0, 699, -90, 90},
                      PlainCase{"lineAndMarkers", 700, true, false, 1, 0, 699, -90, 90},
                      PlainCase{"movedByFractions", 700, true, false, 1, 12.37, 601.91, -71.3, 66.6},
                      PlainCase{"beyondTheValueAxis", 700, true, false, 1, 0, 699, -30, 30},
                      PlainCase{"aGapOfValuesThatAreNotANumber", 700, true, true, 1, 250, 400, -90, 90},
                      PlainCase{"aWidePen", 700, true, false, 2.5, 100, 300, -90, 90},
                      PlainCase{"aDenseLineThinnedPerColumn", 200000, false, false, 1, 1234.5, 187654.3, -90,
                                90},
                      PlainCase{"aDenseLineWithMarkers", 20000, true, false, 1, 0, 19999, -90, 90},
                      PlainCase{"aDenseLineBeyondTheValueAxis", 200000, false, false, 1, 1234.5, 187654.3,
                                -30.7, 30.3},
                      PlainCase{"aDenseLineOfAWidePen", 200000, false, false, 2.5, 1234.5, 187654.3, -90,
                                90}),
    [](const ::testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

} // namespace
