// The Logging panel's log commands (Start, Stop, Delete) over a line that fails at each transaction of
// the command: no box only when the instrument carried the command out; otherwise one box that says the
// state the instrument now holds of the log, as the test instrument shows it afterwards, or that it is
// unknown; never a failure the instrument did not have.

#include "LoggingPanelFixture.h"

#include "controls/LongWait.h"
#include "sitedb/MessageTexts.h"
#include "support/LateAnswerFaults.h"
#include "support/ShortLineTimeOuts.h"

#include "FaultPlan.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace log_command_fault_table_test {

// Every kind from the first two transactions; from the later ones the kinds whose boxes differ (a late
// answer and dropped bytes end as the time-out silence gives). "times=2": a request and its one retry,
// after which the instrument answers again.
constexpr const char* kFaults[] = {"silence", "silence,times=2", "delay:200,times=2",
                                   "drop:3",  "badcrc",          "badcrc,times=2",
                                   "busy",    "exception:4",     "exception:4,times=2"};
constexpr const char* kLaterFaults[] = {"silence,times=2", "badcrc,times=2", "busy", "exception:4,times=2"};
constexpr uint64_t kTransactionsWithEveryFault = 2;
constexpr uint32_t kTimeOutMs = ShortLineTimeOuts::kTimeOutMs;

// Every kind, and late answers at every lateness, lasting and once.
std::vector<std::string> EveryFault()
{
    std::vector<std::string> faults(std::begin(kFaults), std::end(kFaults));
    for (const bool lasting : {true, false}) {
        for (const std::string& late : LateAnswerFaults(lasting, kTimeOutMs)) {
            faults.push_back(late);
        }
    }
    return faults;
}
constexpr uint16_t kLog = 3;
const QString kLogName = QStringLiteral("Well 3");

struct CommandCase
{
    const char* name;
    uint16_t before;          // the log's state when the command is given
    uint16_t after;           // its state once the instrument carried the command out
    uint32_t failureText;     // the command's failure box
    std::vector<int> answers; // to the command's questions
    std::function<void(CDlgMainLogging&)> run;
};

class LogCommandFaultTable : public LoggingPanelTest, public testing::WithParamInterface<CommandCase>
{
protected:
    void SetUp() override
    {
        m_timeOuts.emplace(kTimeOutMs);
        LoggingPanelTest::SetUp();
    }
    void TearDown() override
    {
        LoggingPanelTest::TearDown();
        m_timeOuts.reset();
    }
    bool OnMemoryLine() const override { return true; }

    // The instrument with the one log in the command's state, connected anew (a dropped line closes the
    // connection), the heartbeat stopped so that every transaction is the command's, the log selected.
    void Prepare(uint16_t state)
    {
        panel.reset();
        page.reset();
        services.Disconnect();
        // A stopped log has data; a pending one starts in 2100.
        velsim::LogDescription log =
            Log(kLog, u"Well 3", state, state == 14 ? std::vector<uint32_t>{kT1} : std::vector<uint32_t>{});
        if (state == 11) {
            log.start = velsim::DeviceTime{4102444800, 0};
        }
        ASSERT_NO_FATAL_FAILURE(Connect(Instrument({log})));
        services.StopHeartbeat();
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
        Select(kLog);
        ASSERT_EQ(panel->GetSelectedLogNumber(), kLog);
    }

    // What one command with the fault (none: empty) from its n-th transaction on showed.
    struct Outcome
    {
        std::vector<QString> failures; // the boxes that are no questions
        uint16_t held = 0;
        uint64_t transactions = 0;
        uint64_t refreshTransactions = 0; // of the list read again after it
    };
    Outcome RunWith(const CommandCase& c, const std::string& fault, uint64_t n)
    {
        Outcome outcome;
        Prepare(c.before);
        if (HasFatalFailure()) {
            return outcome;
        }
        const uint64_t start = host.Faults().Transactions();
        if (!fault.empty()) {
            velsim::FaultRule rule;
            std::string error;
            EXPECT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
            rule.from = start + n;
            host.Faults().Add(rule);
        }
        const size_t before = prompts.Boxes().size();
        for (const int answer : c.answers) {
            prompts.QueueAnswers({answer});
        }
        c.run(*panel);
        host.Faults().Clear();
        outcome.transactions = host.Faults().Transactions() - start;
        // A late answer still on its way is not taken for the next row's first request.
        memoryLine->Settle();
        for (size_t i = before; i < prompts.Boxes().size(); ++i) {
            const MessageBoxRequest& box = prompts.Boxes()[i];
            if ((box.style & kMessageBoxIconMask) != kMessageBoxIconQuestion) {
                outcome.failures.push_back(ToQString(box.text));
            }
        }
        outcome.held = InstrumentStatusOf(kLog);
        if (fault.empty()) {
            const uint64_t refreshStart = host.Faults().Transactions();
            panel->RefreshLogList(CDlgMainLogging::kNoLog, true);
            outcome.refreshTransactions = host.Faults().Transactions() - refreshStart;
        }
        return outcome;
    }

    static QString Program(const char16_t* english) { return QString::fromUtf16(ProgramText(english)); }
    static QString StateText(uint16_t state) { return ToQString(LogStateText(state)); }

