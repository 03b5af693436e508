/*
 * Runs a serial port for the fronts that share it: opening, line settings, timed reads and writes,
 * purges and tracing. OpenShared searches a process-wide list by port number and creates an
 * implementation only when no live one has that port; Destroy takes it off the list again. Reads,
 * writes, purges and setting changes hold m_mainLock throughout, while m_ioLock guards just the
 * activity flags, so Close can see a running transfer without waiting for it. Received bytes pass
 * from the driver through FillPending into m_pending and through TakePending to the caller, so
 * bytes beyond one frame stay for the next read.
 */
#include "transport/CSerialCommImpl.h"

#include "foundation/ByteFormat.h"
#include "foundation/CStopWatch.h"
#include "foundation/LineClock.h"
#include "foundation/ResultCodes.h"
#include "platform/SerialPortProbes.h"
#include "platform/SerialPortTable.h"
#include "transport/CSerialComm.h"
#include "transport/SerialTimingSetting.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <vector>

namespace TWTools {

namespace {

// A line that never falls silent must not hold a purge forever.
constexpr uint32_t kDrainMaxBytes = 16384;
// Whichever of the byte and time limits is reached first ends the drain. Both are tested before a
// block is read, so the byte count can pass its limit by up to one block.
constexpr uint32_t kDrainMaxMs = 200;
constexpr uint32_t kDrainBlock = 2048;
// One read takes up to this much of what the line holds.
constexpr size_t kReadBlock = 4096;
// While a frame arrives, a read waits at most this long before it takes what came meanwhile: wake-ups
// stay far fewer than bytes, and a line faster than its baud rate waits no longer than this.
constexpr uint32_t kPaceMaxUs = 10000;
// Bits a character takes at the least (start, 8 data, stop): the pause never outlasts the bytes.
constexpr uint32_t kBitsPerCharacter = 10;

// The values index kTexts in Purge, so their order must match that table.
enum PurgeKind
{
    kPurgeInput,
    kPurgeOutput,
    kPurgeBoth
};

// Process-wide list of live implementations; created on first use, never destroyed, so that the last
// release of a static front at exit still finds it.
struct SerialList
{
    // Recursive because one thread can take it twice: when listing a new implementation runs out
    // of memory in OpenShared, the object is destroyed, and Destroy locks again, while OpenShared
    // still holds the lock.
    std::recursive_mutex lock;
    // The _any form is needed because std::condition_variable works only with std::mutex.
    std::condition_variable_any changed;
    // Raw pointers, because a shared pointer in the list would keep each port alive after its last
    // front had gone.
    std::vector<CSerialCommImpl*> items;
};

SerialList& OpenSerialPorts()
{
    static SerialList* list = new SerialList;
    return *list;
}

// Pseudo-terminals and some adapters have no modem lines or error counters.
bool NotSupported(int error)
{
    return error == ENOTTY || error == EINVAL;
}

const char16_t* ParityText(platform::SerialParity parity)
{
    switch (parity) {
    case platform::SerialParity::Even:
        return u"Even";
    case platform::SerialParity::Odd:
        return u"Odd";
    default:
        return u"None";
    }
}

CWideString ConfigurationText(uint32_t baud, uint32_t dataBits, const char16_t* parity, uint32_t stopBits)
{
    return CWideString(
        FormatTextOf(u"Baud: %u DataBits: %d Parity: %s StopBits: %d", baud, dataBits, parity, stopBits));
}

struct ErrorBit
{
    uint32_t bit;
    const char16_t* text;
};

constexpr ErrorBit kErrorBits[] = {
    {0x0001, u"Receive Q Overflow\n"},
    {0x0002, u"Receive Overrun Error\n"},
    {0x0004, u"Receive Parity Error\n"},
    {0x0008, u"Receive Framing Error\n"},
    {0x0010, u"Break Detected\n"},
    {0x0100, u"TX Queue is full\n"},
    {0x0200, u"LPT Timeout\n"},
    {0x0400, u"LPT I/O Error\n"},
    {0x0800, u"LPT Device Not Selected\n"},
    {0x1000, u"LPT Device Out Of Paper\n"},
    {0x8000, u"Requested Mode Unsupported\n"},
};

} // namespace

CSerialCommImpl::CSerialCommImpl() : CTransportImplBase(kTag, u"CSerialCommImpl")
{
    m_line.line = platform::SerialLineSettings{};
}

CSerialCommImpl::~CSerialCommImpl()
{
    m_serial.Close();
}

std::shared_ptr<CSerialCommImpl> CSerialCommImpl::OpenShared(uint16_t port, uint32_t& result)
{
    SerialList& list = OpenSerialPorts();
    // Held from the search to the end of Open, so two threads asking for the same number cannot
    // both create an implementation: the second finds the one made by the first.
    std::unique_lock lock(list.lock);
    for (;;) {
        bool dying = false;
        for (CSerialCommImpl* impl : list.items) {
            // Closed entries carry number 0 and must not be handed out, so a request for port 0
            // never matches.
            if (port == 0 || impl->GetPortNumber() != port) {
                continue;
            }
            // Entries are listed only once a shared_ptr owns them, so weak_from_this is already
            // set up here. lock() yields an owner only while another one is left, so an object on
            // its way out is never revived.
            if (auto shared = impl->weak_from_this().lock()) {
                result = 0;
                return shared;
            }
            // Its last reference is gone and its deleter waits for this lock to close the port.
            dying = true;
        }
        if (!dying) {
            break;
        }
        // Waiting lets go of the lock so that Destroy can get in. The search then starts afresh,
        // as the list may have changed meanwhile, even by another thread opening this very port.
        list.changed.wait(lock);
    }
    std::shared_ptr<CSerialCommImpl> impl;
    try {
        // With Destroy as the deleter, the last release closes the port and unlists it. The object
        // is listed before it is opened; if Open fails it is still returned, and leaves the list
        // when the caller drops it.
        impl = std::shared_ptr<CSerialCommImpl>(new CSerialCommImpl, &CSerialCommImpl::Destroy);
        list.items.push_back(impl.get());
    } catch (const std::bad_alloc&) {
        result = kSerialOpenFailure;
        return nullptr;
    }
    result = impl->Open(port);
    return impl;
}

void CSerialCommImpl::Destroy(CSerialCommImpl* impl)
{
    SerialList& list = OpenSerialPorts();
    {
        // Closing and unlisting under the list lock: an Open of the same port waits for both.
        std::lock_guard lock(list.lock);
        if (impl->IsOpen()) {
            // No front is left to receive the result, so a close error shows only in the trace.
            impl->Close();
        }
        list.items.erase(std::remove(list.items.begin(), list.items.end(), impl), list.items.end());
    }
    // Waiters in OpenShared search again after the entry is gone and cannot find this pointer any
    // more, which is why the delete may happen outside the lock.
    list.changed.notify_all();
    delete impl;
}

SerialTimeouts CSerialCommImpl::DefaultTimeouts() const
{
    SerialTimeouts timeouts;
    // The read constant carries the inter-character time-out: FillPending waits that long for
    // bytes, and in RTU mode this silence after the first byte ends a frame.
    timeouts.readConstant = ReadRtuInterCharacterTimeoutMs();
    return timeouts;
}

uint32_t CSerialCommImpl::Open(uint16_t port)
{
    std::lock_guard lock(m_mainLock);
    if (m_serial.IsOpen()) {
        return kSerialInUse;
    }
    Trace() << u"Opening port: " << port << kTraceEnd;
    const std::string path = platform::SerialPortPath(port);
    Trace() << u"Device path: " << CWideString::FromUtf8(path.empty() ? "(none)" : path) << kTraceEnd;
    // Stands for a port number without a device path, so that case is reported like a missing
    // device.
    int error = ENOENT;
    if (!path.empty()) {
        // A modem probe of this program that holds the port gives it up first.
        const platform::SerialOpenClaim claim(path);
        error = m_serial.Open(path);
    }
    if (error != 0) {
        RecordError(error);
        Trace() << u"Port Open failed LE: " << static_cast<uint32_t>(error) << kTraceEnd;
        return kSerialOpenFailure;
    }
    // Set only once the device is open, because OpenShared matches on this number. What follows
    // forgets the previous opening: the caches must not claim settings that the newly opened
    // device never received.
    m_port.store(port);
    m_lineCurrent = false;
    m_timeoutsCurrent = false;
    m_configured = false;
    {
        std::lock_guard io(m_ioLock);
        m_readActive = false;
        m_writeActive = false;
    }
    // A Close that met a running transfer leaves the flag set; kept, it would cancel the first
    // read of the new opening.
    m_abort.store(false);
    m_pending.clear();
    ClearStatistics();
    m_errorCounts = {};
    // The counts found now are the base from which ClearPortErrors measures growth.
    m_serial.GetErrorCounts(m_errorCounts);
    // Write and Read retry the configuration while it has not been applied.
    ApplyDefaultConfiguration();
    Trace() << u"Port " << port << u" opened successfully" << kTraceEnd;
    return 0;
}

uint32_t CSerialCommImpl::ApplyDefaultConfiguration()
{
    // Time-outs go first. In the other order the defaults would overwrite the write time per byte
    // that ApplyLine sets when the baud rate changes.
    uint32_t result = ApplyTimeouts(DefaultTimeouts());
    if (result == 0) {
        result = ApplyLine(SerialLineControl{});
    }
    return result;
}

uint32_t CSerialCommImpl::EnsureConfigured()
{
    // ApplyLine alone sets this flag, once the line has taken its settings or is known to have
    // them; until then each Write or Read with an open port tries the defaults again.
    if (m_configured) {
        return 0;
    }
    const uint32_t result = ApplyDefaultConfiguration();
    Trace() << u"Port: " << GetPortNumber() << u" - configuration init - HR: " << kTraceHex << result
            << kTraceEnd;
    return result;
}

void CSerialCommImpl::SetActive(bool& flag, bool value)
{
    std::lock_guard io(m_ioLock);
    flag = value;
}

uint32_t CSerialCommImpl::Close()
{
    const uint16_t port = GetPortNumber();
    Trace() << u"Closing Port: " << port << kTraceEnd;
    bool active = false;
    {
        // Read under m_ioLock alone: a running transfer holds m_mainLock, and waiting for that
        // first would mean the abort below came too late to shorten anything.
        std::lock_guard io(m_ioLock);
        active = m_readActive || m_writeActive;
    }
    if (active) {
        // The running read holds the main lock; it ends as cancelled at its next byte.
        Trace() << u"IO is active - waiting for completion: " << port << kTraceEnd;
        // Only the loop in Read tests this flag. A running write is not cut short by it, so Close
        // waits at the main lock until that write has ended.
        m_abort.store(true);
    }
    std::lock_guard lock(m_mainLock);
    uint32_t result = 0;
    // When another front has closed the shared port already, there is nothing left to do and the
    // result is 0.
    if (m_serial.IsOpen()) {
        const int error = m_serial.Close();
        if (error != 0) {
            // The port is gone either way, but the caller learns that the last bytes may not have left.
            RecordError(error);
            Trace() << u"Close port failed - " << FormatLastErrorText(static_cast<uint32_t>(error))
                    << kTraceEnd;
            result = kSerialCloseFailure;
        }
    }
    m_pending.clear();
    // From here OpenShared no longer matches this object, so opening the port again creates a new
    // implementation even while other fronts still hold this one.
    m_port.store(0);
    Trace() << u"Port closed" << kTraceEnd;
    return result;
}

bool CSerialCommImpl::IsOpen() const
{
    std::lock_guard lock(m_mainLock);
    return m_serial.IsOpen();
}

uint32_t CSerialCommImpl::Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs)
{
    std::lock_guard lock(m_mainLock);
    SetLastError(0);
    const uint32_t n = bytes.GetLength();
    if (TraceOn()) {
        Trace() << u"Starting port write - " << n << u" bytes:\n" << Render(bytes) << kTraceEnd;
    }
    // A closed port is reported even for an empty buffer: nothing would be sent later either.
    if (!m_serial.IsOpen()) {
        Trace() << u"Port is closed" << kTraceEnd;
        return kSerialPortClosed;
    }
    if (n == 0) {
        return 0;
    }
    uint32_t result = EnsureConfigured();
    if (result != 0) {
        return result;
    }
    // The caller's time-out replaces only the constant part. The multiplier is passed on unchanged
    // because it follows the baud rate.
    if (writeTimeoutMs != m_timeouts.writeConstant) {
        result = ChangeWriteTimeout(m_timeouts.writeMultiplier, writeTimeoutMs);
        if (result != 0) {
            return result;
        }
    }
    SetActive(m_writeActive, true);
    // The time allowed grows with the length: multiplier 1, 8 bytes and a constant of 500 give 508
    // ms. The product is formed in 64 bits so that it cannot wrap, then limited to what an int
    // holds. A total of 0 is passed on as -1, not as a time-out of zero.
    const uint64_t total = static_cast<uint64_t>(m_timeouts.writeMultiplier) * n + m_timeouts.writeConstant;
    const int timeout = total == 0 ? -1 : static_cast<int>(std::min<uint64_t>(total, 0x7FFFFFFF));
    size_t written = 0;
    const int error = m_serial.Write(bytes.GetData(), n, timeout, written);
    // Counted before the outcome is judged, so the statistics include the part of a failed write
    // that was accepted.
    AddStatistic(0, static_cast<uint32_t>(written));
    // Three outcomes are told apart. Everything written without error is success; some bytes
    // written, or a time-out even with none, is kSerialWriteIncomplete; another error with nothing
    // written is kSerialWriteError.
    if (written == n && error == 0) {
        Trace() << u"Write Completed" << kTraceEnd;
        result = 0;
    } else if (written > 0 || error == ETIMEDOUT) {
        RecordError(error);
        Trace() << u"Error Write Incomplete - " << FormatLastErrorText(static_cast<uint32_t>(error))
                << kTraceEnd;
        ClearPortErrors();
        result = kSerialWriteIncomplete;
    } else {
        RecordError(error);
        Trace() << u"Error Write  - " << FormatLastErrorText(static_cast<uint32_t>(error)) << kTraceEnd;
        ClearPortErrors();
        result = kSerialWriteError;
    }
    SetActive(m_writeActive, false);
    return result;
}

