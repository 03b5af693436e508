// Offscreen drawing of graphs, every window shown at 1000 x 570 pixels before anything is timed.
// PlotReplot: a CiPlotX of three channels of 1,000,000 points each, drawn beside a plain QCustomPlot of
// the same data in the same run; the counter "ratio" is our time over theirs. PlotReplot/moved: the
// same, each replot after the X axis moved by one pixel, so that both go through every point again.
// HomeShowReading: one reading of two parameters shown on the Home graph (autoscale and the drawing
// included) while the graph holds 1,000, 10,000 or 100,000 points a channel, one a second with the
// axis showing the newest 1,000 (display records at a poll rate of 1 s), against the test instrument
// in process, beside the bare append of the same points to a second Home graph's plot.

#include "controls/CiPlotX.h"
#include "foundation/CalendarTime.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/CMVeskServices.h"
#include "services/CSettingsStore.h"
#include "services/CWinRegistryHandler.h"
#include "sitedb/COleDateTime.h"
#include "texts/Texts.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/IHomeViewHost.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <qcustomplot.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kPlotChannels = 3;
constexpr int kPlotPoints = 1000000;
constexpr int kPlotWidth = 1000;
constexpr int kPlotHeight = 570;

double ValueAt(int channel, int point)
{
    return std::sin(point * 0.001 + channel) * (channel + 1) * 10.0;
}

double ReplotSeconds(QCustomPlot& plot, int times)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / times;
}

// Shown offscreen at the size, with the events of showing handled: a plot that was never shown is
// 100 x 30 pixels.
void ShowAtBenchSize(QWidget& widget)
{
    widget.resize(kPlotWidth, kPlotHeight);
    widget.show();
    QCoreApplication::processEvents();
}

