// A serial line on which every answer comes several read time-outs late, from the test instrument on a
// pseudo-terminal (RTU and ASCII): the instrument answers its requests in turn, each long after the
// channel gave up on it, so what comes while a request waits is an earlier request's answer. Reads of
// registers whose answers look alike (one word, two words) return their own value or fail, never
// another read's; once the instrument answers in time again, every read returns its own value.

#include "foundation/CRegistryKey.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "support/ScopedEnvironment.h"
#include "support/SimFaults.h"
#include "support/TempDir.h"
#include "transport/CSerialComm.h"

#include "InstrumentHost.h"
#include "SimServer.h"

#include <gtest/gtest.h>

#include <string>

namespace every_answer_late_test {

constexpr uint32_t kTimeoutMs = 100;
constexpr uint16_t kRetries = 3;
// Six read time-outs, as three seconds are to the default 500 ms.
constexpr uint32_t kLateMs = 600;

// Registers of the level logger's set-up and what the instrument holds in them: pairs of reads whose
// answers have the same length and differ.
struct Held
{
    uint16_t reg;
    uint16_t words;
    float value;
};
constexpr Held kHeld[] = {
    {40056, 1, 4.0f},   // level mode
    {40100, 2, 1.012f}, // specific gravity
    {40104, 2, 1.5f},   // level reference
    {40060, 1, 7.0f},   // a word beside the mode
};

class EveryAnswerLate : public testing::TestWithParam<velsim::Framing>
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
        host.With([](velsim::Instrument& i) {
            for (const Held& h : kHeld) {
                if (h.words == 1) {
                    i.Bank().Set(h.reg, static_cast<uint16_t>(h.value));
                } else {
                    i.Bank().SetF32(h.reg, h.value);
                }
            }
        });
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = GetParam();
        ASSERT_TRUE(server.Start(options, error)) << error;
        platform::SetExtraSerialPortPaths({server.PtyPath()});
        ASSERT_EQ(serial.Open(platform::kFirstExtraSerialPort), 0u);
        channel = CModbusComm::Create();
        ASSERT_EQ(channel->AttachConnectionTransport(serial), 0u);
        ASSERT_EQ(
            channel->SetTransmissionMode(GetParam() == velsim::Framing::Ascii ? kModbusAscii : kModbusRtu),
            0u);
    }
    void TearDown() override
    {
        channel.reset();
        serial.Release();
        server.Stop();
    }
    // The read of the register; its result, and the value read when it gave one.
    uint32_t Read(const Held& h, float& value)
    {
        if (h.words == 2) {
            return channel->ReadFloat(1, h.reg, value, kTimeoutMs, kRetries);
        }
        uint16_t word = 0;
        const uint32_t result = channel->ReadUShort(1, h.reg, word, kTimeoutMs, kRetries);
        value = word;
        return result;
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    TWTools::CSerialComm serial;
    std::shared_ptr<CModbusComm> channel;
};

TEST_P(EveryAnswerLate, EveryReadReturnsItsOwnValueOrFailsAndAllAreReadOnceTheLineIsInTime)
{
    AddFaultFromNow(host, "delay:" + std::to_string(kLateMs));
    for (int round = 0; round < 2; ++round) {
        for (const Held& h : kHeld) {
            SCOPED_TRACE("register " + std::to_string(h.reg) + ", round " + std::to_string(round));
            float value = 0.0f;
            if (Read(h, value) == 0) {
                EXPECT_FLOAT_EQ(value, h.value);
            }
        }
    }
    host.Faults().Clear();
    for (const Held& h : kHeld) {
        SCOPED_TRACE("in time, register " + std::to_string(h.reg));
        float value = 0.0f;
        EXPECT_EQ(Read(h, value), 0u);
        EXPECT_FLOAT_EQ(value, h.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, EveryAnswerLate,
                         testing::Values(velsim::Framing::Rtu, velsim::Framing::Ascii),
                         [](const testing::TestParamInfo<velsim::Framing>& info) {
                             return std::string(info.param == velsim::Framing::Rtu ? "Rtu" : "Ascii");
                         });

} // namespace every_answer_late_test
