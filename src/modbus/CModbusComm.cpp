/*
 * Runs the requests of several devices over one shared transport, one transaction at a time.
 * Operations take the lock, build a request in m_message, let TransactLocked send it and read the
 * data back from m_message, so the lock must stay held from build to decode. Since operations call
 * one another under it, the lock has to be recursive. RTU and ASCII answers carry no id, so
 * m_owed, m_quietSince and m_wary track answers that may still arrive late and keep them from
 * being taken for the current one. A transport must be attached before any request.
 */
#include "modbus/CModbusComm.h"

#include "modbus/LateAnswerSplit.h"
#include "modbus/ModbusAnswerLength.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "modbus/SlaveIdRecord.h"
#include "modbus/TWDirectoryRecord.h"
#include "foundation/ByteFormat.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CTraceFile.h"
#include "foundation/LineClock.h"
#include "foundation/ResultCodes.h"
#include "transport/CSerialComm.h"
#include "transport/TransportCopy.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>

namespace {

constexpr uint16_t kDefaultWakeUpThresholdMs = 5000;
constexpr uint16_t kWakeUpAddress = 200;
constexpr uint32_t kDefaultBaud = 19200;
constexpr uint32_t kGapRefreshMs = 100;
// How long the channel waits at most for a line to fall quiet after a missed answer, in windows.
constexpr uint32_t kMaxQuietWindows = 4;
// What one read of a line that must fall quiet takes at most: any Modbus answer.
constexpr uint32_t kLateAnswerReadBytes = 1024;
// Unanswered requests in a row that make a line silent: the one that timed out and one more try.
constexpr uint32_t kSilentLineRequests = 2;
// Answers one transaction refuses as another request's before it gives up as unanswered. Each refusal
// owes the frame sent as well as it pays an earlier one, so on a line whose every answer is late the
// refusals alone would never end.
constexpr uint32_t kMaxLateRefusals = 8;

// Whether a Modbus-IP answer carries the transaction id of the frame sent.
bool IsAnswerTo(const CByteBuffer& answer, const CByteBuffer& sent)
{
    return answer.GetLength() >= 2 && sent.GetLength() >= 2 && answer.GetData()[0] == sent.GetData()[0] &&
           answer.GetData()[1] == sent.GetData()[1];
}

// Reads the answer to `sent`, of at most `expected` bytes, and ends as soon as it is whole: first the
// head that tells its length (AnswerHeadLength), then the rest within what is left of the time-out. An
// exception answer is whole by its function code (RTU, ASCII), a Modbus-IP answer by its MBAP length,
// anything else at the normal answer's length. A Modbus-IP answer with another transaction id (a late
// answer to an earlier send) is dropped whole and the read goes on for the awaited one (`dropped` then
// set). The transport's result; the bytes of the awaited answer received stay in `answer` on every failure.
uint32_t ReadAnswer(TWTools::IIOAbstract& transport, uint32_t mode, const TickSource& ticks,
                    const CByteBuffer& sent, uint32_t expected, CByteBuffer& answer, uint32_t timeoutMs,
                    CProgressStatus* cancel, bool& dropped)
{
    // When the whole answer is no longer than its head, there is nothing to learn from reading the
    // head first, and one read does it.
    const uint32_t head = AnswerHeadLength(mode);
    if (expected <= head) {
        return transport.Read(expected, answer, timeoutMs, cancel);
    }
    CStopWatch watch(ticks);
    watch.Start();
    // What remains of a single time budget that both reads and any dropped answers share, so stale
    // answers cannot stretch the time-out. The min keeps the subtraction from wrapping: 1200 ms
    // elapsed of 1000 leaves 0.
    const auto left = [&] { return timeoutMs - std::min(watch.GetElapsedMs(), timeoutMs); };
    for (;;) {
        uint32_t result = transport.Read(head, answer, left(), cancel);
        // A read that ends with its message (the ASCII framings) may have taken the whole answer.
        if (result != 0 || answer.GetLength() != head) {
            return result;
        }
        // A stale answer belongs to another request and may be longer than the one awaited, so its
        // length is not capped by expected. Taking it whole leaves the next read at the start of a
        // frame.
        const bool stale = mode == kModbusIp && !IsAnswerTo(answer, sent);
        const uint32_t whole =
            WholeAnswerLength(mode, answer, stale ? std::numeric_limits<uint32_t>::max() : expected);
        if (whole > head) {
            CByteBuffer rest;
            result = transport.Read(whole - head, rest, left(), cancel);
            // Appended even when the read failed, so the caller can tell a broken answer from
            // none. The read's result is still what is returned.
            if (!rest.IsEmpty() && !answer.Append(rest.GetData(), rest.GetLength())) {
                return kOutOfMemory;
            }
        }
        if (!stale) {
            return result;
        }
        // Emptied before reading on, so a time-out that follows reports no answer instead of
        // another request's bytes.
        answer.Free();
        dropped = true;
        if (result != 0) {
            return result;
        }
    }
}

bool IsReadTimeout(uint32_t code)
{
    return code == TWTools::kSerialReadTimeout || code == TWTools::kModemReadTimeout ||
           code == TWTools::kIPReadTimeout;
}

// What a read of the transport gives when no answer comes in time.
uint32_t ReadTimeoutOf(const TWTools::IIOAbstract& transport)
{
    switch (transport.GetType()) {
    case TWTools::kTransportTypeModem:
        return TWTools::kModemReadTimeout;
    case TWTools::kTransportTypeIP:
        return TWTools::kIPReadTimeout;
    case TWTools::kTransportTypeHid:
        return TWTools::kHidReadTimeout;
    default:
        return TWTools::kSerialReadTimeout;
    }
}

// Whether a valid normal answer in the message carries what its request implies beyond the address
// and function SetResponse checks: a register read as many registers as it asked for.
bool EchoesRequest(const CMBMsg& message)
{
    // Needs a message that SetResponse has accepted, since it reads fixed positions without
    // checking lengths. A late answer to another read can match in address and function yet differ
    // in size: a request for 10 registers must come back with a byte count of 20.
    const CByteBuffer& request = message.GetRequest();
    const CByteBuffer& response = message.GetResponse();
    const uint8_t function = request.GetData()[1];
    if (function != 3 && function != 4) {
        return true;
    }
    const uint32_t count = static_cast<uint32_t>(request.GetData()[4] << 8 | request.GetData()[5]);
    return response.GetData()[2] == 2 * count;
}

// Kind and 1-based offset of a register number: 3 input registers, 4 holding registers; false for a
// number outside both tables (40000 and 30000 included).
bool SplitRegister(uint16_t registerNumber, uint16_t& kind, uint16_t& offset)
{
    // 40001 gives kind 4 and offset 1, 30010 gives kind 3 and offset 10. The offset stays 1-based,
    // as the request builders expect. Both outputs are written before the last test, so they mean
    // something only when the result is true.
    if (registerNumber < 30001 || registerNumber > 49999) {
        return false;
    }
    kind = registerNumber / 10000;
    offset = static_cast<uint16_t>(registerNumber - kind * 10000);
    return (kind == 3 || kind == 4) && offset != 0;
}

bool IsKnownTransportType(uint32_t type)
{
    return type == TWTools::kTransportTypeSerial || type == TWTools::kTransportTypeModem ||
           type == TWTools::kTransportTypeIP || type == TWTools::kTransportTypeHid;
}

// The serial settings a line procedure walks through, innermost last; 96 combinations.
constexpr uint32_t kFirstSearchBaud = 5; // 9600
constexpr uint32_t kLastSearchBaud = 8;  // 57600
// 4 baud rates x 2 data bits x 3 parities x 2 stop bits x 2 framings. Progress totals are worked
// out from this number, so it has to change together with the loops below.
constexpr uint32_t kCombinationsPerAddress = 96;

// Calls visit for each combination, the framing changing fastest. The first false from visit ends
// the whole walk and is passed on, so true means that every combination was visited.
template <typename F> bool ForEachLineSetting(F&& visit)
{
    for (uint32_t baud = kFirstSearchBaud; baud <= kLastSearchBaud; ++baud) {
        for (uint32_t dataBits = 0; dataBits <= 1; ++dataBits) {
            for (uint32_t parity = 0; parity <= 2; ++parity) {
                for (uint32_t stopBits = 0; stopBits <= 1; ++stopBits) {
                    for (uint32_t mode = kModbusRtu; mode <= kModbusAscii; ++mode) {
                        if (!visit(baud, dataBits, parity, stopBits, mode)) {
                            return false;
                        }
                    }
                }
            }
        }
    }
    return true;
}

} // namespace

