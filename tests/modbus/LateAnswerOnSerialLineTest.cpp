// Answers that come after their read time-out on a serial line, from the test instrument on a
// pseudo-terminal (RTU and ASCII): the channel never takes one for the answer to the request after it.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "foundation/CRegistryKey.h"
#include "platform/SerialPortTable.h"
#include "support/HexBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/SimFaults.h"
#include "support/TempDir.h"
#include "transport/CSerialComm.h"

#include "InstrumentHost.h"
#include "SimServer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint16_t kLateAnswerPort = platform::kFirstExtraSerialPort;
constexpr uint32_t kAnswerTimeoutMs = 300;
// Past the read time-out and within the window after it.
constexpr uint32_t kLateAnswerMs = 450;

class LateSerialAnswer : public testing::TestWithParam<velsim::Framing>
{
protected:
    void SetUp() override
    {
        // A short silence ends the reads that wait for the line to fall quiet.
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"RTUInterCharacter TO", 30), 0u);
        std::string error;
        ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = GetParam();
        ASSERT_TRUE(server.Start(options, error)) << error;
        platform::SetExtraSerialPortPaths({server.PtyPath()});
        ASSERT_EQ(serial.Open(kLateAnswerPort), 0u);
        channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(serial), 0u);
        ASSERT_EQ(channel->SetTransmissionMode(GetParam() == velsim::Framing::Ascii ? kModbusAscii : kModbusRtu),
                  0u);
    }
    void TearDown() override
    {
        channel.reset();
        serial.Release();
        server.Stop();
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    TWTools::CSerialComm serial;
    std::shared_ptr<CModbusComm> channel;
};

// The device name and the site name: two reads of the same size whose answers differ.
TEST_P(LateSerialAnswer, EveryReadReturnsItsOwnRegistersOrAnError)
{
    constexpr uint16_t kFirst = 49019;
    constexpr uint16_t kSecond = 49051;
    CByteBuffer first;
    CByteBuffer second;
    ASSERT_EQ(channel->ReadRegisters(1, kFirst, 8, first, kAnswerTimeoutMs, 0), 0u);
    ASSERT_EQ(channel->ReadRegisters(1, kSecond, 8, second, kAnswerTimeoutMs, 0), 0u);
    ASSERT_NE(ToHex(first), ToHex(second));

    for (const uint16_t retries : {0, 1}) {
        SCOPED_TRACE(retries);
        AddFaultFromNow(host, "delay:" + std::to_string(kLateAnswerMs) + ",times=1");
        CByteBuffer data;
        const uint32_t result = channel->ReadRegisters(1, kFirst, 8, data, kAnswerTimeoutMs, retries);
        if (result == 0) {
            EXPECT_EQ(ToHex(data), ToHex(first));
        }
        ASSERT_EQ(channel->ReadRegisters(1, kSecond, 8, data, kAnswerTimeoutMs, 0), 0u);
        EXPECT_EQ(ToHex(data), ToHex(second));
        ASSERT_EQ(channel->ReadRegisters(1, kFirst, 8, data, kAnswerTimeoutMs, 0), 0u);
        EXPECT_EQ(ToHex(data), ToHex(first));
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, LateSerialAnswer, testing::Values(velsim::Framing::Rtu, velsim::Framing::Ascii),
                         [](const testing::TestParamInfo<velsim::Framing>& info) {
                             return std::string(info.param == velsim::Framing::Rtu ? "Rtu" : "Ascii");
                         });

} // namespace
