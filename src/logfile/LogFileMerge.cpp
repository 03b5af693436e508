#include "logfile/LogFileMerge.h"

#include "foundation/CGuid.h"
#include "foundation/CalendarTime.h"
#include "foundation/ErrorLog.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"
#include "foundation/SafeFileName.h"
#include "foundation/WorkingFolder.h"
#include "logfile/CTWLogFile.h"
#include "logfile/LogFileResults.h"
#include "platform/StagedFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// What a log file's name gets after the log name: "_" and the time stamp (24 bytes), a counter "(n)",
// ".vml", and ".graph" for the log's graph settings file.
constexpr size_t kLogFileNameSuffixRoom = 48;

std::mutex g_nameLock;
// Names handed out for the current time text: a caller may not have created its file yet.
std::u16string g_nameTime;
std::set<std::u16string> g_namesGiven;

std::filesystem::path NativePath(const CWideString& path)
{
    return std::filesystem::path(path.ToUtf8());
}

CWideString TextOf(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

CWideString SiteDataFolder()
{
    std::filesystem::path folder;
    (void)GetSiteDataFolder(folder);
    return TextOf(folder);
}

CWideString ArchiveFolder()
{
    std::filesystem::path folder;
    (void)GetArchiveFolder(folder);
    return TextOf(folder);
}

// Moves without replacing a file of the same name, across file systems too (there as a copy that is
// put in place only where no such file exists, then the source file removed).
bool MoveFileInto(const CWideString& path, const CWideString& folder)
{
    const std::filesystem::path from = NativePath(path);
    const std::filesystem::path to = NativePath(folder) / from.filename();
    if (platform::MoveWithoutReplacing(from, to)) {
        return true;
    }
    std::error_code error;
    if (errno != EXDEV || !platform::CopyFileAtomically(from, to, platform::ExistingTarget::Keep, error)) {
        return false;
    }
    if (!std::filesystem::remove(from, error)) {
        std::filesystem::remove(to, error);
        return false;
    }
    return true;
}

CWideString GraphSettingsFileOf(const CWideString& logPath)
{
    return logPath + u".graph";
}

// The merged log is shown with the graph settings of the newest merged file that had any; the
// files themselves go to the archive with their logs.
void KeepGraphSettingsForMergedLog(const CDynArray<CWideString>& mergedFiles, const CWideString& mergedPath)
{
    const CWideString target = GraphSettingsFileOf(mergedPath);
    for (uint32_t i = mergedFiles.GetCount(); i-- > 0;) {
        const CWideString source = GraphSettingsFileOf(mergedFiles[i]);
        if (!FileExists(source)) {
            continue;
        }
        std::error_code error;
        if (!platform::CopyFileAtomically(NativePath(source), NativePath(target),
                                          platform::ExistingTarget::Keep, error)) {
            AppendErrorLog(
                CWideString(u"Failed to copy graph settings: %s to merged log: %s", source, target));
        }
        return;
    }
}

// Moves a merged-in file with its graph settings to the archive; one that cannot be moved stays.
void ArchiveMergedFile(const CWideString& path, const CWideString& archive)
{
    if (MoveFileInto(path, archive) && FileExists(GraphSettingsFileOf(path))) {
        MoveFileInto(GraphSettingsFileOf(path), archive);
    }
}

// The file name of a path as a merge names it (written with "/" or, by older copies, "\\").
std::u16string LastNameOf(std::u16string_view path)
{
    const size_t separator = path.find_last_of(u"/\\");
    return std::u16string(separator == std::u16string_view::npos ? path : path.substr(separator + 1));
}

// The names of the files merged into the log file: each merge names its two files in an
// "AppendFile<n>" tag ("\"a\" + \"b\""), and a merged file keeps the tags of the files it was made of.
std::set<std::u16string> MergedInNamesOf(const CWideString& path)
{
    std::set<std::u16string> names;
    TWSystem::CTWLogFile log;
    if (LogFailed(log.Load(path, kLoadConfiguration))) {
        return names;
    }
    for (const LogMetaTag& tag : log.GetMetaTags()) {
        if (!std::u16string_view(tag.Name().View()).starts_with(u"AppendFile")) {
            continue;
        }
        const CWideString text = tag.GetValueAsText();
        const std::u16string_view value = text.View();
        constexpr std::u16string_view kBetween = u"\" + \"";
        const size_t between = value.find(kBetween);
        if (value.size() < 2 || value.front() != u'"' || value.back() != u'"' ||
            between == std::u16string_view::npos) {
            continue;
        }
        names.insert(LastNameOf(value.substr(1, between - 1)));
        names.insert(LastNameOf(
            value.substr(between + kBetween.size(), value.size() - 1 - between - kBetween.size())));
    }
    return names;
}

// An end of the program inside a merge, after the merged file was written and before the files merged
// into it went to the archive, leaves the log more than once in the folder. Such a merge is finished
// here: the files that another file of the log was made of go to the archive and out of files.
void FinishMergeCutShort(CDynArray<CWideString>& files, const CWideString& archive)
{
    std::set<std::u16string> mergedIn;
    for (const CWideString& path : files) {
        const std::set<std::u16string> names = MergedInNamesOf(path);
        const std::u16string own = LastNameOf(path.View());
        for (const std::u16string& name : names) {
            if (name != own) {
                mergedIn.insert(name);
            }
        }
    }
    if (mergedIn.empty()) {
        return;
    }
    CDynArray<CWideString> left;
    for (const CWideString& path : files) {
        if (mergedIn.count(LastNameOf(path.View())) == 0) {
            left.Add(path);
        } else if (FolderExists(archive)) {
            ArchiveMergedFile(path, archive);
        }
    }
    files = left;
}

} // namespace