uint32_t CSerialCommImpl::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    // Emptied before any check, so no failure leaves bytes of an earlier read in the buffer. After
    // a time-out, a cancel or a read error it holds what had been taken so far.
    out.TruncateBy(out.GetLength());
    std::lock_guard lock(m_mainLock);
    SetLastError(0);
    Trace() << u"Starting port read - Bytes: " << count << u" Timeout(ms): " << timeoutMs << kTraceEnd;
    if (!m_serial.IsOpen()) {
        Trace() << u"Error Read - Port closed" << kTraceEnd;
        return kSerialPortClosed;
    }
    uint32_t result = EnsureConfigured();
    if (result != 0) {
        return result;
    }
    if (count == 0) {
        Trace() << u"Empty read" << kTraceEnd;
        return 0;
    }
    SetActive(m_readActive, true);
    m_interCharacterTimeouts = 0;
    // This watch runs through the whole read and is measured against timeoutMs. The second one
    // restarts on each pass and only supplies the time shown in the trace.
    CStopWatch packet(LineClock::Ticks());
    packet.Start();
    CStopWatch interCharacter(LineClock::Ticks());
    bool cancelled = false;
    bool complete = false;
    result = 0;
    while (!complete) {
        // Cancel, abort and the total time-out are looked at once per pass, so they may be noticed
        // as late as one FillPending wait after they occur.
        if ((cancel && cancel->IsCancelled()) || m_abort.load()) {
            cancelled = true;
            break;
        }
        // The comparison is strict, so with a time-out of 0 the loop still looks at the line until
        // the watch shows a full millisecond.
        if (packet.GetElapsedMs() > timeoutMs) {
            Trace() << u"Total Timeout\n" << Render(out) << u"#Bytes read: " << out.GetLength() << kTraceEnd;
            result = kSerialReadTimeout;
            break;
        }
        interCharacter.Start();
        if (m_pending.empty()) {
            // A zero constant means "wait for ever" in the Windows serial time-outs; the total time-out
            // rules.
            const uint32_t wait =
                m_timeouts.readConstant != 0
                    ? m_timeouts.readConstant
                    : std::max<uint32_t>(1, timeoutMs - std::min(timeoutMs, packet.GetElapsedMs()));
            const uint32_t have = out.GetLength();
            // In ASCII mode count does not end a read, so out may already hold count bytes or more
            // and the plain subtraction would wrap. The 1 used instead also switches off the pause
            // in FillPending, which needs more than one missing byte.
            const int error = FillPending(wait, have < count ? count - have : 1, have > 0);
            if (error != 0) {
                RecordError(error);
                Trace() << u"Error Read  - " << FormatLastErrorText(static_cast<uint32_t>(error))
                        << kTraceEnd;
                ClearPortErrors();
                result = kSerialReadFailure;
                break;
            }
        }
        if (m_pending.empty()) {
            // Silence before the first byte is not the end of a frame; the loop waits on until the
            // total time-out.
            if (out.IsEmpty()) {
                continue;
            }
            ++m_interCharacterTimeouts;
            Trace() << CWideString(
                           FormatTextOf(u"Inter-Character TO (ms): %d\n", interCharacter.GetElapsedMs()))
                    << kTraceEnd;
            // In RTU mode silence ends the frame with result 0 even when it is short: with count
            // 25 and 5 bytes followed by silence, the caller gets 5 bytes and must check the
            // length. In ASCII mode the read goes on waiting for the end-of-message byte.
            complete = m_mode == kModeRtu;
            continue;
        }
        bool outOfMemory = false;
        complete = TakePending(count, out, outOfMemory);
        if (outOfMemory) {
            result = kOutOfMemory;
            break;
        }
    }
    if (cancelled) {
        Trace() << u"Read cancelled - #Bytes read: " << out.GetLength() << kTraceEnd;
        result = kSerialReadCancelled;
    } else if (complete && TraceOn()) {
        Trace() << Render(out)
                << CWideString(
                       FormatTextOf(u"Read complete - Total Packet Time(ms): %d", packet.GetElapsedMs()))
                << u" #Bytes read: " << out.GetLength() << kTraceEnd;
    }
    SetActive(m_readActive, false);
    return result;
}

