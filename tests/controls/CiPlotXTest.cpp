/*
 * Drives a shown CiPlotX through its public calls and the PlotActions functions, then checks the
 * outcome in three places: the control's own getters, the QCustomPlot inside it, and PDF files it
 * prints. The control counts days on a date axis and keeps points in the order they were added,
 * while the inner plot holds seconds and points sorted by X, so several tests compare both sides.
 * Tick labels and layout rectangles belong to the latest replot, which is why tests replot between
 * changing a setting and reading them. Print tests first create a RecordingPromptSink, which
 * answers the printer prompt, and then read the page back as text or pixels.
 */
#include "controls/CiPlotX.h"

#include "controls/PlotActions.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/qt/PdfPageImage.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <qcustomplot.h>

#include <cmath>

namespace {

using Axis = CiPlotX::Axis;

// A shown plot of 600 by 400 pixels with one X axis and one Y axis named "Y1".
class PlotTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test works on a window that
    // never appeared. The axis gets its name here because channels are tied to a Y axis by name,
    // not by index.
    void SetUp() override
    {
        plot.resize(600, 400);
        plot.AddXAxis();
        const int axis = plot.AddYAxis();
        plot.SetAxisName(Axis::Y, axis, "Y1");
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    }

    // Returns the index of the new channel. Tests that draw or fit data need this binding, since a
    // channel whose axis name matches no Y axis counts as not visible.
    int AddChannelOnY1()
    {
        const int channel = plot.AddChannel();
        plot.SetChannelYAxisName(channel, "Y1");
        return channel;
    }

    // Draws at once, so ticks, labels and rectangles read on the next line already reflect the
    // settings made before it.
    void Replot() { plot.CustomPlot()->replot(); }

    // GoogleTest builds a new fixture for each test, so each one starts with a fresh plot whose
    // first channel and first axes have index 0.
    CiPlotX plot;
};

TEST_F(PlotTest, PointsCountAndTheirExtremesFollowPointsThatComeAndGo)
{
    const int channel = AddChannelOnY1();
    EXPECT_EQ(plot.AddPoint(channel, 1, 12.5), 0);
    EXPECT_EQ(plot.AddPoint(channel, 2, -3.0), 1);
    EXPECT_EQ(plot.AddPoint(channel, 3, 7.0), 2);
    EXPECT_EQ(plot.GetPointCount(channel), 3);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMin(channel), -3.0);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMax(channel), 12.5);

    // With room for two points the oldest goes first, and the extremes with it.
    plot.SetChannelPointLimit(channel, 2);
    // Lowering the limit trims points already stored: 12.5 goes, -3.0 and 7.0 stay, so the maximum
    // falls to 7.0 without a new point being added.
    EXPECT_EQ(plot.GetPointCount(channel), 2);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMax(channel), 7.0);
    plot.AddPoint(channel, 4, 5.0);
    // The point at X 4 pushes out -3.0, leaving 7.0 and 5.0. The minimum therefore has to rise,
    // which an extreme that is only ever widened by new points would miss. Index 0 now means the
    // point at X 3.
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMin(channel), 5.0);
    EXPECT_DOUBLE_EQ(plot.GetChannelDataMax(channel), 7.0);
    EXPECT_DOUBLE_EQ(plot.GetPointX(channel, 0), 3.0);
    Replot();
    EXPECT_EQ(plot.CustomPlot()->graph(channel)->dataCount(), 2);
}

TEST_F(PlotTest, DateAxesKeepDayNumbersAsSecondsFrom1970AndShowTheValueAsItIs)
{
    const int channel = AddChannelOnY1();
    plot.SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    plot.SetAxisLabelFormat(Axis::X, 0, "hh:mm:ss");
    plot.AddPoint(channel, 45292.5, 1.0);
    // Day 25569 is 1970-01-01, so 45292.5 is 19723.5 days later, and 19723.5 * 86400 gives
    // 1704110400 seconds. GetPointX turns the key back into days.
    EXPECT_DOUBLE_EQ(plot.CustomPlot()->graph(channel)->data()->at(0)->key, 1704110400.0);
    EXPECT_DOUBLE_EQ(plot.GetPointX(channel, 0), 45292.5);
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, 45292.5), "12:00:00");

    // Minimum and span stay in days; the drawn labels are the ticker's.
    plot.SetAxisMin(Axis::X, 0, 45292.5 - 60.0 / 86400);
    plot.SetAxisSpan(Axis::X, 0, 120.0 / 86400);
    EXPECT_NEAR(plot.GetAxisMin(Axis::X, 0), 45292.5 - 60.0 / 86400, 1e-9);
    EXPECT_NEAR(plot.GetAxisSpan(Axis::X, 0), 120.0 / 86400, 1e-12);
    Replot();
    EXPECT_TRUE(plot.CustomPlot()->xAxis->tickVectorLabels().contains("12:00:00"));

    // Date above time, as the control's notation writes it.
    plot.SetAxisLabelFormat(Axis::X, 0, "DD/MM/YYYY\r\nhh:mm:ss");
    // The format's "\r\n" arrives in the label as a single "\n", and the capital letters
    // DD/MM/YYYY stand for the date while the small mm after hh stands for minutes.
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, 45292.5), "01/01/2024\n12:00:00");
}

