#pragma once
// One downloaded data log as an object: its configuration, its notes and its data, loaded from and
// saved to a ".vml" container file, and the export of a loaded log as text or CSV. Every operation
// holds the object's recursive lock for its whole run and returns 0, an informational code or a
// failure; an exception inside gives 0x8000FFFF.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "logfile/CTWLogFileDataAndCfg.h"
#include "logfile/CTWLogNotesRecord.h"

#include <cstdint>

inline constexpr uint32_t kLogNotLoaded = 0x8102006E;      // "Log file is not loaded."
inline constexpr uint32_t kLogMergeBadName = 0x81020083;   // "Invalid log file log name - merge."
inline constexpr uint32_t kLogMergeBadType = 0x81020084;   // "Invalid log file log type - merge."
inline constexpr uint32_t kLogMergeBadMap = 0x81020085;    // "Invalid log file parameter map - merge."
inline constexpr uint32_t kLogMergeBadSerial = 0x81020088; // "Invalid log file device serial number - merge."
inline constexpr uint32_t kLogMergeBadId = 0x8102008B;     // "Invalid log file id - merge."
inline constexpr uint32_t kLogChannelCountMismatch = 0x81020090; // "Mismatched log file data channel count."
inline constexpr uint32_t kLogNotesNotLoaded = 0x81020093;       // "Log file notes are not loaded."
inline constexpr uint32_t kLogSaveInCursorMode = 0x8102009F;     // "Unable to save log file in cursor mode."

// What Load reads: the configuration; plus the notes; plus the data in full; or in cursor mode.
enum LogLoadMode : uint32_t
{
    kLoadNothing = 0,
    kLoadConfiguration = 1,
    kLoadNotes = 2,
    kLoadFull = 3,
    kLoadCursor = 4,
};

// 1970-01-01 00:00:00.000, a Thursday: the creation time of a log that has none.
inline constexpr SYSTEMTIME kNoLogCreationTime = {1970, 1, 4, 1, 0, 0, 0, 0};

namespace TWSystem {

class CTWLogFile : public CTWLogFileDataAndCfg
{
public:
    CTWLogFile();
    ~CTWLogFile() override;
    CTWLogFile(const CTWLogFile&) = delete;
    CTWLogFile& operator=(const CTWLogFile&) = delete;

    // Notes, load mode, path and creator fields, then the data and the configuration.
    void Clear() override;

    // Clears, then reads the file as far as the mode says. 0x81020002 for a missing file; the reader's
    // or the parser's code (the object cleared again) when the configuration cannot be had; in mode 2
    // the result of reading the notes; in modes 3 and 4 the data loader's result (0x01020082 when the
    // file holds no data; a failure keeps configuration and notes).
    uint32_t Load(const CWideString& path, uint32_t mode);
    // Writes configuration, notes and (when loaded) data back to the file path. 0x81020001 without a
    // path; 0x8102009F for an object loaded without all of its notes and data (modes 1, 2 and 4). The
    // file is replaced only by a complete new one.
    uint32_t Save();
    // Writes a new file; the same path as the object's goes through Save. Notes and data only when
    // their flags are set and there are some. A failure leaves no new file; success makes the path the
    // object's file path.
    uint32_t SaveAs(const CWideString& path, bool withNotes, bool withData);

    // Appends log B to log A (same log GUID, name, type, serial number and channel map) into a new
    // file: notes and rows merged in time order, a time stamp and record present in both taken once
    // (A's row on equal times). An empty merged path becomes a new name beside A, returned in it.
    static uint32_t Append(const CWideString& pathA, const CWideString& pathB, CWideString& mergedPath);

    // A copy of the note records; always 0.
    uint32_t GetNotes(CDynArray<CTWLogNotesRecord>& notes) const;
    // The array is emptied first; 0x81020093 when no notes were loaded.
    uint32_t GetNoteRecords(CDynArray<CTWLogNotesRecord>& notes) const;
    // For a log built in memory: the notes in time order. Marks the notes loaded.
    uint32_t SetNoteRecords(const CDynArray<CTWLogNotesRecord>& notes);
    uint32_t AddNoteRecord(const CTWLogNotesRecord& note);
    bool AreNotesLoaded() const;
    uint32_t GetLoadMode() const;

    SYSTEMTIME GetCreationTime() const;
    CWideString GetCreatorUserName() const;
    CWideString GetCreatorComputerName() const;
    CWideString GetFilePath() const;
    // Where Save writes a log built in memory.
    void SetFilePath(const CWideString& path);

    // The site of the log: the "SiteName" and "SiteGUID" tags, or the name in the data's site header
    // (with a zero GUID) when that differs. 0x8102006E without a loaded configuration.
    uint32_t GetSite(GUID& siteGuid, CWideString& siteName) const;
    // GetSite with the GUID as braced text.
    uint32_t GetSiteName(CWideString& siteName, CWideString& siteGuidText) const;

    // Writes the loaded log as a text or CSV file (by the path's extension): the sections selected by
    // flags (LogExport.h), notes and rows limited to the interval (UTC).
    uint32_t ExportAsText(const CWideString& path, uint32_t flags, const SYSTEMTIME& from,
                          const SYSTEMTIME& to) const;

private:
    void ClearOwnFields();
    uint32_t LoadLocked(const CWideString& path, uint32_t mode);
    uint32_t SaveLocked();
    uint32_t WriteFile(const CWideString& path, bool withNotes, bool withData) const;

    CDynArray<CTWLogNotesRecord> m_notes;
    uint32_t m_loadMode = kLoadNothing;
    uint32_t m_notesLoaded = 0;
    CWideString m_filePath;
    CWideString m_creatorUserName;
    CWideString m_creatorComputerName;
    SYSTEMTIME m_creationTime = kNoLogCreationTime;
};

// Merges two note lists in time order. A record that both lists hold (same time stamp, type,
// subtypes, version and payload) is taken once; different records that share a time stamp are all
// kept, A's first.
CDynArray<CTWLogNotesRecord> MergeNoteRecords(const CDynArray<CTWLogNotesRecord>& notesA,
                                              const CDynArray<CTWLogNotesRecord>& notesB);

} // namespace TWSystem
