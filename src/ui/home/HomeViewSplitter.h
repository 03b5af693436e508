#pragma once
// The band between the graph view and the list view under it: 6 pixels high, dragged with the mouse
// within 10 pixels of the panel's top and bottom. It lays the two views out from the graph's share of
// the panel's height (70 % at first), which a drag sets.

#include <QObject>
#include <QRect>

class QWidget;

class HomeViewSplitter : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBandHeight = 6;
    static constexpr int kEdgeMargin = 10;
    static constexpr unsigned kTrackingLineColour = 0xC8C8C8; // COLORREF

    // Watches the panel's mouse and paint events.
    HomeViewSplitter(QWidget& panel, QWidget& graph, QWidget& list);

    // While active (the graph view is shown) the band can be grabbed.
    void SetActive(bool active) { m_active = active; }
    void SetDataPanel(bool shown) { m_dataPanel = shown; }
    bool HasDataPanel() const { return m_dataPanel; }
    int GetPercent() const { return m_percent; }
    // The graph at the top, the list under the band (the graph alone without the data panel).
    void LayOut();
    // The band's rectangle in the panel; empty without the data panel.
    QRect Band() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Clamp(int y) const;
    void EndDrag(int y);

    QWidget& m_panel;
    QWidget& m_graph;
    QWidget& m_list;
    QWidget* m_trackingLine;
    int m_percent = 70;
    bool m_dataPanel = true;
    bool m_active = false;
    bool m_dragging = false;
    int m_dragStartY = 0;
};
