#pragma once
// Damaged hive files of the registry store (platform/RegistryStore.h). Before a hive file with lines
// the parser cannot read (neither keys, values, comments nor the editor's header line) is rewritten,
// its text is kept whole as "<hive file>.damaged": one copy, replaced when a later damage has another
// first unreadable line. The damage reporter is then told.

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Where a damaged hive file is kept: "<hive file>.damaged".
std::filesystem::path DamagedHiveCopyOf(const std::filesystem::path& hiveFile);

// Told (on the writing thread, with no lock of the store held) the kept copy and the first unreadable
// line, trimmed, whenever a damaged hive file was kept; none by default.
using RegistryDamageReporter = std::function<void(const std::filesystem::path& kept, const std::string& firstLine)>;
void SetRegistryDamageReporter(RegistryDamageReporter reporter);

} // namespace platform
