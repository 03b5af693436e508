/*
 * Answers questions about files, folders and the running program, holding paths as CWideString and
 * converting them to UTF-8 for the system calls. The helpers that split and join paths work on the
 * text alone and accept both slash and backslash. The file helpers give Windows-style attributes,
 * wildcards and folder numbers on top of POSIX calls. FileExists and GetFileSize64 go through
 * FindFirst, which like ListFiles reads a folder with ReadFolder and tests names with
 * MatchesWildcard. Failures tend to come back as an empty text, zero or false.
 */
#include "foundation/Paths.h"

#include "foundation/CWideStringArray.h"
#include "foundation/CalendarTime.h"
#include "foundation/TextConversion.h"
#include "platform/ProcessInfo.h"
#include "platform/XdgFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0.0.0"
#endif

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

size_t LastSeparator(std::u16string_view path)
{
    return path.find_last_of(u"/\\");
}

std::string Native(const CWideString& path)
{
    return path.ToUtf8();
}

CWideString FromNative(const std::string& path)
{
    return CWideString::FromUtf8(path);
}

CWideString FromPath(const std::filesystem::path& path)
{
    return FromNative(path.string());
}

CWideString EmptyText()
{
    return CWideString(u"");
}

bool HasWildcard(std::u16string_view name)
{
    return name.find_first_of(u"*?") != std::u16string_view::npos;
}

// Folds A to Z and nothing else, so wildcard matching ignores case for ASCII letters but keeps
// accented capitals distinct.
char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

SYSTEMTIME FromTimespec(const statx_timestamp& t)
{
    // Nanoseconds are cut to whole milliseconds: 123456789 becomes 123.
    return UnixTimeToSystemTime(t.tv_sec, static_cast<uint16_t>(t.tv_nsec / 1000000));
}

// Fills everything but entry.path, which is left to the caller. The name serves just for the
// hidden attribute. The call follows symbolic links, so a link to a folder counts as a folder and
// a dangling link fails.
bool FillEntry(const std::string& path, const std::string& name, FileListEntry& entry)
{
    struct statx info
    {
    };
    if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return false;
    }
    const bool folder = S_ISDIR(info.stx_mode);
    entry.attributes = 0;
    if (folder) {
        entry.attributes |= kFileAttributeDirectory;
    }
    // Looks at the owner's write bit, not at whether the current user may write.
    if (!(info.stx_mode & S_IWUSR)) {
        entry.attributes |= kFileAttributeReadOnly;
    }
    if (!name.empty() && name[0] == '.') {
        entry.attributes |= kFileAttributeHidden;
    }
    // The normal attribute means "no other attribute", so it is never combined with one.
    if (entry.attributes == 0) {
        entry.attributes = kFileAttributeNormal;
    }
    entry.lastWrite = FromTimespec(info.stx_mtime);
    entry.lastAccess = FromTimespec(info.stx_atime);
    // Some file systems record no creation time; the mask tells whether one was delivered, and the
    // last write stands in if not.
    entry.created = (info.stx_mask & STATX_BTIME) ? FromTimespec(info.stx_btime) : entry.lastWrite;
    entry.size = folder ? 0 : info.stx_size;
    return true;
}

struct DirCloser
{
    void operator()(DIR* dir) const { closedir(dir); }
};

// Names of a folder in the file system's order, "." and ".." left out.
std::vector<std::string> ReadFolder(const std::string& folder)
{
    std::vector<std::string> names;
    // An empty name reads the current directory. A folder that cannot be opened gives the same
    // empty list as an empty one.
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    return names;
}

// The first entry that a path (its last component possibly with wildcards) names.
bool FindFirst(const CWideString& path, std::string& found)
{
    const std::u16string_view view = path.View();
    if (view.empty()) {
        return false;
    }
    const size_t separator = LastSeparator(view);
    const std::u16string_view name =
        separator == std::u16string_view::npos ? view : view.substr(separator + 1);
    if (!HasWildcard(name)) {
        struct stat info
        {
        };
        found = Native(path);
        // lstat does not follow links, so a dangling symbolic link still counts as found.
        return lstat(found.c_str(), &info) == 0;
    }
    const std::string folder = separator == std::u16string_view::npos
                                   ? ""
                                   : Native(CWideString(view.substr(0, separator == 0 ? 1 : separator)));
    // The names are unsorted, so with several matches the file system's order decides which one is
    // found.
    for (const std::string& entry : ReadFolder(folder)) {
        if (MatchesWildcard(Utf8ToUtf16(entry), name)) {
            found = folder.empty() ? entry : Native(CombinePath(FromNative(folder), FromNative(entry)));
            return true;
        }
    }
    return false;
}

} // namespace

