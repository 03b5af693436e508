// The My Data panel at scale, offscreen:
// - RebuildDataTree over 1,000, 5,000 and 20,000 sites in 50 groups with 20 existing logs each, beside
//   a plain QTreeWidget filled with the same items in the same run (the ratios are printed at the end):
//   a rebuild with nothing changed since the last one, and a rebuild after a log was filed to a site
//   (its file written, the site database written again) as a download does;
// - a log of 1,000,000 rows x 8 channels loaded into the log viewer pane and its list view: the time,
//   the rows listed, the memory the loaded log holds in all views (one shared snapshot) beside the
//   file's size, and the peak resident memory (VmHWM, reset before each benchmark).
//
//   build/bench/bench/velmora_bench_mydata [--benchmark_...]
//
// Runs in a temporary folder of its own (settings, working folder, files); nothing of the user's is
// read or written.

#include "BenchLogSupport.h"
#include "controls/CListCtrlEx.h"
#include "controls/CTreeCtrlEx.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/StoreFiles.h"
#include "sitedb/CLocationHeader.h"
#include "texts/Texts.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewList.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kGroups = 50;
constexpr int kSiteCounts[] = {1000, 5000, 20000};
constexpr int kLogsPerSite = 20;
constexpr uint32_t kRows = 1000000;
constexpr uint16_t kChannels = 8;
constexpr uint32_t kStart = 1767225600; // 2026-01-01 00:00:00 UTC

std::filesystem::path g_folder;
std::filesystem::path g_working;
std::filesystem::path g_bigLog;
CMVesk* g_device = nullptr;
int g_sitesWritten = 0;     // the sites of the database as MakeSites wrote it last
int g_siteFilesWritten = 0; // the sites whose log files exist
// Mean milliseconds per iteration by benchmark name and site count, for the ratios printed at the end.
std::map<std::pair<std::string, int>, double> g_meanMs;

CWideString PathText(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

CWideString Name(const char* prefix, int number)
{
    return CWideString::FromUtf8(prefix + std::to_string(number));
}

// The site database of that many sites, and an empty file for every log it files; written again only
// when the count changes.
void MakeSites(int sites)
{
    if (sites == g_sitesWritten) {
        return;
    }
    CLocationHeader database;
    for (int g = 0; g < kGroups; ++g) {
        auto group = std::make_unique<CLocation>();
        group->name = u"*";
        group->kind = kLocationKindSiteGroup;
        group->group = Name("Group ", g);
        database.locations.push_back(std::move(group));
    }
    const std::filesystem::path siteData = g_working / "Site Data";
    std::filesystem::create_directories(siteData);
    for (int s = 0; s < sites; ++s) {
        auto site = std::make_unique<CLocation>();
        site->name = Name("Site ", s);
        site->group = Name("Group ", s % kGroups);
        for (int l = 0; l < kLogsPerSite; ++l) {
            auto logFile = std::make_unique<CLocationLogFile>();
            const std::string file = "site" + std::to_string(s) + "-log" + std::to_string(l) + ".vml";
            logFile->fileName = CWideString::FromUtf8(file);
            if (s >= g_siteFilesWritten) {
                std::ofstream(siteData / file).flush();
            }
            site->logFiles.push_back(std::move(logFile));
        }
        database.locations.push_back(std::move(site));
    }
    const std::filesystem::path configuration = g_working / "Configuration";
    std::filesystem::create_directories(configuration);
    if (WriteStoreFile(configuration / "Locations.dat", database) != 0) {
        std::cerr << "could not write the site database\n";
        std::exit(1);
    }
    g_sitesWritten = sites;
    g_siteFilesWritten = std::max(g_siteFilesWritten, sites);
}

void KeepMean(const std::string& name, int sites, const benchmark::State& state, double elapsedMs)
{
    g_meanMs[{name, sites}] = elapsedMs / static_cast<double>(state.iterations());
}

using BenchClock = std::chrono::steady_clock;

double MsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

void MakeBigLog()
{
    bench::WriteLinearLog(g_bigLog, kRows, kChannels, kStart,
                          [](uint32_t k, uint16_t) { return 10.0f + static_cast<float>(k % 1000) * 0.001f; });
}

void BM_RebuildDataTree(benchmark::State& state)
{
    const int sites = static_cast<int>(state.range(0));
    MakeSites(sites);
    CDlgMainMyData panel(*g_device, *GetSettingsInterface(), *GetLocationMasterInterface());
    // The first build reads the database and the folder from the disk; the runs compare warm ones.
    panel.RebuildDataTree(true);
    bench::ResetPeak();
    int items = 0;
    double elapsedMs = 0.0;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        if (panel.RebuildDataTree(true) != 1) {
            state.SkipWithError("rebuild failed");
        }
        elapsedMs += MsSince(start);
        items = 0;
        for (QTreeWidgetItem* item = panel.RootItem(); item; item = panel.Tree().itemBelow(item)) {
            ++items;
        }
    }
    KeepMean("RebuildDataTree", sites, state, elapsedMs);
    state.counters["visible_items"] = items;
    state.counters["peak_MiB"] = bench::PeakMiB();
}

