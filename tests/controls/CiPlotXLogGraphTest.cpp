// The plot operations of the log graph: gaps, X extremes, logarithmic axes, the data cursor on a channel
// that is not drawn, and the X axis's tick-label handler.

#include "controls/CiPlotX.h"

#include "support/qt/RecordedQtMessages.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace {

using Axis = CiPlotX::Axis;
// NaN compares unequal to everything, itself included, so the tests recognise a gap with
// std::isnan.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

class PlotLogGraphTest : public ::testing::Test
{
protected:
    // Channels are tied to the Y axis by its name, so the axis is named before any channel is
    // added. The plot is shown because the mouse tests need its window.
    void SetUp() override
    {
        plot.resize(600, 400);
        plot.AddXAxis();
        plot.SetAxisName(Axis::Y, plot.AddYAxis(), "Y1");
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    }
    // With false the channel is not assigned to Y1.
    int AddChannel(bool onY1)
    {
        const int channel = plot.AddChannel();
        if (onY1) {
            plot.SetChannelYAxisName(channel, "Y1");
        }
        return channel;
    }
    QPoint PixelOf(double x, double y)
    {
        return QPoint(int(std::lround(plot.ValueToPixel(Axis::X, 0, x))),
                      int(std::lround(plot.ValueToPixel(Axis::Y, 0, y))));
    }
    // The mouse moved over the plot as the window system moves it, whatever the screen's scale (a move
    // through the cursor would be lost wherever the scaled point falls outside the offscreen screen).
    void MoveMouseTo(double x, double y)
    {
        // The point is relative to the inner plot widget and has to be mapped to the outer one,
        // whose window receives the move.
        QTest::mouseMove(plot.windowHandle(), plot.CustomPlot()->mapTo(&plot, PixelOf(x, y)));
    }

    CiPlotX plot;
};

TEST_F(PlotLogGraphTest, GapsAreLeftOutOfTheExtremesAndTheFit)
{
    const int channel = AddChannel(true);
    // The points are not in X order: the smallest X, 2, comes last and the first point is a gap.
    // Index 0 still returns that gap, so points keep the order in which they were added.
    for (const auto& [x, y] : {std::pair{4.0, kGap}, {5.0, 3.0}, {7.0, kGap}, {9.0, -2.0}, {2.0, 8.0}}) {
        plot.AddPoint(channel, x, y);
    }
    EXPECT_EQ(plot.GetPointCount(channel), 5);
    EXPECT_TRUE(std::isnan(plot.GetPointY(channel, 0)));
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMin(channel), -2.0);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMax(channel), 8.0);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMinX(channel), 2.0);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMaxX(channel), 9.0);
    // The fit runs from -2 to 8, the lowest and highest real values, which gives a span of 10.
    plot.ZoomAxisToData(Axis::Y, 0);
    EXPECT_DOUBLE_EQ(plot.GetAxisMin(Axis::Y, 0), -2.0);
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::Y, 0), 10.0);

    const int onlyGaps = AddChannel(true);
    plot.AddPoint(onlyGaps, 1.0, kGap);
    plot.ZoomAxisToData(Axis::Y, 0); // a channel without values takes no part
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::Y, 0), 10.0);
}

TEST_F(PlotLogGraphTest, LogarithmicAxisUntilTheXAxesAreMadeAgain)
{
    plot.SetAxisLogarithmic(Axis::X, 0, true);
    EXPECT_TRUE(plot.IsAxisLogarithmic(Axis::X, 0));
    EXPECT_EQ(plot.CustomPlot()->xAxis->scaleType(), QCPAxis::stLogarithmic);
    // The scale belongs to the axis and not to its index: the new axis 0 starts linear, in the
    // wrapper as well as in the QCustomPlot axis below it.
    plot.RemoveAllXAxes();
    plot.AddXAxis();
    EXPECT_FALSE(plot.IsAxisLogarithmic(Axis::X, 0));
    EXPECT_EQ(plot.CustomPlot()->xAxis->scaleType(), QCPAxis::stLinear);
}

