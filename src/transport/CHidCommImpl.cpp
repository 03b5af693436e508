/*
 * Carries byte messages over HID feature reports. Write cuts its data into chunks, and Read polls
 * the device until a message from ':' to line feed is complete. The main lock lets one transfer
 * run at a time, while the I/O lock guards the device pointer and the two activity flags. BeginIo
 * and EndIo bracket each use of the device, so that Close, called from another thread, can stop a
 * read and wait before it frees the device.
 */
#include "transport/CHidCommImpl.h"

#include "foundation/ByteFormat.h"
#include "foundation/CStopWatch.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace TWTools {

namespace {

constexpr uint8_t kReadRequest[8] = {0x65, 0x3F, 0x00, 0x08, 0x00, 0x00, 0x00, 0x03};
constexpr uint8_t kAnswerReportId = 0x3C;
// The 16-byte write report is 8 bytes of header plus one chunk, so this size and the report array
// must change together.
constexpr uint32_t kChunkBytes = 8;

// The living implementations, entered by their constructor and removed by their destructor. The
// pointers do not own anything.
struct HidList
{
    std::mutex lock;
    std::vector<CHidCommImpl*> items;
};

HidList& OpenHidDevices()
{
    // Never freed on purpose, so a transport destroyed late in program exit still finds the list
    // and its lock.
    static HidList* list = new HidList;
    return *list;
}

} // namespace

CHidCommImpl::CHidCommImpl(std::unique_ptr<platform::IHidFeatureDevice> device, const CWideString& deviceName,
                           HidTiming timing)
    : CTransportImplBase(kTag, u"CHidCommImpl"), m_timing(std::move(timing)), m_device(std::move(device)),
      m_deviceName(deviceName)
{
    std::lock_guard lock(OpenHidDevices().lock);
    OpenHidDevices().items.push_back(this);
}

CHidCommImpl::~CHidCommImpl()
{
    // Comes first, as it waits for a running transfer to end while the members it uses still
    // exist.
    Close();
    ClearStatistics();
    SetLastError(0);
    HidList& list = OpenHidDevices();
    std::lock_guard lock(list.lock);
    list.items.erase(std::remove(list.items.begin(), list.items.end(), this), list.items.end());
}

uint32_t CHidCommImpl::LiveCount()
{
    std::lock_guard lock(OpenHidDevices().lock);
    return static_cast<uint32_t>(OpenHidDevices().items.size());
}

