#pragma once
// The site database "Locations.dat" in the working folder's configuration folder: sites, site groups
// (records named "*" of kind 1 whose group field is the group's name), their notes, connections,
// connection ids, photos and filed log files.
//
// Every operation reads the whole file; one that changes something writes it back whole, every
// record the file held included. Callers receive copies, in which records whose names differ only in
// letter case collapse to the first. Names compare without regard to case. A missing or empty
// database gets "Default Site" (the tree and the dashboard are told through the view notifier).
//
// Results: "code" operations return the store codes (services/StoreResultCodes.h), "bool" ones 1 or
// 0. Any thread (the user-interface and the log-sync thread both use it); an operation holds the
// store lock from its read to its write, so concurrent changes are never lost.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLocation.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/CLocationNote.h"
#include "sitedb/CPersistSiteCoordinateUnit.h"

#include <cstdint>
#include <vector>

inline constexpr char16_t kDefaultSiteName[] = u"Default Site";
inline constexpr char16_t kSiteGroupRecordName[] = u"*";

class ILocationMaster
{
public:
    virtual ~ILocationMaster() = default;

    // code: 1008 empty name, 1010 when any record carries the group already.
    virtual int AddSiteGroup(const CWideString& groupName) = 0;
    // code: adds "Default Site" to the caller's header when given and lacking it, and to the database
    // when that lacks it (written; the views are told).
    virtual int EnsureDefaultSite(CLocationHeader* header) = 0;
    // code: 1 for an empty name or an unreadable database, 1010 when the site exists.
    virtual int AddSiteRecord(const CLocation& site) = 0;
    // code: replaces the record of the site's name; 1009 when none.
    virtual int UpdateSite(const CLocation& site) = 0;
    // code: replaces the record of oldName by site in one write, keeping the log files and notes the
    // stored record holds; 1009 when there is none, 1010 when site's name is another site's.
    virtual int ReplaceSite(const CWideString& oldName, const CLocation& site) = 0;
    // code: 1008 empty name, 1009 none. With deletePhoto 1 the site's photo in "Site Images" goes too,
    // unless another record shows it or it is the default picture.
    virtual int DeleteSite(const CWideString& siteName, uint8_t deletePhoto) = 0;
    // bool: the site's group becomes groupName.
    virtual int SetSiteText(const CWideString& siteName, const CWideString& groupName) = 0;
    // bool: any record, site or group record, carries the group.
    virtual int IsGroupNameInUse(const CWideString& groupName) = 0;
    // code: 1008 an empty name, 1010 when the new name is in use; every record of the old group moves.
    virtual int RenameSiteGroup(const CWideString& oldName, const CWideString& newName) = 0;
    // bool: removes the group record; its sites stay, with no group.
    virtual int RemoveSiteGroup(const CWideString& groupName) = 0;
    // bool: removes the group records from the caller's header (the file is not touched).
    virtual int RemoveSiteGroupRecords(CLocationHeader& header) = 0;
    // code: the database's records, without group records when dropGroups is 1.
    virtual int LoadSites(CLocationHeader& header, uint8_t dropGroups) = 0;
    // code: LoadSites, unless the database file holds the bytes it held when fingerprint was taken:
    // then changed is false and header is left alone. fingerprint becomes that of what was read (0, for
    // "none", makes it a plain LoadSites).
    virtual int LoadSitesWhenChanged(CLocationHeader& header, uint8_t dropGroups, uint64_t& fingerprint,
                                     bool& changed) = 0;
    // code: appends the record names in file order (names is not emptied first).
    virtual int GetSiteNames(std::vector<CWideString>& names, bool skipGroups, bool skipDefault) = 0;
    // code: 1008 empty name, 1009 none.
    virtual int GetSite(const CWideString& siteName, CLocation& site) = 0;
    // code: 1008 empty name; written also when no site matched.
    virtual int AddSiteNote(const CWideString& siteName, const CLocationNote& note) = 0;
    // bool.
    virtual int DeleteSiteNotes(const CWideString& siteName) = 0;
    // bool: appends copies of the site's notes.
    virtual int GetSiteNotes(const CWideString& siteName, ObjectArray<CLocationNote>& notes) = 0;
    // code: 1008 empty name, 1010 when the site keeps a connection of that name.
    virtual int AddSiteConnection(const CWideString& siteName, const CConnectionParams& connection) = 0;
    // bool: removes a saved connection's id from the site.
    virtual int RemoveSiteListEntry(const CWideString& siteName, const CWideString& connectionId) = 0;
    // bool: fills out from the site's connection of that name (unchanged when none); 1 also then.
    virtual int GetSiteConnection(const CWideString& siteName, const CWideString& connectionName,
                                  CConnectionParams& connection) = 0;
    // code: 1008 an empty name; 1010 when another connection of the site has the new name (a change
    // of letter case only counts as another); the read's failure.
    virtual int UpdateSiteConnection(const CWideString& siteName, const CWideString& oldConnectionName,
                                     const CConnectionParams& connection) = 0;
    // bool: any site keeps the connection id.
    virtual int IsNameInAnySiteList(const CWideString& connectionId) = 0;
    // code: an empty site name files under "Default Site"; with createSite 1 a missing site is made;
    // 1010 when the site has the file already.
    virtual int AddLogFileToSite(const CWideString& siteName, const CLocationLogFile& logFile,
                                 uint8_t createSite) = 0;
    // bool.
    virtual int RemoveLogFilesFromSite(const CWideString& siteName,
                                       const std::vector<CWideString>& fileNames) = 0;
    virtual int RemoveLogFileFromSite(const CWideString& siteName, const CWideString& fileName) = 0;

    // code: "SiteCfgUnitData.dat" in the per-user application-data folder (-1 without it); a damaged
    // file is deleted by the read (1005).
    virtual int LoadSiteCoordinateUnits(CPersistSiteCoordinateUnit& units) = 0;
    virtual int SaveSiteCoordinateUnits(const CPersistSiteCoordinateUnit& units) = 0;

    // While the last read of the database found it damaged (it is left as it is), the text that says
    // so, names the file and its kept copy and points to the help; empty otherwise.
    virtual CWideString DamagedDatabaseNotice() = 0;
};
