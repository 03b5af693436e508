// The plot of the log graph view: rebuilding it from the log's rows, applying the graph settings and
// fitting the axes.

#include "ui/mydata/CDlgPanelMyDataViewGraph.h"

#include "controls/CiPlotX.h"
#include "controls/ColorRef.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/SystemSettings.h"
#include "foundation/TimeZone.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"

#include <cmath>
#include <limits>

namespace {

// In COLORREF order the low byte is red, so this value is pure red. It colours both the hidden row
// channel and the data cursor.
constexpr uint32_t kDummyColour = 0x0000FF;
constexpr char16_t kAllAxes[] = u"<ALL>";
// Provisional titles of the fresh X axis by time axis mode, and the final ones of modes 0, 2 and 3.
constexpr uint32_t kProvisionalXAxisTitles[] = {708, 706, 707, 779};
constexpr uint32_t kLogarithmicScaleText = 708;
constexpr uint32_t kPlotTimeStampsText = 707;
constexpr uint32_t kPlotTimeOnlyText = 779;

// Gives the time as OLE days with the milliseconds kept as a fraction of a day of 86,400,000 ms;
// 500 ms adds about 0.0000058. The field is zeroed before the conversion so that the milliseconds
// cannot count twice.
double OleDateOf(SYSTEMTIME t)
{
    const uint16_t ms = t.wMilliseconds;
    t.wMilliseconds = 0;
    return COleDateTime(t).GetDate() + ms / 86400000.0;
}

QString TimePatternForPlot()
{
    CWideString pattern;
    ConvertTimePatternForPlot(GetDateTimePattern(2), &pattern);
    return ToQString(pattern);
}

// The line break puts the date above the time in each axis label.
QString DateTimePatternForPlot()
{
    return ToQString(GetDateTimePattern(1)) + QStringLiteral("\r\n") + TimePatternForPlot();
}

} // namespace

// Rebuilds everything from the log and the stored settings. RebuildPlot works from the parameter
// list and the settings, so both are refreshed before it runs. The result is 0 even when there is
// no plot yet.
uint32_t CDlgPanelMyDataViewGraph::RefreshGraph()
{
    if (!m_plot) {
        return 0;
    }
    m_channelMap.clear();
    BuildParameterList();
    LoadGraphSettings();
    if (const CGraphProperties* graph = m_settings.GetGraphAt(0)) {
        ApplyBackground(*graph);
    }
    RebuildPlot();
    ReloadGraph();
    return 0;
}

namespace {

// Compares exactly, fixed limits included. Two autoscaled channels whose stored limits differ
// therefore count as different, and a kept range is dropped for them.
bool SameScale(const CGraphChannelProperties& a, const CGraphChannelProperties& b)
{
    return a.autoScale == b.autoScale && a.minimum == b.minimum && a.maximum == b.maximum;
}

} // namespace

// Remembers what the user has zoomed to, for RestoreShownRanges after a rebuild. It has to run
// while m_channelMap still describes the plot, because the axis index of each parameter comes from
// there. The scale settings are stored beside each range so that a later change of them can be
// noticed.
CDlgPanelMyDataViewGraph::ShownRanges CDlgPanelMyDataViewGraph::CaptureShownRanges()
{
    ShownRanges shown;
    if (const CGraphProperties* graph = m_settings.GetGraphAt(0)) {
        shown.timeAxisScale = graph->timeAxisScale;
    }
    for (int i = 0; i < m_plot->GetXAxisCount(); ++i) {
        shown.timeAxes.push_back(
            {m_plot->GetAxisMin(CiPlotX::Axis::X, i), m_plot->GetAxisSpan(CiPlotX::Axis::X, i)});
    }
    // X axes are kept by position, but Y axes by sensor and parameter, since a rebuild can give a
    // parameter another axis index.
    for (const ParamChannelMap_s& mapped : m_channelMap) {
        if (mapped.secondIndex >= 0 && mapped.secondIndex < m_plot->GetYAxisCount()) {
            const AxisRange range{m_plot->GetAxisMin(CiPlotX::Axis::Y, mapped.secondIndex),
                                  m_plot->GetAxisSpan(CiPlotX::Axis::Y, mapped.secondIndex)};
            shown.parameterAxes.push_back(
                {mapped.sensor, mapped.parameterId, range, ChannelSettingsOf(mapped.parameterId)});
        }
    }
    return shown;
}

