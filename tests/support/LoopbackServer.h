#pragma once
// A TCP server on 127.0.0.1 with a port of the system's choosing, for transport tests. Each accepted
// connection runs the handler on the server's thread, one connection after the other; the handler gets
// the connected socket and never closes it: the server closes it when the handler returns. Stop (or the
// destructor) ends the thread once the running handler has returned.

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer
{
public:
    using Handler = std::function<void(int socket)>;

    explicit LoopbackServer(Handler handler, int backlog = 4);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return m_port; }
    int ListenFd() const { return m_listen; }
    void Stop();

    // Helpers for handlers: exactly n bytes (fewer when the peer closed or timeoutMs passed).
    static std::vector<uint8_t> ReadBytes(int socket, size_t n, int timeoutMs = 5000);
    static void Send(int socket, const std::string& bytes);
    static void Send(int socket, const std::vector<uint8_t>& bytes);
    // Waits until the peer closes (or timeoutMs passes).
    static void WaitForClose(int socket, int timeoutMs = 5000);

private:
    void Run();

    Handler m_handler;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    uint16_t m_port = 0;
    std::thread m_thread;
};

// A port on 127.0.0.1 where nobody listens (bound once, then released).
uint16_t UnusedLoopbackPort();
