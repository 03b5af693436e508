#pragma once
// Files that downloads land in: a private temporary file (mode 0600) in the target folder, so the
// finished file is moved within one file system (with MoveWithoutReplacing of StagedFile.h, which never
// replaces another file).

#include <filesystem>

namespace platform {

// Creates ".velmora-download-XXXXXX" in folder; the open descriptor, or -1 (path then empty).
int CreateDownloadFile(const std::filesystem::path& folder, std::filesystem::path& path);

} // namespace platform
