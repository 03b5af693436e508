#pragma once
// What the working-folder dialog needs of the running program: the log-sync thread kept away from the
// folders while they are made, copied or moved, and the flag that a usable working folder is set up.
// The application installs its own; without one there is no thread to stop and the folder counts as
// ready. User-interface thread only.

class IWorkingFolderHost
{
public:
    virtual ~IWorkingFolderHost() = default;

    virtual void StopSyncLogFilesThread() = 0;
    virtual void StartSyncLogFilesThread() = 0;
    virtual bool IsWorkingFolderReady() const = 0;
    virtual void SetWorkingFolderReady() = 0;
};

// Installs the host (not owned; null removes it). Returns the previous one.
IWorkingFolderHost* SetWorkingFolderHost(IWorkingFolderHost* host);
// The installed host, or null.
IWorkingFolderHost* GetWorkingFolderHost();
