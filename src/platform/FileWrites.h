#pragma once
// Files written as they go, such as trace files (whole files are saved through StagedFile).

#include <filesystem>
#include <string_view>

namespace platform {

// Writes every byte to an open descriptor, going on after interrupted and partial writes; false (errno
// set) when the descriptor refuses.
bool WriteAll(int fd, std::string_view bytes);

// Creates or empties the file for writing (mode 0644 for a new one); the descriptor, or -1 (errno set).
int OpenTruncated(const std::filesystem::path& path);
// Flushes the file to disk when asked and closes it; -1 is ignored.
void CloseFile(int fd, bool flush);

} // namespace platform
