#include "controls/MarkerStamps.h"

#include "controls/CiPlotX.h"

#include "ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Points at many different fractions of a pixel, some overlapping, a few off the picture.
QVector<QPointF> Points()
{
    QVector<QPointF> points;
    for (int i = 0; i < 60; ++i) {
        points.append(QPointF(-3 + i * 4.37, 10 + (i % 9) * 5.13));
    }
    return points;
}

// The markers painted as a graph paints them: antialiased, then the style's pen and brush;
// with stamps when given (stamped tells whether they drew), else shape by shape.
QImage Paint(const QCPScatterStyle& style, qreal ratio, MarkerStamps* stamps, bool* stamped)
{
    QImage image(QSize(260, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QCPPainter painter(&image);
    painter.setAntialiasing(true);
    style.applyTo(&painter, QPen(Qt::black));
    const QVector<QPointF> points = Points();
    if (stamps) {
        *stamped = stamps->Draw(painter, points, style);
    } else {
        for (const QPointF& point : points) {
            style.drawShape(&painter, point);
        }
    }
    painter.end();
    return image;
}

struct Difference
{
    int largest = 0; // of one colour channel at one pixel
    int inked = 0;   // pixels that are not white in the exact drawing
    double mean = 0; // of the largest channel difference, over the inked pixels
};

Difference Compare(const QImage& exact, const QImage& stamped)
{
    Difference difference;
    long total = 0;
    for (int y = 0; y < exact.height(); ++y) {
        for (int x = 0; x < exact.width(); ++x) {
            const QRgb a = exact.pixel(x, y);
            const QRgb b = stamped.pixel(x, y);
            const int channel = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                          std::abs(qBlue(a) - qBlue(b))});
            difference.largest = std::max(difference.largest, channel);
            if (a != qRgb(255, 255, 255)) {
                ++difference.inked;
                total += channel;
            }
        }
    }
    difference.mean = difference.inked ? double(total) / difference.inked : 0;
    return difference;
}

} // namespace

TEST(MarkerStamps, CopiesLookLikeTheShapesDrawnOneByOne)
{
    struct Case
    {
        QCPScatterStyle::ScatterShape shape;
        qreal ratio;
        int largest; // the largest difference of one channel allowed at one pixel
    };
    // Outlined shapes: the copies differ only where an edge crosses a pixel, at whole pixel ratios and at
    // those of a desktop scaled by 125 % or 150 %.
    const Case cases[] = {
        {QCPScatterStyle::ssCircle, 1, 40},
        {QCPScatterStyle::ssCircle, 1.25, 40},
        {QCPScatterStyle::ssCircle, 1.5, 40},
        {QCPScatterStyle::ssCircle, 2, 40},
        {QCPScatterStyle::ssDisc, 1, 40},
        {QCPScatterStyle::ssDisc, 1.5, 40},
        {QCPScatterStyle::ssTriangle, 1.25, 40},
        {QCPScatterStyle::ssSquare, 1, 40},
        {QCPScatterStyle::ssDiamond, 1, 40},
        {QCPScatterStyle::ssTriangle, 1, 40},
        {QCPScatterStyle::ssTriangleInverted, 1, 40},
    };
    for (const Case& c : cases) {
        const QCPScatterStyle style(c.shape, QColor(0x20, 0x60, 0xC0), QColor(0x20, 0x60, 0xC0), 5);
        bool stamped = false;
        MarkerStamps stamps;
        const QImage exact = Paint(style, c.ratio, nullptr, nullptr);
        const QImage copies = Paint(style, c.ratio, &stamps, &stamped);
        ASSERT_TRUE(stamped) << c.shape;
        const Difference difference = Compare(exact, copies);
        EXPECT_GT(difference.inked, 1000) << c.shape;
        EXPECT_LE(difference.largest, c.largest) << c.shape << " ratio " << c.ratio;
        EXPECT_LT(difference.mean, 6) << c.shape << " ratio " << c.ratio;
    }
}

