#pragma once
// A Hayes AT-command modem in front of the instrument: commands and result codes while on-hook,
// "CONNECT <rate>" on a dial, then data to and from the instrument until the "+++" escape
// (with guard times) and ATH, or until the line drops ("NO CARRIER"). Pure logic; the caller
// passes the time in milliseconds, so tests run without waiting.

#include "Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velsim {

struct ModemOptions
{
    std::string connectText = "CONNECT 9600";
    // What a dial gives: "connect", "busy", "no carrier" or "no answer".
    std::string dialResult = "connect";
    uint32_t guardMs = 1000; // silence before and after "+++"
    bool echo = true;        // E1, as a modem starts
};

class ModemFront
{
public:
    explicit ModemFront(const ModemOptions& options);

    // Bytes from the line. Echo and result codes go to `toLine`, call data to `toInstrument`.
    void FromLine(const uint8_t* data, size_t size, uint64_t nowMs, Bytes& toLine, Bytes& toInstrument);
    // To be called at NextDeadline(): completes an escape after its closing guard time.
    void OnTimer(uint64_t nowMs, Bytes& toLine, Bytes& toInstrument);
    std::optional<uint64_t> NextDeadline() const;

    // Whether call data flows (connected and not in command mode).
    bool InData() const { return m_state == State::Data; }
    bool Connected() const { return m_state != State::OnHook; }
    // The line drops: the call ends, "NO CARRIER" goes to the line.
    Bytes DropCall();
    const std::string& LastNumber() const { return m_number; }
    unsigned Calls() const { return m_calls; }

private:
    enum class State
    {
        OnHook,
        Data,
        OnlineCommand
    };

    void CommandBytes(const uint8_t* data, size_t size, Bytes& toLine);
    void Execute(const std::string& line, Bytes& toLine);
    void Result(const std::string& text, Bytes& toLine) const;

    ModemOptions m_options;
    State m_state = State::OnHook;
    bool m_echo;
    std::string m_line;
    std::string m_number;
    unsigned m_calls = 0;
    // Escape detection while in data.
    uint64_t m_lastDataMs = 0;
    std::string m_plus;
    uint64_t m_plusSinceMs = 0;
    bool m_plusCandidate = false;
};

} // namespace velsim
