/*
 * Moves one log between a container file and memory, and joins two logs into a third. Loading
 * parses the configuration first, then takes notes and data as far as the mode asks; saving builds
 * its blocks in memory before the writer creates a file, so a block that cannot be built leaves
 * the disk untouched. Both hold the object's lock and run inside GuardLogOperation, and the
 * helpers they call expect that lock to be held. Append works on local objects and ends in the
 * ordinary save path.
 */
#include "logfile/CTWLogFile.h"

#include "foundation/CGuid.h"
#include "foundation/CalendarTime.h"
#include "foundation/Paths.h"
#include "logfile/LogExport.h"
#include "logfile/LogFileMerge.h"
#include "logfile/LogFileReader.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogFileWriter.h"
#include "logfile/LogMetaTag.h"

#include <cstring>
#include <mutex>

namespace TWSystem {

namespace {

// File times count 100 ns steps from 1601-01-01. 1970 lies 134774 days later, and 134774 * 86400 *
// 10000000 gives this number.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ULL;

// Zero, the 1970 epoch and a time that does not convert all become kNoLogCreationTime, so callers
// have one value to test for.
SYSTEMTIME CreationTimeOf(uint64_t fileTime)
{
    if (fileTime == 0 || fileTime == kFileTimeOf1970) {
        return kNoLogCreationTime;
    }
    const SYSTEMTIME time = FileTimeToSystemTimeValue(fileTime);
    return time.wYear == 0 ? kNoLogCreationTime : time;
}

// Null and empty texts are the same text here.
bool SameText(const CWideString& a, const CWideString& b, bool ignoreCase)
{
    // Settles the empty cases before either compare runs: two empty texts match, an empty and a
    // filled one do not.
    if (a.IsEmpty() || b.IsEmpty()) {
        return a.IsEmpty() && b.IsEmpty();
    }
    return (ignoreCase ? a.CompareNoCase(b) : a.Compare(b)) == 0;
}

bool SameBytes(const CByteBuffer& a, const CByteBuffer& b)
{
    // The length test comes first, so memcmp stays within both buffers and is not called for empty
    // ones, whose pointer may be null.
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0);
}

bool SameNote(const CTWLogNotesRecord& a, const CTWLogNotesRecord& b)
{
    return a.GetTimeStamp() == b.GetTimeStamp() && a.GetNoteType() == b.GetNoteType() &&
           a.GetUserNoteSubtype() == b.GetUserNoteSubtype() &&
           a.GetLogCommandSubtype() == b.GetLogCommandSubtype() && a.GetVersion() == b.GetVersion() &&
           SameBytes(a.GetPayload(), b.GetPayload());
}

// Sizes the array once and fills it in place. On failure rows may be partly filled, so the caller
// must not use it.
uint32_t CopyRows(const CTWLogFileDataAndCfg& log, CDynArray<CTWLogFileDataRow>& rows)
{
    const uint32_t count = log.GetDataRowCount();
    if (!rows.SetSize(count)) {
        return kOutOfMemory;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (const uint32_t result = log.GetDataRow(k, rows[k]); result != kResultOk) {
            return result;
        }
    }
    return kResultOk;
}

// The first "AppendFile<n>" from 1 up that the log does not hold yet.
CWideString NextAppendTagName(const CTWLogFileCfg& log)
{
    // Any result other than kResultOk counts as a free name. With AppendFile1 and AppendFile2
    // present, the lookup of AppendFile3 fails and that name is returned.
    for (uint32_t n = 1;; ++n) {
        const CWideString name(u"AppendFile%u", n);
        LogMetaTag existing;
        if (log.GetMetaTagByName(name, existing) != kResultOk) {
            return name;
        }
    }
}

} // namespace

