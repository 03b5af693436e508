#pragma once
// The service layer's notifier in the program: every notice becomes an event posted to the main view,
// its dashboard or its My Data panel, so any thread may notify and the windows answer on their own
// thread in order. Installed for the lifetime of the object, which ends before the view's; made on the
// user-interface thread.

#include "controls/ThreadWake.h"
#include "controls/WindowMessages.h"
#include "services/IViewNotifier.h"

#include <functional>
#include <thread>

class CVelmoraView;

class QtViewNotifier : public IViewNotifier
{
public:
    explicit QtViewNotifier(CVelmoraView& view);
    ~QtViewNotifier() override;
    QtViewNotifier(const QtViewNotifier&) = delete;
    QtViewNotifier& operator=(const QtViewNotifier&) = delete;

    void PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request) override;
    void FillDashboardSiteCombo() override;
    void PostLifelinePacketReceived() override;
    void PostDeviceDisconnected() override;
    void UpdateSiteCommandState() override;
    void SetWaitCursor(bool on) override;

private:
    // The heartbeat's, Home's polling and the log sync's threads notify from their own threads: the
    // notice reaches the user-interface thread through our own lock, and its event is made and posted
    // there (so no other thread touches Qt's event list or a window). A notice of that thread itself (a
    // command's own reading) is posted at once, in order with what it posts.
    void OnViewThread(std::function<void()> post);

    CVelmoraView& m_view;
    const std::thread::id m_viewThread;
    ThreadHandOver<std::function<void()>> m_notices;
};
