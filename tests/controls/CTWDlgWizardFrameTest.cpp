/*
 * Drives a wizard frame with simulated clicks and key presses and checks which page is active,
 * which buttons are enabled, where the buttons lie and what the pages were asked. Stub pages write
 * activations and finish and cancel questions into one shared log, so a test can compare the calls
 * and their order across pages. The fixture adds three pages, shows the frame and then empties the
 * log, so the first activation is not in what its tests see. The tests outside the fixture build
 * their own frame, for a wizard of one page and for a page that dies early.
 */
#include "controls/CTWDlgWizardFrame.h"
#include "controls/CDlgWizardPage.h"
#include "controls/ControlIds.h"
#include "controls/DialogBackground.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A page that records the protocol calls it gets and answers as told.
class RecordingPage : public CDlgWizardPage
{
public:
    // The log is held by reference and must outlive the page. The size set here is what the frame
    // fits itself to, and the edit gives the keyboard tests a widget inside the page to type into.
    RecordingPage(std::vector<std::string>& log, std::string name, QSize size)
        : m_log(log), m_name(std::move(name))
    {
        resize(size);
        edit = new QLineEdit(this);
    }
    bool OnSetActive(int direction) override
    {
        m_log.push_back(m_name + " active " + std::to_string(direction));
        return true;
    }
    // Leaves no trace in the log, so the expected logs show only who was activated or questioned,
    // not who was left.
    bool OnKillActive(int) override { return allowLeave; }
    bool QueryFinish() override
    {
        m_log.push_back(m_name + " finish?");
        return allowFinish;
    }
    bool QueryCancel() override
    {
        m_log.push_back(m_name + " cancel?");
        return allowCancel;
    }

    bool allowLeave = true;
    bool allowFinish = true;
    bool allowCancel = true;
    QLineEdit* edit;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class WizardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) {
            // The middle page is the widest and the outer ones are the tallest, so the fitted area
            // of 350 by 200 matches no single page.
            const QSize size = i == 1 ? QSize(350, 180) : QSize(300, 200);
            pages.push_back(std::make_unique<RecordingPage>(log, "page" + std::to_string(i + 1), size));
            frame.AddPage(pages.back().get());
        }
        frame.show();
        // Drops the entry for page1, which became active while the frame was set up.
        log.clear();
    }

    bool Enabled(int id) { return FindControl<QWidget>(&frame, id)->isEnabled(); }
    void Press(int id) { QTest::mouseClick(FindControl<QWidget>(&frame, id), Qt::LeftButton); }
    std::tuple<bool, bool, bool> BackNextFinish()
    {
        // Finish is the button with the id kIdOk, so the tuple reads Back, Next, Finish.
        return {Enabled(kIdWizardBack), Enabled(kIdWizardNext), Enabled(kIdOk)};
    }

    // Members are destroyed in reverse order: the frame goes before the pages it was given, and
    // the pages before the log they refer to.
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingPage>> pages;
    CTWDlgWizardFrame frame;
};

TEST_F(WizardTest, ButtonStatesFollowThePage)
{
    EXPECT_EQ(frame.GetActivePage(), pages[0].get());
    EXPECT_EQ(BackNextFinish(), std::make_tuple(false, true, false));
    Press(kIdWizardNext);
    EXPECT_EQ(BackNextFinish(), std::make_tuple(true, true, false));
    Press(kIdWizardNext);
    EXPECT_EQ(frame.GetActivePage(), pages[2].get());
    EXPECT_EQ(BackNextFinish(), std::make_tuple(true, false, true));
    Press(kIdWizardBack);
    EXPECT_EQ(BackNextFinish(), std::make_tuple(true, true, false));
    // A page reached by Next is told 10223 and one reached by Back is told 10224.
    EXPECT_EQ(log,
              (std::vector<std::string>{"page2 active 10223", "page3 active 10223", "page2 active 10224"}));
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
}

TEST_F(WizardTest, APageThatRefusesToLeaveKeepsNextFromLeavingIt)
{
    // The button states must stay those of the first page as well: a refused move changes nothing.
    pages[0]->allowLeave = false;
    Press(kIdWizardNext);
    EXPECT_EQ(frame.GetActivePage(), pages[0].get());
    EXPECT_EQ(BackNextFinish(), std::make_tuple(false, true, false));
}

