// Load and CSV export of logs of 8 channels, the load of 1,000,000 rows beside a read of the file into
// a fresh buffer and each export beside a bare fprintf loop that writes the same data lines. The
// exports run at 10,000, 100,000 and 1,000,000 rows, in English, in German and in Japanese (the
// language's texts and decimal sign, a desktop of the language's date and time patterns), each in local
// time (Europe/Berlin; Asia/Tokyo in Japanese) with the date and time formats the program's defaults give
// (the user locale's short date and time), and in UTC with custom "yyyy-MM-dd" "HH:mm:ss" formats; each
// beside its own fprintf loop. Each benchmark reports the peak resident memory it added (VmHWM above
// the resident memory when it starts); the end prints the ratios, for the exports the min / median /
// max over the repetitions (--benchmark_repetitions), each repetition of an export beside the same
// repetition of its fprintf loop. The export does what the loop does and more: the header sections,
// and the flush to the disk before the file takes its name. Each run of either writes over the file of
// the run before, as a user's export over an earlier one: the loop's fopen truncates the old file, the
// export's save frees it on a thread of its own once the new one has its name.
//
//   build/bench/bench/velmora_bench_logexport [--benchmark_...]
//
// Runs in a temporary folder of its own (settings, error log and files); nothing of the user's is read
// or written.

#include "BenchLogSupport.h"
#include "foundation/CDeviceTime.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextColumns.h"
#include "foundation/TextTables.h"
#include "foundation/UserLocale.h"
#include "logfile/CTWLogFile.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogExport.h"
#include "texts/Texts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
constexpr uint32_t kExportRows[] = {10000, 100000, 1000000};
constexpr uint16_t kChannels = 8;
constexpr uint32_t kStart = 1767225600; // 2026-01-01 00:00:00 UTC
constexpr int kJapaneseLanguage = 1;
constexpr int kGermanLanguage = 5;
constexpr uint32_t kTextElapsedTime = 10115; // the heading of the elapsed-time column

std::filesystem::path g_folder;

// The settings an export is measured in.
enum class Zone
{
    Local, // the language's zone, the user locale's date and time: the program's defaults
    Utc,   // UTC, "yyyy-MM-dd" "HH:mm:ss"
};
enum class Language
{
    English,  // the built-in English (United States) locale, local time in Europe/Berlin
    German,   // German texts and decimal sign, a German desktop's locale, local time in Europe/Berlin
    Japanese, // Japanese texts, a Japanese desktop's locale, local time in Asia/Tokyo
};
struct ExportCase
{
    Zone zone;
    Language language;
    uint32_t rows;
};

const char* LanguageName(Language language)
{
    switch (language) {
    case Language::German:
        return "German";
    case Language::Japanese:
        return "Japanese";
    case Language::English:
        break;
    }
    return "English";
}

std::string NameOf(const ExportCase& c)
{
    return std::string(c.zone == Zone::Utc ? "Utc" : "Local") + LanguageName(c.language) + "/" +
           std::to_string(c.rows);
}