// Date and time labels on a plot as narrow as a graph at a desktop scale of 2 on a 1600 x 1000 screen:
// neighbouring labels never run together, however many minutes the axis spans.
TEST_F(PlotTest, DateAndTimeLabelsOfANarrowPlotStandApart)
{
    const int channel = AddChannelOnY1();
    plot.SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    plot.SetAxisLabelFormat(Axis::X, 0, "M/D/YYYY\r\nhh:mm:ss AM/PM");
    // The whole width is the axis's.
    plot.SetLegendVisible(false);
    const double start = 46023.0 + 10.0 / 24; // 2026-01-01 10:00:00
    for (int minute = 0; minute <= 4; ++minute) {
        // X is in days and a day has 1440 minutes, so the points lie one minute apart.
        plot.AddPoint(channel, start + minute / 1440.0, minute);
    }
    for (const int width : {300, 360, 480, 600}) {
        // The spans run from a few minutes to four hours, so the tick step has to change with both
        // the span and the width; a step fitted to one pair would crowd the labels of another.
        for (const int minutes : {3, 4, 7, 13, 20, 240}) {
            SCOPED_TRACE(std::to_string(width) + " pixels, " + std::to_string(minutes) + " minutes");
            plot.resize(width, 300);
            plot.SetAxisMin(Axis::X, 0, start);
            plot.SetAxisSpan(Axis::X, 0, minutes / 1440.0);
            Replot();
            Replot();
            const QCPAxis& axis = *plot.CustomPlot()->xAxis;
            const QFontMetrics metrics(axis.tickLabelFont());
            const QVector<double> ticks = axis.tickVector();
            const QVector<QString> labels = axis.tickVectorLabels();
            // With fewer than two ticks the loop below would compare nothing and the test would
            // pass without having checked any gap.
            ASSERT_GE(ticks.size(), 2);
            for (int i = 1; i < ticks.size(); ++i) {
                const double apart = axis.coordToPixel(ticks[i]) - axis.coordToPixel(ticks[i - 1]);
                // Each label is centred on its tick, so two neighbours touch when the ticks are as
                // far apart as half of both widths together. Labels 70 and 80 pixels wide need
                // more than 75 pixels. The widths are measured over both lines of the label, with
                // the axis's own font.
                const int halves = (metrics.boundingRect(QRect(), Qt::AlignCenter, labels[i - 1]).width() +
                                    metrics.boundingRect(QRect(), Qt::AlignCenter, labels[i]).width()) /
                                   2;
                EXPECT_GT(apart, halves) << labels[i - 1].toStdString() << " | " << labels[i].toStdString();
            }
        }
    }
}

// A legend of two channels on a narrow plot whose last points stand in its top right corner: shown, it
// covers none of them; hidden and shown again, it still covers none.
TEST_F(PlotTest, TheLegendCoversNoPointOfTheData)
{
    plot.resize(400, 250);
    const int pressure = AddChannelOnY1();
    plot.SetChannelTitle(pressure, "Pressure ( PSI )");
    const int temperature = AddChannelOnY1();
    plot.SetChannelTitle(temperature, "Temperature ( C )");
    for (int i = 0; i <= 10; ++i) {
        plot.AddPoint(pressure, i, i);
        // Pressure rises from 0 to 10 and ends in the top right corner; temperature falls from 10
        // to 5 and starts in the top left one. Both upper corners thus hold a point, and the
        // legend has to find room elsewhere.
        plot.AddPoint(temperature, i, 10 - i * 0.5);
    }
    plot.SetAxisMin(Axis::X, 0, 0);
    plot.SetAxisSpan(Axis::X, 0, 10);
    plot.SetAxisMin(Axis::Y, 0, 0);
    plot.SetAxisSpan(Axis::Y, 0, 10);
    for (const bool hiddenFirst : {false, true}) {
        SCOPED_TRACE(hiddenFirst ? "shown again" : "shown");
        // The second round hides the legend, draws without it and shows it again, so its place has
        // to be found anew and not only when the data first arrives.
        if (hiddenFirst) {
            plot.SetLegendVisible(false);
            Replot();
            plot.SetLegendVisible(true);
        }
        Replot();
        const QRect legend = plot.CustomPlot()->legend->outerRect();
        ASSERT_TRUE(plot.IsLegendVisible());
        // An empty rectangle contains no point, so without this check a legend that was never laid
        // out would pass the loop below.
        ASSERT_GT(legend.width(), 0);
        for (const int channel : {pressure, temperature}) {
            const QCPGraph& graph = *plot.CustomPlot()->graph(channel);
            for (int i = 0; i <= 10; ++i) {
                // The position comes from the graph's own axes, so it is the pixel where the point
                // is drawn in the same widget coordinates as the legend's outer rectangle.
                const QPoint point(qRound(graph.keyAxis()->coordToPixel(i)),
                                   qRound(graph.valueAxis()->coordToPixel(graph.data()->at(i)->value)));
                EXPECT_FALSE(legend.contains(point)) << "channel " << channel << " point " << i;
            }
        }
    }
}