// Turns a failed allocation or a throwing constructor into a null pointer, which the caller has to
// test for.
std::shared_ptr<CModbusComm> CModbusComm::Create(ModbusClock clock)
{
    try {
        return std::make_shared<CModbusComm>(std::move(clock));
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Fills in only what the caller left empty, so a clock with its own ticks or sleep function is
// kept. The rest of the class can then use both without testing them.
ModbusClock OnTheLineClock(ModbusClock clock)
{
    if (!clock.ticks) {
        clock.ticks = LineClock::Ticks();
    }
    if (!clock.sleep) {
        clock.sleep = LineClock::SleepMs;
    }
    return clock;
}

} // namespace

// The stop watches are made from m_clock.ticks. Members are initialised in the order of their
// declaration, so m_clock has to stay declared ahead of them.
CModbusComm::CModbusComm(ModbusClock clock)
    : m_clock(OnTheLineClock(std::move(clock))), m_autoWakeUp(GetAutoWakeUpNetwork() != 0),
      m_busyResponseDelay(GetBusyResponseDelay()), m_busyRetryLimit(GetBusyRetryLimit()),
      m_lastTraffic(m_clock.ticks), m_gapAge(m_clock.ticks), m_quietSince(m_clock.ticks),
      m_epoch(m_clock.ticks)
{
    // Started here as the common time base for m_owed: the moment a request was sent and the
    // moment a late answer arrives are both read from this watch.
    m_epoch.Start();
    m_wakeUpThreshold.fill(kDefaultWakeUpThresholdMs);
    // Every serial read of the channel ends RTU frames on the silence the settings give.
    InstallSerialTimingSetting();
}

CModbusComm::~CModbusComm()
{
    // Devices still listed forget the channel; they must not call back into it from here.
    std::vector<IChannelDevice*> devices;
    {
        std::lock_guard guard(m_lock);
        // Swapped out under the lock and walked without it. A device that calls DetachDevice in
        // response finds an empty list and cannot disturb the loop.
        devices.swap(m_devices);
    }
    for (IChannelDevice* device : devices) {
        try {
            // An exception must not leave the destructor, and one failing device must not keep the
            // others from being told.
            device->Detach(*this);
        } catch (...) {
        }
    }
    std::lock_guard guard(m_lock);
    m_transport.reset();
    m_message.Clear();
}

// Common frame of the operations: holds the lock for the whole call and turns any exception into
// kMbUnexpectedException. Waits and sleeps inside the operation keep the lock too, so a slow
// transaction blocks the other threads that use the channel.
template <typename F> uint32_t CModbusComm::Guarded(F&& operation)
{
    try {
        std::lock_guard guard(m_lock);
        return operation();
    } catch (...) {
        return kMbUnexpectedException;
    }
}

template <typename F> uint32_t CModbusComm::Guarded(F&& operation) const
{
    try {
        std::lock_guard guard(m_lock);
        return operation();
    } catch (...) {
        return kMbUnexpectedException;
    }
}

void CModbusComm::Sleep(uint32_t ms) const
{
    if (ms != 0) {
        m_clock.sleep(ms);
    }
}

void CModbusComm::TraceFailure(const char16_t* what, uint32_t code)
{
    m_trace << TraceLevel{1} << u"Device: " << static_cast<uint32_t>(m_message.GetDeviceAddress()) << u" - "
            << what << u" - EC: " << kTraceHex << code << kTraceEnd;
}

// Life and transport ------------------------------------------------------------------------------

uint32_t CModbusComm::AttachTransport(std::unique_ptr<TWTools::IIOAbstract> transport)
{
    if (!transport) {
        return kNullArgument;
    }
    return Guarded([&]() -> uint32_t {
        if (m_transport) {
            if (m_transport.get() == transport.get()) {
                transport.release(); // the same front again: it stays ours, once
                return 0;
            }
            // A channel has one transport for as long as it is attached; ReleaseTransport has to
            // come before another. The refused one is destroyed with the parameter.
            return kMbConnectionMismatch;
        }
        m_transport = std::move(transport);
        if (IsChannelTraceEnabled()) {
            m_trace.OpenFile(ConnectionTraceFilePath(m_transport->GetName()), u"CModbusComm");
            if (m_trace.IsFileOpen()) {
                m_trace.SetThreshold(3);
                m_trace << TraceLevel{1} << u"MobusComm Attached" << kTraceEnd;
                m_transport->AttachTraceLog(m_trace.GetFileId());
            } else {
                // A trace file that does not open is given up quietly, and attaching still
                // succeeds.
                m_trace.DetachFile();
            }
        }
        return 0;
    });
}

uint32_t CModbusComm::AttachConnectionTransport(TWTools::IIOAbstract& transport)
{
    try {
        if (!IsKnownTransportType(transport.GetType())) {
            return kFailure;
        }
        std::unique_ptr<TWTools::IIOAbstract> copy = TWTools::CopyTransportByType(transport);
        if (!copy) {
            return 0;
        }
        return AttachTransport(std::move(copy));
    } catch (...) {
        return kMbUnexpectedException;
    }
}

std::unique_ptr<TWTools::IIOAbstract> CModbusComm::GetTransportCopy() const
{
    try {
        std::lock_guard guard(m_lock);
        if (!m_transport || m_transport->GetType() == TWTools::kTransportTypeHid) {
            return nullptr;
        }
        return TWTools::CopyTransportByType(*m_transport);
    } catch (...) {
        return nullptr;
    }
}

// The answers still owed belong to the line being given up, so they are forgotten with it.
// Otherwise an answer on the next transport could be matched against requests that never went
// there.
uint32_t CModbusComm::ReleaseTransport()
{
    return Guarded([&]() -> uint32_t {
        m_transport.reset();
        m_owed.Clear();
        return 0;
    });
}

bool CModbusComm::HasTransport() const
{
    std::lock_guard guard(m_lock);
    return m_transport != nullptr;
}

uint32_t CModbusComm::GetConnectionType(uint32_t& type) const
{
    return Guarded([&]() -> uint32_t {
        if (!m_transport) {
            return kMbNoConnection;
        }
        type = m_transport->GetType();
        return 0;
    });
}

// Settings ----------------------------------------------------------------------------------------

uint32_t CModbusComm::SetTransmissionMode(uint32_t mode)
{
    return Guarded([&]() -> uint32_t {
        if (m_transport && m_transport->GetType() == TWTools::kTransportTypeSerial) {
            TWTools::CSerialComm* serial = m_transport->AsSerial();
            if (!serial) {
                return kMbInvalidConnectionType;
            }
            // RTU and Modbus-IP frames end on silence; ASCII ones (and unknown modes) on the line feed.
            const uint32_t result =
                (mode == kModbusRtu || mode == kModbusIp) ? serial->SetModeRTU() : serial->SetModeASCII(0x0A);
            if (result != 0) {
                return result;
            }
        }
        // Reached only when the serial port, if there is one, has accepted the framing, so m_mode
        // and the port agree. For other transports the mode is just stored and used when the next
        // frame is built.
        m_mode = mode;
        return 0;
    });
}

uint32_t CModbusComm::GetTransmissionMode(uint32_t& mode) const
{
    return Guarded([&]() -> uint32_t {
        mode = m_mode;
        return 0;
    });
}

uint32_t CModbusComm::SetTransmissionDelay(uint16_t ms)
{
    return Guarded([&]() -> uint32_t {
        // Added to the read time-out of every attempt. A value above 0 also bars the serial-line
        // procedures, as CheckSerialProcedure shows.
        m_extraResponseMs = ms;
        return 0;
    });
}

uint32_t CModbusComm::GetTransmissionDelay(uint16_t& ms) const
{
    return Guarded([&]() -> uint32_t {
        ms = m_extraResponseMs;
        return 0;
    });
}

uint32_t CModbusComm::DisableAutoWakeUp()
{
    return Guarded([&]() -> uint32_t {
        m_autoWakeUp = false;
        return 0;
    });
}

uint32_t CModbusComm::SetWakeUpThreshold(uint16_t address, uint16_t ms)
{
    return Guarded([&]() -> uint32_t {
        if (address >= m_wakeUpThreshold.size()) {
            return kMbInvalidModbusAddress;
        }
        m_wakeUpThreshold[address] = ms;
        return 0;
    });
}

// Device list -------------------------------------------------------------------------------------

uint32_t CModbusComm::AddDevice(IChannelDevice* device)
{
    // The channel keeps the bare pointer and does not own the device, which must stay alive until
    // DetachDevice or until the channel's destructor has called its Detach. Duplicates are not
    // filtered: a device added twice is listed twice, and DetachDevice takes out one entry.
    if (!device) {
        return kNullArgument;
    }
    return Guarded([&]() -> uint32_t {
        m_devices.push_back(device);
        return 0;
    });
}

uint32_t CModbusComm::DetachDevice(IChannelDevice* device)
{
    return Guarded([&]() -> uint32_t {
        const auto entry = std::find(m_devices.begin(), m_devices.end(), device);
        // An unknown device, or one already removed, counts as success, so detaching twice does no
        // harm.
        if (entry == m_devices.end()) {
            return 0;
        }
        uint16_t address = 0;
        if (device && device->GetAttachedAddress(address)) {
            if (address > 255) {
                return kMbInvalidModbusAddress;
            }
            if (address < m_wakeUpThreshold.size()) {
                // Nobody speaks to this address any more: no wake-up for it until a device sets one.
                m_wakeUpThreshold[address] = 0xFFFF;
            }
        }
        m_devices.erase(entry);
        return 0;
    });
}

uint32_t CModbusComm::GetDeviceCount() const
{
    std::lock_guard guard(m_lock);
    return static_cast<uint32_t>(m_devices.size());
}

// Transactions ------------------------------------------------------------------------------------

bool CModbusComm::IsTransportTimeoutCode(uint32_t code)
{
    return code == TWTools::kModemReadTimeout || code == TWTools::kIPReadTimeout;
}

// Time in ms for a number of bytes at 10 bits each, hence the factor 10 x 1000. At 19200 baud 25
// bytes take 250000 / 19200 = 13 ms. The default rate stands in for transports other than serial
// and for a port that does not report a usable baud index.
uint32_t CModbusComm::CharacterTime(uint32_t bytes) const
{
    std::lock_guard guard(m_lock);
    uint32_t baud = kDefaultBaud;
    if (m_transport && m_transport->GetType() == TWTools::kTransportTypeSerial) {
        if (TWTools::CSerialComm* serial = m_transport->AsSerial()) {
            uint32_t baudIndex = 0;
            uint32_t dataBits = 0;
            uint32_t parity = 0;
            uint32_t stopBits = 0;
            if (serial->GetPortConfiguration(baudIndex, dataBits, parity, stopBits) == 0 &&
                baudIndex < std::size(TWTools::kSerialBaudRates)) {
                baud = TWTools::kSerialBaudRates[baudIndex];
            }
        }
    }
    // Multiplied in 64 bits, because a 32-bit product would overflow from 429497 bytes on.
    return static_cast<uint32_t>(static_cast<uint64_t>(bytes) * 10000 / baud);
}

uint32_t CModbusComm::SendWakeUp(uint16_t address)
{
    return Guarded([&]() { return SendWakeUpLocked(address); });
}

// Sends a Report Slave ID request and waits without reading an answer. A failed write is not
// reported: apart from a missing transport the result is 0, and the transaction that follows shows
// whether the line works. ASCII sends the frame twice, so there it costs the wait twice.
uint32_t CModbusComm::SendWakeUpLocked(uint16_t address)
{
    if (!m_transport) {
        return kMbNoConnection;
    }
    // A message of its own, so the channel's request and its transaction id stay as they are.
    CMBMsg wakeUp;
    wakeUp.BuildReportSlaveIdRequest(address);
    const int sendings = m_mode == kModbusAscii ? 2 : 1;
    const uint32_t waitMs = m_transport->GetType() == TWTools::kTransportTypeIP ? 500 : 250;
    for (int i = 0; i < sendings; ++i) {
        CByteBuffer frame;
        if (wakeUp.BuildFrame(m_mode, frame) == 0) {
            m_transport->Write(frame, 0);
            // Whatever the wake-up brought back is unread, so the next transaction has to clear
            // the transport with PurgeAll before it sends.
            m_answered = false;
        }
        Sleep(waitMs);
    }
    // Counts as traffic, so the next transaction neither wakes the line again at once nor skips
    // the gap between messages.
    m_lastTraffic.Start();
    return 0;
}

// Looks the setting up at most once in 100 ms and uses the kept value in between, so a changed
// setting takes effect after that time at the latest.
uint32_t CModbusComm::TakeInterMessageGap()
{
    if (!m_gapKnown || m_gapAge.GetElapsedMs() >= kGapRefreshMs) {
        m_gap = GetInterMsgDelayTO();
        m_gapAge.Start();
        m_gapKnown = true;
    }
    return m_gap;
}

// Arms two defences for the time after a missed or doubtful answer. The running m_quietSince makes
// AwaitQuietLine listen before the next send, and m_wary makes CheckAnswerStands test the next
// answer that is accepted.
void CModbusComm::AwaitLateAnswer(uint32_t windowMs)
{
    // Modbus-IP tells a late answer by its transaction id.
    if (m_mode == kModbusIp) {
        return;
    }
    m_quietWindowMs = windowMs;
    m_quietSince.Start();
    m_wary = true;
}

// Each whole answer found in the bytes settles the request it belongs to. Bytes that form no
// answer still show that something came, so they are passed on once as a null answer.
void CModbusComm::PayLateAnswers(const CByteBuffer& bytes)
{
    const LateAnswers late = SplitLateAnswers(m_mode, bytes);
    for (const CByteBuffer& answer : late.answers) {
        m_owed.PayLate(&answer, m_epoch.GetElapsedMs());
    }
    if (late.garbled) {
        m_owed.PayLate(nullptr, m_epoch.GetElapsedMs());
    }
}

// Tests an accepted answer by listening for one more window. If request A timed out and B was
// sent, A's late answer may have been taken for B's; B's own answer then arrives during this
// window and gives the mix-up away. The price is a full window of waiting for each good answer
// while the line is in doubt.
CModbusComm::AnswerCheck CModbusComm::CheckAnswerStands(uint32_t sentMs, uint32_t windowMs,
                                                        CProgressStatus* cancel)
{
    CByteBuffer next;
    const uint32_t result = m_transport->Read(kLateAnswerReadBytes, next, windowMs, cancel);
    if (cancel && cancel->IsCancelled()) {
        return AnswerCheck::Cancelled;
    }
    if (!next.IsEmpty()) {
        // The instrument answers one request behind: what was taken belongs to an earlier frame.
        TraceFailure(u"late answer taken and discarded", kMbInvalidResponseLength);
        // What was taken was an earlier frame's: the frame sent is owed, and what came pays its own.
        m_owed.Owe(m_message.GetRequest(), sentMs, windowMs);
        // Must come after Owe: the bytes that just arrived may be the answer to the very frame
        // sent, and they can settle it only once it is listed.
        PayLateAnswers(next);
        m_unansweredInRow = 0;
        m_quietWindowMs = windowMs;
        m_quietSince.Start();
        return AnswerCheck::Late;
    }
    // Only a line that stayed quiet for the whole window clears the doubt; a failing read leaves it.
    if (IsReadTimeout(result)) {
        m_wary = false;
    }
    return AnswerCheck::Stands;
}

// Waits until the line has been quiet for the window set by AwaitLateAnswer. Quiet time already
// passed counts: of a 500 ms window with 200 ms gone, 300 ms are left to read. Bytes that come
// restart the window, and after four windows, here 2000 ms, the wait is given up. False means
// cancelled, and the watch then keeps running so that the next transaction still waits.
bool CModbusComm::AwaitQuietLine(CProgressStatus* cancel)
{
    if (!m_quietSince.IsRunning()) {
        return true;
    }
    const uint32_t window = m_quietWindowMs;
    CStopWatch waited(m_clock.ticks);
    waited.Start();
    // Bytes keep the line from being quiet, up to a few windows: a line that never falls silent is
    // left to the answer checks.
    for (uint32_t quiet = m_quietSince.GetElapsedMs();
         quiet < window && waited.GetElapsedMs() < kMaxQuietWindows * window; quiet = m_quietSince.GetElapsedMs()) {
        CByteBuffer late;
        m_transport->Read(kLateAnswerReadBytes, late, window - quiet, cancel);
        if (cancel && cancel->IsCancelled()) {
            return false;
        }
        // A read that brought nothing waited out the rest of the window, or the line failed: the
        // attempt that follows tells.
        if (late.IsEmpty()) {
            break;
        }
        TraceFailure(u"late answer discarded", 0);
        PayLateAnswers(late);
        // Late bytes still prove that an instrument is there, so the count of unanswered requests
        // starts over.
        m_unansweredInRow = 0;
        m_quietSince.Start();
    }
    m_quietSince.Reset();
    return true;
}

void CModbusComm::StopOnSilentLine(bool stop)
{
    std::lock_guard guard(m_lock);
    m_stopOnSilentLine = stop;
}

bool CModbusComm::LineFellSilent() const
{
    std::lock_guard guard(m_lock);
    // The count goes up once for a transaction that ends without an answer, not for each of its
    // attempts, and goes back to 0 as soon as any bytes arrive.
    return m_unansweredInRow >= kSilentLineRequests;
}

uint32_t CModbusComm::Transact(uint32_t timeoutMs, uint16_t retries)
{
    return Guarded([&]() { return TransactLocked(timeoutMs, retries); });
}

// Sends the request held in m_message and returns 0 once m_message holds an accepted answer to it.
// The lock must be held and the request complete. Each pass of the loop waits for a quiet line,
// sends, reads and judges; a failed pass uses up an attempt, and retries counts the attempts after
// the first, so 2 allows three. Busy answers have a limit of their own, and refused late answers
// can repeat a pass without using an attempt.
uint32_t CModbusComm::TransactLocked(uint32_t timeoutMs, uint16_t retries, CProgressStatus* cancel)
{
    if (!m_transport) {
        return kMbNoConnection;
    }
    // With the stop switched on, a silent line fails at once with the code of the last time-out,
    // sparing the caller another full wait.
    if (m_stopOnSilentLine && m_unansweredInRow >= kSilentLineRequests) {
        TraceFailure(u"line silent, request not sent", m_silentLineCode);
        return m_silentLineCode;
    }
    const uint16_t address = m_message.GetDeviceAddress();
    const uint32_t threshold =
        address < m_wakeUpThreshold.size() ? m_wakeUpThreshold[address] : kDefaultWakeUpThresholdMs;
    // Wakes the line when there has been no traffic yet or none for the threshold of the addressed
    // device. The wake-up itself goes to the common wake-up address, not to that device.
    if (m_autoWakeUp && (!HadTraffic() || m_lastTraffic.GetElapsedMs() >= threshold)) {
        SendWakeUpLocked(kWakeUpAddress);
    }

    CByteBuffer frame;
    uint32_t result = m_message.BuildFrame(m_mode, frame);
    if (result != 0) {
        return result;
    }
    uint32_t expected = 0;
    result = m_message.GetExpectedResponseLength(m_mode, expected);
    if (result != 0) {
        return result;
    }
    // The caller's time-out covers the device's reaction only. The time to transmit the longest
    // expected answer is added: 1000 ms and 25 bytes at 19200 baud give 1013 ms.
    const uint32_t readTimeout = timeoutMs + m_extraResponseMs + CharacterTime(expected);

    uint32_t attempts = 0;
    uint32_t busyRetries = 0;
    bool busy = false;
    bool lateAnswerSeen = false;
    uint32_t lateRefusals = 0;
    bool sent = false;
    // The failure of the first attempt that went without an answer it could take.
    uint32_t unanswered = 0;
    CByteBuffer answer;
    for (;;) {
        if (sent && !busy && unanswered == 0) {
            unanswered = result;
        }
        // Busy answers may carry the loop past the retries until busyRetries exceeds the limit.
        // With retries 0 and a limit of 3, the counter passes this test at 0, 1, 2 and 3, which
        // allows four repeats after the first send.
        if (attempts > retries && !(busy && busyRetries <= m_busyRetryLimit)) {
            break;
        }
        if (busy) {
            ++busyRetries;
            busy = false;
        }
        if (cancel && cancel->IsCancelled()) {
            TraceFailure(u"transaction cancelled", kMbTransactionCancelled);
            return kMbTransactionCancelled;
        }
        if (!AwaitQuietLine(cancel)) {
            TraceFailure(u"transaction cancelled", kMbTransactionCancelled);
            return kMbTransactionCancelled;
        }
        const uint32_t gap = TakeInterMessageGap();
        // Sleeps the whole gap and not what is left of it, so the pause between two messages is at
        // least the gap.
        if (HadTraffic() && m_lastTraffic.GetElapsedMs() < gap) {
            Sleep(gap);
        }
        if (m_mode != kModbusIp && !m_owed.IsEmpty()) {
            // Answers that came since the line was last read pay the requests they answer before the
            // purge drops them.
            CByteBuffer late;
            m_transport->Read(kLateAnswerReadBytes, late, 0, cancel);
            if (!late.IsEmpty()) {
                TraceFailure(u"late answer discarded", 0);
                PayLateAnswers(late);
                m_unansweredInRow = 0;
            }
        }
        // After a completed exchange only the input can hold leftovers. After anything else, a
        // failed write or a missed answer included, both directions are cleared.
        if (m_answered) {
            m_transport->PurgeInput();
        } else {
            m_transport->PurgeAll();
        }
        // Cleared before the write, so each way out that does not reach an accepted answer makes
        // the next send clear everything.
        m_answered = false;

        // Every attempt sends the same frame, in Modbus-IP with the first attempt's transaction id: an
        // answer to an earlier attempt is an answer to this request too.
        result = m_transport->Write(frame, 0);
        sent = true;
        // A failed write uses an attempt but leaves nothing owed, as no answer to it is awaited.
        if (result != 0) {
            TraceFailure(u"frame write failed", result);
            ++attempts;
            continue;
        }
        m_lastTraffic.Start();
        const uint32_t sentMs = m_epoch.GetElapsedMs();
        // The frame's answer may still come after its time-out (serial framings).
        const auto owe = [&] {
            if (m_mode != kModbusIp) {
                m_owed.Owe(m_message.GetRequest(), sentMs, readTimeout);
            }
        };
        // A broadcast ends with the first successful write. No answer confirms it, so the caller
        // has to leave the devices time before sending more.
        if (m_message.IsNoAnswer()) {
            return result;
        }

        bool dropped = false;
        result = ReadAnswer(*m_transport, m_mode, m_clock.ticks, frame, expected, answer, readTimeout, cancel,
                            dropped);
        // Any bytes show that the line is alive, even those of a stale answer that ReadAnswer
        // dropped.
        if (dropped || !answer.IsEmpty()) {
            m_unansweredInRow = 0;
        }
        // A read that a cancel cut short is not tried again.
        if (result != 0 && cancel && cancel->IsCancelled()) {
            TraceFailure(u"answer read cancelled", result);
            return result;
        }
        // A failure of the transport that is no time-out uses an attempt, and no late answer is
        // expected after it.
        if (result != 0 && !IsReadTimeout(result)) {
            TraceFailure(u"answer read failed", result);
            ++attempts;
            continue;
        }
        // Report Slave ID answers have one fixed length: a time-out is no answer.
        if (result != 0 && m_message.IsFixedLength()) {
            TraceFailure(u"no slave id answer", result);
            if (answer.IsEmpty()) {
                owe();
            }
            AwaitLateAnswer(readTimeout);
            ++attempts;
            continue;
        }
        // A time-out with some bytes in hand goes on to SetResponse, because expected is an upper
        // estimate and a shorter answer may still be whole.
        if (answer.IsEmpty()) {
            if (result == 0) {
                result = kMbInvalidResponseLength;
            }
            TraceFailure(u"no answer", result);
            owe();
            AwaitLateAnswer(readTimeout);
            ++attempts;
            continue;
        }
        // Counted again from the end of the answer, so the gap before the next message starts here
        // and not at the send.
        m_lastTraffic.Start();
        result = m_message.SetResponse(answer);
        if (result != 0) {
            TraceFailure(u"answer refused", result);
            // Garbled: the answer of the oldest frame owed, if any, and the one sent is still to come.
            if (!m_owed.IsEmpty()) {
                m_owed.PayLate(nullptr, m_epoch.GetElapsedMs());
                owe();
            }
            // The instrument has answered, if garbled: no late answer to a long command follows, so the
            // line need stay quiet only as long as after an ordinary read.
            AwaitLateAnswer(
                std::min(readTimeout, GetReadRegisterTO() + m_extraResponseMs + CharacterTime(expected)));
            ++attempts;
            continue;
        }
        if (!m_message.IsException() && !EchoesRequest(m_message)) {
            result = kMbInvalidResponseLength;
            TraceFailure(u"answer to another request", result);
            // The answer is paid off before the frame sent is owed. In the reverse order it could
            // be matched with the new request, which it has just been shown not to answer.
            m_owed.PayLate(&m_message.GetResponse(), m_epoch.GetElapsedMs());
            owe();
            AwaitLateAnswer(readTimeout);
            ++attempts;
            continue;
        }
        // Modbus-IP answers have been matched by transaction id already, and exception answers are
        // taken as the sent frame's without asking. Only normal serial answers are compared with
        // the requests still owed.
        const OwedAnswers::Owner owner =
            m_mode == kModbusIp || m_message.IsException()
                ? OwedAnswers::Owner::Sent
                : m_owed.Attribute(m_message.GetRequest(), m_message.GetResponse(), m_epoch.GetElapsedMs());
        if (owner == OwedAnswers::Owner::OtherRequest) {
            // It fits an earlier request still owed as well: no value of another request is returned, and
            // the frame sent is owed in its turn. The request goes out again once the line is quiet without
            // using up an attempt, and a late answer found after it below uses one. A line that stays that
            // far behind leaves the request unanswered.
            TraceFailure(u"answer may be another request's", kMbInvalidResponseLength);
            owe();
            AwaitLateAnswer(readTimeout);
            if (++lateRefusals == kMaxLateRefusals) {
                // Reported with the transport's own time-out code, so callers treat a line that
                // stays behind like one that does not answer.
                result = ReadTimeoutOf(*m_transport);
                TraceFailure(u"every answer another request's", result);
                return result;
            }
            result = kMbInvalidResponseLength;
            lateAnswerSeen = true;
            continue;
        }
        result = m_message.IsException() ? m_message.GetExceptionCode() : 0;
        // Runs only while the line is in doubt. A busy answer skips the test, since its request is
        // sent again anyway.
        if (result != kMbSlaveBusy && m_wary) {
            const AnswerCheck check = CheckAnswerStands(sentMs, readTimeout, cancel);
            if (check == AnswerCheck::Cancelled) {
                TraceFailure(u"transaction cancelled", kMbTransactionCancelled);
                return kMbTransactionCancelled;
            }
            if (check == AnswerCheck::Late) {
                // The request goes out again once the line is quiet; only a second late answer in
                // one transaction uses up an attempt.
                result = kMbInvalidResponseLength;
                if (lateAnswerSeen) {
                    ++attempts;
                }
                lateAnswerSeen = true;
                continue;
            }
        }
        // Set only for an answer that passed every check, an exception answer included.
        m_answered = true;
        if (result == 0) {
            return 0;
        }
        // An exception other than busy is the device's final word, so it is returned without using
        // up the remaining retries.
        if (result != kMbSlaveBusy) {
            if (unanswered != 0 && CMBMsg::ChangesInstrument(m_message.GetRequest())) {
                // An attempt before got no answer and may have been carried out: the refusal may be of
                // the repeat alone, so the request is not told as refused.
                TraceFailure(u"exception answer to a repeat of an unanswered request", result);
                return unanswered;
            }
            TraceFailure(u"exception answer", result);
            return result;
        }
        // A busy answer also counts as an attempt, so busy repeats first use up the normal retries
        // and then continue under their own limit.
        Sleep(m_busyResponseDelay);
        busy = true;
        ++attempts;
    }
    TraceFailure(u"transaction failed", result);
    // Only a transaction whose last attempt timed out without a single byte adds to the count. The
    // count stops at the limit, and the code is kept to answer later requests while the line is
    // held to be silent.
    if (TWTools::IsReadTimeoutCode(result) && answer.IsEmpty() && m_unansweredInRow < kSilentLineRequests) {
        ++m_unansweredInRow;
        m_silentLineCode = result;
    }
    return result;
}

// Register access ---------------------------------------------------------------------------------

uint32_t CModbusComm::ReadRegisters(uint16_t address, uint16_t registerNumber, uint16_t count,
                                    CByteBuffer& data, uint32_t timeoutMs, uint16_t retries,
                                    CProgressStatus* cancel)
{
    return Guarded([&]() -> uint32_t {
        data.Free();
        // Reading nothing succeeds without touching the line. The buffer has been emptied already,
        // so on failure too it holds no old data.
        if (count == 0) {
            return 0;
        }
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        uint16_t kind = 0;
        uint16_t offset = 0;
        if (!SplitRegister(registerNumber, kind, offset)) {
            return kMbInvalidDataAddress;
        }
        // Remembered for ReadRegisterBlock, which compares the size of its next request with it.
        m_lastReadCount = count;
        // The register kinds and the function codes cross over: input registers, kind 3, are read
        // with function 4, and holding registers, kind 4, with function 3.
        uint32_t result = m_message.BuildReadRequest(address, offset, count, kind == 3 ? 4 : 3);
        if (result == 0) {
            result = TransactLocked(timeoutMs, retries, cancel);
        }
        if (result == 0) {
            m_message.GetResponseData(data);
        }
        return result;
    });
}

template <typename Decode>
uint32_t CModbusComm::ReadDecoded(uint16_t address, uint16_t registerNumber, uint16_t count,
                                  uint32_t timeoutMs, uint16_t retries, Decode&& decode)
{
    // The lock is taken here and again in ReadRegisters, so the word order cannot change between
    // the read and the decoding. The result of decode is the result of the call.
    return Guarded([&]() -> uint32_t {
        CByteBuffer data;
        const uint32_t result = ReadRegisters(address, registerNumber, count, data, timeoutMs, retries);
        if (result != 0) {
            return result;
        }
        CByteReader reader(data);
        reader.SetHighWordFirst(m_highWordFirst);
        return decode(reader);
    });
}

uint32_t CModbusComm::ReadUShort(uint16_t address, uint16_t registerNumber, uint16_t& value,
                                 uint32_t timeoutMs, uint16_t retries)
{
    return ReadDecoded(address, registerNumber, 1, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadUInt16(value); });
}

