#pragma once
// Plain writes to an open descriptor (whole files are saved through StagedFile).

#include <string_view>

namespace platform {

// Writes every byte to an open descriptor, going on after interrupted and partial writes; false (errno
// set) when the descriptor refuses.
bool WriteAll(int fd, std::string_view bytes);

} // namespace platform
