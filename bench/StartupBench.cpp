// The program's start-up: the time from starting the process to the first drawn frame of the main
// window and the memory the process holds then, each in a fresh process (offscreen), beside two peers
// drawn by the same executable at the same size: a bare Qt window, and a like window — a plain
// QMainWindow with the same menus, a tab bar with the same tabs, a tree with a few rows and a text view
// with a line, shown after the same splash screen as the program shows. A serial port is present on
// which nothing answers: a pseudo-terminal given as an extra serial port, so a look for modems on the
// serial lines meets a silent line, as on a computer with a serial port and no modem. The ratios of the
// medians of the runs (time, resident memory at the first frame) are printed at the end: on a shared
// machine one slow start in five would move a mean.
//
//   build/bench/bench/velmora_bench_startup [--benchmark_...]
//
// Runs in a temporary folder of its own (settings, working folder, lock files); nothing of the user's
// is read or written.

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "texts/Texts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr char kMainChild[] = "--first-draw-of-main-window";
constexpr char kBareChild[] = "--first-draw-of-bare-window";
constexpr char kLikeChild[] = "--first-draw-of-like-window";

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The resident and the peak resident memory of this process, in kB.
void ResidentKb(long& resident, long& peak)
{
    resident = peak = 0;
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return;
    }
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        std::sscanf(line, "VmRSS: %ld", &resident);
        std::sscanf(line, "VmHWM: %ld", &peak);
    }
    std::fclose(status);
}

// Every box answered at once: No to questions (the start-up offer to connect), OK to the rest.
class AnsweringPrompts : public IPromptSink
{
public:
    int Show(const MessageBoxRequest& request) override
    {
        const uint32_t buttons = request.style & kMessageBoxButtonMask;
        return buttons == kMessageBoxYesNo || buttons == kMessageBoxYesNoCancel ? kMessageBoxIdNo
                                                                                : kMessageBoxIdOk;
    }
};

// Notes the first paint of the window (or of a widget in it) and, once that frame is drawn, prints the
// time, the window's size and the resident memory and ends the event loop.
class FirstDrawWatch : public QObject
{
public:
    explicit FirstDrawWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            m_seen = true;
            // The whole frame is drawn in this pass of the event loop; the timer fires after it.
            QTimer::singleShot(0, qApp, [this] {
                const long long now = MonotonicNs();
                long resident = 0;
                long peak = 0;
                ResidentKb(resident, peak);
                std::printf("%lld %d %d %ld %ld\n", now, m_window->width(), m_window->height(), resident,
                            peak);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_seen = false;
};

int RunMainWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    AnsweringPrompts prompts;
    SetPromptSink(&prompts);
    // The splash screen is shown as a user sees it; the main window's first frame is what is timed.
    int result = 1;
    {
        CVelmoraApp velmora;
        // The main window is made and shown inside InitInstance: the watch looks at every top-level.
        struct Watcher : QObject
        {
            std::unique_ptr<FirstDrawWatch> watch;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (!watch && event->type() == QEvent::Show && qobject_cast<CMainFrame*>(watched)) {
                    watch = std::make_unique<FirstDrawWatch>(static_cast<QWidget*>(watched));
                }
                return false;
            }
        } watcher;
        application.installEventFilter(&watcher);
        if (velmora.InitInstance()) {
            result = application.exec();
        }
        application.removeEventFilter(&watcher);
        velmora.ExitInstance();
    }
    SetPromptSink(nullptr);
    return result;
}

int RunBareWindow(int argc, char** argv, int width, int height)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(width, height);
    FirstDrawWatch watch(&window);
    window.show();
    return application.exec();
}

// The menus of the main window, as plain titles and items ("-" a separator).
const std::vector<std::vector<const char*>> kLikeMenus = {
    {"&File", "&New", "&Log Note...\tCtrl+Alt+L", "-", "&Connect", "&Disconnect", "-", "&Export to CSV",
     "Export to &Text", "&Print...\tCtrl+P", "-", "E&xit"},
    {"&Edit", "Cu&t\tCtrl+X", "&Copy\tCtrl+C", "&Paste\tCtrl+V", "&Delete", "-", "P&roperties...\tAlt+Enter"},
    {"&View", "&Home", "&Logging", "&Sensor", "&Device Setup", "&My Data"},
    {"&Preferences", "General &Settings...", "&Comm Settings...", "&Working Directory...",
     "&Graph Settings...", "&Home View Settings...", "&Data View Settings..."},
    {"&Help", "Velmora &Help...", "&Feedback...", "&Translation...", "Check for &Updates...", "-",
     "&About Velmora..."},
};

// The tab names of the main view, by their text ids.
constexpr uint32_t kLikeTabTexts[] = {142, 143, 144, 145, 99};

