#pragma once
// Shared helpers of the control tests: pixels of a rendered widget and a screen of a chosen dpi.

#include "controls/CDpiTools.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <tuple>

inline QImage Rendered(QWidget& widget)
{
    return widget.grab().toImage();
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