// Walks both lists once with one index each, so both must already be in time order. With A at
// times 1, 2 and B at 2, 3, it takes A's 1, handles moment 2 as a group, then takes B's 3.
CDynArray<CTWLogNotesRecord> MergeNoteRecords(const CDynArray<CTWLogNotesRecord>& notesA,
                                              const CDynArray<CTWLogNotesRecord>& notesB)
{
    CDynArray<CTWLogNotesRecord> merged;
    const uint32_t countA = notesA.GetCount();
    const uint32_t countB = notesB.GetCount();
    uint32_t a = 0;
    uint32_t b = 0;
    while (a < countA || b < countB) {
        if (b >= countB || (a < countA && notesA[a].GetTimeStamp() < notesB[b].GetTimeStamp())) {
            merged.Add(notesA[a++]);
            continue;
        }
        // B still has a note here, because the test above took the case where B is used up. Past
        // this test both lists have a note and the times are equal.
        if (a >= countA || notesB[b].GetTimeStamp() < notesA[a].GetTimeStamp()) {
            merged.Add(notesB[b++]);
            continue;
        }
        // One moment in both lists: all of A's notes of it, then those of B's that A does not hold.
        const CDeviceTime moment = notesA[a].GetTimeStamp();
        // Start of A's run at this moment. B's notes are compared with that run alone, not with
        // each other, so two equal notes within B that A lacks are both kept.
        const uint32_t firstA = a;
        while (a < countA && notesA[a].GetTimeStamp() == moment) {
            merged.Add(notesA[a++]);
        }
        for (; b < countB && notesB[b].GetTimeStamp() == moment; ++b) {
            bool known = false;
            for (uint32_t i = firstA; i < a && !known; ++i) {
                known = SameNote(notesA[i], notesB[b]);
            }
            if (!known) {
                merged.Add(notesB[b]);
            }
        }
    }
    return merged;
}

CTWLogFile::CTWLogFile() = default;

CTWLogFile::~CTWLogFile() = default;

// Resets what this class adds to its base; Clear resets the rest.
void CTWLogFile::ClearOwnFields()
{
    m_notes.RemoveAll();
    m_loadMode = kLoadNothing;
    m_notesLoaded = 0;
    m_filePath = u"";
    m_creatorUserName.Clear();
    m_creatorComputerName.Clear();
    m_creationTime = kNoLogCreationTime;
}

void CTWLogFile::Clear()
{
    // LoadLocked calls this with the lock already held, which works because the lock is recursive.
    std::lock_guard lock(Lock());
    ClearOwnFields();
    CTWLogFileDataAndCfg::Clear();
}

uint32_t CTWLogFile::Load(const CWideString& path, uint32_t mode)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] { return LoadLocked(path, mode); });
}

uint32_t CTWLogFile::LoadLocked(const CWideString& path, uint32_t mode)
{
    // Comes before the argument checks, so a bad mode or a missing file also leaves the object
    // empty instead of holding the previous log.
    Clear();
    if (mode < kLoadConfiguration || mode > kLoadCursor) {
        return kInvalidArgument;
    }
    if (path.IsEmpty() || !FileExists(path)) {
        return kLogFileMissing;
    }
    LogFileReader reader;
    if (const uint32_t opened = reader.Open(path); opened != kResultOk) {
        return opened;
    }
    CByteBuffer block;
    if (const uint32_t read = reader.GetConfiguration(block); read != kResultOk) {
        return read;
    }
    m_loadMode = mode;
    m_filePath = path;
    const uint32_t parsed = ParseCfgBlock(block);
    // Only a failure clears the object. An informational code from the parser lets the load go on,
    // and is returned in configuration mode.
    if (LogFailed(parsed)) {
        Clear();
        return parsed;
    }
    m_creatorUserName = reader.GetCreatorUserName();
    m_creatorComputerName = reader.GetCreatorComputerName();
    m_creationTime = CreationTimeOf(reader.GetCreationTime());
    if (mode == kLoadConfiguration) {
        return parsed;
    }

    // A log without a notes section has no notes; that is not a failed read.
    const uint32_t notesRead = reader.ReadNotes(reader.GetNotesSize(), block);
    // A failed read ends the load in notes mode only; the two data modes go on and return the data
    // loader's result.
    if (notesRead == kResultOk) {
        SplitNotesBlock(block, m_notes);
        // With no notes the flag stays 0: GetNoteRecords then answers kLogNotesNotLoaded, while
        // GetNotes gives an empty array and kResultOk.
        m_notesLoaded = m_notes.IsEmpty() ? 0 : 1;
    }
    if (mode == kLoadNotes) {
        return notesRead;
    }
    // The data loaders take the path and not this reader, so it is closed before they run.
    reader.Close();
    return mode == kLoadFull ? LoadDataBlock(path) : OpenDataCursor(path);
}