int CSerialCommImpl::FillPending(uint32_t waitMs, uint32_t missing, bool frameStarted)
{
    uint8_t block[kReadBlock];
    size_t got = 0;
    const uint32_t baud = m_line.line.baudRate;
    // With a frame under way, sleeping for about as long as the missing bytes need lets one read
    // collect them together. At 9600 baud, 8 missing bytes give 8 * 10 * 1000000 / 9600 = 8333 us;
    // 100 missing bytes would give 104166 us and are cut to kPaceMaxUs. The pause never exceeds
    // waitMs either.
    if (frameStarted && missing > 1 && baud > 0) {
        const uint64_t lineUs = uint64_t{missing} * kBitsPerCharacter * 1000000 / baud;
        const uint64_t paceUs = std::min<uint64_t>({lineUs, kPaceMaxUs, uint64_t{waitMs} * 1000});
        LineClock::SleepUs(paceUs);
        const int error = m_serial.Read(block, sizeof block, 0, got);
        // Bytes delivered along with an error are kept as well; Read then fails, and they stay in
        // m_pending.
        if (error != 0 || got > 0) {
            m_pending.insert(m_pending.end(), block, block + got);
            return error;
        }
        // The line was silent all the while: that much of the inter-character time is gone.
        const auto pausedMs = static_cast<uint32_t>(paceUs / 1000);
        // If the pause used up the whole wait, returning with m_pending still empty tells Read
        // that the line was silent. Otherwise the rest is waited for below: of 20 ms, a pause of
        // 8333 us takes 8 and leaves 12. As the pause is at most waitMs, the subtraction cannot
        // wrap.
        if (pausedMs >= waitMs) {
            return 0;
        }
        waitMs -= pausedMs;
    }
    const int error =
        m_serial.Read(block, sizeof block, static_cast<int>(std::min<uint32_t>(waitMs, 0x7FFFFFFF)), got);
    m_pending.insert(m_pending.end(), block, block + got);
    return error;
}

