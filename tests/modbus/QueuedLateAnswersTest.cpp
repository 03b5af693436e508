// The channel (RTU) and the test instrument on a serial line in memory, on the line's own clock, with the
// instrument's answers late by a little over the time-out and by 2, 3, 10 and 30 times it, once and
// lasting: a late answer holds up the ones after it, so the answers queue up to tens of frames deep.
// Reads of registers whose answers look alike, and writes between them: a read returns what the
// instrument held when it took the read, or fails; every transaction ends within its frames, with the
// read time-out when no answer it could take came; once the line is in time again every read is its own.

#include "foundation/CRegistryKey.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "support/ScopedEnvironment.h"
#include "support/SimFaults.h"
#include "support/SimMemoryLine.h"
#include "support/TempDir.h"
#include "transport/CSerialComm.h"
#include "transport/TransportResultCodes.h"

#include "Description.h"
#include "InstrumentHost.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace queued_late_answers_test {

constexpr uint32_t kTimeoutMs = 100;
constexpr uint16_t kRetries = 2;
// What one transaction may send (CModbusComm.h): its attempts, one free repeat after a late answer, and
// at most eight answers refused as another request's.
constexpr size_t kMostFrames = kRetries + 1 + 1 + 8;
// Frames of one transaction after which the line falls silent, so that a channel that would refuse for
// ever still ends the test.
constexpr size_t kEndless = 200;

// Registers of the level logger's set-up whose answers have the same length, in pairs.
struct Register
{
    uint16_t reg;
    uint16_t words;
};
constexpr Register kMode{40056, 1};
constexpr Register kRegisters[] = {kMode, {40060, 1}, {40100, 2}, {40104, 2}};

struct Lateness
{
    const char* name;
    const char* plan;
};
constexpr Lateness kLatenesses[] = {
    {"ALittleOnce", "delay:120,times=1"},      {"ALittleLasting", "delay:120"},
    {"TwiceOnce", "delay:200,times=1"},        {"TwiceLasting", "delay:200"},
    {"ThriceOnce", "delay:300,times=1"},       {"ThriceLasting", "delay:300"},
    {"TenTimesOnce", "delay:1000,times=1"},    {"TenTimesLasting", "delay:1000"},
    {"ThirtyTimesOnce", "delay:3000,times=1"}, {"ThirtyTimesLasting", "delay:3000"},
};

// The silence that ends an RTU frame: short, and the default, with which a read waits well past its
// time-out.
constexpr uint32_t kFrameSilencesMs[] = {30, 250};

