/*
 * Keeps sites and site groups in one database file. An operation reads the whole file into a local
 * CLocationHeader; a change edits that copy and writes it all back, so a refusal before the write
 * leaves the stored records alone. m_lock spans the read, the change and the write, and it nests
 * because the methods call one another. A message box raised under it waits for the outermost
 * release. A missing or empty database is given a default site, while a damaged one stays
 * untouched and blocks changes. Results are either kStore codes or 1 and 0 flags.
 */
#include "services/CSiteStore.h"

#include "foundation/CaseFolding.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "foundation/WorkingFolder.h"
#include "services/IViewNotifier.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace {

constexpr char kSiteDatabaseFile[] = "Locations.dat";
constexpr char kSiteUnitsFile[] = "SiteCfgUnitData.dat";
constexpr char16_t kDefaultSitePicture[] = u"DefaultSitePicture.bmp";
constexpr uint32_t kSiteDataTextId = 352;

// A nonzero code from GetConfigurationFolder is handed on unchanged, and path is left alone in
// that case.
int SiteDatabasePath(std::filesystem::path& path)
{
    std::filesystem::path folder;
    if (const uint32_t result = GetConfigurationFolder(folder); result != 0) {
        return static_cast<int>(result);
    }
    path = folder / kSiteDatabaseFile;
    return kStoreOk;
}

// The units file lives in the application data folder, not beside the site database, and any
// failure to find that folder becomes the one code kStoreNoAppDataFolder.
int SiteUnitsPath(std::filesystem::path& path)
{
    std::filesystem::path folder;
    if (GetAppDataFolder(folder) != kStoreOk) {
        return kStoreNoAppDataFolder;
    }
    path = folder / kSiteUnitsFile;
    return kStoreOk;
}

// Names as CompareNoCase matches them, one look-up each: a null name matches only another null name.
class FoldedNames
{
public:
    // False when the set already held the name in some letter case.
    bool Insert(const CWideString& name)
    {
        if (name.IsNull()) {
            // The first null name swaps false for true and returns true; a second one finds true
            // and returns false. An empty but non-null name goes into the set instead, so it does
            // not collide with a null one.
            return !std::exchange(m_null, true);
        }
        return m_names.insert(FoldedCase(name.View())).second;
    }

private:
    std::unordered_set<std::u16string> m_names;
    bool m_null = false;
};

// The first record of that name, site or group record.
CLocation* FindRecord(CLocationHeader& database, const CWideString& name)
{
    CLocation* record = nullptr;
    database.FindLocation(name, record);
    return record;
}

// Every record of the name, ignoring case, in database order: a file may hold case variants of a name,
// and the writes that apply to a name apply to each of them.
std::vector<CLocation*> RecordsNamed(CLocationHeader& database, const CWideString& name)
{
    std::vector<CLocation*> records;
    for (auto& record : database.locations) {
        if (record && record->name.CompareNoCase(name) == 0) {
            records.push_back(record.get());
        }
    }
    return records;
}

// Looks at sites as well as group records, so a group counts as in use even when no record of its
// own exists and just a site carries its name.
bool GroupInUse(const CLocationHeader& database, const CWideString& groupName)
{
    return std::any_of(database.locations.begin(), database.locations.end(), [&](const auto& record) {
        return record && record->group.CompareNoCase(groupName) == 0;
    });
}

void NotifyDefaultSiteAdded()
{
    // There may be no view to tell, in which case the stored site alone is enough.
    IViewNotifier* notifier = GetViewNotifier();
    if (!notifier) {
        return;
    }
    notifier->FillDashboardSiteCombo();
    auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
    request->actionCode = kTreeActionAddItem;
    request->parentKind = kTreeNodeSiteData;
    request->parentName = LoadMessageText(kSiteDataTextId);
    request->itemKind = kTreeNodeSite;
    request->itemText = kDefaultSiteName;
    request->itemKey = kDefaultSiteName;
    notifier->PostMyDataTreeRefreshRequest(std::move(request));
}