bool CSerialCommImpl::TakePending(uint32_t count, CByteBuffer& out, bool& outOfMemory)
{
    const uint8_t* bytes = m_pending.data();
    const auto held = static_cast<uint32_t>(m_pending.size());
    uint32_t take = 0;
    bool complete = false;
    if (m_mode == kModeAscii) {
        // ASCII mode takes everything up to and including the first end-of-message byte, whatever
        // count says. With 8 bytes held and that byte at index 4, 5 are taken and 3 stay for the
        // next read. Without it all held bytes are taken and the read continues.
        const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, m_endOfMessage, held));
        complete = end != nullptr;
        take = complete ? static_cast<uint32_t>(end - bytes) + 1 : held;
    } else {
        // RTU mode takes no more than is missing from count: with count 8, 5 bytes in out and 10
        // held, 3 are taken, the read is complete and 7 stay.
        take = std::min(held, count - std::min(count, out.GetLength()));
        complete = out.GetLength() + take >= count;
    }
    // Appending comes before erasing, so bytes that out has no memory for remain in m_pending.
    if (!out.Append(bytes, take)) {
        outOfMemory = true;
        return false;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + take);
    AddStatistic(1, take);
    AddStatistic(2, take);
    return complete;
}

uint32_t CSerialCommImpl::PurgeInput()
{
    return Purge(kPurgeInput);
}

