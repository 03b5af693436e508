// Answers over a real TCP/IP connection end as soon as they are whole: exception answers of an
// independent Modbus/TCP server (pymodbus) and the busy answers of the test instrument cost no
// read time-out. Answers of the test instrument that come after the time-out are told from the
// awaited one by their transaction id.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CRegistryKey.h"
#include "peers/PymodbusTcpPeer.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "transport/CIPComm.h"

#include "InstrumentHost.h"
#include "SimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace {

// A time-out so long that a read that waited for it could not pass for one that did not.
constexpr uint32_t kLongTimeoutMs = 20000;

uint32_t ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

class PymodbusTcp : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One server process for the suite: starting python takes a while.
        peer = new PymodbusTcpPeer;
        started = peer->Start(1, startError);
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started) << startError;
        ASSERT_EQ(ip.Open(CWideString(u"127.0.0.1"), peer->Port()), 0u);
        ASSERT_EQ(ip.SetFramingMode(TWTools::kIPFramingModbusIP), 0u);
        channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(ip), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    }
    void TearDown() override
    {
        channel.reset();
        ip.Close();
    }

    static inline PymodbusTcpPeer* peer = nullptr;
    static inline bool started = false;
    static inline std::string startError;

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    TWTools::CIPComm ip;
    std::shared_ptr<CModbusComm> channel;
};

TEST_F(PymodbusTcp, ReadsRegisters)
{
    CByteBuffer data;
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 125, data, 2000, 0), 0u);
    ASSERT_EQ(data.GetLength(), 250u);
    EXPECT_EQ(data.GetData()[249], 124);
    uint16_t input = 0;
    ASSERT_EQ(channel->ReadUShort(1, 30005, input, 2000, 0), 0u);
    EXPECT_EQ(input, 0x2004);
}

TEST_F(PymodbusTcp, ExceptionAnswersAreErrorsWithoutAReadTimeOut)
{
    struct Case
    {
        uint16_t registerNumber;
        uint32_t result;
    } const cases[] = {
        {43001, kMbExceptionBase + 2}, // beyond the server's registers
        {PymodbusTcpPeer::kFailingHoldingRegister, kMbExceptionBase + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registerNumber);
        const auto start = std::chrono::steady_clock::now();
        CByteBuffer data;
        EXPECT_EQ(channel->ReadRegisters(1, c.registerNumber, 10, data, kLongTimeoutMs, 3), c.result);
        EXPECT_LT(ElapsedMs(start), kLongTimeoutMs / 2);
        EXPECT_TRUE(data.IsEmpty());
    }
}

// The test instrument on TCP, reached by the channel over a real connection.
class InstrumentOverTcp : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
        ASSERT_TRUE(server.Start(velsim::ServerOptions{}, error)) << error;
        ASSERT_EQ(ip.Open(CWideString(u"127.0.0.1"), server.Port()), 0u);
        ASSERT_EQ(ip.SetFramingMode(TWTools::kIPFramingModbusIP), 0u);
        channel = CModbusComm::Create(Clock());
        ASSERT_EQ(channel->AttachConnectionTransport(ip), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    }
    void TearDown() override
    {
        channel.reset();
        ip.Close();
        server.Stop();
    }

    virtual ModbusClock Clock() { return {}; }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    TWTools::CIPComm ip;
    std::shared_ptr<CModbusComm> channel;
};

// Answers that come after the read time-out: a retry is the same frame, so a late answer to an
// earlier attempt answers it; the next transaction has a transaction id of its own, so no answer to
// the one before is taken for it.
TEST_F(InstrumentOverTcp, LateAnswersAreDroppedAndTheNextTransactionSucceeds)
{
    constexpr uint32_t kTimeoutMs = 1000;
    // Past the time-out, and short enough that the answer to the last retry still comes within
    // its own: the delayed answers come in turn, each after the one before.
    constexpr uint32_t kDelayMs = 1300;
    struct Case
    {
        uint64_t delayedAnswers;
        uint16_t retries;
    } const cases[] = {{1, 1}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayedAnswers);
        host.Faults().Clear();
        velsim::FaultRule delay;
        delay.kind = velsim::FaultKind::Delay;
        delay.value = kDelayMs;
        delay.from = host.Faults().Transactions();
        delay.times = c.delayedAnswers;
        host.Faults().Add(delay);
        CByteBuffer data;
        EXPECT_EQ(channel->ReadRegisters(1, 40001, 4, data, kTimeoutMs, c.retries), 0u);
        EXPECT_EQ(data.GetLength(), 8u);
        // No retry: the answer it takes must be its own.
        EXPECT_EQ(channel->ReadRegisters(1, 40001, 4, data, 2 * kDelayMs, 0), 0u);
        EXPECT_EQ(data.GetLength(), 8u);
    }
}

// The test instrument on TCP answering busy: the channel waits "BusyResponseDelay" between its busy
// retries, never a read time-out.
class BusyInstrumentOverTcp : public InstrumentOverTcp
{
protected:
    void SetUp() override
    {
        SetSetting(u"BusyRetryLimit", 2);
        SetSetting(u"BusyResponseDelay", 70);
        ASSERT_EQ(GetBusyRetryLimit(), 2u);
        ASSERT_EQ(GetBusyResponseDelay(), 70u);
        InstrumentOverTcp::SetUp();
    }
    void TearDown() override
    {
        InstrumentOverTcp::TearDown();
        SetSetting(u"BusyRetryLimit", 60);
        SetSetting(u"BusyResponseDelay", 100);
        GetBusyRetryLimit();
        GetBusyResponseDelay();
    }

    // The channel's waits are recorded, not slept; its reads run on the real connection.
    ModbusClock Clock() override
    {
        return ModbusClock{{}, [this](uint32_t ms) {
                               std::lock_guard lock(sleepsLock);
                               sleeps.push_back(ms);
                           }};
    }

    static void SetSetting(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
    }

    uint32_t BusyWaits()
    {
        std::lock_guard lock(sleepsLock);
        uint32_t total = 0;
        for (uint32_t ms : sleeps) {
            total += ms == 70 ? 1 : 0;
        }
        return total;
    }

    std::mutex sleepsLock;
    std::vector<uint32_t> sleeps;
};

TEST_F(BusyInstrumentOverTcp, APollOfABusyInstrumentCostsTheBusyDelaysOnly)
{
    velsim::FaultRule busy;
    busy.kind = velsim::FaultKind::Busy;
    host.Faults().Add(busy);
    const auto start = std::chrono::steady_clock::now();
    CByteBuffer data;
    // No retry after a failure; the busy answers are waited out beyond it, the first one and then
    // up to the limit of busy retries and one more.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 4, data, kLongTimeoutMs, 0), kMbSlaveBusy);
    EXPECT_LT(ElapsedMs(start), kLongTimeoutMs / 2);
    EXPECT_EQ(host.Faults().Transactions(), 4u);
    EXPECT_EQ(BusyWaits(), 4u);
}

TEST_F(BusyInstrumentOverTcp, AnInstrumentThatIsNoLongerBusyAnswers)
{
    velsim::FaultRule busy;
    busy.kind = velsim::FaultKind::Busy;
    busy.times = 2;
    host.Faults().Add(busy);
    const auto start = std::chrono::steady_clock::now();
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 4, data, kLongTimeoutMs, 0), 0u);
    EXPECT_EQ(data.GetLength(), 8u);
    EXPECT_LT(ElapsedMs(start), kLongTimeoutMs / 2);
    EXPECT_EQ(BusyWaits(), 2u);
}

} // namespace
