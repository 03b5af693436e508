/*
 * Sets up a working folder on disk, looks for others nested with it, carries an old one's contents
 * into a new one and clears the old one into the trash. Paths travel as CWideString and turn into
 * std::filesystem paths only for the disk calls. The walks share one listing helper that reads a
 * folder completely before anything in it is touched, then recurse by themselves. Sub-folder names
 * are appended straight onto the root text in the copy and recycle steps, so the roots must end in
 * a separator. Results are small integers whose meaning differs between functions, and they are
 * compared by value.
 */
#include "sitedb/WorkingFolderManagement.h"

#include "foundation/IMessageSink.h"
#include "foundation/Paths.h"
#include "platform/StagedFile.h"
#include "sitedb/LogFileLock.h"
#include "sitedb/MessageTexts.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The text goes over as UTF-8 bytes and FromPath reads them back the same way, so a name survives
// the round trip only if both keep one encoding.
fs::path ToPath(const CWideString& path)
{
    return fs::path(path.ToUtf8());
}

CWideString FromPath(const fs::path& path)
{
    return CWideString::FromUtf8(path.string());
}

// Takes its argument by value, so the caller's path stays as it was.
CWideString WithSeparator(CWideString path)
{
    AppendBackslash(path);
    return path;
}

// Follows links, so a link to a folder passes; a path that cannot be queried counts as no folder.
bool IsFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The entries of a folder in the order the file system lists them; false when it cannot be listed or the
// listing breaks off.
bool ListEntries(const fs::path& folder, std::vector<fs::directory_entry>& entries)
{
    // The whole listing is collected first, so callers may move or delete entries without
    // disturbing an open iterator. After a failure the entries read so far stay in the vector.
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        entries.push_back(*it);
    }
    // A failed increment turns the iterator into the end iterator and the loop then leaves as if
    // finished; this check tells a broken listing from a complete one.
    return !error;
}

// A real sub-folder: a link to a folder does not count, so that walks cannot loop.
bool IsRealFolder(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error) && !entry.is_symlink(error);
}

// One sub-folder of the root with the code and message reported when it cannot be made. Code -5 is
// absent from the table because it belongs to the marker file. A parent must stand before its
// child, as "Site Data" does before "Site Data/Archive", since each folder is made one level at a
// time.
struct StandardFolder
{
    const char16_t* relativePath;
    int failureCode;
    uint32_t failureTextId;
};

// In the order they are made; "Site Images" follows only a "Configuration" made in the same call.
constexpr StandardFolder kStandardFolders[] = {
    {u"Configuration", -1, 336}, {u"Exported Data", -2, 337}, {u"Firmware", -3, 338},
    {u"Site Data", -4, 339},     {u"Manuals", -6, 340},       {u"Templates", -7, 776},
    {u"CABs", -8, 777},          {u"Site Data/Archive", -9, 778},
};
constexpr char16_t kSiteImagesFolder[] = u"Configuration/Site Images";
constexpr uint32_t kMarkerFailureText = 335;
constexpr uint32_t kTreeCreatedText = 341;
constexpr uint32_t kCopyFailedQuestionText = 343;

constexpr const char16_t* kCopiedWithPrompt[] = {u"Configuration", u"Exported Data", u"Site Data", u"Templates",
                                                 u"CABs"};
constexpr const char16_t* kRecycled[] = {u"Configuration", u"Exported Data", u"Firmware", u"Manuals",
                                         u"Site Data",     u"Templates",     u"CABs"};

} // namespace

int CheckWorkingFolderMarker(const CWideString& path)
{
    if (!IsFolder(ToPath(path))) {
        return 1;
    }
    return FileExists(WithSeparator(path) + kWorkingFolderMarkerName) ? -1 : 0;
}

int CreateWorkingFolderMarkerFile(const CWideString& folder)
{
    const CWideString marker = WithSeparator(folder) + kWorkingFolderMarkerName;
    if (FileExists(marker)) {
        return 1;
    }
    // NewOnly refuses an existing file, so a marker that appears after the test above is never
    // truncated. The file is closed empty when the object goes out of scope.
    QFile file(QString::fromStdU16String(std::u16string(marker.View())));
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ? 1 : 0;
}