void CDlgPanelMyDataViewGraph::RestoreShownRanges(const ShownRanges& shown)
{
    const CGraphProperties* graph = m_settings.GetGraphAt(0);
    // An X range only makes sense in the mode it was taken in: modes 2 and 3 plot OLE dates in
    // days, the others elapsed time. A range of 0 to 600 elapsed units would lie far from any date
    // of the log. With another mode or another number of axes the fresh fit stays.
    if (graph && graph->timeAxisScale == shown.timeAxisScale &&
        int(shown.timeAxes.size()) == m_plot->GetXAxisCount()) {
        for (int i = 0; i < m_plot->GetXAxisCount(); ++i) {
            m_plot->SetAxisMin(CiPlotX::Axis::X, i, shown.timeAxes[size_t(i)].minimum);
            m_plot->SetAxisSpan(CiPlotX::Axis::X, i, shown.timeAxes[size_t(i)].span);
        }
    }
    for (const ParamChannelMap_s& mapped : m_channelMap) {
        if (mapped.secondIndex < 0 || mapped.secondIndex >= m_plot->GetYAxisCount()) {
            continue;
        }
        for (const ParameterAxisRange& kept : shown.parameterAxes) {
            // The kept range returns only if the channel's scale settings are unchanged. If the
            // user has just entered new limits or switched autoscale, the range set by the rebuild
            // wins.
            if (kept.sensor == mapped.sensor && kept.parameterId == mapped.parameterId &&
                SameScale(kept.scale, ChannelSettingsOf(mapped.parameterId))) {
                m_plot->SetAxisMin(CiPlotX::Axis::Y, mapped.secondIndex, kept.range.minimum);
                m_plot->SetAxisSpan(CiPlotX::Axis::Y, mapped.secondIndex, kept.range.span);
            }
        }
    }
}

// Paints the background either as a gradient or in one plain colour, and the plot area either
// transparent or in its own colour.
void CDlgPanelMyDataViewGraph::ApplyBackground(const CGraphProperties& graph)
{
    m_plot->SetBackgroundGradient(graph.backgroundFill != 0);
    if (graph.backgroundFill) {
        // Stored directions above 3 are cut to 3 before the cast, so a stored 7 is used as 3.
        m_plot->SetBackgroundGradientDirection(
            static_cast<CiPlotX::GradientDirection>(std::min<uint32_t>(graph.gradientDirection, 3)));
        m_plot->SetBackgroundGradientColors(ColorRefToQColor(graph.gradientStartColour),
                                            ColorRefToQColor(graph.gradientEndColour));
    } else {
        m_plot->SetBackgroundColor(ColorRefToQColor(graph.backgroundColour));
    }
    // A nonzero plotAreaFill means the plot area is transparent and the background shows through,
    // so its own colour is set only when the flag is zero.
    if (!graph.plotAreaFill) {
        m_plot->SetPlotAreaColor(ColorRefToQColor(graph.plotAreaColour));
    }
    m_plot->SetPlotAreaTransparent(graph.plotAreaFill != 0);
}

// Empties the plot and fills it again from the log. Without mapped columns it stops at an empty
// plot that still carries its title, and copying is turned off.
void CDlgPanelMyDataViewGraph::RebuildPlot()
{
    // Leaves exactly one X and one Y axis, each from 0 to 100 in black. Later calls address X axis
    // 0 without checking for it, ApplyTitleAndGrid among them, so the plot must not be left
    // without axes.
    auto clear = [this] {
        m_plot->RemoveAllChannels();
        m_plot->RemoveAllXAxes();
        m_plot->RemoveAllYAxes();
        for (const CiPlotX::Axis kind : {CiPlotX::Axis::X, CiPlotX::Axis::Y}) {
            const int axis = kind == CiPlotX::Axis::X ? m_plot->AddXAxis() : m_plot->AddYAxis();
            m_plot->SetAxisMin(kind, axis, 0.0);
            m_plot->SetAxisSpan(kind, axis, 100.0);
            SetAxisColours(kind, axis, 0);
        }
    };
    clear();
    const CGraphProperties* graph = m_settings.GetGraphAt(0);
    if (m_columnMap.empty()) {
        clear();
        if (graph) {
            ApplyTitleAndGrid(*graph);
        }
        SetCopyAvailable(false);
        return;
    }
    // Default settings stand in when no graph is stored, so the steps below need no null checks.
    const CGraphProperties fallback;
    const CGraphProperties& used = graph ? *graph : fallback;
    m_plot->BeginUpdate();
    // The order matters. SetUpXAxis creates and names the axis, LoadLogIntoPlot fits it to the
    // points, and ApplyTitleAndGrid ties the grid to that name and fits again once the logarithmic
    // flag is set.
    SetUpXAxis(used);
    LoadLogIntoPlot(used);
    ApplyTitleAndGrid(used);
    m_plot->EndUpdate();
    // Columns without any rows give axes but no traces, so there is nothing to copy.
    SetCopyAvailable(!m_log->rows.IsEmpty());
}

