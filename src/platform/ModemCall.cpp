/*
 * Finds modems on serial ports and runs one outgoing data call over a modem that speaks AT
 * commands. The free functions keep a mutex-guarded process-wide modem list, probe ports when that
 * list is empty, check dial strings, and turn received bytes into classified result lines.
 * ModemCall builds on them: Dial ends any earlier call, sets up the modem, dials, and on CONNECT
 * starts a watcher thread that reports a lost line. Received text gathers in m_pending, whose
 * remainder after CONNECT is call data. HangUp joins the watcher before it touches the line, so
 * the two never compete over the call's end.
 */
#include "platform/ModemCall.h"
#include "platform/ModemResultLines.h"

#include "platform/ThreadBody.h"

#include "platform/SerialPortProbes.h"
#include "platform/SerialPortTable.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <poll.h>
#include <string_view>
#include <system_error>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollStepMs = 100;
constexpr uint32_t kCarrierCheckMs = 200;

std::mutex g_modemLock;
std::vector<ModemDefinition> g_modems;

std::string Upper(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Whole milliseconds left, cut to what an int wait argument can hold. A past deadline gives 0, and
// so does a remainder under one millisecond, so callers treat 0 as expired.
int MsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<int64_t>(left, 0x7FFFFFFF)) : 0;
}

// Tells a line that lacks the requested control from one that failed; Dial goes on without DTR or
// RTS in the first case.
bool NotSupported(int error)
{
    return error == ENOTTY || error == EINVAL;
}

struct ResultWord
{
    const char* text;
    CallCause cause;
};

// Compared with the whole upper-cased line, so "BUSY" matches but a line with anything added
// counts as progress. Both spellings of the dial tone message are listed because of that.
constexpr ResultWord kFailures[] = {
    {"BUSY", CallCause::Busy},
    {"NO DIALTONE", CallCause::NoDialTone},
    {"NO DIAL TONE", CallCause::NoDialTone},
    {"NO CARRIER", CallCause::NoCarrier},
    {"NO ANSWER", CallCause::NoAnswer},
    {"ERROR", CallCause::ModemError},
};

bool ProbeOne(const std::string& path, uint32_t timeoutMs, std::stop_token stop)
{
    // The lease comes first and goes last: a port that an open of this program wants is left alone, and
    // one wanted meanwhile ends the probe (the wake descriptor fires) and is closed before the open goes on.
    const SerialProbeLease lease(path, std::move(stop));
    if (!lease.Held()) {
        return false;
    }
    const int cancelFd = lease.WakeFd();
    // Open takes the port's lock before anything else: a line in use elsewhere fails here untouched.
    SerialPort port;
    if (port.Open(path) != 0 || port.SetLine({115200, 8, SerialParity::None, 1, false}) != 0) {
        return false;
    }
    // Bytes that arrived earlier could hold an old "OK" and pass for the answer to this probe.
    port.FlushInput();
    size_t written = 0;
    if (port.Write(reinterpret_cast<const uint8_t*>("AT\r"), 3, static_cast<int>(timeoutMs), written,
                   cancelFd) != 0) {
        return false;
    }
    // The time for the answer starts once the write is done, apart from the write's own limit.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string pending;
    std::string line;
    while (MsUntil(deadline) > 0) {
        uint8_t buffer[64];
        size_t got = 0;
        if (port.Read(buffer, sizeof buffer, MsUntil(deadline), got, cancelFd) != 0) {
            return false;
        }
        pending.append(reinterpret_cast<const char*>(buffer), got);
        while (TakeModemResultLine(pending, line)) {
            if (Upper(line) == "OK") {
                return true;
            }
        }
        // Complete lines are already taken out, so this much text is one unfinished line; a device
        // that sends without line ends is given up here instead of filling memory.
        if (pending.size() > 4096) {
            return false;
        }
    }
    return false;
}

} // namespace

void SetConfiguredModems(std::vector<ModemDefinition> modems)
{
    std::lock_guard lock(g_modemLock);
    g_modems = std::move(modems);
}

