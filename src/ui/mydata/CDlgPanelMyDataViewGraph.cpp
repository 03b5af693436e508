/*
 * Builds the log's plot with its tool bar and context menu, moves graph settings between the log's
 * file, m_settings and the plot, and turns mouse, key and menu input into plot actions. Settings
 * changed from the menu go to m_settings, the plot and the file, while the settings dialog writes
 * the file and the view reads it back. Plot, tool bar and key handler share one mouse mode, which
 * SetMouseMode keeps in step. After DestroyPlotControls m_plot is null and the guards on it take
 * effect.
 */
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"

#include "controls/BitmapResources.h"
#include "controls/CiPlotX.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/PlotActions.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/TextFormat.h"
#include "services/CMVeskSecondaryServices.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgStaticGraphToolbar.h"
#include "ui/mydata/GraphMouseModeKeys.h"
#include "ui/mydata/GraphTitleTokens.h"
#include "ui/mydata/LogGraphSettings.h"
#include "ui/mydata/LogPathChecks.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include <cmath>

namespace {

constexpr uint32_t kUnableToPrintGraphText = 915;

struct MenuItem
{
    int command; // 0: a separator
    uint32_t textId;
};

constexpr MenuItem kContextMenuItems[] = {
    {CDlgPanelMyDataViewGraph::kCommandDataPoints, 1276},
    {CDlgPanelMyDataViewGraph::kCommandLegend, 1277},
    {CDlgPanelMyDataViewGraph::kCommandXGridLines, 1278},
    {CDlgPanelMyDataViewGraph::kCommandYGridLines, 1279},
    {0, 0},
    {CDlgPanelMyDataViewGraph::kCommandFitGraph, 1281},
    {CDlgPanelMyDataViewGraph::kCommandFitXAxis, 1286},
    {CDlgPanelMyDataViewGraph::kCommandFitYAxis, 1287},
    {0, 0},
    {CDlgPanelMyDataViewGraph::kCommandLogarithmic, 1288},
    {CDlgPanelMyDataViewGraph::kCommandLinearElapsed, 1289},
    {CDlgPanelMyDataViewGraph::kCommandLinearDateTime, 1290},
    {CDlgPanelMyDataViewGraph::kCommandLinearTimeOnly, 1291},
};

// The time-axis item of each time axis mode, 0 to 3.
constexpr int kTimeAxisCommands[] = {
    CDlgPanelMyDataViewGraph::kCommandLogarithmic,
    CDlgPanelMyDataViewGraph::kCommandLinearElapsed,
    CDlgPanelMyDataViewGraph::kCommandLinearDateTime,
    CDlgPanelMyDataViewGraph::kCommandLinearTimeOnly,
};

} // namespace

CDlgPanelMyDataViewGraph::CDlgPanelMyDataViewGraph(QWidget* parent) : CTWDialog(parent)
{
    SetControlId(this, kTemplateId);
    m_defaultChannel.version = 2;
    m_defaultChannel.parameterId = 0;
    m_defaultChannel.visible = 1;
    m_defaultChannel.unitId = 38;
    m_defaultChannel.minimum = 0.0f;
    m_defaultChannel.maximum = 100.0f;
    m_defaultChannel.autoScale = 1;
    m_defaultChannel.colour = 0xFFFFFF;
    m_defaultChannel.valueGridLines = 0;
    setFocusPolicy(Qt::StrongFocus);
    InitControls();
}

CDlgPanelMyDataViewGraph::~CDlgPanelMyDataViewGraph() = default;

