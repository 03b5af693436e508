/*
 * Answers Modbus requests from libmodbus register tables on one background thread, over a
 * pseudo-terminal as RTU or ASCII, or over TCP on the loopback address. Each start method opens
 * its endpoint and then starts the matching loop, which polls for requests and for the stop event.
 * RTU and TCP requests go straight to Reply; ASCII frames are first turned into RTU requests, and
 * their answers come back through a pipe to be encoded again. m_lock covers the register tables
 * and the answering.
 */
#include "peers/LibmodbusPeer.h"

#include "Framing.h"

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// A constructor returns no error, so a failed table or event descriptor is noticed only by the
// start methods, which check both.
LibmodbusPeer::LibmodbusPeer(int slave) : m_slave(slave)
{
    m_mapping = modbus_mapping_new(0, 0, kRegisterCount, kRegisterCount);
    m_stop = eventfd(0, EFD_CLOEXEC);
}

LibmodbusPeer::~LibmodbusPeer()
{
    // The thread uses the tables and the stop event, so it must have ended before they are
    // released.
    Stop();
    if (m_mapping) {
        modbus_mapping_free(m_mapping);
    }
    if (m_stop >= 0) {
        close(m_stop);
    }
}

bool LibmodbusPeer::OpenPty(std::string& error)
{
    char name[256] = {};
    termios raw{};
    // Raw mode turns off echo and the translation of line ends, which would change the bytes of a
    // frame.
    cfmakeraw(&raw);
    // openpty also opens the client's end, and m_slaveFd keeps it open until Stop. On Linux the
    // master would otherwise see a hang-up when a client closes the port.
    if (!m_mapping || m_stop < 0 || openpty(&m_master, &m_slaveFd, name, &raw, nullptr) != 0) {
        error = "no pseudo-terminal or register tables";
        return false;
    }
    m_slavePath = name;
    // The context never opens a port: it works on the descriptor it is given.
    m_ctx = modbus_new_rtu(m_slavePath.c_str(), 19200, 'E', 8, 1);
    if (!m_ctx) {
        error = modbus_strerror(errno);
        return false;
    }
    modbus_set_slave(m_ctx, m_slave);
    return true;
}

bool LibmodbusPeer::StartRtu(std::string& error)
{
    if (!OpenPty(error)) {
        return false;
    }
    // libmodbus reads requests from the master end and writes its answers there too.
    modbus_set_socket(m_ctx, m_master);
    m_thread = std::thread([this] { ServeRtu(); });
    return true;
}