TEST(MarkerStamps, CopiesAtWholeStepsAreTheShapesThemselves)
{
    // A point at an offset of a whole step of a device pixel gets the very shape the painter draws there,
    // overlaps and the order of the points included; a copy taken from the wrong offset, or placed on a
    // whole logical pixel where that is not a whole device pixel, differs by far more at the edges.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        // The painter draws a point half a logical pixel further on (antialiased): the device pixels of
        // the shapes' centres are whole steps.
        const auto wholeStep = [ratio](double logical) {
            return std::round((logical + 0.5) * ratio * 8) / 8;
        };
        QVector<QPointF> points;
        for (int i = 0; i < 64; ++i) {
            const QPointF device(wholeStep(8 + i * 3.5 + (i % 8) / 8.0),
                                 wholeStep(12 + (i / 8) * 5 + (i % 3) / 8.0));
            points.append(device / ratio - QPointF(0.5, 0.5));
        }
        const QCPScatterStyle style(QCPScatterStyle::ssCircle, QColor(0x20, 0x60, 0xC0), QColor(0xC0, 0x40, 0x20, 160),
                                    7);
        const auto paint = [&](MarkerStamps* stamps) {
            QImage image(QSize(260, 64) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(QColor(0xF0, 0xE8, 0xD0));
            QCPPainter painter(&image);
            painter.setAntialiasing(true);
            style.applyTo(&painter, QPen(Qt::black));
            if (stamps) {
                EXPECT_TRUE(stamps->Draw(painter, points, style));
            } else {
                for (const QPointF& point : points) {
                    style.drawShape(&painter, point);
                }
            }
            painter.end();
            return image;
        };
        MarkerStamps stamps;
        const QImage exact = paint(nullptr);
        const QImage copies = paint(&stamps);
        // A copy is blended twice (into its picture, then onto the plot): a level or two of rounding.
        EXPECT_LE(Compare(exact, copies).largest, 2) << "ratio " << ratio;
    }
}

TEST(MarkerStamps, AMarkerBetweenStepsTakesTheNearestOneAndHalfwayTheOneFartherFromZero)
{
    // Where the painter puts a marker, in pixels of the picture, and where its copy must then come out: the
    // nearest eighth of a pixel, halves away from zero, on both sides of the picture's left edge (a marker
    // left of it shows its right part).
    struct Case
    {
        double x;
        double step;
    };
    const Case cases[] = {
        {10.03, 10.0}, {10.06, 10.0}, {10.07, 10.125}, {10.0625, 10.125}, {10.9375, 11.0}, {10.99, 11.0},
        {0.0625, 0.125}, {-0.0625, -0.125}, {-0.03, 0.0}, {-1.3, -1.25}, {-1.3125, -1.375}, {-2.9, -2.875},
    };
    const QCPScatterStyle style(QCPScatterStyle::ssCircle, QColor(0x20, 0x60, 0xC0), QColor(0xC0, 0x40, 0x20, 160),
                                7);
    const auto paint = [&](double x) {
        QImage image(QSize(24, 16), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xF0, 0xE8, 0xD0));
        QCPPainter painter(&image);
        painter.setAntialiasing(true);
        painter.resetTransform();
        style.applyTo(&painter, QPen(Qt::black));
        MarkerStamps stamps;
        EXPECT_TRUE(stamps.Draw(painter, {QPointF(x, 8)}, style));
        painter.end();
        return image;
    };
    for (const Case& c : cases) {
        const QImage drawn = paint(c.x);
        EXPECT_EQ(drawn, paint(c.step)) << c.x << " should be drawn at " << c.step;
        EXPECT_NE(drawn, paint(c.step + 0.125)) << c.x;
        EXPECT_NE(drawn, paint(c.step - 0.125)) << c.x;
    }
}