// The order matters: the plot must exist before InitPlotLook and SetMouseMode, which use it, and
// the tool bar before SetMouseMode, which shows the mode on it.
void CDlgPanelMyDataViewGraph::InitControls()
{
    m_plot = new CiPlotX(this);
    SetControlId(m_plot, kPlotControlId);
    m_toolbar = new CDlgStaticGraphToolbar(this);
    m_toolbar->SetOwnerView(this);
    m_toolbar->move(0, 0);
    m_toolbar->resize(m_toolbar->sizeHint());
    m_toolbar->show();

    m_panCursor = LoadCursorResource(417, Qt::ArrowCursor);
    m_zoomInCursor = LoadCursorResource(419, Qt::ArrowCursor);
    m_zoomOutCursor = LoadCursorResource(421, Qt::ArrowCursor);

    InitPlotLook();
    m_toolbar->ShowMode(kMouseCursor);
    SetMouseMode(kMouseCursor);
    m_toolbar->SetPlot(m_plot);

    connect(m_plot, &CiPlotX::MouseDown, this, &CDlgPanelMyDataViewGraph::OnPlotMouseDown);
    connect(m_plot, &CiPlotX::MouseMove, this, &CDlgPanelMyDataViewGraph::OnPlotMouseMove);
    connect(m_plot, &CiPlotX::MouseUp, this, &CDlgPanelMyDataViewGraph::OnPlotMouseUp);
    connect(m_plot, &CiPlotX::DataCursorMoved, this, &CDlgPanelMyDataViewGraph::OnDataCursorMoved);
    // Selecting or deselecting a series puts the data cursor back on the row-number channel; on a
    // measured channel its value would be a reading, and OnDataCursorMoved would take that for a
    // row.
    const auto followDummy = [this] { m_plot->SetDataCursorChannelName(QString::fromUtf16(kDummyChannel)); };
    connect(m_plot, &CiPlotX::SeriesSelected, this, followDummy);
    connect(m_plot, &CiPlotX::SeriesDeselected, this, followDummy);
    // The handler reads m_settings each time it is called, so a change of time mode needs no new
    // handler. Only elapsed time (1) gets three decimals, 12.5 becoming "12.500"; in the other
    // modes the label stays as the plot made it.
    m_plot->SetXAxisTickLabelHandler([this](int, double value, QString& label) {
        const CGraphProperties* graph = m_settings.GetGraphAt(0);
        if (graph && graph->timeAxisScale == 1) {
            label = ToQString(CWideString(u"%0.3f", value));
        }
    });
    BuildContextMenu();
}

// The colours here are COLORREF values, with red in the lowest byte: 0xE7B598 is red 0x98, green
// 0xB5, blue 0xE7, a light blue.
void CDlgPanelMyDataViewGraph::InitPlotLook()
{
    m_plot->SetToolBarVisible(false);
    m_plot->SetBackgroundGradient(true);
    m_plot->SetBackgroundGradientColors(ColorRefToQColor(0xFFFFFF), ColorRefToQColor(0xE7B598));
    m_plot->SetPlotAreaColor(ColorRefToQColor(0xFCEFE6));
    m_plot->SetPlotAreaTransparent(false);
    m_plot->SetGridColor(ColorRefToQColor(0xC8C8C8));
    if (m_plot->GetXAxisCount() > 0) {
        SetAxisColours(CiPlotX::Axis::X, 0, 0);
    }
    if (m_plot->GetYAxisCount() > 0) {
        SetAxisColours(CiPlotX::Axis::Y, 0, 0);
    }
    m_plot->SetLegendTextColor(ColorRefToQColor(0));
    m_plot->RemoveAllChannels();
    m_plot->SetTitleVisible(false);
    ApplyPlotFontName(m_plot);
}

// Two passes over one table: the first gives each action its command as control id, the second
// finds it by that id to set the text. UpdateContextMenuChecks and RunContextCommand use the same
// id.
void CDlgPanelMyDataViewGraph::BuildContextMenu()
{
    m_contextMenu = new QMenu(this);
    SetControlId(m_contextMenu, kContextMenuId);
    for (const MenuItem& item : kContextMenuItems) {
        if (item.command == 0) {
            m_contextMenu->addSeparator();
            continue;
        }
        QAction* action = m_contextMenu->addAction(QString());
        SetControlId(action, item.command);
        action->setCheckable(true);
        // Qt flips the check mark before the command runs: the command wants the mark as shown.
        connect(action, &QAction::triggered, this,
                [this, command = item.command](bool checked) { RunMenuCommand(command, !checked); });
    }
    for (const MenuItem& item : kContextMenuItems) {
        if (item.command != 0) {
            SetMenuItemTextById(m_contextMenu, item.command, item.textId, false, false);
        }
    }
}