// Appends to names without clearing it. False means the folder could not be opened, which keeps
// that apart from an empty folder.
bool ListRegularFileNames(const std::string& folder, std::vector<std::string>& names)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) {
        return false;
    }
    while (const dirent* entry = readdir(dir.get())) {
        bool regular = entry->d_type == DT_REG;
        // The entry type saves a stat call per file, but it can be unknown, and for a link it says
        // nothing of the target. Flag 0 follows links, so a link to a regular file is listed.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info
            {
            };
            regular = fstatat(dirfd(dir.get()), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular) {
            names.emplace_back(entry->d_name);
        }
    }
    return true;
}

CWideString FileListEntry::GetFileName() const
{
    return GetFileNameFromPath(path);
}

CWideString FileListEntry::GetFolder() const
{
    return GetFolderFromPath(path);
}

// A null address stands for the program itself. An address that lies in no loaded object gives an
// empty text.
CWideString GetModuleFilePath(const void* addressInModule)
{
    std::error_code error;
    const std::filesystem::path self = platform::ProgramPath(error);
    bool isProgram = !addressInModule;
    std::string name;
    if (addressInModule && !platform::FindLoadedObject(addressInModule, isProgram, name)) {
        return EmptyText();
    }
    if (isProgram) {
        // The error matters in this branch alone; a library's name comes from FindLoadedObject.
        return error ? EmptyText() : FromPath(self);
    }
    return name.empty() ? EmptyText() : FromNative(name);
}

CWideString GetProgramFolder()
{
    // Programs have no extension here, so GetFolderFromPath would take the file for a folder.
    std::error_code error;
    const std::filesystem::path self = platform::ProgramPath(error);
    return error ? EmptyText() : FromPath(self.parent_path());
}

CWideString GetProgramFolderCopy()
{
    return GetProgramFolder();
}

CWideString GetLogFolder()
{
    return FromPath(platform::StateFolder());
}

CWideString GetProgramVersionString()
{
    CWideStringArray parts;
    parts.Split(CWideString::FromUtf8(VELMORA_VERSION).GetBuffer(), u'.');
    int numbers[4] = {};
    for (uint32_t i = 0; i < parts.GetCount() && i < 4; ++i) {
        numbers[i] = parts[i].ToInt();
    }
    return CWideString(u"%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
}

CWideString GetModuleVersionString(const void* addressInModule)
{
    // An address inside the program counts as the program; another module gets an empty text.
    if (!addressInModule || GetModuleFilePath(addressInModule) == GetModuleFilePath()) {
        return GetProgramVersionString();
    }
    return EmptyText();
}

int CompareVersionStrings(const CWideString& a, const CWideString& b)
{
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
    }
    CWideStringArray left, right;
    left.Split(a.GetBuffer(), u'.');
    right.Split(b.GetBuffer(), u'.');
    for (uint32_t i = 0; i < 4; ++i) {
        const int x = i < left.GetCount() ? left[i].ToInt() : 0;
        const int y = i < right.GetCount() ? right[i].ToInt() : 0;
        if (x != y) {
            return x > y ? 1 : -1;
        }
    }
    return 0;
}

CWideString GetCurrentDirectoryString()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? EmptyText() : FromPath(current);
}

CWideString GetComputerNameString()
{
    char name[HOST_NAME_MAX + 1] = {};
    // A name cut to the buffer size may lack its terminator; the zeroed array and the byte held
    // back supply one.
    if (gethostname(name, sizeof name - 1) != 0) {
        return EmptyText();
    }
    return FromNative(name);
}

