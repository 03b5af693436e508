// What one paced answer costs the reading thread of the serial transport: an RTU answer of 256 or 1029
// bytes (a register block, a file block of packet size 1024) arrives on a pseudo-terminal at 19200 baud
// (10 bits a character, paced by the simulator's own line writer) while CSerialComm reads it in one
// Read, as the channel reads the rest of an answer. Reports the reading thread's wake-ups (voluntary
// context switches) and processor time per answer, and how long after its last byte the read ended.

#include "platform/SerialPortTable.h"
#include "transport/CSerialComm.h"

#include <benchmark/benchmark.h>

#include "LineWriter.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kBaud = 19200;

struct ThreadUsage
{
    long wakeUps = 0;
    double cpuMs = 0;
};

ThreadUsage UsageNow()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return {usage.ru_nvcsw, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

void BM_PacedAnswer(benchmark::State& state)
{
    const auto bytes = static_cast<uint32_t>(state.range(0));
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    platform::SetExtraSerialPortPaths({name});
    TWTools::CSerialComm serial;
    if (serial.Open(platform::kFirstExtraSerialPort) != 0) {
        state.SkipWithError("cannot open the pty");
        return;
    }
    serial.SetModeRTU();
    const std::vector<uint8_t> answer(bytes, 0x5A);
    double wakeUps = 0;
    double cpuMs = 0;
    double lateMs = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        Clock::time_point lastByte;
        std::thread line([&] {
            velsim::LineWriter writer(-1);
            writer.SetBaud(kBaud);
            writer.Write(master, answer.data(), answer.size());
            lastByte = Clock::now();
        });
        const ThreadUsage before = UsageNow();
        CByteBuffer out;
        const uint32_t result = serial.Read(bytes, out, 5000, nullptr);
        const Clock::time_point done = Clock::now();
        const ThreadUsage after = UsageNow();
        line.join();
        if (result != 0 || out.GetLength() != bytes) {
            state.SkipWithError("read failed");
            break;
        }
        wakeUps += double(after.wakeUps - before.wakeUps);
        cpuMs += after.cpuMs - before.cpuMs;
        // The writer notes the time once the last character's time on the line is over.
        lateMs += std::chrono::duration<double, std::milli>(done - lastByte).count();
    }
    const double n = double(state.iterations());
    state.counters["wakeups"] = wakeUps / n;
    state.counters["wakeups_per_byte"] = wakeUps / n / bytes;
    state.counters["cpu_ms"] = cpuMs / n;
    state.counters["read_end_after_line_ms"] = lateMs / n;
    serial.Close();
    close(slave);
    close(master);
}
BENCHMARK(BM_PacedAnswer)->Arg(256)->Arg(1029)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
