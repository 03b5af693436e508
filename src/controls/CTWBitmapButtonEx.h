#pragma once
// A bitmap button that draws its own text over the state bitmap, with a caption colour and font per
// state, and that can be latched in the pressed look (while a long command runs, for one).

#include "controls/BitmapResources.h"
#include "controls/CHoverButton.h"

#include <QFont>

#include <array>

class QFontMetrics;

class CTWBitmapButtonEx : public CHoverButton
{
    Q_OBJECT

public:
    explicit CTWBitmapButtonEx(QWidget* parent = nullptr);

    // Replaces the four bitmaps and resizes the button to the normal one scaled by the screen's
    // horizontal dpi (both directions), without moving it.
    bool LoadBitmaps(int normalId, int hotId, int pressedId, int disabledId);
    bool SetTextColors(const QColor& normal, const QColor& hot, const QColor& pressed,
                       const QColor& disabled);
    bool SetFonts(const QFont& normal, const QFont& hot, const QFont& pressed, const QFont& disabled);
    // Bold (weight 700) or normal captions in every state, from the state fonts or the button's own.
    bool SetStateFonts(bool bold);
    void ShowPressed();
    void ShowReleased();
    void SetToolTipText(const QString& text);
    void EnableButton() { setEnabled(true); }
    void DisableButton() { setEnabled(false); }

    // The caption cut from the end, character by character, until it fits the width; empty when none
    // fits.
    static QString FitCaption(const QFontMetrics& metrics, QString caption, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Each by Look; a look is decoded when the button first draws it.
    std::array<DeferredBitmap, 4> m_bitmaps;
    std::array<QColor, 4> m_colors;
    std::array<QFont, 4> m_fonts;
    bool m_bitmapsLoaded = false;
    bool m_coloredCaption = false;
    bool m_stateFonts = false;
    bool m_latched = false;
};
