/*
 * Checks layout arithmetic with fixed numbers: docking strips cut from a client area, controls
 * held at distances from its edges, and lengths, bitmaps and windows scaled by dpi. PixelRect is
 * written as left, top, right, bottom, while QRect takes left, top, width, height, so expectations
 * of the two types read differently.
 */
#include "controls/DialogLayouts.h"
#include "controls/CDpiTools.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// A strip takes its thickness from the group's own size and its length from what is left. The top
// group is 45 - 5 = 40 high and spans 400; the left one then starts at y = 40, and the fill gets x
// from 80 and y from 40.
TEST(DockLayoutTest, GroupsTakeTheirStripsInTheOrderAdded)
{
    const PixelRect client{0, 0, 400, 300};
    const std::vector<DockGroupExtent> groups = {
        {PixelRect{5, 5, 105, 45}, kDockTop}, // 100 x 40
        {PixelRect{0, 0, 80, 10}, kDockLeft}, // 80 wide
        {PixelRect{0, 0, 10, 10}, kDockFill}, // the rest
        {std::nullopt, kDockBottom},          // no window: skipped, takes nothing
    };
    const auto targets = ComputeDockLayout(client, groups);
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(*targets[0], (PixelRect{0, 0, 400, 40}));
    EXPECT_EQ(*targets[1], (PixelRect{0, 40, 80, 300}));
    EXPECT_EQ(*targets[2], (PixelRect{80, 40, 400, 300}));
    // The skipped group still has its entry, so results stay matched to groups by index.
    EXPECT_FALSE(targets[3]);
}

TEST(DockLayoutTest, BottomAndRightStripsAreCappedAtWhatRemains)
{
    const auto targets = ComputeDockLayout(PixelRect{0, 0, 100, 50}, {{PixelRect{0, 0, 10, 80}, kDockBottom},
                                                                      {PixelRect{0, 0, 30, 5}, kDockRight}});
    EXPECT_EQ(*targets[0], (PixelRect{0, 0, 100, 50}));
    // The bottom group wants 80 of 50 pixels and takes all 50, so the right one keeps its width of
    // 30, from 70 to 100, at height 0.
    EXPECT_EQ(*targets[1], (PixelRect{70, 0, 100, 0}));
}

struct AnchorCase
{
    const char* name;
    PixelRect current;
    int clientWidth;
    AnchorDistances anchor;
    PixelRect expected;
};

class AnchorLayoutTest : public testing::TestWithParam<AnchorCase>
{
};

TEST_P(AnchorLayoutTest, ControlFollowsItsAnchoredEdges)
{
    const AnchorCase& c = GetParam();
    const QSize anchoredSize(c.current.Width(), c.current.Height());
    EXPECT_EQ(ComputeAnchoredRect(c.current, PixelRect{0, 0, c.clientWidth, 300}, c.anchor, anchoredSize),
              c.expected);
}

// A distance of -1 leaves that edge unanchored.
AnchorDistances Horizontal(int left, int right)
{
    AnchorDistances anchor;
    anchor.left = left;
    anchor.right = right;
    return anchor;
}

