#pragma once
// The test instrument on a serial line in memory, on the line's own clock (SteppedLineClock): the program
// opens it as a serial port (platform::SetSerialDeviceInMemory) and goes through its whole serial
// transport, while time moves only when the program waits on the line. Each frame written is a request;
// the instrument takes the requests in order, each once it has finished sending the answer before it, and
// an answer arrives after the delay its faults give (a late answer holds up the ones after it, as on a
// real line). A cut answer (a "drop" fault) leaves the line answering, as a serial line does, or ends it,
// as a socket closes (DropTheLineOnACut). Every run of the same requests and faults gives the same bytes
// at the same line times, however loaded the machine. Header only: a test that includes it links
// velmora_simlib.

#include "support/SteppedLineClock.h"

#include "platform/SerialPort.h"
#include "platform/SerialPortTable.h"

#include "Framing.h"
#include "InstrumentHost.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

class SimMemoryLine : public platform::ISerialDevice
{
public:
    struct Request
    {
        uint8_t unit = 0;
        velsim::Bytes pdu; // function code first
        uint64_t writtenUs = 0;
        std::thread::id writer; // the thread that wrote it

        uint8_t Function() const { return pdu.empty() ? 0 : pdu[0]; }
    };
    // Called with each request as it is written, on the writing thread, which waits on the line for its
    // answer next: what that thread shows meanwhile (a notice, a phase) is what it shows while it waits,
    // however late the instrument takes the request.
    using Hook = std::function<void(const Request& request)>;

    SimMemoryLine(velsim::InstrumentHost& host, SteppedLineClock& clock,
                  velsim::Framing framing = velsim::Framing::Rtu)
        : m_host(host), m_clock(clock), m_framing(framing)
    {
    }

    int Read(uint8_t* bytes, size_t n, int timeoutMs, size_t& read) override
    {
        read = 0;
        std::lock_guard guard(m_lock);
        const uint64_t deadline = timeoutMs < 0 ? kNever : m_clock.NowUs() + uint64_t(timeoutMs) * 1000;
        for (;;) {
            RunUntil(m_clock.NowUs());
            if (!m_arrived.empty()) {
                read = std::min(n, m_arrived.size());
                std::copy_n(m_arrived.begin(), read, bytes);
                m_arrived.erase(m_arrived.begin(), m_arrived.begin() + static_cast<std::ptrdiff_t>(read));
                return 0;
            }
            // What came before the end is read first; then the port finds its other end gone.
            if (m_gone) {
                return EIO;
            }
            const uint64_t next = NextEventUs();
            if (next == kNever || next > deadline) {
                if (deadline != kNever) {
                    m_clock.AdvanceTo(deadline);
                }
                return 0;
            }
            m_clock.AdvanceTo(next);
        }
    }

    int Write(const uint8_t* bytes, size_t n) override
    {
        std::lock_guard guard(m_lock);
        const uint64_t now = m_clock.NowUs();
        RunUntil(now);
        if (m_gone) {
            return EIO;
        }
        if (m_hook) {
            m_hook(Decoded(velsim::Bytes(bytes, bytes + n), now));
        }
        m_requests.push_back({velsim::Bytes(bytes, bytes + n), now});
        m_last = Taken{};
        m_last.writtenUs = now;
        RunUntil(now);
        return 0;
    }

    void FlushInput() override
    {
        std::lock_guard guard(m_lock);
        RunUntil(m_clock.NowUs());
        m_arrived.clear();
    }

    void SetHook(Hook hook)
    {
        std::lock_guard guard(m_lock);
        m_hook = std::move(hook);
    }

    // From now on a cut answer ends the line once its bytes have come, as a socket closes after them:
    // every read and write after them fails, and what was written and not yet taken never reaches the
    // instrument.
    void DropTheLineOnACut()
    {
        std::lock_guard guard(m_lock);
        m_dropsOnCut = true;
    }

    // The program's sleeps let the instrument catch up: requests taken and answers arriving in step.
    void FollowSleeps()
    {
        m_clock.OnSleep([this](uint64_t nowUs) {
            std::lock_guard guard(m_lock);
            RunUntil(nowUs);
        });
    }

    // The line left to itself: the instrument takes and answers everything written, however late.
    void Settle()
    {
        std::lock_guard guard(m_lock);
        for (uint64_t next = NextEventUs(); next != kNever; next = NextEventUs()) {
            m_clock.AdvanceTo(next);
            RunUntil(next);
        }
    }

    // Whether, by now, the last request written got no answer the program could take: none yet or none at
    // all, a garbled or cut one, or one that came more than waitMs after it.
    bool LastRequestUnanswered(uint32_t waitMs)
    {
        std::lock_guard guard(m_lock);
        RunUntil(m_clock.NowUs());
        if (m_last.writtenUs == 0) {
            return false;
        }
        return !m_last.answerUs || m_last.garbled || *m_last.answerUs > m_clock.NowUs() ||
               *m_last.answerUs - m_last.writtenUs > uint64_t(waitMs) * 1000;
    }

private:
    static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

