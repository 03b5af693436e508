#pragma once
// Damaged hive files of the registry store (platform/RegistryStore.h). Before a hive file with lines
// the parser cannot read (neither keys, values, comments nor the editor's header line) is rewritten,
// its text is kept whole beside it (platform/DamagedCopies.h: "<hive file>.damaged", then "-2" and so
// on), a new copy each time the damage has another first unreadable line than the copy kept last; no
// copy is replaced. The damage reporter is then told.

#include <filesystem>
#include <functional>
#include <string>

namespace platform {

// Told (on the writing thread, with no lock of the store held) the kept copy and the first unreadable
// line, trimmed, whenever a damaged hive file was kept; none by default.
using RegistryDamageReporter = std::function<void(const std::filesystem::path& kept, const std::string& firstLine)>;
void SetRegistryDamageReporter(RegistryDamageReporter reporter);

// Told (with no lock of the store held) a hive file that is not read at all, being larger than
// kRegistryMaxFileBytes or holding more than kRegistryMaxFileItems lines, with why, once for each state
// of the file: its settings are then not used and it is never written. None by default.
using RegistryUnreadableReporter =
    std::function<void(const std::filesystem::path& file, const std::string& why)>;
void SetRegistryUnreadableReporter(RegistryUnreadableReporter reporter);

} // namespace platform
