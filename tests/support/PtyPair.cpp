/*
 * Creates a pseudo-terminal pair and plays the peer by polling, reading and writing the master
 * descriptor. Both ends stay open until HangUp, which the destructor calls as well. After HangUp a
 * Write throws, while a read waits out its time-out and returns nothing.
 */
#include "support/PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    termios raw{};
    // Passed to openpty so that raw mode holds before the slave is first opened: no echo, no line
    // buffering and no translation of CR or LF.
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    m_slavePath = name;
}

PtyPair::~PtyPair()
{
    HangUp();
}

void PtyPair::Write(const std::string& bytes)
{
    Write(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void PtyPair::Write(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        // A signal before any byte was written is no failure, so the same rest is tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw std::runtime_error("pty write failed");
        }
        done += static_cast<size_t>(n);
    }
}

std::vector<uint8_t> PtyPair::Read(size_t n, int timeoutMs)
{
    std::vector<uint8_t> bytes;
    while (bytes.size() < n) {
        pollfd p{m_master, POLLIN, 0};
        // The limit applies to each wait for more bytes, not to the whole read.
        if (::poll(&p, 1, timeoutMs) <= 0) {
            break;
        }
        uint8_t buffer[256];
        const ssize_t got = ::read(m_master, buffer, std::min(sizeof buffer, n - bytes.size()));
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

std::string PtyPair::ReadUntil(char end, int timeoutMs)
{
    std::string text;
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) {
            break;
        }
        char c = 0;
        // Reading single bytes leaves whatever follows the end character for the next read.
        if (::read(m_master, &c, 1) != 1) {
            break;
        }
        text.push_back(c);
        if (c == end) {
            break;
        }
    }
    return text;
}

void PtyPair::HangUp()
{
    if (m_slave >= 0) {
        ::close(m_slave);
        // Marks the end as closed, so a repeated HangUp cannot close a descriptor number that has
        // since been reused.
        m_slave = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}