// A photo name stays inside the folder it is looked up in: no absolute path, no "..".
bool IsPlainRelativeName(const std::u16string& name)
{
    if (name.empty() || name.front() == u'/' || name.front() == u'\\') {
        return false;
    }
    size_t start = 0;
    // Checks the name one path component at a time. For "a/../b" the first pass sees "a", then
    // start is 2 and end is 4, the component is ".." and the name is refused; "a..b" is one
    // component and passes. After the last component start becomes size + 1, which ends the loop.
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of(u"/\\", start), name.size());
        if (name.compare(start, end - start, u"..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The words of every later failure while a damaged database is kept: the box at its first read has
// told that it is kept; these say why nothing about sites can be stored and where to look.
CWideString DamageNoticeOf(const std::filesystem::path& path, const StoreFileDamage& damage)
{
    const std::u16string database = Utf8ToUtf16(path.string());
    if (damage.copy.empty()) {
        return CWideString(
            FormatTextOf(ProgramText(u"The site database \"%s\" is damaged and is left as it is, "
                                     u"so no site can be added or changed. The help says how "
                                     u"to get the sites back."),
                         database.c_str()));
    }
    // The converted copy path is a temporary, but it lives until the whole expression ends, so its
    // c_str() stays valid during the formatting.
    return CWideString(FormatTextOf(
        ProgramText(u"The site database \"%s\" is damaged and is left as it is, so no site can be added or "
                    u"changed. A copy of it is kept as \"%s\". The help says how to get the sites back."),
        database.c_str(), Utf8ToUtf16(damage.copy.string()).c_str()));
}

} // namespace

// The common path for changes. The lock is held from read to write, so no other caller's update
// can fall in between and be overwritten. When change returns anything but kStoreOk, the edited
// copy is dropped and its code goes to the caller. A default site that ReadDatabase had to add has
// already been written by then.
template <class Change> int CSiteStore::ChangeDatabase(Change change)
{
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    if (const int result = ReadDatabase(database); result != kStoreOk) {
        return result;
    }
    if (const int result = change(database); result != kStoreOk) {
        return result;
    }
    return WriteDatabase(database);
}

// For changes that cannot refuse. The 1 says that the read and the write succeeded, not that a
// matching record was found; a missing site still gives 1.
template <class Change> int CSiteStore::ChangeDatabaseFlag(Change change)
{
    return ChangeDatabase([&](CLocationHeader& database) {
               change(database);
               return kStoreOk;
           }) == kStoreOk
               ? 1
               : 0;
}

// Call it with m_lock held, since it updates the damage notice and may queue a message box. A
// damaged file returns kStoreUnableToRead before the default-site step, which keeps the file from
// being overwritten by a nearly empty database. Other read errors pass through as they are.
int CSiteStore::ReadDatabase(CLocationHeader& database)
{
    std::filesystem::path path;
    if (const int result = SiteDatabasePath(path); result != kStoreOk) {
        return result;
    }
    database.RemoveAllLocations();
    StoreFileDamage damage;
    const int result = ReadWholeStoreFile(path, database, damage);
    if (result == kStoreUnableToRead) {
        TellDamagedDatabase(path, damage);
        m_damageNotice = DamageNoticeOf(path, damage);
        return result;
    }
    // Getting here means the file was not found damaged this time, so an earlier notice no longer
    // applies.
    m_damageNotice = CWideString();
    if (result == kStoreFileNotFound || (result == kStoreOk && database.locations.empty())) {
        // The result of adding the default site is dropped on purpose: even if it cannot be
        // written, the caller gets a usable database with that one site in memory.
        database.RemoveAllLocations();
        (void)AddDefaultSite(database);
        return kStoreOk;
    }
    return result;
}

// Reports what the latest look at the file found and does not read it again. The text has no
// content while no damage is known.
CWideString CSiteStore::DamagedDatabaseNotice()
{
    std::lock_guard lock(m_lock);
    return m_damageNotice;
}

void CSiteStore::TellDamagedDatabase(const std::filesystem::path& path, const StoreFileDamage& damage)
{
    // The file is read on nearly every call, so without this test the same damage would raise a
    // box each time. A file damaged in a different way has another fingerprint and is told again.
    if (damage.fingerprint == m_toldDamage) {
        return;
    }
    m_toldDamage = damage.fingerprint;
    const std::u16string database = Utf8ToUtf16(path.string());
    const std::u16string text =
        damage.copy.empty()
            ? FormatTextOf(
                  ProgramText(u"The site database \"%s\" cannot be read whole and is left as it is."),
                  database.c_str())
            : FormatTextOf(
                  ProgramText(u"The site database \"%s\" cannot be read whole and is left as it is. A "
                              u"copy of it is kept as \"%s\"."),
                  database.c_str(), Utf8ToUtf16(damage.copy.string()).c_str());
    m_lock.ShowWhenReleased(CWideString(text));
}

// The named methods lock and unlock are what std::lock_guard calls. Nested locking on one thread
// relies on m_mutex being recursive, and m_depth needs no protection of its own because it changes
// while the mutex is held.
void CSiteStore::StoreLock::lock()
{
    m_mutex.lock();
    ++m_depth;
}

void CSiteStore::StoreLock::unlock()
{
    std::optional<CWideString> box;
    // An inner release leaves the box waiting: with two nested locks the depth goes from 2 to 1
    // and nothing is shown, then from 1 to 0 and the text is taken out, so it appears once.
    if (--m_depth == 0) {
        box = std::exchange(m_box, std::nullopt);
    }
    // The mutex is released before the box opens. Otherwise other threads would be kept out of the
    // database until the user closed it.
    m_mutex.unlock();
    if (box) {
        ShowMessageBox(*box, kMessageBoxIconError);
    }
}

// Call it under the lock, or the text waits for some later release. A second text queued before
// the release replaces the first.
void CSiteStore::StoreLock::ShowWhenReleased(CWideString text)
{
    m_box = std::move(text);
}

int CSiteStore::WriteDatabase(CLocationHeader& database)
{
    std::filesystem::path path;
    if (const int result = SiteDatabasePath(path); result != kStoreOk) {
        return result;
    }
    // Callers already hold the lock; taking it again just raises the depth.
    std::lock_guard lock(m_lock);
    return WriteStoreFile(path, database);
}

int CSiteStore::AddDefaultSite(CLocationHeader& database)
{
    auto site = std::make_unique<CLocation>();
    site->name = kDefaultSiteName;
    // Added in memory before the write, so the caller's database holds the site even when the
    // write fails.
    database.locations.push_back(std::move(site));
    const int result = WriteDatabase(database);
    // Views are told after a successful write, so they are not asked to show a site that was not
    // stored.
    if (result == kStoreOk) {
        NotifyDefaultSiteAdded();
    }
    return result;
}

// On failure header comes back empty, without its previous contents. On success it holds no null
// records, which lets GetSiteNames use the records unchecked.
int CSiteStore::LoadSiteDatabase(CLocationHeader& header)
{
    CLocationHeader database;
    {
        // The inner block ends the lock before the repeats are removed. If this was the outermost
        // lock, a waiting damage box opens here.
        std::lock_guard lock(m_lock);
        if (const int result = ReadDatabase(database); result != kStoreOk) {
            header.RemoveAllLocations();
            return result;
        }
    }
    // Repeats of a site name, or of a group's name among the group records, collapse to the first.
    header.RemoveAllLocations();
    // Two sets are needed because AddSiteGroup gives all group records the same name; judged by
    // name, one group would survive. With sites "River" and "RIVER" and groups "North" and
    // "north", "River" and "North" remain. The file keeps its repeats, as this works on the loaded
    // copy.
    FoldedNames sites;
    FoldedNames groups;
    for (auto& record : database.locations) {
        if (!record) {
            continue;
        }
        const bool first =
            record->IsSiteGroupRecord() ? groups.Insert(record->group) : sites.Insert(record->name);
        if (first) {
            header.locations.push_back(std::move(record));
        }
    }
    return kStoreOk;
}

// The optional header is completed in memory first, even if reading the file then fails. For a
// missing or empty file ReadDatabase has already added the site, so the test at the end finds it
// and no second one is made.
int CSiteStore::EnsureDefaultSite(CLocationHeader* header)
{
    if (header && !header->SiteExists(kDefaultSiteName)) {
        auto site = std::make_unique<CLocation>();
        site->name = kDefaultSiteName;
        header->locations.push_back(std::move(site));
    }
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    if (const int result = ReadDatabase(database); result != kStoreOk) {
        return result;
    }
    return database.SiteExists(kDefaultSiteName) ? kStoreOk : AddDefaultSite(database);
}

int CSiteStore::AddSiteGroup(const CWideString& groupName)
{
    if (groupName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        if (GroupInUse(database, groupName)) {
            return kStoreDuplicateName;
        }
        auto group = std::make_unique<CLocation>();
        // A group is stored as a record of its own with a fixed name; its real name is in the
        // group field. That is how a group can exist before any site belongs to it.
        group->name = kSiteGroupRecordName;
        group->kind = kLocationKindSiteGroup;
        group->group = groupName;
        database.locations.push_back(std::move(group));
        return kStoreOk;
    });
}

