/*
 * Drives a checkable tree, a combo box, a check list and a date-time picker with synthetic mouse
 * and key events and checks how they respond. The tree and picker tests use fixtures that show a
 * real window first, because clicks need laid-out boxes and typed keys need focus; the combo and
 * list tests call their controls directly. In the picker tests a fixed clock value is offered
 * through SetTimeByMode, whose result tells whether the refresh was applied, and Tick stands for
 * one run of the picker's periodic check. The typing tests instead start from that clock value,
 * type into one field and compare the whole date and time.
 */
#include "controls/CCheckedTreeCtrl.h"
#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "controls/CTWCheckListBox.h"
#include "support/qt/PickerTyping.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// R { P { a, b } }, shown and expanded so that the boxes can be clicked.
class CheckedTreeTest : public testing::Test
{
protected:
    // The items belong to the tree through their parents, so nothing is deleted here. Expanding
    // and showing come before the exposure wait because a collapsed or unlaid item has no box
    // rectangle to click.
    void SetUp() override
    {
        root = new QTreeWidgetItem(&tree, {"R"});
        parent = new QTreeWidgetItem(root, {"P"});
        a = new QTreeWidgetItem(parent, {"a"});
        b = new QTreeWidgetItem(parent, {"b"});
        tree.resize(300, 300);
        tree.expandAll();
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // Writes the checks from the top down, so a child's value is set after those above it. The
    // tests pass states that clicks alone would not reach, such as everything unchecked except a.
    void Check(bool r, bool p, bool checkedA, bool checkedB)
    {
        tree.SetCheck(root, r);
        tree.SetCheck(parent, p);
        tree.SetCheck(a, checkedA);
        tree.SetCheck(b, checkedB);
    }

    // An ASSERT in a helper leaves only the helper: after an invalid rectangle no click is sent,
    // the failure is recorded and the calling test runs on.
    void ClickBox(QTreeWidgetItem* item)
    {
        const QRect box = tree.CheckBoxRect(item);
        ASSERT_TRUE(box.isValid());
        // The click goes to the viewport, not the tree, as item rectangles of a Qt item view are
        // in viewport coordinates.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }

    CCheckedTreeCtrl tree;
    QTreeWidgetItem* root = nullptr;
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* a = nullptr;
    QTreeWidgetItem* b = nullptr;
};

// The uncheck climbs one level: a takes P with it, while R stays checked above an unchecked P. The
// sibling b keeps its check.
TEST_F(CheckedTreeTest, UncheckingALeafUnchecksItsParentButNotTheGrandparent)
{
    Check(true, true, true, true);
    // Created after Check, so the setup's own changes are not counted.
    QSignalSpy changes(&tree, &CCheckedTreeCtrl::checkChanged);
    ClickBox(a);
    EXPECT_FALSE(tree.IsChecked(a));
    EXPECT_FALSE(tree.IsChecked(parent));
    EXPECT_TRUE(tree.IsChecked(b));
    EXPECT_TRUE(tree.IsChecked(root));
    EXPECT_EQ(tree.currentItem(), a);
    // At least two signals, for a and P. The lower bound leaves room for further notifications of
    // the same click.
    EXPECT_GE(changes.count(), 2);
}

// With a already checked, b completes the children of P, so P becomes checked. R stays unchecked
// although P is its sole child: the climb stops at the direct parent in this direction too.
TEST_F(CheckedTreeTest, CheckingTheLastUncheckedChildChecksTheParent)
{
    Check(false, false, true, false);
    ClickBox(b);
    EXPECT_TRUE(tree.IsChecked(b));
    EXPECT_TRUE(tree.IsChecked(parent));
    EXPECT_FALSE(tree.IsChecked(root));
}

TEST_F(CheckedTreeTest, CheckingAChildWhileASiblingIsUncheckedLeavesTheParent)
{
    Check(false, false, false, false);
    ClickBox(a);
    EXPECT_TRUE(tree.IsChecked(a));
    EXPECT_FALSE(tree.IsChecked(parent));
}

// Downwards there is no such limit: a click on R reaches P and, through it, both leaves two levels
// below.
TEST_F(CheckedTreeTest, CheckingARootChecksItsWholeSubtree)
{
    Check(false, false, false, false);
    ClickBox(root);
    for (QTreeWidgetItem* item : {root, parent, a, b}) {
        EXPECT_TRUE(tree.IsChecked(item)) << item->text(0).toStdString();
    }
}

TEST_F(CheckedTreeTest, ALabelClickOnlySelectsAndSpaceToggles)
{
    Check(true, true, true, true);
    const QRect label = tree.visualItemRect(a);
    // Five pixels in from the right edge of the row's rectangle is well clear of the box, so the
    // click selects without toggling.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(label.right() - 5, label.center().y()));
    EXPECT_TRUE(tree.IsChecked(a));
    EXPECT_EQ(tree.currentItem(), a);

    // Space acts on the current item, which the label click has just made a. It follows the same
    // rule as a box click, so P loses its check as well.
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_FALSE(tree.IsChecked(a));
    EXPECT_FALSE(tree.IsChecked(parent));
}

TEST_F(CheckedTreeTest, WithCheckingOffABoxClickChangesNothing)
{
    Check(false, false, false, false);
    tree.SetCheckingEnabled(false);
    // ClickBox requires a valid rectangle, so the box must still have its place while checking is
    // off; the click lands on it and is ignored.
    ClickBox(a);
    EXPECT_FALSE(tree.IsChecked(a));
}

// An empty combo answers -1 for a search and for the selected data. Once it has entries, a failed
// search answers 0 and leaves the selection alone: 99 gives 0 while index 2 stays current. A
// result of 0 can therefore mean either the first entry or no match.
TEST(CComboBoxExtTest, SelectsByItemDataAndAnswersZeroForNoMatch)
{
    CComboBoxExt combo;
    EXPECT_EQ(combo.SelectByItemData(7), -1);
    EXPECT_EQ(combo.GetSelectedItemData(), -1);
    EXPECT_EQ(combo.GetSelectedText(), "");
    EXPECT_EQ(combo.AddStringWithData("metres", 10), 0);
    EXPECT_EQ(combo.AddStringWithData("feet", 20), 1);
    EXPECT_EQ(combo.AddStringWithData("psi", 30), 2);
    EXPECT_EQ(combo.SelectByItemData(30), 2);
    EXPECT_EQ(combo.GetSelectedText(), "psi");
    EXPECT_EQ(combo.SelectByItemData(99), 0);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.GetSelectedItemData(), 30);
}

TEST(CTWCheckListBoxTest, EntriesCarryTheirOwnChecks)
{
    CTWCheckListBox list;
    EXPECT_EQ(list.AddString("Temperature"), 0);
    EXPECT_EQ(list.AddString("Depth"), 1);
    list.SetCheck(1, true);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    // Index 5 is past the two entries and is answered as unchecked.
    EXPECT_FALSE(list.GetCheck(5));
}

// A picker with its linked apply button and one more button, in a window that takes the focus.
class DateTimePickerTest : public testing::Test
{
protected:
    // The window owns the three widgets as their Qt parent, so the fixture's raw pointers need no
    // cleanup.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        picker = new CDateTimeCtrlEx(&window);
        apply = new QPushButton("Apply", &window);
        elsewhere = new QPushButton("Close", &window);
        layout->addWidget(picker);
        layout->addWidget(apply);
        layout->addWidget(elsewhere);
        picker->setDisplayFormat("HH:mm:ss");
        EXPECT_TRUE(picker->AddLinkedControl(apply));
        window.show();
        window.activateWindow();
        // Focus changes take effect in an active window, and the picker tests depend on which
        // widget has the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Runs the check at once instead of waiting for the timer. The slot is found by its name at
    // run time, so renaming it would still compile, and the call would then do nothing.
    void Tick() { QMetaObject::invokeMethod(picker, "OnEditingCheck"); }