bool CDlgPanelMyDataViewGraph::OnInitDialog()
{
    // The controls are made with the view, so that every operation finds them.
    return true;
}

uint32_t CDlgPanelMyDataViewGraph::SetLogPath(const QString& path)
{
    // A non-zero result returns before the assignment, so a refused path leaves the earlier log
    // path in force.
    if (const uint32_t result = CheckLogPath(path); result != 0) {
        return result;
    }
    m_logPath = path;
    return 0;
}

void CDlgPanelMyDataViewGraph::SetLogData(const MyDataLogSnapshot& log)
{
    // A null snapshot becomes an empty log, which keeps m_log non-null: the methods below read its
    // headers and summary without a test.
    m_log = log ? log : std::make_shared<const MyDataLoadedLog>();
}

CDlgPanelMyDataRight* CDlgPanelMyDataViewGraph::Pane() const
{
    return qobject_cast<CDlgPanelMyDataRight*>(parentWidget());
}

// Replaces m_settings with what is loaded for the log, then applies the first graph. It does not
// call RebuildPlot, so a caller that needs new channels does that first, as OnGraphSettings does.
void CDlgPanelMyDataViewGraph::ReloadGraph()
{
    if (!m_plot) {
        return;
    }
    LoadGraphSettings();
    if (const CGraphProperties* graph = m_settings.GetGraphAt(0)) {
        ApplyGraphSettings(*graph);
    }
}

void CDlgPanelMyDataViewGraph::LoadGraphSettings()
{
    LoadLogGraphSettings(ToWideString(m_logPath), m_parameters, m_settings);
}

int CDlgPanelMyDataViewGraph::SaveGraphSettings(CGraphStackProperties settings)
{
    return SaveLogGraphSettings(ToWideString(m_logPath), settings);
}

// Without a log path it neither writes nor complains; with one, any result but 1 brings up the
// box.
void CDlgPanelMyDataViewGraph::SaveSettings()
{
    // The change stays on the screen; the user is told it will not be there the next time.
    if (!m_logPath.isEmpty() && SaveGraphSettings(m_settings) != 1) {
        const CWideString file = GraphSettingsPathOfLog(ToWideString(m_logPath));
        GetPromptSink().ShowBox(this,
                                QString::fromStdU16String(FormatTextOf(
                                    ProgramText(u"The graph settings could not be saved in %s."), file)),
                                kMessageBoxIconError);
    }
}

void CDlgPanelMyDataViewGraph::BuildParameterList()
{
    LogGraphParameters list = BuildLogGraphParameters(m_log->headers);
    m_parameters = std::move(list.parameters);
    m_columnMap = std::move(list.columnMap);
}

CWideString CDlgPanelMyDataViewGraph::ExpandGraphTitleTokens(const CWideString& title) const
{
    return ::ExpandGraphTitleTokens(title, m_log->summary);
}

// --- mouse modes -------------------------------------------------------------------------------------

void CDlgPanelMyDataViewGraph::SetMouseMode(int mode)
{
    if (!m_plot) {
        return;
    }
    m_mouseMode = mode;
    // The cast relies on MouseMode and CiPlotX::ToolMode having the same numbers, so a mode added
    // to one needs the same value in the other. The cursor shape is not set here; ShowModeCursor
    // does that.
    m_plot->SetToolMode(static_cast<CiPlotX::ToolMode>(mode));
    m_toolbar->ShowMode(mode);
}

void CDlgPanelMyDataViewGraph::ShowModeCursor(int mode)
{
    switch (mode) {
    case kMousePan:
        m_plot->setCursor(m_panCursor);
        break;
    case kMouseZoomIn:
        m_plot->setCursor(m_zoomInCursor);
        break;
    case kMouseZoomOut:
        m_plot->setCursor(m_zoomOutCursor);
        break;
    default:
        m_plot->setCursor(Qt::ArrowCursor);
        break;
    }
}

