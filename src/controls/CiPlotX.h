#pragma once
// The plot control of every graph: channels of (x, y) points, X and Y axes, a title, a legend, a data
// view (the plot area with its grid), a data cursor and the mouse tools, drawn by QCustomPlot. Callers
// reach everything by index: an index handed out by an Add operation stays valid until the next removal
// of its kind. X values are day numbers (OLE dates) while X axis 0 shows date and time labels, seconds
// otherwise. Changes between BeginUpdate and EndUpdate are drawn in one replot on the next pass of the
// event loop; outside a batch every change queues that replot itself. User-interface thread only.
//
// What the numbered properties of the plot control, as stored graph settings name them, are here:
//   plot     56/55 SetTitleText/SetTitleVisible, 43 SetBackgroundColor, 59 SetTextColor (title and
//            legend), 141..144 SetBackgroundGradient*, 57 and 68: no effect
//   channel  1 name, 3 title (the legend text), 21 SetChannelYAxisName, 4 colour, 10 markers,
//            2 SetChannelVisible, 5 SetChannelInLegend, 6 SetChannelPointLimit, 34 AddPoint,
//            29 GetPointCount, 30 SetPointX, 58/59 GetChannelDataMin/Max,
//            84 GetFirstVisiblePoint (the first point at or right of the X axis minimum);
//            7, 65, 96 and 106: no effect
//   axis     1 name, 11 title, 2 shown, 5 minimum, 6 span, 24/25 label kind and format, 20/21 label
//            style and decimals, 27 tick-label colour, 43 line colour, 44 title colour, 67 grid lines,
//            62 ZoomAxisToData; 51: no effect; 30 (tracking) is IsXAxisTracking for X axes
//   legend   2 shown, 23 text colour; 29: no effect
//   view     6/7 SetGridAxisNames, 9/35/39 SetGridColor, 20 SetPlotAreaTransparent, 21 SetPlotAreaColor;
//            8, 14, 16, 22, 48: no effect
//   cursor   1 SetDataCursorChannelName
//   tools    the mouse tools of the tool bar (SetToolMode, FitGraph, ZoomInAt, ZoomOutAt,
//            ToggleSeriesSelect); the control draws no tool bar of its own (2 is SetToolBarVisible)
// Events: 3/5 MouseDown/MouseUp, 4 MouseMove, 54/55 SeriesSelected/SeriesDeselected.
// The log graph's further operations: channel 55/56 GetChannelDataMinX/MaxX, axis 29 SetAxisLogarithmic,
// 38/39 ValueToPixel/PixelToValue, cursor 4 SetDataCursorColor, 22 IsDataCursorShown, 28
// GetDataCursorValue; events 6 DataCursorMoved, 11 the X-axis tick-label handler. A y value that is NaN
// is a gap in its channel's trace: drawn as none and left out of the extremes.

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QCPAxis;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemTracer;
class QCPLayoutGrid;
class QCPTextElement;
class QCustomPlot;

class CiPlotX : public QWidget
{
    Q_OBJECT

public:
    // Mouse buttons and shift states of the mouse events.
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;
    static constexpr int kMiddleButton = 4;
    static constexpr int kShiftKey = 1;
    static constexpr int kControlKey = 2;
    static constexpr int kAltKey = 4;

    enum class LabelKind
    {
        Numbers = 0,
        DateTime = 3,
    };
    enum class ToolMode
    {
        Cursor = 0,
        Pan = 1,
        ZoomIn = 2,
        ZoomOut = 3,
    };
    enum class GradientDirection
    {
        TopBottom = 0,
        BottomTop = 1,
        LeftRight = 2,
        RightLeft = 3,
    };

    explicit CiPlotX(QWidget* parent = nullptr);
    ~CiPlotX() override;
    CiPlotX(const CiPlotX&) = delete;
    CiPlotX& operator=(const CiPlotX&) = delete;

