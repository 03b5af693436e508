#pragma once
// Shared helpers of the control tests: pixels of a rendered widget and a screen of a chosen dpi.

#include "controls/CDpiTools.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cmath>
#include <tuple>

inline QImage Rendered(QWidget& widget)
{
    return widget.grab().toImage();
}

// The device pixels of a picture that lie wholly inside a rectangle given in logical pixels (the same
// rectangle at a pixel ratio of 1).
inline QRect DevicePixelsOf(const QRect& logical, const QImage& picture)
{
    const qreal ratio = picture.devicePixelRatio();
    const auto first = [ratio](int start) { return int(std::ceil(start * ratio)); };
    const auto last = [ratio](int end) { return int(std::floor(end * ratio)) - 1; };
    return QRect(QPoint(first(logical.left()), first(logical.top())),
                 QPoint(last(logical.left() + logical.width()), last(logical.top() + logical.height())));
}

inline std::tuple<int, int, int> Rgb(const QColor& color)
{
    return {color.red(), color.green(), color.blue()};
}

inline std::tuple<int, int, int> PixelOf(const QImage& image, int x, int y)
{
    return Rgb(image.pixelColor(x, y));
}

// The screen answers this dpi while the object lives.
class ScopedScreenDpi
{
public:
    ScopedScreenDpi(double x, double y) { SetScreenLogicalDpiOverride(QSizeF(x, y)); }
    ~ScopedScreenDpi() { SetScreenLogicalDpiOverride(QSizeF()); }
    ScopedScreenDpi(const ScopedScreenDpi&) = delete;
    ScopedScreenDpi& operator=(const ScopedScreenDpi&) = delete;
};
