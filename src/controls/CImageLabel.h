#pragma once
// A text drawn over the picture of a CImageExt: anchored at (x, y) in control pixels, in a box of the
// given width to the left of, right of or centred on x, down to the bottom of the control. A box narrower
// than the text's longest word is widened to it and kept inside the control.

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>

class CImageLabel
{
public:
    enum Alignment : uint32_t
    {
        kAlignLeft = 0,
        kAlignRight = 2,
        kAlignCenter = 6,
    };

    CImageLabel();

    void SetFont(const QFont& font) { m_font = font; }
    void SetFontStyle(bool bold, bool italic, bool underline);

    QFont m_font;
    uint32_t m_alignment = kAlignCenter;
    bool m_opaqueBackground = false;
    QString m_text;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    QColor m_color = Qt::black;
};
