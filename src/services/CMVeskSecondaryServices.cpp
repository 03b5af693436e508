/*
 * Keeps one heap-made store object behind a file-local pointer and hands out its five interfaces,
 * by number or through typed getters. One mutex guards making, looking up and deleting the object,
 * but it is released before an interface goes back to the caller. Whoever deletes the object must
 * therefore know that the interface pointers are no longer in use. The object has to be made
 * first; until then the getters give null.
 */
#include "services/CMVeskSecondaryServices.h"

#include <memory>
#include <mutex>
#include <new>

namespace {

std::mutex g_servicesLock;
std::unique_ptr<CMVeskSecondaryServices> g_services;

CMVeskSecondaryServices* Services()
{
    std::lock_guard lock(g_servicesLock);
    return g_services.get();
}

} // namespace

CMVeskSecondaryServices::CMVeskSecondaryServices() : m_settings(GetRegistryHandler()) {}

int CreateSecondaryServices()
{
    std::lock_guard lock(g_servicesLock);
    // A repeated call keeps the existing object, so interface pointers handed out earlier stay
    // valid.
    if (!g_services) {
        // The nothrow form turns a failed allocation of the object into a null pointer, and so
        // into result 0.
        g_services.reset(new (std::nothrow) CMVeskSecondaryServices());
    }
    return g_services ? 1 : 0;
}

bool GetSecondaryServiceInterface(int id, void** out)
{
    void* found = nullptr;
    bool known = true;
    switch (id) {
    case kTraceLogInterface:
        found = GetTraceLogInterface();
        break;
    case kExportDataInterface:
        found = GetExportDataInterface();
        break;
    case kSettingsInterface:
        found = GetSettingsInterface();
        break;
    case kLocationMasterInterface:
        found = GetLocationMasterInterface();
        break;
    case kLogDataHandlerInterface:
        found = GetLogDataHandlerInterface();
        break;
    default:
        known = false;
        break;
    }
    // A null out is allowed: the call then just tells whether the number is known.
    if (out) {
        *out = found;
    }
    return known;
}

ITraceLog* GetTraceLogInterface()
{
    CMVeskSecondaryServices* services = Services();
    return services ? &services->TraceLog() : nullptr;
}

IExportData* GetExportDataInterface()
{
    CMVeskSecondaryServices* services = Services();
    return services ? &services->ExportData() : nullptr;
}

ISettings* GetSettingsInterface()
{
    CMVeskSecondaryServices* services = Services();
    return services ? &services->Settings() : nullptr;
}

ILocationMaster* GetLocationMasterInterface()
{
    CMVeskSecondaryServices* services = Services();
    return services ? &services->LocationMaster() : nullptr;
}

ILogDataHandler* GetLogDataHandlerInterface()
{
    CMVeskSecondaryServices* services = Services();
    return services ? &services->LogDataHandler() : nullptr;
}

int ReleaseSecondaryServices()
{
    std::lock_guard lock(g_servicesLock);
    g_services.reset();
    return 1;
}