uint32_t CModbusComm::ReadULong(uint16_t address, uint16_t registerNumber, uint32_t& value,
                                uint32_t timeoutMs, uint16_t retries)
{
    return ReadDecoded(address, registerNumber, 2, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadUInt32(value); });
}

uint32_t CModbusComm::ReadFloat(uint16_t address, uint16_t registerNumber, float& value, uint32_t timeoutMs,
                                uint16_t retries)
{
    return ReadDecoded(address, registerNumber, 2, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadFloat(value); });
}

uint32_t CModbusComm::ReadDouble(uint16_t address, uint16_t registerNumber, double& value, uint32_t timeoutMs,
                                 uint16_t retries)
{
    return ReadDecoded(address, registerNumber, 4, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadDouble(value); });
}

uint32_t CModbusComm::ReadDeviceTime(uint16_t address, uint16_t registerNumber, CDeviceTime& value,
                                     uint32_t timeoutMs, uint16_t retries)
{
    // Cleared first, so a failed read leaves zero and not an earlier time. Three registers are six
    // bytes: four for the seconds and two for the fraction, as WriteDeviceTime lays them out.
    value.Set(0, 0);
    return ReadDecoded(address, registerNumber, 3, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadDeviceTime(value); });
}

uint32_t CModbusComm::ReadString(uint16_t address, uint16_t registerNumber, uint16_t count, CWideString& text,
                                 uint32_t timeoutMs, uint16_t retries)
{
    // The count serves both as the number of registers and as the length given to the reader, one
    // register for each character.
    text.Clear();
    return ReadDecoded(address, registerNumber, count, timeoutMs, retries,
                       [&](CByteReader& reader) { return reader.ReadString(count, text); });
}

