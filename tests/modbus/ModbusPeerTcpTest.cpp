// The channel over the TCP/IP transport against an independent Modbus TCP server built on libmodbus.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CRegistryKey.h"
#include "peers/LibmodbusPeer.h"
#include "support/HexBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "transport/CIPComm.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Drives CModbusComm through CIPComm to a libmodbus server on the loopback address, so that both
// sides of the protocol are not the same code. SetUp starts the peer, opens the connection to its
// port and only then attaches the channel. The tests set or read the peer's registers directly, by
// zero-based index, and count its requests to see whether the channel sent anything again.
class LibmodbusTcp : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(peer.StartTcp(error)) << error;
        ASSERT_EQ(ip.Open(CWideString(u"127.0.0.1"), peer.Port()), 0u);
        ASSERT_EQ(ip.SetFramingMode(TWTools::kIPFramingModbusIP), 0u);
        channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(ip), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    }
    void TearDown() override
    {
        channel.reset();
        ip.Close();
        // One test sets the delay to 0; 30 is put back so that it does not carry over.
        SetInterMsgDelay(30);
    }

    // Reads the delay back through GetInterMsgDelayTO, to prove that the new value is in effect. A
    // failed ASSERT leaves only this helper, and the caller goes on.
    static void SetInterMsgDelay(uint32_t ms)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"InterMsgDelay TO", ms), 0u);
        ASSERT_EQ(GetInterMsgDelayTO(), ms);
    }

    // Must stand before `config`, whose initializer takes its path.
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    LibmodbusPeer peer;
    TWTools::CIPComm ip;
    std::shared_ptr<CModbusComm> channel;
};

TEST_F(LibmodbusTcp, ChannelHoldsItsOwnReferenceOnTheConnection)
{
    // One reference is the test's own, the other the channel's.
    EXPECT_EQ(ip.GetRefCount(), 2u);
    auto copy = channel->GetTransportCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetType(), TWTools::kTransportTypeIP);
    EXPECT_EQ(ip.GetRefCount(), 3u);
}

TEST_F(LibmodbusTcp, ReadsAndWritesRegisters)
{
    for (int i = 0; i < 100; ++i) {
        peer.SetHolding(100 + i, static_cast<uint16_t>(i * 3));
    }
    peer.SetInput(0, 0x4242);
    CByteBuffer data;
    ASSERT_EQ(channel->ReadRegisters(1, 40101, 100, data, 1000, 0), 0u);
    ASSERT_EQ(data.GetLength(), 200u);
    // Registers come high byte first, so byte 199 is the low byte of the last one: 99 * 3 = 297 =
    // 0x0129, giving 0x29.
    EXPECT_EQ(data.GetData()[199], 99 * 3 % 256);
    uint16_t input = 0;
    ASSERT_EQ(channel->ReadUShort(1, 30001, input, 1000, 0), 0u);
    EXPECT_EQ(input, 0x4242);

    ASSERT_EQ(channel->WriteULong(1, 40001, 0xCAFEF00D, 1000, 0), 0u);
    // The high word goes to the lower register.
    EXPECT_EQ(peer.GetHolding(0), 0xCAFE);
    EXPECT_EQ(peer.GetHolding(1), 0xF00D);
    uint32_t value = 0;
    ASSERT_EQ(channel->ReadULong(1, 40001, value, 1000, 0), 0u);
    EXPECT_EQ(value, 0xCAFEF00Du);
}

TEST_F(LibmodbusTcp, ExceptionAnswerEndsTheTransaction)
{
    uint16_t value = 0;
    // The first register past the peer's range: exception 2, and none of the three retries is
    // used.
    EXPECT_EQ(channel->ReadUShort(1, 40001 + LibmodbusPeer::kRegisterCount, value, 300, 3),
              kMbExceptionBase + 2);
    EXPECT_EQ(peer.Requests(), 1);
}

TEST_F(LibmodbusTcp, ItsShorterSlaveIdAnswerIsNoInstrumentRecord)
{
    // libmodbus answers Report Slave ID with its own record, shorter than ours: whole by its MBAP
    // length at once, and not this maker's record.
    TWSlaveIdRecord_s record;
    // Preset to show that a refused answer leaves the field alone.
    record.deviceTypeId = 3;
    EXPECT_EQ(channel->ReportSlaveId(1, record, 20000, 0), kMbSlaveIdFormat);
    EXPECT_EQ(peer.Requests(), 1);
    EXPECT_EQ(record.deviceTypeId, 3);
}

TEST_F(LibmodbusTcp, TwoThreadsGetTheirOwnAnswers)
{
    SetInterMsgDelay(0);
    peer.SetHolding(0, 0x1111);
    // Index 500 is register 40501; differing values expose a swapped answer.
    peer.SetHolding(500, 0x2222);
    std::atomic<int> wrong{0};
    // A generous time-out: a loaded machine must not turn a slow answer into a wrong one.
    auto worker = [&](uint16_t reg, uint16_t expected) {
        for (int i = 0; i < 200; ++i) {
            uint16_t value = 0;
            if (channel->ReadUShort(1, reg, value, 10000, 0) != 0 || value != expected) {
                ++wrong;
            }
        }
    };
    std::thread a(worker, 40001, 0x1111);
    std::thread b(worker, 40501, 0x2222);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    // Two threads of 200 reads, without retries.
    EXPECT_EQ(peer.Requests(), 400);
}

} // namespace
