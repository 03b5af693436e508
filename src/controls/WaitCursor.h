#pragma once
// The wait cursor over the whole program while the object lives (user-interface thread).

#include <QApplication>

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal cursor while a modal dialog or box waits for the user, also inside a WaitCursor, and no
// long-wait notice over it; the cursor that was set, and the notice, come back when the object goes
// (user-interface thread).
class UserCursor
{
public:
    UserCursor();
    ~UserCursor();
    UserCursor(const UserCursor&) = delete;
    UserCursor& operator=(const UserCursor&) = delete;

private:
    const bool m_over;
};
