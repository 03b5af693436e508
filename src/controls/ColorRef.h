#pragma once
// Colours kept as the stored and specified COLORREF values: red in the low byte, then green, then blue.

#include <QColor>

#include <cstdint>

constexpr uint32_t MakeColorRef(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16);
}

inline QColor ColorRefToQColor(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

inline uint32_t QColorToColorRef(const QColor& color)
{
    return MakeColorRef(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}
