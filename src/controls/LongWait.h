#pragma once
// A long wait on the instrument run on the user-interface thread (a write sequence and its read-back):
// while the object lives the wait cursor shows and a small notice centred on the owner's window names
// the operation, in the user's language. The notice and the windows under it are painted at once, with no
// event loop run, so that they show although the thread then waits on the line. A wait begun inside
// another names its own operation until it ends; a box that waits for the user meanwhile hides the notice
// (UserCursor, which the box seam's Qt boxes use). A dialog that reads the instrument before it shows
// has its notice over the window it opens from.

#include "controls/WaitCursor.h"

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

class LongWait
{
public:
    // The operation as the user reads it: a text of the program's tables.
    LongWait(QWidget* owner, const QString& operation);
    ~LongWait();
    LongWait(const LongWait&) = delete;
    LongWait& operator=(const LongWait&) = delete;

    // The operation that the notice names now; empty when none shows. Any thread may ask.
    static QString ShownOperation();

private:
    friend class UserCursor;
    // The notice of the innermost wait goes while the user answers a box or dialog, and comes back after.
    static void HideNotice();
    static void ShowNotice();

    void Show();
    void Hide();

    const WaitCursor m_cursor;
    LongWait* const m_outer;
    QPointer<QLabel> m_notice;
};
