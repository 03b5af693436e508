#pragma once
// An IPv4 TCP client socket over POSIX sockets, and host-name lookup through getaddrinfo.
// Calls return 0 or an errno value. Sends never raise SIGPIPE (MSG_NOSIGNAL). Shutdown wakes a thread
// that is blocked in Receive on the same socket; Close is for when no other thread uses it any more.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The IPv4 addresses of a host name, in the resolver's order, each packed with its first octet in the
// lowest byte (10.1.2.3 -> 0x0302010A). 0, or the getaddrinfo code (EAI_*) of the failure.
int ResolveIPv4(const std::string& name, std::vector<uint32_t>& addresses);

class TcpSocket
{
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept : m_fd(other.m_fd), m_receiveTimeoutMs(other.m_receiveTimeoutMs)
    {
        other.m_fd = -1;
    }
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    int Create();
    // Binds to any local address and port.
    int BindAny();
    // Connects to an address packed as ResolveIPv4 gives it; ETIMEDOUT after timeoutMs.
    int Connect(uint32_t address, uint16_t port, uint32_t timeoutMs);
    int SetNoDelay();

    // Blocks until bytes come; got 0 means the peer closed the connection (or Shutdown was called).
    int Receive(uint8_t* bytes, size_t n, size_t& got);
    // Takes what has arrived, up to n bytes, without waiting: got 0 with wouldBlock when nothing is
    // there, got 0 without it when the peer closed the connection.
    int ReceiveNow(uint8_t* bytes, size_t n, size_t& got, bool& wouldBlock);
    // Waits up to timeoutMs (at least 1) for bytes and takes them, up to n, in one call: got 0 with
    // timedOut when none came in time, got 0 without it when the peer closed the connection (or
    // Shutdown was called).
    int ReceiveWithin(uint8_t* bytes, size_t n, int timeoutMs, size_t& got, bool& timedOut);
    // Waits up to timeoutMs (negative: no limit) until bytes, the peer's close or an error can be
    // taken; ready tells which came first, that or the time-out.
    int WaitReadable(int timeoutMs, bool& ready);
    // One send call; sent may be less than n.
    int Send(const uint8_t* bytes, size_t n, size_t& sent);

    void Shutdown();
    int Close();
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    int m_receiveTimeoutMs = 0; // the receive time-out the socket has, 0 for none
};

} // namespace platform