int CreateWorkingFolderTree(const CWideString& root, CWideString* message)
{
    if (!CreateWorkingFolderMarkerFile(root)) {
        *message = LoadMessageText(kMarkerFailureText);
        return -5;
    }
    *message = CWideString();
    int result = 0;
    const fs::path base = ToPath(root);
    for (const StandardFolder& folder : kStandardFolders) {
        const fs::path path = base / CWideString(folder.relativePath).ToUtf8();
        // Folders already there are passed over, so the call can be repeated on a partly built
        // working folder.
        if (IsFolder(path)) {
            continue;
        }
        std::error_code error;
        // A failure does not end the loop, and a later one overwrites the code and the text. If
        // "Firmware" and "Manuals" both fail, the caller gets -6 with text 340.
        if (!fs::create_directory(path, error)) {
            *message = LoadMessageText(folder.failureTextId);
            result = folder.failureCode;
        } else if (folder.failureCode == -1) {
            // Code -1 marks the "Configuration" entry, whose folder now exists as the parent this
            // one needs. The outcome here does not enter the result.
            fs::create_directory(base / CWideString(kSiteImagesFolder).ToUtf8(), error);
        }
    }
    if (message->IsEmpty()) {
        *message = LoadMessageText(kTreeCreatedText);
    }
    return result;
}

void RemoveStaleTemporariesOfWorkingFolder(const CWideString& root)
{
    const fs::path base = ToPath(root);
    platform::RemoveStaleTemporaries(base);
    for (const StandardFolder& folder : kStandardFolders) {
        platform::RemoveStaleTemporaries(base / CWideString(folder.relativePath).ToUtf8());
    }
    platform::RemoveStaleTemporaries(base / CWideString(kSiteImagesFolder).ToUtf8());
    // The sites' own folders below "Site Data"; links are not followed out of it.
    std::error_code error;
    // A missing or unreadable "Site Data" sets the error at once and the loop body never runs.
    // Each folder is cleaned before the iterator descends into it.
    for (fs::recursive_directory_iterator entry(base / "Site Data", error), end; !error && entry != end;
         entry.increment(error)) {
        // Kept apart from the walk's own error, so one entry that cannot be queried does not end
        // the walk.
        std::error_code kind;
        if (entry->is_directory(kind) && !entry->is_symlink(kind)) {
            platform::RemoveStaleTemporaries(entry->path());
        }
    }
}

int CreateFolderPathEx(const CWideString& path, CWideString* firstCreated)
{
    *firstCreated = CWideString();
    const fs::path target = ToPath(path);
    std::error_code error;
    // Something already at the path settles the answer without creating anything: 1 for a folder,
    // 0 for a file.
    if (fs::exists(target, error)) {
        return IsFolder(target) ? 1 : 0;
    }
    fs::path prefix;
    bool made = false;
    for (const fs::path& component : target) {
        prefix /= component;
        // Must be asked before the creation, as afterwards a new folder looks like an old one.
        // With "/data" present, "/data/new/site" gives "/data/new/" as the first folder made.
        const bool existed = fs::exists(prefix, error);
        made = CreateFolderTree(FromPath(prefix));
        if (made && !existed && firstCreated->IsEmpty()) {
            *firstCreated = WithSeparator(FromPath(prefix));
        }
    }
    // Holds the outcome of the last prefix, which is the full path; an empty path has no
    // components and gives 0.
    return made ? 1 : 0;
}

int IsPreviousVersionInstalled(const CWideString& folder)
{
    return FileExists(folder + kPreviousVersionProgramName) ? 1 : 0;
}

bool FindFileInFolderTree(const CWideString& folder, const CWideString& name, CWideString* foundFolder,
                          const CWideString& excludedFolder)
{
    *foundFolder = CWideString();
    std::vector<fs::directory_entry> entries;
    // A folder that cannot be listed counts as holding no hit, and the search goes on with its
    // siblings.
    if (!ListEntries(ToPath(folder), entries)) {
        return false;
    }
    for (const fs::directory_entry& entry : entries) {
        const CWideString entryName = FromPath(entry.path().filename());
        // The exclusion compares path texts exactly, so excludedFolder must be spelled like the
        // starting folder. A sub-folder with the searched name is a hit too.
        if (entryName.CompareNoCase(name) == 0 && folder != excludedFolder) {
            *foundFolder = folder;
            return true;
        }
        // Entries are taken in listing order, so a sub-folder listed before a matching file is
        // searched first and its deeper hit wins.
        if (IsRealFolder(entry) &&
            FindFileInFolderTree(folder + entryName + u"/", name, foundFolder, excludedFolder)) {
            return true;
        }
    }
    return false;
}

