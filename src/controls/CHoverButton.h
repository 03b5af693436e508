#pragma once
// What the skinned push buttons share: they know whether the mouse rests on them and pick their look
// with disabled over pressed over hot over normal.

#include <QPushButton>

class CHoverButton : public QPushButton
{
    Q_OBJECT

public:
    enum Look
    {
        kLookNormal,
        kLookHot,
        kLookPressed,
        kLookDisabled
    };

    using QPushButton::QPushButton;

protected:
    // Pressed while held down, or while the owner latches the pressed look.
    Look CurrentLook(bool latchedPressed = false) const;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
};