// The values are display times already: the labels show them as they are in any zone of the system,
// on a summer day of a zone with daylight saving too.
// The labels of one range drawn again after the language's decimal sign or the date format changed: each
// replot shows the labels of the settings in force, not those of the replot before.
TEST_F(PlotTest, TickLabelsDrawnAgainFollowTheDecimalSignAndDateFormatInForce)
{
    const int channel = AddChannelOnY1();
    plot.SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    plot.SetAxisLabelFormat(Axis::X, 0, "hh:mm:ss");
    const double noon = 45474.5; // 2024-07-01 12:00:00
    plot.AddPoint(channel, noon, 1.0);
    plot.SetAxisMin(Axis::X, 0, noon - 60.0 / 86400);
    plot.SetAxisSpan(Axis::X, 0, 120.0 / 86400);
    plot.SetAxisMin(Axis::Y, 0, 0.0);
    plot.SetAxisSpan(Axis::Y, 0, 1.0);
    const auto yLabels = [this] {
        // The control's Y axis 0 is left axis 1 of the rectangle, because index 0 is taken by the
        // axis QCustomPlot makes itself. Y axis n is therefore found at 1 + n.
        return plot.CustomPlot()->axisRect()->axis(QCPAxis::atLeft, 1)->tickVectorLabels();
    };
    struct Step
    {
        char16_t sign;
        const char* format;
        const char* noonLabel;
    };
    // Neighbouring steps change either the sign or the format, and the last one goes back to the
    // settings of the first. The ranges stay the same throughout, so labels kept from an earlier
    // replot and looked up by range alone would show up as a wrong sign or a wrong time.
    for (const Step& step : {Step{u'.', "hh:mm:ss", "12:00:00"}, Step{u',', "hh:mm:ss", "12:00:00"},
                             Step{u',', "hh:mm", "12:00"}, Step{u'.', "hh:mm:ss", "12:00:00"}}) {
        SetCrtDecimalSeparator(step.sign);
        plot.SetAxisLabelFormat(Axis::X, 0, step.format);
        Replot();
        const QChar other = step.sign == u'.' ? QLatin1Char(',') : QLatin1Char('.');
        ASSERT_FALSE(yLabels().isEmpty());
        for (const QString& text : yLabels()) {
            EXPECT_FALSE(text.contains(other)) << text.toStdString() << " with " << char(step.sign);
        }
        // The Y axis spans 0 to 1, so some of its labels are fractions and must carry the sign;
        // the loop above alone would also pass for labels without any sign.
        EXPECT_TRUE(yLabels().join("").contains(QChar(step.sign)));
        EXPECT_TRUE(plot.CustomPlot()->xAxis->tickVectorLabels().contains(step.noonLabel))
            << plot.CustomPlot()->xAxis->tickVectorLabels().join(" | ").toStdString();
    }
    SetCrtDecimalSeparator(u'.');
}

TEST_F(PlotTest, DateAxisLabelsShowTheValueWhateverTheSystemZone)
{
    // A POSIX zone rule: one hour ahead of UTC in winter and two in summer, from the last Sunday
    // of March to the last Sunday of October. On 1 July a label converted from UTC to local time
    // would read 14:00:00 instead of 12:00:00.
    const ScopedEnvironment zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const int channel = AddChannelOnY1();
    plot.SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    plot.SetAxisLabelFormat(Axis::X, 0, "DD/MM/YYYY\r\nhh:mm:ss");
    const double julyNoon = 45474.5; // 2024-07-01 12:00:00
    plot.AddPoint(channel, julyNoon, 1.0);
    EXPECT_EQ(plot.GetAxisTickLabel(Axis::X, 0, julyNoon), "01/07/2024\n12:00:00");
    plot.SetAxisMin(Axis::X, 0, julyNoon - 60.0 / 86400);
    plot.SetAxisSpan(Axis::X, 0, 120.0 / 86400);
    Replot();
    // GetAxisTickLabel and the drawn ticks are checked separately, so neither way of making a
    // label may shift the time by the zone.
    EXPECT_TRUE(plot.CustomPlot()->xAxis->tickVectorLabels().contains("01/07/2024\n12:00:00"))
        << plot.CustomPlot()->xAxis->tickVectorLabels().join(" | ").toStdString();
}

TEST_F(PlotTest, IndexesStartAgainAfterRemoval)
{
    AddChannelOnY1();
    AddChannelOnY1();
    EXPECT_EQ(plot.GetChannelCount(), 2);
    plot.RemoveAllChannels();
    EXPECT_EQ(plot.GetChannelCount(), 0);
    // Indexes are positions, not lasting identifiers: after a removal the next channel or axis is
    // 0 again, so an index kept from before may come to mean another object.
    EXPECT_EQ(plot.AddChannel(), 0);

    plot.RemoveAllYAxes();
    EXPECT_EQ(plot.GetYAxisCount(), 0);
    EXPECT_EQ(plot.AddYAxis(), 0);
    plot.RemoveAllXAxes();
    EXPECT_EQ(plot.AddXAxis(), 0);
    EXPECT_EQ(plot.AddXAxis(), 1);
}