// An empty name and a failed read both return plain 1, so the reason for the failure is lost here,
// unlike in the methods built on ChangeDatabase.
int CSiteStore::AddSiteRecord(const CLocation& site)
{
    if (site.name.IsEmpty()) {
        return 1;
    }
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    if (ReadDatabase(database) != kStoreOk) {
        return 1;
    }
    if (database.SiteExists(site.name)) {
        return kStoreDuplicateName;
    }
    database.locations.push_back(std::make_unique<CLocation>(site));
    return WriteDatabase(database);
}

// Overwrites the whole record, log files and notes included. Start from a fresh copy of the stored
// site, as SetSiteText does, or newer entries are lost.
int CSiteStore::UpdateSite(const CLocation& site)
{
    return ChangeDatabase([&](CLocationHeader& database) {
        CLocation* record = FindRecord(database, site.name);
        if (!record) {
            return kStoreRecordNotFound;
        }
        *record = site;
        return kStoreOk;
    });
}

int CSiteStore::ReplaceSite(const CWideString& oldName, const CLocation& site)
{
    if (oldName.IsEmpty() || site.name.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        CLocation* record = FindRecord(database, oldName);
        if (!record) {
            return kStoreRecordNotFound;
        }
        CLocation* named = FindRecord(database, site.name);
        // Finding the record itself is no clash, so a replacement that keeps its name passes; a
        // different record under the new name stops it.
        if (named && named != record) {
            return kStoreDuplicateName;
        }
        CLocation replacement = site;
        // Log files and notes are taken from the stored record, and those in the passed site are
        // ignored. The remaining fields, connections among them, come from the passed site.
        replacement.logFiles = CopyObjectArray(record->logFiles);
        replacement.notes = CopyObjectArray(record->notes);
        *record = replacement;
        return kStoreOk;
    });
}

