#pragma once
// Qt colours to and from the COLORREF values that settings, files and the texts keep.

#include "foundation/ColorRef.h"

#include <QColor>

inline QColor ColorRefToQColor(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

inline uint32_t QColorToColorRef(const QColor& color)
{
    return MakeColorRef(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}
