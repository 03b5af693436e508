/*
 * Renders controls into pictures and compares pixels, so colours and positions are checked
 * exactly. Controls that let their background through are placed on a parent of one known colour,
 * and that colour at a pixel means nothing was painted over it. Sizes in pixels depend on the
 * screen's dpi, which two tests fix with a ScopedScreenDpi before making the control. The splash
 * screen tests need posted events or the event loop to run, as the window deletes itself.
 */
#include "ControlsTestSupport.h"
#include "controls/BitmapResources.h"
#include "controls/CImageExt.h"
#include "controls/CRichEditCtrlEx.h"
#include "controls/CSplashScreenEx.h"
#include "controls/CStaticProgressBarEx.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/LevelModeDiagram.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

constexpr int kBlueHalves = 90010; // left half RGB(0,0,255), right half RGB(0,0,254)
// 40 x 30, its border pure RGB(0,255,0).
constexpr int kGreenBorder = 90020;

// A parent of one known colour for controls that show it through.
class ColouredParent : public QWidget
{
public:
    ColouredParent()
    {
        resize(200, 100);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(220, 40, 40));
        setPalette(colours);
        setAutoFillBackground(true);
    }
};

TEST(CImageExtTest, OnlyExactKeyPixelsShowTheParent)
{
    for (const bool transparent : {true, false}) {
        ColouredParent parent;
        auto* image = new CImageExt(&parent);
        ASSERT_TRUE(image->SetBitmapResource(kBlueHalves));
        image->SetTransparent(transparent);
        const QImage shown = Rendered(parent);
        // x = 2 lies in the left half, whose blue is the key; x = 15 lies in the right half, one
        // step off in blue, which stays visible with transparency on or off.
        EXPECT_EQ(PixelOf(shown, 2, 5),
                  transparent ? std::make_tuple(220, 40, 40) : std::make_tuple(0, 0, 255));
        EXPECT_EQ(PixelOf(shown, 15, 5), std::make_tuple(0, 0, 254));
    }
}

TEST(CImageExtTest, ScalesWithoutSmoothingSoKeyPixelsStayExact)
{
    // Set before the bitmap is loaded, since the control takes its size from it: 20 x 10 at 144 /
    // 96 = 1.5 is 30 x 15.
    ScopedScreenDpi dpi(144, 144);
    ColouredParent parent;
    auto* image = new CImageExt(&parent);
    ASSERT_TRUE(image->SetBitmapResource(kBlueHalves));
    image->SetTransparent(true);
    EXPECT_EQ(image->size(), QSize(30, 15));
    const QImage shown = Rendered(parent);
    // The halves meet at 10 * 1.5 = 15. Smoothing near that seam could turn key blue into 254, and
    // the pixel would no longer show the parent.
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(PixelOf(shown, x, 7), x < 15 ? std::make_tuple(220, 40, 40) : std::make_tuple(0, 0, 254))
            << x;
    }
}

TEST(CImageExtTest, AMissingBitmapKeepsThePreviousPicture)
{
    CImageExt image;
    ASSERT_TRUE(image.SetBitmapResource(kBlueHalves));
    EXPECT_FALSE(image.SetBitmapResource(89999));
    EXPECT_EQ(image.size(), QSize(20, 10));
    EXPECT_EQ(PixelOf(Rendered(image), 15, 5), std::make_tuple(0, 0, 254));
}

// Three pictures: the plain one is the measure, the one with x = -5 must equal it, and the one
// with x = 20 must differ, which shows that a drawn label would have been noticed.
TEST(CImageExtTest, ALabelAnchoredOutsideTheControlIsNotDrawn)
{
    CImageExt plain;
    CImageExt labelled;
    CImageExt inside;
    for (CImageExt* image : {&plain, &labelled, &inside}) {
        image->SetBitmapResource(90004);
    }
    CImageLabel label;
    label.m_text = "Well";
    label.m_color = Qt::white;
    label.m_width = 30;
    label.m_x = -5;
    label.m_y = 3;
    labelled.AddLabel(label);
    // The label object is reused, so the test counts on the first picture keeping the values it
    // was added with.
    label.m_x = 20;
    inside.AddLabel(label);
    EXPECT_EQ(Rendered(labelled), Rendered(plain));
    EXPECT_NE(Rendered(inside), Rendered(plain));
}

TEST(CImageExtTest, ACentredLabelSitsInTheBoxAroundItsAnchor)
{
    CImageExt centred;
    CImageExt leftAligned;
    for (CImageExt* image : {&centred, &leftAligned}) {
        image->SetBitmapResource(90004);
        image->resize(120, 40);
    }
    CImageLabel label;
    label.m_text = "Well";
    label.m_width = 100;
    label.m_y = 5;
    label.m_x = 50; // centred: the box runs from 0 to 100
    centred.AddLabel(label);
    label.m_alignment = CImageLabel::kAlignLeft;
    label.m_x = 0;
    leftAligned.AddLabel(label);
    // Both boxes start at 0, the centred one by 50 - 100 / 2, so equal pictures show that
    // alignment shifts the box and not the text inside it.
    EXPECT_EQ(Rendered(centred), Rendered(leftAligned));
}