bool CDlgPanelMyDataViewGraph::IsInDataArea(QPoint point) const
{
    return PlotIsPointInDataArea(m_plot, point.x(), point.y());
}

bool CDlgPanelMyDataViewGraph::HandleMouseModeKeys(QKeyEvent* event)
{
    if (!m_plot) {
        return false;
    }
    // Keys count only while the last pointer position reported by the plot is in the data area.
    // m_lastMouse starts at (-1, -1), outside the plot, until the mouse first moves over it.
    if (!IsInDataArea(m_lastMouse)) {
        return false;
    }
    const GraphMouseModeKeys::Result result = GraphMouseModeKeys::OnKey(*event, m_mouseMode);
    switch (result.action) {
    case GraphMouseModeKeys::Action::TemporaryMode:
    case GraphMouseModeKeys::Action::Restore:
        ShowModeCursor(result.mode);
        SetMouseMode(result.mode);
        break;
    case GraphMouseModeKeys::Action::CursorAndFit:
        SetMouseMode(kMouseCursor);
        FitAll();
        break;
    case GraphMouseModeKeys::Action::None:
        break;
    }
    return result.consumed;
}

void CDlgPanelMyDataViewGraph::keyPressEvent(QKeyEvent* event)
{
    if (!HandleMouseModeKeys(event)) {
        CTWDialog::keyPressEvent(event);
    }
}

void CDlgPanelMyDataViewGraph::keyReleaseEvent(QKeyEvent* event)
{
    if (!HandleMouseModeKeys(event)) {
        CTWDialog::keyReleaseEvent(event);
    }
}

void CDlgPanelMyDataViewGraph::OnPlotMouseMove(int, int x, int y)
{
    m_lastMouse = QPoint(x, y);
    const bool inside = IsInDataArea(m_lastMouse);
    if (m_mouseMode == kMousePan && inside) {
        ShowModeCursor(kMousePan);
    } else if (m_mouseMode == kMouseZoomIn || m_mouseMode == kMouseZoomOut) {
        ShowModeCursor(inside ? m_mouseMode : kMouseCursor);
    }
}

void CDlgPanelMyDataViewGraph::OnPlotMouseDown(int button, int, int x, int y)
{
    if (button == CiPlotX::kLeftButton && m_mouseMode == kMousePan && IsInDataArea(QPoint(x, y))) {
        ShowModeCursor(kMousePan);
        m_panning = true;
    }
}

void CDlgPanelMyDataViewGraph::OnPlotMouseUp(int button, int, int x, int y)
{
    // Zooming happens on release, and the release point alone decides: it must lie in the data
    // area and is the point handed to the zoom.
    if (button != CiPlotX::kLeftButton) {
        return;
    }
    if (m_mouseMode == kMousePan) {
        m_panning = false;
    } else if (m_mouseMode == kMouseZoomIn && IsInDataArea(QPoint(x, y))) {
        PlotZoomInAt(m_plot, x, y);
    } else if (m_mouseMode == kMouseZoomOut && IsInDataArea(QPoint(x, y))) {
        PlotZoomOutAt(m_plot, x, y);
    }
}

void CDlgPanelMyDataViewGraph::OnDataCursorMoved()
{
    if (!m_plot->IsDataCursorShown()) {
        return;
    }
    // The cursor follows the dummy channel, so its value is a row number. Only whole values from 0
    // up are passed on: 12.0 asks for row 12, while 12.5, between two rows, and -1 are dropped.
    const double row = m_plot->GetDataCursorValue();
    if (row >= 0 && std::floor(row) == row) {
        const auto n = static_cast<uintptr_t>(row);
        PostRegisteredMessage(Pane(), WindowMessage::SelectListViewRowRequest, n, static_cast<intptr_t>(n));
    }
}

// --- context menu ------------------------------------------------------------------------------------

