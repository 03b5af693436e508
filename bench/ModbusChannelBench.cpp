// Transactions per second of the Modbus channel reading 100 holding registers from a libmodbus
// server, beside a libmodbus client doing the same reads from the same server: over TCP on 127.0.0.1
// (Modbus-IP) and over a pseudo-terminal (RTU). Prints both figures and their ratio at the end.
// BM_SideBySideTcp and BM_SideBySideRtu let the two clients take turns, one transaction each, and
// compare the medians of their own transaction times: on a shared machine both then meet the same load.
//
// The channel runs with "InterMsgDelay TO" 0 (a settings folder of its own): with the default 30 ms
// gap between messages, which instruments on serial lines need, it cannot pass about 33 transactions
// a second; BM_ChannelTcpDefaultGap shows that figure.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "foundation/CRegistryKey.h"
#include "peers/LibmodbusPeer.h"
#include "platform/SerialPortTable.h"
#include "transport/CIPComm.h"
#include "transport/CSerialComm.h"

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRegisters = 100;

LibmodbusPeer& TcpPeer()
{
    static LibmodbusPeer peer;
    static const bool started = [] {
        std::string error;
        const bool ok = peer.StartTcp(error);
        if (!ok) {
            std::fprintf(stderr, "libmodbus TCP server: %s\n", error.c_str());
        }
        return ok;
    }();
    (void)started;
    return peer;
}

LibmodbusPeer& RtuPeer()
{
    static LibmodbusPeer peer(1);
    static const bool started = [] {
        std::string error;
        const bool ok = peer.StartRtu(error);
        if (!ok) {
            std::fprintf(stderr, "libmodbus RTU server: %s\n", error.c_str());
        }
        return ok;
    }();
    (void)started;
    return peer;
}

void SetInterMsgDelay(uint32_t ms)
{
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey);
    key.SetDWORDValue(u"InterMsgDelay TO", ms);
    GetInterMsgDelayTO();
}

void ChannelReads(benchmark::State& state, CModbusComm& channel)
{
    CByteBuffer data;
    for (auto _ : state) {
        const uint32_t result = channel.ReadRegisters(1, 40001, kRegisters, data, 1000, 0);
        if (result != 0 || data.GetLength() != 2 * kRegisters) {
            state.SkipWithError("channel read failed");
            break;
        }
        benchmark::DoNotOptimize(data.GetData());
    }
    state.SetItemsProcessed(state.iterations());
}

void LibmodbusReads(benchmark::State& state, modbus_t* ctx)
{
    uint16_t registers[kRegisters];
    for (auto _ : state) {
        if (modbus_read_registers(ctx, 0, kRegisters, registers) != kRegisters) {
            state.SkipWithError(modbus_strerror(errno));
            break;
        }
        benchmark::DoNotOptimize(registers);
    }
    state.SetItemsProcessed(state.iterations());
}

