/*
 * Serves an instrument host on a pseudo-terminal or a local TCP port from one background thread.
 * Start opens the line and a wake pipe and launches Run, which polls pipe, listener and sessions
 * together. Received bytes pass through the optional modem into the splitter; each whole frame
 * goes to the host, and Deliver writes the answer back. RTU gaps and modem deadlines set the poll
 * time-out. Stop wakes the thread through the pipe and joins it before closing the descriptors it
 * uses.
 */
#include "SimServer.h"

#include "LineWriter.h"
#include "RequestSplitter.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace velsim {

namespace {

// Uses the steady clock, so a change of the system time cannot shift the deadlines.
uint64_t NowMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

struct SimServer::Session
{
    int fd = -1;
    // False for the pseudo-terminal, whose descriptor belongs to m_pty; true for accepted sockets,
    // which Run closes.
    bool ownsFd = false;
    std::unique_ptr<RequestSplitter> splitter;
    std::unique_ptr<ModemFront> modem;
    std::unique_ptr<LineWriter> writer;
    uint64_t lastInputMs = 0;
    // Only a mark: Run removes the session at the end of its round.
    bool closed = false;
};

SimServer::SimServer(InstrumentHost& host) : m_host(host) {}

SimServer::~SimServer()
{
    Stop();
}

std::string SimServer::Endpoint() const
{
    if (m_options.line == ServerOptions::Line::Pty) {
        return "pty " + PtyPath();
    }
    return "tcp 127.0.0.1:" + std::to_string(Port());
}

bool SimServer::Start(const ServerOptions& options, std::string& error)
{
    // Ends a previous run first, so Start can be called again with other options.
    Stop();
    m_options = options;
    if (options.line == ServerOptions::Line::Pty) {
        if (options.framing == Framing::Ip) {
            error = "a pseudo-terminal carries RTU or ASCII framing";
            return false;
        }
        if (!m_pty.Open(error)) {
            return false;
        }
    } else {
        if (options.framing != Framing::Ip || options.modem) {
            error = "a TCP port carries Modbus-IP framing without a modem";
            return false;
        }
        if (!m_listener.Listen(options.port, error)) {
            return false;
        }
    }
    // Has to exist before the thread starts, since Run polls the read end from its first round and
    // gives it to each LineWriter.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        m_pty.Close();
        m_listener.Close();
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SimServer::Stop()
{
    // Not joinable before the first Start or after an earlier Stop, so repeated calls do no harm.
    if (m_thread.joinable()) {
        char c = 1;
        ssize_t ignored = ::write(m_wake[1], &c, 1);
        (void)ignored;
        m_thread.join();
    }
    for (int& fd : m_wake) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    m_pty.Close();
    m_listener.Close();
}

void SimServer::Run()
{
    std::vector<std::unique_ptr<Session>> sessions;
    auto makeSession = [&](int fd, bool owns) {
        auto s = std::make_unique<Session>();
        s->fd = fd;
        s->ownsFd = owns;
        s->splitter = RequestSplitter::Create(m_options.framing);
        s->writer = std::make_unique<LineWriter>(m_wake[0]);
        s->writer->SetBaud(m_options.baud);
        if (m_options.modem) {
            s->modem = std::make_unique<ModemFront>(m_options.modemOptions);
        }
        sessions.push_back(std::move(s));
    };
    if (m_options.line == ServerOptions::Line::Pty) {
        makeSession(m_pty.MasterFd(), false);
    }
    std::vector<uint8_t> buffer(4096);
    while (true) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        if (m_listener.Fd() >= 0) {
            fds.push_back({m_listener.Fd(), POLLIN, 0});
        }
        // Slot 0 is the wake pipe, slot 1 the listener if there is one, and the sessions follow
        // from here in their own order. That fixed order is what lets fds[i] be matched with
        // sessions[i - first] below.
        size_t first = fds.size();
        uint64_t now = NowMs();
        // A time-out of -1 lets poll wait without limit when no session has a deadline.
        int64_t timeout = -1;
        for (auto& s : sessions) {
            fds.push_back({s->fd, POLLIN, 0});
            std::optional<uint64_t> deadline;
            if (m_options.framing == Framing::Rtu && s->splitter->HasPartial()) {
                deadline = s->lastInputMs + m_options.frameGapMs;
            }
            if (s->modem && s->modem->NextDeadline()) {
                uint64_t d = *s->modem->NextDeadline();
                deadline = deadline ? std::min(*deadline, d) : d;
            }
            if (deadline) {
                // With input at 1000, a gap of 50 and now at 1020, 30 ms are left; a deadline
                // already past gives 0, so poll returns at once.
                int64_t left = *deadline > now ? static_cast<int64_t>(*deadline - now) : 0;
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
        }
        int r = ::poll(fds.data(), fds.size(), static_cast<int>(timeout));
        if (r < 0 && errno != EINTR) {
            break;
        }
        if (fds[0].revents & POLLIN) {
            break;
        }
        if (m_listener.Fd() >= 0 && (fds[1].revents & POLLIN)) {
            int fd = m_listener.Accept();
            if (fd >= 0) {
                // The new session lands behind those in fds and is first polled in the next round.
                makeSession(fd, true);
            }
        }
        now = NowMs();
        for (size_t i = first; i < fds.size(); ++i) {
            Session& s = *sessions[i - first];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
                if (n > 0) {
                    // EIO is what a pseudo-terminal master reads while nobody holds the other end
                    // open, so it does not count as an end. Even a real end closes only sessions
                    // that own their descriptor; the pseudo-terminal stays for the next client.
                    HandleInput(s, buffer.data(), static_cast<size_t>(n), now);
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
                    s.closed = s.ownsFd;
                }
            }
        }
        for (auto& s : sessions) {
            if (!s->closed) {
                // Takes the time anew, because answering requests above may have included delays.
                OnTimers(*s, NowMs());
            }
        }
        // Sessions are erased only here, after the loop that pairs them with fds by index.
        for (auto it = sessions.begin(); it != sessions.end();) {
            if ((*it)->closed) {
                if ((*it)->ownsFd) {
                    ::close((*it)->fd);
                }
                it = sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : sessions) {
        if (s->ownsFd) {
            ::close(s->fd);
        }
    }
}

void SimServer::HandleInput(Session& s, const uint8_t* data, size_t size, uint64_t nowMs)
{
    // Restarts the RTU gap with any input, including bytes that the modem keeps to itself.
    s.lastInputMs = nowMs;
    if (s.modem) {
        Bytes toLine;
        Bytes toInstrument;
        s.modem->FromLine(data, size, nowMs, toLine, toInstrument);
        if (!toLine.empty()) {
            s.writer->Write(s.fd, toLine);
        }
        if (!toInstrument.empty()) {
            s.splitter->Feed(toInstrument.data(), toInstrument.size());
        }
    } else {
        s.splitter->Feed(data, size);
    }
    ProcessFrames(s);
}

void SimServer::ProcessFrames(Session& s)
{
    Bytes frame;
    // The splitter is looked up on each pass because Deliver may replace it.
    while (!s.closed && s.splitter->Next(frame)) {
        FrameAnswer answer = m_host.Transact(m_options.framing, frame);
        if (!Deliver(s, answer)) {
            s.closed = true;
        }
    }
}

// Returns false when the session has to end, which happens only to sockets; the pseudo-terminal
// session outlives failed writes and drops.
bool SimServer::Deliver(Session& s, const FrameAnswer& answer)
{
    if (answer.bytes.empty()) {
        return true;
    }
    // Converts milliseconds to microseconds, widened to 64 bits first so that a long delay cannot
    // overflow.
    if (answer.delayMs && !s.writer->Wait(uint64_t(answer.delayMs) * 1000)) {
        return !s.ownsFd;
    }
    // A drop point beyond the answer is cut to its length: 20 on an 8-byte answer sends all 8, and
    // the line still drops.
    size_t n = answer.dropAfter ? std::min(*answer.dropAfter, answer.bytes.size()) : answer.bytes.size();
    bool ok = s.writer->Write(s.fd, answer.bytes.data(), n);
    if (!answer.dropAfter) {
        return ok || !s.ownsFd;
    }
    // The line drops after n bytes: a socket closes, a modem loses its carrier, and a pty
    // falls silent for the rest of the request.
    if (s.modem) {
        Bytes carrier = s.modem->DropCall();
        s.writer->Write(s.fd, carrier);
    }
    // A fresh splitter also discards requests that were queued or partly received before the drop.
    s.splitter = RequestSplitter::Create(m_options.framing);
    return !s.ownsFd;
}

void SimServer::OnTimers(Session& s, uint64_t nowMs)
{
    if (m_options.framing == Framing::Rtu && s.splitter->HasPartial() &&
        nowMs >= s.lastInputMs + m_options.frameGapMs) {
        // Silence may release a frame with an unknown function, so the queue is processed right
        // after. It also empties the partial buffer; otherwise the expired gap would keep the poll
        // time-out at 0.
        s.splitter->OnSilence();
        ProcessFrames(s);
    }
    if (s.modem && s.modem->NextDeadline() && nowMs >= *s.modem->NextDeadline()) {
        Bytes toLine;
        Bytes toInstrument;
        s.modem->OnTimer(nowMs, toLine, toInstrument);
        if (!toLine.empty()) {
            s.writer->Write(s.fd, toLine);
        }
    }
}

} // namespace velsim
