/*
 * Keeps the installed source in one atomic pointer, so it can be replaced while other threads read
 * it.
 */
#include "sitedb/SupportedFileTypesSource.h"

#include <atomic>

namespace {

std::atomic<ISupportedFileTypesSource*> g_source{nullptr};

} // namespace

ISupportedFileTypesSource* SetSupportedFileTypesSource(ISupportedFileTypesSource* source)
{
    // A caller can keep the returned source and install it again later. The exchange does not wait
    // for threads that already hold the old pointer, so its owner must keep it alive until they
    // finish.
    return g_source.exchange(source);
}

ISupportedFileTypesSource* GetSupportedFileTypesSource()
{
    return g_source.load();
}
