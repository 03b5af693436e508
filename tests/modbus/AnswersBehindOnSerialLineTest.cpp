// A serial line that queues requests (a slow radio or cellular link): the first answer comes several
// read time-outs late and every later one in time, so without care the channel stays one answer
// behind. Against the libmodbus server on a pseudo-terminal, in RTU and ASCII, over a table of delays:
// every read returns its own registers or an error, never another read's, and once the server answers
// at once again the channel is back in step.

#include "foundation/CRegistryKey.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "peers/LibmodbusPeer.h"
#include "platform/SerialPortTable.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "transport/CSerialComm.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace answers_behind_test {

// Short, so that the whole table runs in a few seconds; the cases run side by side, each on a line of
// its own.
constexpr uint32_t kTimeoutMs = 80;
constexpr double kFirstDelays[] = {1.1, 2, 3, 5, 10}; // in read time-outs
// 20 ms, the 200 ms of a 300 ms time-out, and 0.9 of the time-out.
constexpr int kLaterDelaysMs[] = {20, kTimeoutMs * 2 / 3, kTimeoutMs * 9 / 10};
constexpr int kReads = 6;
constexpr int kRegisterStep = 10;

struct Case
{
    bool ascii;
    double firstDelay;
    int laterMs;
    uint16_t port;
};

struct Outcome
{
    std::string setupError;
    uint32_t results[kReads] = {};
    uint16_t values[kReads] = {};
    uint32_t finalResult = 0;
    uint16_t finalValue = 0;
};

uint16_t ValueOf(int register_)
{
    return static_cast<uint16_t>(0x4000 + register_);
}

void RunCase(const Case& c, LibmodbusPeer& peer, Outcome& outcome)
{
    TWTools::CSerialComm serial;
    if (serial.Open(c.port) != 0) {
        outcome.setupError = "port does not open";
        return;
    }
    std::shared_ptr<CModbusComm> channel = CModbusComm::Create();
    if (channel->AttachConnectionTransport(serial) != 0 ||
        channel->SetTransmissionMode(c.ascii ? kModbusAscii : kModbusRtu) != 0) {
        outcome.setupError = "channel set-up failed";
        return;
    }
    peer.DelayAnswers(static_cast<int>(c.firstDelay * kTimeoutMs), c.laterMs);
    for (int i = 0; i < kReads; ++i) {
        outcome.results[i] = channel->ReadUShort(1, static_cast<uint16_t>(40001 + i * kRegisterStep),
                                                 outcome.values[i], kTimeoutMs, 0);
    }
    peer.DelayAnswers(0, 0);
    outcome.finalResult = channel->ReadUShort(1, static_cast<uint16_t>(40001 + kReads * kRegisterStep),
                                              outcome.finalValue, kTimeoutMs, 0);
    channel.reset();
    serial.Release();
}

class AnswersBehindOnSerialLine : public testing::Test
{
protected:
    void SetUp() override
    {
        // A short silence ends the reads that wait for the line to fall quiet.
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(u"RTUInterCharacter TO", 30), 0u);
    }

    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", temp.Path().string()};
};

TEST_F(AnswersBehindOnSerialLine, EveryReadReturnsItsOwnRegistersOrAnError)
{
    std::vector<Case> cases;
    for (const bool ascii : {false, true}) {
        for (const double first : kFirstDelays) {
            for (const int later : kLaterDelaysMs) {
                cases.push_back({ascii, first, later,
                                 static_cast<uint16_t>(platform::kFirstExtraSerialPort + cases.size())});
            }
        }
    }
    std::vector<std::unique_ptr<LibmodbusPeer>> peers;
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        peers.push_back(std::make_unique<LibmodbusPeer>(1));
        std::string error;
        ASSERT_TRUE(c.ascii ? peers.back()->StartAscii(error) : peers.back()->StartRtu(error)) << error;
        for (int r = 0; r <= kReads; ++r) {
            peers.back()->SetHolding(r * kRegisterStep, ValueOf(r * kRegisterStep));
        }
        paths.push_back(peers.back()->SlavePath());
    }
    platform::SetExtraSerialPortPaths(paths);

    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::thread> runs;
    for (size_t i = 0; i < cases.size(); ++i) {
        runs.emplace_back([&, i] { RunCase(cases[i], *peers[i], outcomes[i]); });
    }
    for (std::thread& run : runs) {
        run.join();
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        std::ostringstream where;
        where << (c.ascii ? "ASCII" : "RTU") << ", first answer " << c.firstDelay
              << " time-outs late, later ones after " << c.laterMs << " ms";
        SCOPED_TRACE(where.str());
        ASSERT_EQ(o.setupError, "");
        for (int r = 0; r < kReads; ++r) {
            if (o.results[r] == 0) {
                EXPECT_EQ(o.values[r], ValueOf(r * kRegisterStep)) << "read " << r + 1;
            }
        }
        EXPECT_EQ(o.finalResult, 0u);
        EXPECT_EQ(o.finalValue, ValueOf(kReads * kRegisterStep));
    }
}

} // namespace answers_behind_test
