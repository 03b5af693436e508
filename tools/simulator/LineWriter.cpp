/*
 * Sends bytes no faster than the baud rate allows, timed from the start of the write so that late
 * wake-ups do not add up. Write sleeps in Wait between characters and in WaitWritable when the
 * descriptor is full; false from either one abandons the rest of the data. A baud of 0 turns
 * pacing off.
 */
#include "LineWriter.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velsim {

namespace {

using SteadyClock = std::chrono::steady_clock;

} // namespace

bool LineWriter::Wait(uint64_t microseconds)
{
    auto deadline = SteadyClock::now() + std::chrono::microseconds(microseconds);
    while (true) {
        // Worked out again on each pass, so a signal that interrupts ppoll does not lengthen the
        // wait.
        auto left = deadline - SteadyClock::now();
        if (left <= SteadyClock::duration::zero()) {
            return true;
        }
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        pollfd p{m_wakeFd, POLLIN, 0};
        int r = ppoll(&p, 1, &ts, nullptr);
        if (r > 0) {
            return false;
        }
        if (r < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool LineWriter::WaitWritable(int fd)
{
    pollfd p[2] = {{fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
    while (true) {
        // A time-out leaves both revents at zero and just polls again; when both descriptors are
        // ready, the wake descriptor wins.
        int r = ::poll(p, 2, 1000);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0 || (p[1].revents & POLLIN)) {
            return false;
        }
        if (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            return false;
        }
        if (p[0].revents & POLLOUT) {
            return true;
        }
    }
}

bool LineWriter::Write(int fd, const uint8_t* data, size_t size)
{
    auto start = SteadyClock::now();
    double charSeconds = m_baud ? 10.0 / m_baud : 0.0;
    size_t sent = 0;
    while (sent < size) {
        size_t chunk = size - sent;
        if (m_baud) {
            // Bytes whose character time has come; the first goes out at once.
            double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
            // At 9600 baud a character takes 1.042 ms. After 5 ms, 4.8 is cut to 4, plus 1 makes 5
            // bytes due; if 5 are sent, the wait is 0.208 ms, rounded up to 209 microseconds so it
            // does not end early.
            size_t due = static_cast<size_t>(elapsed / charSeconds) + 1;
            if (due <= sent) {
                double wait = (sent * charSeconds) - elapsed;
                if (!Wait(static_cast<uint64_t>(wait * 1e6) + 1)) {
                    return false;
                }
                continue;
            }
            chunk = std::min(chunk, due - sent);
        }
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE; a descriptor that
        // is not a socket goes to write instead.
        ssize_t n = ::send(fd, data + sent, chunk, MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) {
            n = ::write(fd, data + sent, chunk);
        }
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitWritable(fd)) {
                return false;
            }
            continue;
        }
        return false;
    }
    if (m_baud) {
        // The last character still takes its time on the line.
        double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        double total = size * charSeconds;
        if (total > elapsed && !Wait(static_cast<uint64_t>((total - elapsed) * 1e6))) {
            return false;
        }
    }
    return true;
}

} // namespace velsim
