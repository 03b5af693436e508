#pragma once
// How the service layer tells the user interface that stored data or the instrument's state changed.
// The application installs one notifier that posts events to its windows; with none installed nothing
// is told. A notifier never waits for the user-interface thread, so any thread (the log-sync and
// heartbeat threads too) may call it, also while holding the store or facade lock.

#include "services/MyDataTreeRefreshRequest.h"

#include <memory>

class IViewNotifier
{
public:
    virtual ~IViewNotifier() = default;

    // Asks the My Data panel to apply the request, which it then owns; none asks it to rebuild the
    // whole tree.
    virtual void PostMyDataTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request) = 0;
    // Asks the dashboard to reload its list of site names.
    virtual void FillDashboardSiteCombo() = 0;
    // After every good heartbeat reading: the dashboard and panels refresh from the facade.
    virtual void PostLifelinePacketReceived() = 0;
    // Once, when a heartbeat reading shows the connection lost: the main view disconnects.
    virtual void PostDeviceDisconnected() = 0;
    // The device's site changed: the main view refreshes whether its site commands are enabled.
    virtual void UpdateSiteCommandState() = 0;
    // Shows (true) or restores (false) the wait cursor around a long device operation.
    virtual void SetWaitCursor(bool on) = 0;
};

// Installs the notifier (not owned; null removes it). The application installs it before the store
// is used and removes it before the notifier goes away.
void InstallViewNotifier(IViewNotifier* notifier);
// The installed notifier, or null.
IViewNotifier* GetViewNotifier();
