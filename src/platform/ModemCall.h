#pragma once
// Telephony without a telephony service: a data call placed through a Hayes-compatible modem on a
// serial line. Dial opens the line, resets and initialises the modem, sends ATDT with the number and
// waits for the outcome (CONNECT with its rate, BUSY, NO CARRIER, NO DIALTONE, NO ANSWER, ERROR), all
// within one time-out. While connected an event thread watches the carrier (DCD, where the line has
// modem-control lines) and the line itself (hang-up), and reports the loss as a call-state event.
// HangUp drops DTR, or escapes to command mode with "+++" and sends ATH0 where there is no DTR.
//
// Call-state events go to the handler given to Dial: from the dialling thread until Dial returns, from
// the event thread afterwards. A handler must not call back into the ModemCall.

#include "platform/SerialPort.h"
#include "platform/WakeEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// Call states, numbered as the telephony interfaces number them. Offering, Hold and Queued belong to
// incoming or switched calls and never occur here.
enum class CallState : uint32_t
{
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    Disconnected = 3,
    Offering = 4,
    Hold = 5,
    Queued = 6
};

// Why a call ended or failed.
enum class CallCause : uint32_t
{
    None,
    Busy,
    NoAnswer,
    NoDialTone,
    NoCarrier,
    ModemError,
    CarrierLost,
    LineHungUp,
    TimedOut,
    Cancelled,
    LocalHangUp
};

enum class DialOutcome : uint32_t
{
    Connected,
    InvalidNumber,
    OpenFailed,    // the modem's line could not be opened or set up (see error)
    NotResponding, // no "OK" to the reset or init command
    Failed,        // the modem answered the dial command with a failure (see cause)
    TimedOut,
    Cancelled
};

struct DialResult
{
    DialOutcome outcome = DialOutcome::Failed;
    CallCause cause = CallCause::None;
    int error = 0;        // errno of an OpenFailed
    uint32_t rate = 0;    // the rate of the CONNECT line; 0 when it gave none
    std::string response; // the modem's last result line
};

struct ModemDefinition
{
    std::string name; // shown in the modem list; the device path for a modem found by probing
    std::string devicePath;
    uint32_t baudRate = 115200;
    std::string resetCommand = "ATZ";
    // Echo off, verbal results, busy and dial-tone detection, DCD follows the carrier, DTR drop hangs up.
    std::string initCommand = "AT&FE0V1X4&C1&D2";
    std::string dialCommand = "ATDT";
    uint32_t commandTimeoutMs = 3000; // for the "OK" of a command
    uint32_t escapeGuardMs = 1000;    // silence before and after "+++"
};

// Process-wide list of modems set up by the user; safe from any thread.
void SetConfiguredModems(std::vector<ModemDefinition> modems);
std::vector<ModemDefinition> GetConfiguredModems();

// The configured modems when there are any; otherwise every serial port of the port table where a
// modem answers "AT" with "OK" within probeTimeoutMs. A port that this or another process has open is
// skipped before a byte is written (its lock is taken first); a port that this program wants to open
// (SerialOpenClaim) is let go at once. Once a stop is requested through stop the probing ends at once with
// the modems found so far. Any thread; it waits up to probeTimeoutMs a port.
inline constexpr uint32_t kModemProbeTimeoutMs = 500;
std::vector<ModemDefinition> EnumerateModems(uint32_t probeTimeoutMs = kModemProbeTimeoutMs,
                                             std::stop_token stop = {});
// The candidates among these device paths where a modem answers, by the same rules.
std::vector<ModemDefinition> ProbeModems(const std::vector<std::string>& devicePaths, uint32_t probeTimeoutMs,
                                         std::stop_token stop = {});

// The configured modem of this name (without regard to case), else a device path of the serial port
// table (or one of its extra paths) with the default commands. False when it names neither.
bool FindModem(const std::string& name, ModemDefinition& modem);

// A dial string holds digits and dial modifiers only (0-9 * # + , W P T ! @ A-D); blanks, hyphens, dots
// and parentheses are allowed for grouping and are left out when dialling. Anything else, a command
// separator or a line end above all, would make the number a modem command.
bool IsDialString(const std::string& number);
std::string DialDigits(const std::string& number);

class ModemCall
{
public:
    using EventHandler = std::function<void(CallState state, CallCause cause)>;

    ModemCall() = default;
    ~ModemCall();
    ModemCall(const ModemCall&) = delete;
    ModemCall& operator=(const ModemCall&) = delete;

    // Places the call within timeoutMs (reset, init and dial together). cancel, when given, ends the
    // attempt as Cancelled at the next step.
    DialResult Dial(const ModemDefinition& modem, const std::string& number, uint32_t timeoutMs,
                    EventHandler handler, const std::atomic<bool>* cancel = nullptr);

    // The data line while the call is connected.
    SerialPort& Line() { return m_line; }

    // Bytes that followed the CONNECT line before Dial returned (the first data of the call).
    std::string TakeEarlyData();

    // Ends the call and closes the line; raises Disconnected (LocalHangUp) and Idle when it was
    // connected. Returns at once when there is no call.
    void HangUp();

private:
    struct Reply
    {
        bool got = false;
        std::string line;
    };

    bool SendCommand(const std::string& command);
    // The next result line within the deadline (echoes of commands are skipped).
    Reply ReadResult(std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel);
    bool WaitForOk(std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel,
                   std::string& last);
    void Raise(CallState state, CallCause cause);
    void Watch();
    void WatchLine();

    SerialPort m_line;
    ModemDefinition m_modem;
    EventHandler m_handler;
    std::string m_pending; // received text not yet split into lines
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopWatch{false};
    std::atomic<bool> m_carrierLost{false};
    std::thread m_watcher;
    WakeEvent m_stop;
    std::mutex m_eventLock;
};

} // namespace platform
