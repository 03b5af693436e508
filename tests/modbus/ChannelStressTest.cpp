// One channel used from four threads over a real TCP/IP transport, with the transport closed while
// one of the reads waits for an answer that never comes. Built with the tsan preset this is the
// channel's race check; in every build the waiting read must end and every thread must finish.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusRecords.h"
#include "support/LoopbackServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "transport/CIPComm.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kSilentRegister = 40099;
constexpr int kThreads = 4;
constexpr int kReadsEach = 25;

// Answers function 3 requests with the register number as value; a request for the silent register
// gets no answer, and the server tells the test that it holds one.
class SilentAfterwardsServer
{
public:
    SilentAfterwardsServer()
        : m_server([this](int socket) { Serve(socket); })
    {
    }

    uint16_t Port() const { return m_server.Port(); }

    void WaitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_holding; });
    }

private:
    void Serve(int socket)
    {
        for (;;) {
            const std::vector<uint8_t> head = LoopbackServer::ReadBytes(socket, 7, 20000);
            if (head.size() < 7) {
                return;
            }
            const size_t rest = static_cast<size_t>(head[4] << 8 | head[5]) - 1;
            const std::vector<uint8_t> pdu = LoopbackServer::ReadBytes(socket, rest, 20000);
            if (pdu.size() < 5 || pdu[0] != 3) {
                return;
            }
            const uint16_t start = static_cast<uint16_t>(pdu[1] << 8 | pdu[2]);
            const uint16_t count = static_cast<uint16_t>(pdu[3] << 8 | pdu[4]);
            if (start + 40001 == kSilentRegister) {
                {
                    std::lock_guard lock(m_mutex);
                    m_holding = true;
                }
                m_changed.notify_all();
                LoopbackServer::WaitForClose(socket, 20000);
                return;
            }
            std::vector<uint8_t> answer = {head[0], head[1], 0, 0, 0, static_cast<uint8_t>(3 + 2 * count),
                                           head[6], 3, static_cast<uint8_t>(2 * count)};
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t value = static_cast<uint16_t>(start + i);
                answer.push_back(static_cast<uint8_t>(value >> 8));
                answer.push_back(static_cast<uint8_t>(value));
            }
            LoopbackServer::Send(socket, answer);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    LoopbackServer m_server;
};

} // namespace

TEST(ChannelStress, FourThreadsAndATransportClosedWhileAReadWaits)
{
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    SilentAfterwardsServer server;
    TWTools::CIPComm ip;
    ASSERT_EQ(ip.Open(CWideString(u"127.0.0.1"), server.Port()), 0u);
    ASSERT_EQ(ip.SetFramingMode(TWTools::kIPFramingModbusIP), 0u);
    // Real ticks, no waits between frames: the threads meet on the wire as fast as they can.
    auto channel = CModbusComm::Create(ModbusClock{{}, [](uint32_t) {}});
    ASSERT_TRUE(channel);
    ASSERT_EQ(channel->AttachConnectionTransport(ip), 0u);
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);

    // The closing front is taken now: the channel is busy once the threads run.
    std::unique_ptr<TWTools::IIOAbstract> copy = channel->GetTransportCopy();
    ASSERT_TRUE(copy);
    std::atomic<int> answered{0};
    std::atomic<bool> closed{false};
    std::atomic<uint32_t> silentResult{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kReadsEach; ++k) {
                const bool silent = t == 0 && k == kReadsEach / 2;
                const uint16_t reg = silent ? kSilentRegister : static_cast<uint16_t>(40001 + t * 10 + k % 10);
                uint16_t value = 0;
                const uint32_t result = channel->ReadUShort(1, reg, value, 20000, 0);
                if (silent) {
                    silentResult = result;
                } else if (result == 0) {
                    EXPECT_EQ(value, reg - 40001) << t; // never another thread's answer
                    ++answered;
                } else {
                    EXPECT_TRUE(closed.load()) << std::hex << result; // failures only after the close
                }
            }
        });
    }
    server.WaitUntilHolding();
    closed = true;
    EXPECT_EQ(copy->Close(), 0u);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The close ended the waiting read; it did not wait out the read's time-out.
    EXPECT_EQ(silentResult.load(), TWTools::kIPConnectionClosed);
    EXPECT_GT(answered.load(), 0);
    EXPECT_FALSE(channel->HasTransport() && copy->IsOpen());
}