    struct Frame
    {
        velsim::Bytes bytes;
        uint64_t atUs = 0; // written, or arriving
        bool endsTheLine = false; // a cut answer, on a line that drops after it
    };
    // What became of the last request written.
    struct Taken
    {
        uint64_t writtenUs = 0;
        std::optional<uint64_t> answerUs; // its answer arrives then
        bool garbled = false;
    };

    // A request as written now by this thread.
    Request Decoded(const velsim::Bytes& frame, uint64_t nowUs) const
    {
        Request request;
        velsim::Adu adu;
        if (velsim::DecodeFrame(m_framing, frame, adu) == velsim::DecodeStatus::Ok) {
            request.unit = adu.unit;
            request.pdu = adu.pdu;
        }
        request.writtenUs = nowUs;
        request.writer = std::this_thread::get_id();
        return request;
    }

    uint64_t StartUs(const Frame& request) const { return std::max(request.atUs, m_freeUs); }

    uint64_t NextEventUs() const
    {
        uint64_t next = kNever;
        if (m_gone) {
            return next;
        }
        if (!m_answers.empty()) {
            next = m_answers.front().atUs;
        }
        if (!m_requests.empty()) {
            next = std::min(next, StartUs(m_requests.front()));
        }
        return next;
    }

    // Everything due by `nowUs`, in the order it happens: answers arriving, requests taken.
    void RunUntil(uint64_t nowUs)
    {
        for (;;) {
            const bool answerDue = !m_answers.empty() && m_answers.front().atUs <= nowUs;
            const bool requestDue = !m_requests.empty() && StartUs(m_requests.front()) <= nowUs;
            if (answerDue && (!requestDue || m_answers.front().atUs <= StartUs(m_requests.front()))) {
                const velsim::Bytes& bytes = m_answers.front().bytes;
                m_arrived.insert(m_arrived.end(), bytes.begin(), bytes.end());
                const bool ends = m_answers.front().endsTheLine;
                m_answers.pop_front();
                if (ends) {
                    m_gone = true;
                    m_requests.clear();
                    m_answers.clear();
                    return;
                }
            } else if (requestDue) {
                Frame request = std::move(m_requests.front());
                m_requests.pop_front();
                Take(request);
            } else {
                return;
            }
        }
    }

    void Take(const Frame& request)
    {
        const uint64_t start = StartUs(request);
        velsim::FrameAnswer answer = m_host.Transact(m_framing, request.bytes);
        const bool last = request.atUs == m_last.writtenUs && m_requests.empty();
        if (answer.bytes.empty()) {
            m_freeUs = start;
            return;
        }
        const bool cut = answer.dropAfter.has_value();
        if (cut && *answer.dropAfter < answer.bytes.size()) {
            answer.bytes.resize(*answer.dropAfter);
        }
        const uint64_t arrival = start + uint64_t(answer.delayMs) * 1000;
        if (last) {
            velsim::Adu decoded;
            m_last.answerUs = arrival;
            m_last.garbled = velsim::DecodeFrame(m_framing, answer.bytes, decoded) != velsim::DecodeStatus::Ok;
        }
        m_answers.push_back({std::move(answer.bytes), arrival, cut && m_dropsOnCut});
        m_freeUs = arrival;
    }

    velsim::InstrumentHost& m_host;
    SteppedLineClock& m_clock;
    const velsim::Framing m_framing;
    std::recursive_mutex m_lock;
    Hook m_hook;
    std::deque<Frame> m_requests; // written, not yet taken
    std::deque<Frame> m_answers;  // on their way
    std::deque<uint8_t> m_arrived; // arrived, not yet read
    uint64_t m_freeUs = 0;        // the instrument has sent its last answer
    Taken m_last;
    bool m_dropsOnCut = false;
    bool m_gone = false; // the line has ended
};

// A fixture's line in memory: put in place as the serial port the program lists first among the extra
// ports, with the line's clock in place, until taken away (with no connection open).
class MemoryLineInPlace
{
public:
    static constexpr const char* kPath = "memory:test-instrument";

    ~MemoryLineInPlace() { TakeAway(); }

    void PutInPlace(velsim::InstrumentHost& host)
    {
        TakeAway();
        line = std::make_shared<SimMemoryLine>(host, clock);
        line->FollowSleeps();
        platform::SetSerialDeviceInMemory(kPath, line);
        platform::SetExtraSerialPortPaths({kPath});
        m_clockInPlace.emplace(clock);
    }
    void TakeAway()
    {
        if (!line) {
            return;
        }
        m_clockInPlace.reset();
        clock.OnSleep({});
        platform::SetSerialDeviceInMemory(kPath, nullptr);
        line.reset();
    }

    SteppedLineClock clock;
    std::shared_ptr<SimMemoryLine> line;

private:
    std::optional<ScopedLineClock> m_clockInPlace;
};
