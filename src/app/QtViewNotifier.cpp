/*
 * Turns notices from any thread into events for the view's windows. OnViewThread runs the posting
 * step at once on the view's thread, or hands it to m_notices to be run there; the posted event is
 * then handled later, from the event loop.
 */
#include "app/QtViewNotifier.h"

#include "app/CVelmoraView.h"
#include "controls/WindowMessages.h"
#include "ui/mydata/CDlgMainMyData.h"

#include <QApplication>
#include <QMetaObject>

QtViewNotifier::QtViewNotifier(CVelmoraView& view)
    : m_view(view), m_viewThread(std::this_thread::get_id()),
      m_notices([](std::function<void()> post) { post(); })
{
    // Installed last, when the thread id and the hand-over that notices rely on are ready.
    InstallViewNotifier(this);
}

QtViewNotifier::~QtViewNotifier()
{
    InstallViewNotifier(nullptr);
}

void QtViewNotifier::PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request)
{
    // The panel exists from the view's initial update on; a request before that is dropped.
    auto held = std::make_shared<std::unique_ptr<MyDataTreeRefreshRequest_s>>(std::move(request));
    // std::function needs a copyable callable, which a captured unique_ptr would prevent, hence
    // the shared holder. The step runs once and moves the request out.
    OnViewThread([this, held] {
        PostRegisteredMessage(m_view.MyDataPanel(), WindowMessage::MyDataTreeRefreshRequest, 0, 0,
                              std::move(*held));
    });
}

void QtViewNotifier::FillDashboardSiteCombo()
{
    CVelmoraView* view = &m_view;
    OnViewThread([view] {
        // Qt drops the queued call if the view is destroyed first; it captures the view alone, so
        // it does not need this notifier.
        QMetaObject::invokeMethod(
            view, [view] { view->FillDashboardSiteCombo(); }, Qt::QueuedConnection);
    });
}

void QtViewNotifier::PostLifelinePacketReceived()
{
    OnViewThread([this] { PostRegisteredMessage(&m_view, WindowMessage::LifelinePacketReceived); });
}

void QtViewNotifier::PostDeviceDisconnected()
{
    OnViewThread([this] { PostRegisteredMessage(&m_view, WindowMessage::DeviceDisconnected); });
}

void QtViewNotifier::OnViewThread(std::function<void()> post)
{
    if (std::this_thread::get_id() == m_viewThread) {
        post();
    } else {
        m_notices.Give(std::move(post));
    }
}

void QtViewNotifier::UpdateSiteCommandState()
{
    CVelmoraView* view = &m_view;
    OnViewThread([view] {
        QMetaObject::invokeMethod(
            view, [view] { view->UpdateSiteCommandState(); }, Qt::QueuedConnection);
    });
}

void QtViewNotifier::SetWaitCursor(bool on)
{
    OnViewThread([on] {
        QMetaObject::invokeMethod(
            qApp,
            [on] {
                // Override cursors form a stack, so each true needs its own false.
                if (on) {
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                } else {
                    QApplication::restoreOverrideCursor();
                }
            },
            Qt::QueuedConnection);
    });
}
