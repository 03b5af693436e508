#include "app/QtViewNotifier.h"

#include "app/CVelmoraView.h"
#include "controls/WindowMessages.h"
#include "ui/mydata/CDlgMainMyData.h"

#include <QApplication>
#include <QMetaObject>

QtViewNotifier::QtViewNotifier(CVelmoraView& view)
    : m_view(view), m_viewThread(std::this_thread::get_id()),
      m_lineNotices([this](WindowMessage message) { PostRegisteredMessage(&m_view, message); })
{
    InstallViewNotifier(this);
}

QtViewNotifier::~QtViewNotifier()
{
    InstallViewNotifier(nullptr);
}

void QtViewNotifier::PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request)
{
    // The panel exists from the view's initial update on; a request before that is dropped.
    PostRegisteredMessage(m_view.MyDataPanel(), WindowMessage::MyDataTreeRefreshRequest, 0, 0,
                          std::move(request));
}

void QtViewNotifier::FillDashboardSiteCombo()
{
    CVelmoraView* view = &m_view;
    QMetaObject::invokeMethod(
        view, [view] { view->FillDashboardSiteCombo(); }, Qt::QueuedConnection);
}

void QtViewNotifier::PostLifelinePacketReceived()
{
    PostLineNotice(WindowMessage::LifelinePacketReceived);
}

void QtViewNotifier::PostDeviceDisconnected()
{
    PostLineNotice(WindowMessage::DeviceDisconnected);
}

void QtViewNotifier::PostLineNotice(WindowMessage message)
{
    if (std::this_thread::get_id() == m_viewThread) {
        PostRegisteredMessage(&m_view, message);
    } else {
        m_lineNotices.Give(message);
    }
}

void QtViewNotifier::UpdateSiteCommandState()
{
    CVelmoraView* view = &m_view;
    QMetaObject::invokeMethod(
        view, [view] { view->UpdateSiteCommandState(); }, Qt::QueuedConnection);
}

void QtViewNotifier::SetWaitCursor(bool on)
{
    QMetaObject::invokeMethod(
        qApp,
        [on] {
            if (on) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
            } else {
                QApplication::restoreOverrideCursor();
            }
        },
        Qt::QueuedConnection);
}