// A plain Qt main window that shows what the program's main window shows at start, made of stock widgets.
int RunLikeWindow(int argc, char** argv, int width, int height)
{
    QApplication application(argc, argv);
    InstallBuiltInTextTables();
    QMainWindow window;
    CMainFrame::ShowSplashScreen(&window);
    for (const std::vector<const char*>& items : kLikeMenus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(items[0]));
        for (size_t i = 1; i < items.size(); ++i) {
            if (std::strcmp(items[i], "-") == 0) {
                menu->addSeparator();
            } else {
                menu->addAction(QString::fromUtf8(items[i]));
            }
        }
    }
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* tabs = new QTabBar;
    for (const uint32_t text : kLikeTabTexts) {
        tabs->addTab(MessageText(text));
    }
    layout->addWidget(tabs);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("My Data")});
    for (const char* row : {"Site Groups", "Sites", "Connections"}) {
        new QTreeWidgetItem(root, {QString::fromUtf8(row)});
    }
    tree->expandAll();
    auto* text = new QTextEdit;
    text->setPlainText(QStringLiteral("Select an item in the tree to see its contents."));
    auto* panes = new QHBoxLayout;
    panes->addWidget(tree, 1);
    panes->addWidget(text, 3);
    layout->addLayout(panes);
    window.setCentralWidget(central);
    window.resize(width, height);
    FirstDrawWatch watch(&window);
    window.show();
    return application.exec();
}

struct ChildResult
{
    bool ok = false;
    double ms = 0.0;
    int width = 0;
    int height = 0;
    long residentKb = 0;
    long peakKb = 0;
};

// Starts this program in the child mode given and reads the time of its first drawn frame.
ChildResult RunChild(const std::vector<std::string>& arguments)
{
    ChildResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<std::string> args = arguments;
    args.insert(args.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int64_t start = MonotonicNs();
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return result;
    }
    long long drawnNs = 0;
    if (std::sscanf(text.c_str(), "%lld %d %d %ld %ld", &drawnNs, &result.width, &result.height,
                    &result.residentKb, &result.peakKb) != 5) {
        return result;
    }
    result.ms = static_cast<double>(drawnNs - start) / 1e6;
    result.ok = true;
    return result;
}

int g_width = 0;
int g_height = 0;

// The medians of the runs of one kind of window.
struct Medians
{
    double ms = 0.0;
    double residentMb = 0.0;
    double peakMb = 0.0;
};
Medians g_main;
Medians g_bare;
Medians g_like;

void TimeChild(benchmark::State& state, const std::vector<std::string>& arguments, Medians& medians)
{
    std::vector<double> ms;
    std::vector<double> residentMb;
    std::vector<double> peakMb;
    for (auto _ : state) {
        const ChildResult run = RunChild(arguments);
        if (!run.ok) {
            state.SkipWithError("the window was not drawn");
            return;
        }
        state.SetIterationTime(run.ms / 1000.0);
        ms.push_back(run.ms);
        residentMb.push_back(static_cast<double>(run.residentKb) / 1024.0);
        peakMb.push_back(static_cast<double>(run.peakKb) / 1024.0);
    }
    const auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    medians = {median(ms), median(residentMb), median(peakMb)};
    state.counters["median_ms"] = medians.ms;
    state.counters["rss_MB"] = medians.residentMb;
    state.counters["peak_MB"] = medians.peakMb;
}

void BM_MainWindowFirstDraw(benchmark::State& state)
{
    TimeChild(state, {kMainChild}, g_main);
}

void BM_BareWindowFirstDraw(benchmark::State& state)
{
    TimeChild(state, {kBareChild, std::to_string(g_width), std::to_string(g_height)}, g_bare);
}

void BM_LikeWindowFirstDraw(benchmark::State& state)
{
    TimeChild(state, {kLikeChild, std::to_string(g_width), std::to_string(g_height)}, g_like);
}

void PrintRatio(const char* peer, const Medians& medians)
{
    if (g_main.ms > 0.0 && medians.ms > 0.0 && medians.residentMb > 0.0) {
        std::cout << "MainWindowFirstDraw / " << peer << ": time " << g_main.ms / medians.ms << ", RSS "
                  << g_main.residentMb / medians.residentMb << " (" << g_main.residentMb << " against "
                  << medians.residentMb << " MB), peak RSS " << g_main.peakMb / medians.peakMb << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], kMainChild) == 0) {
        return RunMainWindow(argc, argv);
    }
    if (argc >= 4 && std::strcmp(argv[1], kBareChild) == 0) {
        return RunBareWindow(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (argc >= 4 && std::strcmp(argv[1], kLikeChild) == 0) {
        return RunLikeWindow(argc, argv, std::atoi(argv[2]), std::atoi(argv[3]));
    }

    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::cerr << "could not make the benchmark folder\n";
        return 1;
    }
    const std::filesystem::path folder = pattern;
    for (const char* name : {"VELMORA_CONFIG_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME",
                             "XDG_RUNTIME_DIR", "HOME"}) {
        setenv(name, folder.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The serial port: a pseudo-terminal whose other end stays open and silent.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::cerr << "no pseudo-terminal\n";
        return 1;
    }
    const std::string port = ptsname(master);
    setenv("VELMORA_EXTRA_SERIAL_PORTS", port.c_str(), 1);
    std::cout << "serial port: " << port << "\n";

    // The first start prepares the working folder and settings; the runs compare later starts.
    const ChildResult first = RunChild({kMainChild});
    if (!first.ok) {
        std::cerr << "the program did not start\n";
        return 1;
    }
    g_width = first.width;
    g_height = first.height;
    std::cout << "window: " << g_width << " x " << g_height << "\n";

    benchmark::RegisterBenchmark("MainWindowFirstDraw", BM_MainWindowFirstDraw)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("BareWindowFirstDraw", BM_BareWindowFirstDraw)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("LikeWindowFirstDraw", BM_LikeWindowFirstDraw)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatio("BareWindowFirstDraw", g_bare);
    PrintRatio("LikeWindowFirstDraw", g_like);

    close(master);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
