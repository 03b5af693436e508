#pragma once
// A view notifier that keeps what the store told the user interface, installed for its lifetime.

#include "services/IViewNotifier.h"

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

    // A null entry asks for the whole tree.
    std::vector<std::unique_ptr<MyDataTreeRefreshRequest_s>> treeRequests;
    int dashboardRefills = 0;

private:
    std::mutex m_lock;
};
