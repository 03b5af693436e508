#pragma once
// Puts an instrument on a line: a pseudo-terminal (RTU or ASCII, optionally behind the AT modem
// front) or a TCP port of 127.0.0.1 (Modbus-IP). Start returns once the line is ready: the pty
// exists or the socket listens, so a client may connect at once. Stop ends the server thread.

#include "InstrumentHost.h"
#include "ModemFront.h"
#include "Pty.h"
#include "TcpListener.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace velsim {

struct ServerOptions
{
    enum class Line
    {
        Pty,
        Tcp
    };
    Line line = Line::Tcp;
    Framing framing = Framing::Ip; // a pty takes RTU or ASCII, TCP takes Modbus-IP
    uint16_t port = 0;             // TCP; 0 takes a free port
    bool modem = false;            // pty only: AT-command modem front
    ModemOptions modemOptions;
    uint32_t baud = 0;         // pacing of answers; 0 = as fast as the line takes them
    uint32_t frameGapMs = 100; // RTU: silence that discards a partial request
};

class SimServer
{
public:
    explicit SimServer(InstrumentHost& host);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    bool Start(const ServerOptions& options, std::string& error);
    void Stop();
    bool Running() const { return m_thread.joinable(); }

    const std::string& PtyPath() const { return m_pty.SlavePath(); }
    uint16_t Port() const { return m_listener.Port(); }
    // "pty /dev/pts/N" or "tcp 127.0.0.1:PORT".
    std::string Endpoint() const;

private:
    struct Session;

    void Run();
    void HandleInput(Session& s, const uint8_t* data, size_t size, uint64_t nowMs);
    void ProcessFrames(Session& s);
    // False when the session is to be closed.
    bool Deliver(Session& s, const FrameAnswer& answer);
    void OnTimers(Session& s, uint64_t nowMs);

    InstrumentHost& m_host;
    ServerOptions m_options;
    Pty m_pty;
    TcpListener m_listener;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

} // namespace velsim