uint32_t CSerialCommImpl::PurgeOutput()
{
    return Purge(kPurgeOutput);
}

uint32_t CSerialCommImpl::PurgeAll()
{
    return Purge(kPurgeBoth);
}

uint32_t CSerialCommImpl::Purge(int which)
{
    struct PurgeText
    {
        const char16_t* start;
        const char16_t* failed;
        const char16_t* done;
        uint32_t failure;
    };
    static constexpr PurgeText kTexts[] = {
        {u" Purging input buffer", u"Failed PurgeComm RX - ", u"Input buffer purged successfully.",
         kSerialPurgeInputFailure},
        {u" Purging output buffer", u"Failed PurgeComm TX - ", u"Output buffer purged successfully.",
         kSerialPurgeOutputFailure},
        {u" Purging I/O buffers", u"Failed PurgeComm RX/TX - ", u"IO buffers purged successfully.",
         kSerialPurgeFailure},
    };
    // Chosen before which may change below, so the traced texts and the failure code stay those of
    // the purge that was asked for.
    const PurgeText& text = kTexts[which];
    std::lock_guard lock(m_mainLock);
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    Trace(2) << u"Port: " << GetPortNumber() << text.start << kTraceEnd;
    // One look at the line costs less than a flush: an input that holds nothing has nothing to discard.
    // What that look takes is discarded with the rest.
    uint32_t looked = 0;
    // The look is skipped when m_pending holds bytes, since there is then something to discard in
    // any case.
    if (which != kPurgeOutput && m_pending.empty()) {
        uint8_t block[kDrainBlock];
        size_t got = 0;
        const int error = m_serial.Read(block, sizeof block, 0, got);
        if (error == 0 && got == 0) {
            if (which == kPurgeInput) {
                Trace(2) << text.done << kTraceEnd;
                return 0;
            }
            // Nothing has come in, so a full purge is reduced to flushing the output, and the
            // drain further down is skipped too.
            which = kPurgeOutput;
        }
        looked = static_cast<uint32_t>(got);
    }
    const auto flush = [&] {
        return which == kPurgeInput ? m_serial.FlushInput()
                                    : (which == kPurgeOutput ? m_serial.FlushOutput() : m_serial.FlushBoth());
    };
    int error = flush();
    if (error != 0) {
        RecordError(error);
        Trace(2) << text.failed << FormatLastErrorText(static_cast<uint32_t>(error))
                 << u" - attempting to clear errors and try again." << kTraceEnd;
        // A failed flush gets one second try, provided the error counters could be read. A line
        // that does not support them passes this test, because ClearPortErrors returns 0 for it.
        if (ClearPortErrors() != 0) {
            return text.failure;
        }
        error = flush();
        if (error != 0) {
            RecordError(error);
            return text.failure;
        }
    }
    // Added up before m_pending is cleared. Drain counts on from this number, so its byte limit
    // covers the whole purge and not only its own reads.
    const auto taken = static_cast<uint32_t>(m_pending.size()) + looked;
    if (which != kPurgeOutput) {
        m_pending.clear();
        if (m_drainAfterPurge) {
            Drain(taken);
        }
    }
    Trace(2) << text.done << kTraceEnd;
    return 0;
}

