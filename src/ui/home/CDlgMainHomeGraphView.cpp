/*
 * Draws the instrument's readings as a live plot, with one channel and one value axis per shown
 * parameter, laid out by a stored graph template. Channel 0 is a hidden index channel that gets a
 * point per drawn reading, and m_pointSequences holds the reading sequence number behind each
 * plotted point. RebuildChannels sets up channels, axes and sequence lists together, and
 * ShowReading then appends to them. Menu commands edit m_graphList, save it and go through
 * RefreshGraph, which reloads the template and uses the sequence numbers to move existing points
 * to new X values. Mouse and key handlers switch the plot's tool mode.
 */
#include "ui/home/CDlgMainHomeGraphView.h"

#include "controls/BitmapResources.h"
#include "controls/CiPlotX.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/PlotActions.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVesk.h"
#include "services/CMVeskWrappers.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgRealTimeGraphToolBar.h"
#include "ui/home/GraphTitle.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using Axis = CiPlotX::Axis;

constexpr uint32_t kElapsedSecondsText = 706;
constexpr uint32_t kTimeStampsText = 707;
constexpr uint32_t kTimeOnlyText = 779;
constexpr uint32_t kPrintGraphFailedText = 915;
// A date axis counts in days, so a span in seconds is divided by this before it goes to the plot.
constexpr double kSecondsPerDay = 86400.0;
constexpr double kInitialXSpanSeconds = 600.0;
constexpr uint16_t kDefaultDigits = 3;

// The context menu in its order, with the text of each item.
struct MenuEntry
{
    int item;
    uint32_t textId;
    bool separatorBefore;
};
constexpr MenuEntry kMenuEntries[] = {
    {CDlgMainHomeGraphView::kMenuCopy, 1257, false},
    {CDlgMainHomeGraphView::kMenuDataPoints, 1276, true},
    {CDlgMainHomeGraphView::kMenuLegend, 1277, false},
    {CDlgMainHomeGraphView::kMenuXGridLines, 1278, false},
    {CDlgMainHomeGraphView::kMenuYGridLines, 1279, false},
    {CDlgMainHomeGraphView::kMenuDataPanel, 1280, false},
    {CDlgMainHomeGraphView::kMenuFitGraph, 1281, true},
    {CDlgMainHomeGraphView::kMenuElapsed, 1318, true},
    {CDlgMainHomeGraphView::kMenuTimeOnly, 1319, false},
    {CDlgMainHomeGraphView::kMenuDateTimeStamp, 1320, false},
    {CDlgMainHomeGraphView::kMenuPause, 1264, true},
    {CDlgMainHomeGraphView::kMenuPlay, 1285, false},
};

// The X-axis mode each time item sets, and the modes that put its check mark.
struct TimeItem
{
    int item;
    uint32_t mode;
};
constexpr TimeItem kTimeItems[] = {
    {CDlgMainHomeGraphView::kMenuElapsed, 1},
    {CDlgMainHomeGraphView::kMenuDateTimeStamp, 2},
    {CDlgMainHomeGraphView::kMenuTimeOnly, 3},
};

// A mode other than 2 or 3 counts as elapsed time, as in ConfigureXAxis, XAxisSpan and XValueOf. A
// stored 0 or 7 therefore ticks the elapsed item.
int TimeItemOfMode(uint32_t mode)
{
    return mode == 2   ? CDlgMainHomeGraphView::kMenuDateTimeStamp
           : mode == 3 ? CDlgMainHomeGraphView::kMenuTimeOnly
                       : CDlgMainHomeGraphView::kMenuElapsed;
}

// One channel with grid lines is enough. The answer sets both the check mark and the direction of
// the next toggle.
bool AnyYGridLines(CGraphProperties& graph)
{
    for (int i = 0; i < graph.GetChannelCount(); ++i) {
        if (graph.GetChannelAt(i)->valueGridLines) {
            return true;
        }
    }
    return false;
}

} // namespace

// The tool bar takes the plot by reference, so the plot has to exist first. No channels are added
// here; that is left to RebuildChannels.
CDlgMainHomeGraphView::CDlgMainHomeGraphView(IHomeViewHost& host, QWidget* parent)
    : CDlgMainHomeViewBase(host, parent), m_plot(new CiPlotX(this)), m_toolBar(nullptr),
      m_menu(new QMenu(this)), m_panCursor(LoadCursorResource(417, Qt::CrossCursor)),
      m_zoomInCursor(LoadCursorResource(419, Qt::CrossCursor)),
      m_zoomOutCursor(LoadCursorResource(421, Qt::CrossCursor))
{
    SetControlId(m_plot, kPlotId);
    setFocusPolicy(Qt::StrongFocus);
    m_toolBar = new CDlgRealTimeGraphToolBar(*this, *m_plot, host.Settings(), this);
    LoadSettings();
    SetUpPlot();
    connect(m_plot, &CiPlotX::MouseMove, this, &CDlgMainHomeGraphView::OnPlotMouseMove);
    connect(m_plot, &CiPlotX::MouseDown, this, &CDlgMainHomeGraphView::OnPlotMouseDown);
    connect(m_plot, &CiPlotX::MouseUp, this, &CDlgMainHomeGraphView::OnPlotMouseUp);
    // The data cursor is tied to index channel 0 again whenever the series selection changes. The
    // name is read at that moment because RebuildChannels replaces the channel.
    const auto followIndexChannel = [this] { m_plot->SetDataCursorChannelName(m_plot->GetChannelName(0)); };
    connect(m_plot, &CiPlotX::SeriesSelected, this, followIndexChannel);
    connect(m_plot, &CiPlotX::SeriesDeselected, this, followIndexChannel);
}