// Callers hold the lock. The configuration is always written; notes and data are separate choices.
uint32_t CTWLogFile::WriteFile(const CWideString& path, bool withNotes, bool withData) const
{
    CByteBuffer configuration;
    if (const uint32_t built = BuildCfgBlock(configuration); built != kResultOk) {
        return built;
    }
    CByteBuffer notes;
    if (withNotes && !m_notes.IsEmpty()) {
        // A note that cannot be built fails the save: no partial record may enter the file.
        if (const uint32_t joined = JoinNotesBlock(m_notes, notes); joined != kResultOk) {
            return joined;
        }
    }
    CByteBuffer data;
    if (withData) {
        if (const uint32_t built = WriteDataBlock(data); built != kResultOk) {
            return built;
        }
    }

    LogFileWriter writer;
    uint32_t result = writer.Create(path);
    if (result == kResultOk) {
        result = writer.WriteConfiguration(configuration.GetLength(), configuration.GetData());
    }
    // Notes or data left out arrive here as an empty buffer with length 0, so the sequence of
    // writer calls is the same for every file.
    if (result == kResultOk) {
        result = writer.AppendNotes(notes.GetLength(), notes.GetData());
    }
    if (result == kResultOk) {
        result = writer.AppendData(data.GetLength(), data.GetData());
    }
    // Each step runs only after the one before succeeded, so result holds the first failure and
    // the unfinished file is discarded.
    if (result != kResultOk) {
        writer.Discard();
        return result;
    }
    // The save has succeeded only when Close has, so its result is the one returned.
    return writer.Close();
}

uint32_t CTWLogFile::Save()
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] { return SaveLocked(); });
}

uint32_t CTWLogFile::SaveLocked()
{
    if (m_filePath.IsEmpty()) {
        return kLogInvalidPath;
    }
    // Such an object holds only part of its file, and writing it back would drop the rest: a log
    // loaded in notes mode would lose its data. kLoadNothing passes because it marks a log built
    // in memory.
    if (m_loadMode != kLoadNothing && m_loadMode != kLoadFull) {
        return kLogSaveInCursorMode;
    }
    // A configuration without data headers gets no data block: a block without channels would not
    // load again.
    return WriteFile(m_filePath, true, IsDataLoaded());
}

uint32_t CTWLogFile::SaveAs(const CWideString& path, bool withNotes, bool withData)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&]() -> uint32_t {
        if (path.IsEmpty()) {
            return kLogInvalidPath;
        }
        // Paths are compared as they are: on this system two names that differ in case are two files.
        if (SameText(path, m_filePath, false)) {
            // The two flags play no part on this route: SaveLocked writes the notes and any loaded
            // data, and applies its load mode check.
            return SaveLocked();
        }
        // Stricter than Save, which also writes a data block that has headers but no rows.
        const bool data = withData && IsDataLoaded() && GetDataRowCount() > 0;
        const uint32_t result = WriteFile(path, withNotes, data);
        if (result == kResultOk) {
            m_filePath = path;
        }
        return result;
    });
}