TEST_F(WizardTest, AFinishVetoShowsTheRefusingPageAndKeepsTheWizardOpen)
{
    Press(kIdWizardNext);
    Press(kIdWizardNext);
    log.clear();
    pages[1]->allowFinish = false;
    Press(kIdOk);
    // The pages are asked from the first one on, and the asking stops at the first refusal: page3
    // is not asked although Finish was pressed on it.
    EXPECT_EQ(log, (std::vector<std::string>{"page1 finish?", "page2 finish?", "page2 active 10224"}));
    EXPECT_EQ(frame.GetActivePage(), pages[1].get());
    EXPECT_TRUE(frame.isVisible());
    pages[1]->allowFinish = true;
    // The veto left the wizard on page2, where Finish is disabled, so one step to page3 is needed
    // before Finish can be pressed again.
    Press(kIdWizardNext);
    Press(kIdOk);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.result(), QDialog::Accepted);
}

TEST_F(WizardTest, AcceleratorsActOnlyOnEnabledButtons)
{
    // The keys go to the edit inside the page, not to the frame, so the frame has to pick them up
    // from the page's child widgets.
    QTest::keyClick(pages[0]->edit, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(frame.GetActivePage(), pages[1].get());
    QTest::keyClick(pages[1]->edit, Qt::Key_Right, Qt::AltModifier);
    ASSERT_EQ(frame.GetActivePage(), pages[2].get());
    QTest::keyClick(pages[2]->edit, Qt::Key_Right, Qt::AltModifier); // Next is disabled
    EXPECT_EQ(frame.GetActivePage(), pages[2].get());
    QTest::keyClick(pages[2]->edit, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(frame.GetActivePage(), pages[1].get());
    QTest::keyClick(pages[1]->edit, Qt::Key_Return, Qt::AltModifier); // Finish is disabled
    EXPECT_TRUE(frame.isVisible());
}

TEST_F(WizardTest, EscInsideAPageAsksEveryPageBeforeCancelling)
{
    // The last page refuses, so all three are asked. It is then shown with 10224 even though the
    // wizard jumps forward from page1 to page3.
    pages[2]->allowCancel = false;
    QTest::keyClick(pages[0]->edit, Qt::Key_Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"page1 cancel?", "page2 cancel?", "page3 cancel?",
                                             "page3 active 10224"}));
    EXPECT_TRUE(frame.isVisible());
    // With Cancel disabled Esc must not even ask the pages, hence the empty log.
    frame.DisableCancelButton();
    log.clear();
    QTest::keyClick(pages[2]->edit, Qt::Key_Escape);
    EXPECT_TRUE(log.empty());
}

TEST_F(WizardTest, TheCloseBoxAsksEveryPage)
{
    EXPECT_TRUE(frame.close());
    EXPECT_EQ(log, (std::vector<std::string>{"page1 cancel?", "page2 cancel?", "page3 cancel?"}));
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.result(), QDialog::Rejected);
}

TEST_F(WizardTest, TheCloseBoxIsRefusedLikeCancel)
{
    // As with a finish veto, the page that refuses becomes the active one.
    pages[1]->allowCancel = false;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.GetActivePage(), pages[1].get());
}

TEST_F(WizardTest, FrameFitsTheLargestPageAboveTheButtonBand)
{
    // The width 350 comes from page2 and the height from the 200 of the other pages plus 57 for
    // the button band.
    EXPECT_EQ(frame.GetClientSize(), QSize(350, 257));
    for (const int id : {kIdOk, kIdCancel, kIdWizardNext, kIdWizardBack}) {
        const QRect button = FindControl<QWidget>(&frame, id)->geometry();
        EXPECT_GE(button.top(), 200) << id;
        EXPECT_LE(button.bottom(), 257) << id;
    }
    std::vector<std::string> log2;
    RecordingPage wide(log2, "wide", QSize(420, 100));
    // A page added after the frame is shown still enlarges it. Only the width grows, to 420,
    // because 100 is less than the 200 already there.
    frame.AddPage(&wide);
    EXPECT_EQ(frame.GetClientSize(), QSize(420, 257));
}

