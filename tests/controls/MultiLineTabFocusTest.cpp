// Tab in the multi-line fields of a dialog moves the focus; Ctrl+Tab types a tab character there.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace multi_line_tab_focus_test {

// A window with a line of text before the field, the field, and a button after it.
template <typename Field> class TabWindow
{
public:
    // The window passed in owns the layout and the three widgets; this object only keeps pointers
    // to them, which are good for as long as that window lives. Creating the button, field and
    // button in this order also sets Qt's tab order, so Tab from the field leads to the second
    // button and Shift+Tab to the first.
    explicit TabWindow(QWidget* window) : m_window(window)
    {
        auto* layout = new QVBoxLayout(window);
        before = new QPushButton(QStringLiteral("Before"), window);
        field = new Field(window);
        after = new QPushButton(QStringLiteral("After"), window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        window->show();
        window->activateWindow();
        field->setFocus();
        // Typing leaves the caret behind "ab", so a tab that gets into the field shows up as
        // "ab\t".
        QTest::keyClicks(field, QStringLiteral("ab"));
    }

    QWidget* m_window;
    QPushButton* before;
    Field* field;
    QPushButton* after;
};

// Empty because it only carries the type: each test below runs once with QPlainTextEdit and once
// with QTextEdit as TypeParam.
template <typename Field> struct MultiLineTabFocusTest : ::testing::Test
{
};

} // namespace multi_line_tab_focus_test

using multi_line_tab_focus_test::MultiLineTabFocusTest;
using multi_line_tab_focus_test::TabWindow;
using MultiLineTabFocusFields = ::testing::Types<QPlainTextEdit, QTextEdit>;
TYPED_TEST_SUITE(MultiLineTabFocusTest, MultiLineTabFocusFields);

TYPED_TEST(MultiLineTabFocusTest, TabAndShiftTabMoveTheFocusOutOfTheFieldOfADialog)
{
    QDialog dialog;
    TabWindow<TypeParam> window(&dialog);
    QTest::keyClick(window.field, Qt::Key_Tab);
    EXPECT_EQ(window.field->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(dialog.focusWidget(), window.after);

    // The first Tab left the focus on the button after the field, so it is put back before going
    // the other way.
    window.field->setFocus();
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
    QTest::keyClick(window.field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(window.field->toPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(dialog.focusWidget(), window.before);
}

TYPED_TEST(MultiLineTabFocusTest, CtrlTabTypesATabAndKeepsTheFocus)
{
    QDialog dialog;
    TabWindow<TypeParam> window(&dialog);
    QTest::keyClick(window.field, Qt::Key_Tab, Qt::ControlModifier);
    // The letter lands behind the tab, which shows that the caret moved past it.
    QTest::keyClicks(window.field, QStringLiteral("c"));
    EXPECT_EQ(window.field->toPlainText(), QStringLiteral("ab\tc"));
    EXPECT_EQ(dialog.focusWidget(), window.field);
}

TYPED_TEST(MultiLineTabFocusTest, AReadOnlyFieldTakesNoTab)
{
    QDialog dialog;
    TabWindow<TypeParam> window(&dialog);
    window.field->setPlainText(QStringLiteral("ab"));
    window.field->setReadOnly(true);
    QTest::keyClick(window.field, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.field->toPlainText(), QStringLiteral("ab"));
}

TYPED_TEST(MultiLineTabFocusTest, AFieldOutsideADialogKeepsItsTab)
{
    // A plain QWidget instead of a QDialog: the same key that moves the focus in a dialog is typed
    // as text here.
    QWidget mainView;
    TabWindow<TypeParam> window(&mainView);
    QTest::keyClick(window.field, Qt::Key_Tab);
    EXPECT_EQ(window.field->toPlainText(), QStringLiteral("ab\t"));
    EXPECT_EQ(mainView.focusWidget(), window.field);
}
