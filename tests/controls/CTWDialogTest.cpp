/*
 * Tests a dialog base class: sizing, control layout, background painting, keyboard handling,
 * centring and the list of live dialogs. Most tests use a fixture whose dialog already has its
 * window; those that depend on the screen scale, a parent or the lack of a window build their own.
 * Layout tests first set a client size, then register controls, then resize and compare exact
 * geometry. Painting tests render the dialog to an image and compare single pixels.
 */
#include "controls/CTWDialog.h"
#include "ControlsTestSupport.h"
#include "controls/ControlIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CTWDialogTest : public testing::Test
{
protected:
    // The window has to exist first: without Create the sizing calls are refused.
    void SetUp() override { ASSERT_TRUE(dialog.Create(nullptr)); }
    CTWDialog dialog;
};

TEST_F(CTWDialogTest, AWindowSizeWithAZeroIsRefusedAndNothingMoves)
{
    ASSERT_TRUE(dialog.SetWindowSize(320, 240));
    EXPECT_FALSE(dialog.SetWindowSize(0, 200));
    EXPECT_FALSE(dialog.SetWindowSize(300, 0));
    EXPECT_EQ(dialog.GetWindowSize(), QSize(320, 240));
}

TEST(CTWDialogWithoutWindowTest, SizingAndCentringDoNothing)
{
    // Create is left out on purpose, so even valid sizes must be refused.
    CTWDialog dialog;
    EXPECT_FALSE(dialog.SetWindowSize(300, 200));
    EXPECT_FALSE(dialog.SetClientSize(300, 200));
    EXPECT_FALSE(dialog.CenterOverParent());
}

TEST_F(CTWDialogTest, TrackSizesClampTheRequestedSize)
{
    dialog.SetMinTrackSize(QSize(400, 300));
    dialog.SetMaxTrackSize(QSize(600, 500));
    ASSERT_TRUE(dialog.SetWindowSize(100, 100));
    EXPECT_EQ(dialog.GetWindowSize(), QSize(400, 300));
    ASSERT_TRUE(dialog.SetWindowSize(900, 900));
    EXPECT_EQ(dialog.GetWindowSize(), QSize(600, 500));
}

TEST(CTWDialogScaledTest, ScaledClientSizeUsesTheScreenFactors)
{
    // Set before the dialog is created so that it sees these factors. Against 96 dots per inch
    // they are 1.25 across and 1.5 down: 100 becomes 125 and 80 becomes 120.
    ScopedScreenDpi dpi(120, 144);
    CTWDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr));
    ASSERT_TRUE(dialog.SetClientSizeScaled(100, 80));
    EXPECT_EQ(dialog.GetClientSize(), QSize(125, 120));
    EXPECT_FALSE(dialog.SetClientSizeScaled(0, 80));
}

TEST_F(CTWDialogTest, DocksControlsOnEveryResize)
{
    auto* top = new QWidget(&dialog);
    auto* left = new QWidget(&dialog);
    auto* rest = new QWidget(&dialog);
    top->setGeometry(0, 0, 100, 40);
    left->setGeometry(0, 0, 80, 10);
    // Groups are served in the order they are added, each cutting its part from what is left. The
    // top strip keeps its height of 40 and takes the full width, the left one keeps its width of
    // 80 and gets the remaining 260 in height, and the last fills the other 320 by 260.
    dialog.AddDockGroup({top}, kDockTop);
    dialog.AddDockGroup({left}, kDockLeft);
    dialog.AddDockGroup({rest}, kDockFill);
    ASSERT_TRUE(dialog.SetClientSize(400, 300));
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 40));
    EXPECT_EQ(left->geometry(), QRect(0, 40, 80, 260));
    EXPECT_EQ(rest->geometry(), QRect(80, 40, 320, 260));
}

TEST_F(CTWDialogTest, AnchorsKeepAWideControlAtItsLeftDistanceInANarrowClient)
{
    dialog.SetClientSize(300, 100);
    auto* control = new QWidget(&dialog);
    control->setGeometry(10, 10, 200, 20);
    EXPECT_FALSE(dialog.AddAnchor(nullptr, 10, -1, 10, -1));
    EXPECT_TRUE(dialog.AddAnchor(control, -1, -1, -1, -1)); // nothing recorded
    // The arguments are distances to the left, top, right and bottom edges, with -1 for an edge
    // that is not tied. At a client width of 150, both distances would leave 150 - 20 = 130, less
    // than the control's 200, so it keeps its width and left edge. At 400 it grows to 380.
    ASSERT_TRUE(dialog.AddAnchor(control, 10, -1, 10, -1));
    dialog.SetClientSize(150, 100);
    EXPECT_EQ(control->geometry(), QRect(10, 10, 200, 20));
    dialog.SetClientSize(400, 100);
    EXPECT_EQ(control->geometry(), QRect(10, 10, 380, 20));
}

