#pragma once
// The strip of tool buttons above the Home graph: the mouse modes (cursor, pan, zoom in, zoom out), fit,
// reset tracking, series selection, print and the graph configuration. It acts on its graph view and
// the view's plot, and shows the view's mode, also when the keyboard chose it.

#include <QPixmap>
#include <QWidget>

#include <array>

class CBitmapButtonEx;
class CDlgMainHomeGraphView;
class CiPlotX;
class ISettings;

class CDlgRealTimeGraphToolBar : public QWidget
{
    Q_OBJECT

public:
    enum ButtonId : int
    {
        kPlay = 1179,
        kCursor = 1194,
        kPan = 1178,
        kZoomIn = 1221,
        kZoomOut = 1222,
        kSeriesSelect = 1200,
        kFit = 1193,
        kPrint = 1187,
        kConfigure = 1140,
    };

    CDlgRealTimeGraphToolBar(CDlgMainHomeGraphView& view, CiPlotX& plot, ISettings& settings,
                             QWidget* parent = nullptr);

    // Exactly the button of the mode shows its "on" image.
    void ShowMouseMode(int mode);
    // Play, Pan, Zi, Zo, SS and Print follow the flag; Cur, Zr and Cfg stay usable.
    void EnableTools(bool enable);
    bool AreToolsEnabled() const { return m_toolsEnabled; }
    // Stores the choice as the setting DisableRealTimeGraphToolBar (its opposite).
    void StoreToolsEnabled(bool enable);
    void ShowSeriesSelect(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    CBitmapButtonEx* AddButton(int id, const int (&normal)[4], const int (&alternate)[4], uint32_t tooltipId);
    CBitmapButtonEx* Button(int id) const;
    void OnModeButton(int mode);
    void OnFit();
    void OnPlay();
    void OnSeriesSelect();
    void OnConfigure();

    CDlgMainHomeGraphView& m_view;
    CiPlotX& m_plot;
    ISettings& m_settings;
    QPixmap m_background;
    bool m_toolsEnabled = true;
    int m_mode = 0;
};
