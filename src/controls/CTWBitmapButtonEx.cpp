/*
 * Paints a button from a bitmap, font and caption colour that are all picked by one look, worked
 * out afresh for each paint. The setters fill arrays indexed by that look and raise a flag; until
 * a flag is raised, painting falls back to the button's own font or palette colour. Without
 * bitmaps nothing is painted, not even the caption.
 */
#include "controls/CTWBitmapButtonEx.h"

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

CTWBitmapButtonEx::CTWBitmapButtonEx(QWidget* parent) : CHoverButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

bool CTWBitmapButtonEx::LoadBitmaps(int normalId, int hotId, int pressedId, int disabledId)
{
    // The order must match the Look values, which index this array and those of the colours and
    // fonts.
    m_bitmaps = {DeferredBitmap(normalId), DeferredBitmap(hotId), DeferredBitmap(pressedId),
                 DeferredBitmap(disabledId)};
    const int dpi = int(std::lround(ScreenLogicalDpi().width()));
    const QSize bitmap = m_bitmaps[kLookNormal].Size();
    // At 144 dpi a bitmap 100 pixels wide gives a button of 144 * 100 / 96 = 150 pixels.
    setFixedSize(MulDiv(dpi, bitmap.width(), 96), MulDiv(dpi, bitmap.height(), 96));
    m_bitmapsLoaded = true;
    update();
    return true;
}

bool CTWBitmapButtonEx::SetTextColors(const QColor& normal, const QColor& hot, const QColor& pressed,
                                      const QColor& disabled)
{
    m_colors = {normal, hot, pressed, disabled};
    m_coloredCaption = true;
    update();
    return true;
}

bool CTWBitmapButtonEx::SetFonts(const QFont& normal, const QFont& hot, const QFont& pressed,
                                 const QFont& disabled)
{
    m_fonts = {normal, hot, pressed, disabled};
    m_stateFonts = true;
    update();
    return true;
}

bool CTWBitmapButtonEx::SetStateFonts(bool bold)
{
    // Without state fonts, all four start as copies of the button's own font. SetFonts then raises
    // the flag, so later changes to the button's own font no longer reach the caption.
    std::array<QFont, 4> fonts =
        m_stateFonts ? m_fonts : std::array<QFont, 4>{font(), font(), font(), font()};
    for (QFont& stateFont : fonts) {
        stateFont.setWeight(bold ? QFont::Bold : QFont::Normal);
    }
    return SetFonts(fonts[kLookNormal], fonts[kLookHot], fonts[kLookPressed], fonts[kLookDisabled]);
}

void CTWBitmapButtonEx::ShowPressed()
{
    // Only the look and the cursor change; the button stays enabled until someone disables it.
    m_latched = true;
    setCursor(Qt::ArrowCursor);
    update();
}

void CTWBitmapButtonEx::ShowReleased()
{
    m_latched = false;
    setCursor(Qt::PointingHandCursor);
    update();
}

void CTWBitmapButtonEx::SetToolTipText(const QString& text)
{
    setToolTip(text);
}

QString CTWBitmapButtonEx::FitCaption(const QFontMetrics& metrics, QString caption, int width)
{
    // The loop ends at the latest with an empty caption, even for a width of zero or less.
    while (!caption.isEmpty() && metrics.horizontalAdvance(caption) > width) {
        caption.chop(1);
    }
    return caption;
}

void CTWBitmapButtonEx::paintEvent(QPaintEvent*)
{
    if (!m_bitmapsLoaded) {
        return;
    }
    QPainter painter(this);
    const Look state = CurrentLook(m_latched);
    if (!m_bitmaps[state].IsNull()) {
        painter.drawPixmap(rect(), m_bitmaps[state].Pixmap());
    }
    if (text().isEmpty()) {
        return;
    }
    if (m_stateFonts) {
        painter.setFont(m_fonts[state]);
    }
    // Measured after the state font is set, since a bold caption may need more room than a normal
    // one.
    const QFontMetrics metrics = painter.fontMetrics();
    const QString caption = FitCaption(metrics, text(), width());
    if (caption.isEmpty()) {
        return;
    }
    const QSize textSize(metrics.horizontalAdvance(caption), metrics.height());
    // Centres the text, cutting halves towards zero: a caption 37 wide in a button 100 wide starts
    // at int(31.5) = 31. Text taller than the button gets a negative top, and TextDontClip lets it
    // run over its box.
    const QRect box(int(std::trunc((width() - textSize.width()) * 0.5)),
                    int(std::trunc((height() - textSize.height()) * 0.5)), textSize.width(),
                    textSize.height());
    painter.setPen(m_coloredCaption ? m_colors[state] : palette().color(QPalette::ButtonText));
    painter.drawText(box, Qt::AlignVCenter | Qt::TextDontClip, caption);
}