CDlgMainHomeGraphView::~CDlgMainHomeGraphView() = default;

void CDlgMainHomeGraphView::resizeEvent(QResizeEvent* /*event*/)
{
    const int barHeight = m_toolBar->sizeHint().height();
    m_toolBar->setGeometry(0, 0, width(), barHeight);
    // The plot gets the height left under the tool bar. With a bar of 30 and a view of 20 the
    // difference is -10, and the plot is given 0.
    m_plot->setGeometry(0, barHeight, width(), std::max(0, height() - barHeight));
}

// ---- Settings and set-up ----------------------------------------------------------------------------------

void CDlgMainHomeGraphView::LoadSettings()
{
    // m_graphList is what the menu edits and saves, while m_graph is a copy of its first graph
    // that the drawing code reads. An edit to the list reaches the plot only after this copy is
    // taken again.
    LoadDefaultGraphTemplate(&m_graphList);
    if (CGraphProperties* first = m_graphList.GetGraphAt(0)) {
        m_graph = *first;
    } else {
        // With no stored graph the defaults go into m_graph alone. m_graphList stays without a
        // first graph, so the menu's setting commands return without doing anything.
        CGraphStackProperties defaults;
        defaults.BuildDefaultGraphs();
        m_graph = *defaults.GetGraphAt(0);
    }
    LoadTimeBase();
}

// Read again with each LoadSettings, so a changed UTC or daylight saving choice applies to the X
// values computed from then on.
void CDlgMainHomeGraphView::LoadTimeBase()
{
    bool ignoreDst = false;
    Host().Settings().GetUseUtc(m_useUtc);
    Host().Settings().GetIgnoreDst(ignoreDst);
    m_toDisplay = LocalTimeConversion(ignoreDst);
}

void CDlgMainHomeGraphView::SetUpPlot()
{
    for (const MenuEntry& entry : kMenuEntries) {
        if (entry.separatorBefore) {
            m_menu->addSeparator();
        }
        QAction* action = m_menu->addAction(QString());
        // The id must be set before the text, because SetMenuItemTextById is given that id to name
        // the item.
        SetControlId(action, entry.item);
        SetMenuItemTextById(m_menu, entry.item, entry.textId, false, false);
        // Copy and Fit are one-off commands; the other items can carry a check mark.
        action->setCheckable(entry.item != kMenuCopy && entry.item != kMenuFitGraph);
        action->setEnabled(entry.item != kMenuPause && entry.item != kMenuPlay);
        connect(action, &QAction::triggered, this, [this, item = entry.item] { OnContextMenuCommand(item); });
    }

    m_plot->BeginUpdate();
    // Clearing first leaves a single X axis at index 0, the index used for X throughout this
    // class.
    m_plot->RemoveAllXAxes();
    m_plot->AddXAxis();
    m_plot->SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    m_plot->SetAxisLabelFormat(Axis::X, 0, "hh:mm:ss");
    // 600 seconds is 600 / 86400, about 0.0069 days. ConfigureXAxis replaces this span once the
    // template gives a positive one.
    m_plot->SetAxisSpan(Axis::X, 0, kInitialXSpanSeconds / kSecondsPerDay);
    m_plot->SetToolBarVisible(false);
    m_plot->SetAxisLineColor(Axis::X, 0, Qt::black);
    m_plot->SetAxisTitleColor(Axis::X, 0, Qt::black);
    m_plot->SetAxisLabelColor(Axis::X, 0, Qt::black);
    m_plot->SetLegendTextColor(Qt::black);
    ApplyPlotFontName(m_plot);
    m_plot->EndUpdate();
}

// Starts over with an empty plot, unlike RefreshGraph, which keeps the drawn points. The settings
// are loaded first because RebuildChannels configures the plot from m_graph.
void CDlgMainHomeGraphView::ResetGraph()
{
    LoadSettings();
    RebuildChannels();
}

