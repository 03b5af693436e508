/*
 * Reads the site database for lists of names, deletes sites together with their log files, and
 * matches log set-ups and log types against the connected device. The list functions load a fresh
 * header through the location master on each call, so they show the database as it is then;
 * ProbeSiteDatabase goes to the file directly and needs no master. Deleting a site is the one path
 * that ties the parts together: it checks the device, removes the record, updates the views, then
 * reloads the database to decide which files may go. Most failures come back as 0, some after a
 * message box.
 */
#include "services/SiteDatabaseUtilities.h"

#include "device/Catalogue.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/CMVeskWrappers.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/IViewNotifier.h"
#include "services/ServiceResultCodes.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/LogFileLock.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/WorkingFolderManagement.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Stored before any check, so the state reads 999 for an empty path as well as for a file that
// could be read.
constexpr uint16_t kProbeStateUntouched = 999;
constexpr uint16_t kProbeStateNeedsUpgrade = 0;
constexpr uint32_t kTextSiteHasActiveLog = 767;
constexpr uint32_t kTextNotAllFilesDeleted = 703;
constexpr const char16_t* kGraphSettingsSuffix = u".graph";

// The file of a stored name inside the folder: "\" reads as "/"; an absolute name or one with a ".."
// part gives none, so a damaged or hostile database cannot reach other files.
std::optional<fs::path> FileInsideFolder(const fs::path& folder, CWideString storedName)
{
    storedName.Replace(u'\\', u'/');
    const fs::path name(storedName.ToUtf8());
    // Must come before the join below: joining an absolute path would replace the folder
    // altogether.
    if (name.empty() || name.is_absolute() || name.has_root_name()) {
        return std::nullopt;
    }
    // Whole parts are compared, so logs/../../a gives none while a name such as a..b is accepted.
    for (const fs::path& part : name) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    return folder / name;
}

// True when a record of the database files that log. The database is read after the site's record went,
// so a record whose name differs from the deleted one only in case still keeps its logs.
bool FiledByAnotherSite(const CLocationHeader& remaining, const CWideString& fileName)
{
    // Compares without regard to case, so LOG1 filed elsewhere protects log1 of the deleted site.
    return std::any_of(remaining.locations.begin(), remaining.locations.end(), [&](const auto& site) {
        return std::any_of(site->logFiles.begin(), site->logFiles.end(), [&](const auto& logFile) {
            return logFile->fileName.CompareNoCase(fileName) == 0;
        });
    });
}

// Moves the site's own files to the trash; true when every one went.
bool RecycleSiteFiles(const CLocation& site, const CLocationHeader& remaining, const fs::path& siteDataFolder)
{
    // Held for the whole loop, so no other holder of the log file lock works on these files
    // between two moves.
    std::lock_guard lock(GetLogFileLock());
    bool allRemoved = true;
    for (const auto& logFile : site.logFiles) {
        // A shared file is left alone and does not count as a failure.
        if (FiledByAnotherSite(remaining, logFile->fileName)) {
            continue;
        }
        const auto file = FileInsideFolder(siteDataFolder, logFile->fileName);
        // On failure the companion is skipped too, so a log that stays keeps its graph settings.
        // The result of moving the companion itself is ignored.
        if (!file || MoveToRecycleBin(CWideString::FromUtf8(file->string())) != 0) {
            allRemoved = false;
            continue;
        }
        (void)MoveToRecycleBin(CWideString::FromUtf8(file->string()) + kGraphSettingsSuffix);
    }
    return allRemoved;
}

} // namespace

uint32_t ProbeSiteDatabase(const CWideString& path, uint16_t* state)
{
    if (state) {
        *state = kProbeStateUntouched;
    }
    if (path.IsEmpty()) {
        return kServiceInvalidInput;
    }
    CLocationHeader header;
    // Only the unreadable result counts as a failure; any other result of the load gives 0 and
    // leaves the state at 999. The loaded header is thrown away.
    if (LoadObjectFromFile(fs::path(path.ToUtf8()), header) == kArchiveFileUnreadable) {
        if (state) {
            *state = kProbeStateNeedsUpgrade;
        }
        return kServiceDesktopFileReadFailed;
    }
    return 0;
}

