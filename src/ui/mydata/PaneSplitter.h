#pragma once
// What the My Data window's two splitters share: the grey line that follows a drag, the raised band a
// splitter is drawn as, and the bound a drag keeps from the window's edges.

class QRect;
class QWidget;

inline constexpr int kSplitterDragMargin = 10;

// A hidden child of the parent in 0xC8C8C8, shown and moved while a splitter is dragged.
QWidget* NewSplitterTracker(QWidget& parent);
// The band as a raised push-button bevel in the widget's style.
void PaintSplitterBand(QWidget& widget, const QRect& band);
// The drag position kept 10 pixels inside 0..extent (10 when the extent is smaller than 20).
int ClampSplitterDrag(int position, int extent);