int CSiteStore::DeleteSite(const CWideString& siteName, uint8_t deletePhoto)
{
    if (siteName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    if (const int result = ReadDatabase(database); result != kStoreOk) {
        return result;
    }
    const auto found =
        std::find_if(database.locations.begin(), database.locations.end(),
                     [&](const auto& record) { return record && record->name.CompareNoCase(siteName) == 0; });
    if (found == database.locations.end()) {
        return kStoreRecordNotFound;
    }
    // Copied before the erase, which destroys the record that owns the text.
    const CWideString photo = (*found)->photo;
    database.locations.erase(found);
    if (const int result = WriteDatabase(database); result != kStoreOk) {
        return result;
    }
    // The picture goes after the shorter database is stored. If the write fails, the site is still
    // in the file and its picture must still exist.
    if (deletePhoto == 1 && !photo.IsEmpty()) {
        DeleteSitePhoto(database, photo);
    }
    return kStoreOk;
}

// Expects the database after the site was erased; otherwise the site's own record would make the
// picture look shared and it would stay. Pictures used by another site and the default picture are
// kept.
void CSiteStore::DeleteSitePhoto(const CLocationHeader& database, const CWideString& photo)
{
    const bool shared =
        std::any_of(database.locations.begin(), database.locations.end(),
                    [&](const auto& record) { return record && record->photo.CompareNoCase(photo) == 0; });
    const std::u16string name(photo.View());
    if (shared || photo.CompareNoCase(kDefaultSitePicture) == 0 || !IsPlainRelativeName(name)) {
        return;
    }
    std::filesystem::path workingFolder;
    if (GetWorkingDirectory(workingFolder) != 0 || workingFolder.empty()) {
        return;
    }
    CWideString relative = photo;
    // Backslashes are separators on Windows alone, so they become slashes, which std::filesystem
    // accepts on all platforms.
    relative.Replace(u'\\', u'/');
    // The site is already gone from the database, so a picture that cannot be removed is not
    // treated as a failure.
    std::error_code ignored;
    std::filesystem::remove(workingFolder / "Configuration" / "Site Images" / relative.ToUtf8(), ignored);
}

int CSiteStore::SetSiteText(const CWideString& siteName, const CWideString& groupName)
{
    if (siteName.IsEmpty()) {
        return 0;
    }
    // GetSite and UpdateSite lock for themselves, but UpdateSite writes back the whole record.
    // Without this outer lock, a note added between the two calls would be overwritten.
    std::lock_guard lock(m_lock);
    CLocation site;
    if (GetSite(siteName, site) != kStoreOk) {
        return 0;
    }
    site.group = groupName;
    return UpdateSite(site) == kStoreOk ? 1 : 0;
}

// A 0 can also mean that the database could not be read, so it is no proof that the name is free.
int CSiteStore::IsGroupNameInUse(const CWideString& groupName)
{
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    return ReadDatabase(database) == kStoreOk && GroupInUse(database, groupName) ? 1 : 0;
}

int CSiteStore::RenameSiteGroup(const CWideString& oldName, const CWideString& newName)
{
    if (oldName.IsEmpty() || newName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        // A name that is already in use is refused, so a rename cannot merge two groups.
        if (GroupInUse(database, newName)) {
            return kStoreDuplicateName;
        }
        for (auto& record : database.locations) {
            if (record && record->group.CompareNoCase(oldName) == 0) {
                record->group = newName;
            }
        }
        return kStoreOk;
    });
}

