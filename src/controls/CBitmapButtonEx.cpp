/*
 * Paints a button in layers: the pixmap of the current look and set, then the caption, then the
 * focus frame. LoadBitmaps fixes the size and SetAlternateImage picks the set, both leaving the
 * drawing to paintEvent. The caption's font and line breaking are worked out again at each paint,
 * from the button's current size. Set 0's normal image decides whether the button is skinned at
 * all.
 */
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
        m_sets[set] = {DeferredBitmap(normalId), DeferredBitmap(hotId), DeferredBitmap(pressedId),
                       DeferredBitmap(disabledId)};
    }
    // The size comes from set 0 whichever set was loaded, so both sets take the same room.
    m_bitmapSize = m_sets[0][kLookNormal].Size();
    setFixedSize(m_dpi.ScaleSize(m_bitmapSize));
    m_alternate = false;
    update();
    return true;
}

void CBitmapButtonEx::SetAlternateImage(bool alternate)
{
    m_alternate = alternate && !m_sets[1][kLookNormal].IsNull();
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

namespace {

// Where the caption is drawn: three pixels in from the left and right edges.
QRect CaptionRoom(const QRect& rect, int inset)
{
    return rect.adjusted(inset, 0, -inset, 0);
}

bool FitsOnOneLine(const QFont& font, const QString& caption, const QRect& room)
{
    return QFontMetrics(font).horizontalAdvance(caption) <= room.width();
}

bool FitsOnTwoLines(const QFont& font, const QString& caption, const QRect& room)
{
    // boundingRect may return more than the room it was given, which is how a long word or too
    // many lines show up. The 2 * lineSpacing limit also refuses a third line on a tall button.
    const QRect needed = QFontMetrics(font).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption);
    return needed.width() <= room.width() && needed.height() <= room.height() &&
           needed.height() <= 2 * QFontMetrics(font).lineSpacing();
}

} // namespace

QFont CBitmapButtonEx::CaptionFont() const
{
    // A longer name (another language) is drawn smaller rather than cut at the image's edges; one still too
    // long at the smallest size breaks into two lines, drawn as large as they fit.
    constexpr double kSmallestPoints = 6.0;
    const QRect room = CaptionRoom(rect(), m_dpi.ScaleX(3));
    QFont font = this->font();
    // A 9-point font tries 8.5, 8.0 and so on, and stops at 6.0. A font sized in pixels reports -1
    // points, so the loop leaves it as it is.
    while (!FitsOnOneLine(font, m_caption, room) && font.pointSizeF() > kSmallestPoints) {
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
    }
    // A caption without a space is not tried on two lines: it keeps the size reached, even if
    // still too wide.
    if (FitsOnOneLine(font, m_caption, room) || !m_caption.contains(QLatin1Char(' '))) {
        return font;
    }
    // Starts again from the full size, since each of two lines is shorter and may allow a larger
    // font.
    font = this->font();
    while (!FitsOnTwoLines(font, m_caption, room) && font.pointSizeF() > kSmallestPoints) {
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
    }
    return font;
}

void CBitmapButtonEx::paintEvent(QPaintEvent* event)
{
    if (m_sets[0][kLookNormal].IsNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QPixmap& bitmap = m_sets[m_alternate ? 1 : 0][CurrentLook()].Pixmap();
    if (!bitmap.isNull()) {
        // A button made wider than its image (a longer name) stretches the image across.
        const QSize imageSize = m_dpi.ScaleSize(m_bitmapSize);
        // A 100-pixel image is drawn 140 wide on a 140-pixel button, but stays 100 wide and is
        // clipped on an 80-pixel one. The height is not stretched.
        painter.drawPixmap(QRect(QPoint(0, 0), QSize(std::max(imageSize.width(), width()), imageSize.height())),
                           bitmap);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(126, 126, 126));
        const QFont font = CaptionFont();
        painter.setFont(font);
        // The same test as in CaptionFont, so the drawing flags match the way the font was chosen.
        const bool oneLine = FitsOnOneLine(font, m_caption, CaptionRoom(rect(), m_dpi.ScaleX(3)));
        painter.drawText(rect(), Qt::AlignCenter | (oneLine ? Qt::TextSingleLine : Qt::TextWordWrap),
                         m_caption);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(m_dpi.ScaleX(2), m_dpi.ScaleY(2), -m_dpi.ScaleX(2), -m_dpi.ScaleY(2));
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
