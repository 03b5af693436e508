/*
 * Runs one TCP connection with a background thread that connects, collects incoming bytes and
 * finally closes the socket, while the caller's thread sends and waits for answers. Open starts
 * the thread and blocks until it reports the connect result. Incoming bytes pass through
 * ReceiveStep into m_receive, in ASCII framing by way of m_staging and AsciiCheck, and Read takes
 * them from there. A drop is at first only marked, by whichever side meets it, and the thread then
 * closes the socket. Close shuts the socket down and joins the thread, after which Open may run
 * again.
 */
#include "transport/CIPCommImpl.h"

#include "platform/ThreadBody.h"

#include "foundation/ErrorTexts.h"
#include "foundation/ByteFormat.h"
#include "foundation/CStopWatch.h"
#include "foundation/ResultCodes.h"
#include "transport/IPAddress.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

namespace TWTools {

namespace {

constexpr uint32_t kReceiveBlock = 4096;
// Longest single wait inside Read, and so the longest a cancel request goes unseen while no bytes
// come.
constexpr uint32_t kReadPollMs = 100;
// How long the read thread keeps off the socket after the caller's last read: while a caller reads,
// its own reads take the answers, and an answer that woke the thread too would cost a wake-up each.
constexpr std::chrono::milliseconds kStandAside{50};

// True for digits and dots only, so "1.2.3" goes to the address parser and is never looked up as a
// host name. Empty text passes too; Open refuses it beforehand.
bool IsDottedNumber(const CWideString& text)
{
    for (char16_t c : text.View()) {
        if (c != u'.' && (c < u'0' || c > u'9')) {
            return false;
        }
    }
    return true;
}

// "%02X " per byte, a line break after every 80 bytes and after the last.
CWideString RawHex(const uint8_t* bytes, uint32_t n)
{
    std::u16string text;
    for (uint32_t i = 0; i < n; ++i) {
        text += FormatTextOf(u"%02X ", bytes[i]);
        if ((i + 1) % 80 == 0 || i + 1 == n) {
            text += u'\n';
        }
    }
    return CWideString(std::u16string_view(text));
}

} // namespace

CIPCommImpl::CIPCommImpl() : CTransportImplBase(kTag, u"CIPCommImpl"), m_connectResult(kFailure) {}

CIPCommImpl::~CIPCommImpl()
{
    // Joins the read thread; destroying a std::thread that is still joinable would end the
    // process.
    Close();
}

// A dropped connection counts as closed although the thread may not have closed the socket yet.
// Takes the socket lock, so it must not be called with that lock held.
bool CIPCommImpl::SocketOpen() const
{
    std::lock_guard lock(m_socketLock);
    return m_socket.IsOpen() && !m_dropped.load();
}

bool CIPCommImpl::IsOpen() const
{
    return SocketOpen();
}

bool CIPCommImpl::IsSameConnection(const CWideString& address, uint16_t port) const
{
    std::lock_guard lock(m_mainLock);
    return m_address.Compare(address) == 0 && m_port == port;
}

uint32_t CIPCommImpl::Open(const CWideString& address, uint16_t port, uint32_t openTimeoutMs)
{
    std::lock_guard lock(m_mainLock);
    Trace() << u"Opening IP connection - Address: " << address << u" Port: " << port << kTraceEnd;
    if (SocketOpen()) {
        Trace() << u"Socket already open" << kTraceEnd;
        return kIPOpenError;
    }
    if (m_readThread.joinable()) {
        if (m_threadRunning.load()) {
            Trace() << u"Read thread not dead" << kTraceEnd;
            return kIPOpenError;
        }
        // A connection that dropped left its ended thread behind.
        m_readThread.join();
    }
    if (address.IsEmpty()) {
        return kIPInvalidAddress;
    }
    ClearStatistics();
    m_address = address;
    m_port = port;
    m_addresses.RemoveAll();
    if (IsDottedNumber(address)) {
        uint8_t a = 0, b = 0, c = 0, d = 0;
        if (!ParseIPv4Address(address, a, b, c, d)) {
            Trace() << u"Unable to process input IP address" << kTraceEnd;
            return kIPInvalidAddress;
        }
        m_addresses.Add(a | (b << 8) | (c << 16) | (static_cast<uint32_t>(d) << 24));
    } else if (!IsHostNameText(address)) {
        Trace() << u"Invalid IP Address" << kTraceEnd;
        return kIPInvalidAddress;
    } else if (!ResolveHostName(address, m_addresses) || m_addresses.IsEmpty()) {
        Trace() << u"Unable to process resolve input Domain Name IP address" << kTraceEnd;
        return kIPNameNotResolved;
    }

    {
        std::lock_guard open(m_openLock);
        // Cleared before the thread starts; a flag left from an earlier open would end the wait
        // below at once with an old result.
        m_openDoneFlag = false;
    }
    {
        std::lock_guard idle(m_idleLock);
        // A drop or close leaves this set, and StandAside would then never wait, so the new thread
        // would spin whenever a Read holds the buffers.
        m_wakeReader = false;
    }
    try {
        // Set before the thread exists, so that the false a quickly failing thread stores at its
        // end is not overwritten.
        m_threadRunning.store(true);
        m_readThread = std::thread(&CIPCommImpl::ReadThread, this, openTimeoutMs);
    } catch (const std::system_error&) {
        m_threadRunning.store(false);
        Trace() << u"Failed to start the socket read thread" << kTraceEnd;
        return kIPOpenError;
    }
    uint32_t result = 0;
    {
        // The thread's connect ends within the open time-out, so this wait does too.
        std::unique_lock open(m_openLock);
        m_openDone.wait(open, [&] { return m_openDoneFlag; });
        result = m_connectResult;
    }
    // The top bit marks a failure code; other values count as connected.
    if (!(result & 0x80000000)) {
        Trace() << u"Connection successful" << kTraceEnd;
        return result;
    }
    Trace() << u"Connection failed: " << kTraceHex << result << kTraceEnd;
    // The caller may still ask why the connect failed.
    const uint32_t error = GetLastErrorCode();
    // Joins the thread and resets the last error to 0, hence the saved code. It takes the main
    // lock again on this same thread, so that lock has to be re-entrant.
    Close();
    SetLastError(error);
    return result;
}

// The thread's whole life: connect, report to Open, serve until the connection drops, close the
// socket. Exceptions are caught around both working steps, because one leaving a thread function
// ends the process.
void CIPCommImpl::ReadThread(uint32_t openTimeoutMs)
{
    Trace() << u"Socket read thread starting up" << kTraceEnd;
    // Stays in force if ConnectSocket throws, so Open is still woken and gets a failure.
    uint32_t connected = kUnexpectedFailure;
    std::string failure;
    if (!platform::RunCatching([&] { connected = ConnectSocket(openTimeoutMs); }, failure)) {
        ReportThreadFailure(failure);
    }
    {
        std::lock_guard open(m_openLock);
        m_connectResult = connected;
        m_openDoneFlag = true;
    }
    m_openDone.notify_all();
    if (connected == 0 && !platform::RunCatching([this] { ServeReads(); }, failure)) {
        ReportThreadFailure(failure);
    }
    {
        // Waits for a running Read to let go of the buffers, since that Read may be using the
        // socket.
        std::lock_guard buffers(m_bufferLock);
        CloseSocket();
    }
    Trace() << u"Socket read thread terminated" << kTraceEnd;
    // Comes last: once Open sees false, its join has next to nothing left to wait for.
    m_threadRunning.store(false);
}

// Building the trace text can itself throw, so that is swallowed here; the thread still has to
// report to Open and close the socket.
void CIPCommImpl::ReportThreadFailure(const std::string& failure) noexcept
{
    try {
        Trace() << u"Socket read thread - unexpected exception: " << CWideString::FromUtf8(failure) << kTraceEnd;
    } catch (...) {
    }
}

// Loops until a drop is marked, either here or by a Read, write or purge on the caller's thread,
// then records the cause and returns so that ReadThread closes the socket.
void CIPCommImpl::ServeReads()
{
    for (;;) {
        // Only this thread closes the socket while it runs, so it may wait on it without a lock.
        bool ready = false;
        const int error = m_socket.WaitReadable(-1, ready);
        std::unique_lock buffers(m_bufferLock, std::try_to_lock);
        if (!buffers.owns_lock()) {
            // A Read holds the buffers and takes its answer from the socket itself (or a write or purge
            // is under way). Queueing on the lock would cost that caller a wake-up of this thread when
            // it lets go; keeping off the socket while the caller goes on reading costs it nothing.
            StandAside();
            continue;
        }
        // A drop already marked keeps its first cause.
        if (error != 0 && !m_dropped.load()) {
            MarkDropped(error);
        }
        // What came before the close is still handed out.
        ReceiveAvailable();
        if (!m_dropped.load()) {
            continue;
        }
        const auto code = static_cast<uint32_t>(m_dropError);
        // A plain close by the peer stores 0 here, which also clears an older error.
        SetLastError(code);
        if (m_dropError != 0) {
            Trace() << u"Socket read thread - socket error: " << code << u"\n"
                    << GetSystemErrorText(m_dropError) << kTraceEnd;
        } else {
            Trace() << u"Socket read thread - socket dropped, last error: " << code << u"\n" << kTraceEnd;
        }
        return;
    }
}

// Reads block by block without waiting. With 5000 bytes pending, the first call takes 4096 and the
// second 904, which is less than a block and ends the loop.
void CIPCommImpl::ReceiveAvailable()
{
    uint8_t block[kReceiveBlock];
    while (m_socket.IsOpen() && !m_dropped.load()) {
        size_t got = 0;
        bool wouldBlock = false;
        const int error = m_socket.ReceiveNow(block, sizeof block, got, wouldBlock);
        // No bytes and no would-block means that the peer has closed its side.
        if (error != 0 || (got == 0 && !wouldBlock)) {
            MarkDropped(error);
            return;
        }
        if (got == 0) {
            return;
        }
        ReceiveStep(block, static_cast<uint32_t>(got));
        if (got < sizeof block) {
            return; // the socket held no more
        }
    }
}

void CIPCommImpl::ReceiveWithin(uint32_t timeoutMs)
{
    if (!m_socket.IsOpen() || m_dropped.load()) {
        return;
    }
    // The wait and the first bytes in one call; more than a block comes in the calls after it.
    uint8_t block[kReceiveBlock];
    size_t got = 0;
    bool timedOut = false;
    // The time-out is capped because the parameter is an int: 0xFFFFFFFF would otherwise turn into
    // -1.
    const int error = m_socket.ReceiveWithin(
        block, sizeof block, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF)), got, timedOut);
    if (error != 0 || (got == 0 && !timedOut)) {
        MarkDropped(error);
        return;
    }
    if (got > 0) {
        ReceiveStep(block, static_cast<uint32_t>(got));
        // A full block suggests that more is pending; the rest is fetched without another wait.
        if (got == sizeof block) {
            ReceiveAvailable();
        }
    }
}

