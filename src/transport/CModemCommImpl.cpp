/*
 * Runs one modem call on two background threads and lets callers exchange bytes with it through
 * blocking calls. Open starts the write thread, which dials, starts the read thread, reports the
 * outcome and then serves writes; Write fills a one-place slot and waits for its id to be reported
 * done. Received bytes pass through AddReceived into the buffer that Read takes from. A dropped
 * line, a thread failure and Close all lead to ClosePort, after which the write thread cleans up.
 * That thread must not take the main lock, since Open and Close wait for it while holding it.
 */
#include "transport/CModemCommImpl.h"

#include "platform/ThreadBody.h"

#include "foundation/ErrorTexts.h"
#include "foundation/ByteFormat.h"
#include "foundation/CStopWatch.h"
#include "foundation/ResultCodes.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

namespace TWTools {

namespace {

constexpr uint32_t kModemReadPollMs = 100;
constexpr uint32_t kModemReceiveBlock = 4096;

// The names are indexed by the enum's numeric value, so their order has to match CallState; values
// from 7 up give "Unknown" instead of reading past the array.
const char16_t* StateName(platform::CallState state)
{
    static constexpr const char16_t* kNames[] = {u"Idle",     u"Connecting...", u"Connected", u"Disconnected",
                                                 u"Offering", u"Hold",          u"Queued"};
    const auto index = static_cast<uint32_t>(state);
    return index < 7 ? kNames[index] : u"Unknown";
}

} // namespace

CModemCommImpl::CModemCommImpl() : CTransportImplBase(kTag, u"CModemCommImpl"), m_openResult(kModemIdle)
{
    m_readBuffer.SetSize(4096);
}

// A std::thread destroyed while joinable terminates the program, and both threads use this object,
// so the call is ended and its threads joined first.
CModemCommImpl::~CModemCommImpl()
{
    Close();
}

CTraceStream& CModemCommImpl::TraceModem(uint32_t level)
{
    return Trace(level) << u"Modem: " << m_modemName;
}

// Takes the state lock, which is not recursive: code that holds it, such as the wait conditions,
// has to read m_portOpen directly.
bool CModemCommImpl::PortOpen() const
{
    std::lock_guard lock(m_stateLock);
    return m_portOpen;
}

bool CModemCommImpl::IsOpen() const
{
    return PortOpen();
}

bool CModemCommImpl::IsSameNumber(const CWideString& phoneNumber) const
{
    std::lock_guard lock(m_mainLock);
    return m_phoneNumber.Compare(phoneNumber) == 0;
}

uint32_t CModemCommImpl::Open(const CWideString& phoneNumber, const CWideString& modemName,
                              uint32_t openTimeoutMs)
{
    if (phoneNumber.IsEmpty()) {
        return kModemInvalidPhoneNumber;
    }
    if (modemName.IsEmpty()) {
        return kModemInvalidModem;
    }
    std::lock_guard lock(m_mainLock);
    Trace() << u"Modem open - phone: " << phoneNumber << u" modem: " << modemName << kTraceEnd;
    SetLastError(0);
    ClearStatistics();
    // Joinable means not yet joined, not still running: even a finished thread has to be joined
    // before m_writeThread can be assigned again.
    if (m_writeThread.joinable()) {
        if (PortOpen()) {
            Trace() << u"Modem open - already open: " << phoneNumber << u" modem: " << modemName << kTraceEnd;
            return 0;
        }
        // A call that dropped left its ending write thread behind; place a new one.
        m_writeThread.join();
    }
    m_phoneNumber = phoneNumber;
    m_modemName = modemName;
    m_openTimeoutMs = openTimeoutMs;
    {
        std::lock_guard state(m_stateLock);
        m_openDone = false;
        m_openResult = kModemIdle;
        m_portOpen = false;
        m_pendingWrite.reset();
        m_ioBusy = false;
    }
    // The previous call's ClosePort signalled this event; left signalled, it would cancel the new
    // call's line reads and writes.
    m_wake.Reset();
    try {
        m_writeThreadRunning = true;
        m_writeThread = std::thread(&CModemCommImpl::WriteThread, this);
    } catch (const std::system_error&) {
        m_writeThreadRunning = false;
        return kModemWriteThreadFailure;
    }
    uint32_t result = 0;
    {
        // The call set-up ends within the open time-out (plus the modem's hang-up).
        std::unique_lock state(m_stateLock);
        m_changed.wait(state, [&] { return m_openDone; });
        result = m_openResult;
    }
    // The high bit marks a failure. Close joins the write thread but also sets the last error to
    // 0, so the error is saved and put back for the caller. Close takes the main lock again on
    // this thread, which relies on that lock being recursive.
    if (result & 0x80000000) {
        const uint32_t error = GetLastErrorCode();
        Close();
        SetLastError(error);
    }
    Trace() << u"Modem open - result: " << kTraceHex << result << kTraceEnd;
    return result;
}

void CModemCommImpl::WriteThread()
{
    // Stays in force if SetUpCall throws, so Open gets a result instead of waiting for m_openDone
    // forever.
    uint32_t result = kUnexpectedFailure;
    std::string failure;
    if (!platform::RunCatching([&] { result = SetUpCall(); }, failure)) {
        ReportThreadFailure(u"write thread", failure);
    }
    // Comes before Open is released, so a successful Open means that the read thread exists; if it
    // cannot be started, the connected call is reported as failed and hung up below.
    if (result == 0) {
        try {
            m_readThread = std::thread(&CModemCommImpl::ReadThread, this);
        } catch (const std::system_error&) {
            result = kModemReadThreadFailure;
            TraceModem() << u" - write thread failed to create read thread" << kTraceEnd;
        }
    }
    {
        std::lock_guard state(m_stateLock);
        m_openResult = result;
        m_openDone = true;
    }
    m_changed.notify_all();
    TraceModem() << u" - write thread released open thread" << kTraceEnd;
    if (!(result & 0x80000000) && !platform::RunCatching([&] { ServeWrites(); }, failure)) {
        ReportThreadFailure(u"write thread", failure);
    }
    ShutDownCall();
    TraceModem() << u" - write thread dead." << kTraceEnd;
    m_writeThreadRunning = false;
}

uint32_t CModemCommImpl::SetUpCall()
{
    if (m_phoneNumber.IsEmpty()) {
        return kModemInvalidPhoneNumber;
    }
    if (m_modemName.IsEmpty()) {
        return kModemInvalidModem;
    }
    {
        std::lock_guard state(m_stateLock);
        m_readBuffer.Clear();
    }
    const std::string number = m_phoneNumber.ToUtf8();
    // The number becomes part of a modem command: only a dial string may pass.
    if (!platform::IsDialString(number)) {
        TraceModem() << u" - invalid phone number: " << m_phoneNumber << kTraceEnd;
        return kModemInvalidPhoneNumber;
    }
    platform::ModemDefinition modem;
    if (!platform::FindModem(m_modemName.ToUtf8(), modem)) {
        TraceModem() << u" - failed to find modem address - EC:" << kTraceHex << kModemNotFound << kTraceEnd;
        return kModemNotFound;
    }
    // OnCallEvent opens the port when the Connected state arrives; without that, ServeWrites and
    // ServeReads would end at once.
    const platform::DialResult dialled = m_call.Dial(
        modem, number, m_openTimeoutMs,
        [this](platform::CallState state, platform::CallCause cause) { OnCallEvent(state, cause); });
    switch (dialled.outcome) {
    case platform::DialOutcome::Connected: {
        // Stored before the read thread exists, so these bytes stay ahead of everything that
        // thread receives.
        const std::string early = m_call.TakeEarlyData();
        AddReceived(reinterpret_cast<const uint8_t*>(early.data()), early.size());
        TraceModem() << u" - call connected: " << CWideString::FromUtf8(dialled.response) << kTraceEnd;
        return 0;
    }
    case platform::DialOutcome::InvalidNumber:
        TraceModem() << u" - invalid phone number: " << m_phoneNumber << kTraceEnd;
        return kModemInvalidPhoneNumber;
    case platform::DialOutcome::OpenFailed:
        SetLastError(static_cast<uint32_t>(dialled.error));
        TraceModem() << u" - failed to open the modem line - EC:" << static_cast<uint32_t>(dialled.error)
                     << kTraceEnd;
        return kModemOpenFailure;
    case platform::DialOutcome::NotResponding:
        TraceModem() << u" - modem not in service" << kTraceEnd;
        return kModemNotInService;
    default:
        TraceModem() << u" - failed to connect to phone number - EC:" << kTraceHex << kModemConnectFailure
                     << u" (" << CWideString::FromUtf8(dialled.response) << u")" << kTraceEnd;
        return kModemConnectFailure;
    }
}

// If Idle or Disconnected comes before a connection, ClosePort finds the port closed and does
// nothing, so the wake event stays unsignalled.
void CModemCommImpl::OnCallEvent(platform::CallState state, platform::CallCause)
{
    TraceModem() << u" call state change: " << StateName(state) << kTraceEnd;
    {
        std::lock_guard lock(m_stateLock);
        m_callState = static_cast<uint32_t>(state);
        if (state == platform::CallState::Connected) {
            m_portOpen = true;
        }
    }
    if (state == platform::CallState::Disconnected || state == platform::CallState::Idle) {
        TraceModem() << u" disconnect event" << kTraceEnd;
        ClosePort();
    }
}

void CModemCommImpl::ClosePort()
{
    {
        std::lock_guard lock(m_stateLock);
        // Several threads can get here for one disconnect: the first to clear the flag signals,
        // later ones return. The flag is cleared before the signal so that woken threads see a
        // closed port; ServeReads would otherwise loop on cancelled reads.
        if (!m_portOpen) {
            return;
        }
        m_portOpen = false;
    }
    // Wakes the read thread's wait on the line, a write in progress and every waiting caller.
    m_wake.Signal();
    m_changed.notify_all();
    TraceModem() << u" port closed" << kTraceEnd;
}

void CModemCommImpl::ServeWrites()
{
    for (;;) {
        WriteRequest request;
        {
            std::unique_lock lock(m_stateLock);
            // A closed port wins over a pending request, which then stays unsent while its Write
            // returns kModemPortClosed.
            m_changed.wait(lock, [&] { return m_pendingWrite.has_value() || !m_portOpen; });
            if (!m_portOpen) {
                return;
            }
            // Taken out of the hand-over slot: the next Write cannot overwrite or lose these bytes.
            request = std::move(*m_pendingWrite);
            m_pendingWrite.reset();
        }
        SetLastError(0);
        size_t written = 0;
        const int error =
            m_call.Line().Write(request.bytes.GetData(), request.bytes.GetLength(), -1, written, m_wake.Fd());
        // Counted before the error test, so bytes that went out ahead of a failure or a
        // cancellation are included.
        AddStatistic(0, static_cast<uint32_t>(written));
        uint32_t result = 0;
        if (error == ECANCELED) {
            result = kModemPortClosed;
        } else if (error != 0) {
            SetLastError(static_cast<uint32_t>(error));
            result = kModemWriteError;
        }
        {
            std::lock_guard lock(m_stateLock);
            m_doneWriteId = request.id;
            m_doneWriteResult = result;
        }
        // One condition serves callers and this loop with different predicates, so all waiters are
        // woken; notify_one could pick one that cannot go on.
        m_changed.notify_all();
    }
}

// After an exception, closing the port gets the write thread out of ServeWrites to clean up.
// ShutDownCall cannot run here, since it would join the very thread it runs on.
void CModemCommImpl::ReadThread()
{
    std::string failure;
    if (!platform::RunCatching([this] { ServeReads(); }, failure)) {
        ReportThreadFailure(u"read thread", failure);
        ClosePort();
    }
    Trace() << u"Modem - read thread dead" << kTraceEnd;
}

// An exception leaving this noexcept method would end the program, so a failure of the tracing
// itself is swallowed.
void CModemCommImpl::ReportThreadFailure(const char16_t* thread, const std::string& failure) noexcept
{
    try {
        TraceModem() << u" - " << thread << u" - unexpected exception: " << CWideString::FromUtf8(failure)
                     << kTraceEnd;
    } catch (...) {
    }
}

void CModemCommImpl::ServeReads()
{
    uint8_t block[kModemReceiveBlock];
    while (PortOpen()) {
        size_t got = 0;
        const int error = m_call.Line().Read(block, sizeof block, -1, got, m_wake.Fd());
        if (error == ECANCELED) {
            continue;
        }
        if (error != 0) {
            // The line is gone: nothing more can come, so the port is closed for the callers.
            SetLastError(static_cast<uint32_t>(error));
            TraceModem() << u" - read failed - EC:" << static_cast<uint32_t>(error) << kTraceEnd;
            ClosePort();
            break;
        }
        AddReceived(block, got);
    }
}

// Closing the port first wakes a read blocked on the line; without that the join could wait
// forever. After a failed dial there is no read thread to join and only the hang-up remains.
void CModemCommImpl::ShutDownCall()
{
    ClosePort();
    if (m_readThread.joinable()) {
        m_readThread.join();
    }
    // Only now is nobody using the line: the call hangs up and the line closes.
    m_call.HangUp();
}

void CModemCommImpl::AddReceived(const uint8_t* bytes, size_t n)
{
    if (n == 0) {
        return;
    }
    CWideString rendering;
    {
        std::lock_guard lock(m_stateLock);
        AddStatistic(1, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; ++i) {
            // For example, 0xC1 loses its high bit, giving 0x41, and is stored as the two
            // characters "41": 1 byte received, 2 put into the buffer. 0x3A is stored unchanged as
            // ':'.
            if (bytes[i] & 0x80) {
                const std::string hex = FormatNarrowTextOf("%02X", bytes[i] & 0x7F);
                m_readBuffer.Append(reinterpret_cast<const uint8_t*>(hex.data()), 2);
                AddStatistic(2, 2);
            } else {
                m_readBuffer.Append(bytes + i, 1);
                AddStatistic(2, 1);
            }
        }
        ++m_dataSequence;
        if (TraceOn()) {
            rendering = FormatPrintableBytes(m_readBuffer);
        }
    }
    m_changed.notify_all();
    if (TraceOn()) {
        TraceModem() << u" Received " << static_cast<uint32_t>(n) << u" new bytes:\n"
                     << rendering << kTraceEnd;
    }
}

// A flag with a condition instead of a mutex puts a limit on the wait for a running Read or Write.
// After true, each return path has to call ReleaseIo, or later calls time out here.
bool CModemCommImpl::AcquireIo(uint32_t timeoutMs)
{
    std::unique_lock lock(m_stateLock);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_ioBusy; })) {
        return false;
    }
    m_ioBusy = true;
    return true;
}