void CSerialCommImpl::Drain(uint32_t discarded)
{
    // Marks the drain as a running read for a Close on another thread. The loop does not test
    // m_abort; its own limits bring it to an end.
    SetActive(m_readActive, true);
    Trace(2) << u"  Attempting to drain the read buffer. -TC: " << LineClock::NowMs() << kTraceEnd;
    CStopWatch watch(LineClock::Ticks());
    watch.Start();
    uint8_t block[kDrainBlock];
    while (discarded < kDrainMaxBytes && watch.GetElapsedMs() < kDrainMaxMs) {
        size_t got = 0;
        // Only what the driver holds already: waiting here would cost every transaction that long.
        if (m_serial.Read(block, sizeof block, 0, got) != 0 || got == 0) {
            break;
        }
        discarded += static_cast<uint32_t>(got);
    }
    SetActive(m_readActive, false);
    Trace(2) << u" - Read buffer discarded: " << discarded << u" bytes - TC: " << LineClock::NowMs()
             << kTraceEnd;
}

uint32_t CSerialCommImpl::ClearPortErrors()
{
    platform::SerialErrorCounts now;
    const int error = m_serial.GetErrorCounts(now);
    if (error != 0) {
        // With no counters there is nothing to compare, and reporting a failure would keep Purge
        // and ApplyLine from making their second attempt.
        if (NotSupported(error)) {
            return 0;
        }
        RecordError(error);
        Trace() << u"Clear Comm Errors failed - " << FormatLastErrorText(static_cast<uint32_t>(error))
                << kTraceEnd;
        return kSerialClearErrorsFailure;
    }
    // The driver counts errors since open; what grew since the last look is what the mask reports.
    uint32_t mask = 0;
    // Testing for a difference rather than for growth also catches a counter that has wrapped. If
    // parity went from 3 to 5 and frame from 1 to 2, the mask becomes 0x0004 | 0x0008 = 0x000C and
    // two texts are traced.
    if (now.bufferOverrun != m_errorCounts.bufferOverrun) {
        mask |= 0x0001;
    }
    if (now.overrun != m_errorCounts.overrun) {
        mask |= 0x0002;
    }
    if (now.parity != m_errorCounts.parity) {
        mask |= 0x0004;
    }
    if (now.frame != m_errorCounts.frame) {
        mask |= 0x0008;
    }
    if (now.breaks != m_errorCounts.breaks) {
        mask |= 0x0010;
    }
    // The counts just read become the new base, so each error is reported once.
    m_errorCounts = now;
    if (mask != 0) {
        CWideString texts;
        for (const ErrorBit& bit : kErrorBits) {
            if (mask & bit.bit) {
                texts += bit.text;
            }
        }
        Trace() << CWideString(FormatTextOf(u"Clear Comm Errors success - EM: %08X\n%s\n", mask, texts))
                << kTraceEnd;
    }
    return 0;
}

uint32_t CSerialCommImpl::SetLineOnce(const SerialLineControl& control)
{
    int error = m_serial.SetLine(control.line);
    if (error == 0) {
        // Any value but 0 raises the signal, so RTS handshake (2) raises RTS just as 1 does. A
        // line without modem signals still counts as configured; other errors stop the sequence.
        error = m_serial.SetModemLine(platform::SerialModemLine::Dtr, control.dtrControl != 0);
        if (NotSupported(error)) {
            error = 0;
        }
    }
    if (error == 0) {
        error = m_serial.SetModemLine(platform::SerialModemLine::Rts, control.rtsControl != 0);
        if (NotSupported(error)) {
            error = 0;
        }
    }
    if (error != 0) {
        RecordError(error);
    }
    // This is the system error number, not a transport result code; ApplyLine only tests it
    // against 0 and returns its own code.
    return static_cast<uint32_t>(error);
}