    // The drawing component itself, for pictures and measurements.
    QCustomPlot* CustomPlot() const { return m_plot; }

    // ---- Plot ----------------------------------------------------------------------------------------
    void BeginUpdate();
    void EndUpdate();
    void SetTitleText(const QString& text);
    QString GetTitleText() const;
    void SetTitleVisible(bool visible);
    bool IsTitleVisible() const;
    // The solid background, used while the gradient is off.
    void SetBackgroundColor(const QColor& color);
    void SetBackgroundGradient(bool on);
    void SetBackgroundGradientDirection(GradientDirection direction);
    void SetBackgroundGradientColors(const QColor& start, const QColor& end);
    // The colour of the title and the legend texts.
    void SetTextColor(const QColor& color);
    // The face of every font of the plot: title, axis titles and tick labels, legend.
    void SetFontFamily(const QString& family);
    QString GetFontFamily() const { return m_fontFamily; }

    // ---- Channels --------------------------------------------------------------------------------------
    int GetChannelCount() const { return int(m_channels.size()); }
    // A new channel, drawn, in the legend, on no Y axis until SetChannelYAxisName binds one. Returns its index.
    int AddChannel();
    void RemoveAllChannels();
    void SetChannelName(int channel, const QString& name);
    QString GetChannelName(int channel) const;
    // The channel's text in the legend.
    void SetChannelTitle(int channel, const QString& title);
    // Binds the channel to the Y axis of that name (none: the channel has no Y axis and is not drawn).
    void SetChannelYAxisName(int channel, const QString& axisName);
    void SetChannelColor(int channel, const QColor& color);
    void SetChannelMarkersVisible(int channel, bool visible);
    void SetChannelVisible(int channel, bool visible);
    bool IsChannelVisible(int channel) const;
    void SetChannelInLegend(int channel, bool inLegend);
    bool IsChannelInLegend(int channel) const;
    // Keeps at most that many points (0: no limit); the oldest go first.
    void SetChannelPointLimit(int channel, int limit);
    // Appends a point; returns its index (-1 for an unknown channel).
    int AddPoint(int channel, double x, double y);
    int GetPointCount(int channel) const;
    double GetPointX(int channel, int point) const;
    double GetPointY(int channel, int point) const;
    void SetPointX(int channel, int point, double x);
    // The extremes of the y values the channel holds now (0 without points).
    double GetChannelDataMin(int channel) const;
    double GetChannelDataMax(int channel) const;
    // The first point at or right of the X axis minimum; 0 without X axis or points.
    int GetFirstVisiblePoint(int channel) const;

    // ---- X and Y axes ------------------------------------------------------------------------------------
    int GetXAxisCount() const { return int(m_xAxes.size()); }
    int GetYAxisCount() const { return int(m_yAxes.size()); }
    // A new X axis at the bottom (the first one carries every channel) or Y axis at the left; returns its
    // index. A new axis is shown, numbered, from 0 to 10.
    int AddXAxis();
    int AddYAxis();
    void RemoveAllXAxes();
    // Channels on a removed Y axis stay and are drawn again once bound to a new one.
    void RemoveAllYAxes();

