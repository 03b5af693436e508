/*
 * Exercises a spinner tied to a line edit, stepping it with the arrow buttons and with the Up and
 * Down keys pressed in the edit. The edit's text is the shared state: the spinner writes its
 * position there and starts the next step from the number it finds. Each test begins at 1000 in a
 * range of 100 to 5000.
 */
#include "controls/CUpDownControl.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

class CUpDownControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The range comes before the position, because SetPos limits its value to the range.
        spinner.SetBuddy(&edit);
        spinner.SetRange(100, 5000);
        spinner.SetPos(1000);
    }

    // Tells the buttons apart by their arrow direction and gives null when none matches.
    QToolButton* Arrow(Qt::ArrowType type)
    {
        for (QToolButton* button : spinner.findChildren<QToolButton*>()) {
            if (button->arrowType() == type) {
                return button;
            }
        }
        return nullptr;
    }

    QLineEdit edit;
    CUpDownControl spinner;
};

TEST_F(CUpDownControlTest, TheArrowsStepTheBuddysNumberWrittenAsPlainDigits)
{
    EXPECT_EQ(edit.text(), QStringLiteral("1000"));
    Arrow(Qt::UpArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("1001"));
    Arrow(Qt::DownArrow)->click();
    Arrow(Qt::DownArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("999"));
    EXPECT_EQ(spinner.GetPos(), 999);
}

TEST_F(CUpDownControlTest, TheUpAndDownKeysInTheBuddyStepToo)
{
    QSignalSpy changes(&spinner, &CUpDownControl::PositionChanged);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Up);
    QTest::keyClick(&edit, Qt::Key_Down);
    EXPECT_EQ(edit.text(), QStringLiteral("1001"));
    // Each step is told, also the one back: 1001, 1002, 1001.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_EQ(changes.at(2).at(0).toInt(), 1001);
}

TEST_F(CUpDownControlTest, StepsStopAtTheEndsOfTheRange)
{
    spinner.SetPos(5000);
    QSignalSpy changes(&spinner, &CUpDownControl::PositionChanged);
    Arrow(Qt::UpArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("5000"));
    // A step that cannot move the position is not told.
    EXPECT_EQ(changes.count(), 0);
    spinner.SetPos(-7);
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
    Arrow(Qt::DownArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
}

TEST_F(CUpDownControlTest, ATypedNumberIsWhereTheNextStepStarts)
{
    edit.setText(QStringLiteral("2500"));
    Arrow(Qt::UpArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("2501"));
}

TEST_F(CUpDownControlTest, ATextThatIsNoNumberInRangeStepsFromTheLastPosition)
{
    // "99999" is a number but lies above 5000, so it counts as little as "abc" and the step goes
    // from 1000 to 1001. SetPos restores that start for each text.
    for (const char* text : {"abc", "", "99999", "12x"}) {
        spinner.SetPos(1000);
        edit.setText(QString::fromUtf8(text));
        Arrow(Qt::UpArrow)->click();
        EXPECT_EQ(edit.text(), QStringLiteral("1001")) << text;
    }
}

TEST_F(CUpDownControlTest, AReadOnlyBuddyIsStillSteppedAndReportsItsChange)
{
    edit.setReadOnly(true);
    QSignalSpy edits(&edit, &QLineEdit::textChanged);
    Arrow(Qt::UpArrow)->click();
    EXPECT_EQ(edit.text(), QStringLiteral("1001"));
    // Read-only stops typing, not text set by code, so the edit's own signal still fires.
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(CUpDownControlTest, ADisabledSpinnerIgnoresTheKeys)
{
    spinner.setEnabled(false);
    // The edit itself stays enabled and receives the key; it is the spinner that must not act on
    // it.
    QTest::keyClick(&edit, Qt::Key_Up);
    EXPECT_EQ(edit.text(), QStringLiteral("1000"));
}

} // namespace