std::string FileNameOf(const ExportCase& c)
{
    std::string name = NameOf(c);
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

std::filesystem::path LogPath(uint32_t rows)
{
    return g_folder / ("bench-" + std::to_string(rows) + ".vml");
}

std::filesystem::path ExportPath(const ExportCase& c)
{
    return g_folder / ("export-" + FileNameOf(c) + ".csv");
}

std::filesystem::path BaselinePath(const ExportCase& c)
{
    return g_folder / ("baseline-" + FileNameOf(c) + ".csv");
}

UserLocaleInfo GermanLocale()
{
    UserLocaleInfo german;
    german.decimalSeparator = u",";
    german.listSeparator = u";";
    german.thousandSeparator = u".";
    german.shortDatePattern = u"dd.MM.yyyy";
    german.timePattern = u"HH:mm:ss";
    german.monthNames = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                         u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
    german.abbreviatedMonthNames = {u"Jan", u"Feb", u"Mär", u"Apr", u"Mai", u"Jun",
                                    u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
    german.dayNames = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                       u"Donnerstag", u"Freitag", u"Samstag"};
    german.abbreviatedDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
    return german;
}

UserLocaleInfo JapaneseLocale()
{
    UserLocaleInfo japanese;
    japanese.decimalSeparator = u".";
    japanese.listSeparator = u",";
    japanese.thousandSeparator = u",";
    japanese.shortDatePattern = u"yyyy/MM/dd";
    japanese.timePattern = u"H:mm:ss";
    japanese.amDesignator = u"午前";
    japanese.pmDesignator = u"午後";
    japanese.monthNames = {u"1月", u"2月", u"3月", u"4月",  u"5月",  u"6月",
                           u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};
    japanese.abbreviatedMonthNames = japanese.monthNames;
    japanese.dayNames = {u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日"};
    japanese.abbreviatedDayNames = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
    return japanese;
}

void UseSettings(const ExportCase& c)
{
    const bool utc = c.zone == Zone::Utc;
    const bool german = c.language == Language::German;
    const bool japanese = c.language == Language::Japanese;
    setenv("TZ", utc ? "UTC" : japanese ? "Asia/Tokyo" : "Europe/Berlin", 1);
    tzset();
    SetUseUTC(utc);
    SetUseCustomDateFormat(utc);
    SetUseCustomTimeFormat(utc);
    const int language = german ? kGermanLanguage : japanese ? kJapaneseLanguage : 0;
    SelectMessageStringTable(language);
    LoadSystemStringOverride(language);
    SetCrtDecimalSeparator(german ? u',' : u'.');
    SetUserLocale(german ? GermanLocale() : japanese ? JapaneseLocale() : UserLocaleInfo());
}

CWideString PathText(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

float ValueOf(uint32_t row, uint16_t channel)
{
    return 10.0f + static_cast<float>(row % 1000) * 0.001f * static_cast<float>(channel + 1);
}

void MakeLogs()
{
    for (const uint32_t rows : kExportRows) {
        bench::WriteLinearLog(LogPath(rows), rows, kChannels, kStart, ValueOf);
    }
}

// The peer of the load: the whole file read into a fresh buffer of its size.
void BM_FreshRead(benchmark::State& state)
{
    const std::filesystem::path log = LogPath(kRows);
    const uintmax_t size = std::filesystem::file_size(log);
    bench::ResetPeak();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        std::FILE* file = std::fopen(log.c_str(), "rb");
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
    state.counters["added_MiB"] = bench::AddedPeakMiB();
}

void BM_LoadLog(benchmark::State& state)
{
    bench::ResetPeak();
    for (auto _ : state) {
        TWSystem::CTWLogFile log;
        if (log.Load(PathText(LogPath(kRows)), kLoadFull) != 0 || log.GetDataRowCount() != kRows) {
            state.SkipWithError("load failed");
        }
        benchmark::DoNotOptimize(log.GetDataRowCount());
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["added_MiB"] = bench::AddedPeakMiB();
    state.counters["rows"] = kRows;
}

void BM_ExportCsv(benchmark::State& state, ExportCase c)
{
    UseSettings(c);
    TWSystem::CTWLogFile log;
    if (log.Load(PathText(LogPath(c.rows)), kLoadFull) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    bench::ResetPeak();
    const uint32_t flags =
        EXPORT_FILE_INFO | EXPORT_DEVICE_INFO | EXPORT_LOG_CONFIG | EXPORT_NOTES | EXPORT_DATA;
    for (auto _ : state) {
        if (log.ExportAsText(PathText(ExportPath(c)), flags, kExportWholeLogStart, kExportWholeLogEnd) != 0) {
            state.SkipWithError("export failed");
        }
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["added_MiB"] = bench::AddedPeakMiB();
    state.counters["MiB_written"] =
        static_cast<double>(std::filesystem::file_size(ExportPath(c))) / (1024.0 * 1024.0);
}

// The data lines of the export written directly: calendar conversion (the C library's, in the zone
// of TZ) and one fprintf per row, the time stamp padded as the export pads it; in German the numbers'
// points become the language's commas before the line is written.
void BM_FprintfBaseline(benchmark::State& state, ExportCase c)
{
    UseSettings(c);
    LoadExportLayout();
    const int stampWidth = GetExportLayout().timeStampWidth;
    // The elapsed column is as wide as its heading in the language.
    const int elapsedWidth = static_cast<int>(std::max<size_t>(
        GetExportLayout().elapsedTimeColWidth, TextColumns(GetTableText(kTextElapsedTime).View())));
    const bool utc = c.zone == Zone::Utc;
    const bool german = c.language == Language::German;
    const bool japanese = c.language == Language::Japanese;
    bench::ResetPeak();
    for (auto _ : state) {
        std::FILE* file = std::fopen(BaselinePath(c).c_str(), "wb");
        if (!file) {
            state.SkipWithError("cannot write");
            return;
        }
        char stamp[64];
        char numbers[400];
        for (uint32_t k = 0; k < c.rows; ++k) {
            const std::time_t seconds = kStart + k;
            std::tm t{};
            if (utc) {
                gmtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                              t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            } else if (german) {
                localtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                              t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
            } else if (japanese) {
                localtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %d:%02d:%02d", t.tm_year + 1900,
                              t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
            } else {
                localtime_r(&seconds, &t);
                std::snprintf(stamp, sizeof stamp, "%d/%d/%04d %d:%02d:%02d %s", t.tm_mon + 1, t.tm_mday,
                              t.tm_year + 1900, (t.tm_hour + 11) % 12 + 1, t.tm_min, t.tm_sec,
                              t.tm_hour < 12 ? "AM" : "PM");
            }
            if (!german) {
                std::fprintf(
                    file, "%-*s;% *.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;\r\n",
                    stampWidth, stamp, elapsedWidth, static_cast<double>(k), ValueOf(k, 0), ValueOf(k, 1),
                    ValueOf(k, 2), ValueOf(k, 3), ValueOf(k, 4), ValueOf(k, 5), ValueOf(k, 6), ValueOf(k, 7));
                continue;
            }
            std::snprintf(numbers, sizeof numbers,
                          "% *.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;% 30.3f;",
                          elapsedWidth, static_cast<double>(k), ValueOf(k, 0), ValueOf(k, 1), ValueOf(k, 2),
                          ValueOf(k, 3), ValueOf(k, 4), ValueOf(k, 5), ValueOf(k, 6), ValueOf(k, 7));
            std::replace(numbers, numbers + std::strlen(numbers), '.', ',');
            std::fprintf(file, "%-*s;%s\r\n", stampWidth, stamp, numbers);
        }
        std::fclose(file);
    }
    state.counters["peak_MiB"] = bench::PeakMiB();
    state.counters["added_MiB"] = bench::AddedPeakMiB();
    state.counters["MiB_written"] =
        static_cast<double>(std::filesystem::file_size(BaselinePath(c))) / (1024.0 * 1024.0);
}

// Whether the baseline wrote what the export wrote for the rows (so the two times compare).
bool BaselineMatchesExport(const ExportCase& c)
{
    std::ifstream exported(ExportPath(c), std::ios::binary);
    std::ifstream baseline(BaselinePath(c), std::ios::binary);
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
    } while (std::getline(exported, line) && matched < c.rows);
    return matched == c.rows;
}

std::vector<ExportCase> Cases()
{
    std::vector<ExportCase> cases;
    for (const uint32_t rows : kExportRows) {
        for (const Language language : {Language::English, Language::German, Language::Japanese}) {
            for (const Zone zone : {Zone::Local, Zone::Utc}) {
                cases.push_back({zone, language, rows});
            }
        }
    }
    return cases;
}

// The console report, keeping each benchmark's time per repetition and its peak for the ratios at the
// end (the aggregates of the repetitions are left out: they are not times of a run).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            // The name without the "/iterations:n" that the registration adds.
            const std::string name = run.benchmark_name();
            const std::string family = name.substr(0, name.find("/iterations:"));
            milliseconds[family].push_back(run.GetAdjustedRealTime());
            const auto peak = run.counters.find("peak_MiB");
            if (peak != run.counters.end()) {
                peakMiB[family] = peak->second.value;
            }
            const auto added = run.counters.find("added_MiB");
            if (added != run.counters.end()) {
                addedMiB[family] = added->second.value;
            }
        }
    }

    void PrintRatios(double fileMiB) const
    {
        const auto times = [&](const std::string& name) {
            const auto found = milliseconds.find(name);
            return found == milliseconds.end() ? std::vector<double>() : found->second;
        };
        const auto peak = peakMiB.find("LoadLog");
        const auto added = addedMiB.find("LoadLog");
        const auto readAdded = addedMiB.find("FreshRead");
        const double load = Median(times("LoadLog"));
        const double read = Median(times("FreshRead"));
        if (load > 0 && read > 0 && peak != peakMiB.end() && added != addedMiB.end() &&
            readAdded != addedMiB.end()) {
            std::printf(
                "load: %.1f ms, %.2f x the fresh read (%.1f ms); peak %.1f MiB, %.1f MiB added, %.2f x the "
                "file (%.1f MiB; the fresh read adds %.2f x)\n",
                load, load / read, read, peak->second, added->second, added->second / fileMiB, fileMiB,
                readAdded->second / fileMiB);
        }
        for (const ExportCase& c : Cases()) {
            const std::vector<double> exports = times("ExportCsv/" + NameOf(c));
            const std::vector<double> baselines = times("FprintfBaseline/" + NameOf(c));
            // Repetition n of the export beside repetition n of its fprintf loop.
            std::vector<double> ratios;
            for (size_t n = 0; n < std::min(exports.size(), baselines.size()); ++n) {
                if (exports[n] > 0) {
                    ratios.push_back(baselines[n] / exports[n]);
                }
            }
            if (ratios.empty()) {
                continue;
            }
            std::sort(ratios.begin(), ratios.end());
            std::printf(
                "export %s: %.1f ms, %.2f / %.2f / %.2f x as fast as the fprintf loop (%.1f ms; min / "
                "median / max of %zu)\n",
                NameOf(c).c_str(), Median(exports), ratios.front(), Median(ratios), ratios.back(),
                Median(baselines), ratios.size());
        }
    }

    std::map<std::string, std::vector<double>> milliseconds;
    std::map<std::string, double> peakMiB;
    std::map<std::string, double> addedMiB;

private:
    static double Median(std::vector<double> values)
    {
        if (values.empty()) {
            return 0.0;
        }
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
};

} // namespace

int main(int argc, char** argv)
{
    g_folder = bench::MakeBenchFolder();
    setenv("VELMORA_CONFIG_DIR", g_folder.c_str(), 1);
    setenv("XDG_STATE_HOME", g_folder.c_str(), 1);
    InstallBuiltInTextTables();
    SetUserLocale(UserLocaleInfo()); // the built-in English (United States) short date and time
    SetCustomDateFormat(u"yyyy-MM-dd");
    SetCustomTimeFormat(u"HH:mm:ss");
    SetCustomListSeparator(u";");
    MakeLogs();
    const double fileMiB =
        static_cast<double>(std::filesystem::file_size(LogPath(kRows))) / (1024.0 * 1024.0);
    std::cout << "log: " << kRows << " rows x " << kChannels << " channels, " << fileMiB << " MiB\n";

    // A load takes a few milliseconds: twenty of each keep the other programs of the machine out of the
    // ratio.
    benchmark::RegisterBenchmark("FreshRead", BM_FreshRead)->Unit(benchmark::kMillisecond)->Iterations(20);
    benchmark::RegisterBenchmark("LoadLog", BM_LoadLog)->Unit(benchmark::kMillisecond)->Iterations(20);
    for (const ExportCase& c : Cases()) {
        // About a second of work each: a short export is timed over many runs.
        const int iterations = c.rows >= 1000000 ? 3 : c.rows >= 100000 ? 10 : 50;
        benchmark::RegisterBenchmark(("FprintfBaseline/" + NameOf(c)).c_str(), BM_FprintfBaseline, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark(("ExportCsv/" + NameOf(c)).c_str(), BM_ExportCsv, c)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatios(fileMiB);

    for (const ExportCase& c : Cases()) {
        if (std::filesystem::exists(ExportPath(c)) && std::filesystem::exists(BaselinePath(c))) {
            std::cout << "baseline text equals the export's data rows, " << NameOf(c) << ": "
                      << (BaselineMatchesExport(c) ? "yes" : "no") << "\n";
        }
    }
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
    return 0;
}
