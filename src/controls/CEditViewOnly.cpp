/*
 * Swallows right clicks, context menu requests and the copy shortcut before the base edit sees
 * them, and leaves other presses and keys to CTWEdit.
 */
#include "controls/CEditViewOnly.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void CEditViewOnly::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CTWEdit::mousePressEvent(event);
}

void CEditViewOnly::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard's menu key can also lead here, without a mouse press.
    event->accept();
}

void CEditViewOnly::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    CTWEdit::keyPressEvent(event);
}