// Replaces all X axes with a single one titled and labelled for the time axis mode. When
// RebuildPlot calls it there are no channels yet, so the closing FitXAxis returns at once and the
// axis runs from 0 to the row count, 0 to 250 for 250 rows, until the points are loaded.
void CDlgPanelMyDataViewGraph::SetUpXAxis(const CGraphProperties& graph)
{
    const int mode = static_cast<int>(graph.timeAxisScale);
    m_plot->RemoveAllXAxes();
    const int x = m_plot->AddXAxis();
    m_plot->SetAxisMin(CiPlotX::Axis::X, x, 0.0);
    m_plot->SetAxisSpan(CiPlotX::Axis::X, x, static_cast<double>(m_log->rows.GetCount()));
    SetAxisColours(CiPlotX::Axis::X, x, graph.textColour);
    // The range check guards the title table; a mode outside 0 to 3 leaves the axis untitled with
    // plain numbers. The name equals the title because the grid finds its axis by name.
    if (mode >= 0 && mode < 4) {
        const QString title = MessageText(kProvisionalXAxisTitles[mode]);
        m_plot->SetAxisTitle(CiPlotX::Axis::X, x, title);
        m_plot->SetAxisName(CiPlotX::Axis::X, x, title);
    }
    if (mode == 2) {
        SetXAxisLabels(x, CiPlotX::LabelKind::DateTime, DateTimePatternForPlot());
    } else if (mode == 3) {
        SetXAxisLabels(x, CiPlotX::LabelKind::DateTime, TimePatternForPlot());
    } else {
        SetXAxisLabels(x, CiPlotX::LabelKind::Numbers, QString());
    }
    FitXAxis(x);
}

// Looks the settings up by parameter id alone, so two sensors that record the same parameter share
// colour, scale and visibility. A parameter without an entry gets m_defaultChannel, which is a
// member and so outlives the returned reference.
const CGraphChannelProperties& CDlgPanelMyDataViewGraph::ChannelSettingsOf(uint16_t parameterId)
{
    CGraphChannelProperties* channel = m_settings.FindChannelInGraph(0, parameterId);
    return channel ? *channel : m_defaultChannel;
}

