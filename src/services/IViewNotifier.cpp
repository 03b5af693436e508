/*
 * Keeps the one notifier pointer in an atomic, so threads can read it while another replaces it.
 */
#include "services/IViewNotifier.h"

#include <atomic>

namespace {
std::atomic<IViewNotifier*> g_notifier{nullptr};
}

void InstallViewNotifier(IViewNotifier* notifier)
{
    g_notifier.store(notifier);
}

IViewNotifier* GetViewNotifier()
{
    return g_notifier.load();
}