// The columns of the picture that hold a pixel of the colour, leftmost and rightmost; (-1, -1) for none.
std::pair<int, int> ColumnsOf(const QImage& picture, const QColor& colour)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            // Compares exactly, so blended pixels at the edge of a glyph do not count.
            if (picture.pixelColor(x, y) == colour) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST(CImageExtTest, AWordWiderThanItsBoxShowsWholeInsideThePicture)
{
    // The French depth caption of a level diagram ("Profondeur") in a box made for "Depth"; one box
    // centred in the picture and one at its left edge.
    struct Case
    {
        const char* what;
        int anchor;
    };
    // A box 30 wide around 10 runs from -5 to 25, so there the word must also be shifted inward to
    // show whole.
    for (const Case& c : {Case{"centred", 100}, Case{"at the edge", 10}}) {
        CImageExt image;
        image.SetBitmapResource(90004);
        image.resize(200, 40);
        CImageLabel label;
        label.m_text = "Profondeur";
        label.m_color = QColor(255, 0, 255);
        label.SetFontStyle(true, false, false);
        label.m_width = 30;
        label.m_x = c.anchor;
        label.m_y = 5;
        image.AddLabel(label);
        const auto [first, last] = ColumnsOf(Rendered(image), label.m_color);
        const int advance = QFontMetrics(label.m_font).horizontalAdvance(label.m_text);
        EXPECT_GE(first, 0) << c.what;
        // The advance includes the space beside the glyphs, and blended edge columns are not
        // counted, so the painted width may fall up to 8 pixels short.
        EXPECT_GE(last - first + 1, advance - 8) << c.what << ": cut to a part of the word";
    }
}

TEST(LevelModeDiagramTest, ElevationShowsItsDiagramWithThreeCaptions)
{
    ScopedScreenDpi dpi(96, 96);
    QWidget parent;
    auto* image = new CImageExt(&parent);
    ShowLevelModeDiagram(image, 5);
    EXPECT_EQ(image->size(), LoadBitmapResource(464).size());
    const auto& labels = image->GetLabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[1].m_text, QString("Elevation"));
    EXPECT_EQ(labels[1].m_font.weight(), QFont::Bold);
    EXPECT_EQ(labels[0].m_font.weight(), QFont::Normal);
    EXPECT_EQ(std::make_tuple(labels[2].m_x, labels[2].m_y, labels[2].m_width),
              std::make_tuple(187, 190, 30));
    ShowLevelModeDiagram(image, 9);
    // Still three after a second call: captions do not pile up.
    EXPECT_EQ(image->GetLabels().size(), 3u);
}

struct BarCase
{
    int position;
    int minimum;
    int maximum;
    // Number of segments, counted from the left, in the unfilled colour.
    int unfilled;
};

class ProgressBarTest : public testing::TestWithParam<BarCase>
{
};

TEST_P(ProgressBarTest, UnfilledSegmentsFirstThenFilled)
{
    const BarCase& c = GetParam();
    CStaticProgressBarEx bar;
    bar.resize(110, 12); // ten segments of 10 pixels with a gap of 1
    bar.SetColors(QColor(50, 200, 0), QColor(255, 210, 0));
    bar.SetRange(c.minimum, c.maximum);
    bar.SetPos(c.position);
    const QImage image = Rendered(bar);
    for (int i = 0; i < 10; ++i) {
        // The middle of segment i: they start 11 pixels apart, so the samples run from 5 to 104 in
        // a width of 110.
        EXPECT_EQ(PixelOf(image, i * 11 + 5, 6),
                  i < c.unfilled ? std::make_tuple(50, 200, 0) : std::make_tuple(255, 210, 0))
            << "segment " << i;
    }
}

// 44 of 100 is 4.4 segments and rounds to 4 filled, 6 unfilled; 45 is 4.5 and rounds up to 5
// filled. The filled ones sit at the right end.
INSTANTIATE_TEST_SUITE_P(Positions, ProgressBarTest,
                         testing::Values(BarCase{44, 0, 100, 6}, BarCase{45, 0, 100, 5},
                                         BarCase{0, 0, 100, 10}, BarCase{100, 0, 100, 0},
                                         // Outside the range: clamped to its ends.
                                         BarCase{150, 0, 100, 0}, BarCase{-20, 0, 100, 10},
                                         // An empty or reversed range: every segment unfilled.
                                         BarCase{5, 10, 10, 10}, BarCase{5, 10, 0, 10}));

