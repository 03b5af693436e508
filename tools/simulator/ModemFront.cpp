/*
 * Routes line bytes by call state: outside a call they build up a command line that Execute runs
 * at a carriage return, and during a call they pass to the instrument. Execute, DropCall and
 * OnTimer change the state. An escape ends with silence, which no incoming byte can signal, so the
 * caller must ask NextDeadline and call OnTimer then. Times passed in must come from one clock
 * that does not run backwards.
 */
#include "ModemFront.h"

#include <cctype>

namespace velsim {

ModemFront::ModemFront(const ModemOptions& options) : m_options(options), m_echo(options.echo) {}

void ModemFront::Result(const std::string& text, Bytes& toLine) const
{
    const std::string s = "\r\n" + text + "\r\n";
    toLine.insert(toLine.end(), s.begin(), s.end());
}

// Ends a call from either connected state; on-hook it returns nothing. Held plus signs are cleared
// so they can't leak into the next call.
Bytes ModemFront::DropCall()
{
    Bytes out;
    if (m_state != State::OnHook) {
        m_state = State::OnHook;
        Result("NO CARRIER", out);
    }
    m_plus.clear();
    m_plusCandidate = false;
    return out;
}

// A deadline exists once three plus signs are held. With a guard of 1000 ms and the third plus at
// 5000, it is 6000.
std::optional<uint64_t> ModemFront::NextDeadline() const
{
    if (m_state == State::Data && m_plusCandidate && m_plus.size() == 3) {
        return m_plusSinceMs + m_options.guardMs;
    }
    return std::nullopt;
}

void ModemFront::OnTimer(uint64_t nowMs, Bytes& toLine, Bytes&)
{
    // The full condition is tested again, so an early or outdated timer call changes nothing. On
    // success the held plus signs are discarded and the instrument never sees them.
    if (m_state == State::Data && m_plusCandidate && m_plus.size() == 3 &&
        nowMs >= m_plusSinceMs + m_options.guardMs) {
        m_plus.clear();
        m_plusCandidate = false;
        m_state = State::OnlineCommand;
        Result("OK", toLine);
    }
}

void ModemFront::FromLine(const uint8_t* data, size_t size, uint64_t nowMs, Bytes& toLine,
                          Bytes& toInstrument)
{
    size_t i = 0;
    while (i < size) {
        if (m_state != State::Data) {
            // Command mode takes the rest of this chunk; a CONNECT switches to data mid-way only
            // for bytes that arrive later.
            CommandBytes(data + i, size - i, toLine);
            // Time spent on commands counts as line activity, so the first plus after a CONNECT
            // must also wait out the guard time.
            m_lastDataMs = nowMs;
            return;
        }
        uint8_t c = data[i++];
        bool guardBefore = nowMs >= m_lastDataMs + m_options.guardMs;
        // The first plus must follow a silent guard time; the second and third need just the
        // candidate flag. In "a+++" sent at once, the "a" resets the clock and the plus signs pass
        // as data. A fourth plus fails the size test and cancels the escape.
        if (c == '+' && (m_plusCandidate || (m_plus.empty() && guardBefore)) && m_plus.size() < 3) {
            m_plusCandidate = true;
            m_plus.push_back('+');
            m_plusSinceMs = nowMs;
            continue;
        }
        // The escape did not complete, so the held plus signs are data after all and go out ahead
        // of this byte to keep the order. This happens to any byte that arrives before OnTimer has
        // run, however late it is.
        if (!m_plus.empty()) {
            toInstrument.insert(toInstrument.end(), m_plus.begin(), m_plus.end());
            m_plus.clear();
        }
        m_plusCandidate = false;
        toInstrument.push_back(c);
        m_lastDataMs = nowMs;
    }
}

void ModemFront::CommandBytes(const uint8_t* data, size_t size, Bytes& toLine)
{
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        // Echo comes before the byte is acted on, so the carriage return precedes the result code,
        // and the line that turns echo off is itself still echoed.
        if (m_echo) {
            toLine.push_back(data[i]);
        }
        if (c == '\r') {
            std::string line = m_line;
            m_line.clear();
            Execute(line, toLine);
            if (m_state == State::Data) {
                return; // bytes after CONNECT in the same chunk are dropped, as a modem would
            }
        } else if (c == '\n') {
            continue;
        } else if (c == 8 || c == 127) {
            if (!m_line.empty()) {
                m_line.pop_back();
            }
        } else if (m_line.size() < 256) {
            m_line.push_back(c);
        }
    }
}