void CDlgPanelMyDataViewGraph::UpdateContextMenuChecks()
{
    const CGraphProperties* graph = m_settings.GetGraphAt(0);
    auto check = [this](int command, bool on) {
        if (QAction* action = FindControl<QAction>(m_contextMenu, command)) {
            // setChecked raises toggled but not triggered, so bringing the marks up to date runs
            // no command.
            action->setChecked(on);
        }
    };
    // The value grid is read from the plot, not from m_settings: one Y axis with grid lines is
    // enough to set the mark.
    bool anyYGrid = false;
    for (int i = 0; i < m_plot->GetYAxisCount(); ++i) {
        anyYGrid = anyYGrid || m_plot->GetAxisGridLines(CiPlotX::Axis::Y, i);
    }
    check(kCommandDataPoints, graph && graph->dataPoints);
    check(kCommandLegend, graph && graph->legend);
    check(kCommandXGridLines, graph && graph->timeAxisGridLines);
    check(kCommandYGridLines, anyYGrid);
    for (int mode = 0; mode < 4; ++mode) {
        check(kTimeAxisCommands[mode], graph && static_cast<int>(graph->timeAxisScale) == mode);
    }
}

void CDlgPanelMyDataViewGraph::contextMenuEvent(QContextMenuEvent* event)
{
    // The plot's geometry is in this view's coordinates, so the global position is mapped to the
    // view first.
    if (!m_plot || !m_plot->geometry().contains(mapFromGlobal(event->globalPos()))) {
        CTWDialog::contextMenuEvent(event);
        return;
    }
    UpdateContextMenuChecks();
    m_contextMenu->exec(event->globalPos());
}

void CDlgPanelMyDataViewGraph::RunContextCommand(int command)
{
    if (!m_plot) {
        return;
    }
    // trigger() flips the mark as a click would, so the marks must be current first; a stale one
    // would turn the command round and, for instance, switch on a legend already shown.
    UpdateContextMenuChecks();
    if (QAction* action = FindControl<QAction>(m_contextMenu, command)) {
        action->trigger();
    }
}

void CDlgPanelMyDataViewGraph::RunMenuCommand(int command, bool checkedBefore)
{
    CGraphProperties* graph = m_settings.GetGraphAt(0);
    const bool on = !checkedBefore;
    switch (command) {
    case kCommandDataPoints:
        for (int i = 0; i < m_plot->GetChannelCount(); ++i) {
            m_plot->SetChannelMarkersVisible(i, on);
        }
        if (graph) {
            graph->dataPoints = on;
        }
        SaveSettings();
        break;
    case kCommandLegend:
        if (m_plot->GetLegendCount() > 0) {
            m_plot->SetLegendVisible(on);
        }
        if (graph) {
            graph->legend = on;
        }
        SaveSettings();
        break;
    case kCommandXGridLines:
        m_plot->SetAxisGridLines(CiPlotX::Axis::X, 0, on);
        // The axis names are set as a pair, so the remembered Y axis is passed again to stay as it
        // is.
        SetGridAxes(m_plot->GetAxisName(CiPlotX::Axis::X, 0), m_gridYAxis);
        if (graph) {
            graph->timeAxisGridLines = on;
        }
        SaveSettings();
        break;
    case kCommandYGridLines:
        if (graph) {
            // The value grid flag belongs to each channel, unlike the single time grid flag of the
            // graph, so the command writes it to all of them.
            for (auto& channel : graph->channels) {
                channel->valueGridLines = on;
            }
        }
        SaveSettings();
        TieGridToFirstGridChannel();
        break;
    case kCommandFitGraph:
        FitAll();
        break;
    case kCommandFitXAxis:
        for (int i = 0; i < m_plot->GetXAxisCount(); ++i) {
            FitXAxis(i);
        }
        break;
    case kCommandFitYAxis:
        for (int i = 0; i < m_plot->GetYAxisCount(); ++i) {
            FitYAxis(i);
        }
        break;
    default:
        // The time items act as a radio group: choosing the mode already in force arrives with
        // checkedBefore true and does nothing, sparing a rebuild and a save. Qt has cleared its
        // mark by then, and UpdateContextMenuChecks sets it again before the menu is next shown.
        for (int mode = 0; mode < 4; ++mode) {
            if (kTimeAxisCommands[mode] == command && !checkedBefore) {
                SetTimeAxisMode(mode);
            }
        }
        break;
    }
}