TEST_F(PlotTest, ChannelsFollowTheirYAxisByName)
{
    const int channel = AddChannelOnY1();
    plot.SetChannelTitle(channel, "Temperature (C)");
    EXPECT_TRUE(plot.IsChannelVisible(channel));
    EXPECT_TRUE(plot.IsChannelInLegend(channel));
    EXPECT_EQ(plot.CustomPlot()->graph(channel)->valueAxis(),
              plot.CustomPlot()->axisRect()->axis(QCPAxis::atLeft, 1));

    // Without its axis the channel is not drawn; an axis of the same name takes it back.
    plot.RemoveAllYAxes();
    // The channel itself survives the removal of its axis and keeps the name it was bound to. That
    // is why adding an axis and naming it "Y1" is enough to show it again, with no further call on
    // the channel.
    EXPECT_FALSE(plot.IsChannelVisible(channel));
    const int axis = plot.AddYAxis();
    plot.SetAxisName(Axis::Y, axis, "Y1");
    EXPECT_TRUE(plot.IsChannelVisible(channel));

    plot.SetChannelInLegend(channel, false);
    EXPECT_FALSE(plot.IsChannelInLegend(channel));
    plot.SetChannelVisible(channel, false);
    // Hiding through the control must reach the graph, since its visible flag decides whether
    // QCustomPlot draws it.
    EXPECT_FALSE(plot.CustomPlot()->graph(channel)->visible());
}

TEST_F(PlotTest, RewrittenXValuesAreDrawnInOrder)
{
    const int channel = AddChannelOnY1();
    for (int i = 0; i < 4; ++i) {
        plot.AddPoint(channel, i, 10.0 + i);
    }
    // In the order of adding, X is now 9, 1, 2, 3, 1.5, and the getters keep answering in that
    // order. The graph's container has to be sorted by key for drawing, so after the replot it
    // holds 1, 1.5, 2, 3, 9.
    plot.SetPointX(channel, 0, 9.0);
    plot.AddPoint(channel, 1.5, 20.0);
    EXPECT_DOUBLE_EQ(plot.GetPointX(channel, 0), 9.0);
    EXPECT_DOUBLE_EQ(plot.GetPointX(channel, 4), 1.5);
    Replot();
    const auto data = plot.CustomPlot()->graph(channel)->data();
    ASSERT_EQ(data->size(), 5);
    EXPECT_DOUBLE_EQ(data->at(0)->key, 1.0);
    EXPECT_DOUBLE_EQ(data->at(1)->key, 1.5);
    EXPECT_DOUBLE_EQ(data->at(4)->key, 9.0);
    // The value 10.0 was added first with X 0, so finding it beside key 9 shows that a point moves
    // as a whole and does not merely swap its key.
    EXPECT_DOUBLE_EQ(data->at(4)->value, 10.0);
}

TEST_F(PlotTest, TheXAxisTracksTheNewestPointUntilTheUserZooms)
{
    const int channel = AddChannelOnY1();
    plot.SetAxisMin(Axis::X, 0, 0);
    plot.SetAxisSpan(Axis::X, 0, 10);
    plot.AddPoint(channel, 25, 1);
    // The new point lies beyond the end of the axis at 10, so the axis shifts until the point is
    // its right end: 25 - 10 = 15. The span is kept.
    EXPECT_DOUBLE_EQ(plot.GetAxisMin(Axis::X, 0), 15);
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::X, 0), 10);
    EXPECT_TRUE(plot.IsXAxisTracking(0));
    EXPECT_EQ(plot.GetFirstVisiblePoint(channel), 0);

    Replot();
    const QRect area = plot.CustomPlot()->axisRect()->rect();
    PlotZoomInAt(&plot, area.center().x(), area.center().y());
    EXPECT_FALSE(plot.IsXAxisTracking(0));
    // Zooming in halves the span from 10 to 5 around the pixel given, here the middle of the area.
    EXPECT_NEAR(plot.GetAxisSpan(Axis::X, 0), 5, 0.05);
    plot.AddPoint(channel, 40, 2);
    // Tracking ended with the zoom, so the point at 40 stays out of view and the user's range is
    // not pulled away.
    EXPECT_LT(plot.GetAxisMin(Axis::X, 0) + plot.GetAxisSpan(Axis::X, 0), 40);

    // Fitting takes the range from the data and turns tracking on again. The points (25, 1) and
    // (40, 2) give an X axis from 25 with span 15 and a Y axis from 1 with span 1.
    PlotFitGraph(&plot);
    EXPECT_TRUE(plot.IsXAxisTracking(0));
    EXPECT_DOUBLE_EQ(plot.GetAxisMin(Axis::X, 0), 25);
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::X, 0), 15);
    EXPECT_DOUBLE_EQ(plot.GetAxisMin(Axis::Y, 0), 1);
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::Y, 0), 1);
}