void CModemCommImpl::ReleaseIo()
{
    {
        std::lock_guard lock(m_stateLock);
        m_ioBusy = false;
    }
    m_changed.notify_all();
}

uint32_t CModemCommImpl::Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs)
{
    if (!PortOpen()) {
        return kModemPortClosed;
    }
    const uint32_t n = bytes.GetLength();
    // The limit applies first to getting the line and then to the write, so a call can take about
    // twice as long. The default for 480 bytes is 100 + 480 / 240 = 102 ms; below 240 bytes the
    // division gives 0.
    const uint32_t timeout = writeTimeoutMs != 0 ? writeTimeoutMs : 100 + n / 240;
    if (TraceOn()) {
        TraceModem() << u" Starting write\n" << FormatPrintableBytes(bytes) << kTraceEnd;
    }
    if (n == 0) {
        return 0;
    }
    if (!AcquireIo(timeout)) {
        return kModemQueueWaitError;
    }
    if (!PortOpen()) {
        Trace() << u"Modem write terminated - port closed" << kTraceEnd;
        ReleaseIo();
        return kModemPortClosed;
    }
    uint64_t id = 0;
    {
        std::lock_guard lock(m_stateLock);
        // What waits unread belongs to an earlier exchange; the reply to this write must not be lost.
        m_readBuffer.Clear();
        // Ids only grow, and Open does not reset them. If write 5 times out while being sent, its
        // late completion sets m_doneWriteId to 5, which does not end the wait of write 6.
        id = ++m_nextWriteId;
        m_pendingWrite = WriteRequest{id, bytes};
    }
    m_changed.notify_all();
    uint32_t result = 0;
    {
        std::unique_lock lock(m_stateLock);
        m_changed.wait_for(lock, std::chrono::milliseconds(timeout),
                           [&] { return m_doneWriteId >= id || !m_portOpen; });
        if (m_doneWriteId >= id) {
            result = m_doneWriteResult;
        } else if (!m_portOpen) {
            result = kModemPortClosed;
        } else {
            result = kModemWriteTimeout;
            // Not started yet: withdrawn, so it cannot go out in the middle of a later exchange.
            if (m_pendingWrite && m_pendingWrite->id == id) {
                m_pendingWrite.reset();
            }
        }
        if (!m_portOpen) {
            result = kModemPortClosed;
        }
    }
    ReleaseIo();
    Trace() << u"Modem write complete - result: " << kTraceHex << result << kTraceEnd;
    return result;
}

