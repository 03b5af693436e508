#pragma once
// The site database "Locations.dat" behind ILocationMaster. Each operation reads the whole file into
// a working header and, when it changes something, writes that header back whole under the same
// hold of the store lock.

#include "services/ILocationMaster.h"

#include <filesystem>
#include <mutex>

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

private:
    // Every record of the file. A missing or empty database gets "Default Site" (written). The store
    // lock must be held.
    int ReadDatabase(CLocationHeader& database);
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

    std::recursive_mutex m_lock;
};
