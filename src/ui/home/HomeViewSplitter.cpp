/*
 * Divides a panel between a graph above and a list below, with a draggable band between them. It
 * has no widget for the band: an event filter on the panel paints it and handles the mouse there.
 * During a drag only a thin line moves; the two views are resized on release, when the new share
 * is stored as a percentage. LayOut applies that percentage to the panel's current size.
 */
#include "ui/home/HomeViewSplitter.h"

#include "controls/ColorRef.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

HomeViewSplitter::HomeViewSplitter(QWidget& panel, QWidget& graph, QWidget& list)
    : QObject(&panel), m_panel(panel), m_graph(graph), m_list(list), m_trackingLine(new QWidget(&panel))
{
    // A plain child widget does not paint its palette's window colour unless this is set.
    m_trackingLine->setAutoFillBackground(true);
    QPalette palette = m_trackingLine->palette();
    palette.setColor(QPalette::Window, ColorRefToQColor(kTrackingLineColour));
    m_trackingLine->setPalette(palette);
    m_trackingLine->hide();
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // on hovering over the band.
    panel.setMouseTracking(true);
    panel.installEventFilter(this);
}

void HomeViewSplitter::LayOut()
{
    const QRect client = m_panel.rect();
    if (!m_dataPanel) {
        m_graph.setGeometry(client);
        m_list.hide();
        return;
    }
    // Multiplied before dividing to keep the integer precision: 60 percent of 505 gives 303.
    const int graphHeight = client.height() * m_percent / 100;
    m_graph.setGeometry(0, 0, client.width(), graphHeight);
    const int listTop = graphHeight + kBandHeight;
    // In a low panel the list shrinks to height 0 instead of getting a negative one.
    m_list.setGeometry(0, listTop, client.width(), std::max(0, client.height() - listTop));
    m_list.show();
}

QRect HomeViewSplitter::Band() const
{
    if (!m_dataPanel) {
        return {};
    }
    // QRect::bottom() is the last row inside the rectangle: a graph of height 300 ends at 299, so
    // the band starts at 300.
    return QRect(0, m_graph.geometry().bottom() + 1, m_panel.width(), kBandHeight);
}

int HomeViewSplitter::Clamp(int y) const
{
    // std::clamp needs its upper bound not to be below the lower one; in a panel too low for both
    // margins the result is kEdgeMargin.
    return std::clamp(y, kEdgeMargin, std::max(kEdgeMargin, m_panel.height() - kEdgeMargin));
}

void HomeViewSplitter::EndDrag(int y)
{
    m_dragging = false;
    m_trackingLine->hide();
    m_panel.unsetCursor();
    // A click without vertical movement leaves the layout alone, and the height test protects the
    // division below.
    if (y == m_dragStartY || m_panel.height() <= 0) {
        return;
    }
    y = Clamp(y);
    m_graph.setGeometry(0, 0, m_panel.width(), y);
    m_list.setGeometry(0, y + kBandHeight, m_panel.width(), std::max(0, m_panel.height() - y - kBandHeight));
    // Rounded down: 203 of 500 is stored as 40, so the next LayOut puts the border at 200.
    m_percent = y * 100 / m_panel.height();
    // The band is drawn on the panel itself, which must repaint to show it in its new place.
    m_panel.update();
}

bool HomeViewSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_panel || !m_active) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Paint: {
        const QRect band = Band();
        if (!band.isEmpty()) {
            // The painter ends with this block, before the panel's own paint handler runs, since
            // the filter returns false.
            QPainter painter(&m_panel);
            QStyleOptionButton option;
            option.initFrom(&m_panel);
            option.rect = band;
            m_panel.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &m_panel);
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int y = mouse->position().toPoint().y();
        if (mouse->button() == Qt::LeftButton && Band().contains(mouse->position().toPoint())) {
            m_dragging = true;
            m_dragStartY = y;
            m_panel.setCursor(Qt::SizeVerCursor);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        if (m_dragging) {
            // Two rows around the border: at 200 the line covers rows 199 and 200.
            m_trackingLine->setGeometry(0, Clamp(at.y()) - 1, m_panel.width(), 2);
            m_trackingLine->show();
            // Lifts the line above the graph and the list, which are resized only at the end of
            // the drag.
            m_trackingLine->raise();
            return true;
        }
        if (Band().contains(at)) {
            m_panel.setCursor(Qt::SizeVerCursor);
        } else {
            m_panel.unsetCursor();
        }
        // Passed on, so the panel still sees ordinary moves; those of a drag are consumed above.
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging && mouse->button() == Qt::LeftButton) {
            EndDrag(mouse->position().toPoint().y());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