// Called with the buffer lock held. The cause is stored before the flag, so whoever sees the flag
// finds the matching cause.
void CIPCommImpl::MarkDropped(int error)
{
    m_dropError = error;
    m_dropped.store(true);
    WakeReadThread();
}

void CIPCommImpl::WakeReadThread()
{
    {
        // Changing the flag under the lock keeps the wake-up from falling between the waiter's
        // test and its sleep.
        std::lock_guard idle(m_idleLock);
        m_wakeReader = true;
    }
    m_idle.notify_all();
}

void CIPCommImpl::StandAside()
{
    std::unique_lock idle(m_idleLock);
    // Starting one below the count makes the first test succeed, so there is at least one wait
    // unless a wake is set. With 7 reads done, seen goes from 6 to 7 and the thread waits 50 ms;
    // if the count is then still 7 and no Read runs, it leaves, but at 8 it waits again. A count
    // of 0 wraps around and still differs.
    for (uint64_t seen = m_readsDone.load() - 1;
         !m_wakeReader && (m_reading.load() || seen != m_readsDone.load());) {
        seen = m_readsDone.load();
        m_idle.wait_for(idle, kStandAside, [this] { return m_wakeReader; });
    }
}

void CIPCommImpl::DiscardReceived()
{
    // Bytes the socket holds that the read thread, standing aside, has not taken go too.
    ReceiveAvailable();
    EmptyBuffers();
}