uint32_t CModbusComm::ReadRegisterBlock(uint16_t address, CByteBuffer& data, uint32_t timeoutMs,
                                        uint16_t retries, uint16_t packetSize,
                                        const CDynArray<RegisterField_s>& fields, CProgressStatus* cancel)
{
    // Joins neighbouring fields into as few reads as the packet allows and appends the data in
    // field order. Each read starts at the first field's register and covers the sum of the
    // counts, so the fields must follow one another without gaps; this is not checked. Parts read
    // before a failure stay in data.
    return Guarded([&]() -> uint32_t {
        if (address > 255) {
            return kMbInvalidDeviceAddress;
        }
        data.Free();
        const uint32_t maxBytes = CMBMsg::CalcMaxDataBytes(3, packetSize, m_mode, 0);
        // The packet and the protocol each set a limit. An RTU packet of 256 bytes holds 251 data
        // bytes, which makes 125 registers; fields of 60, 60 and 10 registers then go out as reads
        // of 120 and 10.
        const uint32_t maxRegisters = std::min<uint32_t>(maxBytes / 2, 125);
        uint32_t type = 0;
        uint32_t result = GetConnectionType(type);
        if (result != 0) {
            return result;
        }
        const uint32_t n = fields.GetCount();
        uint32_t i = 0;
        while (i < n) {
            // A single field is never split, so one that does not fit the packet ends the block.
            if (2u * fields[i].count > maxBytes) {
                return kMbBlockReadMinimum;
            }
            uint32_t total = fields[i].count;
            uint32_t end = i + 1;
            while (end < n && total + fields[end].count <= maxRegisters) {
                total += fields[end].count;
                ++end;
            }
            // Off a serial line a request of the same size as the last one goes out one field shorter.
            if (type != TWTools::kTransportTypeSerial && total == m_lastReadCount && end - i > 1) {
                --end;
                total -= fields[end].count;
            }
            CByteBuffer part;
            result = ReadRegisters(address, fields[i].registerNumber, static_cast<uint16_t>(total), part,
                                   timeoutMs, retries, cancel);
            if (result != 0) {
                return result;
            }
            if (!data.Append(part)) {
                return kOutOfMemory;
            }
            i = end;
        }
        return 0;
    });
}

