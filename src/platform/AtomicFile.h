#pragma once
// Writes a whole file through a temporary file in the same folder that is renamed over the target, so
// a crash or a full disk never leaves a half-written file behind.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// True on success; on failure the target is as it was and error says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

// Writes every byte to an open descriptor, going on after interrupted and partial writes; false (errno
// set) when the descriptor refuses.
bool WriteAll(int fd, std::string_view bytes);

} // namespace platform