// Runs on the read thread while Open waits. The socket is built up in a local variable and moved
// into m_socket only once connected, so each early return leaves the member untouched and the
// local one to its destructor.
uint32_t CIPCommImpl::ConnectSocket(uint32_t openTimeoutMs)
{
    Trace() << u"Opening the socket connection" << kTraceEnd;
    if (SocketOpen()) {
        return kIPSocketExists;
    }
    // Connected outside the socket lock, so that IsOpen does not wait for a slow connect.
    platform::TcpSocket socket;
    int error = socket.Create();
    if (error != 0) {
        SetLastError(static_cast<uint32_t>(error));
        Trace() << u"Failed to create socket, LE: " << static_cast<uint32_t>(error) << kTraceEnd;
        return kIPCreateSocketError;
    }
    error = socket.BindAny();
    if (error != 0) {
        SetLastError(static_cast<uint32_t>(error));
        Trace() << u"Failed to bind socket, LE: " << static_cast<uint32_t>(error) << kTraceEnd;
        return kIPBindError;
    }
    if (m_addresses.IsEmpty()) {
        return kIPInvalidAddress;
    }
    // Only the first resolved address is tried.
    error = socket.Connect(m_addresses[0], m_port, openTimeoutMs);
    if (error != 0) {
        SetLastError(static_cast<uint32_t>(error));
        Trace() << u"Failed to connect socket, LE: " << static_cast<uint32_t>(error) << kTraceEnd;
        return kIPConnectError;
    }
    // A failure here is recorded as the last error but does not fail the connect.
    error = socket.SetNoDelay();
    if (error != 0) {
        SetLastError(static_cast<uint32_t>(error));
    }
    {
        std::lock_guard lock(m_socketLock);
        if (m_socket.IsOpen()) {
            return kIPSocketExists;
        }
        // The old drop state is cleared under the same lock that publishes the socket, so
        // SocketOpen cannot pair the new socket with an old drop.
        m_dropped.store(false);
        m_dropError = 0;
        m_socket = std::move(socket);
    }
    {
        // Bytes left from an earlier connection must not pass for an answer on this one. The
        // socket lock was released first because the buffer lock comes before it in the lock
        // order.
        std::lock_guard buffers(m_bufferLock);
        EmptyBuffers();
    }
    ClearStatistic(1);
    ClearStatistic(2);
    Trace() << u"Socket connection open" << kTraceEnd;
    return 0;
}

