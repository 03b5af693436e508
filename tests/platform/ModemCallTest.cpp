/*
 * Drives ModemCall and the modem probe over pseudo-terminals, with a fake AT modem or a silent
 * line at the other end. A test dials, then checks the outcome, the commands the modem received
 * and the ordered call events that Events collected. The probe tests check who gets a line when a
 * dial and a probe want it at once. The last test feeds text straight to the result line parser
 * and needs no line at all.
 */
#include "platform/ModemCall.h"
#include "platform/ModemResultLines.h"
#include "platform/SerialPortProbes.h"

#include "support/FakeAtModem.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using platform::CallCause;
using platform::CallState;
using platform::ClassifyModemResult;
using platform::ModemResult;
using platform::TakeModemResultLine;

namespace {

// Collects call events under a lock, so they may arrive on another thread than the test's. The
// handler keeps a pointer to this object, so the tests declare it before the ModemCall, which is
// then destroyed first.
struct Events
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<CallState, CallCause>> seen;

    platform::ModemCall::EventHandler Handler()
    {
        return [this](CallState state, CallCause cause) {
            {
                std::lock_guard guard(lock);
                seen.emplace_back(state, cause);
            }
            // Notifying after the lock is released lets the woken waiter take it at once.
            changed.notify_all();
        };
    }

    bool WaitFor(CallState state)
    {
        std::unique_lock guard(lock);
        // The predicate searches the whole history, so an event that came before the wait counts
        // as well. After 10 s without it the result is false.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] {
            for (const auto& event : seen) {
                if (event.first == state) {
                    return true;
                }
            }
            return false;
        });
    }

    std::vector<std::pair<CallState, CallCause>> All()
    {
        std::lock_guard guard(lock);
        return seen;
    }
};

// Short guard and command times keep the tests quick; the tests with a silent line shorten the
// command timeout further.
platform::ModemDefinition Definition(const std::string& path)
{
    platform::ModemDefinition modem;
    modem.name = "fake";
    modem.devicePath = path;
    modem.escapeGuardMs = 5;
    modem.commandTimeoutMs = 1000;
    return modem;
}

} // namespace

TEST(ModemCall, ConnectRaisesTheCallStatesAndALostLineIsReported)
{
    FakeAtModem fake;
    Events events;
    platform::ModemCall call;
    const platform::DialResult result =
        call.Dial(Definition(fake.Path()), "555 1234", 5000, events.Handler());
    ASSERT_EQ(result.outcome, platform::DialOutcome::Connected);
    EXPECT_EQ(result.rate, 9600u);
    EXPECT_EQ(result.response, "CONNECT 9600");
    const auto commands = fake.Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], "ATZ");
    EXPECT_EQ(commands[1], "AT&FE0V1X4&C1&D2");
    // The space in "555 1234" is dropped before dialing.
    EXPECT_EQ(commands[2], "ATDT5551234");

    fake.DropCarrier();
    ASSERT_TRUE(events.WaitFor(CallState::Disconnected));
    // The line is already lost here, so HangUp must not add a second Disconnected with
    // LocalHangUp; the list ends with Idle.
    call.HangUp();
    const auto seen = events.All();
    const std::vector<std::pair<CallState, CallCause>> expected = {
        {CallState::Connecting, CallCause::None},
        {CallState::Connected, CallCause::None},
        {CallState::Disconnected, CallCause::LineHungUp},
        {CallState::Idle, CallCause::None},
    };
    EXPECT_EQ(seen, expected);
}

TEST(ModemCall, LocalHangUpEscapesToCommandModeWithoutDtr)
{
    FakeAtModem fake;
    Events events;
    platform::ModemCall call;
    ASSERT_EQ(call.Dial(Definition(fake.Path()), "1", 5000, events.Handler()).outcome,
              platform::DialOutcome::Connected);
    call.HangUp();
    EXPECT_TRUE(fake.WaitForCommand("ATH0"));
    EXPECT_EQ(events.All().back().first, CallState::Idle);
    // The event before the final Idle carries the cause, which tells a local hang-up from a lost
    // line.
    EXPECT_EQ(events.All()[events.All().size() - 2],
              std::make_pair(CallState::Disconnected, CallCause::LocalHangUp));
}