    enum class Axis
    {
        X,
        Y,
    };
    void SetAxisName(Axis kind, int index, const QString& name);
    QString GetAxisName(Axis kind, int index) const;
    void SetAxisTitle(Axis kind, int index, const QString& title);
    QString GetAxisTitle(Axis kind, int index) const;
    void SetAxisVisible(Axis kind, int index, bool visible);
    bool IsAxisVisible(Axis kind, int index) const;
    // Minimum and span in the axis's units: days on a date and time X axis, else as plotted.
    void SetAxisMin(Axis kind, int index, double minimum);
    double GetAxisMin(Axis kind, int index) const;
    void SetAxisSpan(Axis kind, int index, double span);
    double GetAxisSpan(Axis kind, int index) const;
    // Date and time labels take a format of the control's notation ("hh:mm:ss", "MM/DD/YYYY", "AM/PM",
    // "zzz"; CR LF breaks the line) and show the values as they are (no time-zone shift).
    void SetAxisLabelKind(Axis kind, int index, LabelKind labelKind);
    LabelKind GetAxisLabelKind(Axis kind, int index) const;
    void SetAxisLabelFormat(Axis kind, int index, const QString& format);
    // Style 1: a fixed number of decimals; 0: as short as the value allows.
    void SetAxisLabelStyle(Axis kind, int index, int style, int decimals);
    // The tick label the axis draws for a value in its units.
    QString GetAxisTickLabel(Axis kind, int index, double value) const;
    void SetAxisLabelColor(Axis kind, int index, const QColor& color);
    void SetAxisLineColor(Axis kind, int index, const QColor& color);
    void SetAxisTitleColor(Axis kind, int index, const QColor& color);
    void SetAxisGridLines(Axis kind, int index, bool on);
    bool GetAxisGridLines(Axis kind, int index) const;
    // Fits the axis to the data of its channels (X axes: every channel); a flat range spans 1.
    void ZoomAxisToData(Axis kind, int index);
    // True while the X axis follows the newest point (keeping its span); panning and zooming stop it,
    // FitGraph resumes it.
    bool IsXAxisTracking(int index) const;

    // ---- Legend, data view, data cursor -----------------------------------------------------------------
    int GetLegendCount() const { return 1; }
    void SetLegendVisible(bool visible);
    bool IsLegendVisible() const;
    void SetLegendTextColor(const QColor& color);
    void SetPlotAreaTransparent(bool transparent);
    void SetPlotAreaColor(const QColor& color);
    // The grid follows the axes of these names ("<ALL>": every axis whose grid lines are on).
    void SetGridAxisNames(const QString& xAxisName, const QString& yAxisName);
    void SetGridColor(const QColor& color);
    // The data cursor marks the point of the named channel nearest to the last mouse position.
    void SetDataCursorChannelName(const QString& name);
    QString GetDataCursorChannelName() const { return m_cursorChannelName; }

    // ---- Mouse tools (the tool bar) --------------------------------------------------------------------
    void SetToolBarVisible(bool visible) { m_toolBarVisible = visible; }
    bool IsToolBarVisible() const { return m_toolBarVisible; }
    void SetToolMode(ToolMode mode);
    ToolMode GetToolMode() const { return m_toolMode; }
    // Every axis fitted to its data, X tracking resumed, series selection ended.
    void FitGraph();
    // Halves or doubles the range of X axis 0 and every Y axis about the pixel point.
    void ZoomInAt(int x, int y);
    void ZoomOutAt(int x, int y);
    // Series selection on and off: a click on a drawn channel selects it (SeriesSelected).
    void ToggleSeriesSelect();
    bool IsSeriesSelectOn() const { return m_seriesSelect; }
    // True when the widget point lies inside the data area of X axis 0 and Y axis 0.
    bool IsPointInDataArea(int x, int y) const;

    // ---- Output -------------------------------------------------------------------------------------------
    // Asks for the printer through the prompt seam and prints the graph on one page. False on Cancel or
    // when the printer cannot be drawn on (printerFailed then true).
    bool Print(bool* printerFailed = nullptr);
    // The graph as a picture on the clipboard.
    void CopyToClipboard();