int GetSiteNames(const CWideString& groupName, std::vector<CWideString>& names, bool /*unused*/)
{
    // Cleared before anything can fail, so a result of 0 comes with an empty list.
    names.clear();
    ILocationMaster* sites = GetLocationMasterInterface();
    if (!sites) {
        return 0;
    }
    CLocationHeader header;
    if (const int result = sites->LoadSites(header, 1); result != kStoreOk) {
        ShowSiteListReadError(result);
        return 0;
    }
    for (const auto& site : header.locations) {
        if (site->kind == kLocationKindSite && site->group.CompareNoCase(groupName) == 0) {
            names.push_back(site->name);
        }
    }
    return 1;
}

int GetSiteGroupNames(std::vector<CWideString>& names)
{
    names.clear();
    ILocationMaster* sites = GetLocationMasterInterface();
    CLocationHeader header;
    if (!sites || sites->LoadSites(header, 0) != kStoreOk) {
        return 0;
    }
    // Records of every kind are looked at, not just sites, so a group can be listed without a site
    // in it.
    for (const auto& record : header.locations) {
        if (record->group.IsEmpty()) {
            continue;
        }
        CWideString group = record->group;
        group.Trim();
        // Compares the trimmed name without regard to case: North followed by "north " gives the
        // single entry North.
        const bool known = std::any_of(names.begin(), names.end(), [&](const CWideString& name) {
            return name.CompareNoCase(group) == 0;
        });
        if (!known) {
            names.push_back(group);
        }
    }
    return 1;
}

CWideString DamagedSiteDatabaseText(const CWideString& lead)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    const CWideString notice = sites ? sites->DamagedDatabaseNotice() : CWideString();
    // The lead alone is not returned: without a notice the result is empty, which
    // ShowSiteListReadError uses as its test for a damaged database.
    if (notice.IsEmpty() || lead.IsEmpty()) {
        return notice;
    }
    return lead + u"\n" + notice;
}

void ShowSiteListReadError(int result)
{
    // Both conditions are needed: an unreadable database without a notice still gets the error
    // box.
    if (result == kStoreUnableToRead && !DamagedSiteDatabaseText().IsEmpty()) {
        return;
    }
    ShowDatabaseErrorMessage(result);
}

void SortSiteList(std::vector<CLocation*>& sites)
{
    // Only the pointers move, not the sites. The comparison reads through them, so none may be
    // null.
    std::stable_sort(sites.begin(), sites.end(), [](const CLocation* a, const CLocation* b) {
        return a->name.CompareNoCase(b->name) < 0;
    });
}

int DeleteSiteWithFiles(CMVesk& device, const CWideString& siteName)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    ISettings* settings = GetSettingsInterface();
    if (!sites || !settings) {
        return 0;
    }
    const fs::path siteDataFolder(settings->GetSiteDataFolder().ToUtf8());
    CLocation site;
    // The copy in site is needed later, because its list of log files is gone from the database
    // once the record is deleted. The name is compared again, so a record of another name is not
    // deleted.
    if (sites->GetSite(siteName, site) != kStoreOk || site.name.CompareNoCase(siteName) != 0) {
        return 0;
    }
    bool clearDeviceSite = false;
    // Only a ready device set to this same site matters here; with any other device, or none, the
    // deletion goes ahead and the device is left as it is.
    if (device.IsDeviceReady() && device.GetSiteName().CompareNoCase(siteName) == 0) {
        const uint16_t logStatus = device.GetLastDeviceStatus();
        if (logStatus == kLogRunning || logStatus == kLogSuspended) {
            MessageBoxFormat(kMessageBoxOk, kTextSiteHasActiveLog, siteName);
            return 0;
        }
        // Only noted here and carried out after the record is deleted, so a failed deletion leaves
        // the device's site as it was.
        clearDeviceSite = true;
    }
    // The record goes first: a failed write keeps every file, so no site is left naming trashed logs.
    if (const int deleted = sites->DeleteSite(siteName, 1); deleted != kStoreOk) {
        ShowDatabaseErrorMessage(deleted);
        return 0;
    }
    IViewNotifier* notifier = GetViewNotifier();
    if (clearDeviceSite) {
        device.SetSiteInfo(u"", 0.0, 0.0, 0.0);
        if (notifier) {
            notifier->UpdateSiteCommandState();
        }
    }
    if (notifier) {
        notifier->FillDashboardSiteCombo();
    }
    // A database that cannot be read again keeps every file: it may still file them.
    CLocationHeader remaining;
    // The order of the two operands matters: files are moved only after the reload succeeded, and
    // a failed reload counts as files not removed.
    const bool allRemoved =
        sites->LoadSites(remaining, 1) == kStoreOk && RecycleSiteFiles(site, remaining, siteDataFolder);
    if (!allRemoved) {
        MessageBoxFormat(kMessageBoxOk, kTextNotAllFilesDeleted, siteName);
    }
    // 0 does not mean that the site still exists: when only files stayed behind, its record is
    // already gone.
    return allRemoved ? 1 : 0;
}