// Keeps m_pointSequences parallel to the plot's channels: each AddChannel is matched by one
// emplace_back. With two shown parameters there are channels 0, 1 and 2, three sequence lists and
// two map entries, since the index channel has no map entry. Adding a channel without its list
// would break AddTrackedPoint and ReplayCache.
void CDlgMainHomeGraphView::RebuildChannels()
{
    m_plot->BeginUpdate();
    m_plot->RemoveAllChannels();
    m_plot->RemoveAllYAxes();
    m_channelMap.clear();
    m_pointSequences.clear();
    // The index channel must be added first to become channel 0. It takes a point even for a
    // reading whose parameters all failed, which gives FirstVisibleSequence a gapless list to look
    // in.
    const int indexChannel = m_plot->AddChannel();
    m_plot->SetChannelVisible(indexChannel, false);
    m_plot->SetChannelInLegend(indexChannel, false);
    m_pointSequences.emplace_back();

    std::vector<CSensorPortParameter_s> parameters;
    if (FacadeFailed(Host().Services().RefreshSensorParameters(parameters, false))) {
        // Without the parameter list the graph stays empty until the next reset.
        m_plot->RemoveAllChannels();
        // Empty lists make FirstVisibleSequence return -1 and leave ReplayCache no points to move.
        // With no channels, ShowReading returns before it draws.
        m_pointSequences.clear();
        m_plot->EndUpdate();
        return;
    }
    const auto displays = Host().CopyDisplaySettings();
    for (const CSensorPortParameter_s& parameter : parameters) {
        const bool shown = std::any_of(displays.begin(), displays.end(), [&parameter](const auto& display) {
            return display->parameterId == parameter.parameterId && display->shown == 1;
        });
        // A parameter id gets one channel. If two sensors list the same id, the first one listed
        // supplies the sensor port of the entry.
        const bool mapped =
            std::any_of(m_channelMap.begin(), m_channelMap.end(), [&parameter](const auto& entry) {
                return entry.parameterId == parameter.parameterId;
            });
        if (!shown || mapped) {
            continue;
        }
        const QString title =
            ToQString(parameter.parameterName) + " (" + ToQString(UnitIdToText(parameter.unitId)) + ")";
        ParamChannelMap_s entry;
        entry.channel = m_plot->AddChannel();
        entry.secondIndex = m_plot->AddYAxis();
        m_plot->SetChannelName(entry.channel, title);
        m_plot->SetChannelTitle(entry.channel, title);
        m_plot->SetAxisName(Axis::Y, entry.secondIndex, title);
        m_plot->SetAxisTitle(Axis::Y, entry.secondIndex, title);
        // Channel and value axis are joined by name, so this must be the same title that was given
        // to SetAxisName above.
        m_plot->SetChannelYAxisName(entry.channel, title);
        entry.sensor = parameter.sensorPort;
        entry.parameterId = parameter.parameterId;
        entry.name = ToWideString(title);
        m_channelMap.push_back(entry);
        m_pointSequences.emplace_back();
    }
    ConfigurePlot();
    m_plot->EndUpdate();
}

// Applies m_graph to the whole plot, for both RebuildChannels and RefreshGraph. It also puts the
// value axes of visible channels back to the template's range, which is why RefreshGraph saves the
// ranges beforehand.
void CDlgMainHomeGraphView::ConfigurePlot()
{
    Host().SetDataPanel(m_graph.dataPanel != 0);
    m_plot->BeginUpdate();
    m_plot->SetTextColor(ColorRefToQColor(m_graph.textColour));
    const QString title = ToQString(m_graph.title);
    if (!title.isEmpty()) {
        CMVesk& services = Host().Services();
        GraphTitleValues values;
        // Without a ready device the title is still expanded, with the values left as
        // GraphTitleValues creates them.
        if (services.IsDeviceReady()) {
            values.siteName = ToQString(services.GetSiteName());
            values.serialNumber = GraphTitleSerialNumber(services.GetSerialNumber());
            values.deviceType = ToQString(services.GetDeviceModelName());
        }
        m_plot->SetTitleText(ExpandGraphTitle(title, values));
    }
    m_plot->SetTitleVisible(!title.isEmpty() && m_graph.showTitle != 0);

    const QColor gridColor = ColorRefToQColor(m_graph.gridLineColour);
    // Undoes an earlier choice of a single value axis for the grid. ConfigureChannels may narrow
    // it again below.
    m_plot->SetGridAxisNames(QStringLiteral("<ALL>"), QStringLiteral("<ALL>"));
    m_plot->SetGridColor(gridColor);
    m_plot->SetPlotAreaColor(ColorRefToQColor(m_graph.plotAreaColour));
    m_plot->SetPlotAreaTransparent(m_graph.plotAreaFill != 0);
    m_plot->SetBackgroundColor(ColorRefToQColor(m_graph.backgroundColour));
    m_plot->SetBackgroundGradientColors(ColorRefToQColor(m_graph.gradientStartColour),
                                        ColorRefToQColor(m_graph.gradientEndColour));
    // A stored direction above 3 is brought down to 3 before the cast, so a value of 9 cannot
    // reach the plot.
    m_plot->SetBackgroundGradientDirection(
        static_cast<CiPlotX::GradientDirection>(std::min<uint32_t>(m_graph.gradientDirection, 3)));
    m_plot->SetBackgroundGradient(m_graph.backgroundFill != 0);
    m_plot->SetLegendVisible(m_graph.legend != 0);
    m_plot->SetLegendTextColor(ColorRefToQColor(m_graph.textColour));
    ConfigureXAxis();
    // The panel is told the time mode only when it is this view's direct parent; under another
    // parent widget the step is skipped.
    if (auto* home = qobject_cast<CDlgMainHome*>(parentWidget())) {
        home->OnTimeDisplayChangeRequest(static_cast<int>(m_graph.timeAxisScale));
    }
    ConfigureChannels();
    m_plot->EndUpdate();
}