// Returns a copy made under the lock, so callers can walk the list while another thread replaces
// it.
std::vector<ModemDefinition> GetConfiguredModems()
{
    std::lock_guard lock(g_modemLock);
    return g_modems;
}

std::vector<ModemDefinition> ProbeModems(const std::vector<std::string>& devicePaths, uint32_t probeTimeoutMs,
                                         std::stop_token stop)
{
    std::vector<ModemDefinition> found;
    for (const std::string& path : devicePaths) {
        if (stop.stop_requested()) {
            break;
        }
        if (ProbeOne(path, probeTimeoutMs, stop)) {
            ModemDefinition modem;
            modem.name = path;
            modem.devicePath = path;
            found.push_back(modem);
        }
    }
    return found;
}

std::vector<ModemDefinition> EnumerateModems(uint32_t probeTimeoutMs, std::stop_token stop)
{
    std::vector<ModemDefinition> configured = GetConfiguredModems();
    // One configured modem is enough to suppress probing; no port is opened then.
    if (!configured.empty()) {
        return configured;
    }
    std::vector<std::string> paths;
    for (uint16_t port : EnumerateSerialPorts()) {
        paths.push_back(SerialPortPath(port));
    }
    return ProbeModems(paths, probeTimeoutMs, std::move(stop));
}

bool FindModem(const std::string& name, ModemDefinition& modem)
{
    const std::string wanted = Upper(name);
    // The loop runs over a private copy, without holding the lock. Configured names are tried
    // first, so one that equals a device path wins over the plain port with default commands.
    for (const ModemDefinition& configured : GetConfiguredModems()) {
        if (Upper(configured.name) == wanted) {
            modem = configured;
            return true;
        }
    }
    if (!name.empty() && SerialPortNumber(name) != 0) {
        modem = ModemDefinition{};
        modem.name = name;
        modem.devicePath = name;
        return true;
    }
    return false;
}

// At least one digit is required: "9,555-1234" passes, "W,," does not. Letters are checked in
// upper case, but the number itself is left as typed.
bool IsDialString(const std::string& number)
{
    bool digit = false;
    for (char c : number) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u >= '0' && u <= '9') {
            digit = true;
        } else if (std::string_view("*#+,WPT!@ABCD -.()").find(u) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

// Drops grouping characters only, so "(555) 12-34" becomes "5551234" while pauses and other
// modifiers stay in place.
std::string DialDigits(const std::string& number)
{
    std::string digits;
    for (char c : number) {
        if (std::string_view(" -.()").find(c) == std::string_view::npos) {
            digits.push_back(c);
        }
    }
    return digits;
}

// For "ATZ\r\r\nOK\r\n" the echo "ATZ" and two blank lines are dropped and "OK" is returned, which
// leaves "\n" in pending; the next call discards that as a blank line. An unfinished line stays in
// pending until more bytes arrive. The contents of line mean nothing when the result is false.
bool TakeModemResultLine(std::string& pending, std::string& line)
{
    for (;;) {
        const size_t end = pending.find_first_of("\r\n");
        if (end == std::string::npos) {
            return false;
        }
        line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && !StartsWith(Upper(line), "AT")) {
            return true;
        }
    }
}

ModemResult ClassifyModemResult(const std::string& line)
{
    ModemResult result;
    const std::string word = Upper(line);
    if (word == "OK") {
        result.kind = ModemResult::Kind::Ok;
    } else if (StartsWith(word, "CONNECT")) {
        result.kind = ModemResult::Kind::Connect;
        // "CONNECT 28800", "CONNECT 9600/ARQ": the digits after the word, if any.
        size_t i = 7;
        while (i < word.size() && word[i] == ' ') {
            ++i;
        }
        uint64_t rate = 0;
        // The limit is tested before each multiplication, so the 64-bit value cannot overflow:
        // "99999999999" stops at 9999999999, which is above 32 bits and gives rate 0. "9600/ARQ"
        // stops at the slash with 9600.
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9' && rate <= 0xFFFFFFFFull; ++i) {
            rate = rate * 10 + static_cast<uint64_t>(word[i] - '0');
        }
        result.rate = rate <= 0xFFFFFFFFull ? static_cast<uint32_t>(rate) : 0;
    } else {
        for (const ResultWord& failure : kFailures) {
            if (word == failure.text) {
                result.kind = ModemResult::Kind::Failure;
                result.cause = failure.cause;
            }
        }
    }
    return result;
}