// ReadThread calls this with the buffer lock held; taking the socket lock inside follows the lock
// order.
void CIPCommImpl::CloseSocket()
{
    {
        std::lock_guard lock(m_socketLock);
        if (m_socket.IsOpen()) {
            Trace() << u"IP: " << m_address << u" - Closing socket connection" << kTraceEnd;
            m_socket.Close();
        }
    }
    Trace() << u"IP: " << m_address << u" - socket connection closed " << kTraceEnd;
}

void CIPCommImpl::ReceiveStep(const uint8_t* bytes, uint32_t n)
{
    if (TraceOn()) {
        Trace() << u"Received raw data from socket (" << n << u" bytes):\n" << RawHex(bytes, n) << kTraceEnd;
    }
    // Counts the bytes as they came, before any framing; MoveExpanded counts what is stored from
    // them.
    AddStatistic(1, n);
    if (m_framingMode.load() != kFramingAscii) {
        m_receive.Append(bytes, n);
    } else {
        m_staging.Append(bytes, n);
        if (AsciiCheck() && TraceOn()) {
            Trace() << u"Post Append - receive buffer contents (" << m_receive.GetLength() << u" bytes):\n"
                    << FormatHexBytes(m_receive) << kTraceEnd;
        }
    }
}

// A byte with the high bit set loses that bit and becomes two hex digits: 0x8A is stored as the
// characters "0A" and counts as 2. Other bytes are copied and count as 1.
void CIPCommImpl::MoveExpanded(const uint8_t* bytes, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        if (bytes[i] & 0x80) {
            const std::string hex = FormatNarrowTextOf("%02X", bytes[i] & 0x7F);
            m_receive.Append(reinterpret_cast<const uint8_t*>(hex.data()), 2);
            AddStatistic(2, 2);
        } else {
            m_receive.Append(bytes + i, 1);
            AddStatistic(2, 1);
        }
    }
}