void CDlgMainHomeGraphView::ConfigureXAxis()
{
    if (m_plot->GetXAxisCount() == 0) {
        return;
    }
    const QColor textColor = ColorRefToQColor(m_graph.textColour);
    m_plot->SetAxisTitleColor(Axis::X, 0, textColor);
    m_plot->SetAxisLabelColor(Axis::X, 0, textColor);
    // Set before the switch because cases 2 and 3 rely on it. Without it, an axis that had been
    // showing elapsed seconds would keep its number labels after a change to a time mode.
    m_plot->SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::DateTime);
    m_plot->SetAxisLabelFormat(Axis::X, 0, "hh:mm:ss");
    CWideString timePattern;
    ConvertTimePatternForPlot(GetDateTimePattern(2), &timePattern);
    switch (m_graph.timeAxisScale) {
    case 2:
        m_plot->SetAxisTitle(Axis::X, 0, MessageText(kTimeStampsText));
        m_plot->SetAxisName(Axis::X, 0, MessageText(kTimeStampsText));
        // Mode 2 stacks two patterns in one label with a line break between them; mode 3 uses the
        // second pattern alone.
        m_plot->SetAxisLabelFormat(Axis::X, 0,
                                   ToQString(GetDateTimePattern(1)) + "\r\n" + ToQString(timePattern));
        break;
    case 3:
        m_plot->SetAxisTitle(Axis::X, 0, MessageText(kTimeOnlyText));
        m_plot->SetAxisName(Axis::X, 0, MessageText(kTimeOnlyText));
        m_plot->SetAxisLabelFormat(Axis::X, 0, ToQString(timePattern));
        break;
    default:
        m_plot->SetAxisTitle(Axis::X, 0, MessageText(kElapsedSecondsText));
        m_plot->SetAxisName(Axis::X, 0, MessageText(kElapsedSecondsText));
        m_plot->SetAxisLabelKind(Axis::X, 0, CiPlotX::LabelKind::Numbers);
        break;
    }
    // With zero displayed records or a zero poll rate the span would be 0, so the axis keeps the
    // one it has.
    if (XAxisSpan() > 0) {
        m_plot->SetAxisSpan(Axis::X, 0, XAxisSpan());
    }
    m_plot->SetAxisGridLines(Axis::X, 0, m_graph.timeAxisGridLines != 0);
}

// The width of the X axis in the unit that XValueOf uses for the same mode. For 300 records at 2
// seconds that is 600 in elapsed mode, and 600 / 86400, about 0.0069 days, in modes 2 and 3. The
// two methods must change together.
double CDlgMainHomeGraphView::XAxisSpan() const
{
    const double seconds = double(m_graph.displayedRecords) * Host().Settings().GetDefaultPollUpdateRate();
    return m_graph.timeAxisScale == 2 || m_graph.timeAxisScale == 3 ? seconds / kSecondsPerDay : seconds;
}

void CDlgMainHomeGraphView::ConfigureChannels()
{
    uint32_t cacheSize = 0;
    Host().Settings().GetCacheSize(cacheSize);
    // The first visible channel that asks for grid lines gets them, and the grid takes its colour.
    // If two channels ask, the later one in the map goes without.
    bool gridTaken = false;
    for (const ParamChannelMap_s& entry : m_channelMap) {
        CGraphChannelProperties* settings = m_graph.FindChannelByParameter(entry.parameterId);
        // A mapped parameter that the template doesn't know has no settings and is treated as
        // hidden.
        const bool visible = settings && settings->visible;
        m_plot->SetChannelVisible(entry.channel, visible);
        m_plot->SetAxisVisible(Axis::Y, entry.secondIndex, visible);
        // A hidden channel still takes readings: it keeps no more of them than a shown one.
        m_plot->SetChannelPointLimit(entry.channel, int(cacheSize));
        if (!visible) {
            continue;
        }
        // Starts at 3, so a lookup that sets nothing leaves three digits.
        uint16_t digits = kDefaultDigits;
        GetParameterDisplayDigits(entry.parameterId, &digits);
        const QColor lineColor = ColorRefToQColor(settings->colour);
        m_plot->SetChannelColor(entry.channel, lineColor);
        m_plot->SetChannelInLegend(entry.channel, true);
        m_plot->SetChannelMarkersVisible(entry.channel, m_graph.dataPoints != 0);
        m_plot->SetAxisLineColor(Axis::Y, entry.secondIndex, lineColor);
        m_plot->SetAxisTitleColor(Axis::Y, entry.secondIndex, lineColor);
        m_plot->SetAxisLabelColor(Axis::Y, entry.secondIndex, lineColor);
        m_plot->SetAxisLabelStyle(Axis::Y, entry.secondIndex, 1, digits);
        const bool grid = settings->valueGridLines && !gridTaken;
        m_plot->SetAxisGridLines(Axis::Y, entry.secondIndex, grid);
        if (grid) {
            gridTaken = true;
            m_plot->SetGridAxisNames(QStringLiteral("<ALL>"),
                                     m_plot->GetAxisName(Axis::Y, entry.secondIndex));
            m_plot->SetGridColor(lineColor);
        }
        m_plot->SetAxisMin(Axis::Y, entry.secondIndex, settings->minimum);
        // The plot takes a start and a length, not two ends: a range of -10 to 40 becomes minimum
        // -10 and span 50.
        m_plot->SetAxisSpan(Axis::Y, entry.secondIndex, double(settings->maximum) - settings->minimum);
    }
    if (m_plot->GetChannelCount() > 0) {
        // The index channel is not in m_channelMap, so the loop above doesn't reach it. It needs
        // the same limit to keep pace with the parameter channels.
        m_plot->SetChannelPointLimit(0, int(cacheSize));
    }
}

