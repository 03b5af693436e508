#pragma once
// Screen scaling: sizes and positions given for 96 dpi times the screen's logical dpi over the base,
// truncated. The factors are read once, at construction, from the primary screen (or the dpi that
// tests set with SetScreenLogicalDpiOverride).

#include <QPixmap>
#include <QRect>
#include <QSizeF>

class QPainter;
class QWidget;

// The primary screen's logical dots per inch (x and y); 96 without a screen.
QSizeF ScreenLogicalDpi();
// Makes ScreenLogicalDpi answer the given dpi; an empty size returns to the screen's.
void SetScreenLogicalDpiOverride(QSizeF dpi);

// MulDiv: a * b / c rounded half away from zero; -1 for c = 0.
int MulDiv(int a, int b, int c);

class CDpiTools
{
public:
    explicit CDpiTools(double base = 96.0);
    CDpiTools(QSizeF dpi, double base);
    virtual ~CDpiTools() = default;

    double GetFactorX() const { return m_factorX; }
    double GetFactorY() const { return m_factorY; }

    int ScaleX(int value) const;
    int ScaleY(int value) const;
    QSize ScaleSize(QSize size) const;
    // Resizes the widget by the factors, keeping its position.
    void ScaleWindowSize(QWidget* window) const;
    // The whole bitmap at (x, y), stretched by the factors without smoothing.
    bool DrawScaledBitmap(int x, int y, QPainter& painter, const QPixmap& bitmap) const;

    // Covers the area (left, top, right, bottom) by whole-number factors on one axis and exactly on the
    // other, never shrinking: see BackgroundBitmapTarget. Nothing for an empty bitmap.
    static bool DrawBackgroundBitmap(QPainter& painter, const QPixmap& bitmap, int left, int top, int right,
                                     int bottom);
    // Where DrawBackgroundBitmap puts a bitmap of that size.
    static QRect BackgroundBitmapTarget(QSize bitmap, int left, int top, int right, int bottom);

private:
    double m_factorX;
    double m_factorY;
};
