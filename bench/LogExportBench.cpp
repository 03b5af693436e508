// Load and CSV export of a log of 1,000,000 rows x 8 channels, the load beside a read of the file into
// a fresh buffer and the export beside a bare fprintf loop that writes the same data lines. The export
// runs twice: in local time (Europe/Berlin) with the date and time formats the program's defaults give
// (the user locale's short date and time), and in UTC with custom "yyyy-MM-dd" "HH:mm:ss" formats; each
// beside its own fprintf loop. Each benchmark reports its peak resident memory (VmHWM, reset before it
// runs); the end prints the ratios.
//
//   build/bench/bench/velmora_bench_logexport [--benchmark_...]
//
// Runs in a temporary folder of its own (settings, error log and files); nothing of the user's is read
// or written.

#include "BenchLogSupport.h"
#include "foundation/CDeviceTime.h"
#include "foundation/SystemSettings.h"
#include "foundation/UserLocale.h"
#include "logfile/CTWLogFile.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogExport.h"
#include "texts/Texts.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRows = 1000000;
constexpr uint16_t kChannels = 8;
constexpr uint32_t kStart = 1767225600; // 2026-01-01 00:00:00 UTC

std::filesystem::path g_folder;
std::filesystem::path g_log;

// The two settings the export is measured in.
enum class Zone
{
    Local, // Europe/Berlin, the user locale's date and time: the program's defaults
    Utc,   // UTC, "yyyy-MM-dd" "HH:mm:ss"
};

const char* NameOf(Zone zone)
{
    return zone == Zone::Utc ? "Utc" : "Local";
}

std::filesystem::path ExportPath(Zone zone)
{
    return g_folder / (std::string("export-") + NameOf(zone) + ".csv");
}

std::filesystem::path BaselinePath(Zone zone)
{
    return g_folder / (std::string("baseline-") + NameOf(zone) + ".csv");
}

void UseSettings(Zone zone)
{
    const bool utc = zone == Zone::Utc;
    setenv("TZ", utc ? "UTC" : "Europe/Berlin", 1);
    tzset();
    SetUseUTC(utc);
    SetUseCustomDateFormat(utc);
    SetUseCustomTimeFormat(utc);
}

