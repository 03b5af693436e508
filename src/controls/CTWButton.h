#pragma once
// A plain push button with optional caption and background colours and a bold switch. With neither
// colour set it keeps its parent's colours.

#include <QPushButton>

class CTWButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CTWButton(QWidget* parent = nullptr);

    void EnableButton() { setEnabled(true); }
    void DisableButton() { setEnabled(false); }
    void SetFontBold(bool bold);
    void SetCaptionColor(const QColor& color);
    // With the transparent style the button shows its parent through instead.
    void SetBackgroundColor(const QColor& color);
};
