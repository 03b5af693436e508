/*
 * Draws a level as a row of equal segments, filled from the right. The setters store their values
 * and ask for a repaint; the segment size is worked out again only when the count or the widget's
 * size changes. Painting lays down the background pattern first and then the segments, so the
 * pattern shows in the gaps.
 */
#include "controls/CStaticProgressBarEx.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CStaticProgressBarEx::CStaticProgressBarEx(QWidget* parent) : QWidget(parent)
{
    RecalcLayout();
}

void CStaticProgressBarEx::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    update();
}

void CStaticProgressBarEx::SetPos(int position)
{
    m_position = position;
    update();
}

void CStaticProgressBarEx::SetColors(const QColor& unfilled, const QColor& filled)
{
    m_unfilled = unfilled;
    m_filled = filled;
    update();
}

void CStaticProgressBarEx::SetSegmentCount(int count)
{
    // At least one segment is kept, because RecalcLayout divides by the count.
    m_segments = std::max(1, count);
    RecalcLayout();
    update();
}

void CStaticProgressBarEx::SetBackgroundBitmap(const QPixmap& pattern)
{
    m_background = pattern;
    update();
}

void CStaticProgressBarEx::SetToolTipText(const QString& text, bool activate)
{
    // Empty text leaves the present tip alone; to remove a tip, pass some text with activate
    // false.
    if (!text.isEmpty()) {
        setToolTip(activate ? text : QString());
    }
}

void CStaticProgressBarEx::RecalcLayout()
{
    if (m_barRect.isEmpty()) {
        m_barRect = rect();
    }
    // Each segment, the last included, is followed by a gap: a width of 104 with ten segments and
    // a gap of 1 gives (104 - 10) / 10 = 9.4.
    m_segmentWidth = double(m_barRect.width() - m_gap * m_segments) / m_segments;
    m_segmentHeight = m_barRect.height();
}

int CStaticProgressBarEx::FilledSegments(int position, int minimum, int maximum, int segments)
{
    // This also keeps the division below from having a zero divisor.
    if (maximum <= minimum) {
        return 0;
    }
    const int clamped = std::clamp(position, minimum, maximum);
    const double share = double(clamped - minimum) / double(maximum - minimum);
    // Adding 0.5 rounds to the nearest segment: of ten segments over 0 to 100, position 44 gives
    // int(4.9) = 4 and position 46 gives int(5.1) = 5.
    return int(share * segments + 0.5);
}

void CStaticProgressBarEx::FillBar(QPainter& painter, const QRect& rect)
{
    if (!m_background.isNull()) {
        painter.fillRect(rect, QBrush(m_background));
    }
}

void CStaticProgressBarEx::DrawFrame(QPainter& painter, const QRect& rect, const QColor& color)
{
    painter.fillRect(rect, color);
}

void CStaticProgressBarEx::DrawSegments(QPainter& painter)
{
    const int filled = FilledSegments(m_position, m_minimum, m_maximum, m_segments);
    double left = 0.0;
    // The left edge is summed unrounded and cut to whole pixels only for drawing, so rounding
    // errors do not pile up. At a segment width of 9.4 and a gap of 1, the first three segments
    // span 0 to 9, 10 to 19 and 20 to 30.
    for (int i = 0; i < m_segments; ++i) {
        const int x0 = int(std::trunc(left));
        const int x1 = int(std::trunc(left + m_segmentWidth));
        const QRect segment(x0, 0, x1 - x0, int(std::trunc(m_segmentHeight)));
        DrawFrame(painter, segment, i < m_segments - filled ? m_unfilled : m_filled);
        left += m_gap + m_segmentWidth;
    }
}

void CStaticProgressBarEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FillBar(painter, m_barRect);
    DrawSegments(painter);
}

void CStaticProgressBarEx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Set here because RecalcLayout takes the widget's rectangle only while the stored one is
    // empty.
    m_barRect = rect();
    // The dashboard's bars keep their size; a resized bar spreads its segments anew.
    RecalcLayout();
}
