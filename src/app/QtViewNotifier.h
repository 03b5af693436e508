#pragma once
// The service layer's notifier in the program: every notice becomes an event posted to the main view,
// its dashboard or its My Data panel, so any thread may notify and the windows answer on their own
// thread in order. Installed for the lifetime of the object, which ends before the view's.

#include "services/IViewNotifier.h"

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
    CVelmoraView& m_view;
};