// ---- Readings
// -----------------------------------------------------------------------------------------------

double CDlgMainHomeGraphView::XValueOf(const CSensorReadingForAnInstance& reading) const
{
    // Modes 2 and 3 give an OLE date, whole days with the time as the fraction. Elapsed time is
    // rounded to a whole second, so 12.6 is drawn at 13.
    if (m_graph.timeAxisScale == 2 || m_graph.timeAxisScale == 3) {
        return COleDateTime(m_useUtc ? reading.cycleTime : m_toDisplay.ToLocal(reading.cycleTime)).GetDate();
    }
    return std::round(reading.elapsedSeconds);
}

// Adds a point and records which reading it came from, so that position i in the channel's list
// describes point i in the plot. A point the plot refuses, reported as a negative index, is not
// recorded.
int CDlgMainHomeGraphView::AddTrackedPoint(int channel, double x, double y, uint32_t sequence)
{
    const int point = m_plot->AddPoint(channel, x, y);
    if (point < 0 || channel >= int(m_pointSequences.size())) {
        return point;
    }
    std::deque<uint32_t>& sequences = m_pointSequences[size_t(channel)];
    sequences.push_back(sequence);
    // The plot sheds old points at its limit, and the list drops the same number from its front.
    // With a limit of 3 and sequences 4, 5, 6, adding 7 leaves four entries for three points, so 4
    // goes.
    while (int(sequences.size()) > m_plot->GetPointCount(channel)) {
        sequences.pop_front();
    }
    return point;
}

int CDlgMainHomeGraphView::ShowReading(CSensorReadingForAnInstance* reading)
{
    if (!reading || reading->GetReadingCount() == 0 || m_plot->GetChannelCount() == 0) {
        // A reading with values counts as handled (1) even when the plot has no channels to draw
        // it in; a null or empty one gives 0.
        return reading && reading->GetReadingCount() > 0 ? 1 : 0;
    }
    m_plot->BeginUpdate();
    const double x = XValueOf(*reading);
    AddTrackedPoint(0, x, reading->sequenceNumber, reading->sequenceNumber);
    for (int i = 0; i < reading->GetReadingCount(); ++i) {
        const SensorReading_s* record = reading->GetReadingAt(i);
        ParamChannelMap_s entry;
        // A failed read has no value to draw: the channel goes without this reading's point.
        if (record->result == kReadingFailed ||
            !FindParamChannelMapEntry(m_channelMap, record->sensorPort, record->parameterId, &entry)) {
            continue;
        }
        const CGraphChannelProperties* settings = m_graph.FindChannelByParameter(record->parameterId);
        // A parameter without settings in the template gets no point at all, whereas one that is
        // merely hidden goes on collecting them.
        if (!settings) {
            continue;
        }
        AddTrackedPoint(entry.channel, x, record->value, reading->sequenceNumber);
        // Scaling comes after the point is added, so that the channel's extremes include it. A
        // fixed axis is put back to the template's range with each drawn value, which ends a zoom
        // or pan of that axis.
        if (settings->autoScale) {
            AutoscaleYAxis(entry.channel, entry.secondIndex);
        } else {
            m_plot->SetAxisMin(Axis::Y, entry.secondIndex, settings->minimum);
            m_plot->SetAxisSpan(Axis::Y, entry.secondIndex, double(settings->maximum) - settings->minimum);
        }
    }
    // The first reading of a series becomes the left edge of the X axis. The flag is cleared in
    // the caller's reading, and only once the axis has been moved.
    if (reading->newSeries && m_plot->GetXAxisCount() > 0) {
        m_plot->SetAxisMin(Axis::X, 0, x);
        reading->newSeries = false;
    }
    m_plot->EndUpdate();
    return 1;
}