// Cuts the staged bytes at each line feed and moves the well-formed messages to m_receive. In
// "x:01" CR LF the line feed is at 5 and the colon at 1, so 5 bytes move and 6 are dropped from
// staging. Returns whether anything moved.
bool CIPCommImpl::AsciiCheck()
{
    // Every complete message moves, in order: a burst may carry more than one.
    bool moved = false;
    for (;;) {
        const uint8_t* data = m_staging.GetData();
        const uint32_t length = m_staging.GetLength();
        // The shortest message, a colon with CR LF, has 3 bytes.
        if (length < 3) {
            break;
        }
        const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(data, '\n', length));
        if (!lf) {
            break;
        }
        const auto lineFeed = static_cast<uint32_t>(lf - data);
        // The message starts at the last ":" before its line feed.
        int64_t colon = -1;
        // Searching backwards skips a message that was broken off: of ":01:02" CR LF only ":02" CR
        // LF is passed on.
        for (int64_t i = lineFeed; i-- > 0;) {
            if (data[i] == ':') {
                colon = i;
                break;
            }
        }
        // The CR has to stand directly before the line feed and after the colon. A line without a
        // colon is dropped without a trace entry.
        if (colon >= 0 && lineFeed >= 1 && lineFeed - 1 > colon && data[lineFeed - 1] == '\r') {
            MoveExpanded(data + colon, lineFeed - static_cast<uint32_t>(colon) + 1);
            moved = true;
        } else if (colon >= 0) {
            if (TraceOn()) {
                Trace() << u"Corrupt ASCII message buffer, the <CR> does not occur before the <LF> - purging "
                           u"it...\n"
                        << u"ASCII buffer contents (" << m_staging.GetLength() << u" bytes):\n"
                        << FormatHexBytes(m_staging) << kTraceEnd;
            }
        }
        // Done for good and bad lines alike, so each round shortens the staging buffer and the
        // loop ends. The data pointer is fetched anew in the next round.
        m_staging.DropFront(lineFeed + 1);
    }
    // What remains here has no line feed or is under 3 bytes; the limit keeps a peer that never
    // ends a line from growing the buffer without bound.
    if (m_staging.GetLength() > kMaxStagingBytes) {
        Trace() << u"ASCII message without end, discarding " << m_staging.GetLength() << u" bytes"
                << kTraceEnd;
        m_staging.Clear();
    }
    return moved;
}

void CIPCommImpl::EmptyBuffers()
{
    m_receive.Clear();
    m_staging.Clear();
}

// Appends up to n bytes, fewer if fewer are there, so Read can collect an answer over several
// rounds.
bool CIPCommImpl::TakeBytes(CByteBuffer& out, uint32_t n)
{
    const uint32_t k = std::min(n, m_receive.GetLength());
    if (k == 0) {
        return false;
    }
    out.Append(m_receive.GetData(), k);
    m_receive.DropFront(k);
    Trace() << u"Extracted " << k << u" bytes from the read buffer. Buffer Length: " << m_receive.GetLength()
            << u" bytes" << kTraceEnd;
    return true;
}

// Takes one message whatever its length; the count given to Read plays no part. From "01:05" CR LF
// the first 2 bytes are dropped and the 5 from the colon on are returned. Without a CR LF the
// message stays buffered and the result is false.
bool CIPCommImpl::TakeAsciiMessage(CByteBuffer& out)
{
    const uint8_t* data = m_receive.GetData();
    uint32_t skip = 0;
    while (skip < m_receive.GetLength() && data[skip] != ':') {
        ++skip;
    }
    m_receive.DropFront(skip);
    data = m_receive.GetData();
    const uint32_t length = m_receive.GetLength();
    if (length < 3) {
        return false;
    }
    for (uint32_t i = 1; i + 1 < length; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n') {
            out.Assign(data, i + 2);
            m_receive.DropFront(i + 2);
            Trace() << u"Extracted Modbus ASCII Msg: " << out.GetLength()
                    << u" bytes from the read buffer. Remaining Buffer Length: " << m_receive.GetLength()
                    << u" bytes" << kTraceEnd;
            return true;
        }
    }
    return false;
}