TEST_F(PlotTest, ZoomingKeepsThePointUnderTheMouseAndNeedsAChannel)
{
    Replot();
    const QRect area = plot.CustomPlot()->axisRect()->rect();
    // A point a quarter into the area, away from the centre, is used because a zoom that wrongly
    // kept the centre fixed would move the coordinate under this one.
    const QPoint point(area.left() + area.width() / 4, area.top() + area.height() / 4);
    PlotZoomOutAt(&plot, point.x(), point.y());
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::X, 0), 10); // no channel: nothing happens

    AddChannelOnY1();
    const double x = plot.CustomPlot()->xAxis->pixelToCoord(point.x());
    PlotZoomOutAt(&plot, point.x(), point.y());
    // Zooming out doubles the span of both axes, from 10 to 20, while the coordinate under the
    // mouse stays put.
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::X, 0), 20);
    EXPECT_DOUBLE_EQ(plot.GetAxisSpan(Axis::Y, 0), 20);
    EXPECT_NEAR(plot.CustomPlot()->xAxis->pixelToCoord(point.x()), x, 1e-9);
}

TEST_F(PlotTest, TheDataAreaIsInsideBothFirstAxes)
{
    Replot();
    const QRect area = plot.CustomPlot()->axisRect()->rect();
    EXPECT_TRUE(PlotIsPointInDataArea(&plot, area.center().x(), area.center().y()));
    EXPECT_FALSE(PlotIsPointInDataArea(&plot, area.left() - 5, area.center().y()));
    EXPECT_FALSE(PlotIsPointInDataArea(&plot, area.center().x(), area.bottom() + 5));
    plot.RemoveAllYAxes();
    // The same centre pixel was inside a moment ago. Without a Y axis there is no data area to be
    // in, and a null plot is answered with false as well.
    EXPECT_FALSE(PlotIsPointInDataArea(&plot, area.center().x(), area.center().y()));
    EXPECT_FALSE(PlotIsPointInDataArea(nullptr, 0, 0));
}

TEST_F(PlotTest, MouseEventsCarryButtonShiftStateAndPosition)
{
    QSignalSpy downs(&plot, &CiPlotX::MouseDown);
    QSignalSpy ups(&plot, &CiPlotX::MouseUp);
    QTest::mouseClick(plot.CustomPlot(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier,
                      QPoint(100, 80));
    ASSERT_EQ(downs.size(), 1);
    EXPECT_EQ(downs[0][0].toInt(), CiPlotX::kLeftButton);
    // Shift and Control arrive as flags combined in one number, followed by the X and Y position
    // in pixels.
    EXPECT_EQ(downs[0][1].toInt(), CiPlotX::kShiftKey | CiPlotX::kControlKey);
    EXPECT_EQ(downs[0][2].toInt(), 100);
    EXPECT_EQ(downs[0][3].toInt(), 80);
    ASSERT_EQ(ups.size(), 1);
    EXPECT_EQ(ups[0][0].toInt(), CiPlotX::kLeftButton);
}

TEST_F(PlotTest, SeriesSelectionSelectsTheClickedChannelAndFitEndsIt)
{
    const int channel = AddChannelOnY1();
    for (int i = 0; i <= 10; ++i) {
        plot.AddPoint(channel, i, 5);
    }
    plot.SetAxisMin(Axis::X, 0, 0);
    plot.SetAxisSpan(Axis::X, 0, 10);
    Replot();
    QSignalSpy selected(&plot, &CiPlotX::SeriesSelected);
    PlotSelectSeriesMode(&plot);
    EXPECT_TRUE(plot.IsSeriesSelectOn());
    // All points have the value 5, so the line is level and the pixel at (5, 5) lies on it; a
    // click beside the line would select nothing to compare.
    const QPoint onLine(int(plot.CustomPlot()->xAxis->coordToPixel(5)),
                        int(plot.CustomPlot()->axisRect()->axis(QCPAxis::atLeft, 1)->coordToPixel(5)));
    QTest::mouseClick(plot.CustomPlot(), Qt::LeftButton, Qt::NoModifier, onLine);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), channel);

    QSignalSpy deselected(&plot, &CiPlotX::SeriesDeselected);
    PlotFitGraph(&plot);
    EXPECT_FALSE(plot.IsSeriesSelectOn());
    // Leaving the selection mode through a fit also lets go of the selected channel, and listeners
    // hear of it exactly once.
    EXPECT_EQ(deselected.size(), 1);
}

