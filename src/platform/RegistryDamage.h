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

// Told (with no lock of the store held) a hive file that is not read at all, being larger than
// kRegistryMaxFileBytes or holding more than kRegistryMaxFileItems lines, with why, once for each state
// of the file: its settings are then not used and it is never written. None by default.
using RegistryUnreadableReporter = std::function<void(const std::filesystem::path& file, const std::string& why)>;
void SetRegistryUnreadableReporter(RegistryUnreadableReporter reporter);

} // namespace platform
