/*
 * Keeps one socket descriptor in m_fd and hands errno back as the return value, with byte counts
 * in reference parameters. Create comes first, since the other calls work on its descriptor;
 * BindAny, where wanted, goes before Connect, which takes addresses as ResolveIPv4 packs them. The
 * transfers repeat their system call only when a signal interrupts it (EINTR). m_receiveTimeoutMs
 * remembers the receive limit last set on the socket, so a move takes it along with the
 * descriptor.
 */
#include "platform/TcpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform {

// Found addresses are appended, so what the vector already holds stays in front of them.
int ResolveIPv4(const std::string& name, std::vector<uint32_t>& addresses)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type getaddrinfo lists the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    const int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &answer);
    if (result != 0) {
        return result;
    }
    for (const addrinfo* entry = answer; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr) {
            continue;
        }
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        const auto* octets = reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr);
        // The cast matters for a last octet of 128 or more, which shifted by 24 does not fit a
        // signed int.
        addresses.push_back(octets[0] | (octets[1] << 8) | (octets[2] << 16) |
                            (static_cast<uint32_t>(octets[3]) << 24));
    }
    ::freeaddrinfo(answer);
    return 0;
}

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    if (this != &other) {
        // The old descriptor is closed before it is overwritten, and the source is set to -1 below
        // so that its destructor leaves the moved one open.
        Close();
        m_fd = other.m_fd;
        m_receiveTimeoutMs = other.m_receiveTimeoutMs;
        other.m_fd = -1;
    }
    return *this;
}

int TcpSocket::Create()
{
    // A second Create would overwrite the open descriptor and leak it.
    if (m_fd >= 0) {
        return EISCONN;
    }
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return m_fd >= 0 ? 0 : errno;
}

int TcpSocket::BindAny()
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 ? 0 : errno;
}

int TcpSocket::Connect(uint32_t address, uint16_t port, uint32_t timeoutMs)
{
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    auto* octets = reinterpret_cast<uint8_t*>(&remote.sin_addr.s_addr);
    for (int i = 0; i < 4; ++i) {
        octets[i] = static_cast<uint8_t>(address >> (8 * i));
    }
    remote.sin_port = htons(port);

    // Non-blocking for the connect only, so that it ends within the time-out.
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return errno;
    }
    int error = 0;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        error = errno;
    }
    // In both cases the connection attempt goes on in the background, also after EINTR, so it is
    // waited for and not started again.
    if (error == EINPROGRESS || error == EINTR) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Worked out anew each round, so signals cannot stretch the wait: with 5000 ms given
            // and 1200 used, poll gets 3800.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                error = ETIMEDOUT;
                break;
            }
            pollfd p{m_fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                error = errno;
                break;
            }
            if (ready == 0) {
                error = ETIMEDOUT;
                break;
            }
            // Writable only means that the attempt has ended. SO_ERROR tells how: it puts 0 into
            // error on success, or the reason, such as ECONNREFUSED.
            socklen_t length = sizeof error;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                error = errno;
            }
            break;
        }
    }
    // Blocking mode has to come back after a successful connect, because Receive relies on recv
    // waiting for data.
    if (error == 0 && ::fcntl(m_fd, F_SETFL, flags) != 0) {
        error = errno;
    }
    return error;
}

int TcpSocket::SetNoDelay()
{
    // Turns off Nagle's algorithm, so a small send does not wait for the acknowledgement of
    // earlier data.
    const int on = 1;
    return ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? 0 : errno;
}

int TcpSocket::Receive(uint8_t* bytes, size_t n, size_t& got)
{
    got = 0;
    for (;;) {
        const ssize_t r = ::recv(m_fd, bytes, n, 0);
        if (r >= 0) {
            got = static_cast<size_t>(r);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int TcpSocket::ReceiveNow(uint8_t* bytes, size_t n, size_t& got, bool& wouldBlock)
{
    got = 0;
    wouldBlock = false;
    for (;;) {
        // MSG_DONTWAIT holds for this one call and leaves the socket itself in blocking mode.
        const ssize_t r = ::recv(m_fd, bytes, n, MSG_DONTWAIT);
        if (r >= 0) {
            got = static_cast<size_t>(r);
            return 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wouldBlock = true;
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int TcpSocket::ReceiveWithin(uint8_t* bytes, size_t n, int timeoutMs, size_t& got, bool& timedOut)
{
    got = 0;
    timedOut = false;
    // A zero SO_RCVTIMEO means no limit at all, so 0 or less must not reach the socket.
    timeoutMs = std::max(timeoutMs, 1);
    // Set only when it changes: a caller that waits the same time again costs no extra call.
    if (timeoutMs != m_receiveTimeoutMs) {
        // Whole seconds and the rest in microseconds: 1500 ms gives 1 and 500000.
        const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) {
            return errno;
        }
        m_receiveTimeoutMs = timeoutMs;
    }
    for (;;) {
        const ssize_t r = ::recv(m_fd, bytes, n, 0);
        if (r >= 0) {
            got = static_cast<size_t>(r);
            return 0;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            timedOut = true;
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int TcpSocket::WaitReadable(int timeoutMs, bool& ready)
{
    ready = false;
    // POLLRDHUP also reports a peer that has only closed its sending side. Errors and hang-ups are
    // reported unasked.
    pollfd p{m_fd, POLLIN | POLLRDHUP, 0};
    const int result = ::poll(&p, 1, timeoutMs);
    if (result < 0) {
        // A signal ends the wait early and looks like a time-out: result 0 with ready false.
        return errno == EINTR ? 0 : errno;
    }
    ready = result > 0;
    return 0;
}

int TcpSocket::Send(const uint8_t* bytes, size_t n, size_t& sent)
{
    sent = 0;
    for (;;) {
        const ssize_t r = ::send(m_fd, bytes, n, MSG_NOSIGNAL);
        if (r >= 0) {
            sent = static_cast<size_t>(r);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

// The descriptor stays open and m_fd unchanged, so its number cannot be reused while another
// thread is still inside a call on it.
void TcpSocket::Shutdown()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
    }
}

int TcpSocket::Close()
{
    if (m_fd < 0) {
        return 0;
    }
    ::shutdown(m_fd, SHUT_RDWR);
    const int result = ::close(m_fd) == 0 ? 0 : errno;
    // Forgotten even when close fails: Linux has released the number by then, and a second close
    // could hit a descriptor opened since.
    m_fd = -1;
    return result;
}

} // namespace platform