uint32_t CSerialCommImpl::ApplyLine(const SerialLineControl& wanted)
{
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    SerialLineControl control = wanted;
    // RTS handshake is the hardware flow control of the line.
    control.line.hardwareFlowControl = control.rtsControl == 2;
    // Compared after the flow control flag has been derived, so a change of RTS from 2 to 1 counts
    // as a change of that flag as well. m_lineCurrent must be tested too: m_line may hold values
    // that this device never received.
    if (m_lineCurrent && control == m_line) {
        Trace() << u" - DCB Configuration success - No update required" << kTraceEnd;
        m_configured = true;
        return 0;
    }
    Trace() << u"  Attempting DCB update." << kTraceEnd;
    if (SetLineOnce(control) != 0) {
        Trace() << u"  failed to set DCB - " << FormatLastErrorText(GetLastErrorCode())
                << u" - attempting retry" << kTraceEnd;
        // A failed attempt may have left the device with part of the settings, so the cached ones
        // are not believed until an attempt succeeds.
        m_lineCurrent = false;
        if (ClearPortErrors() != 0 || SetLineOnce(control) != 0) {
            return kSerialSetLineFailure;
        }
    }
    // Must be worked out before m_line is overwritten. The write time per byte depends on the baud
    // rate and is recalculated only when that changes.
    const bool baudChanged = control.line.baudRate != m_line.line.baudRate;
    m_line = control;
    m_lineCurrent = true;
    m_configured = true;
    Trace() << u"  DCB updated successfully." << kTraceEnd;
    if (baudChanged) {
        Trace() << u"  - adjusting port write timing for baud rate change." << kTraceEnd;
        return AdjustWriteTiming(control.line.baudRate);
    }
    return 0;
}

uint32_t CSerialCommImpl::AdjustWriteTiming(uint32_t baudRate)
{
    // Starts from the time-outs in force so that only the multiplier changes and the caller's
    // write constant is kept.
    SerialTimeouts timeouts = m_timeoutsCurrent ? m_timeouts : DefaultTimeouts();
    const double charactersPerSecond = std::ceil(static_cast<double>(std::max<uint32_t>(baudRate, 1)) / 11.0);
    // Milliseconds per character of 11 bits, rounded to the nearest by the added half millisecond.
    // At 300 baud, 300 / 11 rounds up to 28 characters a second, or 35.7 ms, giving 36. At 115200
    // baud the result is 0, which the next line raises to 1.
    const auto perByte = static_cast<uint32_t>((1.0 / charactersPerSecond + 0.0005) * 1000.0);
    timeouts.writeMultiplier = std::max<uint32_t>(perByte, 1);
    return ApplyTimeouts(timeouts);
}

uint32_t CSerialCommImpl::ChangeWriteTimeout(uint32_t multiplier, uint32_t constant)
{
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    SerialTimeouts timeouts = m_timeoutsCurrent ? m_timeouts : DefaultTimeouts();
    timeouts.writeMultiplier = multiplier;
    timeouts.writeConstant = constant;
    return ApplyTimeouts(timeouts);
}

uint32_t CSerialCommImpl::ApplyTimeouts(const SerialTimeouts& timeouts)
{
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    if (m_timeoutsCurrent && timeouts == m_timeouts) {
        Trace() << u"CSerialCommImpl::SetPortTiming: - no changes" << kTraceEnd;
        return 0;
    }
    Trace() << u"CSerialCommImpl::SetPortTiming - CommTO: " << u"\n   Read Inter-Char TO(ms):          "
            << timeouts.readInterval << u"\n   Read Timeout multiplier(ms):     " << timeouts.readMultiplier
            << u"\n   Read Total Timeout constant(ms): " << timeouts.readConstant
            << u"\n   Write Timeout multiplier(ms):    " << timeouts.writeMultiplier
            << u"\n   Write Timeout constant(ms):      " << timeouts.writeConstant << kTraceEnd;
    // The time-outs are applied by this object's own reads and writes; the line keeps no state for them.
    m_timeouts = timeouts;
    m_timeoutsCurrent = true;
    Trace() << u"CSerialCommImpl::SetPortTiming: - updated successfully." << kTraceEnd;
    return 0;
}

uint32_t CSerialCommImpl::SetPortConfiguration(uint32_t baudIndex, uint32_t dataBits, uint32_t parity,
                                               uint32_t stopBits)
{
    std::lock_guard lock(m_mainLock);
    // Index 6 gives 19200, for example. An index beyond the table becomes 0, which is no rate in
    // it; the error is returned only after the open check, so a closed port is reported first.
    const uint32_t baud = baudIndex < std::size(kSerialBaudRates) ? kSerialBaudRates[baudIndex] : 0;
    const char16_t* parityText = parity == 0 ? u"Even" : (parity == 1 ? u"Odd" : u"None");
    Trace() << u"Port: " << GetPortNumber() << u" setting port configuration:\n\t"
            << ConfigurationText(baud, dataBits == 1 ? 8 : 7, parityText, stopBits) << kTraceEnd;
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    if (baud == 0) {
        return kInvalidArgument;
    }
    // Building on the current line keeps its DTR and RTS controls, for which this call has no
    // parameters.
    SerialLineControl control = m_lineCurrent ? m_line : SerialLineControl{};
    control.line.baudRate = baud;
    control.line.dataBits = dataBits == 1 ? 8 : 7;
    if (parity == 0) {
        control.line.parity = platform::SerialParity::Even;
    } else if (parity == 1) {
        control.line.parity = platform::SerialParity::Odd;
    } else if (parity == 2) {
        control.line.parity = platform::SerialParity::None;
    }
    control.line.stopBits = stopBits == 1 ? 2 : 1;
    const uint32_t result = ApplyLine(control);
    if (result == 0) {
        Trace() << u" - DCB Configuration success - DCB updated" << kTraceEnd;
    } else {
        Trace() << u" - Error updating DCB - " << FormatLastErrorText(GetLastErrorCode()) << kTraceEnd;
    }
    return result;
}