    QWidget window;
    CDateTimeCtrlEx* picker = nullptr;
    QPushButton* apply = nullptr;
    QPushButton* elsewhere = nullptr;
    // A fixed value keeps the expected results independent of the day and hour of the run.
    const QDateTime clock{QDate(2026, 5, 1), QTime(10, 0, 0)};
};

// The offers are 0 to 4 seconds after 10:00:00. The first is applied; those at 1, 2 and 3 are
// refused, after the digit, after a tick with the focus in the picker and after one with it on the
// linked button. Once a tick finds the focus elsewhere, the offer at 4 is applied and the picker
// shows 10:00:04.
TEST_F(DateTimePickerTest, InModeOneATypedDigitStopsTheClockUntilTheFocusLeavesPickerAndButton)
{
    picker->SetUpdateMode(1);
    EXPECT_TRUE(picker->SetTimeByMode(clock));
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_1);
    EXPECT_FALSE(picker->SetTimeByMode(clock.addSecs(1)));
    Tick();
    EXPECT_FALSE(picker->SetTimeByMode(clock.addSecs(2)));
    apply->setFocus();
    Tick();
    EXPECT_FALSE(picker->SetTimeByMode(clock.addSecs(3)));
    elsewhere->setFocus();
    Tick();
    EXPECT_TRUE(picker->SetTimeByMode(clock.addSecs(4)));
    EXPECT_EQ(picker->dateTime(), clock.addSecs(4));
}