// Leaves the axis alone while the data fits and fills at least a fifth of it, so the scale doesn't
// jump with each value. Data from 20 to 30 on an axis from 0 to 40 stays, as 10 is at least 8. On
// an axis from 0 to 100 it fails the test, as 10 is below 20, and the axis becomes minimum 19,
// span 12.
void CDlgMainHomeGraphView::AutoscaleYAxis(int channel, int axis)
{
    const double minimum = m_plot->GetChannelDataMin(channel);
    const double maximum = m_plot->GetChannelDataMax(channel);
    const double range = maximum - minimum;
    const double axisMin = m_plot->GetAxisMin(Axis::Y, axis);
    const double axisSpan = m_plot->GetAxisSpan(Axis::Y, axis);
    if (axisMin <= minimum && axisMin + axisSpan >= maximum && range >= 0.2 * axisSpan && range > 0) {
        return;
    }
    if (range > 0) {
        m_plot->SetAxisMin(Axis::Y, axis, minimum - 0.1 * range);
        m_plot->SetAxisSpan(Axis::Y, axis, 1.2 * range);
    } else {
        // A flat channel still needs an axis with room around its value.
        m_plot->SetAxisMin(Axis::Y, axis, minimum - 0.5);
        m_plot->SetAxisSpan(Axis::Y, axis, 1.0);
    }
}

// Applies changed settings without losing the drawn points. The first visible reading is noted by
// sequence number before anything changes, because a new time mode gives the same point a
// different X value.
void CDlgMainHomeGraphView::RefreshGraph()
{
    const int firstVisible = FirstVisibleSequence();
    // The value axes keep their ranges until the next reading scales them.
    std::vector<std::pair<double, double>> ranges;
    for (const ParamChannelMap_s& entry : m_channelMap) {
        ranges.emplace_back(m_plot->GetAxisMin(Axis::Y, entry.secondIndex),
                            m_plot->GetAxisSpan(Axis::Y, entry.secondIndex));
    }
    LoadSettings();
    m_plot->BeginUpdate();
    ConfigurePlot();
    // ConfigurePlot doesn't touch m_channelMap, so the ranges still line up with the entries by
    // position.
    for (size_t i = 0; i < ranges.size(); ++i) {
        m_plot->SetAxisMin(Axis::Y, m_channelMap[i].secondIndex, ranges[i].first);
        m_plot->SetAxisSpan(Axis::Y, m_channelMap[i].secondIndex, ranges[i].second);
    }
    ReplayCache(firstVisible);
    m_plot->EndUpdate();
}

// Gives the sequence number at the left edge of the plot, or -1 when the index channel has no
// points or none at that position.
int CDlgMainHomeGraphView::FirstVisibleSequence() const
{
    if (m_pointSequences.empty() || m_pointSequences.front().empty()) {
        return -1;
    }
    const int point = m_plot->GetFirstVisiblePoint(0);
    const std::deque<uint32_t>& sequences = m_pointSequences.front();
    return point < int(sequences.size()) ? int(sequences[size_t(point)]) : -1;
}

// Moves existing points to the X values of the current time mode; it adds none.
void CDlgMainHomeGraphView::ReplayCache(int firstVisibleSequence)
{
    std::vector<CSensorReadingForAnInstance> cache;
    Host().CopyCache(cache);
    // Points and cached readings both run in sequence order: one pass per channel pairs them.
    for (size_t channel = 0; channel < m_pointSequences.size(); ++channel) {
        const std::deque<uint32_t>& sequences = m_pointSequences[channel];
        size_t point = 0;
        for (const CSensorReadingForAnInstance& reading : cache) {
            // Steps over points older than this reading. With points 5, 7, 8 and cached readings
            // 6, 7, 8, point 5 is passed, reading 6 finds no partner because its read had failed,
            // and 7 and 8 are moved.
            while (point < sequences.size() && sequences[point] < reading.sequenceNumber) {
                ++point;
            }
            if (point < sequences.size() && sequences[point] == reading.sequenceNumber) {
                m_plot->SetPointX(int(channel), int(point), XValueOf(reading));
                ++point;
            }
        }
    }
    if (m_plot->GetXAxisCount() == 0) {
        return;
    }
    if (XAxisSpan() > 0) {
        m_plot->SetAxisSpan(Axis::X, 0, XAxisSpan());
    }
    // Puts the reading that was at the left edge back there, in the new unit. If it is no longer
    // in the cache, or -1 was passed, the axis minimum stays as it is.
    const auto first = std::find_if(cache.begin(), cache.end(), [firstVisibleSequence](const auto& reading) {
        return int(reading.sequenceNumber) == firstVisibleSequence;
    });
    if (first != cache.end()) {
        m_plot->SetAxisMin(Axis::X, 0, XValueOf(*first));
    }
}

// ---- Output
// ---------------------------------------------------------------------------------------------------

void CDlgMainHomeGraphView::CopyGraph()
{
    m_plot->CopyToClipboard();
}

// A failed print is reported here in a message box, and the result is true either way.
bool CDlgMainHomeGraphView::PrintGraph()
{
    bool failed = false;
    m_plot->Print(&failed);
    if (failed) {
        MessageBoxFormat(0, kPrintGraphFailedText);
    }
    return true;
}

// ---- Context menu
// -----------------------------------------------------------------------------------------------