int FindFileInTreeOrAncestors(const CWideString& folder, uint16_t kind, CWideString* foundFolder)
{
    const CWideString name = kind == 0 ? GetFileNameFromPath(GetModuleFilePath()) : CWideString(kWorkingFolderMarkerName);
    // For the marker search the folder's own marker must not count, or every working folder would
    // report itself as nested.
    const CWideString excluded = kind == 1 ? folder : CWideString();
    if (FindFileInFolderTree(folder, name, foundFolder, excluded)) {
        return 2;
    }
    fs::path start = ToPath(folder);
    // "/a/b/" has an empty last component and its parent is "/a/b", the folder itself. Dropping
    // the separator first makes the climb start at "/a".
    if (start.filename().empty()) {
        start = start.parent_path();
    }
    // Nearest ancestor first, looking only directly inside each one and not into its other
    // sub-folders.
    for (fs::path ancestor = start.parent_path(); !ancestor.empty(); ancestor = ancestor.parent_path()) {
        const CWideString candidate = WithSeparator(FromPath(ancestor));
        if (FileExists(candidate + name)) {
            *foundFolder = candidate;
            return 1;
        }
        // The parent of the root is the root again, so without this stop the loop would not end.
        if (ancestor == ancestor.root_path()) {
            break;
        }
    }
    *foundFolder = CWideString();
    return 0;
}

int CopyFolderTree(const CWideString& source, const CWideString& target, int* failedFiles)
{
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(target);
    std::vector<fs::directory_entry> entries;
    // The target folder itself is not created here, only those below it, so it must exist before
    // the call.
    if (!ListEntries(from, entries)) {
        return 0;
    }
    for (const fs::directory_entry& entry : entries) {
        const fs::path targetPath = to / entry.path().filename();
        std::error_code error;
        if (IsRealFolder(entry)) {
            fs::create_directory(targetPath, error);
            CopyFolderTree(FromPath(entry.path()), FromPath(targetPath), failedFiles);
            continue;
        }
        // With no overwrite option an existing target file makes the copy fail, which leaves that
        // file intact and counts it.
        if (!fs::copy_file(entry.path(), targetPath, fs::copy_options::none, error)) {
            ++*failedFiles;
        }
    }
    return 1;
}

int CopyFolderTreeWithPrompt(const CWideString& source, const CWideString& target, int* failedFiles,
                             int* keepGoing)
{
    // keepGoing is shared by the whole recursion and by successive calls, so one Cancel also stops
    // any call made later with the same flag.
    if (*keepGoing == 0) {
        return -2;
    }
    const fs::path from = ToPath(source);
    const fs::path to = ToPath(target);
    std::vector<fs::directory_entry> entries;
    if (!ListEntries(from, entries)) {
        return -1;
    }
    for (const fs::directory_entry& entry : entries) {
        const fs::path targetPath = to / entry.path().filename();
        if (IsRealFolder(entry)) {
            int result = CopyFolderTreeWithPrompt(FromPath(entry.path()), FromPath(targetPath), failedFiles, keepGoing);
            // The stop has to be handed up through each level, otherwise the parent folder would
            // carry on with its next entry.
            if (result == -2) {
                return -2;
            }
            continue;
        }
        std::error_code error;
        // The target folder is made when a file needs it, so a source folder without files leaves
        // none behind in the target.
        fs::create_directories(to, error);
        if (fs::exists(targetPath, error)) {
            continue; // the user's own file stays; not a failure
        }
        if (fs::copy_file(entry.path(), targetPath, fs::copy_options::none, error)) {
            continue;
        }
        // The count only grows and is never reset here, so the caller must set it to zero before
        // the first copy.
        ++*failedFiles;
        const CWideString name = FromPath(entry.path().filename());
        if (MessageBoxFormat(kMessageBoxOkCancel | kMessageBoxIconWarning, kCopyFailedQuestionText, name) ==
            kMessageBoxIdCancel) {
            *keepGoing = 0;
            return -2;
        }
    }
    return 0;
}

int CopyWorkingFolderContents(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles)
{
    int keepGoing = 1;
    bool anyFailed = false;
    for (const char16_t* name : kCopiedWithPrompt) {
        int result = CopyFolderTreeWithPrompt(oldRoot + name, newRoot + name, failedFiles, &keepGoing);
        if (result == -2) {
            return -2;
        }
        // A failed listing is remembered while the remaining folders are still copied; only a user
        // stop ends the loop early.
        anyFailed = anyFailed || result != 0;
    }
    return anyFailed ? -1 : 0;
}