uint32_t CModbusComm::WriteRegisters(uint16_t address, uint16_t registerNumber, uint16_t count,
                                     const CByteBuffer& data, uint32_t timeoutMs, uint16_t retries)
{
    return Guarded([&]() -> uint32_t {
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        uint16_t kind = 0;
        uint16_t offset = 0;
        // Only holding registers can be written; a valid input register number is refused with the
        // same code as a number outside both tables.
        if (!SplitRegister(registerNumber, kind, offset) || kind != 4) {
            return kMbInvalidDataAddress;
        }
        // A tighter limit than the 120 registers the message itself would take: at most 120 data
        // bytes go out in one write.
        if (count > 60) {
            return kMbInvalidRegisterCount;
        }
        const uint32_t result = m_message.BuildWriteRequest(address, offset, count, data);
        return result != 0 ? result : TransactLocked(timeoutMs, retries);
    });
}

template <typename Encode>
uint32_t CModbusComm::WriteEncoded(uint16_t address, uint16_t registerNumber, uint16_t count,
                                   uint32_t timeoutMs, uint16_t retries, Encode&& encode)
{
    // The encoder has to produce exactly two bytes for each register counted, or BuildWriteRequest
    // refuses the data. Its false is reported as kOutOfMemory, and nothing is sent then.
    return Guarded([&]() -> uint32_t {
        CByteBuffer data;
        CByteWriter writer(data);
        writer.SetHighWordFirst(m_highWordFirst);
        if (!encode(writer)) {
            return kOutOfMemory;
        }
        return WriteRegisters(address, registerNumber, count, data, timeoutMs, retries);
    });
}

