#pragma once
// Acts on a modal dialog once it is up: a test starts the driver, then runs the code that opens the
// dialog. The driver looks every few milliseconds, so it does not matter how long the dialog takes to
// come up or whether something else runs an event loop first; it acts once, on the first modal dialog
// of the type, and then stops.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <utility>

template <class Dialog = QDialog>
class ModalDialogDriver
{
public:
    explicit ModalDialogDriver(std::function<void(Dialog&)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                m_acted = true;
                m_action(*dialog);
            }
        });
        m_timer.start(5);
    }

    // True once the action ran.
    bool Acted() const { return m_acted; }

private:
    std::function<void(Dialog&)> m_action;
    QTimer m_timer;
    bool m_acted = false;
};
