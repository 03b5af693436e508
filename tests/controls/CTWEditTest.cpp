/*
 * Feeds text into number edits by paste and by keystroke and checks what the filter leaves, how
 * often the owner is told and what the getters read. Further tests cover the highlight colour, the
 * bold font, the reset and a view-only edit that refuses to copy. The tests share two things
 * across the process: the clipboard, which is set before each use, and the decimal sign, which the
 * test that changes it sets back to a point.
 */
#include "controls/CTWEdit.h"
#include "ControlsTestSupport.h"
#include "controls/CEditViewOnly.h"
#include "controls/ControlIds.h"
#include "foundation/DecimalSign.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Mode
{
    Integer,
    Float,
    Double
};

struct PasteCase
{
    Mode mode;
    const char* pasted;
    const char* shown;
};

class CTWEditPasteTest : public testing::TestWithParam<PasteCase>
{
};

// A paste replaces the whole text in one change, as the user's Ctrl+V over a selection does.
void Paste(CTWEdit& edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    edit.selectAll();
    edit.paste();
}

TEST_P(CTWEditPasteTest, FiltersThePastedTextAndTellsTheOwnerOnce)
{
    const PasteCase& c = GetParam();
    CTWEdit edit;
    // All three setters are called for each case, so exactly one mode is on.
    edit.SetIntegerMode(c.mode == Mode::Integer);
    edit.SetFloatMode(c.mode == Mode::Float);
    edit.SetDoubleMode(c.mode == Mode::Double);
    // The spy starts after the modes are set, so it counts the paste alone.
    QSignalSpy changes(&edit, &CTWEdit::textChangedEx);
    Paste(edit, QString::fromLatin1(c.pasted));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.pasted;
    // The filter's own correction must not be told separately: "  -12a3 " becomes "-123" with a
    // single signal.
    EXPECT_EQ(changes.count(), 1) << c.pasted;
    EXPECT_EQ(edit.cursorPosition(), edit.text().size()) << c.pasted;
}

// A sign survives only where a number may have one, so "1-2" gives "12" and "+-5" keeps the first
// sign. A second point is dropped, as in "1.2.3". Unfinished numbers such as "1e5-" stay, since
// the user may still be typing.
INSTANTIATE_TEST_SUITE_P(
    Texts, CTWEditPasteTest,
    testing::Values(PasteCase{Mode::Integer, "  -12a3 ", "-123"}, PasteCase{Mode::Integer, "1-2", "12"},
                    PasteCase{Mode::Integer, "+-5", "+5"}, PasteCase{Mode::Integer, "   ", ""},
                    PasteCase{Mode::Float, "1.2.3", "1.23"}, PasteCase{Mode::Float, "e5", "5"},
                    PasteCase{Mode::Double, ".e5", ".e5"}, PasteCase{Mode::Double, "1e5-", "1e5-"},
                    PasteCase{Mode::Float, "1xx2", "12"}, PasteCase{Mode::Double, "-1.5e+3x", "-1.5e+3"}));

TEST(CTWEditTest, WithoutAModeTheTextStaysAsTyped)
{
    CTWEdit edit;
    QSignalSpy changes(&edit, &CTWEdit::textChangedEx);
    QTest::keyClicks(&edit, " a1 ");
    EXPECT_EQ(edit.text(), " a1 ");
    EXPECT_EQ(changes.count(), 4);
}

TEST(CTWEditTest, TypedCharactersThatDoNotBelongDoNotAppear)
{
    CTWEdit edit;
    edit.SetIntegerMode(true);
    QSignalSpy changes(&edit, &CTWEdit::textChangedEx);
    QTest::keyClicks(&edit, "4x2");
    EXPECT_EQ(edit.text(), "42");
    EXPECT_EQ(changes.count(), 3); // one per keystroke, the filtered one too
}

TEST(CTWEditTest, GettersClampWhileTheTextStaysAsTyped)
{
    CTWEdit edit;
    edit.SetIntegerMode(true);
    edit.SetIntegerRange(0, 100);
    // The range acts on the value only: 250 is read as 100 and -3 as 0, while the text keeps what
    // was pasted.
    Paste(edit, "250");
    EXPECT_EQ(edit.GetIntValue(), 100);
    EXPECT_EQ(edit.text(), "250");
    Paste(edit, "-3");
    EXPECT_EQ(edit.GetIntValue(), 0);

    edit.SetIntegerMode(false);
    edit.SetDoubleMode(true);
    edit.SetDoubleRange(-1.5, 2.5);
    Paste(edit, "7.25");
    EXPECT_DOUBLE_EQ(edit.GetDoubleValue(), 2.5);
    EXPECT_EQ(edit.text(), "7.25");
}

