#include "controls/SampledGraph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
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

// A dense log: a slow wave with a fast ripple and spikes, a gap in its middle; or a sparse one.
void FillLog(QCPGraph& graph, int points, bool gap)
{
    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < points; ++i) {
        if (gap && i > points * 4 / 10 && i < points * 5 / 10) {
            continue;
        }
        keys.append(i);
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

bool InkNear(const QImage& image, int x, int y, int least)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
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
};

class SampledGraphDrawTest : public ::testing::TestWithParam<DrawCase>
{
};

TEST_P(SampledGraphDrawTest, ThinsAsTheBaseClassAndDrawsTheSamePictureWithinOnePixel)
{
    const DrawCase& c = GetParam();
    ShownPlot ours(true);
    ShownPlot theirs(false);
    FillLog(*ours.graph, c.points, c.gap);
    FillLog(*theirs.graph, c.points, c.gap);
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
    EXPECT_EQ(PixelsApart(expected, drawn, area), 0);
}

INSTANTIATE_TEST_SUITE_P(Logs, SampledGraphDrawTest,
                         ::testing::Values(DrawCase{"dense", 300000, false, 0.0, 1.0},
                                           DrawCase{"denseWithAGap", 300000, true, 0.0, 1.0},
                                           DrawCase{"denseMovedByAFraction", 300000, false, 0.1234, 0.8765},
                                           DrawCase{"sparse", 400, false, 0.0, 1.0},
                                           DrawCase{"sparseZoomed", 300000, false, 0.5, 0.5006}),
                         [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

} // namespace
