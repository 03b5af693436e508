#include "controls/LongWait.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <mutex>

namespace {

LongWait*& Innermost()
{
    static LongWait* innermost = nullptr;
    return innermost;
}

int& UserTurns()
{
    static int turns = 0;
    return turns;
}

// What the notice on screen names, kept apart from the widgets so that any thread may read it while the
// interface thread waits on the line.
struct ShownText
{
    std::mutex lock;
    QString text;
};

ShownText& Shown()
{
    static ShownText shown;
    return shown;
}

void SetShown(const QString& text)
{
    ShownText& shown = Shown();
    std::lock_guard guard(shown.lock);
    shown.text = text;
}

// The thread waits on the line next with no event loop to paint, and a loop run here would let a timer or
// a heartbeat notice ask the instrument in the middle of the wait: the windows are drawn now, what a box
// just answered covered among them, and the notice after them.
void RepaintWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->repaint();
        }
    }
}

// The window the notice stands on: the owner's when it shows; a dialog that reads the instrument before it
// shows waits over the window it opens from, where the user is looking.
QWidget* NoticeWindow(QWidget* owner)
{
    for (QWidget* window = owner ? owner->window() : nullptr; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible()) {
            return window;
        }
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return owner ? owner->window() : nullptr;
}

} // namespace

UserCursor::UserCursor() : m_over(QApplication::overrideCursor() != nullptr)
{
    if (m_over) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    LongWait::HideNotice();
}

UserCursor::~UserCursor()
{
    LongWait::ShowNotice();
    if (m_over) {
        QApplication::restoreOverrideCursor();
    }
}

LongWait::LongWait(QWidget* owner, const QString& operation) : m_outer(Innermost())
{
    QWidget* window = NoticeWindow(owner);
    if (window) {
        // A child of the window rather than a window of its own: it paints at once, with nothing to wait
        // for from the window system, and moves and closes with the window.
        m_notice = new QLabel(operation, window);
        m_notice->setObjectName(QStringLiteral("longWaitNotice"));
        m_notice->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(false);
        m_notice->setMargin(12);
        m_notice->setAutoFillBackground(true);
        m_notice->setBackgroundRole(QPalette::ToolTipBase);
        m_notice->setForegroundRole(QPalette::ToolTipText);
        m_notice->adjustSize();
        // A text wider than a narrow dialog breaks into lines rather than being cut.
        if (m_notice->width() > window->width()) {
            m_notice->setWordWrap(true);
            m_notice->resize(window->width(), m_notice->heightForWidth(window->width()));
        }
        m_notice->move((window->width() - m_notice->width()) / 2,
                       (window->height() - m_notice->height()) / 2);
    }
    if (m_outer) {
        m_outer->Hide();
    }
    Innermost() = this;
    if (UserTurns() == 0) {
        Show();
    }
}

LongWait::~LongWait()
{
    Innermost() = m_outer;
    SetShown(QString());
    delete m_notice.data();
    if (m_outer && UserTurns() == 0) {
        m_outer->Show();
    }
}

QString LongWait::ShownOperation()
{
    ShownText& shown = Shown();
    std::lock_guard guard(shown.lock);
    return shown.text;
}

void LongWait::HideNotice()
{
    if (UserTurns()++ == 0 && Innermost()) {
        Innermost()->Hide();
    }
}

void LongWait::ShowNotice()
{
    if (--UserTurns() == 0 && Innermost()) {
        Innermost()->Show();
    }
}

void LongWait::Show()
{
    RepaintWindows();
    if (m_notice) {
        m_notice->raise();
        m_notice->show();
        m_notice->repaint();
        SetShown(m_notice->text());
    }
}

void LongWait::Hide()
{
    if (m_notice) {
        m_notice->hide();
    }
    SetShown(QString());
}
