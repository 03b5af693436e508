/*
 * Checks how the picture buttons choose, size and caption their images, mostly by drawing a button
 * into an image and reading pixels back. Every state has a picture of one plain colour, so a
 * single pixel tells which picture was drawn. Where a caption is concerned, two buttons are drawn
 * and their whole images compared, which keeps the tests free of the look of any font. Events are
 * sent straight to the widgets, so no real mouse is needed.
 */
#include "ControlsTestSupport.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CTWBitmapButtonEx.h"
#include "controls/CTWButton.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QTest>

namespace {

// Test images: single colours per state.
constexpr int kNormal = 90001;
constexpr int kHot = 90002;
constexpr int kPressed = 90003;
constexpr int kDisabled = 90004;
constexpr int kAlternate = 90005;

const auto kNormalColor = std::make_tuple(200, 0, 0);
const auto kHotColor = std::make_tuple(0, 200, 0);
const auto kPressedColor = std::make_tuple(0, 0, 200);
const auto kDisabledColor = std::make_tuple(128, 128, 128);
const auto kAlternateColor = std::make_tuple(200, 200, 0);

// Sends the enter event directly. The button counts as hovered until it is sent a leave event.
void Hover(QWidget& button)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&button, &enter);
}

// Meant for buttons without a caption, whose letters could otherwise cover the middle pixel.
std::tuple<int, int, int> Centre(QWidget& widget)
{
    const QImage image = Rendered(widget);
    return PixelOf(image, image.width() / 2, image.height() / 2);
}

TEST(CBitmapButtonExTest, SizesToItsBitmapTimesTheScreenFactor)
{
    // At 120 dpi the factor is 120 / 96 = 1.25, so the 40 by 20 picture makes a button of 50 by
    // 25.
    ScopedScreenDpi dpi(120, 120);
    CBitmapButtonEx button;
    button.LoadBitmaps(kNormal, kHot, kPressed, kDisabled, 0);
    EXPECT_EQ(button.size(), QSize(50, 25));
    const QImage image = Rendered(button);
    // The last pixel at the lower right: the picture is stretched over the whole button and not
    // just placed in its corner.
    EXPECT_EQ(PixelOf(image, 49, 24), kNormalColor);
}

TEST(CBitmapButtonExTest, ALongCaptionIsDrawnSmallerUntilItFits)
{
    CBitmapButtonEx button;
    button.LoadBitmaps(90001, 90002, 90003, 90004, 0); // 40 by 20
    button.SetCaption(QStringLiteral("Ger\u00e4teeinrichtung"));
    // The caption gets the width less 6 pixels: 34 on a button 40 wide.
    const int room = button.width() - 6;
    // Makes sure the caption really is too wide at full size; otherwise the checks below would
    // prove nothing.
    ASSERT_GT(QFontMetrics(button.font()).horizontalAdvance(button.GetCaption()), room);
    const QFont drawn = button.CaptionFont();
    EXPECT_LT(drawn.pointSizeF(), button.font().pointSizeF());
    // Shrinking stops either when the caption fits or at about 6 points, so a very long caption
    // may still be wider than its room.
    EXPECT_TRUE(QFontMetrics(drawn).horizontalAdvance(button.GetCaption()) <= room || drawn.pointSizeF() <= 6.0);
    button.SetCaption(QStringLiteral("Go"));
    // The size is worked out from the caption at hand, so a short one after a long one is drawn at
    // full size again.
    EXPECT_EQ(button.CaptionFont().pointSizeF(), button.font().pointSizeF());
}

TEST(CBitmapButtonExTest, DisabledWinsOverPressedWinsOverHover)
{
    CBitmapButtonEx button;
    button.LoadBitmaps(kNormal, kHot, kPressed, kDisabled, 0);
    EXPECT_EQ(Centre(button), kNormalColor);
    Hover(button);
    EXPECT_EQ(Centre(button), kHotColor);
    button.setDown(true);
    EXPECT_EQ(Centre(button), kPressedColor);
    button.setEnabled(false);
    // Hovered, pressed and disabled now hold together, and the disabled picture must win.
    Hover(button);
    EXPECT_EQ(Centre(button), kDisabledColor);
    // Enabling and releasing alone would leave the hover in force and the hot picture showing; the
    // leave event ends it.
    QEvent leave(QEvent::Leave);
    button.setEnabled(true);
    button.setDown(false);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(Centre(button), kNormalColor);
}

TEST(CBitmapButtonExTest, AlternateLookOnlyWithSetOneLoaded)
{
    CBitmapButtonEx button;
    button.LoadBitmaps(kNormal, kHot, kPressed, kDisabled, 0);
    // With no set one loaded the request is dropped, not remembered: after the set is loaded below
    // it has to be made again.
    button.SetAlternateImage(true);
    EXPECT_FALSE(button.GetAlternateImage());
    EXPECT_EQ(Centre(button), kNormalColor);
    button.LoadBitmaps(kAlternate, kAlternate, kPressed, kDisabled, 1);
    button.SetAlternateImage(true);
    EXPECT_TRUE(button.GetAlternateImage());
    EXPECT_EQ(Centre(button), kAlternateColor);
}