    // ---- Log graphs ----------------------------------------------------------------------------------
    // The extremes of the channel's x values, in the caller's units (0 without points).
    double GetChannelDataMinX(int channel) const;
    double GetChannelDataMaxX(int channel) const;
    void SetAxisLogarithmic(Axis kind, int index, bool logarithmic);
    bool IsAxisLogarithmic(Axis kind, int index) const;
    // Between a value of the axis (in its units) and a widget pixel along it.
    double ValueToPixel(Axis kind, int index, double value) const;
    double PixelToValue(Axis kind, int index, double pixel) const;
    void SetDataCursorColor(const QColor& color);
    // Shown while the mouse is in the data area in cursor mode, on the point of the followed channel
    // nearest to it; on a channel that is not drawn the cursor is a vertical line.
    bool IsDataCursorShown() const { return m_cursorShown; }
    // The followed channel's y value at the cursor; 0 while it is not shown.
    double GetDataCursorValue() const;
    // Changes the tick labels of every X axis: called with the axis index, the value and the label the
    // axis would draw, which it may replace. An empty handler keeps the axes' own labels.
    using TickLabelHandler = std::function<void(int axis, double value, QString& label)>;
    void SetXAxisTickLabelHandler(TickLabelHandler handler);

signals:
    // The data cursor moved to another point (cursor 0).
    void DataCursorMoved(int cursor);
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void SeriesSelected(int channel);
    void SeriesDeselected(int channel);

private:
    struct Channel;
    struct AxisState;

    Channel* FindChannel(int channel) const;
    AxisState* FindAxis(Axis kind, int index) const;
    AxisState* FindYAxisByName(const QString& name) const;
    double ToKey(double x) const;
    double FromKey(double key) const;
    bool XAxisShowsDates() const;
    void BindChannelToAxes(Channel& channel);
    void ApplyGrid();
    void ApplyBackground();
    void ApplyFonts();
    void Changed();
    void SyncChannelData();
    // Tells the X axes' tickers how much room their labels have, from the last layout.
    void MeasureTickRoom();
    // After the replot's layout: the ticks of an X axis whose length changed since the last layout (a
    // resize) are made again for the length it has now.
    void FitTicksToLayout();
    void StopTracking();
    void TrackNewestPoint(double key);
    void ZoomAbout(int x, int y, double factor);
    void OnMousePress(class QMouseEvent* event);
    void OnMouseRelease(class QMouseEvent* event);
    void OnMouseMove(class QMouseEvent* event);
    void OnSelectionChanged();
    void MoveDataCursor();
    void ApplyTicker(AxisState& state);

    QCustomPlot* m_plot = nullptr;
    QCPTextElement* m_title = nullptr;
    // The data area with the legend's column beside it.
    QCPLayoutGrid* m_body = nullptr;
    QCPLayoutGrid* m_legendColumn = nullptr;
    QCPItemTracer* m_cursor = nullptr;
    // The graph of the channel the data cursor follows (none: no channel of that name).
    QCPGraph* m_cursorGraph = nullptr;
    // The left axis of channels bound to no Y axis: never shown.
    QCPAxis* m_unboundAxis = nullptr;
    std::vector<std::unique_ptr<Channel>> m_channels;
    std::vector<std::unique_ptr<AxisState>> m_xAxes;
    std::vector<std::unique_ptr<AxisState>> m_yAxes;
    int m_batchDepth = 0;
    QColor m_backgroundColor = Qt::white;
    bool m_gradient = false;
    GradientDirection m_gradientDirection = GradientDirection::TopBottom;
    QColor m_gradientStart = Qt::white;
    QColor m_gradientEnd = Qt::white;
    QString m_fontFamily;
    bool m_plotAreaTransparent = false;
    QColor m_plotAreaColor = Qt::white;
    QString m_gridXAxisName = QStringLiteral("<ALL>");
    QString m_gridYAxisName = QStringLiteral("<ALL>");
    QColor m_gridColor = QColor(200, 200, 200);
    QString m_cursorChannelName;
    bool m_toolBarVisible = true;
    ToolMode m_toolMode = ToolMode::Cursor;
    bool m_seriesSelect = false;
    bool m_tracking = true;
    int m_selectedChannel = -1;
    QPoint m_lastMouse;
    QCPItemStraightLine* m_cursorLine = nullptr;
    bool m_cursorShown = false;
    double m_cursorKey = 0.0;
    TickLabelHandler m_xTickLabels;
};