void CHidCommImpl::Sleep(uint32_t ms) const
{
    if (m_timing.sleep) {
        m_timing.sleep(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

CWideString CHidCommImpl::Render(const uint8_t* bytes, uint32_t n) const
{
    // Arguments of a trace line are evaluated even when tracing is off; the test saves the
    // formatting then.
    return TraceOn() ? FormatPrintableBytes(CByteBuffer(bytes, n)) : CWideString();
}

// Tests the device and raises the flag under one lock, so Close either sees the flag and waits or
// has already taken the device. The pointer is good until the matching EndIo. On null the flag is
// untouched and EndIo must not be called.
platform::IHidFeatureDevice* CHidCommImpl::BeginIo(bool& flag)
{
    std::lock_guard lock(m_ioLock);
    if (!m_device) {
        return nullptr;
    }
    flag = true;
    return m_device.get();
}

// Every path after a successful BeginIo has to come through here, or Close waits forever.
void CHidCommImpl::EndIo(bool& flag)
{
    {
        std::lock_guard lock(m_ioLock);
        // Cleared under the lock, so that Close cannot miss the change between testing the flags
        // and going to sleep.
        flag = false;
    }
    m_ioIdle.notify_all();
}

bool CHidCommImpl::IsOpen() const
{
    std::lock_guard lock(m_ioLock);
    return m_device != nullptr;
}

// Does not take the main lock: a read holds it until it ends, so Close could not raise the abort
// flag in time to stop it. A second call finds no device and also returns 0.
uint32_t CHidCommImpl::Close()
{
    CWideString name;
    {
        std::lock_guard lock(m_ioLock);
        name = m_deviceName;
    }
    Trace() << u"Closing Port: " << name << kTraceEnd;
    std::unique_ptr<platform::IHidFeatureDevice> device;
    {
        std::unique_lock lock(m_ioLock);
        if (m_readActive || m_writeActive) {
            Trace() << u"IO is active - waiting for completion: " << name << kTraceEnd;
            m_abort = true;
            // The read loop tests the flag before every poll; a write ends by itself.
            m_ioIdle.wait(lock, [&] { return !m_readActive && !m_writeActive; });
        }
        // From here BeginIo and IsOpen find the port closed.
        device = std::move(m_device);
        m_deviceName.SetEmpty();
    }
    // Freed outside the lock: nobody can reach it any more.
    device.reset();
    Trace() << u"Port closed" << kTraceEnd;
    return 0;
}

uint32_t CHidCommImpl::Write(const CByteBuffer& bytes)
{
    std::lock_guard lock(m_mainLock);
    SetLastError(0);
    const uint32_t n = bytes.GetLength();
    if (TraceOn()) {
        Trace() << u"Starting port write - " << n << u" bytes:\n" << FormatPrintableBytes(bytes) << kTraceEnd;
    }
    platform::IHidFeatureDevice* device = BeginIo(m_writeActive);
    if (!device) {
        Trace() << u"Port is closed" << kTraceEnd;
        return kHidPortClosed;
    }
    // Tested after BeginIo, so an empty write to a closed port still reports the closed port.
    if (n == 0) {
        EndIo(m_writeActive);
        return 0;
    }
    Sleep(50);
    const uint8_t* data = bytes.GetData();
    // 17 bytes go out as chunks of 8, 8 and 1. The last report carries the count 1 and stays 16
    // bytes long, its unused end filled with zeros.
    for (uint32_t start = 0; start < n; start += kChunkBytes) {
        const uint32_t chunk = std::min(kChunkBytes, n - start);
        uint8_t report[16] = {0x66, 0x3C, 0x02, static_cast<uint8_t>(chunk), 0, 0, 0, 0};
        std::copy(data + start, data + start + chunk, report + 8);
        const int error = device->SetFeature(report, sizeof report);
        if (error != 0) {
            Trace() << u"HidD_SetFeature error." << kTraceEnd;
            SetLastError(static_cast<uint32_t>(error));
            Trace() << u"Error Write  - " << FormatLastErrorText(static_cast<uint32_t>(error)) << kTraceEnd;
            EndIo(m_writeActive);
            // Chunks sent before the failure are not taken back, so the device may hold the start
            // of the message.
            return kHidWriteError;
        }
        Trace() << u"I2C Write - " << chunk << u" bytes:\n" << Render(data + start, chunk) << kTraceEnd;
    }
    // Reached only when all chunks are out; a failed write adds nothing to the count.
    AddStatistic(0, n);
    Trace() << u"Write Completed" << kTraceEnd;
    EndIo(m_writeActive);
    return 0;
}

// One request and one fetch. On false the system's error code has been stored, and the caller
// reads it back for its trace line.
bool CHidCommImpl::PollAnswer(platform::IHidFeatureDevice& device, uint8_t (&answer)[8])
{
    int error = device.SetFeature(kReadRequest, sizeof kReadRequest);
    if (error != 0) {
        Trace() << u"HidD_SetFeature error." << kTraceEnd;
        SetLastError(static_cast<uint32_t>(error));
        return false;
    }
    std::fill(std::begin(answer), std::end(answer), 0);
    // HidD_GetFeature takes the id of the wanted report from the first byte of the buffer, so it
    // is set after the clearing.
    answer[0] = kAnswerReportId;
    error = device.GetFeature(answer, sizeof answer);
    if (error != 0) {
        Trace() << u"HidD_GetFeature error." << kTraceEnd;
        SetLastError(static_cast<uint32_t>(error));
        return false;
    }
    return true;
}

uint32_t CHidCommImpl::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    // Emptied before anything can fail, so old data never looks like an answer. After a timeout, a
    // failure or a cancel it may hold part of a message.
    out.TruncateBy(out.GetLength());
    std::lock_guard lock(m_mainLock);
    SetLastError(0);
    Trace() << u"Starting port read - Bytes: " << count << u" Timeout(ms): " << timeoutMs << kTraceEnd;
    platform::IHidFeatureDevice* device = BeginIo(m_readActive);
    if (!device) {
        Trace() << u"Error Read - Port closed" << kTraceEnd;
        return kHidPortClosed;
    }
    if (count == 0) {
        Trace() << u"Empty read" << kTraceEnd;
        EndIo(m_readActive);
        return 0;
    }
    Sleep(10);
    // Started after the pause, so those 10 ms do not count towards the timeout.
    CStopWatch watch(m_timing.ticks);
    watch.Start();
    uint32_t result = 0;
    bool cancelled = false;
    for (;;) {
        // Looked at before each poll, so a cancel takes effect once the current poll is over. It
        // also comes before the timeout and wins when both apply.
        if ((cancel && cancel->IsCancelled()) || m_abort.load()) {
            cancelled = true;
            break;
        }
        // Limits the whole message and not the gap between bytes. With 1000 ms a poll still starts
        // at 1000 and no more from 1001 on.
        if (watch.GetElapsedMs() > timeoutMs) {
            Trace() << u"Total Timeout\n"
                    << (TraceOn() ? FormatPrintableBytes(out) : CWideString()) << u"#Bytes read: "
                    << out.GetLength() << kTraceEnd;
            result = kHidReadTimeout;
            break;
        }
        uint8_t answer[8];
        if (!PollAnswer(*device, answer)) {
            Trace() << u"Error Read  - " << FormatLastErrorText(GetLastErrorCode()) << kTraceEnd;
            result = kHidReadFailure;
            break;
        }
        Trace() << u"I2C Read - " << uint32_t{8} << u" bytes:\n" << Render(answer, 8) << kTraceEnd;
        for (uint8_t byte : answer) {
            // Skips what comes before the start of a message: of the answer "xx:01030" only
            // ":01030" is kept, and the next answer is added to it.
            if (out.IsEmpty() && byte != ':') {
                continue;
            }
            // A new ':' restarts the message, dropping an unfinished one collected so far.
            if (byte == ':') {
                out.TruncateBy(out.GetLength());
            }
            out.Append(&byte, 1);
            // Counts bytes as they are accepted, so those of a message dropped by a restart stay
            // in the statistics.
            AddStatistic(1, 1);
            AddStatistic(2, 1);
            if (byte == '\n') {
                // What follows the line feed in the same answer is discarded and not kept for the
                // next read.
                break;
            }
        }
        // The emptiness test has to come first, as the index of the last byte would wrap around at
        // length 0.
        if (!out.IsEmpty() && *out.GetAt(out.GetLength() - 1) == '\n') {
            if (TraceOn()) {
                Trace() << CWideString(FormatTextOf(u"Read complete - Total Packet Time(ms): %d",
                                                    watch.GetElapsedMs()))
                        << u" #Bytes read: " << out.GetLength() << u"\n"
                        << FormatPrintableBytes(out) << kTraceEnd;
            }
            break;
        }
    }
    if (cancelled) {
        Trace() << u"Read cancelled - #Bytes read: " << out.GetLength() << u"\n"
                << (TraceOn() ? FormatPrintableBytes(out) : CWideString()) << kTraceEnd;
        result = kHidReadCancelled;
    }
    // The timeout, failure, cancel and success paths all leave the loop by break and meet here, so
    // the flag is lowered once for each of them.
    EndIo(m_readActive);
    return result;
}

CWideString CHidCommImpl::GetLastErrorText() const
{
    return FormatLastErrorText(GetLastErrorCode());
}

CWideString CHidCommImpl::GetName() const
{
    return CWideString(u"HID");
}

} // namespace TWTools