TEST_F(DateTimePickerTest, InModeOneTheRealCheckResumesOnceTheFocusHasLeft)
{
    picker->SetUpdateMode(1);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_2);
    elsewhere->setFocus();
    // No Tick here: the wait runs the event loop so that the picker's own timer ends the edit. The
    // condition has an effect of its own, as the attempt that succeeds also applies the clock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picker->SetTimeByMode(clock); }, 60000));
}

// Mode 0 still records that the user is typing but does not hold back refreshes for it. The tick
// clears the flag even though the focus is still in the picker, unlike in mode 1.
TEST_F(DateTimePickerTest, InModeZeroEveryRefreshIsAppliedAndTheFlagClearsOnTheNextTick)
{
    picker->SetUpdateMode(0);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_3);
    EXPECT_TRUE(picker->IsEditing());
    EXPECT_TRUE(picker->SetTimeByMode(clock));
    Tick();
    EXPECT_FALSE(picker->IsEditing());
}

// A refresh changes the value through code and must not count as an edit, or mode 1 would block
// itself after its first refresh. Mode 2 refuses although nobody is editing.
TEST_F(DateTimePickerTest, OtherModesNeverRefreshAndOwnRefreshesAreNoEdits)
{
    picker->SetUpdateMode(1);
    EXPECT_TRUE(picker->SetTimeByMode(clock));
    EXPECT_FALSE(picker->IsEditing());
    picker->SetUpdateMode(2);
    EXPECT_FALSE(picker->SetTimeByMode(clock.addSecs(5)));
    EXPECT_FALSE(picker->AddLinkedControl(nullptr));
}

} // namespace

