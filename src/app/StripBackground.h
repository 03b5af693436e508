#pragma once
// The three strips of the main view (tab bar, dashboard, control panel) share their look and their
// keys: a background bitmap stretched to the strip's width and to its own height scaled, which is also
// the strip's height (the control panel grows to hold its buttons and stretches the bitmap to that);
// Enter and Escape pressed anywhere on a strip are swallowed.

#include "controls/CDpiTools.h"

#include <QObject>
#include <QPixmap>

class QPainter;
class QWidget;

class StripBackground
{
public:
    explicit StripBackground(int bitmapId);

    // The bitmap's height scaled: the strip's own height.
    int Height() const;
    // Stretched to the width and to the height given (none: its own).
    void Paint(QPainter& painter, int width, int height = 0) const;

private:
    CDpiTools m_dpi;
    QPixmap m_bitmap;
};

// Installed on a strip and each of its children: eats the key presses of Enter and Escape.
class StripKeyFilter : public QObject
{
public:
    using QObject::QObject;
    // Filters the strip and every child it has now.
    static void InstallOn(QWidget* strip);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
