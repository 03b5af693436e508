#pragma once
// Where the program keeps a damaged file it would otherwise lose: beside it as "<file>.damaged", and when
// that name is taken by an earlier damage "<file>.damaged-2", "-3" and so on, so that no damage kept
// before is overwritten by a later one.

#include <filesystem>
#include <string_view>

namespace platform {

// The copy kept last (the highest number before the first free one); empty when none is kept.
std::filesystem::path LatestDamagedCopyOf(const std::filesystem::path& file);
// Moves the file to the first free damaged name, never replacing a kept copy. False (errno set) when
// it cannot be moved; kept then names nothing.
bool MoveDamagedFileAside(const std::filesystem::path& file, std::filesystem::path& kept);
// Writes the bytes as a new damaged copy of the file (mode given), never replacing a kept copy.
bool WriteDamagedCopy(const std::filesystem::path& file, std::string_view bytes, int mode,
                      std::filesystem::path& kept);

} // namespace platform