CWideString CIPCommImpl::Render(const CByteBuffer& bytes) const
{
    return m_framingMode.load() == kFramingAscii ? FormatPrintableBytes(bytes) : FormatHexBytes(bytes);
}

// Takes from the buffer, then waits on the socket, in turns until the answer is complete, time
// runs out, the caller cancels or the connection is closed. Except in the ASCII case, bytes
// collected before such an ending stay in out.
uint32_t CIPCommImpl::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    out.Clear();
    std::lock_guard lock(m_mainLock);
    // New bytes may arrive from now on, so the next Write has to look at the socket again.
    m_purged = false;
    Trace() << u"IPComm - IP: " << m_address << u" - starting port read - Bytes: " << count
            << u" Total TO(ms): " << timeoutMs << kTraceEnd;
    bool pending = false;
    {
        std::lock_guard buffers(m_bufferLock);
        pending = !m_receive.IsEmpty();
    }
    // A reply that arrived before the peer closed is still handed out.
    if (!SocketOpen() && !pending) {
        Trace() << u"Socket Closed" << kTraceEnd;
        return kIPConnectionClosed;
    }
    if (count == 0) {
        return 0;
    }
    // Set before the buffer lock is taken, so a read thread that fails to get the lock finds a
    // Read under way and keeps standing aside.
    m_reading.store(true);
    const bool ascii = m_framingMode.load() == kFramingAscii;
    CStopWatch watch;
    watch.Start();
    uint32_t result = 0;
    // Held throughout, also while waiting on the socket: the read thread then cannot close it.
    std::unique_lock buffers(m_bufferLock);
    for (;;) {
        // Looked at before taking: bytes that came before the close are still taken below.
        const bool closed = !SocketOpen();
        bool complete = false;
        if (ascii) {
            complete = TakeAsciiMessage(out);
        } else {
            TakeBytes(out, count - out.GetLength());
            complete = out.GetLength() >= count;
        }
        // Tested first, so a complete answer is returned even if the time is up, a cancel is
        // pending or the connection has closed.
        if (complete) {
            break;
        }
        const uint32_t elapsed = watch.GetElapsedMs();
        if (elapsed > timeoutMs) {
            result = kIPReadTimeout;
            break;
        }
        if (cancel && cancel->IsCancelled()) {
            result = kIPReadCancelled;
            break;
        }
        if (closed) {
            result = kIPConnectionClosed;
            break;
        }
        // Woken by the bytes themselves; the cancel word is looked at again at least this often.
        ReceiveWithin(std::min(kReadPollMs, timeoutMs - elapsed + 1));
    }
    buffers.unlock();
    // Raised before m_reading is cleared: StandAside tests the two in the opposite order, so it
    // cannot miss a Read that is just ending.
    ++m_readsDone;
    m_reading.store(false);
    if (TraceOn()) {
        if (result == kIPReadCancelled) {
            Trace() << u"Read cancelled. Total Bytes In: " << out.GetLength() << u"\n"
                    << Render(out) << kTraceEnd;
        } else if (result == kIPReadTimeout) {
            Trace() << u"Read timeout. Total Bytes In: " << out.GetLength() << u"\n"
                    << Render(out) << kTraceEnd;
        } else if (result == kIPConnectionClosed) {
            Trace() << u"Socket Closed. Total Bytes In: " << out.GetLength() << u"\n"
                    << Render(out) << kTraceEnd;
        } else {
            uint32_t sent = 0, raw = 0, expanded = 0;
            GetStatistics(sent, raw, expanded);
            // Growth of the stored bytes over the raw ones since connecting: 100 raw and 150
            // stored give 50. The test for 0 avoids a division by zero.
            const double compression =
                raw == 0 ? 0.0 : (static_cast<double>(expanded) - static_cast<double>(raw)) * 100.0 / raw;
            Trace() << CWideString(FormatTextOf(u"Read complete - running compression: %g", compression))
                    << u"%. Total Bytes In Response: " << out.GetLength() << u"\n"
                    << Render(out) << kTraceEnd;
        }
    }
    return result;
}