// Creates one channel and one Y axis per parameter, works out the x value of each row, adds the
// points and then fits the axes. Entry k of m_parameters, m_columnMap and m_channelMap belongs to
// the same parameter throughout, so the lists must stay in step.
void CDlgPanelMyDataViewGraph::LoadLogIntoPlot(const CGraphProperties& graph)
{
    m_plot->BeginUpdate();
    m_plot->RemoveAllChannels();
    m_plot->RemoveAllYAxes();
    m_channelMap.clear();
    // The parameter channels are added before the hidden one, so each shares its index with its
    // own Y axis. FitYAxis depends on this, as it takes one index for both.
    for (size_t k = 0; k < m_parameters.size(); ++k) {
        const CSensorPortParameter_s& parameter = m_parameters[k];
        const CGraphChannelProperties& settings = ChannelSettingsOf(parameter.parameterId);
        const QString name = ToQString(parameter.parameterName);
        const QString label =
            name + QStringLiteral(" ( ") + ToQString(UnitIdToText(parameter.unitId)) + QStringLiteral(" ) ");
        const int ch = m_plot->AddChannel();
        m_plot->SetChannelTitle(ch, label);
        m_plot->SetChannelName(ch, name);
        m_plot->SetChannelColor(ch, ColorRefToQColor(settings.colour));
        m_plot->SetChannelMarkersVisible(ch, graph.dataPoints != 0);
        m_plot->SetChannelVisible(ch, settings.visible != 0);
        const int ax = m_plot->AddYAxis();
        // The column number keeps axis names distinct when two sensors record the same parameter;
        // column 3 gives a name ending in "-3". The channel is bound to its axis by this name, and
        // m_channelMap keeps it so the grid can be tied to the axis later.
        const QString axisName = name + QStringLiteral("-") + QString::number(m_columnMap[k]);
        m_plot->SetAxisTitle(CiPlotX::Axis::Y, ax, label);
        m_plot->SetAxisName(CiPlotX::Axis::Y, ax, axisName);
        m_plot->SetChannelYAxisName(ch, axisName);
        m_plot->SetAxisVisible(CiPlotX::Axis::Y, ax, settings.visible != 0);
        SetAxisColours(CiPlotX::Axis::Y, ax, settings.colour);
        m_channelMap.push_back(
            ParamChannelMap_s{ch, ax, parameter.sensorTypeId, parameter.parameterId, ToWideString(axisName)});
    }
    // A hidden channel whose y value is the row number. The data cursor is attached to it below,
    // so the cursor's reading at an x position is a log row, which the list can select.
    const int dummy = m_plot->AddChannel();
    m_plot->SetChannelName(dummy, QString::fromUtf16(kDummyChannel));
    m_plot->SetChannelVisible(dummy, false);
    m_plot->SetChannelInLegend(dummy, false);
    m_plot->SetChannelColor(dummy, ColorRefToQColor(kDummyColour));

    // Without the settings service the times are shown as local time and elapsed time is in unit
    // 1.
    bool useUtc = false;
    uint32_t elapsedUnit = 1;
    if (ISettings* settings = GetSettingsInterface()) {
        settings->GetUseUtc(useUtc);
        settings->GetElapsedTimeUnits(elapsedUnit);
    }
    const int mode = static_cast<int>(graph.timeAxisScale);
    const CTarnixLogFileDataRow& table = m_log->rows;
    const size_t rows = table.GetCount();
    std::vector<double> x(rows);
    // The zone is read once for the whole axis.
    const LocalTimeConversion toDisplay(GetIgnoreDST());
    for (size_t r = 0; r < rows; ++r) {
        SYSTEMTIME t = table.GetTime(r).ToSystemTime();
        // Elapsed time is taken before t is turned into local time, because firstRowTime is not
        // converted. In the other order a zone one hour ahead would shift the whole trace by an
        // hour.
        double elapsed = static_cast<double>(SystemTimeDifference(t, m_log->firstRowTime));
        ConvertElapsedTimeUnits(&elapsed, 0, static_cast<uint16_t>(elapsedUnit));
        if (!useUtc) {
            t = toDisplay.ToLocal(t);
        }
        // Mode 3 also plots full dates and only its labels leave the date out, so a log that runs
        // past midnight stays in order instead of folding back.
        x[r] = (mode == 2 || mode == 3) ? OleDateOf(t) : elapsed;
    }
    for (size_t r = 0; r < rows; ++r) {
        m_plot->AddPoint(dummy, x[r], static_cast<double>(r));
    }
    for (size_t k = 0; k < m_parameters.size(); ++k) {
        const int channel = m_channelMap[k].channel;
        const auto column = static_cast<uint32_t>(m_columnMap[k]);
        // Every row adds a point, even one without a value, so point r of each channel stands for
        // row r.
        for (size_t r = 0; r < rows; ++r) {
            // A missing cell, one without a reading or a sensor error is a gap in the trace.
            float value = 0.0f;
            const bool reading = table.GetReading(r, column, value) && !IsSensorErrorCell(table.GetCell(r, column));
            m_plot->AddPoint(channel, x[r], reading ? value : std::numeric_limits<double>::quiet_NaN());
        }
    }
    if (m_plot->GetXAxisCount() == 1) {
        FitXAxis(0);
    }
    // Autoscaled channels are fitted to their data and the rest get their stored limits. An axis
    // takes a minimum and a span rather than two ends, so limits of 10 and 50 become minimum 10
    // and span 40. Axes of hidden channels are left unfitted.
    bool anyVisible = false;
    for (size_t k = 0; k < m_parameters.size(); ++k) {
        const CGraphChannelProperties& settings = ChannelSettingsOf(m_parameters[k].parameterId);
        if (!settings.visible) {
            continue;
        }
        anyVisible = true;
        const int axis = m_channelMap[k].secondIndex;
        if (settings.autoScale) {
            FitYAxis(axis);
        } else {
            m_plot->SetAxisMin(CiPlotX::Axis::Y, axis, settings.minimum);
            m_plot->SetAxisSpan(CiPlotX::Axis::Y, axis,
                                static_cast<double>(settings.maximum) - settings.minimum);
        }
    }
    // With every parameter axis hidden the plot would show no Y scale, so a plain axis in the text
    // colour is added. It has no entry in m_channelMap.
    if (!anyVisible) {
        SetAxisColours(CiPlotX::Axis::Y, m_plot->AddYAxis(), graph.textColour);
    }
    // Mode 3 is absent here and keeps the time labels that SetUpXAxis gave it.
    if (mode == 0 || mode == 1 || mode == 2) {
        for (int i = 0; i < m_plot->GetXAxisCount(); ++i) {
            FitXAxis(i);
            SetXAxisLabels(i, mode == 2 ? CiPlotX::LabelKind::DateTime : CiPlotX::LabelKind::Numbers,
                           mode == 2 ? DateTimePatternForPlot() : QString());
        }
    }
    m_plot->EndUpdate();
    // The cursor finds its channel by name, so this follows the creation of the hidden channel.
    m_plot->SetDataCursorChannelName(QString::fromUtf16(kDummyChannel));
    m_plot->SetDataCursorColor(ColorRefToQColor(kDummyColour));
}

