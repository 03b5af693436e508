#pragma once
// The keyboard short-cuts of a graph's mouse modes: while Space is held (with Ctrl for zoom in, with
// Ctrl and Alt for zoom out) the graph takes that mode for the time being; Ctrl+0 returns to the cursor
// and fits the graph; any other key, and every key release, returns to the mode saved before. The
// saved mode and the temporary flag are shared by every graph, as one keyboard drives them all.

#include <Qt>

class QKeyEvent;

class GraphMouseModeKeys
{
public:
    enum class Action
    {
        TemporaryMode, // take Result::mode; the key is consumed
        CursorAndFit,  // mode 0 and fit the graph; the key is consumed
        Restore,       // back to Result::mode (the saved one); the key passes on
        None,          // the release half of a held key's repeat: nothing changes
    };
    struct Result
    {
        Action action;
        int mode;
        bool consumed;
    };

    // A key press or release while the mouse lies over the data area, with the graph's current mode.
    static Result OnKey(const QKeyEvent& event, int currentMode);

private:
    static inline int s_savedMode = 0;
    static inline bool s_temporary = false;
    static inline bool s_spaceHeld = false;
};