TEST_F(WizardTest, ButtonsLoadedAfterTheFrameIsShownStayWholeInTheBandAndApart)
{
    // A 75-pixel Finish, a 93-pixel Cancel and 39-pixel arrows, 40 high: wider than the frame's own.
    frame.FinishButton().LoadBitmaps(396, 396, 397, 395, 0);
    frame.CancelButton().LoadBitmaps(270, 270, 271, 578, 0);
    frame.NextButton().LoadBitmaps(391, 391, 392, 389, 0);
    frame.BackButton().LoadBitmaps(261, 261, 262, 259, 0);
    const QRect client = frame.rect();
    const QRect band(0, client.height() - kButtonBandHeight, client.width(), kButtonBandHeight);
    // Right to left.
    const int order[] = {kIdOk, kIdWizardNext, kIdWizardBack, kIdCancel};
    for (size_t i = 0; i < std::size(order); ++i) {
        const QRect button = FindControl<QWidget>(&frame, order[i])->geometry();
        EXPECT_TRUE(band.contains(button)) << order[i];
        // Each button must end left of where the previous one starts, which rules out overlap as
        // well as a wrong order.
        if (i > 0) {
            EXPECT_LT(button.right(), FindControl<QWidget>(&frame, order[i - 1])->geometry().left())
                << order[i];
        }
    }
    // QRect::right() is the last column inside the rectangle, hence the extra 1. In a client 350
    // wide the Finish covers columns 265 to 339, which leaves 10 free.
    EXPECT_EQ(client.width() - frame.FinishButton().geometry().right() - 1, 10);
    // The Cancel ends at column 142, as 350 - 142 - 1 = 207. That leaves columns 143 to 264 for
    // the two arrows and the gaps.
    EXPECT_EQ(client.width() - frame.CancelButton().geometry().right() - 1, 207);
}

TEST_F(WizardTest, AFinishLowerThanTheArrowsStandsLevelWithThemOnTheRowsCentreLine)
{
    frame.FinishButton().LoadBitmaps(396, 396, 397, 395, 0);
    frame.CancelButton().LoadBitmaps(270, 270, 271, 578, 0);
    frame.NextButton().LoadBitmaps(391, 391, 392, 389, 0);
    frame.BackButton().LoadBitmaps(261, 261, 262, 259, 0);
    const QRect next = frame.NextButton().geometry();
    for (const QWidget* button :
         {static_cast<QWidget*>(&frame.FinishButton()), static_cast<QWidget*>(&frame.CancelButton()),
          static_cast<QWidget*>(&frame.BackButton())}) {
        EXPECT_EQ(button->geometry().center().y(), next.center().y()) << GetControlId(button);
    }
    // With equal centres the less high Finish must start further down, so this shows that the
    // heights really differ.
    EXPECT_GT(frame.FinishButton().y(), next.y());
}

TEST(WizardOnePageTest, OnlyFinishIsEnabled)
{
    std::vector<std::string> log;
    RecordingPage page(log, "only", QSize(200, 100));
    CTWDlgWizardFrame frame;
    frame.AddPage(&page);
    frame.show();
    EXPECT_FALSE(FindControl<QWidget>(&frame, kIdWizardBack)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&frame, kIdWizardNext)->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&frame, kIdOk)->isEnabled());
    // The log is not cleared here, so it also shows that setting up the frame activates the first
    // page just once, with the same value as a move by Next.
    EXPECT_EQ(log, (std::vector<std::string>{"only active 10223"}));
}

} // namespace

namespace {

// A page that goes before its frame has a window takes itself off the frame's list, so the frame
// never reaches it afterwards.
TEST(WizardPageLifetime, APageGoneBeforeTheFramesWindowLeavesTheFrame)
{
    std::vector<std::string> log;
    CTWDlgWizardFrame frame;
    {
        // The inner block destroys the page while the frame lives on without ever having been
        // shown.
        RecordingPage page(log, "page", QSize(300, 200));
        frame.AddPage(&page);
        EXPECT_EQ(frame.GetPageIndex(&page), 0);
    }
    RecordingPage later(log, "later", QSize(300, 200));
    frame.AddPage(&later);
    // Index 0 proves that the first page has left the list; otherwise the later one would be at 1.
    EXPECT_EQ(frame.GetPageIndex(&later), 0);
}

} // namespace