// Applies the title, the time grid, the logarithmic flag and the legend to a freshly built plot.
// It needs X axis 0 to exist.
void CDlgPanelMyDataViewGraph::ApplyTitleAndGrid(const CGraphProperties& graph)
{
    const int mode = static_cast<int>(graph.timeAxisScale);
    m_plot->SetTextColor(ColorRefToQColor(graph.textColour));
    m_plot->SetTitleText(ToQString(ExpandGraphTitleTokens(graph.title)));
    m_plot->SetTitleVisible(graph.showTitle != 0);
    m_plot->SetAxisGridLines(CiPlotX::Axis::X, 0, graph.timeAxisGridLines != 0);
    SetGridAxes(m_plot->GetAxisName(CiPlotX::Axis::X, 0), QString::fromUtf16(kAllAxes));
    // Only mode 0 is logarithmic; modes 1 and 2 switch the flag off again.
    if (mode == 0 || mode == 1 || mode == 2) {
        m_plot->SetAxisLogarithmic(CiPlotX::Axis::X, 0, mode == 0);
    }
    if (m_plot->GetLegendCount() > 0) {
        m_plot->SetLegendVisible(graph.legend != 0);
    }
    // The fit is repeated because the flag may just have changed. FitXAxis lifts a minimum of zero
    // only on a logarithmic axis, and elapsed time starts at zero in the first row.
    if (m_plot->GetXAxisCount() == 1) {
        FitXAxis(0);
    }
}

