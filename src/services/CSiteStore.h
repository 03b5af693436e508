#pragma once
// The site database "Locations.dat" behind ILocationMaster. Each operation reads the whole file into
// a working header and, when it changes something, writes that header back whole under the same
// hold of the store lock.

#include "services/ILocationMaster.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

struct StoreFileDamage;

class CSiteStore : public ILocationMaster
{
public:
    int AddSiteGroup(const CWideString& groupName) override;
    int EnsureDefaultSite(CLocationHeader* header) override;
    int AddSiteRecord(const CLocation& site) override;
    int UpdateSite(const CLocation& site) override;
    int ReplaceSite(const CWideString& oldName, const CLocation& site) override;
    int DeleteSite(const CWideString& siteName, uint8_t deletePhoto) override;
    int SetSiteText(const CWideString& siteName, const CWideString& groupName) override;
    int IsGroupNameInUse(const CWideString& groupName) override;
    int RenameSiteGroup(const CWideString& oldName, const CWideString& newName) override;
    int RemoveSiteGroup(const CWideString& groupName) override;
    int RemoveSiteGroupRecords(CLocationHeader& header) override;
    int LoadSites(CLocationHeader& header, uint8_t dropGroups) override;
    int LoadSitesWhenChanged(CLocationHeader& header, uint8_t dropGroups, uint64_t& fingerprint,
                             bool& changed) override;
    int GetSiteNames(std::vector<CWideString>& names, bool skipGroups, bool skipDefault) override;
    int GetSite(const CWideString& siteName, CLocation& site) override;
    int AddSiteNote(const CWideString& siteName, const CLocationNote& note) override;
    int DeleteSiteNotes(const CWideString& siteName) override;
    int GetSiteNotes(const CWideString& siteName, ObjectArray<CLocationNote>& notes) override;
    int AddSiteConnection(const CWideString& siteName, const CConnectionParams& connection) override;
    int RemoveSiteListEntry(const CWideString& siteName, const CWideString& connectionId) override;
    int GetSiteConnection(const CWideString& siteName, const CWideString& connectionName,
                          CConnectionParams& connection) override;
    int UpdateSiteConnection(const CWideString& siteName, const CWideString& oldConnectionName,
                             const CConnectionParams& connection) override;
    int IsNameInAnySiteList(const CWideString& connectionId) override;
    int AddLogFileToSite(const CWideString& siteName, const CLocationLogFile& logFile,
                         uint8_t createSite) override;
    int RemoveLogFilesFromSite(const CWideString& siteName,
                               const std::vector<CWideString>& fileNames) override;
    int RemoveLogFileFromSite(const CWideString& siteName, const CWideString& fileName) override;
    int LoadSiteCoordinateUnits(CPersistSiteCoordinateUnit& units) override;
    int SaveSiteCoordinateUnits(const CPersistSiteCoordinateUnit& units) override;
    CWideString DamagedDatabaseNotice() override;

private:
    // The store lock, re-entrant. The box about a damaged database asked for under it is shown once the
    // outermost hold ends: a worker waits for its box, and must not hold up a thread waiting here.
    class StoreLock
    {
    public:
        void lock();
        void unlock();
        void ShowWhenReleased(CWideString text);

    private:
        std::recursive_mutex m_mutex;
        int m_depth = 0;
        std::optional<CWideString> m_box;
    };

    // Every record of the file. A missing or empty database gets "Default Site" (written); one that
    // cannot be read whole is left as it is, kept as a damaged copy and told in a box. The store lock
    // must be held.
    int ReadDatabase(CLocationHeader& database);
    // Asks for the one box about a damaged database, once for each damage in a run. Lock held.
    void TellDamagedDatabase(const std::filesystem::path& path, const StoreFileDamage& damage);
    int WriteDatabase(CLocationHeader& database);
    // The copy callers see: records whose names (group records: groups) repeat are left out.
    int LoadSiteDatabase(CLocationHeader& header);
    int AddDefaultSite(CLocationHeader& database);
    // Reads, lets change alter the working header and writes it when change returns kStoreOk; a
    // non-zero result of the read or of change is returned.
    template <class Change> int ChangeDatabase(Change change);
    // The same for the true/false operations: 1 only when the write succeeded.
    template <class Change> int ChangeDatabaseFlag(Change change);
    void DeleteSitePhoto(const CLocationHeader& database, const CWideString& photo);

    StoreLock m_lock;
    // The fingerprint of the damaged bytes told last; 0 none.
    uint64_t m_toldDamage = 0;
    // What DamagedDatabaseNotice gives: set by a read that finds the database damaged, emptied by one
    // that does not. Lock held.
    CWideString m_damageNotice;
};