ModemCall::~ModemCall()
{
    HangUp();
}

// Uses the time-out in m_modem, so Dial must have stored the modem first. An empty command sends a
// bare carriage return, which Dial uses to break off dialling.
bool ModemCall::SendCommand(const std::string& command)
{
    const std::string line = command + "\r";
    size_t written = 0;
    return m_line.Write(reinterpret_cast<const uint8_t*>(line.data()), line.size(),
                        static_cast<int>(m_modem.commandTimeoutMs), written) == 0;
}

// Lines already buffered are handed out before cancel and deadline are looked at. Each read lasts
// at most kPollStepMs, so a cancel is noticed within about 100 ms even when the modem is silent.
// got stays false for cancel, time-out and read error alike, so the caller has to work out the
// reason.
ModemCall::Reply ModemCall::ReadResult(Clock::time_point deadline, const std::atomic<bool>* cancel)
{
    Reply reply;
    for (;;) {
        if (TakeModemResultLine(m_pending, reply.line)) {
            reply.got = true;
            return reply;
        }
        if ((cancel && cancel->load()) || MsUntil(deadline) == 0) {
            return reply;
        }
        uint8_t buffer[256];
        size_t got = 0;
        if (m_line.Read(buffer, sizeof buffer, std::min(MsUntil(deadline), kPollStepMs), got) != 0) {
            return reply;
        }
        m_pending.append(reinterpret_cast<const char*>(buffer), got);
    }
}

// Only ERROR ends the wait early. Other lines, even a late NO CARRIER from a previous call, are
// passed over; last keeps the most recent one for the caller.
bool ModemCall::WaitForOk(Clock::time_point deadline, const std::atomic<bool>* cancel, std::string& last)
{
    for (;;) {
        const Reply reply = ReadResult(deadline, cancel);
        if (!reply.got) {
            return false;
        }
        last = reply.line;
        const ModemResult result = ClassifyModemResult(reply.line);
        if (result.kind == ModemResult::Kind::Ok) {
            return true;
        }
        if (result.kind == ModemResult::Kind::Failure && result.cause == CallCause::ModemError) {
            return false;
        }
    }
}

// The handler runs with m_eventLock held, which keeps events from two threads from overlapping. A
// handler that caused another event on its own thread would lock the mutex twice.
void ModemCall::Raise(CallState state, CallCause cause)
{
    std::lock_guard lock(m_eventLock);
    if (m_handler) {
        m_handler(state, cause);
    }
}

