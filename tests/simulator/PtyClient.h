/*
 * Opens a terminal path in raw, non-blocking mode and exchanges bytes with whatever holds the
 * other end. Both shorter read calls rest on ReadUntil, which collects input until a caller's
 * condition holds, so a test goes on as soon as the answer is in. The object owns the descriptor
 * from construction to destruction.
 */
#pragma once
// The client end of the simulator's pseudo-terminal for tests: raw writes and reads that wait
// for the expected bytes (poll with a time-out), never a sleep.

#include "Bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace simtest {

class PtyClient
{
public:
    explicit PtyClient(const std::string& path)
    {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0) {
            termios tio{};
            tcgetattr(m_fd, &tio);
            // Without raw mode the line discipline would echo bytes, translate line ends and hold
            // input back until a newline.
            cfmakeraw(&tio);
            tcsetattr(m_fd, TCSANOW, &tio);
            tcflush(m_fd, TCIOFLUSH);
        }
    }
    ~PtyClient()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool IsOpen() const { return m_fd >= 0; }

    void Write(const velsim::Bytes& b)
    {
        ASSERT_EQ(::write(m_fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
    }
    void Write(const std::string& s) { Write(velsim::Bytes(s.begin(), s.end())); }

    // Reads until `done` holds for what arrived or the time-out passes; returns what arrived.
    velsim::Bytes ReadUntil(const std::function<bool(const velsim::Bytes&)>& done,
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        // One deadline covers all rounds, so bytes that trickle in don't extend the wait.
        auto deadline = std::chrono::steady_clock::now() + timeout;
        velsim::Bytes got;
        while (!done(got)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            uint8_t buf[512];
            ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0) {
                got.insert(got.end(), buf, buf + n);
            }
        }
        return got;
    }

    // May return more than n bytes, since one read takes up to 512, and fewer after a time-out.
    velsim::Bytes ReadBytes(size_t n)
    {
        return ReadUntil([n](const velsim::Bytes& b) { return b.size() >= n; });
    }

    std::string ReadText(const std::string& until)
    {
        velsim::Bytes b = ReadUntil([&](const velsim::Bytes& got) {
            return std::string(got.begin(), got.end()).find(until) != std::string::npos;
        });
        return std::string(b.begin(), b.end());
    }

private:
    int m_fd = -1;
};

} // namespace simtest