class QueuedLateAnswers : public testing::TestWithParam<std::tuple<Lateness, uint32_t>>
{
protected:
    void SetUp() override
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"RTUInterCharacter TO", std::get<1>(GetParam())), 0u);
        std::string error;
        ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
        host.With([](velsim::Instrument& i) {
            i.Bank().Set(40056, 4);
            i.Bank().Set(40060, 7);
            i.Bank().SetF32(40100, 1.012f);
            i.Bank().SetF32(40104, 1.5f);
        });
        memory.PutInPlace(host);
        // Each request the instrument takes is counted for the transaction that wrote it.
        memory.line->SetHook([this](const SimMemoryLine::Request& request) {
            std::lock_guard guard(m_lock);
            m_written.push_back(request.writtenUs);
            if (request.writtenUs >= m_callStartUs && ++m_inCall == kEndless) {
                host.Faults().Clear();
                AddFaultFromNow(host, "silence");
            }
        });
        // The channel first: the port it opens then reads the frame silence set above.
        channel = CModbusComm::Create();
        ASSERT_EQ(serial.Open(platform::kFirstExtraSerialPort), 0u);
        ASSERT_EQ(channel->AttachConnectionTransport(serial), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusRtu), 0u);
    }
    void TearDown() override
    {
        channel.reset();
        serial.Release();
        memory.TakeAway();
        platform::SetExtraSerialPortPaths({});
    }

    // What the instrument holds in the register, as the channel reads it.
    float Held(const Register& r)
    {
        return host.With([&](velsim::Instrument& i) {
            return r.words == 2 ? i.Bank().GetF32(r.reg) : static_cast<float>(i.Bank().Get(r.reg));
        });
    }

    // One transaction; its result. `transactions` keeps when it began and ended in line time.
    template <typename F> uint32_t Call(F&& transaction)
    {
        {
            std::lock_guard guard(m_lock);
            m_callStartUs = memory.clock.NowUs();
            m_inCall = 0;
        }
        const uint64_t start = memory.clock.NowUs();
        const uint32_t result = transaction();
        transactions.push_back({start, memory.clock.NowUs()});
        return result;
    }
    uint32_t Read(const Register& r, float& value)
    {
        return Call([&] {
            if (r.words == 2) {
                return channel->ReadFloat(1, r.reg, value, kTimeoutMs, kRetries);
            }
            uint16_t word = 0;
            const uint32_t result = channel->ReadUShort(1, r.reg, word, kTimeoutMs, kRetries);
            value = word;
            return result;
        });
    }
    uint32_t WriteMode(uint16_t mode)
    {
        return Call([&] { return channel->WriteUShortAt(1, kMode.reg, mode, kTimeoutMs, kRetries); });
    }
    // The frames each transaction wrote, once the line has taken them all.
    std::vector<size_t> FramesOfEach()
    {
        memory.line->Settle();
        std::lock_guard guard(m_lock);
        std::vector<size_t> frames(transactions.size());
        for (uint64_t written : m_written) {
            for (size_t t = 0; t < transactions.size(); ++t) {
                if (written >= transactions[t].startUs && written <= transactions[t].endUs) {
                    ++frames[t];
                }
            }
        }
        return frames;
    }

    struct Span
    {
        uint64_t startUs;
        uint64_t endUs;
    };
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    velsim::SystemClock instrumentClock;
    velsim::InstrumentHost host{instrumentClock};
    MemoryLineInPlace memory;
    TWTools::CSerialComm serial;
    std::shared_ptr<CModbusComm> channel;
    std::vector<Span> transactions;

private:
    std::mutex m_lock;
    std::vector<uint64_t> m_written;
    uint64_t m_callStartUs = 0;
    size_t m_inCall = 0;
};

TEST_P(QueuedLateAnswers, EveryReadIsItsOwnOrFailsAndEveryTransactionEnds)
{
    AddFaultFromNow(host, std::get<0>(GetParam()).plan);
    // The mode is written between reads of it: a read after a write is owed no answer from before it.
    const uint16_t modes[] = {5, 3, 4};
    for (uint16_t mode : modes) {
        for (const Register& r : kRegisters) {
            SCOPED_TRACE("register " + std::to_string(r.reg) + " before mode " + std::to_string(mode));
            float value = 0.0f;
            const uint32_t result = Read(r, value);
            if (result == 0) {
                EXPECT_FLOAT_EQ(value, Held(r));
            }
        }
        const uint32_t result = WriteMode(mode);
        EXPECT_TRUE(result == 0 || TWTools::IsReadTimeoutCode(result)) << std::hex << result;
    }
    const size_t late = transactions.size();
    host.Faults().Clear();
    memory.line->Settle();
    for (const Register& r : kRegisters) {
        SCOPED_TRACE("in time, register " + std::to_string(r.reg));
        float value = 0.0f;
        EXPECT_EQ(Read(r, value), 0u);
        EXPECT_FLOAT_EQ(value, Held(r));
    }
    const std::vector<size_t> frames = FramesOfEach();
    for (size_t t = 0; t < frames.size(); ++t) {
        EXPECT_LE(frames[t], kMostFrames) << "transaction " << t + 1 << (t < late ? " on the late line" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Latenesses, QueuedLateAnswers,
                         testing::Combine(testing::ValuesIn(kLatenesses),
                                          testing::ValuesIn(kFrameSilencesMs)),
                         [](const testing::TestParamInfo<std::tuple<Lateness, uint32_t>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_Silence" +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace queued_late_answers_test
