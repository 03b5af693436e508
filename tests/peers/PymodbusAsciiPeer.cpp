#include "peers/PymodbusAsciiPeer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool OpenRawPty(int& master, int& slave, std::string& path)
{
    char name[256] = {};
    termios raw{};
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

    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    const std::string unitText = std::to_string(unit);
    std::vector<char*> argv{const_cast<char*>(VELMORA_PYTHON3), const_cast<char*>(VELMORA_PYMODBUS_SERVER),
                            const_cast<char*>(m_serverPath.c_str()), const_cast<char*>(unitText.c_str()),
                            nullptr};
    const int spawned = posix_spawn(&m_pid, VELMORA_PYTHON3, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    m_toChild = toChild[1];
    if (spawned != 0) {
        m_pid = -1;
        close(fromChild[0]);
        error = std::string("cannot start ") + VELMORA_PYTHON3 + ": " + std::strerror(spawned);
        return false;
    }

    // The server says READY once its port is open.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (said.find("READY\n") == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{fromChild[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        said.append(buffer, static_cast<size_t>(n));
    }
    close(fromChild[0]);
    if (said.find("READY\n") == std::string::npos) {
        error = "the pymodbus server did not start (python3-pymodbus installed?): " + said;
        return false;
    }
    return true;
}

void PymodbusAsciiPeer::Stop()
{
    if (m_toChild >= 0) {
        close(m_toChild); // the server ends when its input closes
        m_toChild = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    if (m_relay.joinable()) {
        const uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
        m_relay.join();
    }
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
