#pragma once
// Where the program keeps a damaged file it would otherwise lose: beside it as "<file>.damaged", and after
// an earlier damage as "<file>.damaged-2", "-3" and so on, each one above the highest kept, so that no
// damage kept before is overwritten by a later one and the highest number is the newest copy (also after
// the user deleted some).

#include <filesystem>
#include <string_view>

namespace platform {

// The copy kept last (the highest number kept); empty when none is kept.
std::filesystem::path LatestDamagedCopyOf(const std::filesystem::path& file);
// Moves the file to the next damaged name, never replacing a kept copy. False (errno set) when
// it cannot be moved; kept then names nothing.
bool MoveDamagedFileAside(const std::filesystem::path& file, std::filesystem::path& kept);
// Writes the bytes as a new damaged copy of the file (mode given), never replacing a kept copy.
bool WriteDamagedCopy(const std::filesystem::path& file, std::string_view bytes, int mode,
                      std::filesystem::path& kept);

} // namespace platform