uint32_t RemoveUnsupportedLogParameters(CMVesk& device, CLogConfigurationData_s* config)
{
    if (!config) {
        return 0;
    }
    std::vector<CSensorPortParameter_s> offered;
    const uint32_t read = device.RefreshSensorParameters(offered, false);
    // The index moves on only when a parameter is kept. With A, B and C and B unsupported,
    // removing index 1 brings C to index 1, where the next pass checks it; the count is read again
    // each time.
    for (int index = 0; index < config->GetParameterCount();) {
        const WizardParameter_s& parameter = *config->GetParameterAt(index);
        const auto found = std::find_if(offered.begin(), offered.end(), [&](const CSensorPortParameter_s& p) {
            return p.sensorPort == parameter.sensorConnection && p.parameterNumber == parameter.parameterNumber;
        });
        // The unit the instrument's parameter reads in now is one it logs, also where its list of units
        // leaves it out (a level or a TDS parameter of its own default unit).
        const bool supported =
            found != offered.end() &&
            (found->unitId == parameter.unitsId ||
             device.HasDeviceParameterUnit(parameter.sensorConnection, parameter.parameterNumber, parameter.unitsId));
        if (supported) {
            ++index;
        } else {
            config->RemoveParameterAt(index);
        }
    }
    return read;
}

int FindSensorPortParameterIndex(uint16_t parameterId, CSensorPortParameter_s* out,
                                 const std::vector<CSensorPortParameter_s>& list)
{
    for (const CSensorPortParameter_s& entry : list) {
        if (entry.parameterId != parameterId) {
            continue;
        }
        // Copied field by field, so the fields not named here keep what the caller had in them. A
        // null out only asks whether the parameter is in the list.
        if (out) {
            out->sensorPort = entry.sensorPort;
            out->parameterNumber = entry.parameterNumber;
            out->parameterId = entry.parameterId;
            out->quality = entry.quality;
            out->unitId = entry.unitId;
            out->value = entry.value;
            out->sentinelValue = entry.sentinelValue;
            out->parameterName = entry.parameterName;
        }
        return 1;
    }
    return 0;
}

int GetDeviceLogTypes(CMVesk& device, uint16_t logType, uint16_t* version)
{
    if (!device.IsDeviceReady()) {
        return 0;
    }
    CDynArray<SupportedFileType_s> types;
    // A failed read also gives 0, so 0 alone does not prove that the device lacks the log type.
    if (FacadeFailed(device.GetSupportedLogTypes(types))) {
        return 0;
    }
    for (uint32_t i = 0; i < types.GetCount(); ++i) {
        // The first entry of the type decides the version; later entries of the same type are not
        // looked at.
        if (types[i].logType == logType) {
            if (version) {
                *version = types[i].version;
            }
            return 1;
        }
    }
    return 0;
}