// Collects bytes until out ends with CR LF or holds count bytes. On a time-out, cancel or close,
// the bytes gathered so far stay in out beside the error code and are not put back into the
// buffer.
uint32_t CModemCommImpl::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    out.Clear();
    if (count == 0) {
        return 0;
    }
    if (!PortOpen()) {
        return kModemPortClosed;
    }
    TraceModem() << u" Starting read, #bytes: " << count << u" TO(ms):" << timeoutMs << kTraceEnd;
    if (!AcquireIo(timeoutMs)) {
        return kModemQueueWaitError;
    }
    // Started once the line is obtained, so the wait for it is not charged to the read time-out.
    CStopWatch watch;
    watch.Start();
    uint32_t result = 0;
    for (;;) {
        bool closed = false;
        uint64_t seen = 0;
        {
            std::lock_guard lock(m_stateLock);
            // Looked at together with the take: bytes that came before a close are still taken.
            closed = !m_portOpen;
            // Takes at most what the caller still lacks: with count 8, 5 bytes in out and 12
            // buffered, 3 are taken and 9 stay.
            const uint32_t take =
                std::min(count - std::min(count, out.GetLength()), m_readBuffer.GetLength());
            out.Append(m_readBuffer.GetData(), take);
            m_readBuffer.DropFront(take);
            // Noted under the same lock as the take, so bytes arriving before the wait below
            // change the number and end that wait at once.
            seen = m_dataSequence;
        }
        uint32_t noise = 0;
        // Outside a message, bytes ahead of the ':' that starts a Modbus ASCII frame are dropped:
        // "\r\n:01" becomes ":01". Without a ':' everything goes and the loop waits for more.
        while (!m_insideMessage && noise < out.GetLength() && *out.GetAt(noise) != ':') {
            ++noise;
        }
        out.DropFront(noise);
        const uint32_t length = out.GetLength();
        const bool message = length > 2 && *out.GetAt(length - 2) == '\r' && *out.GetAt(length - 1) == '\n';
        if (message || length >= count) {
            // Stopping on count leaves the message open: reading 3 bytes of ":0103" returns ":01",
            // and the next read keeps "03" although no ':' precedes it.
            m_insideMessage = !message && length > 0;
            break;
        }
        const uint32_t elapsed = watch.GetElapsedMs();
        if (elapsed > timeoutMs) {
            result = kModemReadTimeout;
            break;
        }
        if (cancel && cancel->IsCancelled()) {
            result = kModemReadCancelled;
            break;
        }
        if (closed) {
            result = kModemPortClosed;
            break;
        }
        std::unique_lock lock(m_stateLock);
        // elapsed is at most timeoutMs here, so the subtraction cannot wrap. With a time-out of
        // 250 and 200 ms gone, the wait is min(100, 51) = 51 ms, just enough to pass the limit.
        // The 100 ms cap bounds how long a cancel goes unnoticed.
        m_changed.wait_for(lock, std::chrono::milliseconds(std::min(kModemReadPollMs, timeoutMs - elapsed + 1)),
                           [&] { return m_dataSequence != seen || !m_portOpen; });
    }
    // A failed read abandons its message, so the next one looks for a ':' again.
    if (result != 0) {
        m_insideMessage = false;
    }
    ReleaseIo();
    if (TraceOn()) {
        const char16_t* outcome = u"Modem - read complete - #bytes read: ";
        const char16_t* separator = u", result: ";
        if (result == kModemReadCancelled) {
            outcome = u"Modem - *** READ Cancelled ***  #bytes read: ";
            separator = u" result: ";
        } else if (result == kModemReadTimeout) {
            outcome = u"Modem - *** READ TIMEOUT ***  #bytes read: ";
            separator = u" result: ";
        } else if (result == kModemPortClosed) {
            outcome = u"Modem - *** READ PORT CLOSED ***  #bytes read: ";
            separator = u" result: ";
        }
        Trace() << outcome << out.GetLength() << separator << kTraceHex << result << u"\n"
                << FormatPrintableBytes(out) << kTraceEnd;
    }
    return result;
}