TEST_F(PlotTest, PrintGoesToThePrinterThePromptChose)
{
    RecordingPromptSink prompts;
    // The sink has no printer chosen yet, so the prompt is shown once and Print returns false.
    EXPECT_FALSE(plot.Print());
    EXPECT_EQ(prompts.PrintPrompts(), 1);

    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    prompts.PrintToPdf(pdf);
    AddChannelOnY1();
    plot.AddPoint(0, 1, 2);
    // Starts as true so that the check below proves Print wrote false into it on success.
    bool failed = true;
    EXPECT_TRUE(plot.Print(&failed));
    EXPECT_FALSE(failed);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST_F(PlotTest, PrintedPageShowsTitlesLegendAndAxisNumbersAtTheirScreenSizes)
{
    RecordingPromptSink prompts;
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    prompts.PrintToPdf(pdf);
    plot.SetTitleText("Well 7 drawdown");
    plot.SetTitleVisible(true);
    plot.SetAxisTitle(Axis::Y, 0, "Pressure (PSI)");
    plot.SetLegendVisible(true);
    const int first = AddChannelOnY1();
    plot.SetChannelTitle(first, "Temperature");
    plot.SetChannelInLegend(first, true);
    const int second = AddChannelOnY1();
    plot.SetChannelTitle(second, "Conductivity");
    plot.SetChannelInLegend(second, true);
    for (int i = 0; i < 10; ++i) {
        plot.AddPoint(first, i, 10 + i);
        plot.AddPoint(second, i, 20 - i);
    }
    ASSERT_TRUE(plot.Print());

    const QString text = PdfLayoutText(pdf);
    // The titles are looked for as text, so they must reach the PDF as characters and not as part
    // of a picture.
    for (const char* expected : {"Well 7 drawdown", "Pressure (PSI)", "Temperature", "Conductivity"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    }
    // A tick number is as tall on paper as its font is on screen, in points.
    PdfPage page;
    const std::vector<PdfWord> words = PdfWords(pdf, &page);
    const double screenPoints = plot.CustomPlot()->yAxis->tickLabelFont().pointSizeF();
    ASSERT_GT(screenPoints, 0);
    int numbers = 0;
    double right = 0;
    double bottom = 0;
    for (const PdfWord& word : words) {
        right = std::max(right, word.xMax);
        bottom = std::max(bottom, word.yMax);
        bool isNumber = false;
        word.text.toDouble(&isNumber);
        if (isNumber) {
            ++numbers;
            // The wide bounds, from half to twice the font size, leave room for how a word's box
            // is measured but catch numbers scaled by the ratio of printer to screen resolution.
            EXPECT_LT(word.Height(), 2 * screenPoints) << word.text.toStdString();
            EXPECT_GT(word.Height(), screenPoints / 2) << word.text.toStdString();
        }
    }
    EXPECT_GT(numbers, 4);
    // The plot fills the printable area: its texts reach past the middle of the page both ways.
    EXPECT_GT(right, page.width * 0.7);
    EXPECT_GT(bottom, page.height * 0.7);
}

// The data cursor on the sixth of eleven points: on paper it stands on that point too, half way along
// the time axis, not on the next one; as the marker of a drawn channel and as the line of a hidden one.
class PrintedCursorTest : public PlotTest, public testing::WithParamInterface<bool>
{
};

TEST_P(PrintedCursorTest, StandsOnThePointItStandsOnOnScreen)
{
    RecordingPromptSink prompts;
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    prompts.PrintToPdf(pdf);
    plot.SetLegendVisible(false);
    const int channel = AddChannelOnY1();
    plot.SetChannelName(channel, "Level");
    for (int i = 0; i <= 10; ++i) {
        plot.AddPoint(channel, i, 5);
    }
    plot.SetAxisMin(Axis::X, 0, 0);
    plot.SetAxisSpan(Axis::X, 0, 10);
    plot.SetAxisMin(Axis::Y, 0, 0);
    plot.SetAxisSpan(Axis::Y, 0, 10);
    // Magenta is used by nothing else set up here, so the pixel scan below can tell the cursor
    // from the trace, the axes and the texts.
    plot.SetDataCursorColor(QColor(255, 0, 255));
    plot.SetDataCursorChannelName("Level");
    plot.SetChannelVisible(channel, GetParam());
    Replot();
    // The pointer stands at 5.3, nearer to point 5 than to 6, and at height 3, off the line at 5.
    // The cursor has to settle on the point and not stay where the pointer is.
    const QPoint onFifth(qRound(plot.ValueToPixel(Axis::X, 0, 5.3)),
                         qRound(plot.ValueToPixel(Axis::Y, 0, 3)));
    // From elsewhere first: a move to where the pointer already is reaches nobody.
    QTest::mouseMove(plot.window()->windowHandle(), plot.CustomPlot()->mapTo(plot.window(), QPoint(1, 1)));
    QTest::mouseMove(plot.window()->windowHandle(), plot.CustomPlot()->mapTo(plot.window(), onFifth));
    ASSERT_TRUE(plot.IsDataCursorShown());
    ASSERT_DOUBLE_EQ(plot.GetPointX(channel, 5), 5);
    ASSERT_TRUE(plot.Print());

    const QImage page = PdfPageImage(pdf, 1, 72);
    ASSERT_FALSE(page.isNull());
    // The cursor's marker: the mean column of its pixels. The time axis: the longest dark row.
    double cursorSum = 0;
    int cursorPixels = 0;
    int axisRow = -1;
    int axisLeft = 0;
    int axisRight = 0;
    for (int y = 0; y < page.height(); ++y) {
        int runStart = -1;
        // The loop goes one column past the edge and reads white there, so a dark run that reaches
        // the right edge is closed and measured too.
        for (int x = 0; x <= page.width(); ++x) {
            const QColor color = x < page.width() ? page.pixelColor(x, y) : QColor(Qt::white);
            if (color.red() > 200 && color.blue() > 200 && color.green() < 80) {
                cursorSum += x;
                ++cursorPixels;
            }
            const bool dark = std::max({color.red(), color.green(), color.blue()}) < 60;
            if (dark && runStart < 0) {
                runStart = x;
            } else if (!dark && runStart >= 0) {
                // A run covers runStart up to but not including x. Only a longer run replaces the
                // best one, so among equal rows the topmost is kept.
                if (x - runStart > axisRight - axisLeft) {
                    axisRow = y;
                    axisLeft = runStart;
                    axisRight = x;
                }
                runStart = -1;
            }
        }
    }
    ASSERT_GT(cursorPixels, 0);
    ASSERT_GE(axisRow, 0);
    const double cursor = cursorSum / cursorPixels;
    const double half = axisLeft + (axisRight - axisLeft) / 2.0;
    // Point 5 lies half way along the axis from 0 to 10. On an axis 400 pixels long the tolerance
    // is 10, while the pointer's own 5.3 would be 12 pixels off and point 6 would be 40 off.
    EXPECT_NEAR(cursor, half, (axisRight - axisLeft) / 40.0) << "axis " << axisLeft << ".." << axisRight;
}

INSTANTIATE_TEST_SUITE_P(DrawnAndHidden, PrintedCursorTest, testing::Bool());

TEST_F(PlotTest, AxisNumbersWriteTheLanguagesDecimalSign)
{
    plot.SetAxisMin(Axis::Y, 0, 0.0);
    plot.SetAxisSpan(Axis::Y, 0, 1.0);
    SetCrtDecimalSeparator(u',');
    Replot();
    QVector<QString> labels;
    for (QCPAxis* axis : plot.CustomPlot()->axisRect()->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
        labels += axis->tickVectorLabels();
    }
    // The sign is not held by the plot, so it is put back before the assertions, which may end the
    // test early and would leave the comma to the tests that follow.
    SetCrtDecimalSeparator(u'.');
    ASSERT_FALSE(labels.isEmpty());
    bool anyComma = false;
    for (const QString& text : labels) {
        EXPECT_FALSE(text.contains(QLatin1Char('.'))) << text.toStdString();
        anyComma = anyComma || text.contains(QLatin1Char(','));
    }
    EXPECT_TRUE(anyComma);
}

TEST_F(PlotTest, BackgroundAndPlotAreaShowTheirColours)
{
    plot.SetBackgroundGradient(false);
    plot.SetBackgroundColor(QColor(0x98, 0xB5, 0xE7));
    plot.SetPlotAreaColor(QColor(0xE6, 0xEF, 0xFC));
    plot.SetLegendVisible(false);
    Replot();
    const QRect area = plot.CustomPlot()->axisRect()->rect();
    QImage picture = plot.CustomPlot()->toPixmap(600, 400).toImage();
    // Pixel (2, 2) lies in the margin outside the axis rectangle, so it shows the background,
    // while the centre shows the plot area.
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(0x98, 0xB5, 0xE7));
    EXPECT_EQ(picture.pixelColor(area.center()), QColor(0xE6, 0xEF, 0xFC));

    // A gradient from top to bottom: white at the top, the end colour at the bottom.
    plot.SetBackgroundGradientColors(Qt::white, QColor(0, 0, 200));
    plot.SetBackgroundGradientDirection(CiPlotX::GradientDirection::TopBottom);
    plot.SetBackgroundGradient(true);
    plot.SetPlotAreaTransparent(true);
    picture = plot.CustomPlot()->toPixmap(600, 400).toImage();
    // Red falls from 255 to 0 over 400 rows, so it is about 254 in row 1 and about 1 in row 398.
    // With the area transparent, the centre shows the gradient as well.
    EXPECT_GT(picture.pixelColor(2, 1).red(), 240);
    EXPECT_LT(picture.pixelColor(2, 398).red(), 15);
    EXPECT_NE(picture.pixelColor(area.center()), QColor(0xE6, 0xEF, 0xFC));
}

TEST_F(PlotTest, EveryFontTakesTheFaceOfTheTextTable)
{
    const int extra = plot.AddYAxis();
    ApplyPlotFontName(&plot);
    const QString face = MessageText(920);
    ASSERT_FALSE(face.isEmpty());
    QCustomPlot& custom = *plot.CustomPlot();
    EXPECT_EQ(custom.legend->font().family(), face);
    EXPECT_EQ(custom.xAxis->tickLabelFont().family(), face);
    EXPECT_EQ(custom.xAxis->labelFont().family(), face);
    // The second Y axis has index 1 and so is left axis 2. It was added before the font was
    // applied.
    EXPECT_EQ(custom.axisRect()->axis(QCPAxis::atLeft, 1 + extra)->labelFont().family(), face);
    plot.SetTitleVisible(true);
    plot.SetTitleText("Lake A");
    // A visible title takes the first cell of the layout. The title is shown only after
    // ApplyPlotFontName, so the face has to be remembered for it; once hidden, that cell no longer
    // holds a text element.
    auto* title = qobject_cast<QCPTextElement*>(custom.plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().family(), face);
    EXPECT_EQ(title->text(), "Lake A");
    plot.SetTitleVisible(false);
    EXPECT_FALSE(qobject_cast<QCPTextElement*>(custom.plotLayout()->element(0, 0)));
}

} // namespace