// With a decimal comma the real filter keeps the comma or a point, and the getters read either whole.
TEST(CTWEditTest, TheLanguagesSignAndThePointBothReadAsTheDecimalSign)
{
    // This setting outlives the test, so the last line has to restore it. The checks in between
    // are EXPECTs, which carry on after a failure; an ASSERT would return before the restore.
    SetCrtDecimalSeparator(u',');
    CTWEdit edit;
    edit.SetDoubleMode(true);
    struct Case
    {
        const char* pasted;
        const char* shown;
        double value;
    };
    // Whichever sign comes first counts and a later one of either kind is dropped, so "1,2.5"
    // becomes "1,25" and reads as 1.25.
    for (const Case c : {Case{"7,25", "7,25", 7.25}, Case{"7.25", "7.25", 7.25}, Case{"1,2.5", "1,25", 1.25},
                         Case{"-12345,5", "-12345,5", -12345.5}}) {
        Paste(edit, QString::fromLatin1(c.pasted));
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.pasted;
        EXPECT_DOUBLE_EQ(edit.GetDoubleValue(), c.value) << c.pasted;
    }
    edit.SetDoubleMode(false);
    edit.SetFloatMode(true);
    edit.SetFloatRange(0.5f, 2.5f);
    Paste(edit, "0,75");
    EXPECT_FLOAT_EQ(edit.GetFloatValue(), 0.75f);
    SetCrtDecimalSeparator(u'.');
}

TEST(CTWEditTest, ARangeWhoseMinimumExceedsItsMaximumRewritesTheText)
{
    // The getter clamps to the minimum, then to the maximum, which then lies below it.
    CTWEdit edit;
    edit.SetIntegerMode(true);
    edit.SetIntegerRange(10, 5);
    QSignalSpy changes(&edit, &CTWEdit::textChangedEx);
    Paste(edit, "7");
    // With an ordered range the text would have stayed "7"; here it is replaced by the minimum,
    // and the owner still hears of one change only.
    EXPECT_EQ(edit.text(), "10");
    EXPECT_EQ(changes.count(), 1);

    CTWEdit real;
    real.SetFloatMode(true);
    real.SetFloatRange(2.0f, 1.0f);
    Paste(real, "1.5");
    // A float is written back with six decimals.
    EXPECT_EQ(real.text(), "2.000000");
}

TEST(CTWEditTest, HighlightPaintsTheBackgroundUnlessTheEditIsTransparent)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette green = parent.palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    parent.setPalette(green);
    parent.resize(200, 60);
    auto* edit = new CTWEdit(&parent);
    edit->setGeometry(10, 10, 150, 30);
    // Without a frame, and with no text in the edit, the pixel at 140, 25 shows nothing but the
    // background.
    edit->setFrame(false);
    // 255 comes out as pure red, so the lowest byte of the number is the red part.
    edit->SetHighlightColor(255);
    EXPECT_EQ(PixelOf(Rendered(parent), 140, 25), std::make_tuple(255, 0, 0));

    // The highlight colour is still set, yet the parent's green shows through: transparency wins.
    SetTransparentStyle(edit, true);
    EXPECT_EQ(PixelOf(Rendered(parent), 140, 25), std::make_tuple(0, 128, 0));

    SetTransparentStyle(edit, false);
    edit->ClearHighlightColor();
    EXPECT_EQ(PixelOf(Rendered(parent), 140, 25), Rgb(QPalette().color(QPalette::Base)));
}

TEST(CTWEditTest, BoldAndResetSwitchTheWeight)
{
    CTWEdit edit;
    edit.SetFontBold(true);
    EXPECT_EQ(edit.font().weight(), QFont::Bold);
    edit.SetIntegerMode(true);
    edit.Reset();
    EXPECT_EQ(edit.font().weight(), QFont::Normal);
    // The letter survives, so Reset has switched the integer mode off along with the bold font.
    Paste(edit, "a1");
    EXPECT_EQ(edit.text(), "a1");
}

TEST(CEditViewOnlyTest, CopyLeavesTheClipboardAsItWas)
{
    CEditViewOnly edit;
    edit.setText("reading 12.5");
    // A known text is put on the clipboard first, so that a copy that did go through would show.
    QApplication::clipboard()->setText("what was there");
    edit.selectAll();
    QTest::keySequence(&edit, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "what was there");

    // A right click must leave the selection in place.
    QTest::mouseClick(&edit, Qt::RightButton);
    EXPECT_EQ(edit.selectedText(), "reading 12.5");
}

} // namespace