TEST_F(PlotLogGraphTest, DataCursorOnAHiddenChannelGivesItsValueAndSignalsEachNewPoint)
{
    const int shown = AddChannel(true);
    const int rows = AddChannel(false);
    plot.SetChannelName(rows, "Rows");
    plot.SetChannelVisible(rows, false);
    for (int r = 0; r < 5; ++r) {
        plot.AddPoint(shown, 10.0 * r, 5.0);
        // The value of this channel is the row number, at X = 10 times the row, so the cursor's
        // value tells which point it found.
        plot.AddPoint(rows, 10.0 * r, r);
    }
    plot.SetAxisMin(Axis::X, 0, 0.0);
    plot.SetAxisSpan(Axis::X, 0, 40.0);
    plot.CustomPlot()->replot();
    plot.SetDataCursorChannelName("Rows");
    QSignalSpy moves(&plot, &CiPlotX::DataCursorMoved);

    // The nearest point by X is the one at 20, which is row 2. The mouse stands at Y = 5, away
    // from that point, so the height plays no part.
    MoveMouseTo(21.0, 5.0);
    EXPECT_TRUE(plot.IsDataCursorShown());
    EXPECT_DOUBLE_EQ(plot.GetDataCursorValue(), 2.0);
    MoveMouseTo(19.0, 5.0); // the same point
    MoveMouseTo(31.0, 5.0);
    EXPECT_DOUBLE_EQ(plot.GetDataCursorValue(), 3.0);
    // 21 and 19 both lead to the point at 20 and count once; 31 leads to the one at 30, the second
    // signal.
    EXPECT_EQ(moves.count(), 2);

    plot.SetToolMode(CiPlotX::ToolMode::Pan);
    EXPECT_FALSE(plot.IsDataCursorShown());
    // Once the cursor is hidden its value reads 0, not the last value found.
    EXPECT_DOUBLE_EQ(plot.GetDataCursorValue(), 0.0);
}

TEST_F(PlotLogGraphTest, ADataCursorOnAChannelWithoutPointsYetSaysNothing)
{
    // Created first, so it records Qt messages from the whole test; the last check expects none.
    const RecordedQtMessages messages;
    const int rows = AddChannel(true);
    plot.SetChannelName(rows, "Rows");
    plot.SetDataCursorChannelName("Rows");
    plot.SetChannelName(rows, "Rows"); // named again, as a graph set up anew does
    // Inside the data area of the axes as they start.
    MoveMouseTo(5.0, 5.0);
    // Redraws with the mouse inside the plot and a cursor channel that has no points to offer,
    // which must neither show a cursor nor log anything.
    plot.CustomPlot()->replot();
    EXPECT_FALSE(plot.IsDataCursorShown());

    for (int r = 0; r < 5; ++r) {
        plot.AddPoint(rows, 10.0 * r, r);
    }
    plot.SetAxisMin(Axis::X, 0, 0.0);
    plot.SetAxisSpan(Axis::X, 0, 40.0);
    plot.ZoomAxisToData(Axis::Y, 0);
    plot.CustomPlot()->replot();
    MoveMouseTo(21.0, 2.0);
    plot.CustomPlot()->replot();
    // The cursor starts to work once points exist, without the channel being named again.
    EXPECT_TRUE(plot.IsDataCursorShown());
    EXPECT_DOUBLE_EQ(plot.GetDataCursorValue(), 2.0);
    EXPECT_TRUE(messages.Get().isEmpty()) << messages.Get().join(u'\n').toStdString();
}

TEST_F(PlotLogGraphTest, TickLabelHandlerReplacesTheXAxisLabels)
{
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, 1.5), "1.5");
    // The handler receives the axis index and the value and overwrites the label in place, so 1.5
    // on axis 0 becomes "0:1.50".
    plot.SetXAxisTickLabelHandler([](int axis, double value, QString& label) {
        label = QString("%1:%2").arg(axis).arg(value, 0, 'f', 2);
    });
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, 1.5), "0:1.50");
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::Y, 0, 1.5), "1.5");
    // An empty handler brings the default labels back.
    plot.SetXAxisTickLabelHandler({});
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, 1.5), "1.5");
}

} // namespace
