// The channel in Modbus ASCII over a real serial transport against an independent server: pymodbus
// with its ASCII framer, on a pseudo-terminal.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"
#include "peers/PymodbusAsciiPeer.h"
#include "platform/SerialPortTable.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "transport/CSerialComm.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

namespace {

// Sends the channel's reads, writes and slave id requests through a serial front to a server
// process shared by the whole suite. Each test registers the server's pseudo-terminal as an extra
// serial port, opens it, attaches a new channel and switches that to ASCII, in this order.
// Registers written by one test stay in the server for the next, so the writes keep clear of the
// block from 40001 to 40125 that another test reads.
class PymodbusAscii : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One server process for the suite: starting python takes a while.
        peer = new PymodbusAsciiPeer;
        std::string error;
        // The outcome is kept and not asserted here, so that each test's SetUp fails with the
        // reason.
        started = peer->Start(1, error);
        startError = error;
    }
    static void TearDownTestSuite()
    {
        delete peer;
        peer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(started) << startError;
        platform::SetExtraSerialPortPaths({peer->SlavePath()});
        ASSERT_EQ(serial.Open(platform::kFirstExtraSerialPort), 0u);
        channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(serial), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(kModbusAscii), 0u);
    }
    void TearDown() override
    {
        // The channel shares the connection of the serial front, so its share goes first and
        // Release gives up the last one.
        channel.reset();
        serial.Release();
    }

    static inline PymodbusAsciiPeer* peer = nullptr;
    static inline bool started = false;
    static inline std::string startError;

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    TWTools::CSerialComm serial;
    std::shared_ptr<CModbusComm> channel;
};

TEST_F(PymodbusAscii, ReadsHoldingAndInputRegisters)
{
    CByteBuffer data;
    // 125 registers are the most a Modbus read may ask for. The server holds 0x1000 plus the
    // offset, so the last register, offset 124, gives the bytes 0x10 and 124.
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 125, data, 2000, 0), 0u);
    ASSERT_EQ(data.GetLength(), 250u);
    EXPECT_EQ(data.GetData()[0], 0x10);
    EXPECT_EQ(data.GetData()[1], 0x00);
    EXPECT_EQ(data.GetData()[248], 0x10);
    EXPECT_EQ(data.GetData()[249], 124);
    uint16_t input = 0;
    // Register 30005 is offset 4 of the input registers, which start at 0x2000 and so cannot be
    // mistaken for holding registers.
    ASSERT_EQ(channel->ReadUShort(1, 30005, input, 2000, 0), 0u);
    EXPECT_EQ(input, 0x2004);
}

TEST_F(PymodbusAscii, WritesAndReadsBack)
{
    ASSERT_EQ(channel->WriteULong(1, 40501, 0x89ABCDEF, 2000, 0), 0u);
    uint32_t value = 0;
    ASSERT_EQ(channel->ReadULong(1, 40501, value, 2000, 0), 0u);
    EXPECT_EQ(value, 0x89ABCDEFu);
    ASSERT_EQ(channel->WriteString(1, 40601, CWideString(u"Well 7"), 2000, 0), 0u);
    CWideString text;
    // Asks for 32 although only six characters were written; the text must come back without
    // padding.
    ASSERT_EQ(channel->ReadString(1, 40601, 32, text, 2000, 0), 0u);
    EXPECT_EQ(text, CWideString(u"Well 7"));
}

TEST_F(PymodbusAscii, ExceptionAnswerOfTheServer)
{
    CByteBuffer data;
    // Exception code 2 is an illegal data address. It comes back as the result even though three
    // retries are allowed.
    EXPECT_EQ(channel->ReadRegisters(1, 42001, 1, data, 2000, 3), kMbExceptionBase + 2);
}

TEST_F(PymodbusAscii, AnotherUnitStaysSilent)
{
    uint16_t value = 0;
    // The read waits out its whole time-out, hence only 200 ms and no retry.
    EXPECT_EQ(channel->ReadUShort(9, 40001, value, 200, 0), TWTools::kSerialReadTimeout);
}

TEST_F(PymodbusAscii, ItsSlaveIdIsNotOurInstrumentRecord)
{
    CByteBuffer data;
    ASSERT_EQ(channel->SendReportSlaveId(1, 2000, 0, data), 0u);
    EXPECT_GE(data.GetLength(), 2u);
    // The raw answer above is accepted, but it does not parse as a record; the preset 5 shows that
    // the caller's record is left alone on failure.
    TWSlaveIdRecord_s record;
    record.hardwareVersion = 5;
    EXPECT_EQ(channel->ReportSlaveId(1, record, 2000, 0), kMbSlaveIdFormat);
    EXPECT_EQ(record.hardwareVersion, 5);
}

} // namespace
