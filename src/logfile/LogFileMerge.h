#pragma once
// The file-level operations on logs: naming a new log file, finding every ".vml" file of one log (by
// its log GUID) in a folder, merging them into one file with the merged-in files moved to the archive
// folder, and the latest data time of a log among the files of a folder. Callers that file logs
// serialise whole store-and-merge sequences with the application's log-file lock.

#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

// "<base>_yyyy-MM-dd_HH-mm-ss-mmm.vml" in the folder with the local time, "(2)", "(3)" ... before
// ".vml" while that name is taken. The base is reduced to a safe file name first ("LogFile" when
// empty); an empty folder is the "Site Data" folder. No two calls of this process get the same name.
CWideString MakeLogFileName(const CWideString& base, const CWideString& folder);

// The ".vml" files of the folder (not its sub-folders) that hold the log, oldest file first. Files that
// do not load are passed over. An empty folder is "Site Data"; a zero GUID gives an empty list. 0.
uint32_t FindLogFilesWithLogGuid(const GUID& logGuid, const CWideString& folder,
                                 CDynArray<CWideString>& paths);

// Appends the files of the log one after the other into one new file and moves every file merged in
// (intermediate results too) to the archive folder; only the last merged file stays. The merged path
// is the file that now holds the log (empty when there is none), messages say what failed.
// 0x80004005 for a zero GUID or when no append succeeded; 0x80004003 for a folder that does not
// exist. Empty folders are "Site Data" and "Site Data/Archive".
uint32_t MergeLogFilesWithSameId(const GUID& logGuid, CWideString& mergedPath,
                                 CDynArray<CWideString>& messages, const CWideString& folder,
                                 const CWideString& archiveFolder);

// The last data time of the log among the ".vml" files of the folder (zero time when none), and the
// upper bound of a download of newer data: the last device time. Files that do not load are noted in
// the error log and passed over.
void GetLatestDataTimeOfLogGuid(const GUID& logGuid, CDeviceTime& latest, CDeviceTime& upper,
                                const CWideString& folder);