TEST(CBitmapButtonExTest, AnInactiveToolTipIsNotShown)
{
    CBitmapButtonEx button;
    button.SetToolTipText("OK", false);
    EXPECT_TRUE(button.toolTip().isEmpty());
    button.SetToolTipText("OK", true);
    EXPECT_EQ(button.toolTip(), QString("OK"));
    // An empty text leaves the earlier tip in place instead of clearing it.
    button.SetToolTipText("", true);
    EXPECT_EQ(button.toolTip(), QString("OK"));
}

class CTWBitmapButtonExTest : public testing::Test
{
protected:
    // In a fixed-width font all letters used here are equally wide, so a button's width can be
    // given as a number of glyphs.
    void SetUp() override { font = QFontDatabase::systemFont(QFontDatabase::FixedFont); }
    void Prepare(CTWBitmapButtonEx& button, const QString& caption, int glyphs)
    {
        button.setFont(font);
        button.LoadBitmaps(kNormal, kHot, kPressed, kDisabled);
        button.SetTextColors(QColor(255, 255, 255), QColor(0, 0, 0), QColor(0, 0, 0), QColor(128, 128, 128));
        const int glyph = QFontMetrics(font).horizontalAdvance(QLatin1Char('A'));
        // Set after LoadBitmaps, which sizes the button to its picture. The half glyph leaves some
        // slack without room for one more letter: with glyphs 8 pixels wide and 5 of them, the
        // width is 44, and a sixth would need 48.
        button.setFixedSize(glyph * glyphs + glyph / 2, 30);
        button.setText(caption);
    }
    QFont font;
};

TEST_F(CTWBitmapButtonExTest, ACaptionTooWideIsCutFromTheEndUntilItFits)
{
    CTWBitmapButtonEx cut;
    CTWBitmapButtonEx fitting;
    Prepare(cut, "ABCDEFGH", 5);
    Prepare(fitting, "ABCDE", 5);
    // Drawn the same as a button whose caption is just the five letters that fit, so nothing such
    // as an ellipsis marks the cut.
    EXPECT_EQ(Rendered(cut), Rendered(fitting));
    CTWBitmapButtonEx longer;
    Prepare(longer, "ABCDEF", 6);
    // The button is narrowed after its caption was set: the cut follows the width at drawing time.
    longer.setFixedSize(fitting.size());
    EXPECT_EQ(Rendered(longer), Rendered(fitting));
}

TEST_F(CTWBitmapButtonExTest, ACaptionThatCannotFitDrawsNothing)
{
    CTWBitmapButtonEx button;
    CTWBitmapButtonEx plain;
    Prepare(button, "W", 0);
    Prepare(plain, "", 0);
    // Two pixels hold not even one letter, so the result must equal the button without a caption.
    button.setFixedSize(2, 30);
    plain.setFixedSize(2, 30);
    EXPECT_EQ(Rendered(button), Rendered(plain));
}

TEST_F(CTWBitmapButtonExTest, ShowPressedShowsThePressedLookWithoutTheMouse)
{
    CTWBitmapButtonEx button;
    Prepare(button, "", 3);
    EXPECT_EQ(PixelOf(Rendered(button), 1, 1), kNormalColor);
    button.ShowPressed();
    EXPECT_EQ(PixelOf(Rendered(button), 1, 1), kPressedColor);
    // The pressed look also takes away the pointing hand, and ShowReleased brings it back.
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    button.ShowReleased();
    EXPECT_EQ(PixelOf(Rendered(button), 1, 1), kNormalColor);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CTWBitmapButtonExTest, SizesByTheHorizontalDpiInBothDirections)
{
    // The two resolutions differ on purpose: by the vertical one the height would be 20 * 144 / 96
    // = 30, but 25 is expected.
    ScopedScreenDpi dpi(120, 144);
    CTWBitmapButtonEx button;
    button.LoadBitmaps(kNormal, kHot, kPressed, kDisabled);
    EXPECT_EQ(button.size(), QSize(50, 25));
}

TEST(CTWButtonTest, WithoutColoursItKeepsTheParentsColours)
{
    QWidget parent;
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Button, QColor(1, 2, 3));
    parent.setPalette(colours);
    CTWButton button(&parent);
    EXPECT_EQ(button.palette().color(QPalette::Button), QColor(1, 2, 3));
    button.SetFontBold(true);
    EXPECT_EQ(button.font().weight(), QFont::Bold);
}

} // namespace