uint32_t CSerialCommImpl::GetPortConfiguration(uint32_t& baudIndex, uint32_t& dataBits, uint32_t& parity,
                                               uint32_t& stopBits)
{
    std::lock_guard lock(m_mainLock);
    Trace() << u" getting port configuration..." << kTraceEnd;
    if (!m_serial.IsOpen()) {
        return kSerialPortClosed;
    }
    // The device is asked only when its settings are not known, as after a failed update. GetLine
    // fills just the line part, so the DTR and RTS controls stay as last stored.
    if (!m_lineCurrent) {
        SerialLineControl control = m_line;
        const int error = m_serial.GetLine(control.line);
        if (error != 0) {
            RecordError(error);
            return kFailure;
        }
        m_line = control;
        m_lineCurrent = true;
    }
    const platform::SerialLineSettings& line = m_line.line;
    const auto found = std::find(std::begin(kSerialBaudRates), std::end(kSerialBaudRates), line.baudRate);
    // A rate outside the table has no index to report; the caller's variables are left untouched.
    if (found == std::end(kSerialBaudRates)) {
        return kFailure;
    }
    // Reverses the encoding of SetPortConfiguration: 9600 baud, 8 data bits, even parity and one
    // stop bit come back as 5, 1, 0, 0.
    baudIndex = static_cast<uint32_t>(found - std::begin(kSerialBaudRates));
    dataBits = line.dataBits == 8 ? 1 : 0;
    parity = line.parity == platform::SerialParity::None
                 ? 2
                 : (line.parity == platform::SerialParity::Odd ? 1 : 0);
    stopBits = line.stopBits == 2 ? 1 : 0;
    // The channel asks at every transaction: the text is made only for a trace file.
    if (TraceOn()) {
        Trace() << u" getting port configuration:\n"
                << ConfigurationText(line.baudRate, line.dataBits, ParityText(line.parity), stopBits)
                << kTraceEnd;
    }
    return 0;
}

uint32_t CSerialCommImpl::SetDtrControl(uint32_t value)
{
    std::lock_guard lock(m_mainLock);
    SerialLineControl control = m_line;
    // Only the two low bits count, so 5 acts as 1. The rest of the copy keeps its values, and
    // ApplyLine reports a closed port.
    control.dtrControl = value & 3;
    return ApplyLine(control);
}

uint32_t CSerialCommImpl::SetRtsControl(uint32_t value)
{
    std::lock_guard lock(m_mainLock);
    SerialLineControl control = m_line;
    // Through ApplyLine, 2 also turns on hardware flow control, and any other value turns it off.
    control.rtsControl = value & 3;
    return ApplyLine(control);
}

uint32_t CSerialCommImpl::SetModeRTU()
{
    std::lock_guard lock(m_mainLock);
    // A running read holds the main lock, so the mode cannot change in the middle of a frame. It
    // may be set while the port is closed, as Open leaves it alone.
    m_mode = kModeRtu;
    Trace() << u" - setting mode to Modbus RTU" << kTraceEnd;
    return 0;
}

uint32_t CSerialCommImpl::SetModeASCII(uint8_t endOfMessage)
{
    std::lock_guard lock(m_mainLock);
    m_mode = kModeAscii;
    // TakePending looks for this byte and delivers it as the last one of the message.
    m_endOfMessage = endOfMessage;
    Trace() << u" - setting mode to ASCII, EOM character: " << FormatHexByte(endOfMessage) << kTraceEnd;
    return 0;
}

CWideString CSerialCommImpl::Render(const CByteBuffer& bytes) const
{
    // Read also calls this on its time-out path without testing the trace first, so the check here
    // saves formatting a text that nobody would see.
    if (!TraceOn()) {
        return CWideString();
    }
    return m_mode == kModeAscii ? FormatPrintableBytes(bytes) : FormatHexBytes(bytes);
}

CWideString CSerialCommImpl::GetLastErrorText() const
{
    // The error code belongs to the shared implementation, so a later Write or Read through
    // another front resets it.
    return FormatLastErrorText(GetLastErrorCode());
}

CWideString CSerialCommImpl::GetName() const
{
    std::lock_guard lock(m_mainLock);
    // Close sets the number to 0, so a closed port is named "COM 0".
    return CWideString(FormatTextOf(u"COM %u", GetPortNumber()));
}

} // namespace TWTools