// Applies changed settings to the plot as it stands: titles, colours, visibility, label formats
// and grid. It adds no points and fits no axes itself; RebuildPlot does that.
void CDlgPanelMyDataViewGraph::ApplyGraphSettings(const CGraphProperties& graph)
{
    if (!m_plot) {
        return;
    }
    if (CDlgPanelMyDataRight* pane = Pane()) {
        pane->SetListPaneShown(graph.dataPanel != 0);
    }
    m_plot->SetTextColor(ColorRefToQColor(graph.textColour));
    m_plot->SetTitleText(ToQString(ExpandGraphTitleTokens(graph.title)));
    m_plot->SetTitleVisible(graph.showTitle != 0);
    ApplyBackground(graph);
    // The grid's X side is set to all axes because axis 0 may be renamed below, after which its
    // former name would no longer match. The Y side stays as it was until
    // TieGridToFirstGridChannel picks a channel.
    SetGridAxes(QString::fromUtf16(kAllAxes), m_gridYAxis);
    // This is the colour when no channel claims the grid; otherwise TieGridToFirstGridChannel
    // replaces it with the channel's own.
    m_plot->SetGridColor(ColorRefToQColor(graph.gridLineColour));
    if (m_plot->GetLegendCount() > 0) {
        m_plot->SetLegendVisible(graph.legend != 0);
        m_plot->SetLegendTextColor(ColorRefToQColor(graph.textColour));
    }
    const int mode = static_cast<int>(graph.timeAxisScale);
    if (m_plot->GetXAxisCount() > 0) {
        m_plot->SetAxisTitleColor(CiPlotX::Axis::X, 0, ColorRefToQColor(graph.textColour));
        m_plot->SetAxisLabelColor(CiPlotX::Axis::X, 0, ColorRefToQColor(graph.textColour));
        m_plot->SetAxisGridLines(CiPlotX::Axis::X, 0, graph.timeAxisGridLines != 0);
        QString title;
        CiPlotX::LabelKind format = CiPlotX::LabelKind::Numbers;
        QString pattern;
        uint32_t elapsedUnit = 1;
        // Any mode other than 0, 1 or 2 falls to time-only labels. Mode 1 has no fixed text
        // because its title names the elapsed time unit chosen in the settings.
        switch (mode) {
        case 0:
            title = MessageText(kLogarithmicScaleText);
            break;
        case 1:
            if (ISettings* settings = GetSettingsInterface()) {
                settings->GetElapsedTimeUnits(elapsedUnit);
            }
            title = ToQString(FormatElapsedTimeAxisTitle(static_cast<uint16_t>(elapsedUnit)));
            break;
        case 2:
            title = MessageText(kPlotTimeStampsText);
            format = CiPlotX::LabelKind::DateTime;
            pattern = DateTimePatternForPlot();
            break;
        default:
            title = MessageText(kPlotTimeOnlyText);
            format = CiPlotX::LabelKind::DateTime;
            pattern = TimePatternForPlot();
            break;
        }
        m_plot->SetAxisTitle(CiPlotX::Axis::X, 0, title);
        m_plot->SetAxisName(CiPlotX::Axis::X, 0, title);
        SetXAxisLabels(0, format, pattern);
    }
    // The pane is told the mode so that the list's time columns can follow the graph's axis.
    if (CDlgPanelMyDataRight* pane = Pane()) {
        pane->OnTimeDisplayChangeRequest(mode);
    }
    for (const ParamChannelMap_s& entry : m_channelMap) {
        const CGraphChannelProperties& settings = ChannelSettingsOf(entry.parameterId);
        // Three digits apply where the lookup sets no other number.
        uint16_t digits = 3;
        GetParameterDisplayDigits(entry.parameterId, &digits);
        const int ch = entry.channel;
        const int ax = entry.secondIndex;
        m_plot->SetChannelColor(ch, ColorRefToQColor(settings.colour));
        m_plot->SetChannelVisible(ch, settings.visible != 0);
        m_plot->SetChannelInLegend(ch, settings.visible != 0);
        m_plot->SetChannelMarkersVisible(ch, graph.dataPoints != 0);
        m_plot->SetAxisVisible(CiPlotX::Axis::Y, ax, settings.visible != 0);
        SetAxisColours(CiPlotX::Axis::Y, ax, settings.colour);
        m_plot->SetAxisLabelStyle(CiPlotX::Axis::Y, ax, 1, digits);
        // All Y grids go off first, so that at most the one switched on after the loop remains.
        m_plot->SetAxisGridLines(CiPlotX::Axis::Y, ax, false);
    }
    TieGridToFirstGridChannel();
}

// Gives the value grid to the first visible channel that asks for it, in that channel's colour. If
// the first channel is hidden, the second is visible without grid lines and the third wants them,
// the third gets the grid and later ones are not looked at. If none wants it, the grid's axes and
// colour stay as the caller set them.
void CDlgPanelMyDataViewGraph::TieGridToFirstGridChannel()
{
    for (const ParamChannelMap_s& entry : m_channelMap) {
        const int ch = entry.channel;
        const int ax = entry.secondIndex;
        // An index beyond the plot means the map and the plot no longer match, so the search ends.
        if (ch >= m_plot->GetChannelCount() || ax >= m_plot->GetYAxisCount()) {
            break;
        }
        const CGraphChannelProperties& settings = ChannelSettingsOf(entry.parameterId);
        if (!settings.visible) {
            continue;
        }
        if (!settings.valueGridLines) {
            m_plot->SetAxisGridLines(CiPlotX::Axis::Y, ax, false);
            continue;
        }
        // The name in the map is the one given to the Y axis, which is how the grid finds it.
        SetGridAxes(m_gridXAxis, ToQString(entry.name));
        m_plot->SetGridColor(ColorRefToQColor(settings.colour));
        m_plot->SetAxisGridLines(CiPlotX::Axis::Y, ax, true);
        break;
    }
}

