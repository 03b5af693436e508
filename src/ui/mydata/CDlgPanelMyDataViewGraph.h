#pragma once
// The graph view of a downloaded log, under its tool bar: one plot channel and Y axis per plotted
// parameter over one time axis (logarithmic, elapsed, date and time, or time of day), a hidden "Dummy"
// channel of row numbers that the data cursor follows so the list view can select the row under it,
// the title from the log's summary, legend, grid and fills from the log's graph settings
// ("<log>.vml.graph", else the default graph template), four mouse modes, the context menu and the
// graph settings dialog. Every change of the settings is saved at once. User-interface thread only.

#include "controls/CTWDialog.h"
#include "controls/CiPlotX.h"
#include "foundation/CWideString.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "ui/home/ParamChannelMap_s.h"
#include "ui/mydata/MyDataLoadedLog.h"

#include <QCursor>
#include <QPoint>
#include <QString>

#include <vector>

class CDlgPanelMyDataRight;
class CDlgStaticGraphToolbar;
class QKeyEvent;
class QMenu;

class CDlgPanelMyDataViewGraph : public CTWDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 164;
    static constexpr int kPlotControlId = 1454;
    static constexpr int kContextMenuId = 133;
    // The hidden channel of row numbers that the data cursor follows.
    static constexpr char16_t kDummyChannel[] = u"Dummy";
    enum MouseMode : int
    {
        kMouseCursor = 0,
        kMousePan = 1,
        kMouseZoomIn = 2,
        kMouseZoomOut = 3,
    };
    // Context-menu commands.
    enum : int
    {
        kCommandDataPoints = 1076,
        kCommandFitGraph = 1077,
        kCommandFitXAxis = 1078,
        kCommandFitYAxis = 1079,
        kCommandLegend = 1080,
        kCommandLinearElapsed = 1081,
        kCommandLinearTimeOnly = 1082,
        kCommandLinearDateTime = 1083,
        kCommandLogarithmic = 1084,
        kCommandXGridLines = 1085,
        kCommandYGridLines = 1086,
    };

    explicit CDlgPanelMyDataViewGraph(QWidget* parent = nullptr);
    ~CDlgPanelMyDataViewGraph() override;

    // 0x830101f5 for an empty path, 0x830101f6 for a path that names no file; else 0, path kept.
    uint32_t SetLogPath(const QString& path);
    const QString& GetLogPath() const { return m_logPath; }
    // The loaded log that the pane shares with its views.
    void SetLogData(const MyDataLogSnapshot& log);
    const MyDataLogSnapshot& GetLogData() const { return m_log; }

    // Rebuilds the whole plot from the log held; 0.
    uint32_t RefreshGraph();
    // The settings again from the file, then applied to the plot.
    void ReloadGraph();
    void LoadGraphSettings();
    // 1 written to "<log>.graph", 0 without a log path.
    int SaveGraphSettings(CGraphStackProperties settings);
    void BuildParameterList();
    void RebuildPlot();
    void LoadLogIntoPlot(const CGraphProperties& graph);
    void ApplyGraphSettings(const CGraphProperties& graph);
    CWideString ExpandGraphTitleTokens(const CWideString& title) const;

    void SetMouseMode(int mode);
    int GetMouseMode() const { return m_mouseMode; }
    // The keyboard's mouse-mode short-cuts; true when the key was consumed. The tool bar hands its
    // keys here too.
    virtual bool HandleMouseModeKeys(QKeyEvent* event);
    void FitAll();
    void Copy();
    // 1; a failure to print shows its box.
    int Print();
    bool CanCopy() const { return m_copyAvailable; }
    void OnGraphSettings();
    void DestroyPlotControls();
    // The pane's names of the operations above.
    void RedrawGraph() { ReloadGraph(); }
    bool IsCopyAvailable() const { return CanCopy(); }
    void CopyToClipboard() { Copy(); }
    void PrintGraph() { Print(); }

    CiPlotX* Plot() const { return m_plot; }
    CDlgStaticGraphToolbar* Toolbar() const { return m_toolbar; }
    QMenu* ContextMenu() const { return m_contextMenu; }
    const CGraphStackProperties& GraphSettings() const { return m_settings; }
    const std::vector<ParamChannelMap_s>& ChannelMap() const { return m_channelMap; }
    // Runs a context-menu command as the menu does (check marks first, as they are when it opens).
    void RunContextCommand(int command);

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void InitControls();
    void InitPlotLook();
    void BuildContextMenu();
    void RunMenuCommand(int command, bool checkedBefore);
    void UpdateContextMenuChecks();
    void SetUpXAxis(const CGraphProperties& graph);
    void ApplyTitleAndGrid(const CGraphProperties& graph);
    void ApplyBackground(const CGraphProperties& graph);
    void TieGridToFirstGridChannel();
    const CGraphChannelProperties& ChannelSettingsOf(uint16_t parameterId);
    void FitXAxis(int index);
    void FitYAxis(int index);
    void SetTimeAxisMode(int mode);
    void SetCopyAvailable(bool available);
    bool IsInDataArea(QPoint point) const;
    // The log viewer pane this view lies in; null outside one.
    CDlgPanelMyDataRight* Pane() const;
    void ShowModeCursor(int mode);
    void SaveSettings();
    // The three colours of an axis (labels, line, title) from a COLORREF.
    void SetAxisColours(CiPlotX::Axis kind, int index, uint32_t colour);
    void SetXAxisLabels(int index, CiPlotX::LabelKind kind, const QString& pattern);
    // The axes the grid follows, remembered so that either can change alone.
    void SetGridAxes(const QString& xAxisName, const QString& yAxisName);

    // The ranges the user zoomed and panned the axes to, kept over a rebuild of the plot: the time axes
    // while the time scale stays, and each parameter's axis while its own scale settings stay.
    struct AxisRange
    {
        double minimum = 0.0;
        double span = 0.0;
    };
    struct ParameterAxisRange
    {
        uint16_t sensor = 0;
        uint16_t parameterId = 0;
        AxisRange range;
        CGraphChannelProperties scale;
    };
    struct ShownRanges
    {
        uint32_t timeAxisScale = 0;
        std::vector<AxisRange> timeAxes;
        std::vector<ParameterAxisRange> parameterAxes;
    };
    ShownRanges CaptureShownRanges();
    void RestoreShownRanges(const ShownRanges& shown);

    void OnPlotMouseDown(int button, int shift, int x, int y);
    void OnPlotMouseMove(int shift, int x, int y);
    void OnPlotMouseUp(int button, int shift, int x, int y);
    void OnDataCursorMoved();

    MyDataLogSnapshot m_log = std::make_shared<const MyDataLoadedLog>();
    QString m_logPath;
    CDlgStaticGraphToolbar* m_toolbar = nullptr;
    CiPlotX* m_plot = nullptr;
    std::vector<CSensorPortParameter_s> m_parameters;
    std::vector<ParamChannelMap_s> m_channelMap;
    std::vector<int> m_columnMap;
    CGraphChannelProperties m_defaultChannel;
    bool m_panning = false;
    QPoint m_lastMouse{-1, -1};
    int m_mouseMode = kMouseCursor;
    QCursor m_panCursor;
    QCursor m_zoomInCursor;
    QCursor m_zoomOutCursor;
    QMenu* m_contextMenu = nullptr;
    bool m_copyAvailable = false;
    CGraphStackProperties m_settings;
    QString m_gridXAxis = QStringLiteral("<ALL>");
    QString m_gridYAxis = QStringLiteral("<ALL>");
};
