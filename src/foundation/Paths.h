#pragma once
// Paths, files and folders of the core layers. Paths are POSIX paths written with "/"; the splitting
// helpers also take "\" as a separator, because stored files brought from Windows hold Windows
// paths. None of these functions reports an error: they give empty texts, false or 0, as stated.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits of FileListEntry, in the values that stored data knows.
inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeNormal = 0x80;

// One file found by ListFiles. Times are UTC; "created" is the birth time where the file system keeps
// one, else the last write time.
struct FileListEntry
{
    uint32_t attributes = 0;
    SYSTEMTIME created;
    SYSTEMTIME lastAccess;
    SYSTEMTIME lastWrite;
    uint64_t size = 0;
    CWideString path;

    CWideString GetFileName() const;
    CWideString GetFolder() const;
};

// Program and environment.
// The file of the module that holds the given address (a function or object of it); null: the program.
CWideString GetModuleFilePath(const void* addressInModule = nullptr);
CWideString GetProgramFolder();
CWideString GetProgramFolderCopy();
// Where the error log and the trace files go: the program's state folder (the program's own folder is
// not writable). Not created here.
CWideString GetLogFolder();
// "major.minor.patch.tweak" of the program; other modules carry no version: an empty text.
CWideString GetModuleVersionString(const void* addressInModule = nullptr);
CWideString GetProgramVersionString();
// Compares the first four dot-separated numbers (missing ones count 0): -1, 0 or 1. Null sorts first.
int CompareVersionStrings(const CWideString& a, const CWideString& b);
CWideString GetCurrentDirectoryString();
// The host name; empty when unavailable.
CWideString GetComputerNameString();
// The login name of the user; "Unknown" when unavailable.
CWideString GetUserNameString();

// Paths.
// The text after the last "." of the last path component; empty without one or when it ends the path.
CWideString GetFileExtension(const CWideString& path);
// The last path component; the whole path when it has no separator.
CWideString GetFileNameFromPath(const CWideString& path);
// The folder part of an absolute ("/", "C:", "\\server") or explicitly relative ("./", "../") path:
// a trailing separator is removed; a last component with a "." counts as a file name and is removed;
// any other path is a folder already. Other relative paths give an empty text.
CWideString GetFolderFromPath(const CWideString& path);
// folder + "/" + name, without a second separator; either part alone when the other is empty.
CWideString CombinePath(const CWideString& folder, const CWideString& name);

// Files and folders. The last component of a path given to FileExists and GetFileSize64 may hold the
// wildcards "*" and "?", matched without regard to ASCII case as on Windows.
bool FileExists(const CWideString& path);
bool FolderExists(const CWideString& path);
// Size of the first entry found; 0 for a missing path or a folder.
uint64_t GetFileSize64(const CWideString& path);
// Creates the folder and its missing parents; true also when it exists; false when a file is in the way.
bool CreateFolderTree(const CWideString& path);

// Folder ids of GetSpecialFolderPath.
inline constexpr int kCsidlPersonal = 5;        // the user's documents
inline constexpr int kCsidlAppData = 26;        // the user's application data
inline constexpr int kCsidlLocalAppData = 28;   // the same, on Linux
inline constexpr int kCsidlProfile = 40;        // the home folder
inline constexpr int kCsidlFlagCreate = 0x8000; // or-ed into an id: create the folder when missing
// An empty text for an id not listed above.
CWideString GetSpecialFolderPath(int csidl);
CWideString GetMyDocumentsFolder();
CWideString GetLocalAppDataFolder();
// $TMPDIR or /tmp, with a trailing "/".
CWideString GetTempFolder();
// Creates a new empty file "TWI??????.tmp" in the temporary folder and returns its path (empty on failure).
CWideString GetTempFileNameString();

// Appends the files (not folders) of folder that match pattern, and with recurse those of every
// sub-folder after them (symbolic links to folders are not followed). The array is not emptied first.
void ListFiles(const CWideString& folder, const CWideString& pattern, bool recurse,
               CDynArray<FileListEntry>* out);
// The names of the regular files directly in a folder (links to files count), in the file system's
// order, taken from one listing: no look-up per file where the listing gives the type. False when the
// folder cannot be listed.
bool ListRegularFileNames(const std::string& folder, std::vector<std::string>& names);

// Windows-style wildcard match of one name ("*", "?"; "*.*" matches every name), ASCII case ignored.
bool MatchesWildcard(std::u16string_view name, std::u16string_view pattern);