void CDlgPanelMyDataViewGraph::SetAxisColours(CiPlotX::Axis kind, int index, uint32_t colour)
{
    const QColor color = ColorRefToQColor(colour);
    m_plot->SetAxisLabelColor(kind, index, color);
    m_plot->SetAxisLineColor(kind, index, color);
    m_plot->SetAxisTitleColor(kind, index, color);
}

void CDlgPanelMyDataViewGraph::SetXAxisLabels(int index, CiPlotX::LabelKind kind, const QString& pattern)
{
    m_plot->SetAxisLabelKind(CiPlotX::Axis::X, index, kind);
    m_plot->SetAxisLabelFormat(CiPlotX::Axis::X, index, pattern);
}

// Remembers both names so that a caller can change one side and pass the member itself for the
// other. Assigning a QString to itself leaves it unchanged.
void CDlgPanelMyDataViewGraph::SetGridAxes(const QString& xAxisName, const QString& yAxisName)
{
    m_gridXAxis = xAxisName;
    m_gridYAxis = yAxisName;
    m_plot->SetGridAxisNames(xAxisName, yAxisName);
}

// --- fitting -----------------------------------------------------------------------------------------

void CDlgPanelMyDataViewGraph::FitYAxis(int index)
{
    // The index names both a channel and its Y axis, so it is checked against the channel count.
    if (m_plot->GetChannelCount() == 0 || index >= m_plot->GetChannelCount()) {
        return;
    }
    const double smallest = m_plot->GetChannelDataMin(index);
    const double largest = m_plot->GetChannelDataMax(index);
    m_plot->SetAxisMin(CiPlotX::Axis::Y, index, smallest);
    m_plot->SetAxisSpan(CiPlotX::Axis::Y, index, largest - smallest);
    // Adds a margin of 10 % of the span at each end, starting from the values read back from the
    // axis. Data from 20 to 30 give minimum 20 and span 10, then span 12 and minimum 19, so the
    // axis shows 19 to 31.
    const double m = m_plot->GetAxisMin(CiPlotX::Axis::Y, index);
    const double s = m_plot->GetAxisSpan(CiPlotX::Axis::Y, index);
    m_plot->SetAxisSpan(CiPlotX::Axis::Y, index, s + (2 * 10 * s) / 100);
    m_plot->SetAxisMin(CiPlotX::Axis::Y, index, m - (10 * s) / 100);
}

// Fits X axis index to the channel of the same index. The channels share their x values, so the
// first one serves for the single axis.
void CDlgPanelMyDataViewGraph::FitXAxis(int index)
{
    if (m_plot->GetChannelCount() == 0 || index >= m_plot->GetChannelCount()) {
        return;
    }
    double minimum = m_plot->GetChannelDataMinX(index);
    const double maximum = m_plot->GetChannelDataMaxX(index);
    // A logarithmic scale has no place for zero or less, so the axis then starts at 1. Elapsed
    // times from 0 to 600 give minimum 1 and span 599.
    if (minimum <= 0 && m_plot->IsAxisLogarithmic(CiPlotX::Axis::X, index)) {
        minimum = 1.0;
    }
    m_plot->SetAxisMin(CiPlotX::Axis::X, index, minimum);
    m_plot->SetAxisSpan(CiPlotX::Axis::X, index, maximum - minimum);
}

// Fits the first X axis and every Y axis, hidden ones and those with fixed limits included. The
// stored limits are not changed.
void CDlgPanelMyDataViewGraph::FitAll()
{
    if (!m_plot) {
        return;
    }
    FitXAxis(0);
    for (int i = 0; i < m_plot->GetYAxisCount(); ++i) {
        FitYAxis(i);
    }
}