CWideString MakeLogFileName(const CWideString& base, const CWideString& folder)
{
    std::lock_guard lock(g_nameLock);
    const CWideString where = folder.IsEmpty() ? SiteDataFolder() : folder;
    const CWideString name =
        MakeSafeFileName(base.IsEmpty() ? CWideString(u"LogFile") : base, kLogFileNameSuffixRoom);
    const SYSTEMTIME now = GetLocalTimeNow();
    const CWideString stamp(u"%04d-%02d-%02d_%02d-%02d-%02d-%03d", now.wYear, now.wMonth, now.wDay, now.wHour,
                            now.wMinute, now.wSecond, now.wMilliseconds);
    if (g_nameTime != stamp.View()) {
        g_nameTime = stamp.View();
        g_namesGiven.clear();
    }
    CWideString path = CombinePath(where, CWideString(u"%s_%s.vml", name, stamp));
    for (int counter = 2; FileExists(path) || g_namesGiven.count(std::u16string(path.View())) != 0;
         ++counter) {
        path = CombinePath(where, CWideString(u"%s_%s(%d).vml", name, stamp, counter));
    }
    g_namesGiven.insert(std::u16string(path.View()));
    return path;
}

uint32_t FindLogFilesWithLogGuid(const GUID& logGuid, const CWideString& folder,
                                 CDynArray<CWideString>& paths)
{
    return GuardLogOperation([&]() -> uint32_t {
        const CWideString where = folder.IsEmpty() ? SiteDataFolder() : folder;
        paths.RemoveAll();
        if (CGuid(logGuid).IsNull()) {
            return kResultOk;
        }
        CDynArray<FileListEntry> entries;
        ListFiles(where, CWideString(u"*.vml"), false, &entries);
        std::vector<const FileListEntry*> order;
        for (const FileListEntry& entry : entries) {
            order.push_back(&entry);
        }
        // Files made within one tick of the file system's clock keep the order of their names.
        std::sort(order.begin(), order.end(), [](const FileListEntry* a, const FileListEntry* b) {
            if (SystemTimeLess(a->created, b->created) || SystemTimeLess(b->created, a->created)) {
                return SystemTimeLess(a->created, b->created);
            }
            return a->path.View() < b->path.View();
        });
        for (const FileListEntry* entry : order) {
            TWSystem::CTWLogFile log;
            if (LogFailed(log.Load(entry->path, kLoadCursor))) {
                continue;
            }
            if (IsEqualGuid(log.GetLogGuid(), logGuid)) {
                paths.Add(entry->path);
            }
        }
        return kResultOk;
    });
}

