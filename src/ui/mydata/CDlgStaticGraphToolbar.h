#pragma once
// The strip of image buttons over a log's graph: the four mouse modes of the owner view (cursor, pan,
// zoom in, zoom out), series selection, fit, configure and print. It keeps no settings of its own: the
// mode buttons mirror the view's mode and Series Select its own last click. Key presses never reach its
// buttons; they go to the owner view. User-interface thread only.

#include <QWidget>

#include <array>

class CBitmapButtonEx;
class CDlgPanelMyDataViewGraph;
class CiPlotX;

class CDlgStaticGraphToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 195;
    static constexpr int kBackgroundBitmapId = 254;
    static constexpr int kCursorButtonId = 1194;
    static constexpr int kPanButtonId = 1178;
    static constexpr int kZoomInButtonId = 1221;
    static constexpr int kZoomOutButtonId = 1222;
    static constexpr int kSeriesSelectButtonId = 1200;
    static constexpr int kFitGraphButtonId = 1193;
    static constexpr int kConfigureButtonId = 1140;
    static constexpr int kPrintButtonId = 1187;

    explicit CDlgStaticGraphToolbar(QWidget* parent = nullptr);

    void SetOwnerView(CDlgPanelMyDataViewGraph* view) { m_ownerView = view; }
    void SetPlot(CiPlotX* plot) { m_plot = plot; }
    // Mode 0 cursor, 1 pan, 2 zoom in, 3 zoom out shows that button on and the other three off; any
    // other value changes nothing. Never calls the view back.
    void ShowMode(int mode);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitControls();
    CBitmapButtonEx* AddButton(int controlId, bool flat);
    void OnModeButton(int mode);
    void OnSeriesSelect();
    void OnFitGraph();
    void OnPrint();
    void OnConfigure();

    CBitmapButtonEx* m_seriesSelect = nullptr;
    QPixmap m_background;
    std::array<CBitmapButtonEx*, 4> m_modeButtons{}; // by mouse mode
    CDlgPanelMyDataViewGraph* m_ownerView = nullptr;
    CiPlotX* m_plot = nullptr;
};
