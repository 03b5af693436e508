#pragma once
// Files that downloads land in: a private temporary file (mode 0600) in the target folder, so the
// finished file is renamed within one file system, and a rename that never replaces another file.

#include <filesystem>

namespace platform {

// Creates ".velmora-download-XXXXXX" in folder; the open descriptor, or -1 (path then empty).
int CreateDownloadFile(const std::filesystem::path& folder, std::filesystem::path& path);
// Renames from to to unless to exists; false when it exists or the rename fails.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace platform