uint32_t MergeLogFilesWithSameId(const GUID& logGuid, CWideString& mergedPath,
                                 CDynArray<CWideString>& messages, const CWideString& folder,
                                 const CWideString& archiveFolder)
{
    return GuardLogOperation([&]() -> uint32_t {
        if (CGuid(logGuid).IsNull()) {
            return kFailure;
        }
        const CWideString where = folder.IsEmpty() ? SiteDataFolder() : folder;
        const CWideString archive = archiveFolder.IsEmpty() ? ArchiveFolder() : archiveFolder;
        mergedPath = u"";
        messages.RemoveAll();
        if (!FolderExists(where)) {
            messages.Add(CWideString(u"Invalid log path"));
            return kNullArgument;
        }
        CDynArray<CWideString> files;
        if (const uint32_t found = FindLogFilesWithLogGuid(logGuid, where, files); LogFailed(found)) {
            messages.Add(CWideString(u"Failed to get all log files with same id: %08X", found));
            return found;
        }
        FinishMergeCutShort(files, archive);
        if (files.IsEmpty()) {
            return kResultOk;
        }
        if (files.GetCount() == 1) {
            mergedPath = files[0];
            return kResultOk;
        }
        CDynArray<CWideString> archived;
        bool anyMerged = false;
        for (uint32_t i = 1; i < files.GetCount(); ++i) {
            const CWideString a = mergedPath.IsEmpty() ? files[i - 1] : mergedPath;
            const CWideString& b = files[i];
            CWideString merged;
            const uint32_t appended = TWSystem::CTWLogFile::Append(a, b, merged);
            if (LogFailed(appended)) {
                messages.Add(CWideString(u"Failed to merge log files: %s and %s - %08X", a, b, appended));
                continue;
            }
            archived.Add(a);
            archived.Add(b);
            mergedPath = merged;
            anyMerged = true;
        }
        if (!anyMerged) {
            return kFailure;
        }
        KeepGraphSettingsForMergedLog(archived, mergedPath);
        if (FolderExists(archive)) {
            for (const CWideString& path : archived) {
                ArchiveMergedFile(path, archive);
            }
        }
        return kResultOk;
    });
}

void GetLatestDataTimeOfLogGuid(const GUID& logGuid, CDeviceTime& latest, CDeviceTime& upper,
                                const CWideString& folder)
{
    latest = CDeviceTime();
    upper = CDeviceTime::Last();
    if (CGuid(logGuid).IsNull()) {
        return;
    }
    GuardLogOperation([&]() -> uint32_t {
        const CWideString where = folder.IsEmpty() ? SiteDataFolder() : folder;
        CDynArray<FileListEntry> entries;
        ListFiles(where, CWideString(u"*.vml"), false, &entries);
        for (const FileListEntry& entry : entries) {
            TWSystem::CTWLogFile log;
            const uint32_t loaded = log.Load(entry.path, kLoadCursor);
            if (LogFailed(loaded)) {
                AppendErrorLog(CWideString(u"Failed to load log file: %s - Error: %08X", entry.path, loaded));
                continue;
            }
            CDeviceTime last;
            if (IsEqualGuid(log.GetLogGuid(), logGuid) && log.GetLastDataTime(last) == kResultOk &&
                latest < last) {
                latest = last;
            }
        }
        return kResultOk;
    });
}