uint32_t CModbusComm::WriteUShortAt(uint16_t address, uint16_t registerNumber, uint16_t value,
                                    uint32_t timeoutMs, uint16_t retries)
{
    return WriteEncoded(address, registerNumber, 1, timeoutMs, retries,
                        [&](CByteWriter& writer) { return writer.WriteUInt16(value); });
}

uint32_t CModbusComm::WriteULong(uint16_t address, uint16_t registerNumber, uint32_t value,
                                 uint32_t timeoutMs, uint16_t retries)
{
    return WriteEncoded(address, registerNumber, 2, timeoutMs, retries,
                        [&](CByteWriter& writer) { return writer.WriteUInt32(value); });
}

uint32_t CModbusComm::WriteFloat(uint16_t address, uint16_t registerNumber, float value, uint32_t timeoutMs,
                                 uint16_t retries)
{
    return WriteEncoded(address, registerNumber, 2, timeoutMs, retries,
                        [&](CByteWriter& writer) { return writer.WriteFloat(value); });
}

uint32_t CModbusComm::WriteDouble(uint16_t address, uint16_t registerNumber, double value, uint32_t timeoutMs,
                                  uint16_t retries)
{
    return WriteEncoded(address, registerNumber, 4, timeoutMs, retries,
                        [&](CByteWriter& writer) { return writer.WriteDouble(value); });
}

