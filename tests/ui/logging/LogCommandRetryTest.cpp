// The Logging panel's log commands on a line where one answer comes after its time-out: the repeat of a
// command the instrument already carried out is refused by it (the log is no longer in the state the
// command starts from), and the box must then say what the instrument holds of the log, never that the
// command failed while the log is in the command's state.

#include "faulty_line/LoggingPanelRows.h"

#include "controls/CBitmapButtonEx.h"
#include "support/SimFaults.h"

#include <QLabel>

#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace log_command_retry_test {

using namespace dialogs_on_faulty_line;
using namespace dialogs_on_faulty_line::logging_rows;

struct RetryCase
{
    const char* name;
    uint16_t before;      // the log's state when the command is given
    uint16_t after;       // its state once the instrument carried the command out
    uint32_t failureText; // the command's failure box
    int answer;           // to the command's question, where it asks one
    std::function<void(Panel&)> give;
};

const RetryCase kCases[] = {
    {"Start", 10, 12, 470, kMessageBoxIdOk, [](Panel& p) { p.StartLog(); }},
    {"Resume", 13, 12, 477, kMessageBoxIdOk, [](Panel& p) { p.ResumeLog(); }},
    {"Stop", 12, 14, 473, kMessageBoxIdYes, [](Panel& p) { p.StopLog(); }},
    {"Delete", 14, 15, 481, kMessageBoxIdOk, [](Panel& p) { p.DeleteLog(); }},
    {"Undelete", 15, 14, 483, kMessageBoxIdOk, [](Panel& p) { p.UndeleteLog(); }},
    {"Restart", 12, 12, 479, kMessageBoxIdOk, [](Panel& p) { p.RestartLog(); }},
};

// Late by two and by thirty time-outs, once: the repeat meets the instrument after it took the first.
constexpr const char* kLateOnce[] = {"delay:200,times=1", "delay:3000,times=1"};

class LogCommandRetry : public DialogsOnFaultyLine, public testing::WithParamInterface<RetryCase>
{
protected:
    struct Outcome
    {
        uint64_t transactions = 0;
        std::vector<std::string> failures; // the boxes that are no questions
        uint16_t held = 0;
        bool restarted = false;
        bool lineLost = false;
        std::string cell; // the log's state as the list shows it afterwards
    };

    // The command on the log in its state, with the fault from the command's n-th transaction on (none:
    // a clean run).
    Outcome Run(const RetryCase& c, const char* fault, uint64_t n)
    {
        Outcome outcome;
        DialogRow row{};
        row.name = c.name;
        row.typeId = 1;
        row.describe = WithLog(c.before);
        Connect(row);
        if (HasFatalFailure()) {
            return outcome;
        }
        {
            Panel panel(facade, Settings());
            Page page(panel);
            panel.resize(1000, 400);
            panel.show();
            panel.RefreshLogList();
            panel.SelectLogByNumber(kLog);
            EXPECT_EQ(panel.GetSelectedLogNumber(), kLog);
            boxes->SetAnswer(c.answer);
            const size_t earlier = boxes->Requests().size();
            const int lostLines = notifier.DeviceDisconnects();
            const uint64_t first = host.Faults().Transactions();
            if (fault) {
                AddFaultFromNow(host, std::string(fault) + ",from=" + std::to_string(n));
            }
            c.give(panel);
            memoryLine->Settle();
            host.Faults().Clear();
            outcome.transactions = host.Faults().Transactions() - first;
            const std::vector<MessageBoxRequest> shown = boxes->Requests();
            for (size_t i = earlier; i < shown.size(); ++i) {
                if ((shown[i].style & kMessageBoxIconMask) != kMessageBoxIconQuestion) {
                    outcome.failures.push_back(shown[i].text.ToUtf8());
                }
            }
            outcome.lineLost = notifier.DeviceDisconnects() != lostLines;
            outcome.cell = StateCell(panel);
        }
        host.With([&](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(kLog);
            outcome.held = log ? log->status : 0;
            outcome.restarted = log && HoldsRestartNote(*log);
        });
        Disconnect();
        return outcome;
    }

    static bool CarriedOut(const RetryCase& c, const Outcome& o)
    {
        return o.held == c.after && (c.before != c.after || o.restarted);
    }

    int m_commandBoxes = 0;
};