// Runs one command line, with spaces removed and letters in upper case. Several commands may
// follow one "AT" and share the final OK; bare "AT" gives OK and an empty line gives no answer. D,
// O and errors return early with their own result.
void ModemFront::Execute(const std::string& raw, Bytes& toLine)
{
    std::string line;
    for (char c : raw) {
        if (c != ' ') {
            line.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    if (line.empty()) {
        return;
    }
    if (line.size() < 2 || line.compare(0, 2, "AT") != 0) {
        Result("ERROR", toLine);
        return;
    }
    size_t i = 2;
    // Reads digits at the current position and moves past them, or returns the fallback if there
    // are none. Many commands call it just to skip their argument: in "ATE0V1" the 0 sets echo and
    // the 1 is ignored.
    auto number = [&](int fallback) {
        int v = -1;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
            v = (v < 0 ? 0 : v * 10) + (line[i] - '0');
            ++i;
        }
        return v < 0 ? fallback : v;
    };
    while (i < line.size()) {
        char cmd = line[i++];
        switch (cmd) {
        case 'D': {
            // Dialling takes the rest of the line. "ATDT555-1234" stores 5551234, as the T and the
            // dash are filtered out.
            std::string dial = line.substr(i);
            m_number.clear();
            for (char ch : dial) {
                if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '*' || ch == '#') {
                    m_number.push_back(ch);
                }
            }
            if (m_options.dialResult == "busy") {
                Result("BUSY", toLine);
            } else if (m_options.dialResult == "no carrier") {
                Result("NO CARRIER", toLine);
            } else if (m_options.dialResult == "no answer") {
                Result("NO ANSWER", toLine);
            } else {
                // Any dial result other than the three failures connects. Failed dials are not
                // counted and leave the state as it was.
                ++m_calls;
                m_state = State::Data;
                m_plus.clear();
                m_plusCandidate = false;
                Result(m_options.connectText, toLine);
            }
            return;
        }
        case 'O':
            number(0);
            if (m_state == State::OnlineCommand) {
                m_state = State::Data;
                Result(m_options.connectText, toLine);
            } else {
                Result("NO CARRIER", toLine);
            }
            return;
        case 'H':
            number(0);
            m_state = State::OnHook;
            break;
        case 'Z':
            number(0);
            m_state = State::OnHook;
            m_echo = m_options.echo;
            break;
        case 'E':
            m_echo = number(0) != 0;
            break;
        case 'I':
            number(0);
            Result("velmora-sim modem", toLine);
            break;
        case '&':
            // Skips the letter after the ampersand and then its number, so "&F0" isn't read as a
            // command F.
            if (i < line.size()) {
                ++i;
            }
            number(0);
            break;
        case 'S':
            number(0);
            if (i < line.size() && line[i] == '=') {
                ++i;
                number(0);
            } else if (i < line.size() && line[i] == '?') {
                ++i;
                Result("000", toLine);
            }
            break;
        case '+':
            i = line.size(); // extended commands are taken as they are
            break;
        default:
            if (std::isalpha(static_cast<unsigned char>(cmd))) {
                number(0); // V, Q, X, M, L and the like: accepted
                break;
            }
            // Commands before the bad character have already taken effect: "ATE0?" answers ERROR
            // but leaves echo off.
            Result("ERROR", toLine);
            return;
        }
    }
    Result("OK", toLine);
}

} // namespace velsim
