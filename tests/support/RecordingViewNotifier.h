#pragma once
// A view notifier that keeps what the service layer told the user interface, installed for its
// lifetime; a test may wait for a count.

#include "services/IViewNotifier.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class RecordingViewNotifier : public IViewNotifier
{
public:
    RecordingViewNotifier() { InstallViewNotifier(this); }
    ~RecordingViewNotifier() override { InstallViewNotifier(nullptr); }
    RecordingViewNotifier(const RecordingViewNotifier&) = delete;
    RecordingViewNotifier& operator=(const RecordingViewNotifier&) = delete;

    void PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request) override
    {
        std::lock_guard lock(m_lock);
        treeRequests.push_back(std::move(request));
    }
    void FillDashboardSiteCombo() override
    {
        std::lock_guard lock(m_lock);
        ++dashboardRefills;
    }

    void PostLifelinePacketReceived() override
    {
        std::lock_guard lock(m_lock);
        ++lifelinePackets;
        m_changed.notify_all();
    }
    void PostDeviceDisconnected() override
    {
        std::lock_guard lock(m_lock);
        ++deviceDisconnects;
        m_changed.notify_all();
    }

    void UpdateSiteCommandState() override
    {
        std::lock_guard lock(m_lock);
        ++siteCommandStateUpdates;
    }

    void SetWaitCursor(bool on) override
    {
        std::lock_guard lock(m_lock);
        waitCursorChanges.push_back(on);
    }

    int LifelinePackets()
    {
        std::lock_guard lock(m_lock);
        return lifelinePackets;
    }
    int DeviceDisconnects()
    {
        std::lock_guard lock(m_lock);
        return deviceDisconnects;
    }
    // Waits until the counts satisfy the condition; false when they did not within the (generous) bound.
    bool WaitFor(const std::function<bool(int lifeline, int disconnects)>& condition,
                 std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, bound, [&] { return condition(lifelinePackets, deviceDisconnects); });
    }

    // A null entry asks for the whole tree.
    std::vector<std::unique_ptr<MyDataTreeRefreshRequest_s>> treeRequests;
    int dashboardRefills = 0;
    int lifelinePackets = 0;
    int deviceDisconnects = 0;
    int siteCommandStateUpdates = 0;
    std::vector<bool> waitCursorChanges;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};
