// The long-wait notice: named, centred and painted at once over the owner's window, the innermost wait's
// operation while waits nest, out of the way while the user answers a box; and work that would raise a
// box over a box that is up waits until that box has closed.

#include "controls/LongWait.h"
#include "controls/IPromptSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

namespace long_wait_test {

class LongWaitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QLabel* Notice() const { return window.findChild<QLabel*>(QStringLiteral("longWaitNotice")); }

    QWidget window;
};

TEST_F(LongWaitTest, TheNoticeNamesTheOperationCentredOnTheWindowUnderTheWaitCursorUntilTheWaitEnds)
{
    {
        QWidget* owner = new QWidget(&window);
        const LongWait wait(owner, QStringLiteral("Writing the level set-up to the instrument..."));
        EXPECT_EQ(LongWait::ShownOperation(),
                  QStringLiteral("Writing the level set-up to the instrument..."));
        QLabel* notice = Notice();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->geometry().center().x(), window.rect().center().x());
        EXPECT_LE(std::abs(notice->geometry().center().y() - window.rect().center().y()), 1);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A dialog reads the instrument before it shows: its notice stands over the window it opens from.
TEST_F(LongWaitTest, ADialogNotYetShownHasItsNoticeOverTheWindowItOpensFrom)
{
    QDialog dialog(&window);
    {
        const LongWait wait(&dialog, QStringLiteral("Reading the analog output settings..."));
        QLabel* notice = Notice();
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->text(), QStringLiteral("Reading the analog output settings..."));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("longWaitNotice")), nullptr);
    }
    EXPECT_EQ(Notice(), nullptr);
}

// A long text on a narrow window breaks into lines within the window instead of being cut.
TEST_F(LongWaitTest, ALongTextOnANarrowWindowBreaksIntoLinesWithinIt)
{
    window.resize(160, 300);
    const QString text = QStringLiteral("Die Kommunikationseinstellungen werden in das Gerät geschrieben...");
    const LongWait wait(&window, text);
    QLabel* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_LE(notice->width(), window.width());
    EXPECT_GE(notice->x(), 0);
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    EXPECT_GT(notice->height(), 2 * notice->fontMetrics().height());
}

TEST_F(LongWaitTest, TheNoticeIsPaintedBeforeTheEventLoopRunsAgain)
{
    // The thread blocks on the line next: the notice must be painted by then, not at the next loop.
    class NoticePaints : public QObject
    {
    public:
        int count = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("longWaitNotice")) {
                ++count;
            }
            return false;
        }
    } paints;
    qApp->installEventFilter(&paints);
    {
        const LongWait wait(&window, QStringLiteral("Restoring the factory defaults..."));
        EXPECT_GT(paints.count, 0);
    }
    qApp->removeEventFilter(&paints);
}

// The box the user answered last: inside the wait (Stop's question, asked once the log's state is read) or
// just before it (Delete's confirmation).
enum class BoxAnswered
{
    InsideTheWait,
    BeforeTheWait
};

class LongWaitAfterABoxTest : public LongWaitTest, public testing::WithParamInterface<BoxAnswered>
{
};