// Before each rebuild a new log of the next site is filed (its file written, the database written
// again); only the rebuild is timed.
void BM_RebuildDataTreeAfterALogIsFiled(benchmark::State& state)
{
    const int sites = static_cast<int>(state.range(0));
    MakeSites(sites);
    CDlgMainMyData panel(*g_device, *GetSettingsInterface(), *GetLocationMasterInterface());
    panel.RebuildDataTree(true);
    bench::ResetPeak();
    double elapsedMs = 0.0;
    int filed = 0;
    for (auto _ : state) {
        const int site = filed % sites;
        const std::string file = "site" + std::to_string(site) + "-filed" + std::to_string(filed) + ".vml";
        std::ofstream(g_working / "Site Data" / file).flush();
        CLocationLogFile log;
        log.fileName = CWideString::FromUtf8(file);
        if (GetLocationMasterInterface()->AddLogFileToSite(Name("Site ", site), log, 0) != 0) {
            state.SkipWithError("the log could not be filed");
        }
        ++filed;
        const auto start = BenchClock::now();
        if (panel.RebuildDataTree(true) != 1) {
            state.SkipWithError("rebuild failed");
        }
        elapsedMs += MsSince(start);
    }
    KeepMean("RebuildDataTreeAfterALogIsFiled", sites, state, elapsedMs);
    state.counters["peak_MiB"] = bench::PeakMiB();
    // The next benchmarks start from the database as MakeSites writes it.
    g_sitesWritten = 0;
}

// The same items (Home, its four folders, the groups, sites and logs) in a plain tree widget.
void FillPlainTree(QTreeWidget& tree, int sites)
{
    tree.clear();
    auto* home = new QTreeWidgetItem(&tree, QStringList(QStringLiteral("Home")));
    new QTreeWidgetItem(home, QStringList(QStringLiteral("Connections")));
    auto* siteData = new QTreeWidgetItem(home, QStringList(QStringLiteral("Site Data")));
    new QTreeWidgetItem(home, QStringList(QStringLiteral("Exported Data")));
    new QTreeWidgetItem(home, QStringList(QStringLiteral("Manuals")));
    std::vector<QTreeWidgetItem*> groups;
    for (int g = 0; g < kGroups; ++g) {
        groups.push_back(new QTreeWidgetItem(siteData, QStringList(QString::number(g))));
    }
    for (int s = 0; s < sites; ++s) {
        auto* site = new QTreeWidgetItem(groups[s % kGroups], QStringList(QString::number(s)));
        for (int l = 0; l < kLogsPerSite; ++l) {
            new QTreeWidgetItem(site, QStringList(QStringLiteral("site%1-log%2.vml").arg(s).arg(l)));
        }
    }
    home->setExpanded(true);
    siteData->setExpanded(true);
}

