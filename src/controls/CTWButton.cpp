/*
 * Changes single font and palette entries on a copy and sets it back, so the button's other
 * settings survive.
 */
#include "controls/CTWButton.h"

#include "controls/ControlIds.h"

CTWButton::CTWButton(QWidget* parent) : QPushButton(parent) {}

void CTWButton::SetFontBold(bool bold)
{
    QFont bolded = font();
    bolded.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(bolded);
}

void CTWButton::SetCaptionColor(const QColor& color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::ButtonText, color);
    setPalette(colors);
}

void CTWButton::SetBackgroundColor(const QColor& color)
{
    QPalette colors = palette();
    // The transparent style overrides the given colour and also makes the button flat, so no
    // raised face is drawn.
    colors.setBrush(QPalette::Button, HasTransparentStyle(this) ? QBrush(Qt::NoBrush) : QBrush(color));
    setPalette(colors);
    setFlat(HasTransparentStyle(this));
}