uint32_t CModbusComm::WriteDeviceTime(uint16_t address, uint16_t registerNumber, const CDeviceTime& value,
                                      uint32_t timeoutMs, uint16_t retries)
{
    // The word order of the channel applies to the 32-bit seconds; the fraction is a single word
    // and is not affected.
    return WriteEncoded(address, registerNumber, 3, timeoutMs, retries, [&](CByteWriter& writer) {
        return writer.WriteUInt32(value.GetSeconds()) && writer.WriteUInt16(value.GetFraction());
    });
}

uint32_t CModbusComm::WriteString(uint16_t address, uint16_t registerNumber, const CWideString& text,
                                  uint32_t timeoutMs, uint16_t retries)
{
    // The field has a fixed size of 32 registers, so the writer must give 64 bytes however short
    // the text is.
    return WriteEncoded(address, registerNumber, 32, timeoutMs, retries,
                        [&](CByteWriter& writer) { return writer.WriteString(text, 32); });
}

uint32_t WriteUShort(CModbusComm* channel, uint16_t address, uint16_t registerNumber, uint16_t value,
                     uint32_t timeoutMs, uint16_t retries)
{
    if (!channel) {
        return kNullArgument;
    }
    return channel->WriteUShortAt(address, registerNumber, value, timeoutMs, retries);
}

// Vendor functions --------------------------------------------------------------------------------

uint32_t CModbusComm::ReadFileBlock(uint16_t address, uint32_t offset, uint16_t byteCount, CByteBuffer& data,
                                    uint32_t timeoutMs, uint16_t retries, uint16_t blockFormat,
                                    CProgressStatus* cancel)
{
    return Guarded([&]() -> uint32_t {
        data.Free();
        // An empty block succeeds without a request, as does an empty write in WriteFileBlock.
        if (byteCount == 0) {
            return 0;
        }
        // Refuses what does not fit the address byte. The builder is stricter: address 0 or 250
        // passes here and comes back as kMbInvalidDeviceAddress, because a read needs an answer.
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        uint32_t result =
            m_message.BuildReadFileBlockRequest(address, offset, byteCount, blockFormat, m_highWordFirst);
        if (result == 0) {
            result = TransactLocked(timeoutMs, retries, cancel);
        }
        if (result == 0) {
            m_message.GetResponseData(data);
        }
        return result;
    });
}

uint32_t CModbusComm::WriteFileBlock(uint16_t address, uint32_t offset, const CByteBuffer& data,
                                     uint32_t timeoutMs, uint16_t retries, CProgressStatus* cancel)
{
    return Guarded([&]() -> uint32_t {
        if (data.IsEmpty()) {
            return 0;
        }
        // Address 0 is allowed here and makes the write a broadcast, which returns as soon as the
        // frame is written.
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        const uint32_t result = m_message.BuildWriteFileBlockRequest(address, offset, data, m_highWordFirst);
        return result != 0 ? result : TransactLocked(timeoutMs, retries, cancel);
    });
}

uint32_t CModbusComm::SendExtendedFileSetup(uint16_t address, TWFileSetupRecord_s& record, uint32_t timeoutMs,
                                            uint16_t retries)
{
    return Guarded([&]() -> uint32_t {
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        uint32_t result = m_message.BuildExtendedFileSetupRequest(record, address, m_highWordFirst);
        if (result == 0) {
            result = TransactLocked(timeoutMs, retries);
        }
        if (result != 0) {
            return result;
        }
        CByteBuffer data;
        m_message.GetResponseData(data);
        CByteReader reader(data);
        reader.SetHighWordFirst(m_highWordFirst);
        // Decoded into a record of its own, so the caller's record is replaced only by an answer
        // read in full. What comes back in it is the set-up the device answered with, which may
        // differ from the one sent.
        TWFileSetupRecord_s answered;
        result = answered.Read(reader);
        if (result == 0) {
            record = answered;
        }
        return result;
    });
}

uint32_t CModbusComm::ReadLogDirectoryRecordBytes(uint16_t address, uint16_t recordIndex, CByteBuffer& record,
                                                  uint32_t timeoutMs, uint16_t retries)
{
    return Guarded([&]() -> uint32_t {
        record.Free();
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        uint32_t result = m_message.BuildReadLogDirRecordRequest(address, recordIndex);
        if (result == 0) {
            result = TransactLocked(timeoutMs, retries);
        }
        // With address, function and CRC cut off, 224 of the 228 bytes of the answer remain.
        if (result == 0) {
            m_message.GetResponseData(record);
        }
        return result;
    });
}

uint32_t CModbusComm::ReadLogDirectoryRecord(uint16_t address, uint16_t recordIndex,
                                             TWDirectoryRecord_s& record, uint32_t timeoutMs,
                                             uint16_t retries)
{
    return Guarded([&]() -> uint32_t {
        CByteBuffer bytes;
        uint32_t result = ReadLogDirectoryRecordBytes(address, recordIndex, bytes, timeoutMs, retries);
        if (result != 0) {
            return result;
        }
        // Parsed aside for the same reason as the set-up record: bytes that do not decode leave
        // the caller's record as it was.
        TWDirectoryRecord_s parsed;
        result = parsed.Decode(bytes, 2);
        if (result == 0) {
            record = parsed;
        }
        return result;
    });
}

// Report Slave ID ---------------------------------------------------------------------------------

