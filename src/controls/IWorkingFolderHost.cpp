/*
 * Keeps one unowned host pointer for the process; setting returns the former host so that a
 * temporary replacement can restore it.
 */
#include "controls/IWorkingFolderHost.h"

namespace {

IWorkingFolderHost*& InstalledHost()
{
    static IWorkingFolderHost* host = nullptr;
    return host;
}

} // namespace

IWorkingFolderHost* SetWorkingFolderHost(IWorkingFolderHost* host)
{
    IWorkingFolderHost* previous = InstalledHost();
    InstalledHost() = host;
    return previous;
}

IWorkingFolderHost* GetWorkingFolderHost()
{
    return InstalledHost();
}