// The sites of the group are kept and become ungrouped; just the group's own records are erased.
int CSiteStore::RemoveSiteGroup(const CWideString& groupName)
{
    if (groupName.IsEmpty()) {
        return 0;
    }
    return ChangeDatabaseFlag([&](CLocationHeader& database) {
        auto& records = database.locations;
        // Repeated group records of the group go too, or the group would come back with them.
        std::erase_if(records, [&](const auto& record) {
            return record && record->IsSiteGroupRecord() && record->group.CompareNoCase(groupName) == 0;
        });
        for (auto& record : records) {
            if (record && record->group.CompareNoCase(groupName) == 0) {
                record->group = u"";
            }
        }
    });
}

// Works on the caller's copy and writes nothing, so the groups stay in the file.
int CSiteStore::RemoveSiteGroupRecords(CLocationHeader& header)
{
    std::erase_if(header.locations, [](const auto& record) { return record && record->IsSiteGroupRecord(); });
    return 1;
}

int CSiteStore::LoadSites(CLocationHeader& header, uint8_t dropGroups)
{
    const int result = LoadSiteDatabase(header);
    if (dropGroups == 1) {
        RemoveSiteGroupRecords(header);
    }
    return result;
}

// The caller keeps the fingerprint between calls and starts with 0. The first call then reads and
// stores the file's value; a later call that finds the same value sets changed to false and leaves
// header as it was. changed is set to true at the start, so the failure paths report it too.
int CSiteStore::LoadSitesWhenChanged(CLocationHeader& header, uint8_t dropGroups, uint64_t& fingerprint,
                                     bool& changed)
{
    changed = true;
    std::filesystem::path path;
    if (const int result = SiteDatabasePath(path); result != kStoreOk) {
        return result;
    }
    uint64_t current = 0;
    {
        // Under the lock, so that the file is not examined while this store is writing it.
        std::lock_guard lock(m_lock);
        current = ArchiveFileFingerprint(path);
    }
    // A current value of 0 does not count as a match, even against a stored 0, so it leads to a
    // read.
    if (current != 0 && current == fingerprint) {
        changed = false;
        return kStoreOk;
    }
    // Taken before the read: a change in between makes the next call read again.
    const int result = LoadSites(header, dropGroups);
    // After a failed read 0 is kept, which makes the next call try again even if the file has not
    // changed.
    fingerprint = result == kStoreOk ? current : 0;
    return result;
}