bool LibmodbusPeer::StartAscii(std::string& error)
{
    if (!OpenPty(error)) {
        return false;
    }
    // Non-blocking, because a broadcast puts no answer in the pipe and a blocking read would then
    // hold up the thread together with m_lock.
    if (pipe2(m_answerPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // libmodbus only writes here: its RTU answer goes into the pipe, and ServeAscii reads the
    // terminal itself.
    modbus_set_socket(m_ctx, m_answerPipe[1]);
    m_thread = std::thread([this] { ServeAscii(); });
    return true;
}

bool LibmodbusPeer::StartTcp(std::string& error)
{
    if (!m_mapping || m_stop < 0) {
        error = "no register tables";
        return false;
    }
    // Port 0 lets the system choose a free port, which getsockname then reports in network byte
    // order.
    m_ctx = modbus_new_tcp("127.0.0.1", 0);
    if (!m_ctx) {
        error = modbus_strerror(errno);
        return false;
    }
    m_listen = modbus_tcp_listen(m_ctx, 4);
    if (m_listen < 0) {
        error = modbus_strerror(errno);
        return false;
    }
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::strerror(errno);
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { ServeTcp(); });
    return true;
}

// Ends the thread before freeing the context and closing the descriptors it works on. A second
// call finds nothing left to do, since the context is null and the descriptors are -1.
void LibmodbusPeer::Stop()
{
    if (m_thread.joinable()) {
        const uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    if (m_ctx) {
        // modbus_close would restore and close a port it never opened.
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
    for (int* fd : {&m_master, &m_slaveFd, &m_listen, &m_answerPipe[0], &m_answerPipe[1]}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// n counts from 0 and must be below kRegisterCount. The lock keeps the change from falling into
// the middle of an answer.
void LibmodbusPeer::SetHolding(int n, uint16_t value)
{
    std::lock_guard guard(m_lock);
    m_mapping->tab_registers[n] = value;
}

uint16_t LibmodbusPeer::GetHolding(int n)
{
    std::lock_guard guard(m_lock);
    return m_mapping->tab_registers[n];
}

void LibmodbusPeer::SetInput(int n, uint16_t value)
{
    std::lock_guard guard(m_lock);
    m_mapping->tab_input_registers[n] = value;
}

void LibmodbusPeer::DelayAnswers(int firstMs, int laterMs)
{
    // Stored before the first delay, because Reply takes the first delay before it looks at this
    // one. An answer that sees the new first delay thus finds the new later delay in place.
    m_laterDelayMs = laterMs;
    m_firstDelayMs = firstMs;
}

void LibmodbusPeer::Reply(const uint8_t* query, int length)
{
    // The exchange hands out the first delay once. After DelayAnswers(500, 100) the answers wait
    // 500, 100, 100 ms and so on; with a first delay of 0 they wait 100 from the start.
    const int delayMs = m_firstDelayMs.exchange(0);
    const int waitMs = delayMs > 0 ? delayMs : m_laterDelayMs.load();
    if (waitMs > 0) {
        // Sleeps before taking the lock, so registers can still be set meanwhile and the delayed
        // answer shows the new values.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    }
    std::lock_guard guard(m_lock);
    // Counted before the answer leaves, so a client that has its answer always sees its request counted.
    ++m_requests;
    modbus_reply(m_ctx, query, length, m_mapping);
    // The pipe exists only in ASCII mode; in the other modes the answer has already gone to the
    // client.
    if (m_answerPipe[0] >= 0) {
        ForwardAsciiAnswer();
    }
    m_requested.notify_all();
}

void LibmodbusPeer::ReplyToAsciiFrame(const std::string& frame)
{
    velsim::Adu request;
    // Frames that do not decode, carry no function code or name another unit get no answer. Unit 0
    // is the broadcast address and is carried out.
    if (velsim::DecodeFrame(velsim::Framing::Ascii, velsim::Bytes(frame.begin(), frame.end()), request) !=
            velsim::DecodeStatus::Ok ||
        request.pdu.empty() || (request.unit != m_slave && request.unit != 0)) {
        return;
    }
    // libmodbus takes an RTU request: two bytes where its CRC would be, which the reply does not check.
    std::vector<uint8_t> bytes{request.unit};
    bytes.insert(bytes.end(), request.pdu.begin(), request.pdu.end());
    bytes.push_back(0);
    bytes.push_back(0);
    Reply(bytes.data(), static_cast<int>(bytes.size()));
}

void LibmodbusPeer::ForwardAsciiAnswer()
{
    uint8_t rtu[MODBUS_RTU_MAX_ADU_LENGTH];
    const ssize_t n = read(m_answerPipe[0], rtu, sizeof rtu);
    // A broadcast gets no answer; an RTU answer ends with its two CRC bytes.
    if (n < 4) {
        return;
    }
    velsim::Adu answer;
    // An RTU answer 07 03 02 00 05 and two CRC bytes has n = 7: the unit is 07 and the PDU 03 02
    // 00 05. EncodeFrame adds the ASCII framing.
    answer.unit = rtu[0];
    answer.pdu.assign(rtu + 1, rtu + n - 2);
    const velsim::Bytes frame = velsim::EncodeFrame(velsim::Framing::Ascii, answer);
    (void)!write(m_master, frame.data(), frame.size());
}

bool LibmodbusPeer::WaitForRequests(int n, int timeoutMs)
{
    std::unique_lock guard(m_lock);
    // n is a running total, not the number of new requests from this call on, so the wait ends at
    // once if it is already reached. False means the time ran out first.
    return m_requested.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [&] { return m_requests.load() >= n; });
}

void LibmodbusPeer::ServeRtu()
{
    for (;;) {
        pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_master, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Looked at before the line, so a stop wins over a request that is also waiting.
        if (fds[0].revents) {
            return;
        }
        if (fds[1].revents & POLLIN) {
            // A bad frame (CRC, cut short) is dropped by libmodbus; the server goes on.
            uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            const int length = modbus_receive(m_ctx, query);
            if (length > 0) {
                Reply(query, length);
            } else if (length < 0) {
                // Drops what is left of a bad frame, so the next one is read from its start. A
                // length of 0, a request for another unit, is passed over.
                modbus_flush(m_ctx);
            }
        }
    }
}

void LibmodbusPeer::ServeAscii()
{
    // One read may bring part of a frame or several at once, so the bytes collect here until a
    // line feed ends a frame.
    std::string pending;
    for (;;) {
        pollfd fds[2] = {{m_stop, POLLIN, 0}, {m_master, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents) {
            return;
        }
        if (!(fds[1].revents & POLLIN)) {
            continue;
        }
        // Only the bytes that came so far: requests sent while an answer waits stay queued in the pty.
        char bytes[256];
        const ssize_t n = read(m_master, bytes, sizeof bytes);
        if (n <= 0) {
            continue;
        }
        pending.append(bytes, static_cast<size_t>(n));
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            // Takes the last colon before the line feed, so a frame that was cut off and begun
            // again counts from its new start.
            const size_t start = pending.rfind(':', end);
            if (start != std::string::npos) {
                ReplyToAsciiFrame(pending.substr(start, end + 1 - start));
            }
            // Removes the line even when it had no colon, otherwise the loop would find the same
            // line feed for ever.
            pending.erase(0, end + 1);
        }
    }
}

void LibmodbusPeer::ServeTcp()
{
    std::vector<int> clients;
    for (;;) {
        // Built anew each round because clients come and go. Entries 0 and 1 are the stop event
        // and the listener, so clients start at 2; one accepted in this round is polled in the
        // next.
        std::vector<pollfd> fds{{m_stop, POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (int client : clients) {
            fds.push_back({client, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents) {
            break;
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client >= 0) {
                clients.push_back(client);
            }
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            // The clients share one context, so it must point at this client's socket before both
            // the read and the reply.
            modbus_set_socket(m_ctx, fds[i].fd);
            uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            const int length = modbus_receive(m_ctx, query);
            if (length > 0) {
                Reply(query, length);
            } else if (length < 0) {
                close(fds[i].fd);
                // Only the client list shrinks; fds keeps its entries, so the index of the running
                // loop stays right.
                std::erase(clients, fds[i].fd);
            }
        }
    }
    for (int client : clients) {
        close(client);
    }
    modbus_set_socket(m_ctx, -1);
}
