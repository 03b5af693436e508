/*
 * Turns a nonzero status from the global GetTranslateFolder into an empty path.
 */
#include "app/WorkingFolderTextTableHost.h"

#include "foundation/WorkingFolder.h"

std::filesystem::path WorkingFolderTextTableHost::GetTranslateFolder()
{
    std::filesystem::path folder;
    if (::GetTranslateFolder(folder) != 0) {
        folder.clear();
    }
    return folder;
}
