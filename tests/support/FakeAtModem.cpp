/*
 * Plays the modem on one background thread. Run reads the terminal and passes bytes to OnCommand
 * or OnData, depending on m_dataMode, while the test thread changes settings and reads the logs
 * under m_lock. Run can be asleep in two places, so it is woken in two ways: m_changed ends the
 * wait while paused, and a byte in the m_stop pipe ends poll. Byte 1 stops the thread, and byte 0
 * only makes it look at its flags again.
 */
#include "support/FakeAtModem.h"

#include <chrono>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

FakeAtModem::FakeAtModem()
{
    if (::pipe(m_stop) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Started last, because Run polls the pipe straight away.
    m_thread = std::thread(&FakeAtModem::Run, this);
}

FakeAtModem::~FakeAtModem()
{
    const char byte = 1;
    (void)!::write(m_stop[1], &byte, 1);
    {
        std::lock_guard lock(m_lock);
        // A paused thread never gets to the pipe, so without this the join below would hang.
        m_paused = false;
    }
    m_changed.notify_all();
    // The pipe may be closed only after the join, as Run polls it until it returns.
    m_thread.join();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void FakeAtModem::SetAnswer(Answer answer)
{
    std::lock_guard lock(m_lock);
    m_answer = answer;
}

void FakeAtModem::SetResponder(Responder responder)
{
    std::lock_guard lock(m_lock);
    m_responder = std::move(responder);
}

void FakeAtModem::Pause(bool paused)
{
    {
        std::lock_guard lock(m_lock);
        m_paused = paused;
    }
    m_changed.notify_all();
    // Without this byte a thread already in poll would read one more chunk before noticing the
    // pause.
    const char byte = 0;
    (void)!::write(m_stop[1], &byte, 1);
}

void FakeAtModem::DropCarrier()
{
    {
        std::lock_guard lock(m_lock);
        m_drop = true;
    }
    const char byte = 0;
    (void)!::write(m_stop[1], &byte, 1);
    m_changed.notify_all();
}

std::vector<std::string> FakeAtModem::Commands()
{
    std::lock_guard lock(m_lock);
    // Returns a copy, so the caller can go through it while the thread adds more.
    return m_commands;
}

std::string FakeAtModem::Data()
{
    std::lock_guard lock(m_lock);
    return m_data;
}

bool FakeAtModem::WaitForCommand(const std::string& prefix, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    // Looks through all commands so far, so one that came before the call counts at once. After
    // the timeout the result is false.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& command : m_commands) {
            if (command.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    });
}

bool FakeAtModem::WaitForDataEnding(const std::string& suffix, int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // The size is checked first because the unsigned subtraction would wrap around for short
        // data.
        return m_data.size() >= suffix.size() &&
               m_data.compare(m_data.size() - suffix.size(), suffix.size(), suffix) == 0;
    });
}

void FakeAtModem::Send(const std::string& text)
{
    m_pty.Write(text);
}

// Run calls this with m_lock held, so neither it nor Send may take the lock again.
void FakeAtModem::OnCommand(const std::string& command)
{
    m_commands.push_back(command);
    if (command.rfind("ATD", 0) == 0) {
        switch (m_answer) {
        case Answer::Connect:
            Send("\r\nCONNECT 9600\r\n");
            m_dataMode = true;
            break;
        case Answer::Busy:
            Send("\r\nBUSY\r\n");
            break;
        case Answer::NoCarrier:
            Send("\r\nNO CARRIER\r\n");
            break;
        case Answer::NoDialTone:
            Send("\r\nNO DIALTONE\r\n");
            break;
        case Answer::Silent:
            break;
        }
    } else if (command.empty()) {
        // A key pressed while dialling ends the attempt.
        if (m_answer == Answer::Silent) {
            // Only a Silent dial is still pending at this point. With other answers an empty line
            // gets no reply.
            Send("\r\nNO CARRIER\r\n");
        }
    } else {
        Send("\r\nOK\r\n");
    }
}

void FakeAtModem::OnData(char c)
{
    m_data.push_back(c);
    // The count carries over between reads, so "+", "+", "+" in three chunks still ends data mode,
    // while "++a" starts again from 0.
    m_plusRun = c == '+' ? m_plusRun + 1 : 0;
    if (m_plusRun == 3) {
        m_dataMode = false;
        m_plusRun = 0;
        // Drops the unfinished line, or its pluses would lead the first line of the next call.
        m_line.clear();
        Send("\r\nOK\r\n");
        return;
    }
    m_line.push_back(c);
    if (c == '\n') {
        // Runs under m_lock: a responder that calls Commands() or Data() would deadlock. The line
        // still has its LF.
        const std::string reply = m_responder ? m_responder(m_line) : std::string();
        m_line.clear();
        if (!reply.empty()) {
            Send(reply);
        }
    }
}

void FakeAtModem::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // m_drop is part of the condition so that a paused modem can still hang up.
            m_changed.wait(lock, [&] { return !m_paused || m_drop; });
            if (m_drop) {
                if (m_dataMode) {
                    Send("\r\nNO CARRIER\r\n");
                }
                m_pty.HangUp();
                m_changed.notify_all();
                return;
            }
        }
        pollfd p[2] = {{m_pty.MasterFd(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            continue;
        }
        // Handled before the data, so a new pause takes effect even when bytes are waiting.
        if (p[1].revents) {
            char byte = 0;
            if (::read(m_stop[0], &byte, 1) == 1 && byte == 1) {
                return;
            }
            continue;
        }
        if (!(p[0].revents & POLLIN)) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
        if (n <= 0) {
            continue;
        }
        {
            std::lock_guard lock(m_lock);
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buffer[i];
                // Checked for each byte, since one read can hold both the dial command and the
                // first data after it.
                if (m_dataMode) {
                    OnData(c);
                } else if (c == '\r') {
                    OnCommand(m_command);
                    m_command.clear();
                } else if (c != '\n') {
                    m_command.push_back(c);
                }
            }
        }
        // Waiters are woken once per chunk, so WaitForDataEnding does not see a suffix that passes
        // in the middle of one.
        m_changed.notify_all();
    }
}
