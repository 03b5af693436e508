/*
 * Compares a plot whose title and legend are KeptTextTitle and KeptTextLegendItem with a twin made
 * of QCustomPlot's own elements, and demands identical pictures. TitledPlot builds either kind,
 * the tests give both the same texts and fonts, and DifferentPixels counts where the two grabs
 * disagree. The deciding comparisons follow an earlier drawing with other texts or fonts, so
 * anything kept from that drawing and wrongly shown again turns up as differing pixels.
 */
#include "controls/PlotTexts.h"

#include "controls/SampledGraph.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include <memory>

namespace {

// A shown plot with a title and a legend of two graphs: either QCustomPlot's own elements or ours.
struct TitledPlot
{
    explicit TitledPlot(bool kept)
    {
        plot.resize(500, 300);
        // Must come before the graphs are made: otherwise each would enter the legend with a stock
        // item on construction, next to the item added in the loop.
        plot.setAutoAddPlottableToLegend(false);
        // The axis rect already fills cell (0, 0), and addElement refuses an occupied cell, so a
        // new row is needed for the title.
        plot.plotLayout()->insertRow(0);
        title = kept ? new KeptTextTitle(&plot, QString(), QFont(plot.font().family(), 12, QFont::Bold))
                     : new QCPTextElement(&plot, QString(), QFont(plot.font().family(), 12, QFont::Bold));
        plot.plotLayout()->addElement(0, 0, title);
        plot.legend->setVisible(true);
        for (int i = 0; i < 2; ++i) {
            auto* graph = new SampledGraph(plot.xAxis, plot.yAxis);
            graph->setPen(QPen(i == 0 ? Qt::red : Qt::blue));
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
            graph->setData({0, 5, 10}, {1, 3.0 + i, 2});
            if (kept) {
                plot.legend->addItem(new KeptTextLegendItem(plot.legend, graph));
            } else {
                plot.legend->addItem(new QCPPlottableLegendItem(plot.legend, graph));
            }
            graphs[i] = graph;
        }
        plot.show();
        (void)QTest::qWaitForWindowExposed(&plot);
    }

    void Show(const QString& titleText, const QString& first, const QString& second)
    {
        title->setText(titleText);
        graphs[0]->setName(first);
        graphs[1]->setName(second);
        // The setters above draw nothing themselves. The grab in Picture copies what the last
        // replot drew, so without this call it would still show the old texts.
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }

    QImage Picture() { return plot.grab().toImage(); }

    // Owns the title, the legend items and the graphs; the raw pointers below are valid only as
    // long as it lives.
    QCustomPlot plot;
    QCPTextElement* title = nullptr;
    SampledGraph* graphs[2] = {};
};

int DifferentPixels(const QImage& expected, const QImage& drawn)
{
    // Pictures of unequal size count as different in every pixel; returning here also keeps the
    // loops from reading outside the drawn picture.
    if (expected.size() != drawn.size()) {
        return expected.width() * expected.height();
    }
    int different = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            different += expected.pixel(x, y) != drawn.pixel(x, y);
        }
    }
    return different;
}

struct TextCase
{
    // Becomes the end of the test's name, so it must be unique within the suite and free of spaces
    // and punctuation.
    const char* name;
    const char* title;
    const char* first;
    const char* second;
};

class PlotTextsTest : public ::testing::TestWithParam<TextCase>
{
};

// Each case is shown after another text was drawn, so that what was kept for it must make way.
TEST_P(PlotTextsTest, TitleAndLegendShowPixelForPixelAsQCustomPlotDrawsThem)
{
    const TextCase& c = GetParam();
    TitledPlot ours(true);
    TitledPlot theirs(false);
    for (TitledPlot* shown : {&ours, &theirs}) {
        shown->Show("Site A", "Level (m)", "Flow");
    }
    // Stops the case here if even the first texts differ, since the checks below would then say
    // nothing about replacing a kept text.
    ASSERT_EQ(DifferentPixels(theirs.Picture(), ours.Picture()), 0);
    for (TitledPlot* shown : {&ours, &theirs}) {
        shown->Show(QString::fromUtf8(c.title), QString::fromUtf8(c.first), QString::fromUtf8(c.second));
    }
    const QImage expected = theirs.Picture();
    EXPECT_EQ(DifferentPixels(expected, ours.Picture()), 0);
    // Drawn again from what was kept, still the same.
    ours.plot.replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(DifferentPixels(expected, ours.Picture()), 0);
    EXPECT_EQ(ours.plot.legend->outerRect(), theirs.plot.legend->outerRect());
    EXPECT_EQ(ours.title->outerRect(), theirs.title->outerRect());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlotTextsTest,
    ::testing::Values(TextCase{"plain", "Lake Blue 2", "Temperature (°C)", "Pressure (PSI)"},
                      TextCase{"accentsAndSigns", "Étang d'Or — №7", "Conductivité (µS/cm)", "pH ± 0,1"},
                      TextCase{"longerNames", "A", "Dissolved oxygen saturation (% sat)",
                               "Depth below the surface (ft)"},
                      TextCase{"aTab", "Site\tB", "Level\t(m)", "Flow"},
                      TextCase{"twoLines", "Site\nNorth", "Level\n(m)", "Flow"},
                      TextCase{"aTrailingSpace", "Site ", "Level (m) ", "Flow"},
                      TextCase{"empty", "", "", "Flow"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(PlotTextsFontTest, ALegendAndTitleFontChangedAfterADrawingShowAsQCustomPlotDrawsThem)
{
    TitledPlot ours(true);
    TitledPlot theirs(false);
    for (TitledPlot* shown : {&ours, &theirs}) {
        shown->Show("Site A", "Level (m)", "Flow");
        // The legend passes the font on to the items it already holds, so both entries change from
        // a font they were drawn with.
        shown->plot.legend->setFont(QFont(shown->plot.font().family(), 15, QFont::Bold));
        shown->title->setFont(QFont(shown->plot.font().family(), 9));
        shown->plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    EXPECT_EQ(DifferentPixels(theirs.Picture(), ours.Picture()), 0);
    EXPECT_EQ(ours.plot.legend->outerRect(), theirs.plot.legend->outerRect());
}

} // namespace