TEST(MarkerStamps, ANewColourMakesNewCopies)
{
    MarkerStamps stamps;
    bool stamped = false;
    const QCPScatterStyle blue(QCPScatterStyle::ssCircle, Qt::blue, Qt::blue, 5);
    const QCPScatterStyle red(QCPScatterStyle::ssCircle, Qt::red, Qt::red, 5);
    Paint(blue, 1, &stamps, &stamped);
    const QImage copies = Paint(red, 1, &stamps, &stamped);
    EXPECT_LE(Compare(Paint(red, 1, nullptr, nullptr), copies).largest, 40);
}

TEST(MarkerStamps, ExportsTransformedOrAliasedPaintersAndOpenShapesAreLeftToTheCaller)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const QCPScatterStyle circle(QCPScatterStyle::ssCircle, Qt::blue, Qt::blue, 5);
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    const QCPScatterStyle pictured(picture);
    const QVector<QPointF> points{{20, 20}, {50.5, 50.25}};

    MarkerStamps stamps;
    QCPPainter painter(&image);
    painter.setAntialiasing(true);
    for (const QCPPainter::PainterMode mode : {QCPPainter::pmNoCaching, QCPPainter::pmVectorized}) {
        painter.setModes(mode);
        EXPECT_FALSE(stamps.Draw(painter, points, circle)) << mode;
    }
    painter.setModes({});
    EXPECT_FALSE(stamps.Draw(painter, points, pictured));
    EXPECT_FALSE(stamps.Draw(painter, points, QCPScatterStyle(QCPScatterStyle::ssCross, Qt::blue, 5)));
    painter.save();
    painter.scale(2, 2);
    EXPECT_FALSE(stamps.Draw(painter, points, circle));
    painter.restore();
    painter.setAntialiasing(false);
    EXPECT_FALSE(stamps.Draw(painter, points, circle)) << "aliased";
    painter.end();
    QImage blank(100, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(image, blank) << "drew where it said it did not";
}

TEST(MarkerStamps, APlotOnTheScreenLooksLikeItsPictureDrawnShapeByShape)
{
    CiPlotX plot;
    plot.resize(600, 400);
    plot.AddXAxis();
    plot.SetAxisName(CiPlotX::Axis::Y, plot.AddYAxis(), "Y1");
    const int channel = plot.AddChannel();
    plot.SetChannelYAxisName(channel, "Y1");
    plot.SetChannelColor(channel, QColor(0x20, 0x60, 0xC0));
    plot.SetChannelMarkersVisible(channel, true);
    plot.SetLegendVisible(false);
    for (int point = 0; point < 300; ++point) {
        plot.AddPoint(channel, point * 0.37, std::sin(point * 0.05));
    }
    plot.ZoomAxisToData(CiPlotX::Axis::X, 0);
    plot.ZoomAxisToData(CiPlotX::Axis::Y, 0);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    QCustomPlot& drawing = *plot.CustomPlot();
    drawing.replot();
    // The screen shows the replot's buffers (markers copied); a picture without caches, at the screen's
    // pixel ratio, draws every shape.
    const QImage grabbed = drawing.grab().toImage();
    const qreal ratio = grabbed.devicePixelRatio();
    QPixmap drawn(drawing.size() * ratio);
    drawn.setDevicePixelRatio(ratio);
    QCPPainter painter(&drawn);
    painter.setMode(QCPPainter::pmNoCaching);
    drawing.toPainter(&painter, drawing.width(), drawing.height());
    painter.end();
    const QRect area = DevicePixelsOf(drawing.axisRect()->rect(), grabbed);
    const QImage screen = grabbed.copy(area);
    const QImage picture = drawn.toImage().copy(area);
    ASSERT_EQ(picture.size(), screen.size());
    const Difference difference = Compare(picture, screen);
    EXPECT_GT(difference.inked, 3000);
    EXPECT_LE(difference.largest, 40);
    EXPECT_LT(difference.mean, 6);
}