TEST_P(LongWaitAfterABoxTest,
       TheWindowUnderTheBoxIsDrawnAgainBeforeTheWaitGoesOnAndNothingQueuedRunsMeanwhile)
{
    // The thread goes on to the line next, so what the box covered must be drawn now, not after the wait;
    // and what a timer or a heartbeat notice would do (ask the instrument, raise the lost-line box) must
    // not run in the middle of the command.
    class WindowPaints : public QObject
    {
    public:
        explicit WindowPaints(QWidget* window) : m_window(window) {}
        int count = 0;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched == m_window) {
                ++count;
            }
            return false;
        }

    private:
        QWidget* m_window;
    } paints(&window);
    QCoreApplication::sendPostedEvents();
    qApp->installEventFilter(&paints);
    bool lostLineRan = false;
    bool queuedRan = false;
    bool timerRan = false;
    const auto answerABox = [&] {
        const PromptOnScreen question;
        const UserCursor answering;
        EXPECT_TRUE(DeferWhilePromptIsUp(&window, [&] { lostLineRan = true; }));
        QMetaObject::invokeMethod(
            &window, [&] { queuedRan = true; }, Qt::QueuedConnection);
        QTimer::singleShot(0, &window, [&] { timerRan = true; });
        paints.count = 0;
    };
    {
        std::optional<LongWait> wait;
        if (GetParam() == BoxAnswered::BeforeTheWait) {
            answerABox();
            wait.emplace(&window, QStringLiteral("Stopping the log..."));
        } else {
            wait.emplace(&window, QStringLiteral("Stopping the log..."));
            answerABox();
        }
        EXPECT_GT(paints.count, 0) << "the window under the box stays as the box left it";
        EXPECT_EQ(LongWait::ShownOperation(), QStringLiteral("Stopping the log..."));
        ASSERT_NE(Notice(), nullptr);
        EXPECT_TRUE(Notice()->isVisible());
        EXPECT_FALSE(lostLineRan) << "the lost-line box would come in the middle of the command";
        EXPECT_FALSE(queuedRan) << "a notice was taken in the middle of the command";
        EXPECT_FALSE(timerRan) << "a timer ran in the middle of the command";
    }
    qApp->removeEventFilter(&paints);
    EXPECT_TRUE(QTest::qWaitFor([&] { return lostLineRan && queuedRan && timerRan; }, 1000))
        << "what waited runs once the wait has ended";
}

INSTANTIATE_TEST_SUITE_P(Box, LongWaitAfterABoxTest,
                         testing::Values(BoxAnswered::InsideTheWait, BoxAnswered::BeforeTheWait),
                         [](const testing::TestParamInfo<BoxAnswered>& info) {
                             return info.param == BoxAnswered::InsideTheWait ? "InsideTheWait"
                                                                             : "BeforeTheWait";
                         });

TEST_F(LongWaitTest, AnInnerWaitNamesItsOperationAndTheOuterOneComesBack)
{
    const LongWait outer(&window, QStringLiteral("Writing the calibration to the sensor..."));
    {
        const LongWait inner(&window, QStringLiteral("Reading back what the instrument now holds..."));
        EXPECT_EQ(LongWait::ShownOperation(),
                  QStringLiteral("Reading back what the instrument now holds..."));
        int shown = 0;
        for (QLabel* notice : window.findChildren<QLabel*>(QStringLiteral("longWaitNotice"))) {
            shown += notice->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(LongWait::ShownOperation(), QStringLiteral("Writing the calibration to the sensor..."));
}

TEST_F(LongWaitTest, WhileTheUserAnswersABoxTheNoticeIsAwayAndTheCursorIsTheNormalOne)
{
    const LongWait wait(&window, QStringLiteral("Setting the instrument's clock..."));
    {
        const UserCursor answering;
        EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        // A wait begun while the box is up stays out of its way too.
        const LongWait inner(&window, QStringLiteral("Reading back what the instrument now holds..."));
        EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
    }
    EXPECT_EQ(LongWait::ShownOperation(), QStringLiteral("Setting the instrument's clock..."));
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(PromptOnScreenTest, WorkAskedForWhileABoxIsUpRunsFromTheEventLoopOnceTheLastBoxHasClosed)
{
    QObject context;
    std::vector<int> ran;
    EXPECT_FALSE(DeferWhilePromptIsUp(&context, [&] { ran.push_back(0); }));
    {
        const PromptOnScreen failureBox;
        EXPECT_TRUE(DeferWhilePromptIsUp(&context, [&] { ran.push_back(1); }));
        {
            const PromptOnScreen boxOverIt;
            EXPECT_TRUE(DeferWhilePromptIsUp(&context, [&] { ran.push_back(2); }));
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(ran.empty()) << "a box is still up";
    }
    EXPECT_TRUE(ran.empty()) << "the code that showed the box goes on first";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(PromptOnScreenTest, WorkWhoseContextHasGoneDoesNotRun)
{
    bool ran = false;
    {
        const PromptOnScreen box;
        auto context = std::make_unique<QObject>();
        EXPECT_TRUE(DeferWhilePromptIsUp(context.get(), [&] { ran = true; }));
        context.reset();
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

} // namespace long_wait_test