TEST(ModemCall, FailuresOfTheDialAndOfTheModem)
{
    struct Case
    {
        FakeAtModem::Answer answer;
        platform::DialOutcome outcome;
        CallCause cause;
    };
    const Case cases[] = {
        {FakeAtModem::Answer::Busy, platform::DialOutcome::Failed, CallCause::Busy},
        {FakeAtModem::Answer::NoCarrier, platform::DialOutcome::Failed, CallCause::NoCarrier},
        {FakeAtModem::Answer::NoDialTone, platform::DialOutcome::Failed, CallCause::NoDialTone},
        {FakeAtModem::Answer::Silent, platform::DialOutcome::TimedOut, CallCause::TimedOut},
    };
    for (const Case& c : cases) {
        FakeAtModem fake;
        fake.SetAnswer(c.answer);
        Events events;
        platform::ModemCall call;
        // The 300 ms limit is for the call's answer. It makes the Silent case end as TimedOut,
        // while the modem still answers the setup commands.
        const auto result = call.Dial(Definition(fake.Path()), "5551234", 300, events.Handler());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.cause, c.cause);
        const auto seen = events.All();
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[1], std::make_pair(CallState::Disconnected, c.cause));
        EXPECT_EQ(seen[2].first, CallState::Idle);
    }

    // Nothing answers on this line, not even the reset command, so the dial ends as NotResponding
    // after 100 ms rather than as TimedOut.
    PtyPair silent;
    platform::ModemDefinition quiet = Definition(silent.SlavePath());
    quiet.commandTimeoutMs = 100;
    platform::ModemCall call;
    EXPECT_EQ(call.Dial(quiet, "1", 5000, nullptr).outcome, platform::DialOutcome::NotResponding);
    EXPECT_EQ(call.Dial(Definition("/nonexistent/tty"), "1", 5000, nullptr).outcome,
              platform::DialOutcome::OpenFailed);
    // On this silent line an accepted number would give NotResponding, so InvalidNumber shows that
    // the number is refused first. The semicolon would otherwise let a second command into the
    // dial string.
    EXPECT_EQ(call.Dial(quiet, "1;ATZ", 5000, nullptr).outcome, platform::DialOutcome::InvalidNumber);
}

TEST(ModemProbe, ADialTakesTheLineFromAProbeThatHoldsIt)
{
    PtyPair line;
    std::vector<platform::ModemDefinition> found;
    // Unwoken, the probe would wait a minute for an answer to its "AT".
    std::jthread probe(
        [&](std::stop_token stop) { found = platform::ProbeModems({line.SlavePath()}, 60000, stop); });
    // Reading the probe's "AT" proves that it holds the line before the dial begins; without this
    // the dial might get there first.
    ASSERT_EQ(line.ReadUntil('\r'), "AT\r");
    platform::ModemDefinition quiet = Definition(line.SlavePath());
    quiet.commandTimeoutMs = 100;
    platform::ModemCall call;
    // NotResponding, not OpenFailed: the dial got the line within its own time although the probe
    // had a minute left.
    EXPECT_EQ(call.Dial(quiet, "1", 5000, nullptr).outcome, platform::DialOutcome::NotResponding)
        << "the line must open and take the reset command";
    EXPECT_EQ(line.ReadUntil('\r'), "ATZ\r");
    // The probe thread writes found, so it may be read only after the join.
    probe.join();
    EXPECT_TRUE(found.empty());
}

TEST(ModemProbe, TheProbeLeavesALineThatAnOpenClaimsAlone)
{
    FakeAtModem fake;
    {
        const platform::SerialOpenClaim claim(fake.Path());
        EXPECT_TRUE(platform::ProbeModems({fake.Path()}, 300).empty());
    }
    EXPECT_TRUE(fake.Commands().empty()) << "wrote to a line that is being opened";
    // With the claim gone the same probe finds the modem, so the empty result above came from the
    // claim.
    EXPECT_EQ(platform::ProbeModems({fake.Path()}, 300).size(), 1u);
}

TEST(ModemResultLines, LinesComeOffTheFrontAndSayWhatTheyMean)
{
    // The echoed "ATZ" and the blank lines are dropped. A lone CR is enough to end "NO CARRIER",
    // and "rest" stays pending because no line end has come yet.
    std::string pending = "ATZ\r\r\nOK\r\n\r\nCONNECT 28800/ARQ\r\nNO CARRIER\rrest";
    std::string line;
    std::vector<std::string> lines;
    while (TakeModemResultLine(pending, line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"OK", "CONNECT 28800/ARQ", "NO CARRIER"}));
    EXPECT_EQ(pending, "rest");

    // Matching ignores case, and the rate ends at the first non-digit: "28800/ARQ" gives 28800. A
    // bare "CONNECT" is still a connection, with rate 0.
    struct Case
    {
        const char* line;
        ModemResult::Kind kind;
        uint32_t rate;
        CallCause cause;
    } const cases[] = {
        {"ok", ModemResult::Kind::Ok, 0, CallCause::None},
        {"CONNECT", ModemResult::Kind::Connect, 0, CallCause::None},
        {"CONNECT 9600", ModemResult::Kind::Connect, 9600, CallCause::None},
        {"connect 28800/ARQ", ModemResult::Kind::Connect, 28800, CallCause::None},
        // A rate beyond 32 bits is no rate rather than a wrapped one.
        {"CONNECT 99999999999", ModemResult::Kind::Connect, 0, CallCause::None},
        {"BUSY", ModemResult::Kind::Failure, 0, CallCause::Busy},
        {"NO DIAL TONE", ModemResult::Kind::Failure, 0, CallCause::NoDialTone},
        {"ERROR", ModemResult::Kind::Failure, 0, CallCause::ModemError},
        {"RINGING", ModemResult::Kind::Progress, 0, CallCause::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ModemResult result = ClassifyModemResult(c.line);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.rate, c.rate);
        EXPECT_EQ(result.cause, c.cause);
    }
}
