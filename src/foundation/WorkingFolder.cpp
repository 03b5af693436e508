/*
 * Works out the program's folders by asking the disk and the registry on each call. The working
 * folder comes from a stored value or, failing that, from the documents folder; the fixed
 * sub-folders are built by SubFolder, which takes the parent's getter as a function pointer. A
 * nested folder therefore runs down a chain, such as archive, site data, working folder, and each
 * level is ensured before the one below it.
 */
#include "foundation/WorkingFolder.h"

#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "platform/Win32Errors.h"
#include "platform/XdgFolders.h"

#include <cerrno>
#include <system_error>

namespace {

bool IsFolder(const std::filesystem::path& path)
{
    // The error_code overload does not throw: a path that cannot be examined counts as no folder.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// 0 when path is a folder afterwards; the reason it is not otherwise.
uint32_t EnsureFolder(const std::filesystem::path& path)
{
    if (IsFolder(path)) {
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // The disk decides, not ec, so a folder that another process made in the meantime still counts
    // as success.
    if (IsFolder(path)) {
        return 0;
    }
    // A file in the way makes create_directories fail with EEXIST, or report nothing at all.
    const int error = ec ? ec.value() : EEXIST;
    return platform::HResultFromWin32(platform::Win32ErrorFromErrno(error));
}

// WorkingDir of one hive when it names an existing folder.
bool ReadWorkingDir(RegistryRoot root, std::filesystem::path& folder)
{
    CRegistryKey key;
    CWideString stored;
    // An empty text, which SetWorkingDirectory writes for a null path, counts as no setting and
    // lets the next choice apply.
    if (key.Open(root, kVelmoraKeyPath, KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue(u"WorkingDir", stored) != ERROR_SUCCESS || stored.IsEmpty()) {
        return false;
    }
    const std::filesystem::path path(stored.ToUtf8());
    // A relative path would depend on the current folder of the moment.
    if (!path.is_absolute() || !IsFolder(path)) {
        return false;
    }
    folder = path;
    return true;
}

// The folder name inside the folder that parent gives; parent's failure comes first.
uint32_t SubFolder(uint32_t (*parent)(std::filesystem::path&), std::filesystem::path& folder,
                   const char* name)
{
    std::filesystem::path base;
    const uint32_t result = parent(base);
    // Set even when the parent failed, so the caller can still name the intended place;
    // EnsureFolder is then skipped.
    folder = base / name;
    return result != 0 ? result : EnsureFolder(folder);
}

} // namespace

uint32_t GetWorkingDirectory(std::filesystem::path& folder)
{
    // A stored folder is only tested, not created: one that has been deleted falls through to the
    // next hive, then to the default.
    if (ReadWorkingDir(HKEY_CURRENT_USER, folder) || ReadWorkingDir(HKEY_LOCAL_MACHINE, folder)) {
        return 0;
    }
    folder = platform::DocumentsFolder() / "Velmora Data";
    return EnsureFolder(folder);
}

uint32_t SetWorkingDirectory(const char16_t* path)
{
    uint32_t userResult = ERROR_SUCCESS;
    for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        CRegistryKey key;
        uint32_t result = key.Create(root, kVelmoraKeyPath);
        if (result == ERROR_SUCCESS) {
            result = key.SetStringValue(u"WorkingDir", path ? path : u"");
        }
        // A failed machine-wide write is dropped, so a user without rights to that hive still gets
        // success.
        if (root == HKEY_CURRENT_USER) {
            userResult = result;
        }
    }
    return userResult;
}

uint32_t GetCabsFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "CABs");
}

uint32_t GetConfigurationFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Configuration");
}

uint32_t GetSiteImagesFolder(std::filesystem::path& folder)
{
    return SubFolder(GetConfigurationFolder, folder, "Site Images");
}

uint32_t GetExportedDataFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Exported Data");
}

uint32_t GetFirmwareFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Firmware");
}

uint32_t GetManualsFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Manuals");
}

uint32_t GetSiteDataFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Site Data");
}

uint32_t GetArchiveFolder(std::filesystem::path& folder)
{
    return SubFolder(GetSiteDataFolder, folder, "Archive");
}

uint32_t GetCalReportsFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "CalReports");
}

uint32_t GetTranslateFolder(std::filesystem::path& folder)
{
    return SubFolder(GetWorkingDirectory, folder, "Translate");
}
