/*
 * Keeps one process-wide, replaceable source for the time-out and asks it afresh on each read.
 */
#include "transport/SerialTimingSetting.h"

#include <mutex>

namespace TWTools {

namespace {

std::mutex g_sourceLock;
std::function<std::optional<uint32_t>()> g_source;

} // namespace

uint32_t ReadRtuInterCharacterTimeoutMs()
{
    // Called from a copy outside the lock, so a slow source, or one that replaces itself, cannot
    // block on g_sourceLock.
    std::function<std::optional<uint32_t>()> source;
    {
        std::lock_guard lock(g_sourceLock);
        source = g_source;
    }
    const std::optional<uint32_t> value = source ? source() : std::nullopt;
    return value.value_or(kDefaultRtuInterCharacterTimeoutMs);
}

void SetRtuInterCharacterTimeoutSource(std::function<std::optional<uint32_t>()> source)
{
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

} // namespace TWTools
