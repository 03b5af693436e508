// The keyboard short-cuts of the graph's mouse modes, key by key.

#include "ui/mydata/GraphMouseModeKeys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

using Action = GraphMouseModeKeys::Action;

// Hands the event straight to OnKey, so no window is needed. The mode passed is the one in force
// when the key arrives, and repeat marks the auto-repeat of a held key.
GraphMouseModeKeys::Result Press(int key, Qt::KeyboardModifiers modifiers, int mode, bool repeat = false)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
    return GraphMouseModeKeys::OnKey(event, mode);
}

GraphMouseModeKeys::Result Release(int key, Qt::KeyboardModifiers modifiers, int mode, bool repeat = false)
{
    const QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    return GraphMouseModeKeys::OnKey(event, mode);
}

TEST(GraphMouseModeKeysTest, SpaceHeldWithCtrlAndAltChoosesTheModeAndReleaseRestoresTheModeBefore)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        int temporaryMode;
    };
    for (const Case c : {Case{Qt::NoModifier, 1}, Case{Qt::ControlModifier, 2},
                         Case{Qt::ControlModifier | Qt::AltModifier, 3}}) {
        SCOPED_TRACE(c.temporaryMode);
        const auto down = Press(Qt::Key_Space, c.modifiers, 2);
        EXPECT_EQ(down.action, Action::TemporaryMode);
        EXPECT_EQ(down.mode, c.temporaryMode);
        EXPECT_TRUE(down.consumed);
        // A held key repeats: the repeat's release changes nothing, its press keeps the mode.
        EXPECT_EQ(Release(Qt::Key_Space, c.modifiers, c.temporaryMode, true).action, Action::None);
        // A repeated press must not be taken for a new one, or the temporary mode would be
        // remembered as the one to restore.
        EXPECT_EQ(Press(Qt::Key_Space, c.modifiers, c.temporaryMode, true).mode, c.temporaryMode);
        // The release is told the temporary mode yet answers 2, so OnKey remembers the earlier
        // mode between calls. Each press therefore needs its release before the next case.
        const auto up = Release(Qt::Key_Space, c.modifiers, c.temporaryMode);
        EXPECT_EQ(up.action, Action::Restore);
        EXPECT_EQ(up.mode, 2);
        EXPECT_FALSE(up.consumed);
    }
}

TEST(GraphMouseModeKeysTest, CtrlPressedWhileSpaceIsHeldZoomsIn)
{
    EXPECT_EQ(Press(Qt::Key_Space, Qt::NoModifier, 0).mode, 1);
    const auto ctrl = Press(Qt::Key_Control, Qt::ControlModifier, 1);
    EXPECT_EQ(ctrl.action, Action::TemporaryMode);
    EXPECT_EQ(ctrl.mode, 2);
    // Modes run 0, 1 with space, 2 with Ctrl; the release goes back to 0, the mode before space,
    // and not to 1.
    EXPECT_EQ(Release(Qt::Key_Space, Qt::ControlModifier, 2).mode, 0);
    EXPECT_EQ(Release(Qt::Key_Control, Qt::NoModifier, 0).mode, 0);
}

TEST(GraphMouseModeKeysTest, CtrlZeroFitsInCursorModeAndOtherKeysPassOn)
{
    const auto fit = Press(Qt::Key_0, Qt::ControlModifier, 3);
    EXPECT_EQ(fit.action, Action::CursorAndFit);
    EXPECT_TRUE(fit.consumed);
    // Alt held as well turns the short-cut off, and the key counts as any other.
    EXPECT_EQ(Press(Qt::Key_0, Qt::ControlModifier | Qt::AltModifier, 3).action, Action::Restore);
    const auto other = Press(Qt::Key_A, Qt::NoModifier, 3);
    EXPECT_EQ(other.action, Action::Restore);
    // With no temporary mode held, Restore gives back the mode passed in, so the caller's mode
    // does not change.
    EXPECT_EQ(other.mode, 3);
    EXPECT_FALSE(other.consumed);
}

} // namespace