TEST_P(LogCommandRetry, ARepeatRefusedAfterALateAnswerIsNeverToldAsARefusal)
{
    const RetryCase& c = GetParam();
    const Outcome clean = Run(c, nullptr, 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clean.failures.empty()) << clean.failures.front();
    ASSERT_TRUE(CarriedOut(c, clean));
    const std::string held = StateInBox("state", StateText(c.after));
    for (const char* fault : kLateOnce) {
        for (uint64_t n = 0; n < clean.transactions; ++n) {
            SCOPED_TRACE(std::string(fault) + " from the command's transaction " + std::to_string(n) +
                         " of " + std::to_string(clean.transactions));
            const Outcome o = Run(c, fault, n);
            ASSERT_FALSE(HasFatalFailure());
            std::string all;
            for (const std::string& box : o.failures) {
                all += "\n--- box: " + box;
            }
            if (!o.lineLost) {
                EXPECT_TRUE(o.cell.empty() || o.cell == StateText(o.held))
                    << "the list shows the log " << o.cell << ", the instrument holds it "
                    << StateText(o.held) << all;
            }
            if (!CarriedOut(c, o)) {
                EXPECT_TRUE(o.lineLost || !o.failures.empty())
                    << "the command was not carried out and nothing said so";
                continue;
            }
            // Carried out: the command's box, if any, says the log is in the command's state, or that the
            // command may have been carried out; none tells the repeat's refusal. (The list read after it
            // may fail on its own, and says so.)
            const std::string commandFailed = MessageText(c.failureText).toStdString() + "\n";
            for (const std::string& box : o.failures) {
                if (box.rfind(commandFailed, 0) != 0) {
                    continue;
                }
                ++m_commandBoxes;
                EXPECT_EQ(box.find("[810100A4]"), std::string::npos) << "the repeat's refusal is told" << all;
                EXPECT_TRUE(box.find(held) != std::string::npos ||
                            box.find("may have been carried out") != std::string::npos ||
                            box.find("carried out the command is unknown") != std::string::npos)
                    << "the box does not say what the instrument holds" << all;
            }
        }
    }
}

// Start refused, then the list's read after it refused too: the panel says the list could not be read
// (the command's box came first), greys what needs the list, and reads it again at the user's click.
TEST_F(LogCommandRetry, AnUnreadLogListSaysSoGreysItsCommandsAndIsReadAgainAtAClick)
{
    DialogRow row{};
    row.name = "Start";
    row.typeId = 1;
    row.describe = WithLog(10);
    ASSERT_NO_FATAL_FAILURE(Connect(row));
    Panel panel(facade, Settings());
    Page page(panel);
    panel.resize(1000, 400);
    panel.show();
    ASSERT_EQ(panel.RefreshLogList(), 1);
    panel.SelectLogByNumber(kLog);
    ASSERT_TRUE(page.Button(Page::kStartButton)->isEnabled());
    ASSERT_FALSE(panel.UnreadNote().isVisible());
    const size_t earlier = boxes->Requests().size();
    AddFaultFromNow(host, "exception:4");
    panel.StartLog();
    host.Faults().Clear();
    // The command's one box, then the note over the empty list.
    ASSERT_EQ(boxes->Requests().size(), earlier + 1);
    EXPECT_EQ(panel.Directory().GetCount(), 0u);
    EXPECT_TRUE(panel.ListUnread());
    EXPECT_TRUE(panel.UnreadNote().isVisible());
    EXPECT_TRUE(panel.UnreadNote().text().startsWith(MessageText(398)))
        << panel.UnreadNote().text().toStdString();
    for (const int button : {Page::kNewButton, Page::kEditButton, Page::kDeleteButton, Page::kStartButton,
                             Page::kRestartButton, Page::kStopButton, Page::kDownloadButton}) {
        EXPECT_FALSE(page.Button(button)->isEnabled()) << "button " << button;
    }
    for (QAction* action : panel.ContextMenu().actions()) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    // The user clicks the note: the list is read again, the log selected, its commands offered.
    QTest::mouseClick(const_cast<QLabel*>(&panel.UnreadNote()), Qt::LeftButton);
    EXPECT_FALSE(panel.ListUnread());
    EXPECT_FALSE(panel.UnreadNote().isVisible());
    EXPECT_EQ(StateCell(panel), StateText(10));
    panel.SelectLogByNumber(kLog);
    EXPECT_TRUE(page.Button(Page::kStartButton)->isEnabled());
    EXPECT_TRUE(page.Button(Page::kNewButton)->isEnabled());
    EXPECT_EQ(boxes->Requests().size(), earlier + 1);
}

INSTANTIATE_TEST_SUITE_P(EachCommand, LogCommandRetry, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RetryCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace log_command_retry_test