namespace {

// Keystrokes into a field of a picker shown in the format of a language: what the user types is the value.
struct TypedField
{
    const char* format;
    QDateTimeEdit::Section field;
    const char* keys;
    // The whole value, so that a change to a field other than the typed one also fails.
    QDateTime expected;
};

// Typed hours count on the 24-hour clock even in an AP format: from 10:00 AM, "14" in "h:mm:ss AP"
// gives 14:00, while "9" gives 09:00. Both one- and two-digit fields are covered, and the date and
// time orders are mixed, since the field's place in the text differs with them.
TEST_F(DateTimePickerTest, DigitsTypedIntoAClickedOrTabbedFieldAreItsNewValueInEveryOrder)
{
    const QDate day(2026, 5, 1);
    const TypedField cases[] = {
        {"HH:mm:ss", QDateTimeEdit::HourSection, "14", {day, QTime(14, 0, 0)}},
        {"HH:mm:ss", QDateTimeEdit::MinuteSection, "7", {day, QTime(10, 7, 0)}},
        {"H:mm", QDateTimeEdit::HourSection, "9", {day, QTime(9, 0, 0)}},
        {"h:mm:ss AP", QDateTimeEdit::HourSection, "14", {day, QTime(14, 0, 0)}},
        {"h:mm:ss AP", QDateTimeEdit::HourSection, "9", {day, QTime(9, 0, 0)}},
        {"hh:mm AP", QDateTimeEdit::HourSection, "11", {day, QTime(11, 0, 0)}},
        {"dd.MM.yyyy HH:mm", QDateTimeEdit::HourSection, "14", {day, QTime(14, 0, 0)}},
        {"dd.MM.yyyy HH:mm", QDateTimeEdit::DaySection, "24", {QDate(2026, 5, 24), QTime(10, 0, 0)}},
        {"dd.MM.yyyy", QDateTimeEdit::MonthSection, "12", {QDate(2026, 12, 1), QTime(10, 0, 0)}},
        {"M/d/yyyy h:mm AP", QDateTimeEdit::MonthSection, "3", {QDate(2026, 3, 1), QTime(10, 0, 0)}},
        {"M/d/yyyy h:mm AP", QDateTimeEdit::HourSection, "14", {day, QTime(14, 0, 0)}},
        {"yyyy/MM/dd H:mm", QDateTimeEdit::YearSection, "2031", {QDate(2031, 5, 1), QTime(10, 0, 0)}},
        {"yyyy/MM/dd H:mm", QDateTimeEdit::MinuteSection, "45", {day, QTime(10, 45, 0)}},
    };
    for (const TypedField& c : cases) {
        for (const bool clicked : {true, false}) {
            SCOPED_TRACE(std::string(c.format) + " " + c.keys +
                         (clicked ? " clicked" : " at the field's start"));
            // A picker of its own: a time-only format fixes the date of the one it is set on.
            delete picker;
            // The link to the apply button belonged to the deleted picker and is not made again,
            // as these cases do not use it.
            picker = new CDateTimeCtrlEx(&window);
            window.layout()->addWidget(picker);
            picker->show();
            picker->setDisplayFormat(c.format);
            picker->setDateTime(clock);
            if (clicked) {
                ClickFieldAndType(picker, c.field, c.keys);
            } else {
                // The cursor at the field's start without a selection (Home, say).
                picker->setFocus();
                // Selecting the section is a way to find where the field begins in the text.
                // Moving the cursor to that point then drops the selection, so the digits are not
                // simply typed over selected text.
                picker->setSelectedSection(c.field);
                picker->findChild<QLineEdit*>()->setCursorPosition(
                    picker->findChild<QLineEdit*>()->selectionStart());
                QTest::keyClicks(picker, c.keys);
            }
            EXPECT_EQ(picker->dateTime(), c.expected) << picker->text().toStdString();
        }
    }
}

// Wherever the caret stands in a field, clicked there or moved there by the arrow keys, the digits typed
// are the field's new value.
TEST_F(DateTimePickerTest, DigitsTypedWithTheCaretBetweenAFieldsDigitsAreItsNewValue)
{
    const QDate day(2026, 5, 1);
    struct Case
    {
        TypedField typed;
        // Counted in characters from the field's start: in "10", 1 stands between the digits and 2
        // at the end.
        int caret;
    };
    // With the caret in "1|0", typing "21" must give 21, not a mix of old and new digits. The year
    // case starts inside "20|26" and must end at 2031.
    const Case cases[] = {
        {{"HH:mm:ss", QDateTimeEdit::HourSection, "21", {day, QTime(21, 0, 0)}}, 1},
        {{"HH:mm:ss", QDateTimeEdit::HourSection, "21", {day, QTime(21, 0, 0)}}, 2},
        {{"HH:mm:ss", QDateTimeEdit::MinuteSection, "45", {day, QTime(10, 45, 0)}}, 1},
        {{"h:mm:ss AP", QDateTimeEdit::HourSection, "14", {day, QTime(14, 0, 0)}}, 1},
        {{"dd.MM.yyyy HH:mm", QDateTimeEdit::DaySection, "24", {QDate(2026, 5, 24), QTime(10, 0, 0)}}, 1},
        {{"yyyy/MM/dd H:mm", QDateTimeEdit::YearSection, "2031", {QDate(2031, 5, 1), QTime(10, 0, 0)}}, 2},
    };
    for (const Case& c : cases) {
        for (const bool clicked : {true, false}) {
            SCOPED_TRACE(std::string(c.typed.format) + " " + c.typed.keys + " at " + std::to_string(c.caret) +
                         (clicked ? " clicked" : " by the arrow keys"));
            delete picker;
            picker = new CDateTimeCtrlEx(&window);
            window.layout()->addWidget(picker);
            picker->show();
            picker->setDisplayFormat(c.typed.format);
            picker->setDateTime(clock);
            if (clicked) {
                ClickFieldAndType(picker, c.typed.field, c.typed.keys, c.caret);
            } else {
                picker->setFocus();
                picker->setSelectedSection(c.typed.field);
                auto* edit = picker->findChild<QLineEdit*>();
                edit->setCursorPosition(edit->selectionStart());
                // Real key presses walk the caret from the field's start, so the picker sees the
                // movement as it would from a user.
                for (int i = 0; i < c.caret; ++i) {
                    QTest::keyClick(picker, Qt::Key_Right);
                }
                QTest::keyClicks(picker, c.typed.keys);
            }
            EXPECT_EQ(picker->dateTime(), c.typed.expected) << picker->text().toStdString();
        }
    }
}

// Typing must leave the stepping keys working on the new value: 14 goes up to 15, then down twice
// to 13.
TEST_F(DateTimePickerTest, UpAndDownStillStepTheFieldAfterTyping)
{
    picker->setDisplayFormat("HH:mm");
    picker->setDateTime(clock);
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClicks(picker, "14");
    // Selected afresh so that the arrows act on the hour, wherever typing left the caret.
    picker->setSelectedSection(QDateTimeEdit::HourSection);
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(picker->time(), QTime(15, 0));
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(picker->time(), QTime(13, 0));
}

} // namespace