void CDlgPanelMyDataViewGraph::SetTimeAxisMode(int mode)
{
    CGraphProperties* graph = m_settings.GetGraphAt(0);
    if (!graph) {
        return;
    }
    // RebuildPlot takes no mode, so the new one has to be in m_settings before it runs. graph
    // points into m_settings and is used again after the rebuild, which must therefore not reload
    // or replace the settings.
    graph->timeAxisScale = static_cast<uint32_t>(mode);
    m_plot->BeginUpdate();
    RebuildPlot();
    m_plot->EndUpdate();
    // Only mode 0 is logarithmic; passing false for the others clears the scale left by an earlier
    // mode 0.
    m_plot->SetAxisLogarithmic(CiPlotX::Axis::X, 0, mode == 0);
    ApplyGraphSettings(*graph);
    SaveSettings();
}

// --- copy, print, settings dialog --------------------------------------------------------------------

void CDlgPanelMyDataViewGraph::SetCopyAvailable(bool available)
{
    if (m_copyAvailable == available) {
        return;
    }
    m_copyAvailable = available;
    if (IMainView* view = GetMainView()) {
        view->EnableCopyCommand(available);
    }
}

void CDlgPanelMyDataViewGraph::Copy()
{
    if (!m_plot) {
        return;
    }
    m_plot->CopyToClipboard();
}

int CDlgPanelMyDataViewGraph::Print()
{
    if (!m_plot) {
        return 1;
    }
    bool failed = false;
    // The box needs both a false result and the failed flag; a false result alone ends quietly.
    // The return is 1 either way.
    if (!m_plot->Print(&failed) && failed) {
        GetPromptSink().ShowBox(this, MessageText(kUnableToPrintGraphText), kMessageBoxIconError);
    }
    return 1;
}

void CDlgPanelMyDataViewGraph::OnGraphSettings()
{
    if (!m_plot) {
        return;
    }
    CDlgPopupDefaultRealTimeGraphParameterSettings dialog(this);
    dialog.SetGraphProperties(m_settings);
    dialog.SetLogGraphMode(true);
    ISettings* settings = GetSettingsInterface();
    const QString siteData = settings ? ToQString(settings->GetSiteDataFolder()) : QString();
    dialog.SetLogName(GraphDialogLogKey(m_logPath, siteData));
    const ShownRanges shown = CaptureShownRanges();
    // The dialog writes the log's graph file itself; the view reads it back.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    LoadGraphSettings();
    if (const CGraphProperties* graph = m_settings.GetGraphAt(0)) {
        ApplyBackground(*graph);
    }
    // RebuildPlot works from the settings just loaded, and ReloadGraph then applies them to the
    // plot. The ranges captured before the dialog opened go back last, so that neither step can
    // overwrite them.
    RebuildPlot();
    ReloadGraph();
    RestoreShownRanges(shown);
}

void CDlgPanelMyDataViewGraph::DestroyPlotControls()
{
    // The session ends: the plot goes first; what is left of the view does nothing more.
    m_toolbar->SetPlot(nullptr);
    // Deleting the plot also takes it off this view's child list, so Qt does not delete it a
    // second time, and drops its signal connections. The null is what the m_plot tests elsewhere
    // look for.
    delete m_plot;
    m_plot = nullptr;
}

void CDlgPanelMyDataViewGraph::resizeEvent(QResizeEvent* event)
{
    CTWDialog::resizeEvent(event);
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, width(), toolbarHeight);
    m_toolbar->raise();
    if (m_plot) {
        // The plot gets the height the tool bar leaves. In a view 20 high with a tool bar of 30
        // that would be -10, and the max makes it 0.
        m_plot->setGeometry(0, toolbarHeight, width(), std::max(0, height() - toolbarHeight));
    }
}