// Throws away unread input before sending, so what a following Read gets came in after that point.
uint32_t CIPCommImpl::Write(const CByteBuffer& bytes)
{
    std::lock_guard lock(m_mainLock);
    const uint32_t n = bytes.GetLength();
    if (TraceOn()) {
        Trace() << u"IPComm - IP: " << m_address << u" - starting write - " << n << u" bytes:\n"
                << Render(bytes) << kTraceEnd;
    }
    {
        std::lock_guard buffers(m_bufferLock);
        // A purge just before looked at the socket already.
        if (std::exchange(m_purged, false)) {
            EmptyBuffers();
        } else {
            DiscardReceived();
        }
    }
    // Reconnecting is never switched on: a dropped connection is reported to the caller.
    if (!SocketOpen()) {
        Trace() << u"Connection has been dropped, unable to reconnect" << kTraceEnd;
        return kIPConnectionClosed;
    }
    if (n == 0) {
        return 0;
    }
    size_t sent = 0;
    int error = 0;
    {
        std::lock_guard socket(m_socketLock);
        // The socket may have been closed since the check above; EPIPE then makes it an ordinary
        // write error.
        error = m_socket.IsOpen() ? m_socket.Send(bytes.GetData(), n, sent) : EPIPE;
    }
    if (error != 0) {
        SetLastError(static_cast<uint32_t>(error));
        Trace() << u"Socket error: " << static_cast<uint32_t>(error) << kTraceEnd;
        return kIPWriteError;
    }
    // A partial send is reported as a failure and adds nothing to the sent count.
    if (sent < n) {
        Trace() << u"Incomplete write, bytes sent: " << static_cast<uint32_t>(sent) << kTraceEnd;
        return kIPWriteLengthError;
    }
    AddStatistic(0, n);
    Trace() << u"Write complete" << kTraceEnd;
    return 0;
}

uint32_t CIPCommImpl::Close()
{
    {
        // Shutting down wakes the read thread and a Read waiting on the socket; the thread closes it. It
        // comes before the main lock, which a read waiting for an answer holds: that read then ends as closed
        // instead of holding up the close until its time-out.
        std::lock_guard socket(m_socketLock);
        m_socket.Shutdown();
    }
    WakeReadThread();
    std::lock_guard lock(m_mainLock);
    Trace() << u"IPComm - IP: " << m_address << u" - closing connection" << kTraceEnd;
    if (m_readThread.joinable()) {
        // Safe to wait for while holding the main lock, because the read thread never takes that
        // lock.
        m_readThread.join();
    }
    {
        std::lock_guard socket(m_socketLock);
        // Covers the case that no thread was there to close the socket.
        m_socket.Close();
    }
    {
        std::lock_guard buffers(m_bufferLock);
        Trace() << u" Purging Read buffer" << kTraceEnd;
        EmptyBuffers();
    }
    SetLastError(0);
    {
        std::lock_guard open(m_openLock);
        m_connectResult = kIPConnectionClosed;
    }
    Trace() << u"IP Connection closed" << kTraceEnd;
    return 0;
}

uint32_t CIPCommImpl::PurgeInput()
{
    std::lock_guard lock(m_mainLock);
    std::lock_guard buffers(m_bufferLock);
    DiscardReceived();
    // Spares a Write that follows directly a second look at the socket.
    m_purged = true;
    return 0;
}

// Holding both locks means the mode cannot change during a Read or in the middle of a receive
// step. Bytes already buffered stay as they are.
uint32_t CIPCommImpl::SetFramingMode(uint16_t mode)
{
    if (mode > 2) {
        return kFailure;
    }
    std::lock_guard lock(m_mainLock);
    std::lock_guard buffers(m_bufferLock);
    m_framingMode.store(mode);
    return 0;
}

CWideString CIPCommImpl::GetLastErrorText() const
{
    return GetSystemErrorText(static_cast<int>(GetLastErrorCode()));
}

CWideString CIPCommImpl::GetName() const
{
    std::lock_guard lock(m_mainLock);
    return CWideString(FormatTextOf(u"%s-%u", m_address.IsNull() ? u"" : m_address.GetBuffer(), m_port));
}

} // namespace TWTools