TEST(ProgressBarTest, DefaultColoursAreTheStoredOnes)
{
    CStaticProgressBarEx bar;
    bar.resize(110, 12);
    bar.SetPos(100);
    // This is the leftmost segment, the last to fill, so the filled colour here means a full bar.
    EXPECT_EQ(PixelOf(Rendered(bar), 5, 6), std::make_tuple(255, 0, 0));
    bar.SetPos(0);
    EXPECT_EQ(PixelOf(Rendered(bar), 5, 6), std::make_tuple(0, 255, 0));
}

TEST(CSplashScreenExTest, APureGreenBorderIsLeftOutOfTheWindowShape)
{
    const QImage picture = LoadBitmapResource(kGreenBorder).toImage();
    const QRegion region = CSplashScreenEx::CreateRegionFromBitmap(picture, QColor(0, 255, 0));
    ASSERT_FALSE(region.isEmpty());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool green = picture.pixelColor(x, y) == QColor(0, 255, 0);
            EXPECT_EQ(region.contains(QPoint(x, y)), !green) << x << "," << y;
        }
    }
    QImage allKey(8, 8, QImage::Format_RGB32);
    allKey.fill(QColor(0, 255, 0));
    EXPECT_TRUE(CSplashScreenEx::CreateRegionFromBitmap(allKey, QColor(0, 255, 0)).isEmpty());
}

TEST(CSplashScreenExTest, AClickClosesItBeforeItsTimeOutAndItDeletesItself)
{
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    // The long time-out leaves the click as the cause of the closing.
    ASSERT_TRUE(splash->Create(nullptr, "Starting", 60000, CSplashScreenEx::kHideOnInput));
    ASSERT_TRUE(splash->SetBitmap(kGreenBorder, 0, 255, 0));
    splash->Show();
    EXPECT_EQ(splash->size(), QSize(40, 30));
    EXPECT_FALSE(splash->mask().contains(QPoint(0, 0)));
    QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(20, 15));
    // Deferred deletion waits for the event loop, which the test does not enter here, so the
    // pending deletion is carried out by hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull());
}

TEST(CSplashScreenExTest, ItsTimerFadesItOutAndDeletesIt)
{
    QPointer<CSplashScreenEx> splash = new CSplashScreenEx;
    splash->Create(nullptr, "", 1, CSplashScreenEx::kFadeIn | CSplashScreenEx::kFadeOut);
    EXPECT_FALSE(splash->SetBitmap(89999, 0xFFFF, 0xFFFF, 0xFFFF));
    // 0xFFFF lies outside the 0 to 255 of a colour part, so it cannot be mistaken for a real key.
    ASSERT_TRUE(splash->SetBitmap(kGreenBorder, 0xFFFF, 0xFFFF, 0xFFFF));
    splash->Show();
    EXPECT_TRUE(splash->mask().isEmpty()); // no key: not shaped
    // Waiting runs the event loop, which the timer, the fade and the deletion depend on; it ends
    // as soon as the pointer is null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 10000));
}

TEST(CTransparentGroupBoxTest, PaintsOnlyItsFrameAndCaption)
{
    ColouredParent parent;
    auto* group = new CTransparentGroupBox(&parent);
    group->setGeometry(10, 10, 150, 80);
    group->setTitle("Sensor");
    const QImage shown = Rendered(parent);
    EXPECT_EQ(PixelOf(shown, 85, 50), std::make_tuple(220, 40, 40));
    EXPECT_NE(PixelOf(shown, 10, 60), std::make_tuple(220, 40, 40)); // its left line
}

TEST(CTransparentGroupBoxTest, ADisabledCaptionIsGreyedAndClicksDoNothing)
{
    CTransparentGroupBox group;
    group.resize(150, 80);
    group.setTitle("Sensor");
    group.setCheckable(true);
    group.setChecked(true);
    const QImage enabled = Rendered(group);
    // Lands in the caption's row, where a checkable QGroupBox would normally toggle.
    QTest::mouseClick(&group, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_TRUE(group.isChecked());
    group.setEnabled(false);
    EXPECT_NE(Rendered(group), enabled);
}

TEST(CRichEditCtrlExTest, ALineLeftAtTheLeftEndDoesNothing)
{
    CRichEditCtrlEx edit;
    edit.resize(100, 60);
    edit.setLineWrapMode(QTextEdit::NoWrap);
    // 400 characters without wrapping are far wider than 100 pixels, so there is a range to
    // scroll; the ASSERT below keeps the test from passing with none.
    edit.setPlainText(QString(400, QLatin1Char('x')));
    edit.show();
    QScrollBar* bar = edit.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
