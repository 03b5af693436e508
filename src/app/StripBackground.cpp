/*
 * Draws a strip's bitmap and keeps Enter and Escape from its widgets. The bitmap is loaded once,
 * at construction, and scaled at each paint; the filter sees events before the widgets do and ends
 * those key presses.
 */
#include "app/StripBackground.h"

#include "controls/BitmapResources.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

StripBackground::StripBackground(int bitmapId) : m_bitmap(LoadBitmapResource(bitmapId)) {}

int StripBackground::Height() const
{
    return m_dpi.ScaleY(m_bitmap.height());
}

void StripBackground::Paint(QPainter& painter, int width, int height) const
{
    if (!m_bitmap.isNull()) {
        painter.drawPixmap(QRect(0, 0, width, height > 0 ? height : Height()), m_bitmap, m_bitmap.rect());
    }
}

void StripKeyFilter::InstallOn(QWidget* strip)
{
    // The strip is the filter's parent and so deletes it. findChildren below is recursive, so
    // grandchildren get the filter too.
    auto* filter = new StripKeyFilter(strip);
    strip->installEventFilter(filter);
    for (QWidget* child : strip->findChildren<QWidget*>()) {
        child->installEventFilter(filter);
    }
}

bool StripKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