int CopyManualsFolder(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles)
{
    return CopyFolderTree(oldRoot + u"Manuals", newRoot + u"Manuals", failedFiles) == 1 ? 1 : 0;
}

int CopyFirmwareFolder(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles)
{
    return CopyFolderTree(oldRoot + u"Firmware", newRoot + u"Firmware", failedFiles) == 1 ? 1 : 0;
}

int RecycleFolderTree(const CWideString& folder)
{
    // Held while the function calls itself for sub-folders, so the lock must be one that the same
    // thread can take again.
    std::lock_guard lock(GetLogFileLock());
    std::vector<fs::directory_entry> entries;
    // The result is not needed: for a plain file the listing fails, the loop has nothing to do and
    // the file itself is moved below.
    ListEntries(ToPath(folder), entries);
    for (const fs::directory_entry& entry : entries) {
        if (IsRealFolder(entry)) {
            RecycleFolderTree(FromPath(entry.path()));
        } else {
            MoveToRecycleBin(FromPath(entry.path()));
        }
    }
    return MoveToRecycleBin(folder) == 0 ? 1 : 0;
}

int RecycleWorkingFolderContents(CWideString& root)
{
    root.Trim();
    // With an empty root the names below would be relative and would hit folders in the current
    // directory.
    if (root.IsEmpty()) {
        return 0;
    }
    AppendBackslash(root);
    bool all = true;
    for (const char16_t* name : kRecycled) {
        // The call stands before "&& all" so that it still runs after an earlier failure; the
        // other way round, the first failure would skip the remaining folders.
        all = RecycleFolderTree(root + name) == 1 && all;
    }
    // The marker is a file, which the folder routine handles as a single move. The root folder
    // itself stays.
    all = RecycleFolderTree(root + kWorkingFolderMarkerName) == 1 && all;
    return all ? 1 : 0;
}

int RecycleFolderIfEmpty(const CWideString& folder)
{
    std::vector<fs::directory_entry> entries;
    // A folder that cannot be listed is treated as not empty and is left alone.
    if (!ListEntries(ToPath(folder), entries) || !entries.empty()) {
        return 0;
    }
    return MoveToRecycleBin(folder) == 0 ? 1 : 0;
}

int MoveToRecycleBin(const CWideString& path)
{
    CWideString target = path;
    // Trailing separators are cut so that the last component is a name: "/data/old//" becomes
    // "/data/old". The length test keeps a lone "/" from becoming empty.
    while (target.GetLength() > 1 && target.View().back() == u'/') {
        target.TruncateRight(1);
    }
    return QFile::moveToTrash(QString::fromStdU16String(std::u16string(target.View()))) ? 0 : 1;
}

int DeletePathPermanently(const CWideString& path)
{
    std::error_code error;
    const fs::path target = ToPath(path);
    // Looks at the link itself, so a link whose target is gone still counts as present and is
    // removed. A path that does not exist gives 0.
    if (!fs::exists(fs::symlink_status(target, error))) {
        return 0;
    }
    fs::remove_all(target, error);
    return error ? 0 : 1;
}

int ListSubFolders(const CWideString& folder, CDynArray<CWideString>& names, int fullPaths)
{
    std::vector<fs::directory_entry> entries;
    if (folder.IsEmpty() || !IsFolder(ToPath(folder)) || !ListEntries(ToPath(folder), entries)) {
        return 0;
    }
    // Cleared only after the listing succeeded, so on a 0 the caller's array keeps its former
    // contents.
    names.RemoveAll();
    for (const fs::directory_entry& entry : entries) {
        std::error_code error;
        // Follows links, so a link to a folder is listed here although the recursive walks do not
        // enter it.
        if (entry.is_directory(error)) {
            const CWideString name = FromPath(entry.path().filename());
            names.Add(fullPaths == 1 ? folder + name : name);
        }
    }
    return 1;
}

bool FolderHasSubFolders(const CWideString& folder)
{
    CDynArray<CWideString> names;
    return ListSubFolders(folder, names, 0) == 1 && !names.IsEmpty();
}

CWideString GetModuleFolderWithBackslash()
{
    return WithSeparator(GetProgramFolder());
}

void AppendBackslash(CWideString& path)
{
    // An empty path stays empty; a separator added to it would turn "no path" into the root
    // folder.
    if (!path.IsEmpty() && path.View().back() != u'/') {
        path += u'/';
    }
}

int EnsureFolderExists(const CWideString& path)
{
    return !path.IsEmpty() && CreateFolderTree(path) ? 1 : 0;
}
