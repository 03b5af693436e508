#pragma once
// The common skinned push button: drawn from state bitmaps (normal, hot, pressed, disabled) in two sets,
// set 1 being an alternate look for toggles; sized to its set-0 normal bitmap times the screen scaling;
// hot while the mouse rests on it; a hand cursor and an optional tooltip. Until bitmaps are loaded it is
// drawn as a plain push button.

#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/CHoverButton.h"

#include <array>

class CBitmapButtonEx : public CHoverButton
{
    Q_OBJECT

public:
    explicit CBitmapButtonEx(QWidget* parent = nullptr);

    // Loads the four bitmaps into set 0 or 1 (another set loads nothing), resizes the button to the set-0
    // normal bitmap times the screen factors and clears the alternate look. TRUE.
    bool LoadBitmaps(int normalId, int hotId, int pressedId, int disabledId, int set);
    // TRUE takes effect only with a set-1 normal bitmap loaded.
    void SetAlternateImage(bool alternate);
    bool GetAlternateImage() const { return m_alternate; }
    // Nothing for an empty text; an inactive tooltip keeps its text without showing it.
    void SetToolTipText(const QString& text, bool activate);
    // Drawn over the bitmap when not empty.
    void SetCaption(const QString& caption);
    const QString& GetCaption() const { return m_caption; }
    // The font the caption is drawn in: the button's, made smaller until the caption fits the button.
    QFont CaptionFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Each look is decoded when the button first draws it.
    using BitmapSet = std::array<DeferredBitmap, 4>; // by Look

    CDpiTools m_dpi;
    std::array<BitmapSet, 2> m_sets;
    QSize m_bitmapSize;
    bool m_alternate = false;
    QString m_toolTip;
    QString m_caption;
};