DialResult ModemCall::Dial(const ModemDefinition& modem, const std::string& number, uint32_t timeoutMs,
                           EventHandler handler, const std::atomic<bool>* cancel)
{
    DialResult result;
    // Checked before HangUp, so a bad number leaves a running call untouched.
    if (!IsDialString(number)) {
        result.outcome = DialOutcome::InvalidNumber;
        return result;
    }
    // Must come before the members below are replaced: it needs the old modem's settings and
    // handler, and it joins the old watcher, since assigning to a joinable std::thread terminates
    // the program.
    HangUp();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    m_modem = modem;
    m_handler = std::move(handler);
    m_pending.clear();
    // Left true from an earlier call, it would make HangUp skip dropping DTR.
    m_carrierLost = false;

    {
        // A modem probe of this program that holds the line gives it up first.
        const SerialOpenClaim claim(modem.devicePath);
        result.error = m_line.Open(modem.devicePath);
    }
    if (result.error == 0) {
        result.error = m_line.SetLine({modem.baudRate, 8, SerialParity::None, 1, false});
    }
    if (result.error == 0) {
        for (SerialModemLine line : {SerialModemLine::Dtr, SerialModemLine::Rts}) {
            const int error = m_line.SetModemLine(line, true);
            if (error != 0 && !NotSupported(error)) {
                result.error = error;
            }
        }
    }
    // The new handler hears nothing on this path; the caller learns of the failure from the result
    // alone.
    if (result.error != 0) {
        m_line.Close();
        result.outcome = DialOutcome::OpenFailed;
        return result;
    }
    m_line.FlushInput();

    // Closes the line before raising the events, so the port is already released when the handler
    // hears of the failure. Disconnected always precedes Idle, even when Connecting was never
    // raised.
    const auto fail = [&](DialOutcome outcome, CallCause cause) {
        result.outcome = outcome;
        result.cause = cause;
        m_line.Close();
        Raise(CallState::Disconnected, cause);
        Raise(CallState::Idle, cause);
        return result;
    };
    // Cancel is looked at first, so an attempt that is both cancelled and out of time counts as
    // Cancelled.
    const auto ended = [&] {
        return (cancel && cancel->load()) ? DialOutcome::Cancelled : DialOutcome::TimedOut;
    };

    for (const std::string* command : {&modem.resetCommand, &modem.initCommand}) {
        if (command->empty()) {
            continue;
        }
        // A command gets its own time-out or what is left of the whole attempt, whichever is
        // shorter: with 2000 ms left and a 3000 ms command limit it gets 2000.
        const auto commandDeadline =
            std::min(deadline, Clock::now() + std::chrono::milliseconds(modem.commandTimeoutMs));
        if (!SendCommand(*command) || !WaitForOk(commandDeadline, cancel, result.response)) {
            if ((cancel && cancel->load()) || MsUntil(deadline) == 0) {
                const DialOutcome outcome = ended();
                return fail(outcome,
                            outcome == DialOutcome::Cancelled ? CallCause::Cancelled : CallCause::TimedOut);
            }
            return fail(DialOutcome::NotResponding, CallCause::ModemError);
        }
    }

    Raise(CallState::Connecting, CallCause::None);
    if (!SendCommand(modem.dialCommand + DialDigits(number))) {
        return fail(DialOutcome::NotResponding, CallCause::ModemError);
    }
    for (;;) {
        const Reply reply = ReadResult(deadline, cancel);
        if (!reply.got) {
            // Any character ends the dialling; the modem then answers NO CARRIER or OK.
            const DialOutcome outcome = ended();
            SendCommand("");
            // The attempt's deadline may be used up, so the modem gets a fresh one to answer the
            // abort, and cancel is not passed because it would end this wait at once. Dial can
            // therefore return later than timeoutMs. The answer is thrown away.
            const auto abortDeadline = Clock::now() + std::chrono::milliseconds(modem.commandTimeoutMs);
            ReadResult(abortDeadline, nullptr);
            return fail(outcome,
                        outcome == DialOutcome::Cancelled ? CallCause::Cancelled : CallCause::TimedOut);
        }
        result.response = reply.line;
        const ModemResult answer = ClassifyModemResult(reply.line);
        if (answer.kind == ModemResult::Kind::Connect) {
            result.rate = answer.rate;
            result.outcome = DialOutcome::Connected;
            // The line end after CONNECT may come as CR LF; what follows is data.
            if (!m_pending.empty() && m_pending.front() == '\n') {
                // After "CONNECT 9600\r\nhello" the line was cut at the CR and "\nhello" remains;
                // without this the call's data would begin with a stray line feed.
                m_pending.erase(0, 1);
            }
            m_connected = true;
            // Raised before the watcher starts, so a Disconnected from that thread cannot overtake
            // it.
            Raise(CallState::Connected, CallCause::None);
            // HangUp set both to stop an earlier watcher; a flag still set would end the new one
            // on its first pass.
            m_stopWatch = false;
            m_stop.Reset();
            try {
                m_watcher = std::thread(&ModemCall::Watch, this);
            } catch (const std::system_error&) {
                // Without the watcher a lost carrier shows as a failing line instead.
            }
            return result;
        }
        if (answer.kind == ModemResult::Kind::Failure) {
            return fail(DialOutcome::Failed, answer.cause);
        }
        // Progress lines (CARRIER, PROTOCOL, COMPRESSION, RINGING) carry on.
    }
}