// Names are added to whatever the vector already holds. With skipGroups false, a group record
// contributes its fixed record name, not the name of the group.
int CSiteStore::GetSiteNames(std::vector<CWideString>& names, bool skipGroups, bool skipDefault)
{
    CLocationHeader header;
    if (const int result = LoadSiteDatabase(header); result != kStoreOk) {
        return result;
    }
    for (const auto& record : header.locations) {
        if ((skipGroups && record->IsSiteGroupRecord()) ||
            (skipDefault && record->name.CompareNoCase(kDefaultSiteName) == 0)) {
            continue;
        }
        names.push_back(record->name);
    }
    return kStoreOk;
}

// Searches the list after repeats were removed, so of several case variants the first one is the
// candidate.
int CSiteStore::GetSite(const CWideString& siteName, CLocation& site)
{
    if (siteName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    CLocationHeader header;
    if (const int result = LoadSiteDatabase(header); result != kStoreOk) {
        return result;
    }
    return header.GetLocationCopy(siteName, site) ? kStoreOk : kStoreRecordNotFound;
}

// The note goes to each case variant of the site. A site that does not exist still gives kStoreOk,
// and the database is written back without a new note.
int CSiteStore::AddSiteNote(const CWideString& siteName, const CLocationNote& note)
{
    if (siteName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        for (CLocation* record : RecordsNamed(database, siteName)) {
            record->AddNote(note);
        }
        return kStoreOk;
    });
}

int CSiteStore::DeleteSiteNotes(const CWideString& siteName)
{
    if (siteName.IsEmpty()) {
        return 0;
    }
    return ChangeDatabaseFlag([&](CLocationHeader& database) {
        for (CLocation* record : RecordsNamed(database, siteName)) {
            record->RemoveAllNotes();
        }
    });
}

int CSiteStore::GetSiteNotes(const CWideString& siteName, ObjectArray<CLocationNote>& notes)
{
    CLocationHeader header;
    if (siteName.IsEmpty() || LoadSiteDatabase(header) != kStoreOk) {
        return 0;
    }
    if (CLocation* record = FindRecord(header, siteName)) {
        for (const auto& note : record->notes) {
            if (note) {
                // The records belong to the local header and die with it, so the caller receives
                // copies, added behind any notes already in the array.
                notes.push_back(std::make_unique<CLocationNote>(*note));
            }
        }
    }
    return 1;
}

int CSiteStore::AddSiteConnection(const CWideString& siteName, const CConnectionParams& connection)
{
    if (siteName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        for (CLocation* record : RecordsNamed(database, siteName)) {
            // A repeat found in a later case variant also undoes the additions to the earlier
            // ones, since they exist just in the local copy that is now dropped.
            if (record->HasConnection(connection.name)) {
                return kStoreDuplicateName; // nothing is written
            }
            record->AddConnection(connection);
        }
        return kStoreOk;
    });
}

int CSiteStore::RemoveSiteListEntry(const CWideString& siteName, const CWideString& connectionId)
{
    if (siteName.IsEmpty() || connectionId.IsEmpty()) {
        return 0;
    }
    return ChangeDatabaseFlag([&](CLocationHeader& database) {
        if (CLocation* record = FindRecord(database, siteName)) {
            record->RemoveStringListEntry(connectionId);
        }
    });
}

// A result of 1 says that the database was read, not that the site or the connection was found.
int CSiteStore::GetSiteConnection(const CWideString& siteName, const CWideString& connectionName,
                                  CConnectionParams& connection)
{
    CLocationHeader header;
    if (siteName.IsEmpty() || connectionName.IsEmpty() || LoadSiteDatabase(header) != kStoreOk) {
        return 0;
    }
    if (CLocation* record = FindRecord(header, siteName)) {
        record->GetConnectionByName(connectionName, connection);
    }
    return 1;
}