uint32_t CModemCommImpl::PurgeInput()
{
    TraceModem() << u" Clear input buffer" << kTraceEnd;
    {
        std::lock_guard lock(m_stateLock);
        m_readBuffer.Clear();
    }
    m_insideMessage = false;
    Trace() << u"Modem - input buffer cleared" << kTraceEnd;
    return 0;
}

// Leaves a pending write alone: it belongs to a Write call still waiting for it, which withdraws
// it on a time-out.
uint32_t CModemCommImpl::PurgeOutput()
{
    TraceModem() << u" Clear output buffer" << kTraceEnd;
    return 0;
}

// A second call finds no thread to join and returns 0. A call that dropped by itself still needs
// Close or a new Open to join its write thread.
uint32_t CModemCommImpl::Close()
{
    std::lock_guard lock(m_mainLock);
    TraceModem() << u" connection closing - phone#:" << m_phoneNumber << kTraceEnd;
    if (!m_writeThread.joinable()) {
        TraceModem() << u" connection already closed" << kTraceEnd;
        return 0;
    }
    ClosePort();
    // The write thread hangs the call up after its read thread has ended.
    m_writeThread.join();
    SetLastError(0);
    {
        std::lock_guard state(m_stateLock);
        m_readBuffer.Clear();
        m_pendingWrite.reset();
        m_openResult = kModemIdle;
    }
    Trace() << u"Modem connection closed" << kTraceEnd;
    return 0;
}

// The last errors set here are system error numbers from the line or from dialling, not transport
// result codes, hence the system's text.
CWideString CModemCommImpl::GetLastErrorText() const
{
    return GetSystemErrorText(static_cast<int>(GetLastErrorCode()));
}

// Waits while Open or Close holds the main lock, so it can block for the length of a dial.
CWideString CModemCommImpl::GetName() const
{
    std::lock_guard lock(m_mainLock);
    return CWideString(u"Phone-") + m_phoneNumber;
}

} // namespace TWTools
