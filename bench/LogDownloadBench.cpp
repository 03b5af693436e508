// Whole download of a stopped log of about 200 KB from the test instrument as its own process: over a
// pseudo-terminal paced at 19200 baud (10 bits a character, so at most 1,920 bytes a second), and over
// Modbus-IP on 127.0.0.1 unpaced. Default settings, packet size 1024. Reports the block bytes a second
// of the whole call, for the serial line also as a ratio to the line's limit, and the transactions.

#include "families/CFamilyDeviceComm.h"
#include "families/DeviceFactory.h"
#include "logfile/LogFileReader.h"
#include "modbus/CModbusComm.h"
#include "platform/SerialPortTable.h"
#include "transport/CIPComm.h"
#include "transport/CSerialComm.h"

#include <benchmark/benchmark.h>

#include "SimProcess.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBaud = 19200;
constexpr double kLineLimitBytesPerSecond = kBaud / 10.0;
// One channel: 11 bytes a row in the data block; 18600 rows make about 200 KB.
constexpr int kRows = 18600;

std::filesystem::path WorkFolder()
{
    static const std::filesystem::path folder = [] {
        char name[] = "/tmp/velmora-bench-XXXXXX";
        const char* made = mkdtemp(name);
        const std::filesystem::path path = made ? made : "/tmp";
        // Default settings: a settings folder of the benchmark's own.
        setenv("VELMORA_CONFIG_DIR", (path / "config").c_str(), 1);
        std::ofstream(path / "instrument.txt") << "[device]\ntype = 1\npacket_size = 1024\n\n"
                                                  "[log 1]\nname = Bench\ntype = 1\nstatus = 14\n"
                                                  "interval = 60000\nstart = 2024-01-01T00:00:00Z\n"
                                                  "channels = 1:1\ngenerate = "
                                               << kRows << "\n";
        return path;
    }();
    return folder;
}

// One whole download through the device object; the figures go to the state's counters.
void Download(benchmark::State& state, const std::shared_ptr<CModbusComm>& channel, bool paced)
{
    std::shared_ptr<TWSystem::CDeviceComm> device;
    if (CreateDeviceComm(channel, 1, device, 500, 3) != 0 || !device) {
        state.SkipWithError("no instrument");
        return;
    }
    auto family = std::dynamic_pointer_cast<TWSystem::CFamilyDeviceComm>(device);
    const CWideString path = CWideString::FromUtf8((WorkFolder() / "bench.vml").string());
    uint32_t before = 0;
    device->GetGoodMessageCount(before);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (family->ReadLogFileAll(1, path, true, true) != 0) {
            state.SkipWithError("download failed");
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    uint32_t after = 0;
    device->GetGoodMessageCount(after);
    LogFileReader reader;
    if (reader.Open(path) != 0) {
        state.SkipWithError("no file");
        return;
    }
    const double blockBytes =
        double(reader.GetConfigurationSize()) + reader.GetNotesSize() + reader.GetDataSize();
    reader.Close();
    const double rate = blockBytes / seconds;
    state.counters["block_bytes"] = blockBytes;
    state.counters["bytes_per_s"] = rate;
    // Less the one reading of the counter itself.
    state.counters["transactions"] = double(after - before - 1);
    if (paced) {
        state.counters["ratio_to_line"] = rate / kLineLimitBytesPerSecond;
    }
}

void BM_DownloadSerial19200(benchmark::State& state)
{
    velsim::SimProcess sim(VELMORA_SIM_PATH, {"--description", (WorkFolder() / "instrument.txt").string(),
                                              "--serial", "--baud", std::to_string(kBaud)});
    // "READY pty /dev/pts/4 rtu"
    const std::string ready = sim.WaitForLine("READY pty ");
    const std::string path = ready.empty() ? std::string() : ready.substr(10);
    const std::string pty = path.substr(0, path.find(' '));
    if (pty.empty()) {
        state.SkipWithError("velmora-sim did not start");
        return;
    }
    platform::SetExtraSerialPortPaths({pty});
    TWTools::CSerialComm serial;
    if (serial.Open(platform::kFirstExtraSerialPort) != 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(serial);
    channel->SetTransmissionMode(kModbusRtu);
    Download(state, channel, true);
    channel.reset();
    serial.Close();
}

void BM_DownloadModbusIp(benchmark::State& state)
{
    velsim::SimProcess sim(VELMORA_SIM_PATH,
                           {"--description", (WorkFolder() / "instrument.txt").string(), "--tcp", "0"});
    const std::string ready = sim.WaitForLine("READY tcp ");
    const size_t colon = ready.rfind(':');
    if (colon == std::string::npos) {
        state.SkipWithError("velmora-sim did not start");
        return;
    }
    TWTools::CIPComm ip;
    if (ip.Open(CWideString(u"127.0.0.1"), static_cast<uint16_t>(std::stoi(ready.substr(colon + 1)))) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    ip.SetFramingMode(TWTools::kIPFramingModbusIP);
    auto channel = CModbusComm::Create();
    channel->AttachConnectionTransport(ip);
    channel->SetTransmissionMode(kModbusIp);
    Download(state, channel, false);
    channel.reset();
    ip.Close();
}

BENCHMARK(BM_DownloadSerial19200)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_DownloadModbusIp)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
