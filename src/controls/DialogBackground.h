#pragma once
// The painted parts of dialog backgrounds: the shaded button band along the bottom edge and the
// vertical two-colour gradient.

#include <QColor>

#include <array>

class QPainter;

inline constexpr int kButtonBandHeight = 57;
// The band's centre line, counted up from the bottom edge.
inline constexpr int kButtonBandCentre = 29;

// The band's lines, top to bottom.
const std::array<QColor, kButtonBandHeight>& ButtonBandColors();

// The band along the bottom of a width x height area, one line per row.
void PaintButtonBand(QPainter& painter, int width, int height);
// The gradient from RGB(231,239,255) at the top row to RGB(95,140,200) at the bottom row.
void PaintDialogGradient(QPainter& painter, int width, int height);