// Static, so there is no object to lock: a, b and c are local to the call. The identity checks
// come before the merge, and nothing is written until the last step.
uint32_t CTWLogFile::Append(const CWideString& pathA, const CWideString& pathB, CWideString& mergedPath)
{
    return GuardLogOperation([&]() -> uint32_t {
        if (pathA.IsEmpty() || pathB.IsEmpty() || !FileExists(pathA) || !FileExists(pathB)) {
            return kLogFileMissing;
        }
        CTWLogFile a;
        CTWLogFile b;
        // Tests for failure and not for kResultOk, so a log without data, which loads with an
        // informational code, can still be appended.
        if (const uint32_t loaded = a.Load(pathA, kLoadFull); LogFailed(loaded)) {
            return loaded;
        }
        if (const uint32_t loaded = b.Load(pathB, kLoadFull); LogFailed(loaded)) {
            return loaded;
        }
        if (mergedPath.IsEmpty()) {
            // Assigned before the checks below, so the caller gets the generated name back even
            // when one of them refuses the merge.
            mergedPath = MakeLogFileName(a.GetLogName() + u"_Append", GetFolderFromPath(pathA));
        }

        const GUID guidA = a.GetLogGuid();
        const GUID guidB = b.GetLogGuid();
        // Null GUIDs are refused first, since two logs without an id would otherwise compare as
        // the same log.
        if (CGuid(guidA).IsNull() || CGuid(guidB).IsNull() || !IsEqualGuid(guidA, guidB)) {
            return kLogMergeBadId;
        }
        if (!SameText(a.GetLogName(), b.GetLogName(), false)) {
            return kLogMergeBadName;
        }
        if (a.GetLogType() != b.GetLogType()) {
            return kLogMergeBadType;
        }
        if (a.GetDeviceSerialNumber() != b.GetDeviceSerialNumber()) {
            return kLogMergeBadSerial;
        }
        // A log without data has no channel map to compare, so it passes. The count is tested
        // apart from the map to give its own code.
        if (a.IsDataLoaded() && b.IsDataLoaded()) {
            CDynArray<LogChannelHeader> headersA;
            CDynArray<LogChannelHeader> headersB;
            a.GetChannelHeaders(headersA);
            b.GetChannelHeaders(headersB);
            if (headersA.GetCount() != headersB.GetCount()) {
                return kLogChannelCountMismatch;
            }
            if (!(headersA == headersB)) {
                return kLogMergeBadMap;
            }
        }

        CTWLogFile c;
        // The qualified call copies the configuration part of A alone; assignment of whole log
        // objects is deleted. Notes and rows are filled in below.
        c.CTWLogFileCfg::operator=(a);
        c.m_creatorUserName = GetUserNameString();
        c.m_creatorComputerName = GetComputerNameString();
        c.m_creationTime = GetSystemTimeNow();
        c.m_notes = MergeNoteRecords(a.m_notes, b.m_notes);
        c.m_notesLoaded = 1;

        const bool rowsA = a.GetDataRowCount() > 0;
        const bool rowsB = b.GetDataRowCount() > 0;
        if (rowsA || rowsB) {
            // A supplies the headers unless it has no rows. With an empty A and a filled B, site
            // and channels come from B.
            const CTWLogFile& source = rowsA ? a : b;
            LogDataSiteHeader site;
            CDynArray<LogChannelHeader> headers;
            // Copied out now because source refers to a or b, and both are cleared before the
            // headers are used.
            source.GetSiteHeader(site);
            source.GetChannelHeaders(headers);
            CDynArray<CTWLogFileDataRow> listA;
            CDynArray<CTWLogFileDataRow> listB;
            uint32_t result = CopyRows(a, listA);
            if (result == kResultOk) {
                result = CopyRows(b, listB);
            }
            if (result != kResultOk) {
                return result;
            }
            // Large logs: hold each row list once at a time.
            a.Clear();
            b.Clear();
            CDynArray<CTWLogFileDataRow> merged;
            uint32_t count = 0;
            result = MergeDataRows(merged, listA, listB, count);
            if (LogFailed(result)) {
                return result;
            }
            listA.RemoveAll();
            listB.RemoveAll();
            // Headers go in before the rows, and a failure there skips the rows.
            if ((result = c.SetDataHeaders(site, headers)) != kResultOk ||
                (result = c.SetDataRows(merged)) != kResultOk) {
                return result;
            }
        }

        // For a.vml and b.vml the text is "a.vml" + "b.vml", quotes included. As c took over A's
        // tags, a record of an earlier append stays and this one gets the next number.
        const CWideString text = CWideString(u"\"") + pathA + u"\" + \"" + pathB + u"\"";
        if (const uint32_t added = c.AddOrReplaceMetaTag(LogMetaTag(NextAppendTagName(c), CVariant(text)));
            LogFailed(added)) {
            return added;
        }
        // c has no file path yet, so SaveAs takes the route that writes a new file, and the load
        // mode check does not come into play.
        return c.SaveAs(mergedPath, true, true);
    });
}