    // No box: carried out. One box: the command's failure that names the state the instrument holds
    // (never the command's own: then it was carried out) or says that this is unknown, or the failure of
    // a later step when the command was carried out.
    void CheckRow(const CommandCase& c, const Outcome& outcome)
    {
        if (outcome.failures.empty()) {
            EXPECT_EQ(outcome.held, c.after) << "no box, but the command was not carried out";
            return;
        }
        std::string all;
        for (const QString& box : outcome.failures) {
            all += box.toStdString() + "\n--\n";
        }
        SCOPED_TRACE(all);
        ASSERT_EQ(outcome.failures.size(), 1u);
        const QString& box = outcome.failures[0];
        const QString unknown = Program(u"The log's state could not be read back: whether the instrument "
                                        u"carried out the command is unknown.");
        if (!box.startsWith(MessageText(c.failureText) + QLatin1Char('\n'))) {
            // Another step's failure: the command itself went through.
            EXPECT_EQ(outcome.held, c.after) << box.toStdString();
            return;
        }
        // A read-back the instrument refused says so, as it gave it: it answers, but tells nothing.
        const QString refused = Program(u"The instrument refused the read-back of what it now holds.");
        if (box.contains(unknown) || box.contains(refused + QLatin1Char('\n'))) {
            return;
        }
        ++m_readBack;
        EXPECT_NE(outcome.held, c.after)
            << "the box says the command failed while the instrument carried it out";
        const QString held = QString::fromStdU16String(FormatTextOf(
            ProgramText(u"The instrument now holds the log \"%s\": %s."), kLogName.toStdU16String().c_str(),
            StateText(outcome.held).toStdU16String().c_str()));
        EXPECT_TRUE(box.endsWith(QStringLiteral("\n\n") + held))
            << box.toStdString() << "\n--- the instrument: " << held.toStdString();
    }

    std::optional<ShortLineTimeOuts> m_timeOuts;
    int m_readBack = 0;
};

TEST_P(LogCommandFaultTable, EveryBoxSaysTheLogsStateOnTheInstrumentOrThatItIsUnknown)
{
    const CommandCase& c = GetParam();
    const Outcome clean = RunWith(c, "", 0);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(clean.failures.empty()) << clean.failures.front().toStdString();
    ASSERT_EQ(clean.held, c.after);
    // The command's own transactions and the first of the list's read after it.
    ASSERT_GT(clean.transactions, clean.refreshTransactions);
    const uint64_t transactions = clean.transactions - clean.refreshTransactions + 1;
    for (uint64_t n = 0; n < transactions; ++n) {
        const bool every = n < kTransactionsWithEveryFault;
        for (const std::string& fault :
             every ? EveryFault()
                   : std::vector<std::string>(std::begin(kLaterFaults), std::end(kLaterFaults))) {
            SCOPED_TRACE(fault + " from transaction " + std::to_string(n) + " of " +
                         std::to_string(transactions));
            const Outcome outcome = RunWith(c, fault, n);
            if (HasFatalFailure()) {
                return;
            }
            CheckRow(c, outcome);
            if (HasFailure()) {
                return;
            }
        }
    }
    EXPECT_GT(m_readBack, 0);
}

const CommandCase kCommands[] = {
    {"StartReady", 10, 12, 470, {}, [](CDlgMainLogging& p) { p.StartLog(); }},
    {"StartPending", 11, 12, 470, {kMessageBoxIdYes}, [](CDlgMainLogging& p) { p.StartLog(); }},
    {"Stop", 12, 14, 473, {kMessageBoxIdYes}, [](CDlgMainLogging& p) { p.StopLog(); }},
    {"Delete", 14, 15, 481, {kMessageBoxIdOk}, [](CDlgMainLogging& p) { p.DeleteLog(); }},
};

INSTANTIATE_TEST_SUITE_P(EachCommand, LogCommandFaultTable, testing::ValuesIn(kCommands),
                         [](const testing::TestParamInfo<CommandCase>& info) {
                             return std::string(info.param.name);
                         });

// A command on a line that stopped answering: while the program waits for its first request's answer,
// the notice names the command. (It is read as the instrument takes the request, while the user-interface
// thread waits for its answer.)
TEST_F(LogCommandFaultTable, ACommandOnASilentLineNamesItselfWhileItWaits)
{
    struct Case
    {
        const CommandCase& command;
        const char* notice;
    };
    for (const Case& c :
         {Case{kCommands[2], "Stopping the log..."}, Case{kCommands[3], "Deleting the log..."}}) {
        SCOPED_TRACE(c.command.name);
        Prepare(c.command.before);
        // The notice stands over the panel's window, as the user sees it.
        panel->show();
        for (const int answer : c.command.answers) {
            prompts.QueueAnswers({answer});
        }
        const size_t boxesBefore = prompts.Boxes().size();
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse("silence", rule, error)) << error;
        rule.from = host.Faults().Transactions();
        host.Faults().Add(rule);
        QString seen;
        bool first = true;
        memoryLine->SetHook([&](const SimMemoryLine::Request&) {
            if (first) {
                seen = LongWait::ShownOperation();
                first = false;
            }
        });
        c.command.run(*panel);
        memoryLine->SetHook({});
        memoryLine->Settle();
        host.Faults().Clear();
        EXPECT_EQ(seen, QString::fromLatin1(c.notice));
        ASSERT_GT(prompts.Boxes().size(), boxesBefore);
        EXPECT_TRUE(ToQString(prompts.Boxes().back().text).startsWith(MessageText(c.command.failureText)));
        EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
    }
}

} // namespace log_command_fault_table_test