void BM_PlainTreeWidgetFill(benchmark::State& state)
{
    const int sites = static_cast<int>(state.range(0));
    QTreeWidget tree;
    FillPlainTree(tree, sites);
    bench::ResetPeak();
    double elapsedMs = 0.0;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        FillPlainTree(tree, sites);
        elapsedMs += MsSince(start);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    KeepMean("PlainTreeWidgetFill", sites, state, elapsedMs);
    state.counters["peak_MiB"] = bench::PeakMiB();
}

void BM_LoadLogIntoPaneAndList(benchmark::State& state)
{
    CDlgPanelMyDataRight pane(*g_device, *GetSettingsInterface());
    pane.Create(nullptr);
    pane.resize(800, 600);
    if (pane.SetLogPath(QString::fromStdString(g_bigLog.string())) != 0) {
        state.SkipWithError("no log");
        return;
    }
    bench::ResetPeak();
    for (auto _ : state) {
        if (pane.LoadLogIntoViews() != 0) {
            state.SkipWithError("load failed");
        }
        pane.ListView()->RefreshList(1);
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(g_bigLog));
    const double heldBytes = static_cast<double>(pane.GetLoadedLog()->MemoryBytes());
    state.counters["rows_listed"] = pane.ListView()->List().GetItemCount();
    state.counters["file_MiB"] = fileBytes / (1024.0 * 1024.0);
    state.counters["held_MiB"] = heldBytes / (1024.0 * 1024.0);
    state.counters["held_per_file"] = heldBytes / fileBytes;
    state.counters["peak_MiB"] = bench::PeakMiB();
}

} // namespace

int main(int argc, char** argv)
{
    g_folder = bench::MakeBenchFolder();
    g_working = g_folder / "Velmora Data";
    g_bigLog = g_working / "Site Data" / "big.vml";
    for (const char* name :
         {"VELMORA_CONFIG_DIR", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        setenv(name, g_folder.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    if (CreateSecondaryServices() != 1) {
        return 1;
    }
    std::filesystem::create_directories(g_bigLog.parent_path());
    GetSettingsInterface()->SetWorkingDirectory(PathText(g_working));
    MakeBigLog();
    CMVesk device;
    device.Initialize();
    g_device = &device;
    std::cout << "sites: 1,000, 5,000 and 20,000 in " << kGroups << " groups, " << kLogsPerSite
              << " logs each; log: " << kRows << " rows x " << kChannels << " channels, "
              << std::filesystem::file_size(g_bigLog) / (1024 * 1024) << " MiB\n";

    // Each count's rebuild beside its plain fill, so that one stretch of machine load meets both.
    for (const int sites : kSiteCounts) {
        benchmark::RegisterBenchmark("RebuildDataTree", BM_RebuildDataTree)
            ->Arg(sites)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark("PlainTreeWidgetFill", BM_PlainTreeWidgetFill)
            ->Arg(sites)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
        benchmark::RegisterBenchmark("RebuildDataTreeAfterALogIsFiled", BM_RebuildDataTreeAfterALogIsFiled)
            ->Arg(sites)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    }
    benchmark::RegisterBenchmark("LoadLogIntoPaneAndList", BM_LoadLogIntoPaneAndList)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int sites : kSiteCounts) {
        const auto plain = g_meanMs.find({"PlainTreeWidgetFill", sites});
        for (const char* name : {"RebuildDataTree", "RebuildDataTreeAfterALogIsFiled"}) {
            const auto rebuild = g_meanMs.find({name, sites});
            if (rebuild != g_meanMs.end() && plain != g_meanMs.end() && plain->second > 0.0) {
                std::cout << name << " / PlainTreeWidgetFill at " << sites
                          << " sites: " << rebuild->second / plain->second << "\n";
            }
        }
    }

    device.Uninitialize();
    ReleaseSecondaryServices();
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
    return 0;
}