QMenu* CDlgMainHomeGraphView::ContextMenu()
{
    // Marks are set afresh at each opening. Qt flips a checkable action when it is clicked, so
    // choosing the time mode already in use would otherwise leave it unticked.
    const auto check = [this](int item, bool on) {
        for (QAction* action : m_menu->actions()) {
            if (GetControlId(action) == item) {
                action->setChecked(on);
            }
        }
    };
    CGraphProperties* stored = m_graphList.GetGraphAt(0);
    // The marks follow the stored graph, since that is the one the commands change, and fall back
    // to the drawn copy when there is none.
    CGraphProperties& graph = stored ? *stored : m_graph;
    check(kMenuDataPoints, graph.dataPoints != 0);
    check(kMenuLegend, graph.legend != 0);
    check(kMenuXGridLines, graph.timeAxisGridLines != 0);
    check(kMenuDataPanel, graph.dataPanel != 0);
    check(kMenuYGridLines, AnyYGridLines(graph));
    for (const TimeItem& time : kTimeItems) {
        check(time.item, TimeItemOfMode(graph.timeAxisScale) == time.item);
    }
    return m_menu;
}

void CDlgMainHomeGraphView::contextMenuEvent(QContextMenuEvent* event)
{
    // A click on the tool bar area opens no menu here.
    if (!m_plot->geometry().contains(event->pos())) {
        return;
    }
    ContextMenu()->exec(event->globalPos());
}

// Copy and Fit work on the plot alone and are handled first; the remaining commands need a stored
// graph to edit. Those that break out of the second switch share the save and refresh at the end.
void CDlgMainHomeGraphView::OnContextMenuCommand(int item)
{
    CGraphProperties* graph = m_graphList.GetGraphAt(0);
    switch (item) {
    case kMenuCopy:
        CopyGraph();
        return;
    case kMenuFitGraph:
        m_plot->ZoomAxisToData(Axis::X, 0);
        for (int i = 0; i < m_plot->GetYAxisCount(); ++i) {
            m_plot->ZoomAxisToData(Axis::Y, i);
        }
        PlotFitGraph(m_plot);
        m_toolBar->ShowSeriesSelect(false);
        return;
    default:
        break;
    }
    if (!graph) {
        return;
    }
    switch (item) {
    case kMenuDataPoints:
        graph->dataPoints = !graph->dataPoints;
        break;
    case kMenuLegend:
        graph->legend = !graph->legend;
        break;
    case kMenuXGridLines:
        graph->timeAxisGridLines = !graph->timeAxisGridLines;
        break;
    case kMenuYGridLines: {
        // All channels are switched together. If just one of three has grid lines, the first
        // choice turns them all off and the next turns them all on.
        const uint32_t on = AnyYGridLines(*graph) ? 0 : 1;
        for (int i = 0; i < graph->GetChannelCount(); ++i) {
            graph->GetChannelAt(i)->valueGridLines = on;
        }
        break;
    }
    case kMenuDataPanel:
        graph->dataPanel = !graph->dataPanel;
        SaveDefaultGraphTemplate(m_graphList);
        // The data panel is the host's, so the parent is asked to refresh by a posted message
        // instead of RefreshGraph being called here.
        PostRegisteredMessage(parentWidget(), WindowMessage::HomeGraphViewRefreshRequest);
        return;
    case kMenuElapsed:
    case kMenuDateTimeStamp:
    case kMenuTimeOnly: {
        // Choosing the mode already in use saves and redraws nothing.
        if (TimeItemOfMode(graph->timeAxisScale) == item) {
            return;
        }
        const auto time = std::find_if(std::begin(kTimeItems), std::end(kTimeItems),
                                       [item](const TimeItem& entry) { return entry.item == item; });
        // The search cannot miss, because the three cases above are the three entries of
        // kTimeItems. A new time item must be added in both places.
        graph->timeAxisScale = time->mode;
        break;
    }
    default:
        return;
    }
    SaveSettingsAndRefresh();
}

void CDlgMainHomeGraphView::SaveSettingsAndRefresh()
{
    // Saving must come first: RefreshGraph reloads the template, and an unsaved edit in
    // m_graphList would be overwritten.
    SaveDefaultGraphTemplate(m_graphList);
    RefreshGraph();
}

// ---- Mouse and keys
// -----------------------------------------------------------------------------------------------

void CDlgMainHomeGraphView::SetMouseMode(int mode)
{
    m_mouseMode = std::clamp(mode, int(kCursorMode), int(kZoomOutMode));
    // The cast relies on this view's mode numbers matching those of the plot's tool modes; the
    // clamp above keeps the value within them.
    m_plot->SetToolMode(static_cast<CiPlotX::ToolMode>(m_mouseMode));
    m_toolBar->ShowMouseMode(m_mouseMode);
    // A mode can change from the keyboard with the mouse at rest, so the cursor is set from the
    // last known position without waiting for a move.
    ShowModeCursor(m_mouseMode, PlotIsPointInDataArea(m_plot, m_lastMouse.x(), m_lastMouse.y()));
}

void CDlgMainHomeGraphView::ShowModeCursor(int mode, bool overDataArea)
{
    QWidget* surface = m_plot;
    if (overDataArea && mode == kPanMode) {
        surface->setCursor(m_panCursor);
    } else if (overDataArea && mode == kZoomInMode) {
        surface->setCursor(m_zoomInCursor);
    } else if (overDataArea && mode == kZoomOutMode) {
        surface->setCursor(m_zoomOutCursor);
    } else {
        surface->setCursor(Qt::ArrowCursor);
    }
}

