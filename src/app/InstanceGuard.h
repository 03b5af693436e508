#pragma once
// One running copy of the program: lock files named as the program's exclusive names in the runtime
// folder, each held with flock for the whole run. The virtual logger's lock is only probed.
#include <filesystem>
#include <string>
#include <vector>

inline constexpr char kInstanceLockNames[3][26] = {"Velmora.Exclusive", "Velmora.5.Exclusive",
                                                   "Velmora.5Plus.Exclusive"};
inline constexpr char kVirtualLoggerLockName[] = "Velmora.VirtualPryvel.Exclusive";

enum class InstanceState
{
    Alone,
    AnotherInstance, // a lock is held elsewhere or cannot be opened at all
    VirtualLogger,   // the virtual-logger product runs (checked before another instance)
};

class InstanceGuard
{
public:
    InstanceGuard() = default;
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;
    ~InstanceGuard() { Release(); }

    // Takes the three locks in the folder (made when missing) and probes the virtual logger's.
    InstanceState Acquire(const std::filesystem::path& folder);
    // Lets the locks go.
    void Release();

    // $XDG_RUNTIME_DIR, else the temporary folder, with "Velmora".
    static std::filesystem::path DefaultFolder();

private:
    std::vector<int> m_lockFiles;
};
