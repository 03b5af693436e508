/*
 * Turns one key event into the action for the graph, with static state carried from one call to
 * the next.
 */
#include "ui/mydata/GraphMouseModeKeys.h"

#include <QKeyEvent>

GraphMouseModeKeys::Result GraphMouseModeKeys::OnKey(const QKeyEvent& event, int currentMode)
{
    if (event.type() == QEvent::KeyRelease && event.isAutoRepeat()) {
        return {Action::None, currentMode, true};
    }
    // During a temporary mode currentMode is that mode, and saving it would lose the way back.
    // From mode 1, Ctrl+Space gives 2, and the release restores 1.
    if (!s_temporary) {
        s_savedMode = currentMode;
    }
    const bool press = event.type() == QEvent::KeyPress;
    if (event.key() == Qt::Key_Space) {
        s_spaceHeld = press;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // The key itself is tested too, as the modifiers may not yet include a key that is just going
    // down.
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier) || event.key() == Qt::Key_Control;
    const bool alt = modifiers.testFlag(Qt::AltModifier) || event.key() == Qt::Key_Alt;
    if (press) {
        int temporaryMode = -1;
        if (ctrl && s_spaceHeld) {
            temporaryMode = alt ? 3 : 2;
        } else if (s_spaceHeld && !alt) {
            temporaryMode = 1;
        }
        if (temporaryMode >= 0) {
            s_temporary = true;
            return {Action::TemporaryMode, temporaryMode, true};
        }
        if (ctrl && !alt && !s_spaceHeld && event.key() == Qt::Key_0) {
            return {Action::CursorAndFit, 0, true};
        }
    }
    s_temporary = false;
    return {Action::Restore, s_savedMode, false};
}