CWideString PathText(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

float ValueOf(uint32_t row, uint16_t channel)
{
    return 10.0f + static_cast<float>(row % 1000) * 0.001f * static_cast<float>(channel + 1);
}

void MakeLog()
{
    bench::WriteLinearLog(g_log, kRows, kChannels, kStart, ValueOf);
}

// The peer of the load: the whole file read into a fresh buffer of its size.
void BM_FreshRead(benchmark::State& state)
{
    const uintmax_t size = std::filesystem::file_size(g_log);
    bench::ResetPeak();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        std::FILE* file = std::fopen(g_log.c_str(), "rb");
        const size_t read = file ? std::fread(bytes.get(), 1, size, file) : 0;
        if (file) {
            std::fclose(file);
        }
        if (read != size) {
            state.SkipWithError("read failed");
        }
        benchmark::DoNotOptimize(bytes.get());
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
}

void BM_LoadLog(benchmark::State& state)
{
    bench::ResetPeak();
    for (auto _ : state) {
        TWSystem::CTWLogFile log;
        if (log.Load(PathText(g_log), kLoadFull) != 0 || log.GetDataRowCount() != kRows) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(log.GetDataRowCount());
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["rows"] = kRows;
}

void BM_ExportCsv(benchmark::State& state, Zone zone)
{
    UseSettings(zone);
    TWSystem::CTWLogFile log;
    if (log.Load(PathText(g_log), kLoadFull) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    bench::ResetPeak();
    const uint32_t flags =
        EXPORT_FILE_INFO | EXPORT_DEVICE_INFO | EXPORT_LOG_CONFIG | EXPORT_NOTES | EXPORT_DATA;
    for (auto _ : state) {
        if (log.ExportAsText(PathText(ExportPath(zone)), flags, kExportWholeLogStart, kExportWholeLogEnd) !=
            0) {
            state.SkipWithError("export failed");
        }
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["MiB_written"] =
        static_cast<double>(std::filesystem::file_size(ExportPath(zone))) / (1024.0 * 1024.0);
}

// The data lines of the export written directly: calendar conversion (the C library's, in the zone
// of TZ) and one fprintf per row, the time stamp padded as the export pads it.
void BM_FprintfBaseline(benchmark::State& state, Zone zone)
{
    UseSettings(zone);
    LoadExportLayout();
    const int stampWidth = GetExportLayout().timeStampWidth;
    const bool utc = zone == Zone::Utc;
    bench::ResetPeak();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BaselinePath(zone).c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot write");
            return;
        }
        char stamp[64];
        for (uint32_t k = 0; k < kRows; ++k) {
            const std::time_t seconds = kStart + k;
            std::tm t{};
            if (utc) {
                gmtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                              t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            } else {
                localtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%d/%d/%04d %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                              t.tm_year + 1900, (t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec,
                              t.tm_hour < 12 ? "AM" : "PM");
            }
            std::fprintf(
                file, "%-*s;% 12.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;\r\n",
                stampWidth, stamp, static_cast<double>(k), ValueOf(k, 0), ValueOf(k, 1), ValueOf(k, 2),
                ValueOf(k, 3), ValueOf(k, 4), ValueOf(k, 5), ValueOf(k, 6), ValueOf(k, 7));
        }
        std::fclose(file);
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["MiB_written"] =
        static_cast<double>(std::filesystem::file_size(BaselinePath(zone))) / (1024.0 * 1024.0);
}

// Whether the baseline wrote what the export wrote for the rows (so the two times compare).
bool BaselineMatchesExport(Zone zone)
{
    std::ifstream exported(ExportPath(zone), std::ios::binary);
    std::ifstream baseline(BaselinePath(zone), std::ios::binary);
    std::string first;
    std::getline(baseline, first);
    baseline.seekg(0);
    const std::string firstStamp = first.substr(0, first.find(';'));
    std::string line;
    while (std::getline(exported, line) && line.rfind(firstStamp, 0) != 0) {
    }
    std::string expected;
    uint32_t matched = 0;
    do {
        if (!std::getline(baseline, expected) || expected != line) {
            break;
        }
        ++matched;
    } while (std::getline(exported, line) && matched < kRows);
    return matched == kRows;
}

// The console report, keeping each benchmark's time per iteration and peak for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred) {
                continue;
            }
            const std::string name = run.benchmark_name();
            const std::string family = name.substr(0, name.find('/'));
            milliseconds[family] = run.GetAdjustedRealTime();
            const auto peak = run.counters.find("peak_MiB");
            if (peak != run.counters.end()) {
                peakMiB[family] = peak->second.value;
            }
        }
    }

    void PrintRatios(double fileMiB) const
    {
        const auto time = [&](const char* name) {
            const auto found = milliseconds.find(name);
            return found == milliseconds.end() ? 0.0 : found->second;
        };
        const auto peak = peakMiB.find("LoadLog");
        if (time("LoadLog") > 0 && time("FreshRead") > 0 && peak != peakMiB.end()) {
            std::printf("load: %.0f ms, %.2f x the fresh read (%.0f ms); peak %.1f MiB, %.2f x the file (%.1f MiB)\n",
                        time("LoadLog"), time("LoadLog") / time("FreshRead"), time("FreshRead"), peak->second,
                        peak->second / fileMiB, fileMiB);
        }
        for (const char* zone : {"Local", "Utc"}) {
            const std::string exportName = std::string("ExportCsv") + zone;
            const std::string baselineName = std::string("FprintfBaseline") + zone;
            const double exportTime = time(exportName.c_str());
            const double baselineTime = time(baselineName.c_str());
            if (exportTime > 0 && baselineTime > 0) {
                std::printf("export in %s time: %.0f ms, %.2f x as fast as the fprintf loop (%.0f ms)\n",
                            zone == std::string("Local") ? "local (Europe/Berlin)" : "UTC", exportTime,
                            baselineTime / exportTime, baselineTime);
            }
        }
    }

    std::map<std::string, double> milliseconds;
    std::map<std::string, double> peakMiB;
};

} // namespace

int main(int argc, char** argv)
{
    g_folder = bench::MakeBenchFolder();
    g_log = g_folder / "bench.vml";
    setenv("VELMORA_CONFIG_DIR", g_folder.c_str(), 1);
    setenv("XDG_STATE_HOME", g_folder.c_str(), 1);
    InstallBuiltInTextTables();
    SetUserLocale(UserLocaleInfo()); // the built-in English (United States) short date and time
    SetCustomDateFormat(u"yyyy-MM-dd");
    SetCustomTimeFormat(u"HH:mm:ss");
    SetCustomListSeparator(u";");
    MakeLog();
    const double fileMiB = static_cast<double>(std::filesystem::file_size(g_log)) / (1024.0 * 1024.0);
    std::cout << "log: " << kRows << " rows x " << kChannels << " channels, " << fileMiB << " MiB\n";

    benchmark::RegisterBenchmark("FreshRead", BM_FreshRead)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("LoadLog", BM_LoadLog)->Unit(benchmark::kMillisecond)->Iterations(3);
    for (const Zone zone : {Zone::Local, Zone::Utc}) {
        benchmark::RegisterBenchmark((std::string("FprintfBaseline") + NameOf(zone)).c_str(),
                                     BM_FprintfBaseline, zone)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("ExportCsv") + NameOf(zone)).c_str(), BM_ExportCsv, zone)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios(fileMiB);

    for (const Zone zone : {Zone::Local, Zone::Utc}) {
        if (std::filesystem::exists(ExportPath(zone)) && std::filesystem::exists(BaselinePath(zone))) {
            std::cout << "baseline text equals the export's data rows in " << NameOf(zone)
                      << " time: " << (BaselineMatchesExport(zone) ? "yes" : "no") << "\n";
        }
    }
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
    return 0;
}