uint32_t CTWLogFile::GetNotes(CDynArray<CTWLogNotesRecord>& notes) const
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] {
        notes = m_notes;
        return kResultOk;
    });
}

uint32_t CTWLogFile::GetNoteRecords(CDynArray<CTWLogNotesRecord>& notes) const
{
    std::lock_guard lock(Lock());
    // Done before the loaded check, so a caller that ignores the result does not go on with old
    // records.
    notes.RemoveAll();
    if (!m_notesLoaded) {
        return kLogNotesNotLoaded;
    }
    return GuardLogOperation([&] {
        notes = m_notes;
        return kResultOk;
    });
}

uint32_t CTWLogFile::SetNoteRecords(const CDynArray<CTWLogNotesRecord>& notes)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] {
        // Replaces the whole list as given, without sorting. MergeNoteRecords relies on time
        // order, so the caller must supply it.
        m_notes = notes;
        m_notesLoaded = 1;
        return kResultOk;
    });
}

uint32_t CTWLogFile::AddNoteRecord(const CTWLogNotesRecord& note)
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&] {
        // Add reports failure with a negative index; the flag below is then left as it was. The
        // note goes to the end, so notes must be added in time order.
        if (m_notes.Add(note) < 0) {
            return kOutOfMemory;
        }
        m_notesLoaded = 1;
        return kResultOk;
    });
}

bool CTWLogFile::AreNotesLoaded() const
{
    std::lock_guard lock(Lock());
    return m_notesLoaded != 0;
}

uint32_t CTWLogFile::GetLoadMode() const
{
    std::lock_guard lock(Lock());
    return m_loadMode;
}

SYSTEMTIME CTWLogFile::GetCreationTime() const
{
    std::lock_guard lock(Lock());
    return m_creationTime;
}

CWideString CTWLogFile::GetCreatorUserName() const
{
    std::lock_guard lock(Lock());
    // The copy is made while the lock is held, so the caller's text does not change with a later
    // load.
    return m_creatorUserName;
}

CWideString CTWLogFile::GetCreatorComputerName() const
{
    std::lock_guard lock(Lock());
    return m_creatorComputerName;
}

CWideString CTWLogFile::GetFilePath() const
{
    std::lock_guard lock(Lock());
    return m_filePath;
}

void CTWLogFile::SetFilePath(const CWideString& path)
{
    std::lock_guard lock(Lock());
    // Only the stored path changes; no file is moved or read. The next Save writes there, and
    // SaveAs compares its path with this one.
    m_filePath = path;
}

uint32_t CTWLogFile::GetSite(GUID& siteGuid, CWideString& siteName) const
{
    std::lock_guard lock(Lock());
    return GuardLogOperation([&]() -> uint32_t {
        if (!IsLoaded()) {
            return kLogNotLoaded;
        }
        siteName = GetMetaSiteName();
        siteGuid = GetSiteGuid();
        if (IsDataLoaded()) {
            LogDataSiteHeader site;
            GetSiteHeader(site);
            // Case is ignored here. Tag "North" with header "NORTH" keeps the tag's name and GUID;
            // header "South" replaces the name and zeroes the GUID, which belonged to the tag's
            // site.
            if (!SameText(site.siteName, siteName, true)) {
                siteName = site.siteName;
                siteGuid = GUID{};
            }
        }
        return kResultOk;
    });
}

uint32_t CTWLogFile::GetSiteName(CWideString& siteName, CWideString& siteGuidText) const
{
    GUID guid{};
    // GetSite takes the lock itself, and the rest works on a local GUID. On failure siteGuidText
    // is left as the caller passed it.
    const uint32_t result = GetSite(guid, siteName);
    if (result == kResultOk) {
        siteGuidText = CGuid(guid).ToString();
    }
    return result;
}

uint32_t CTWLogFile::ExportAsText(const CWideString& path, uint32_t flags, const SYSTEMTIME& from,
                                  const SYSTEMTIME& to) const
{
    std::lock_guard lock(Lock());
    // The lock is held until the export ends, so another thread cannot clear or reload the log
    // through its locking methods halfway through the text.
    return GuardLogOperation([&] { return ExportLogToTextFile(this, path, flags, from, to); });
}

} // namespace TWSystem