CWideString GetUserNameString()
{
    passwd entry{};
    passwd* result = nullptr;
    std::vector<char> buffer(16384);
    // A missing account returns 0 with a null result, so both are tested. The name points into
    // buffer, which must live until it is converted.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_name && *result->pw_name) {
        return FromNative(result->pw_name);
    }
    // Tried when the account lookup yields no name; USER goes before LOGNAME.
    for (const char* variable : {"USER", "LOGNAME"}) {
        if (const char* value = std::getenv(variable); value && *value) {
            return FromNative(value);
        }
    }
    return CWideString(u"Unknown");
}

CWideString GetFileExtension(const CWideString& path)
{
    const std::u16string_view view = path.View();
    const size_t separator = LastSeparator(view);
    const std::u16string_view name =
        separator == std::u16string_view::npos ? view : view.substr(separator + 1);
    // Searched within the last component, so the dot in "a.b/file" does not count. "name." has no
    // extension, while ".profile" has "profile".
    const size_t dot = name.find_last_of(u'.');
    if (dot == std::u16string_view::npos || dot + 1 == name.size()) {
        return EmptyText();
    }
    return CWideString(name.substr(dot + 1));
}

CWideString GetFileNameFromPath(const CWideString& path)
{
    const std::u16string_view view = path.View();
    const size_t separator = LastSeparator(view);
    return CWideString(separator == std::u16string_view::npos ? view : view.substr(separator + 1));
}

// Judges by the text alone: a last component with a dot is taken for a file, one without for a
// folder. "/data/run.csv" gives "/data", "/data/run" comes back whole, and "data/run.csv" gives an
// empty text because its start is not an accepted one.
CWideString GetFolderFromPath(const CWideString& path)
{
    std::u16string_view view = path.View();
    const bool absolute = !view.empty() && view[0] == u'/';
    // Keeps view[1] below within the text; a lone "/" gets past because absolute is tested first
    // there.
    if (view.size() < 2 && !absolute) {
        return EmptyText();
    }
    const bool accepted = absolute || view[1] == u':' || view.starts_with(u"\\\\") ||
                          view.starts_with(u"./") || view.starts_with(u".\\") || view.starts_with(u"../") ||
                          view.starts_with(u"..\\");
    if (!accepted) {
        return EmptyText();
    }
    // A trailing separator marks a folder whatever dots it has: "/data/v1.2/" gives "/data/v1.2".
    // If nothing but separators was there, the root is returned.
    if (IsSeparator(view.back())) {
        while (!view.empty() && IsSeparator(view.back())) {
            view.remove_suffix(1);
        }
        return view.empty() && absolute ? CWideString(u"/") : CWideString(view);
    }
    const size_t dot = view.find_last_of(u'.');
    const size_t separator = LastSeparator(view);
    if (dot != std::u16string_view::npos && separator != std::u16string_view::npos && dot > separator) {
        if (separator >= 1) {
            return CWideString(view.substr(0, separator));
        }
        return CWideString(u"/"); // a file in the root folder
    }
    return CWideString(view);
}

CWideString CombinePath(const CWideString& folder, const CWideString& name)
{
    if (name.IsEmpty()) {
        return folder;
    }
    if (folder.IsEmpty()) {
        return name;
    }
    // Adds a slash when neither side brings one: "a" and "b" give "a/b", as do "a/" and "b".
    // Separators on both sides are kept, not merged.
    if (IsSeparator(folder.View().back()) || IsSeparator(name.View().front())) {
        return folder + name;
    }
    return folder + u"/" + name;
}

bool FileExists(const CWideString& path)
{
    std::string found;
    return FindFirst(path, found);
}