namespace ciplotxtest {

// The topmost and bottommost pixel of a red trace (antialiased edges included) in each pixel column of
// the picture (-1, -1 where the column shows none).
std::vector<std::pair<int, int>> RedExtremesPerColumn(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::pair<int, int>> extremes(size_t(image.width()), {-1, -1});
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Red blended with white keeps its red at 255 while green and blue rise. The limit of
            // 170 accepts pixels covered by the trace to more than a third.
            if (pixel.red() > 200 && pixel.green() < 170 && pixel.blue() < 170) {
                auto& [top, bottom] = extremes[size_t(x)];
                // Rows are read from the top down, so the first hit fixes the top and each later
                // one moves the bottom. A column with a single red pixel gets the same row for
                // both.
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    return extremes;
}

} // namespace ciplotxtest

namespace {

TEST_F(PlotTest, APrintOf150000PointsIsSmallAndShowsTheScreensExtremesInEveryColumn)
{
    // The page the print lays out, in the plot's screen pixels.
    const int dpi = std::max(72, qRound(double(plot.CustomPlot()->logicalDpiY())));
    QPrinter reference(QPrinter::HighResolution);
    reference.setOutputFormat(QPrinter::PdfFormat);
    reference.setPageOrientation(QPageLayout::Landscape);
    const QRect page = reference.pageLayout().paintRectPixels(dpi);
    // Given the size of the printable area, the plot has the same layout on screen and on paper,
    // which makes a comparison column by column possible.
    plot.resize(page.size());
    const int channel = AddChannelOnY1();
    plot.SetChannelColor(channel, Qt::red);
    plot.SetChannelMarkersVisible(channel, true);
    // A slow swing with a sharp comb on it and a few lone spikes.
    for (int i = 0; i < 150000; ++i) {
        const double spike = i % 9973 == 0 ? 30 : 0;
        // Values stay between 30 and 110: the swing gives 30 to 70, the comb adds up to 10 and a
        // spike 30. The product i * 7919 reaches about 1.19 billion, which still fits a 32-bit
        // int; many more points would not.
        plot.AddPoint(channel, i, 50 + 20 * std::sin(i / 4000.0) + (i * 7919 % 101) / 10.0 + spike);
    }
    plot.FitGraph();
    Replot();
    const QImage grabbed = plot.CustomPlot()->grab().toImage();
    const auto screen = ciplotxtest::RedExtremesPerColumn(grabbed);
    // The page is read back at the screen's pixels: as many to a logical pixel as the screen has.
    const qreal ratio = grabbed.devicePixelRatio();

    RecordingPromptSink prompts;
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    prompts.PrintToPdf(pdf);
    ASSERT_TRUE(plot.Print());
    // The limit leaves about 7 bytes for each of the 150000 points.
    EXPECT_LT(QFileInfo(pdf).size(), 1024 * 1024);
    const QImage sheet = PdfPageImage(pdf, 1, qRound(dpi * ratio));
    ASSERT_FALSE(sheet.isNull());
    const QPoint corner(qRound(page.left() * ratio), qRound(page.top() * ratio));
    // Cuts the printable area out of the whole sheet, so that column 0 of both pictures is the
    // left edge of the plot.
    const auto printed = ciplotxtest::RedExtremesPerColumn(sheet.copy(QRect(corner, grabbed.size())));

    // Each printed column reaches as high and as low as the screen's column or a neighbour of it within a
    // logical pixel (a line of a pixel's width falls on either side of a column boundary), to within a
    // marker's size: the screen places its markers by its own split of the points into columns.
    const int tolerance = int(std::ceil(5 * ratio));
    const size_t reach = size_t(std::ceil(ratio));
    ASSERT_EQ(printed.size(), screen.size());
    int traced = 0;
    // The bounds keep x - reach and x + reach inside the vector. With a reach of 1 and 1000
    // columns, x runs from 1 to 997.
    for (size_t x = reach; x + reach + 1 < screen.size(); ++x) {
        // The last traced columns are cut by the frame.
        if (screen[x].first < 0 || screen[x + reach].first < 0) {
            continue;
        }
        ++traced;
        // Runs the same check twice through a pointer to member, first for the top edge and then
        // for the bottom one.
        for (const auto edge : {&std::pair<int, int>::first, &std::pair<int, int>::second}) {
            int least = screen[x].*edge;
            int greatest = least;
            for (size_t neighbour = x - reach; neighbour <= x + reach; ++neighbour) {
                if (screen[neighbour].first >= 0) {
                    least = std::min(least, screen[neighbour].*edge);
                    greatest = std::max(greatest, screen[neighbour].*edge);
                }
            }
            // A printed column without red holds -1, which fails here unless the trace runs within
            // the tolerance of the picture's top.
            EXPECT_GE(printed[x].*edge, least - tolerance) << "column " << x;
            EXPECT_LE(printed[x].*edge, greatest + tolerance) << "column " << x;
        }
    }
    // Columns without a trace are skipped, so this makes sure that more than half of the width was
    // really compared.
    EXPECT_GT(traced, grabbed.width() / 2);
}

} // namespace
