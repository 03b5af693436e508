/*
 * Computes screen factors and applies them to numbers, sizes, widgets and bitmaps.
 * ScreenLogicalDpi supplies the dpi, from the override if one is set, and the constructor divides
 * it by the base; the Scale methods then work from those two stored factors alone. A later change
 * of dpi or override therefore reaches new objects only. The background functions are static and
 * use no factors, just the sizes of the bitmap and the area.
 */
#include "controls/CDpiTools.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>

namespace {

QSizeF& DpiOverride()
{
    // A default QSizeF is invalid and counts as empty, so no override is in force until one is
    // set.
    static QSizeF dpi;
    return dpi;
}

} // namespace

QSizeF ScreenLogicalDpi()
{
    if (!DpiOverride().isEmpty()) {
        return DpiOverride();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()) : QSizeF(96, 96);
}

void SetScreenLogicalDpiOverride(QSizeF dpi)
{
    DpiOverride() = dpi;
}

int MulDiv(int a, int b, int c)
{
    if (c == 0) {
        return -1;
    }
    // The 64-bit product of two ints cannot overflow. Rounding is done on magnitudes and the sign
    // put back afterwards: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives -4.
    const int64_t product = int64_t(a) * b;
    const int64_t half = (c < 0 ? -int64_t(c) : int64_t(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -int64_t(c) : c);
    return int(negative ? -magnitude : magnitude);
}

CDpiTools::CDpiTools(double base) : CDpiTools(ScreenLogicalDpi(), base) {}

CDpiTools::CDpiTools(QSizeF dpi, double base) : m_factorX(dpi.width() / base), m_factorY(dpi.height() / base)
{
}

int CDpiTools::ScaleX(int value) const
{
    // Truncation goes towards zero: at 120 dpi over 96 the factor is 1.25, so 5 becomes 6 and -5
    // becomes -6.
    return int(std::trunc(value * m_factorX));
}

int CDpiTools::ScaleY(int value) const
{
    return int(std::trunc(value * m_factorY));
}

QSize CDpiTools::ScaleSize(QSize size) const
{
    return QSize(ScaleX(size.width()), ScaleY(size.height()));
}

void CDpiTools::ScaleWindowSize(QWidget* window) const
{
    if (window) {
        // Works from the current size, so a second call scales again: at factor 1.5 a width of 100
        // becomes 150, then 225.
        window->resize(ScaleSize(window->size()));
    }
}

bool CDpiTools::DrawScaledBitmap(int x, int y, QPainter& painter, const QPixmap& bitmap) const
{
    if (!bitmap.isNull()) {
        painter.drawPixmap(QRect(QPoint(x, y), ScaleSize(bitmap.size())), bitmap);
    }
    return true;
}

// Divides by the bitmap's width and height, so both must be positive; DrawBackgroundBitmap tests
// that first. For a 100x50 bitmap and a 250x300 area, the width step gives 250 by (250 / 100) * 50
// = 100, then the height step gives (300 / 100) * 250 = 750 by 300.
QRect CDpiTools::BackgroundBitmapTarget(QSize bitmap, int left, int top, int right, int bottom)
{
    const int areaWidth = right - left;
    const int areaHeight = bottom - top;
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (areaWidth < w && areaHeight < h) {
        return QRect(0, 0, w, h);
    }
    int width = w;
    int height = h;
    if (areaWidth > w) {
        height = (areaWidth / w) * h;
        width = areaWidth;
    }
    if (areaHeight > height) {
        width = (areaHeight / height) * width;
        height = areaHeight;
    }
    return QRect(left, top, width, height);
}

bool CDpiTools::DrawBackgroundBitmap(QPainter& painter, const QPixmap& bitmap, int left, int top, int right,
                                     int bottom)
{
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) {
        return true;
    }
    painter.drawPixmap(BackgroundBitmapTarget(bitmap.size(), left, top, right, bottom), bitmap);
    return true;
}