bool FolderExists(const CWideString& path)
{
    if (path.IsEmpty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(Native(path), error);
}

// A wildcard path gives the size of its first match. Zero also stands for a folder or a missing
// file, so it does not prove that an empty file exists.
uint64_t GetFileSize64(const CWideString& path)
{
    std::string found;
    if (!FindFirst(path, found)) {
        return 0;
    }
    FileListEntry entry;
    return FillEntry(found, "", entry) ? entry.size : 0;
}

bool CreateFolderTree(const CWideString& path)
{
    if (path.IsEmpty()) {
        return false;
    }
    const std::string native = Native(path);
    std::error_code error;
    std::filesystem::create_directories(native, error);
    // create_directories returns false for a folder that already existed, so the state on disk
    // decides instead.
    return std::filesystem::is_directory(native, error);
}

CWideString GetSpecialFolderPath(int csidl)
{
    const bool create = (csidl & kCsidlFlagCreate) != 0;
    std::filesystem::path folder;
    // The low byte picks the folder and the bits above it are flags, so the create flag does not
    // disturb the choice.
    switch (csidl & 0xFF) {
    case kCsidlPersonal:
        folder = platform::DocumentsFolder();
        break;
    case kCsidlAppData:
    case kCsidlLocalAppData:
        folder = platform::DataFolder();
        break;
    case kCsidlProfile:
        folder = platform::HomeFolder();
        break;
    default:
        return EmptyText();
    }
    const CWideString text = FromPath(folder);
    if (create) {
        // The result is not checked: the path is returned even when the folder could not be made.
        CreateFolderTree(text);
    }
    return text;
}

CWideString GetMyDocumentsFolder()
{
    return GetSpecialFolderPath(kCsidlPersonal);
}

CWideString GetLocalAppDataFolder()
{
    return GetSpecialFolderPath(kCsidlLocalAppData);
}

CWideString GetTempFolder()
{
    std::string folder = "/tmp";
    // A relative TMPDIR is ignored, since its meaning would change with the current directory. The
    // result ends in a slash: "/var/tmp" becomes "/var/tmp/".
    if (const char* value = std::getenv("TMPDIR"); value && *value == '/') {
        folder = value;
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return FromNative(folder);
}

CWideString GetTempFileNameString()
{
    std::string pattern = Native(GetTempFolder()) + "TWIXXXXXX.tmp";
    // Replaces the six X characters in place and creates the file; 4 is the length of ".tmp",
    // which must stay as it is. The empty file remains after the close and keeps the name taken,
    // so removing it is up to the caller.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) {
        return EmptyText();
    }
    close(fd);
    return FromNative(pattern);
}

// Appends to out without clearing it. Matches in a folder come before those of its subfolders, and
// folders themselves are not listed.
void ListFiles(const CWideString& folder, const CWideString& pattern, bool recurse,
               CDynArray<FileListEntry>* out)
{
    if (!out || folder.IsEmpty() || pattern.IsEmpty()) {
        return;
    }
    const std::string native = Native(folder);
    const std::vector<std::string> names = ReadFolder(native);
    std::vector<std::string> subFolders;
    for (const std::string& name : names) {
        const CWideString path = CombinePath(folder, FromNative(name));
        FileListEntry entry;
        // An entry that cannot be read, such as a dangling link or a file just deleted, is skipped
        // without ending the listing.
        if (!FillEntry(Native(path), name, entry)) {
            continue;
        }
        if (entry.attributes & kFileAttributeDirectory) {
            struct stat link
            {
            };
            // FillEntry looked through the link, so lstat is needed to recognise one. Entering
            // linked folders could recurse without end when a link points back to a parent.
            if (recurse && lstat(Native(path).c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
                subFolders.push_back(name);
            }
            continue;
        }
        if (MatchesWildcard(Utf8ToUtf16(name), pattern.View())) {
            entry.path = path;
            out->Add(entry);
        }
    }
    for (const std::string& name : subFolders) {
        ListFiles(CombinePath(folder, FromNative(name)), pattern, recurse, out);
    }
}

bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern)
{
    // "*.*" matches names without a dot too, as on Windows; the loop below would demand one.
    if (pattern == u"*.*" || pattern == u"*") {
        return true;
    }
    // Greedy match with one back-track point, enough for "*" and "?".
    size_t n = 0, p = 0, starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || FoldAscii(pattern[p]) == FoldAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first stands for nothing; its place and the current name position are kept
            // for a retry.
            starAt = p++;
            resumeAt = n;
        } else if (starAt != std::u16string_view::npos) {
            // On a mismatch the last star takes one more character. With "aab" and "*ab", the b
            // fails against the second a, so matching restarts at that a and succeeds. Earlier
            // stars need no retry.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "run*" accepts "run"; any other leftover character means
    // no match.
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}