// With both edges anchored the right one lands at 400 - 10 = 390. At a client width of 150 it
// would land at 140, too close for a control 200 wide, so the width stays. Right alone gives 500 -
// 50 = 450 and takes the left edge along to 400; centring gives (300 - 100) / 2 = 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorLayoutTest,
    testing::Values(
        AnchorCase{"bothEdgesStretch", {10, 20, 110, 40}, 400, Horizontal(10, 10), {10, 20, 390, 40}},
        AnchorCase{
            "tooNarrowKeepsWidthAtLeft", {10, 20, 210, 40}, 150, Horizontal(10, 10), {10, 20, 210, 40}},
        AnchorCase{"rightOnlyMoves", {300, 20, 350, 40}, 500, Horizontal(-1, 50), {400, 20, 450, 40}},
        AnchorCase{"leftOnlyStays", {30, 20, 80, 40}, 500, Horizontal(30, -1), {30, 20, 80, 40}},
        AnchorCase{"leftMovesToDistance", {0, 20, 50, 40}, 500, Horizontal(12, -1), {12, 20, 62, 40}},
        AnchorCase{"centred",
                   {0, 20, 100, 40},
                   300,
                   AnchorDistances{-1, -1, -1, -1, true, false},
                   {100, 20, 200, 40}}),
    [](const testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

TEST(AnchorLayoutTest, VerticalAnchorsWorkLikeTheHorizontalOnes)
{
    AnchorDistances anchor;
    anchor.top = 5;
    anchor.bottom = 5;
    EXPECT_EQ(ComputeAnchoredRect({0, 0, 50, 20}, {0, 0, 100, 100}, anchor, QSize(50, 20)),
              (PixelRect{0, 5, 50, 95}));
    // Too short for both: keeps its height under the top anchor.
    EXPECT_EQ(ComputeAnchoredRect({0, 0, 50, 20}, {0, 0, 100, 22}, anchor, QSize(50, 20)),
              (PixelRect{0, 5, 50, 25}));
}

TEST(DpiToolsTest, ScalesTruncateTowardZero)
{
    EXPECT_EQ(CDpiTools(QSizeF(96, 96), 96).ScaleX(100), 100);
    EXPECT_EQ(CDpiTools(QSizeF(120, 120), 96).ScaleX(100), 125);
    // 7 * 144 / 96 is 10.5 and becomes 10; rounding down would turn -10.5 into -11 instead of -10.
    EXPECT_EQ(CDpiTools(QSizeF(144, 144), 96).ScaleY(7), 10);
    EXPECT_EQ(CDpiTools(QSizeF(144, 144), 96).ScaleX(-7), -10);
}

struct BackgroundCase
{
    QSize bitmap;
    PixelRect area;
    QRect expected;
};

class BackgroundBitmapTest : public testing::TestWithParam<BackgroundCase>
{
};

TEST_P(BackgroundBitmapTest, CoversTheAreaByWholeFactorsWithoutShrinking)
{
    const BackgroundCase& c = GetParam();
    EXPECT_EQ(
        CDpiTools::BackgroundBitmapTarget(c.bitmap, c.area.left, c.area.top, c.area.right, c.area.bottom),
        c.expected);
}

// The whole factor drops its fraction: 120 / 50 counts as 2 and gives width 200, 330 / 100 counts
// as 3 and gives height 150.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundBitmapTest,
                         testing::Values(
                             // Width 250: k = 2, H = 100; then height 200: k2 = 2, W = 500.
                             BackgroundCase{QSize(100, 50), {0, 0, 250, 200}, QRect(0, 0, 500, 200)},
                             // Smaller both ways: copied unscaled at the origin.
                             BackgroundCase{QSize(100, 50), {10, 10, 90, 50}, QRect(0, 0, 100, 50)},
                             // Only higher: exact height, width by the whole factor.
                             BackgroundCase{QSize(100, 50), {5, 0, 85, 120}, QRect(5, 0, 200, 120)},
                             // Only wider: exact width, height by the whole factor.
                             BackgroundCase{QSize(100, 50), {0, 0, 330, 40}, QRect(0, 0, 330, 150)}));

TEST(DpiToolsTest, DrawsABitmapScaledByTheFactorsWithoutSmoothing)
{
    QPixmap bitmap(4, 2);
    bitmap.fill(QColor(10, 20, 30));
    QImage target(20, 20, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // 4 x 2 at 1.5 becomes 6 x 3, so the picture fills columns 2 to 7 and rows 3 to 5; the pixels
    // just past it must still be white.
    EXPECT_TRUE(CDpiTools(QSizeF(144, 144), 96).DrawScaledBitmap(2, 3, painter, bitmap));
    painter.end();
    EXPECT_EQ(target.pixelColor(2, 3), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(7, 5), QColor(10, 20, 30));
    EXPECT_EQ(target.pixelColor(8, 5), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(7, 6), QColor(Qt::white));
}

TEST(DpiToolsTest, ScalesAWindowKeepingItsPosition)
{
    QWidget window;
    window.setGeometry(10, 20, 100, 50);
    // The axes scale apart: 100 * 120 / 96 = 125 and 50 * 192 / 96 = 100.
    CDpiTools(QSizeF(120, 192), 96).ScaleWindowSize(&window);
    EXPECT_EQ(window.geometry(), QRect(10, 20, 125, 100));
}

TEST(DpiToolsTest, MulDivRoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(120, 18, 96), 23); // 22.5
    EXPECT_EQ(MulDiv(120, -1, 96), -1); // -1.25
    EXPECT_EQ(MulDiv(144, -1, 96), -2); // -1.5
    // A zero divisor answers -1, the same as the rounded -1.25 above, so the result alone does not
    // reveal it.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

} // namespace