TEST_F(CTWDialogTest, MinimisingDoesNotRunTheLayoutsRestoringDoes)
{
    auto* control = new QWidget(&dialog);
    dialog.SetClientSize(300, 100);
    control->setGeometry(250, 10, 40, 20);
    dialog.AddAnchor(control, -1, -1, 10, -1);
    dialog.show();
    dialog.setWindowState(Qt::WindowMinimized);
    // If the layout ran while minimised, the control would move to 400 - 10 - 40 = 350.
    dialog.resize(400, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(control->x(), 250);
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(500, 100);
    // Lets queued window events arrive before the position is read; the restored layout gives 500
    // - 10 - 40 = 450.
    QCoreApplication::processEvents();
    EXPECT_EQ(control->x(), 450);
}

TEST_F(CTWDialogTest, PlaceInButtonBandCentresOnTheBandLineForANegativeOffset)
{
    ScopedScreenDpi dpi(96, 96);
    // A dialog of its own, as the fixture's was created before the screen scale was fixed.
    CTWDialog placed;
    ASSERT_TRUE(placed.Create(nullptr));
    placed.SetClientSize(400, 300);
    auto* button = new QPushButton(&placed);
    auto* tall = new QPushButton(&placed);
    SetControlId(button, 5001);
    SetControlId(tall, 5002);
    button->setGeometry(7, 7, 60, 23);
    tall->setGeometry(7, 7, 60, 58);
    // The results fit a band line at y 271. A negative offset puts half the button's height above
    // it, 271 - 11 = 260, while an offset of 18 puts its top at 271 - 18 = 253. The last argument
    // is the distance to the right edge: 400 - 10 - 60 = 330.
    placed.PlaceInButtonBand(5001, -1, 10);
    EXPECT_EQ(button->geometry(), QRect(330, 260, 60, 23));
    placed.PlaceInButtonBand(5001, 18, -1); // x kept
    EXPECT_EQ(button->geometry(), QRect(330, 253, 60, 23));
    placed.PlaceInButtonBand(5002, 0, 0); // taller than the band: ignored
    EXPECT_EQ(tall->geometry(), QRect(7, 7, 60, 58));
}

TEST_F(CTWDialogTest, ButtonBandPaintsItsFirstAndLastLines)
{
    dialog.SetClientSize(200, 300);
    dialog.ShowButtonBand();
    const QImage image = Rendered(dialog);
    // The band takes the lowest 57 pixel rows: a separate line on top, then a gradient that starts
    // one row below and ends on the last row of the client area.
    EXPECT_EQ(PixelOf(image, 100, 300 - 57), std::make_tuple(169, 182, 202));
    EXPECT_EQ(PixelOf(image, 100, 300 - 56), std::make_tuple(245, 249, 254));
    EXPECT_EQ(PixelOf(image, 0, 299), std::make_tuple(95, 140, 200));
}

TEST_F(CTWDialogTest, GradientStartsAtItsTopColour)
{
    dialog.SetClientSize(200, 300);
    dialog.SetGradient(true);
    const QImage image = Rendered(dialog);
    EXPECT_EQ(PixelOf(image, 10, 0), std::make_tuple(231, 239, 255));
    EXPECT_EQ(PixelOf(image, 10, 299), std::make_tuple(95, 140, 200));
}

TEST_F(CTWDialogTest, BackgroundBitmapLoadsOnceAndAMissingOneIsRefused)
{
    dialog.SetClientSize(80, 40);
    EXPECT_TRUE(dialog.SetBackgroundBitmap(90001));
    // Asking for the same bitmap again has to succeed as well.
    EXPECT_TRUE(dialog.SetBackgroundBitmap(90001));
    EXPECT_EQ(dialog.GetBackgroundSize(), QSize(40, 20));
    // Stretched over the whole client area.
    EXPECT_EQ(PixelOf(Rendered(dialog), 79, 39), std::make_tuple(200, 0, 0));
    // A failed load also drops the earlier bitmap, so the background size falls back to that of
    // the client area.
    EXPECT_FALSE(dialog.SetBackgroundBitmap(89999));
    EXPECT_EQ(dialog.GetBackgroundSize(), QSize(80, 40));
}

TEST_F(CTWDialogTest, TransparentControlsShowTheBackgroundOnlyWhenThereIsOne)
{
    dialog.SetClientSize(200, 100);
    auto* edit = new QLineEdit(&dialog);
    auto* listed = new QLineEdit(&dialog);
    edit->setGeometry(10, 10, 100, 24);
    listed->setGeometry(10, 50, 100, 24);
    // There are two ways to make a control transparent, a style on the widget itself or its id in
    // the dialog's list, and both must give the same result.
    SetTransparentStyle(edit, true);
    SetControlId(listed, 6001);
    dialog.AddTransparentControlId(6001);
    // Rendering without any background must leave the normal base brush in place.
    Rendered(dialog);
    const QBrush defaultBase = QLineEdit().palette().brush(QPalette::Base);
    EXPECT_EQ(edit->palette().brush(QPalette::Base), defaultBase);

    dialog.SetBackgroundColor(QColor(10, 120, 30));
    const QImage image = Rendered(dialog);
    EXPECT_EQ(PixelOf(image, 60, 22), std::make_tuple(10, 120, 30));
    EXPECT_EQ(PixelOf(image, 60, 62), std::make_tuple(10, 120, 30));
}

TEST(CTWDialogKeysTest, EnterPressesTheDefaultButtonOnlyInATopLevelDialog)
{
    for (const bool embedded : {false, true}) {
        QWidget host;
        // Declared after the host so that it is destroyed first; otherwise the host would delete a
        // child that lives on the stack.
        CTWDialog dialog;
        ASSERT_TRUE(embedded ? dialog.CreateChild(&host) : dialog.Create(nullptr));
        auto* button = new QPushButton("Go", &dialog);
        button->setDefault(true);
        auto* edit = new QLineEdit(&dialog);
        int presses = 0;
        QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
        (embedded ? static_cast<QWidget&>(host) : dialog).show();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(presses, embedded ? 0 : 1) << (embedded ? "embedded" : "top level");
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape closes the top-level dialog but must leave an embedded one visible in its host.
        EXPECT_EQ(dialog.isVisible(), embedded);
    }
}

TEST(CTWDialogKeysTest, AnEmbeddedPageLeavesEnterToAnEditableMultiLineText)
{
    QWidget host;
    CTWDialog page;
    ASSERT_TRUE(page.CreateChild(&host));
    auto* notes = new QPlainTextEdit(&page);
    host.show();
    QTest::keyClicks(notes, "a");
    // Return goes once to the viewport and once to the editor itself. Each must add a line, hence
    // the two line breaks between a and b; a page that swallowed either key would leave one.
    QTest::keyClick(notes->viewport(), Qt::Key_Return);
    QTest::keyClick(notes, Qt::Key_Return);
    QTest::keyClicks(notes, "b");
    EXPECT_EQ(notes->toPlainText(), QString("a\n\nb"));
    notes->setReadOnly(true);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(notes->toPlainText(), QString("a\n\nb"));
}

TEST(CTWDialogCentringTest, ADialogWithAParentIsCentredOverItAndTakesItsIcon)
{
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    QPixmap iconPicture(16, 16);
    iconPicture.fill(Qt::red);
    parent.setWindowIcon(QIcon(iconPicture));
    CTWDialog dialog(&parent);
    dialog.resize(200, 100);
    ASSERT_TRUE(dialog.Create(&parent));
    const QRect parentFrame = parent.frameGeometry();
    const QRect own = dialog.frameGeometry();
    // The halves are rounded down separately, as integer division does. Without window borders the
    // left edge is 100 + 200 - 100 = 200.
    EXPECT_EQ(own.left(), parentFrame.left() + parentFrame.width() / 2 - own.width() / 2);
    EXPECT_EQ(own.top(), parentFrame.top() + parentFrame.height() / 2 - own.height() / 2);
    EXPECT_FALSE(dialog.windowIcon().isNull());

    CTWDialog orphan;
    orphan.move(7, 9);
    ASSERT_TRUE(orphan.Create(nullptr));
    EXPECT_EQ(orphan.pos(), QPoint(7, 9));
    // QIcon has no equality operator, so the cache keys show whether both are the same icon.
    EXPECT_TRUE(orphan.windowIcon().cacheKey() == QApplication::windowIcon().cacheKey());
}

// A dialog whose initialisation gives it the size of its texts, as the dialogs of the program do.
class GrowingDialog : public CTWDialog
{
public:
    using CTWDialog::CTWDialog;

protected:
    // The minimum size forces the dialog from 40 by 30 up to 260 by 180 during Create, so a
    // position worked out before this point would no longer be centred.
    bool OnInitDialog() override
    {
        CTWDialog::OnInitDialog();
        setMinimumSize(260, 180);
        return true;
    }
};

TEST(CTWDialogCentringTest, ADialogSizedByItsInitialisationOpensCentredOverItsParent)
{
    QWidget parent;
    parent.setGeometry(100, 100, 400, 300);
    parent.show();
    GrowingDialog dialog(&parent);
    dialog.resize(40, 30);
    ASSERT_TRUE(dialog.Create(&parent));
    dialog.show();
    const QRect parentFrame = parent.frameGeometry();
    const QRect own = dialog.frameGeometry();
    EXPECT_GE(own.width(), 260);
    // One pixel of tolerance covers the rounding of the centres. Centring before the growth would
    // be off by about (260 - 40) / 2 = 110 pixels.
    EXPECT_LE(std::abs(own.center().x() - parentFrame.center().x()), 1);
    EXPECT_LE(std::abs(own.center().y() - parentFrame.center().y()), 1);
}

TEST(CTWDialogListTest, EveryLiveDialogIsListed)
{
    // Counts are compared with this starting value, so dialogs alive elsewhere do not matter.
    const size_t before = CTWDialog::GetDialogList().size();
    {
        CTWDialog first;
        CTWDialog second;
        ASSERT_EQ(CTWDialog::GetDialogList().size(), before + 2);
        EXPECT_EQ(CTWDialog::GetDialogList().back(), &second);
    }
    // Leaving the block destroyed both dialogs, which must have taken their entries out of the
    // list; one left behind would be a dangling pointer.
    EXPECT_EQ(CTWDialog::GetDialogList().size(), before);
}

} // namespace