int CSiteStore::UpdateSiteConnection(const CWideString& siteName, const CWideString& oldConnectionName,
                                     const CConnectionParams& connection)
{
    if (siteName.IsEmpty() || oldConnectionName.IsEmpty()) {
        return kStoreInvalidParameter;
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        CLocation* record = FindRecord(database, siteName);
        if (!record) {
            return kStoreOk;
        }
        // A name found ignoring case but spelt otherwise than the old one is another connection's.
        if (record->HasConnection(connection.name) && connection.name.Compare(oldConnectionName) != 0) {
            return kStoreDuplicateName;
        }
        record->UpdateConnectionByName(oldConnectionName, connection);
        return kStoreOk;
    });
}

// Goes through the unreduced database, so ids held by case variants that LoadSiteDatabase would
// drop count too. A failed read gives 0, the same as an id that is not listed.
int CSiteStore::IsNameInAnySiteList(const CWideString& connectionId)
{
    std::lock_guard lock(m_lock);
    CLocationHeader database;
    if (ReadDatabase(database) != kStoreOk) {
        return 0;
    }
    for (const auto& record : database.locations) {
        if (!record) {
            continue;
        }
        for (const CWideString& id : record->connectionIds) {
            if (id.CompareNoCase(connectionId) == 0) {
                return 1;
            }
        }
    }
    return 0;
}

int CSiteStore::AddLogFileToSite(const CWideString& siteName, const CLocationLogFile& logFile,
                                 uint8_t createSite)
{
    // A log file without a site name is filed under the default site.
    const CWideString name = siteName.IsEmpty() ? CWideString(kDefaultSiteName) : siteName;
    // Held across both steps, so the site cannot be removed between its creation and the entry of
    // the log file. They are still separate writes: a site created here stays even if the second
    // step fails.
    std::lock_guard lock(m_lock);
    if (createSite) {
        CLocationHeader database;
        // A failed read is passed over here because ChangeDatabase below reads again and returns
        // the code.
        if (ReadDatabase(database) == kStoreOk && !database.SiteExists(name)) {
            CLocation site;
            site.name = name;
            if (const int result = AddSiteRecord(site); result != kStoreOk) {
                return result;
            }
        }
    }
    return ChangeDatabase([&](CLocationHeader& database) {
        for (CLocation* record : RecordsNamed(database, name)) {
            if (record->HasLogFile(logFile.fileName)) {
                return kStoreDuplicateName; // nothing is written
            }
            record->AddLogFile(logFile);
        }
        return kStoreOk;
    });
}

// The names are removed within one read and one write, where calling RemoveLogFileFromSite for
// each would rewrite the database every time.
int CSiteStore::RemoveLogFilesFromSite(const CWideString& siteName, const std::vector<CWideString>& fileNames)
{
    if (siteName.IsEmpty() || fileNames.empty()) {
        return 0;
    }
    return ChangeDatabaseFlag([&](CLocationHeader& database) {
        if (CLocation* record = FindRecord(database, siteName)) {
            for (const CWideString& fileName : fileNames) {
                record->RemoveLogFile(fileName);
            }
        }
    });
}

int CSiteStore::RemoveLogFileFromSite(const CWideString& siteName, const CWideString& fileName)
{
    if (siteName.IsEmpty()) {
        return 0;
    }
    return ChangeDatabaseFlag([&](CLocationHeader& database) {
        if (CLocation* record = FindRecord(database, siteName)) {
            record->RemoveLogFile(fileName);
        }
    });
}

int CSiteStore::LoadSiteCoordinateUnits(CPersistSiteCoordinateUnit& units)
{
    std::filesystem::path path;
    if (const int result = SiteUnitsPath(path); result != kStoreOk) {
        return result;
    }
    // Damage is handled differently here: the units file is read with SetAside, while a damaged
    // site database is left in its place.
    return ReadStoreFile(path, units, DamagedFile::SetAside);
}

int CSiteStore::SaveSiteCoordinateUnits(const CPersistSiteCoordinateUnit& units)
{
    std::filesystem::path path;
    if (const int result = SiteUnitsPath(path); result != kStoreOk) {
        return result;
    }
    // WriteStoreFile is given a modifiable object and units is const, so a copy is written.
    CPersistSiteCoordinateUnit copy = units;
    return WriteStoreFile(path, copy);
}