void ChannelTcp(benchmark::State& state, uint32_t gapMs)
{
    SetInterMsgDelay(gapMs);
    TWTools::CIPComm ip;
    if (ip.Open(CWideString(u"127.0.0.1"), TcpPeer().Port()) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    ip.SetFramingMode(TWTools::kIPFramingModbusIP);
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(ip);
    channel->SetTransmissionMode(kModbusIp);
    ChannelReads(state, *channel);
    channel.reset();
    ip.Close();
    SetInterMsgDelay(0);
}

void BM_ChannelTcp(benchmark::State& state)
{
    ChannelTcp(state, 0);
}

void BM_ChannelTcpDefaultGap(benchmark::State& state)
{
    ChannelTcp(state, 30);
}

void BM_LibmodbusTcp(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", TcpPeer().Port());
    if (!ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        modbus_free(ctx);
        return;
    }
    LibmodbusReads(state, ctx);
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_ChannelRtu(benchmark::State& state)
{
    SetInterMsgDelay(0);
    platform::SetExtraSerialPortPaths({RtuPeer().SlavePath()});
    TWTools::CSerialComm serial;
    if (serial.Open(platform::kFirstExtraSerialPort) != 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(serial);
    channel->SetTransmissionMode(kModbusRtu);
    ChannelReads(state, *channel);
    channel.reset();
    serial.Close();
}

void BM_LibmodbusRtu(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_rtu(RtuPeer().SlavePath().c_str(), 19200, 'E', 8, 1);
    if (!ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot open the pty");
        modbus_free(ctx);
        return;
    }
    modbus_set_slave(ctx, 1);
    LibmodbusReads(state, ctx);
    modbus_close(ctx);
    modbus_free(ctx);
}

// The two clients in turns against one server (the first of a pair alternates); the counters are the
// median time of a transaction of each and "ratio", our transactions per second over libmodbus's.
void SideBySide(benchmark::State& state, CModbusComm& channel, modbus_t* ctx)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ours;
    std::vector<double> theirs;
    CByteBuffer data;
    uint16_t registers[kRegisters];
    const auto oursOnce = [&] {
        const auto start = Clock::now();
        const bool ok = channel.ReadRegisters(1, 40001, kRegisters, data, 1000, 0) == 0 &&
                        data.GetLength() == 2 * kRegisters;
        ours.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        return ok;
    };
    const auto theirsOnce = [&] {
        const auto start = Clock::now();
        const bool ok = modbus_read_registers(ctx, 0, kRegisters, registers) == kRegisters;
        theirs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        return ok;
    };
    bool oursFirst = true;
    for (auto _ : state) {
        const bool ok = oursFirst ? oursOnce() && theirsOnce() : theirsOnce() && oursOnce();
        if (!ok) {
            state.SkipWithError("a read failed");
            return;
        }
        oursFirst = !oursFirst;
    }
    const auto median = [](std::vector<double>& times) {
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    };
    const double oursUs = median(ours);
    const double theirsUs = median(theirs);
    state.counters["ours_us"] = oursUs;
    state.counters["libmodbus_us"] = theirsUs;
    state.counters["ratio"] = theirsUs / oursUs;
}

void BM_SideBySideTcp(benchmark::State& state)
{
    SetInterMsgDelay(0);
    TWTools::CIPComm ip;
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", TcpPeer().Port());
    if (ip.Open(CWideString(u"127.0.0.1"), TcpPeer().Port()) != 0 || !ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot connect");
        modbus_free(ctx);
        return;
    }
    ip.SetFramingMode(TWTools::kIPFramingModbusIP);
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(ip);
    channel->SetTransmissionMode(kModbusIp);
    SideBySide(state, *channel, ctx);
    channel.reset();
    ip.Close();
    modbus_close(ctx);
    modbus_free(ctx);
}

void BM_SideBySideRtu(benchmark::State& state)
{
    // A server of its own for each client: a pseudo-terminal has one user at a time.
    static LibmodbusPeer theirPeer(1);
    static const bool started = [] {
        std::string error;
        return theirPeer.StartRtu(error);
    }();
    SetInterMsgDelay(0);
    platform::SetExtraSerialPortPaths({RtuPeer().SlavePath()});
    TWTools::CSerialComm serial;
    modbus_t* ctx = started ? modbus_new_rtu(theirPeer.SlavePath().c_str(), 19200, 'E', 8, 1) : nullptr;
    if (serial.Open(platform::kFirstExtraSerialPort) != 0 || !ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("cannot open the ptys");
        modbus_free(ctx);
        return;
    }
    modbus_set_slave(ctx, 1);
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(serial);
    channel->SetTransmissionMode(kModbusRtu);
    SideBySide(state, *channel, ctx);
    channel.reset();
    serial.Close();
    modbus_close(ctx);
    modbus_free(ctx);
}

// Nine short runs each, interleaved at random with the others (see main), medians reported: the
// figures of a loopback depend on what else the machine does, and both clients should see the same.
// The channel's own cost: a transport that answers at once from memory (no wire, no thread).
class EchoTransport : public TWTools::IIOAbstract
{
public:
    EchoTransport()
    {
        std::vector<uint8_t> answer{1, 3, 2 * kRegisters};
        answer.resize(3 + 2 * kRegisters, 0x5A);
        m_answer.Assign(answer.data(), static_cast<uint32_t>(answer.size()));
        CMBMsg::AppendCrc16(m_answer);
    }
    bool IsValid() const override { return true; }
    uint32_t Close() override { return 0; }
    bool IsOpen() const override { return true; }
    uint32_t GetRefCount() const override { return 1; }
    uint32_t Write(const CByteBuffer&, uint32_t) override { return 0; }
    uint32_t Read(uint32_t, CByteBuffer& out, uint32_t, CProgressStatus*) override
    {
        out = m_answer;
        return 0;
    }
    uint32_t PurgeInput() override { return 0; }
    uint32_t PurgeOutput() override { return 0; }
    uint32_t PurgeAll() override { return 0; }
    uint32_t GetType() const override { return TWTools::kTransportTypeHid; }
    uint32_t AttachTraceLog(uint32_t) override { return 0; }
    uint32_t DetachTraceLog() override { return 0; }
    uint32_t OpenTraceLog(const CWideString&) override { return 0; }
    uint32_t CloseTraceLog() override { return 0; }
    bool IsTraceLogOpen() const override { return false; }
    uint32_t GetLastErrorCode() const override { return 0; }
    CWideString GetLastErrorText() const override { return CWideString(); }
    uint32_t GetStatistics(uint32_t& a, uint32_t& b, uint32_t& c) const override
    {
        a = b = c = 0;
        return 0;
    }
    uint32_t ResetStatistics() override { return 0; }
    void Release() override {}

private:
    CByteBuffer m_answer;
};

void BM_ChannelOwnCost(benchmark::State& state)
{
    SetInterMsgDelay(0);
    auto channel = CModbusComm::Create();
    channel->AttachTransport(std::make_unique<EchoTransport>());
    channel->SetTransmissionMode(kModbusRtu);
    ChannelReads(state, *channel);
}

BENCHMARK(BM_ChannelOwnCost)->MinTime(0.5);
BENCHMARK(BM_ChannelTcp)->UseRealTime()->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibmodbusTcp)->UseRealTime()->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChannelRtu)->UseRealTime()->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LibmodbusRtu)->UseRealTime()->MinTime(0.5)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChannelTcpDefaultGap)->UseRealTime()->Iterations(30);
BENCHMARK(BM_SideBySideTcp)->Iterations(20000);
BENCHMARK(BM_SideBySideRtu)->Iterations(5000);

