#pragma once
// What a device shares with its sensor connections: its lock, and itself for as long as it lives. The
// device clears the pointer under the lock before it goes, so a connection that outlives it finds
// null instead of freed memory.

#include <mutex>

namespace TWSystem {

class CDeviceComm;

struct DeviceLifeline
{
    std::recursive_mutex lock;
    CDeviceComm* device = nullptr;
};

} // namespace TWSystem
