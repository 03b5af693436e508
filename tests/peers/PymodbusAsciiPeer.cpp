/*
 * Joins two pseudo-terminals with a relay thread so that the Python server and the client each
 * open a tty while this process holds both masters. Start opens the pairs and the stop eventfd
 * first, then starts the relay, then the server. Relay copies bytes unchanged both ways until the
 * eventfd becomes readable. Stop ends the server, then the relay, and closes the descriptors last.
 */
#include "peers/PymodbusAsciiPeer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool OpenRawPty(int& master, int& slave, std::string& path)
{
    char name[256] = {};
    termios raw{};
    // Raw mode keeps the tty from echoing a request back to its sender and from translating the CR
    // LF that ends an ASCII frame.
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        return false;
    }
    path = name;
    return true;
}

bool WriteAll(int fd, const char* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

} // namespace

PymodbusAsciiPeer::~PymodbusAsciiPeer()
{
    Stop();
}

bool PymodbusAsciiPeer::Start(int unit, std::string& error)
{
    if (!OpenRawPty(m_serverMaster, m_serverSlave, m_serverPath) ||
        !OpenRawPty(m_clientMaster, m_clientSlave, m_clientPath)) {
        error = "no pseudo-terminal";
        return false;
    }
    m_stop = eventfd(0, EFD_CLOEXEC);
    m_relay = std::thread([this] { Relay(); });
    std::string ready;
    return m_server.Start(VELMORA_PYMODBUS_SERVER, {m_serverPath, std::to_string(unit)}, ready, error);
}

void PymodbusAsciiPeer::Stop()
{
    m_server.Stop();
    if (m_relay.joinable()) {
        const uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
        m_relay.join();
    }
    // The relay polls these descriptors, so they are closed only after the join. Setting each to
    // -1 lets Stop run again from the destructor.
    for (int* fd : {&m_serverMaster, &m_serverSlave, &m_clientMaster, &m_clientSlave, &m_stop}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

void PymodbusAsciiPeer::Relay()
{
    for (;;) {
        pollfd fds[3] = {{m_stop, POLLIN, 0}, {m_serverMaster, POLLIN, 0}, {m_clientMaster, POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The eventfd is never read, so it stays readable once Stop has written to it.
        if (fds[0].revents) {
            return;
        }
        char buffer[512];
        for (int i = 1; i <= 2; ++i) {
            if (fds[i].revents & POLLIN) {
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    WriteAll(i == 1 ? m_clientMaster : m_serverMaster, buffer, static_cast<size_t>(n));
                }
            }
        }
    }
}
