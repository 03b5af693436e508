/*
 * Gives a new label its starting font and lets its style be changed.
 */
#include "controls/CImageLabel.h"

#include <QApplication>

CImageLabel::CImageLabel() : m_font(QApplication::font())
{
    // The stock dialog font's face at 11 pixels, normal weight.
    m_font.setPixelSize(11);
    m_font.setWeight(QFont::Normal);
    m_font.setItalic(false);
    m_font.setUnderline(false);
    m_font.setStrikeOut(false);
}

// Sets all three styles on each call; face, size and strikeout stay as they were.
void CImageLabel::SetFontStyle(bool bold, bool italic, bool underline)
{
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
    m_font.setItalic(italic);
    m_font.setUnderline(underline);
}
