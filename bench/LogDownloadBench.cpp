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

#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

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

// velmora-sim as a child process, until destroyed; Ready() gives the line it printed.
class SimProcess
{
public:
    explicit SimProcess(std::vector<std::string> args)
    {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), VELMORA_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, VELMORA_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_out = fdopen(out[0], "r");
    }
    ~SimProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out) {
            fclose(m_out);
        }
    }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The rest of the first "READY <kind>" line, e.g. "/dev/pts/4 rtu" or "127.0.0.1:40213".
    std::string Ready(const std::string& kind)
    {
        char line[512];
        const std::string prefix = "READY " + kind + " ";
        while (m_out && std::fgets(line, sizeof line, m_out)) {
            std::string text(line);
            if (text.rfind(prefix, 0) == 0) {
                text = text.substr(prefix.size());
                while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
                    text.pop_back();
                }
                return text;
            }
        }
        return {};
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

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
    SimProcess sim({"--description", (WorkFolder() / "instrument.txt").string(), "--serial", "--baud",
                    std::to_string(kBaud)});
    const std::string ready = sim.Ready("pty");
    const std::string pty = ready.substr(0, ready.find(' '));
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
    SimProcess sim({"--description", (WorkFolder() / "instrument.txt").string(), "--tcp", "0"});
    const std::string ready = sim.Ready("tcp");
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
