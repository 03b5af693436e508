#include "controls/CBitmapButtonEx.h"

#include "controls/BitmapResources.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

CBitmapButtonEx::CBitmapButtonEx(QWidget* parent) : CHoverButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

bool CBitmapButtonEx::LoadBitmaps(int normalId, int hotId, int pressedId, int disabledId, int set)
{
    if (set == 0 || set == 1) {
        m_sets[set] = {LoadBitmapResource(normalId), LoadBitmapResource(hotId), LoadBitmapResource(pressedId),
                       LoadBitmapResource(disabledId)};
    }
    m_bitmapSize = m_sets[0][kLookNormal].size();
    setFixedSize(m_dpi.ScaleSize(m_bitmapSize));
    m_alternate = false;
    update();
    return true;
}

void CBitmapButtonEx::SetAlternateImage(bool alternate)
{
    m_alternate = alternate && !m_sets[1][kLookNormal].isNull();
    update();
}

void CBitmapButtonEx::SetToolTipText(const QString& text, bool activate)
{
    if (text.isEmpty()) {
        return;
    }
    m_toolTip = text;
    setToolTip(activate ? m_toolTip : QString());
}

void CBitmapButtonEx::SetCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

QFont CBitmapButtonEx::CaptionFont() const
{
    // A longer name (another language) is drawn smaller rather than cut at the image's edges.
    constexpr double kSmallestPoints = 6.0;
    QFont font = this->font();
    const int room = width() - 2 * m_dpi.ScaleX(3);
    while (QFontMetrics(font).horizontalAdvance(m_caption) > room && font.pointSizeF() > kSmallestPoints) {
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
    }
    return font;
}

void CBitmapButtonEx::paintEvent(QPaintEvent* event)
{
    if (m_sets[0][kLookNormal].isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QPixmap& bitmap = m_sets[m_alternate ? 1 : 0][CurrentLook()];
    if (!bitmap.isNull()) {
        painter.drawPixmap(QRect(QPoint(0, 0), m_dpi.ScaleSize(m_bitmapSize)), bitmap);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(126, 126, 126));
        painter.setFont(CaptionFont());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(m_dpi.ScaleX(2), m_dpi.ScaleY(2), -m_dpi.ScaleX(2), -m_dpi.ScaleY(2));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