void PlotReplot(benchmark::State& state, bool moveAxis)
{
    CiPlotX ours;
    ours.AddXAxis();
    QCustomPlot theirs;
    for (int channel = 0; channel < kPlotChannels; ++channel) {
        const QString name = QString("Y%1").arg(channel);
        const int axis = ours.AddYAxis();
        ours.SetAxisName(CiPlotX::Axis::Y, axis, name);
        const int index = ours.AddChannel();
        ours.SetChannelYAxisName(index, name);
        QCPAxis* theirAxis = theirs.axisRect()->addAxis(QCPAxis::atLeft);
        QCPGraph* graph = theirs.addGraph(theirs.xAxis, theirAxis);
        QVector<double> keys(kPlotPoints);
        QVector<double> values(kPlotPoints);
        ours.BeginUpdate();
        for (int point = 0; point < kPlotPoints; ++point) {
            keys[point] = point;
            values[point] = ValueAt(channel, point);
            ours.AddPoint(index, point, values[point]);
        }
        ours.EndUpdate();
        graph->setData(keys, values, true);
        ours.ZoomAxisToData(CiPlotX::Axis::Y, axis);
        theirAxis->setRange(ours.GetAxisMin(CiPlotX::Axis::Y, axis),
                            ours.GetAxisMin(CiPlotX::Axis::Y, axis) +
                                ours.GetAxisSpan(CiPlotX::Axis::Y, axis));
    }
    ours.ZoomAxisToData(CiPlotX::Axis::X, 0);
    theirs.xAxis->setRange(0, kPlotPoints - 1);
    ShowAtBenchSize(ours);
    ShowAtBenchSize(theirs);
    ours.CustomPlot()->replot(QCustomPlot::rpImmediateRefresh); // the first replot hands the data over
    if (ours.CustomPlot()->width() != kPlotWidth || theirs.width() != kPlotWidth) {
        state.SkipWithError("the plots are not at the size");
        return;
    }
    // One pixel of the X axis, back and forth.
    const double pixel = double(kPlotPoints) / kPlotWidth;
    double oursTotal = 0;
    double theirsTotal = 0;
    bool right = true;
    for (auto _ : state) {
        if (moveAxis) {
            const double shift = right ? pixel : -pixel;
            right = !right;
            ours.SetAxisMin(CiPlotX::Axis::X, 0, ours.GetAxisMin(CiPlotX::Axis::X, 0) + shift);
            theirs.xAxis->moveRange(shift);
        }
        const double mine = ReplotSeconds(*ours.CustomPlot(), 1);
        const double plain = ReplotSeconds(theirs, 1);
        oursTotal += mine;
        theirsTotal += plain;
        state.SetIterationTime(mine);
    }
    state.counters["ratio"] = theirsTotal > 0 ? oursTotal / theirsTotal : 0.0;
    state.counters["ours_ms"] = 1000.0 * oursTotal / double(state.iterations());
    state.counters["qcustomplot_ms"] = 1000.0 * theirsTotal / double(state.iterations());
}
BENCHMARK_CAPTURE(PlotReplot, still, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(PlotReplot, moved, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The Home panel as the graph sees it: both parameters shown, no cache, the instrument's services.
class BenchHomeHost : public IHomeViewHost
{
public:
    BenchHomeHost(CMVesk& services, ISettings& settings) : m_services(services), m_settings(settings) {}
    void CopyCache(std::vector<CSensorReadingForAnInstance>& out) const override { out.clear(); }
    uint16_t GetParameterDigits(uint16_t) const override { return 2; }
    ParameterSettingArray<CParameterDisplaySetting_st> CopyDisplaySettings() const override
    {
        ParameterSettingArray<CParameterDisplaySetting_st> settings;
        for (uint16_t id : {1, 2}) {
            settings.push_back(
                std::make_unique<CParameterDisplaySetting_st>(CParameterDisplaySetting_st{id, 1}));
        }
        return settings;
    }
    bool IsPolling() const override { return true; }
    CMVesk& Services() override { return m_services; }
    ISettings& Settings() override { return m_settings; }
    void SetDataPanel(bool) override {}
    void LayOutViews() override {}

private:
    CMVesk& m_services;
    ISettings& m_settings;
};

// Settings, working folder and instrument of the benchmark's own, made once.
struct HomeBench
{
    HomeBench()
    {
        char name[] = "/tmp/velmora-plot-bench-XXXXXX";
        folder = mkdtemp(name) ? name : "/tmp";
        setenv("VELMORA_CONFIG_DIR", (folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
        InstallBuiltInTextTables();
        SelectMessageStringTable(0);
        ResetSystemSettingsCache();
        std::filesystem::create_directories(folder / "work");
        SetWorkingDirectory(CWideString::FromUtf8((folder / "work").string()).GetBuffer());
        CreateSecondaryServices();
        settings.SetDefaultPollUpdateRate(1);
        settings.SetCacheSize(200000);
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
        desc.sensors.resize(1);
        desc.sensors[0].parameters = {{1, 1, 21.5f}, {2, 17, 14.7f}};
        desc.logs.clear();
        std::string error;
        ready = host.Install(desc, error) && server.Start({}, error) && services.Initialize() == 0;
        CConnectionParams connection;
        connection.connectionMethod = kConnectionTcpIp;
        connection.ipAddress = u"127.0.0.1";
        connection.ipPort = server.Port();
        connection.transmissionModeIndex = 2;
        connection.deviceAddress = 1;
        ready = ready && services.Connect(connection) == 0;
        services.EnableHeartbeatPolling(false);
    }

    std::filesystem::path folder;
    velsim::SystemClock simClock;
    velsim::InstrumentHost host{simClock};
    velsim::SimServer server{host};
    CSlaveIdDiscovery discovery;
    CMVesk services{[this] {
        return std::make_unique<CMVeskServices>(ModbusClock{{}, [](uint32_t) {}}, discovery);
    }};
    CWinRegistryHandler registry;
    CSettingsStore settings{registry};
    bool ready = false;
};

HomeBench& Home()
{
    static HomeBench bench;
    return bench;
}

CSensorReadingForAnInstance Reading(const std::vector<ParamChannelMap_s>& map, uint32_t sequence)
{
    CSensorReadingForAnInstance reading;
    reading.sequenceNumber = sequence;
    reading.elapsedSeconds = sequence;
    reading.cycleTime = UnixTimeToSystemTime(1704067200 + sequence); // one a second from 2024-01-01
    reading.newSeries = sequence == 1;
    for (const ParamChannelMap_s& entry : map) {
        SensorReading_s record;
        record.Init();
        record.sensorPort = entry.sensor;
        record.parameterId = entry.parameterId;
        record.value = float(20.0 + std::sin(sequence * 0.01) * (entry.parameterId + 1));
        reading.AddReading(record);
    }
    return reading;
}

// The X value of a reading as the graph shows it in the default date and time scale, in UTC.
double StampOf(const CSensorReadingForAnInstance& reading)
{
    return COleDateTime(reading.cycleTime).GetDate();
}

// Each iteration shows one reading on the Home graph and appends the same points straight to a second
// Home graph's plot of the same set-up and size, each followed by a replot; the counter "ratio" is the
// reading's time over the bare append's.
void HomeShowReading(benchmark::State& state)
{
    HomeBench& bench = Home();
    if (!bench.ready) {
        state.SkipWithError("no instrument");
        return;
    }
    BenchHomeHost host(bench.services, bench.settings);
    CDlgMainHomeGraphView view(host);
    CDlgMainHomeGraphView bare(host);
    for (CDlgMainHomeGraphView* graph : {&view, &bare}) {
        ShowAtBenchSize(*graph);
        graph->ResetGraph();
    }
    const auto map = view.ChannelMap();
    if (map.size() != 2 || bare.ChannelMap().size() != 2) {
        state.SkipWithError("channels not built");
        return;
    }
    uint32_t sequence = 1;
    for (; sequence <= uint32_t(state.range(0)); ++sequence) {
        for (CDlgMainHomeGraphView* graph : {&view, &bare}) {
            CSensorReadingForAnInstance reading = Reading(map, sequence);
            graph->ShowReading(&reading);
        }
    }
    QCustomPlot& plot = *view.Plot()->CustomPlot();
    CiPlotX& barePlot = *bare.Plot();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    barePlot.CustomPlot()->replot(QCustomPlot::rpImmediateRefresh);
    double readingTotal = 0;
    double appendTotal = 0;
    for (auto _ : state) {
        CSensorReadingForAnInstance reading = Reading(map, sequence++);
        auto start = std::chrono::steady_clock::now();
        view.ShowReading(&reading);
        plot.replot(QCustomPlot::rpImmediateRefresh);
        const double shown = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        const double x = StampOf(reading);
        barePlot.BeginUpdate();
        barePlot.AddPoint(0, x, reading.sequenceNumber);
        for (int i = 0; i < reading.GetReadingCount(); ++i) {
            barePlot.AddPoint(map[size_t(i)].channel, x, reading.GetReadingAt(i)->value);
        }
        barePlot.EndUpdate();
        barePlot.CustomPlot()->replot(QCustomPlot::rpImmediateRefresh);
        const double appended =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        readingTotal += shown;
        appendTotal += appended;
        state.SetIterationTime(shown);
    }
    state.counters["ratio"] = appendTotal > 0 ? readingTotal / appendTotal : 0.0;
    state.counters["reading_ms"] = 1000.0 * readingTotal / double(state.iterations());
    state.counters["bare_append_ms"] = 1000.0 * appendTotal / double(state.iterations());
}
BENCHMARK(HomeShowReading)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
