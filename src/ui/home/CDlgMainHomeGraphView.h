#pragma once
// The Home panel's real-time graph: the live readings against time, one channel and one Y axis per
// shown parameter, with the tool bar above. Its look is graph 1 of the default graph template, which
// its context menu also edits. A hidden index channel carries the readings' sequence numbers.

#include "foundation/TimeZone.h"
#include "sitedb/CGraphProperties.h"
#include "sitedb/CGraphStackProperties.h"
#include "ui/home/CDlgMainHomeViewBase.h"
#include "ui/home/ParamChannelMap_s.h"

#include <QCursor>
#include <QPoint>

#include <cstdint>
#include <deque>
#include <vector>

class CDlgRealTimeGraphToolBar;
class CiPlotX;
class QKeyEvent;
class QMenu;

class CDlgMainHomeGraphView : public CDlgMainHomeViewBase
{
    Q_OBJECT

public:
    enum MouseMode : int
    {
        kCursorMode = 0,
        kPanMode = 1,
        kZoomInMode = 2,
        kZoomOutMode = 3,
    };
    // Items of the context menu.
    enum MenuItem : int
    {
        kMenuCopy = 1049,
        kMenuDataPanel = 1050,
        kMenuDataPoints = 1051,
        kMenuFitGraph = 1052,
        kMenuLegend = 1053,
        kMenuDateTimeStamp = 1054,
        kMenuElapsed = 1055,
        kMenuTimeOnly = 1057,
        kMenuPause = 1058,
        kMenuPlay = 1059,
        kMenuXGridLines = 1061,
        kMenuYGridLines = 1062,
    };
    static constexpr int kPlotId = 1457;

    CDlgMainHomeGraphView(IHomeViewHost& host, QWidget* parent = nullptr);
    ~CDlgMainHomeGraphView() override;

    // Adds the reading's points: 0 for a reading without records, else 1.
    int ShowReading(CSensorReadingForAnInstance* reading) override;
    // The keyboard modes and the tool bar switch (key presses and releases); true when handled.
    virtual bool HandleKey(QKeyEvent* event);

    // Reloads the settings and rebuilds the channels (a reset of the readings).
    void ResetGraph();
    // Reloads the settings, applies them and moves the points already drawn to their readings' X values.
    void RefreshGraph();
    void CopyGraph();
    // Shows message 915 itself when the printer fails; true otherwise.
    bool PrintGraph();
    void SetMouseMode(int mode);
    int GetMouseMode() const { return m_mouseMode; }

    CiPlotX* Plot() const { return m_plot; }
    CDlgRealTimeGraphToolBar* ToolBar() const { return m_toolBar; }
    // The context menu with the check marks of the settings in force.
    QMenu* ContextMenu();
    void OnContextMenuCommand(int item);
    const CGraphProperties& GraphSettings() const { return m_graph; }
    const std::vector<ParamChannelMap_s>& ChannelMap() const { return m_channelMap; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetUpPlot();
    void LoadSettings();
    void LoadTimeBase();
    void RebuildChannels();
    void ConfigurePlot();
    void ConfigureXAxis();
    void ConfigureChannels();
    double XValueOf(const CSensorReadingForAnInstance& reading) const;
    double XAxisSpan() const;
    void AutoscaleYAxis(int channel, int axis);
    void ReplayCache(int firstVisibleSequence);
    int FirstVisibleSequence() const;
    void SaveSettingsAndRefresh();
    int AddTrackedPoint(int channel, double x, double y, uint32_t sequence);
    void OnPlotMouseMove(int shift, int x, int y);
    void OnPlotMouseDown(int button, int shift, int x, int y);
    void OnPlotMouseUp(int button, int shift, int x, int y);
    void ShowModeCursor(int mode, bool overDataArea);
    void ToggleToolBar();

    CiPlotX* m_plot;
    CDlgRealTimeGraphToolBar* m_toolBar;
    QMenu* m_menu;
    CGraphStackProperties m_graphList;
    CGraphProperties m_graph;
    std::vector<ParamChannelMap_s> m_channelMap;
    // The time base of the X values, read with the settings: a reading never checks the settings file or
    // the zone, and the points of one run stay on one base until the graph is reset or refreshed.
    bool m_useUtc = false;
    LocalTimeConversion m_toDisplay{false};
    // The sequence number of every point of each channel, in point order.
    std::vector<std::deque<uint32_t>> m_pointSequences;
    int m_mouseMode = kCursorMode;
    QPoint m_lastMouse{-1, -1};
    // The mode in force when a key first chose another one; -1 while no key did.
    int m_keyRememberedMode = -1;
    bool m_spaceDown = false;
    bool m_zeroDown = false;
    bool m_f4Down = false;
    QCursor m_panCursor;
    QCursor m_zoomInCursor;
    QCursor m_zoomOutCursor;
};