void CDlgMainHomeGraphView::OnPlotMouseMove(int /*shift*/, int x, int y)
{
    // Key events carry no mouse position, so HandleKey and SetMouseMode use this one.
    m_lastMouse = QPoint(x, y);
    ShowModeCursor(m_mouseMode, PlotIsPointInDataArea(m_plot, x, y));
}

void CDlgMainHomeGraphView::OnPlotMouseDown(int button, int /*shift*/, int x, int y)
{
    // The plot drags the axes itself in pan mode; the view keeps the pan cursor on.
    if (button == CiPlotX::kLeftButton && m_mouseMode == kPanMode && PlotIsPointInDataArea(m_plot, x, y)) {
        ShowModeCursor(kPanMode, true);
    }
}

void CDlgMainHomeGraphView::OnPlotMouseUp(int button, int /*shift*/, int x, int y)
{
    if (button != CiPlotX::kLeftButton) {
        return;
    }
    // Zooming happens when the left button is released, and only if that is over the data area.
    if (m_mouseMode == kZoomInMode && PlotIsPointInDataArea(m_plot, x, y)) {
        PlotZoomInAt(m_plot, x, y);
    } else if (m_mouseMode == kZoomOutMode && PlotIsPointInDataArea(m_plot, x, y)) {
        PlotZoomOutAt(m_plot, x, y);
    }
}

void CDlgMainHomeGraphView::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event)) {
        CDlgMainHomeViewBase::keyPressEvent(event);
    }
}

void CDlgMainHomeGraphView::keyReleaseEvent(QKeyEvent* event)
{
    if (!HandleKey(event)) {
        CDlgMainHomeViewBase::keyReleaseEvent(event);
    }
}

void CDlgMainHomeGraphView::ToggleToolBar()
{
    const bool enable = !m_toolBar->AreToolsEnabled();
    m_toolBar->EnableTools(enable);
    m_toolBar->StoreToolsEnabled(enable);
}

// Maps held keys to temporary mouse modes and returns whether the event was used; an unused one
// goes to the base class. The caller passes both presses and releases.
bool CDlgMainHomeGraphView::HandleKey(QKeyEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) {
        return false;
    }
    // Auto-repeat events are left out so that a held key keeps its flag steadily set.
    if (!event->isAutoRepeat()) {
        if (event->key() == Qt::Key_Space) {
            m_spaceDown = press;
        } else if (event->key() == Qt::Key_0) {
            m_zeroDown = press;
        } else if (event->key() == Qt::Key_F4) {
            m_f4Down = press;
        }
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    const bool spaceAlone = m_spaceDown && !shift && !control && !alt && !m_f4Down;

    // Away from the data area only Space alone has an effect: it toggles the tools and returns to
    // cursor mode.
    if (!PlotIsPointInDataArea(m_plot, m_lastMouse.x(), m_lastMouse.y())) {
        if (press && spaceAlone) {
            ToggleToolBar();
            m_plot->setCursor(Qt::ArrowCursor);
            SetMouseMode(kCursorMode);
            return true;
        }
        return false;
    }

    if (!press) {
        // Letting go of the keys gives back the mode the first key replaced.
        if (m_keyRememberedMode >= 0) {
            SetMouseMode(m_keyRememberedMode);
            m_keyRememberedMode = -1;
            return true;
        }
        return false;
    }
    // While the tools are off, Space alone turns them on and other keys pass through.
    if (!m_toolBar->AreToolsEnabled()) {
        if (spaceAlone) {
            ToggleToolBar();
            return true;
        }
        return false;
    }
    // Remembered at the first key only. From zoom-out mode, Alt gives zoom-in and adding Ctrl
    // gives pan, yet the release returns to zoom-out and not to zoom-in.
    if (m_keyRememberedMode < 0) {
        m_keyRememberedMode = m_mouseMode;
    }
    if (control && alt && m_spaceDown && !shift) {
        SetMouseMode(kZoomOutMode);
    } else if (alt && !control && !shift && !m_spaceDown) {
        SetMouseMode(kZoomInMode);
    } else if (alt && control && !shift && !m_spaceDown) {
        SetMouseMode(kPanMode);
    } else if (alt && m_spaceDown && !control && !m_zeroDown) {
        // Fitting the graph replaces the remembered mode, so letting go of the keys ends in cursor
        // mode whatever was active before.
        m_keyRememberedMode = kCursorMode;
        SetMouseMode(kCursorMode);
        OnContextMenuCommand(kMenuFitGraph);
    } else if (spaceAlone) {
        ToggleToolBar();
        // Nothing was switched temporarily, so the release of Space has no mode to restore.
        m_keyRememberedMode = -1;
    } else {
        // Another key or combination ends the temporary mode and is passed on as unused.
        SetMouseMode(m_keyRememberedMode);
        m_keyRememberedMode = -1;
        return false;
    }
    return true;
}