// The console report, keeping the transactions per second of every benchmark for the summary.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const auto rate = run.counters.find("items_per_second");
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string family = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            if (!run.error_occurred && family.rfind("BM_SideBySide", 0) == 0) {
                sideBySide[family.substr(13) == "Tcp" ? "TCP" : "RTU"] = run.counters;
            }
            if (!run.error_occurred && rate != run.counters.end() && median) {
                // The family name: "BM_ChannelTcp/min_time:..." -> "BM_ChannelTcp".
                const std::string name = run.benchmark_name();
                perSecond[name.substr(0, name.find('/'))] = rate->second.value;
            }
        }
    }

    void PrintRatio(const char* line, const std::string& ours, const std::string& theirs) const
    {
        const auto a = perSecond.find(ours);
        const auto b = perSecond.find(theirs);
        if (a == perSecond.end() || b == perSecond.end()) {
            std::printf("%-4s not measured\n", line);
            return;
        }
        std::printf("%-4s CModbusComm %9.0f/s   libmodbus %9.0f/s   ratio %.2f\n", line, a->second, b->second,
                    a->second / b->second);
    }

    void PrintSideBySide() const
    {
        for (const auto& [name, counters] : sideBySide) {
            std::printf("%-4s in turns: CModbusComm %6.1f us   libmodbus %6.1f us   ratio %.2f\n",
                        name.c_str(), counters.at("ours_us").value, counters.at("libmodbus_us").value,
                        counters.at("ratio").value);
        }
    }

    std::map<std::string, double> perSecond;
    std::map<std::string, benchmark::UserCounters> sideBySide;
};

} // namespace

int main(int argc, char** argv)
{
    // Settings of our own, so the gap between messages can be set without touching the user's.
    char folder[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        return 1;
    }
    setenv("VELMORA_CONFIG_DIR", folder, 1);

    // Repetitions interleaved at random unless the command line says otherwise.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nTransactions per second (medians), 100 holding registers a read:\n");
    reporter.PrintRatio("TCP", "BM_ChannelTcp", "BM_LibmodbusTcp");
    reporter.PrintRatio("RTU", "BM_ChannelRtu", "BM_LibmodbusRtu");
    reporter.PrintSideBySide();
    benchmark::Shutdown();
    TcpPeer().Stop();
    RtuPeer().Stop();
    std::filesystem::remove_all(folder);
    return 0;
}