uint32_t CModbusComm::SendReportSlaveId(uint16_t address, uint32_t timeoutMs, uint16_t retries,
                                        CByteBuffer& data)
{
    return Guarded([&]() -> uint32_t {
        data.Free();
        if (address > 255) {
            return kMbInvalidDeviceAddress;
        }
        uint32_t result = m_message.BuildReportSlaveIdRequest(address);
        if (result == 0) {
            result = TransactLocked(timeoutMs, retries);
        }
        // GetResponseData also removes the byte count, so of the 28 bytes of the answer the 23
        // data bytes are handed on.
        if (result == 0) {
            m_message.GetResponseData(data);
        }
        return result;
    });
}

uint32_t CModbusComm::ReportSlaveId(uint16_t address, TWSlaveIdRecord_s& record, uint32_t timeoutMs,
                                    uint16_t retries)
{
    return Guarded([&]() -> uint32_t {
        if (address > 255) {
            return kMbInvalidModbusAddress;
        }
        CByteBuffer data;
        uint32_t result = SendReportSlaveId(address, timeoutMs, retries, data);
        if (result != 0) {
            return result;
        }
        return DecodeSlaveIdRecord(data, m_highWordFirst, record);
    });
}

// Serial-line procedures --------------------------------------------------------------------------

uint32_t CModbusComm::CheckSerialProcedure(TWTools::CSerialComm*& serial) const
{
    // Set to null first, so the caller gets a port only together with result 0. The procedures
    // change port settings and time their steps tightly, so they need a serial transport and no
    // extra response delay.
    serial = nullptr;
    if (!m_transport) {
        return kMbNoConnection;
    }
    if (m_transport->GetType() != TWTools::kTransportTypeSerial || m_extraResponseMs > 0) {
        return kMbInvalidConnectionType;
    }
    serial = m_transport->AsSerial();
    return serial ? 0 : kMbInvalidConnectionType;
}

uint32_t CModbusComm::SearchForDevice(TWCommSettings_s& found, uint16_t firstAddress,
                                      CProgressStatus* progress)
{
    // Tries the line settings for one address after another and stops at the first answer. Per
    // address 48 ASCII and 24 RTU combinations are tried, and the wake-ups alone wait 48 x 500 ms
    // + 24 x 250 ms = 30 s, so a search over many addresses takes hours. The lock is held
    // throughout. The settings in found are written on success only.
    return Guarded([&]() -> uint32_t {
        TWTools::CSerialComm* serial = nullptr;
        uint32_t failure = CheckSerialProcedure(serial);
        if (failure != 0) {
            return failure;
        }
        if (progress) {
            // From address 1 on, 247 x 96 = 23712 steps. A start above 247 gives 0 where the
            // subtraction would wrap.
            const uint32_t addresses = firstAddress <= 247 ? 248u - firstAddress : 0u;
            progress->SetTotal(addresses * kCombinationsPerAddress);
            progress->GetStopWatch().Start();
        }
        uint32_t result = kMbSearchNotFound;
        for (uint32_t address = firstAddress; address <= 247 && result == kMbSearchNotFound && failure == 0;
             ++address) {
            ForEachLineSetting(
                [&](uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits, uint32_t mode) {
                    // Seven data bits cannot carry RTU, so these combinations are passed over, but
                    // they still count as progress because the total includes them.
                    if (!(dataBits == 0 && mode == kModbusRtu)) {
                        // The framing, the port and the wake-up must be in place in this order
                        // before the query, as the wake-up is sent with the settings under test.
                        if ((failure = SetTransmissionMode(mode)) != 0 ||
                            (failure = serial->SetPortConfiguration(baud, dataBits, parity, stopBits)) != 0 ||
                            (failure = SendWakeUpLocked(kWakeUpAddress)) != 0) {
                            return false;
                        }
                        TWSlaveIdRecord_s record;
                        if (ReportSlaveId(static_cast<uint16_t>(address), record, 150, 0) == 0) {
                            found.address = static_cast<uint16_t>(address);
                            found.baudIndex = baud;
                            found.dataBitsIndex = dataBits;
                            found.parityIndex = parity;
                            found.stopBitsIndex = stopBits;
                            found.framingIndex = mode;
                            result = 0;
                        }
                    }
                    if (progress) {
                        progress->IncrementCount();
                        // A cancel that arrives together with a hit does not discard the hit.
                        if (progress->IsCancelled() && result != 0) {
                            result = kMbSearchCancelled;
                        }
                    }
                    return result == kMbSearchNotFound;
                });
        }
        if (failure != 0) {
            return failure;
        }
        if (progress) {
            progress->GetStopWatch().Stop();
        }
        // The port stays at the last combination tried.
        return result;
    });
}

uint32_t CModbusComm::BroadcastCommSettingsAllRates(CProgressStatus* progress)
{
    // Sends the same register write to all devices under each line setting, so that a device hears
    // it whatever its own setting is. Nothing confirms the writes. A cancel ends the walk with
    // result still 0, so the port is then set as after a full run.
    return Guarded([&]() -> uint32_t {
        TWTools::CSerialComm* serial = nullptr;
        uint32_t result = CheckSerialProcedure(serial);
        if (result != 0) {
            return result;
        }
        if (progress) {
            progress->SetTotal(kCombinationsPerAddress);
            progress->GetStopWatch().Start();
        }
        SendWakeUpLocked(kWakeUpAddress);
        const CByteBuffer lineFeed(reinterpret_cast<const uint8_t*>("\n"), 1);
        const bool completed = ForEachLineSetting(
            [&](uint32_t baud, uint32_t dataBits, uint32_t parity, uint32_t stopBits, uint32_t mode) {
                // Seven data bits carry no RTU frame.
                if (!(dataBits == 0 && mode == kModbusRtu)) {
                    if ((result = SetTransmissionMode(mode)) != 0 ||
                        (result = serial->SetPortConfiguration(baud, dataBits, parity, stopBits)) != 0) {
                        return false;
                    }
                    // The line feed is written past TransactLocked, so the flag is cleared by hand
                    // to make the next transaction clear both directions.
                    m_answered = false;
                    if ((result = m_transport->Write(lineFeed, 1)) != 0) {
                        return false;
                    }
                    Sleep(100);
                    // Address 0 makes this a broadcast: it returns once written, and the sleep
                    // after it gives the devices time before the port changes.
                    if ((result = WriteUShortAt(0, 49201, 18, 0, 0)) != 0) {
                        return false;
                    }
                    Sleep(200);
                }
                if (progress) {
                    progress->IncrementCount();
                    if (progress->IsCancelled()) {
                        return false;
                    }
                }
                return true;
            });
        if (result != 0) {
            // A failed step leaves the port where it was.
            return result;
        }
        (void)completed;
        if (progress) {
            progress->GetStopWatch().Stop();
        }
        // RTU framing goes with data bits index 1, the one the walk above allows for RTU. The port
        // is left at this setting for the requests that follow.
        SetTransmissionMode(kModbusRtu);
        return serial->SetPortConfiguration(6, 1, 0, 0);
    });
}

uint32_t CModbusComm::BroadcastDefaultCommSettings(CProgressStatus* progress)
{
    return Guarded([&]() -> uint32_t {
        // Has to succeed first: it leaves the port at the setting under which the next write goes
        // out, once and again as a broadcast.
        uint32_t result = BroadcastCommSettingsAllRates(progress);
        if (result != 0) {
            return result;
        }
        if ((result = WriteUShortAt(0, 49200, 1, 0, 0)) != 0) {
            return result;
        }
        // No answer follows a broadcast, so the devices get this time before the caller can send
        // again.
        Sleep(300);
        return 0;
    });
}
