/*
 * Keeps m_hover in step with the mouse through enter and leave events, asking for a repaint each
 * time, and CurrentLook picks the first state that applies.
 */
#include "controls/CHoverButton.h"

CHoverButton::Look CHoverButton::CurrentLook(bool latchedPressed) const
{
    if (!isEnabled()) {
        return kLookDisabled;
    }
    if (isDown() || latchedPressed) {
        return kLookPressed;
    }
    return m_hover ? kLookHot : kLookNormal;
}

void CHoverButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CHoverButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}
