#pragma once
// The working folder: its marker file and standard sub-folders, the checks that refuse nested working
// folders and folders of the older program generation, copying an old working folder into a new one and
// clearing the old one into the trash; and the small folder helpers the rest of the program uses.
// Paths are written with "/"; "with a trailing separator" means the caller passes one. Everything runs
// on the user-interface thread.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>

inline constexpr char16_t kWorkingFolderMarkerName[] = u"VelmoraWorkingDirectory.txt";
inline constexpr char16_t kPreviousVersionProgramName[] = u"Velmora4.exe";

// 1 the path is not an existing folder; -1 a folder holding the marker; 0 a folder without it.
int CheckWorkingFolderMarker(const CWideString& path);
// 1 the marker exists or was made (an empty file); 0 when it cannot be made.
int CreateWorkingFolderMarkerFile(const CWideString& folder);
// The marker, then the standard sub-folders. 0 (message: text 341) or the code of the last failing folder
// (-1..-9, message: its text); -5 (text 335) when the marker cannot be made, with nothing created.
int CreateWorkingFolderTree(const CWideString& root, CWideString* message);
// Removes the temporaries of saves whose writers are gone (platform::RemoveStaleTemporaries) in the
// working folder, its standard sub-folders and every folder below "Site Data": what a program killed
// during a save left there goes at the next start.
void RemoveStaleTemporariesOfWorkingFolder(const CWideString& root);
// 1 when the path is (now) a folder, 0 when it is a file or a component cannot be made. firstCreated gets
// the first folder this call made (with a trailing separator), so the caller can take it away again.
int CreateFolderPathEx(const CWideString& path, CWideString* firstCreated);
// 1 when the folder (with a trailing separator) holds the older generation's program.
int IsPreviousVersionInstalled(const CWideString& folder);
// Depth first below folder (with a trailing separator) for a name (case ignored), not counting a hit
// directly in excludedFolder; links to folders are not followed.
bool FindFileInFolderTree(const CWideString& folder, const CWideString& name, CWideString* foundFolder,
                          const CWideString& excludedFolder);
// kind 0: the program's own file, kind 1: a working-folder marker other than the folder's own. 2 found
// below the folder, 1 in an ancestor (foundFolder with a trailing separator), 0 not found.
int FindFileInTreeOrAncestors(const CWideString& folder, uint16_t kind, CWideString* foundFolder);
// Copies every file and folder that the target lacks; each file that cannot be copied (an existing one
// included) counts in failedFiles. 1 when the walk completed, 0 when the source cannot be listed.
int CopyFolderTree(const CWideString& source, const CWideString& target, int* failedFiles);
// The same, asking (text 343) after each failed file whether to go on; a file the target holds already
// is left as it is. 0 done, -1 a listing failed, -2 the user stopped (keepGoing then 0).
int CopyFolderTreeWithPrompt(const CWideString& source, const CWideString& target, int* failedFiles,
                             int* keepGoing);
// "Configuration", "Exported Data", "Site Data", "Templates", "CABs" of oldRoot into newRoot (both with a
// trailing separator): 0, -1 when some listing failed, -2 when the user stopped.
int CopyWorkingFolderContents(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles);
// "Manuals" and "Firmware": 1 when the walk completed.
int CopyManualsFolder(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles);
int CopyFirmwareFolder(const CWideString& oldRoot, const CWideString& newRoot, int* failedFiles);
// Moves a folder's files, then the folder, to the trash, under the log-file lock: 1 when the folder went.
int RecycleFolderTree(const CWideString& folder);
// The standard sub-folders and the marker of a working folder (root trimmed in place): 1 when all went.
int RecycleWorkingFolderContents(CWideString& root);
// 1 when the folder was empty and went to the trash.
int RecycleFolderIfEmpty(const CWideString& folder);
// A file or folder to the trash: 0 on success, else non-zero.
int MoveToRecycleBin(const CWideString& path);
// Removes a file or a whole folder for good: 1 on success.
int DeletePathPermanently(const CWideString& path);
// The sub-folders of folder (bare names, or with fullPaths 1 folder + name: folder then ends in "/"):
// 1, or 0 for an empty text or a path that is not a folder.
int ListSubFolders(const CWideString& folder, CDynArray<CWideString>& names, int fullPaths);
bool FolderHasSubFolders(const CWideString& folder);
// The running program's folder with a trailing separator; empty when it cannot be known.
CWideString GetModuleFolderWithBackslash();
// Appends "/" to a non-empty path that does not end in one.
void AppendBackslash(CWideString& path);
// 1 when the folder exists or was made with its parents; 0 otherwise or for an empty text.
int EnsureFolderExists(const CWideString& path);
