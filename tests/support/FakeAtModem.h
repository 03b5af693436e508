#pragma once
// A Hayes modem on a pseudo-terminal for the modem tests. In command mode it answers every AT command
// with OK (echo off) and ATD with the answer set for the test; after CONNECT it passes data lines (up to
// LF) to the responder and sends back what that returns, until "+++" brings it back to command mode.
// DropCarrier ends the call from the far side: NO CARRIER, then the line hangs up.

#include "support/PtyPair.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeAtModem
{
public:
    enum class Answer
    {
        Connect,
        Busy,
        NoCarrier,
        NoDialTone,
        Silent
    };
    using Responder = std::function<std::string(const std::string& line)>;

    FakeAtModem();
    ~FakeAtModem();

    const std::string& Path() const { return m_pty.SlavePath(); }
    void SetAnswer(Answer answer);
    void SetResponder(Responder responder);
    // While paused the modem reads nothing, so the line backs up.
    void Pause(bool paused);
    void DropCarrier();

    std::vector<std::string> Commands();
    std::string Data();
    // Waits until a command starting with prefix was received, or the data received ends with suffix.
    bool WaitForCommand(const std::string& prefix, int timeoutMs = 5000);
    bool WaitForDataEnding(const std::string& suffix, int timeoutMs = 5000);

private:
    void Run();
    void Send(const std::string& text);
    void OnCommand(const std::string& command);
    void OnData(char c);

    PtyPair m_pty;
    int m_stop[2] = {-1, -1};
    std::mutex m_lock;
    std::condition_variable m_changed;
    Answer m_answer = Answer::Connect;
    Responder m_responder;
    bool m_paused = false;
    bool m_drop = false;
    bool m_dataMode = false;
    std::string m_command;
    std::string m_line;
    std::string m_data;
    int m_plusRun = 0;
    std::vector<std::string> m_commands;
    std::thread m_thread;
};