// Empties the buffer, so a second call returns nothing. These bytes came before whatever is read
// from Line(), so take them first.
std::string ModemCall::TakeEarlyData()
{
    std::string data;
    data.swap(m_pending);
    return data;
}

// An exception that leaves a thread function terminates the program, hence the catching wrapper.
// The second one covers a handler that throws while the loss is being reported.
void ModemCall::Watch()
{
    std::string failure;
    if (!RunCatching([this] { WatchLine(); }, failure)) {
        // Nothing watches the line any more: the call counts as lost.
        m_connected = false;
        RunCatching([this] { Raise(CallState::Disconnected, CallCause::LineHungUp); }, failure);
    }
}

void ModemCall::WatchLine()
{
    // DCD is watched only where the line has it and it is up now: a cable without the wire reads low.
    bool carrier = false;
    const bool watchCarrier = m_line.GetCarrier(carrier) == 0 && carrier;
    CallCause lost = CallCause::None;
    while (!m_stopWatch.load()) {
        // No events are requested for the line: poll reports hang-up and errors regardless, and
        // arriving data neither wakes this thread nor is taken from the reader. The array is
        // rebuilt on each pass, so revents are zero after an interrupted poll.
        pollfd fds[2] = {{m_line.Fd(), 0, 0}, {m_stop.Fd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, watchCarrier ? static_cast<int>(kCarrierCheckMs) : -1);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        // Tested before the line's state, so a requested stop is not reported as a lost call.
        if (fds[1].revents || m_stopWatch.load()) {
            break;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            lost = CallCause::LineHungUp;
            break;
        }
        if (watchCarrier) {
            if (m_line.GetCarrier(carrier) != 0) {
                lost = CallCause::LineHungUp;
                break;
            }
            if (!carrier) {
                lost = CallCause::CarrierLost;
                break;
            }
        }
    }
    if (lost != CallCause::None) {
        // Both flags are set before the event. HangUp then finds m_connected false and raises only
        // Idle, not a second Disconnected.
        m_carrierLost = true;
        m_connected = false;
        Raise(CallState::Disconnected, lost);
    }
}

// Safe to repeat: without an open line it raises nothing. It must not run on the watcher thread,
// which would be joining itself.
void ModemCall::HangUp()
{
    if (m_watcher.joinable()) {
        m_stopWatch = true;
        m_stop.Signal();
        m_watcher.join();
    }
    if (!m_line.IsOpen()) {
        return;
    }
    const bool wasConnected = m_connected.exchange(false);
    if (wasConnected && !m_carrierLost.load()) {
        // With &D2 the modem hangs up when DTR drops; a line without DTR needs the escape and ATH.
        if (m_line.SetModemLine(SerialModemLine::Dtr, false) != 0) {
            const auto guard = std::chrono::milliseconds(m_modem.escapeGuardMs);
            std::this_thread::sleep_for(guard);
            size_t written = 0;
            if (m_line.Write(reinterpret_cast<const uint8_t*>("+++"), 3,
                             static_cast<int>(m_modem.commandTimeoutMs), written) == 0) {
                std::string last;
                m_pending.clear();
                // The modem answers the escape only after the silence that follows it, so the
                // guard time is added: 1000 + 3000 = 4000 ms by default.
                WaitForOk(Clock::now() + guard + std::chrono::milliseconds(m_modem.commandTimeoutMs), nullptr,
                          last);
                if (SendCommand("ATH0")) {
                    WaitForOk(Clock::now() + std::chrono::milliseconds(m_modem.commandTimeoutMs), nullptr,
                              last);
                }
            }
        }
    }
    m_line.Close();
    if (wasConnected) {
        Raise(CallState::Disconnected, CallCause::LocalHangUp);
    }
    Raise(CallState::Idle, CallCause::None);
}

} // namespace platform
