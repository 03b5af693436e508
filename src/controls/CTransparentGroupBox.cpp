/*
 * Draws the box by hand instead of leaving it to the style: the frame is one path that starts and
 * ends at the caption, and paintEvent strokes it twice, the second time a pixel lower and further
 * in, so that two colours make the edge. The setters store a font trait or the look and ask for a
 * repaint. The mouse handlers swallow their events.
 */
#include "controls/CTransparentGroupBox.h"

#include "controls/CLabel.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kCaptionIndent = 10;

// One frame path from the caption's left end around the box to its right end.
void DrawFramePath(QPainter& painter, const QRect& frame, int lineY, int captionLeft, int captionRight)
{
    // QRect's right and bottom are the last pixel inside (a width of 200 gives right 199), so the
    // lines stay within the widget.
    const int left = frame.left();
    const int right = frame.right();
    const int bottom = frame.bottom();
    painter.drawLine(captionLeft, lineY, left, lineY);
    painter.drawLine(left, lineY, left, bottom);
    painter.drawLine(left, bottom, right, bottom);
    painter.drawLine(right, bottom, right, lineY);
    painter.drawLine(right, lineY, captionRight, lineY);
}

} // namespace

// The caption font is a copy taken here. Bold or italic set on it does not spread to the child
// widgets, as a change of the widget's own font would.
CTransparentGroupBox::CTransparentGroupBox(QWidget* parent) : QGroupBox(parent), m_captionFont(font()) {}

void CTransparentGroupBox::SetFontBold(bool bold)
{
    m_captionFont.setWeight(bold ? QFont::Bold : QFont::Normal);
    CLabel::RedrawWithParent(this);
}

void CTransparentGroupBox::SetFontItalic(bool italic)
{
    m_captionFont.setItalic(italic);
    CLabel::RedrawWithParent(this);
}

void CTransparentGroupBox::SetFlatLook(bool flat)
{
    m_flatLook = flat;
    update();
}

void CTransparentGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_captionFont);
    // The blanks are measured with the title and so become the gap between the text and the line
    // ends.
    const QString caption = QStringLiteral(" %1 ").arg(title());
    const QFontMetrics metrics(m_captionFont);
    const QSize captionSize(metrics.horizontalAdvance(caption), metrics.height());
    const QRect frame = rect();
    const int lineY = frame.top() + captionSize.height() / 2;
    int captionLeft = frame.left() + kCaptionIndent;
    if (alignment() & Qt::AlignRight) {
        // With a width of 200 and a caption of 60 this gives 199 + 1 - 10 - 60 = 130, so the
        // caption ends 10 pixels short of the right edge.
        captionLeft = frame.right() + 1 - kCaptionIndent - captionSize.width();
    } else if (alignment() & Qt::AlignHCenter) {
        captionLeft = frame.left() + (frame.width() - captionSize.width()) / 2;
    }
    const int captionRight = captionLeft + captionSize.width();
    const QPalette& colors = palette();
    if (m_flatLook) {
        painter.setPen(QColor(0, 0, 0));
        DrawFramePath(painter, frame, lineY, captionLeft, captionRight);
        painter.setPen(colors.color(QPalette::Light));
        DrawFramePath(painter, frame.adjusted(1, 1, -1, -1), lineY + 1, captionLeft, captionRight);
    } else {
        painter.setPen(colors.color(QPalette::Dark));
        // The dark path gives up the last column and row, which the light path, shifted by one
        // pixel, then takes.
        DrawFramePath(painter, frame.adjusted(0, 0, -1, -1), lineY, captionLeft, captionRight);
        painter.setPen(colors.color(QPalette::Light));
        DrawFramePath(painter, frame.adjusted(1, 1, 0, 0), lineY + 1, captionLeft, captionRight);
    }
    painter.setPen(colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(
        QRect(captionLeft, lineY - captionSize.height() / 2, captionSize.width(), captionSize.height()),
        Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, caption);
}

void CTransparentGroupBox::mousePressEvent(QMouseEvent* event)
{
    // An accepted event is not passed on to the parent widget.
    event->accept();
}

void CTransparentGroupBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CTransparentGroupBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
