/*
 * Keeps the measure and the laid-out line of plot texts between replots, so that an unchanged text
 * costs a comparison instead of a new layout. KeptText holds one measure and one layout, each with
 * the inputs it was made from, and makes it again when one of them differs. The legend item and
 * the title ask it for bounds in their size hints; the legend item also draws through it and falls
 * back on painter.drawText where Draw returns false.
 */
#include "controls/PlotTexts.h"

#include <QFontMetrics>
#include <QTextLine>
#include <QTextOption>

#include <cmath>

namespace {

// A text that drawText lays out as one line with nothing changed: no line breaks, tabs or length
// variants, no trailing space whose width the flags would count.
bool IsPlainLine(const QString& text)
{
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return !text.isEmpty() && !text.back().isSpace();
}

} // namespace

QRect KeptText::Bounds(const QFont& font, const QRect& rect, int flags, const QString& text) const
{
    return Measured(font, 0, rect, flags, text);
}

QRect KeptText::Bounds(const QCPPainter& painter, const QRect& rect, int flags, const QString& text) const
{
    return Measured(painter.font(), painter.device() ? painter.device()->logicalDpiY() : 0, rect, flags,
                    text);
}

QRect KeptText::Measured(const QFont& font, int dpi, const QRect& rect, int flags, const QString& text) const
{
    // Font equality compares the attributes, but neither the device resolution nor which
    // attributes were set explicitly, so both are compared apart. Only one record is kept: callers
    // that alternate between two texts or resolutions would measure at every call.
    if (!m_measure || m_measure->rect != rect || m_measure->flags != flags || m_measure->dpi != dpi ||
        m_measure->text != text || !(m_measure->font == font) ||
        m_measure->font.resolveMask() != font.resolveMask()) {
        m_measure = std::make_unique<Measure>(
            Measure{font, rect, flags, text, dpi, QFontMetrics(font).boundingRect(rect, flags, text)});
    }
    return m_measure->bounds;
}

bool KeptText::Draw(QCPPainter& painter, const QPoint& corner, const QString& text)
{
    const QFont& font = painter.font();
    if (painter.modes() & (QCPPainter::pmVectorized | QCPPainter::pmNoCaching) || !painter.device() ||
        painter.layoutDirection() == Qt::RightToLeft || font.underline() || font.strikeOut() ||
        font.overline() || !IsPlainLine(text)) {
        return false;
    }
    const int dpi = painter.device()->logicalDpiY();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    if (!m_layout || m_layoutText != text || m_layoutDpi != dpi || m_layoutDirection != direction ||
        !(m_layoutFont == font) || m_layoutFont.resolveMask() != font.resolveMask()) {
        // As drawText lays out a line: in the painter's direction, left aligned, as wide as it likes, at
        // the top.
        m_layout = std::make_unique<QTextLayout>(text, font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        m_layout->setTextOption(option);
        // Keeps the shaped glyphs in the layout, so later draws need not shape the text again.
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
        QTextLine line = m_layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
        }
        m_layout->endLayout();
        m_layoutText = text;
        m_layoutFont = font;
        m_layoutDpi = dpi;
        m_layoutDirection = direction;
    }
    // The layout stays kept even here, so the next call with the same text is refused without
    // laying it out again.
    if (m_layout->lineCount() != 1) {
        return false;
    }
    // Without a pen nothing is painted, yet the result is true, so the caller does not draw the
    // text either.
    if (painter.pen().style() != Qt::NoPen) {
        m_layout->lineAt(0).draw(&painter, QPointF(corner));
    }
    return true;
}

// QCustomPlot's own drawing of a legend item, but for the name's kept layout.
void KeptTextLegendItem::draw(QCPPainter* painter)
{
    if (!mPlottable) {
        return;
    }
    painter->setFont(getFont());
    painter->setPen(QPen(getTextColor()));
    const QSize iconSize = mParentLegend->iconSize();
    const QRect textRect = m_name.Bounds(*painter, NameRect(), Qt::TextDontClip, mPlottable->name());
    const QRect iconRect(mRect.topLeft(), iconSize);
    const int textHeight = std::max(textRect.height(), iconSize.height());
    // With mRect.x() at 10, an icon 32 wide and a padding of 7, the name starts at x = 49.
    const QRect nameRect(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), mRect.y(),
                         textRect.width(), textHeight);
    if (!m_name.Draw(*painter, nameRect.topLeft(), mPlottable->name())) {
        painter->drawText(nameRect, Qt::TextDontClip, mPlottable->name());
    }
    painter->save();
    painter->setClipRect(iconRect, Qt::IntersectClip);
    m_graph->drawLegendIcon(painter, iconRect);
    painter->restore();
    if (getIconBorderPen().style() != Qt::NoPen) {
        painter->setPen(getIconBorderPen());
        painter->setBrush(Qt::NoBrush);
        // Half the border's width rounded up, plus one: a pen 3 wide gives 3, so the clip reaches
        // 3 beyond the outer rectangle on each side and leaves room for the frame's line.
        const int halfPen = int(std::ceil(painter->pen().widthF() * 0.5)) + 1;
        painter->setClipRect(mOuterRect.adjusted(-halfPen, -halfPen, halfPen, halfPen));
        painter->drawRect(iconRect);
    }
}

QSize KeptTextLegendItem::minimumOuterSizeHint() const
{
    if (!mPlottable) {
        return QSize();
    }
    const QSize iconSize = mParentLegend->iconSize();
    // A record of its own: this call measures with resolution 0, draw with the device's, and one
    // shared record would be made again at every switch.
    const QRect textRect = m_size.Bounds(getFont(), NameRect(), Qt::TextDontClip, mPlottable->name());
    return QSize(iconSize.width() + mParentLegend->iconTextPadding() + textRect.width() + mMargins.left() +
                     mMargins.right(),
                 std::max(textRect.height(), iconSize.height()) + mMargins.top() + mMargins.bottom());
}

QSize KeptTextTitle::minimumOuterSizeHint() const
{
    const QSize text = m_text.Bounds(mFont, QRect(0, 0, 0, 0), Qt::TextDontClip, mText).size();
    return QSize(text.width() + mMargins.left() + mMargins.right(),
                 text.height() + mMargins.top() + mMargins.bottom());
}

QSize KeptTextTitle::maximumOuterSizeHint() const
{
    // The same arguments as in the minimum hint, so one measure serves both; the equal heights
    // leave the title free to grow in width only.
    const QSize text = m_text.Bounds(mFont, QRect(0, 0, 0, 0), Qt::TextDontClip, mText).size();
    return QSize(QWIDGETSIZE_MAX, text.height() + mMargins.top() + mMargins.bottom());
}
