/*
 * Runs a TCP server whose thread polls the listening socket together with a pipe, so that a byte
 * in the pipe can end a wait that has no time-out. The constructor binds and listens before it
 * starts the thread, so a client can connect as soon as the object exists. The static helpers work
 * on the socket a handler is given and report a closed peer or a time-out by returning early, not
 * by throwing.
 */
#include "support/LoopbackServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

uint16_t BoundPort(int fd)
{
    // Binding to port 0 lets the system choose, so the real number has to be asked for afterwards;
    // it comes in network byte order.
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

LoopbackServer::LoopbackServer(Handler handler, int backlog) : m_handler(std::move(handler))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = Loopback(0);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, backlog) != 0 || ::pipe(m_stop) != 0) {
        throw std::runtime_error("cannot start the loopback server");
    }
    m_port = BoundPort(m_listen);
    // With an empty handler no thread runs, and connections stay unaccepted in the backlog of the
    // listening socket.
    if (m_handler) {
        m_thread = std::thread(&LoopbackServer::Run, this);
    }
}

LoopbackServer::~LoopbackServer()
{
    // The thread has to be joined before the descriptors close, because Run polls them until it
    // returns.
    Stop();
    ::close(m_listen);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void LoopbackServer::Stop()
{
    // After the join the thread is no longer joinable, so a second Stop, such as the destructor's,
    // does nothing.
    if (m_thread.joinable()) {
        const char byte = 1;
        (void)!::write(m_stop[1], &byte, 1);
        m_thread.join();
    }
}

void LoopbackServer::Run()
{
    for (;;) {
        pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // An interrupted poll leaves both revents at zero, which leads back round the loop.
        if (::poll(p, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // Looked at before the listening socket, so a connection still waiting when Stop is called
        // is not accepted any more.
        if (p[1].revents) {
            return;
        }
        if (!(p[0].revents & POLLIN)) {
            continue;
        }
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        m_handler(client);
        ::close(client);
    }
}

std::vector<uint8_t> LoopbackServer::ReadBytes(int socket, size_t n, int timeoutMs)
{
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) {
        pollfd p{socket, POLLIN, 0};
        // The time-out starts afresh for each wait: three bytes arriving 4 s apart are all read
        // with a limit of 5000 ms.
        if (::poll(&p, 1, timeoutMs) <= 0) {
            break;
        }
        uint8_t buffer[512];
        // Asking for no more than is missing leaves later bytes in the socket for the next call.
        const ssize_t got = ::recv(socket, buffer, std::min(sizeof buffer, n - bytes.size()), 0);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void LoopbackServer::Send(int socket, const std::string& bytes)
{
    Send(socket, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void LoopbackServer::Send(int socket, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE and by default end
        // the test program.
        const ssize_t n = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

void LoopbackServer::WaitForClose(int socket, int timeoutMs)
{
    for (;;) {
        pollfd p{socket, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            return;
        }
        uint8_t buffer[256];
        // Received bytes are thrown away; each batch restarts the time-out.
        if (::recv(socket, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

uint16_t UnusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The port must be read while the socket is open. The socket never listens.
    const uint16_t port = BoundPort(fd);
    ::close(fd);
    return port;
}
