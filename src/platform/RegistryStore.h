#pragma once
// The program's registry: two hives, the current user's and the machine's, each a UTF-8 text file in
// the .reg syntax in ConfigFolder(): "user.reg" and "machine.reg". The machine hive also reads, never
// writes, defaults from "Tarnix/machine.reg" in the XDG system folders ($XDG_CONFIG_DIRS, /etc/xdg);
// a value in the writable file hides the default of the same name.
//
// Key paths are names joined by "\"; keys and value names compare without regard to case and keep the
// spelling they were first written with. Names and paths are UTF-8. Every operation returns a Win32
// error code (platform/Win32Errors.h) and may be called from any thread.
//
// Reads see the file as it is on disk (parsed again whenever it changed). A write takes an flock on
// "<hive file>.lock", reads the file again under it, applies its change and renames a temporary copy
// over the file, so a crash never leaves half a file and writers in other processes lose nothing.
// Comments and lines the parser does not understand are kept as they stand.
//
// Bounds: a hive file above kRegistryMaxFileBytes or kRegistryMaxFileItems is not read
// (ERROR_REGISTRY_CORRUPT, and writes are refused so it is never overwritten); a value above
// kRegistryMaxValueBytes is neither read nor written.

#include "platform/Win32Errors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryHive
{
    CurrentUser,
    LocalMachine
};

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;
inline constexpr uint32_t REG_QWORD = 11;

inline constexpr size_t kRegistryMaxValueBytes = size_t{1} << 20;
inline constexpr size_t kRegistryMaxKeyNameLength = 255;     // one name of a key path, UTF-16 units
inline constexpr size_t kRegistryMaxValueNameLength = 16383; // UTF-16 units
inline constexpr uint64_t kRegistryMaxFileBytes = uint64_t{8} << 20;
inline constexpr size_t kRegistryMaxFileItems = 100000; // sections, values, comments and other lines

// The data as Win32 keeps it: REG_SZ is UTF-16LE with its terminating zero, REG_DWORD 4 bytes
// little-endian, REG_QWORD 8, REG_MULTI_SZ zero-terminated UTF-16LE texts and a final zero.
struct RegistryValue
{
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

class RegistryStore
{
public:
    static std::filesystem::path HiveFile(RegistryHive hive);
    // The read-only machine defaults: $VELMORA_MACHINE_DEFAULTS when set (empty: none); none while
    // $VELMORA_CONFIG_DIR is set; else the first "Tarnix/machine.reg" of $XDG_CONFIG_DIRS (/etc/xdg).
    static std::filesystem::path MachineDefaultsFile();

    // How many times this process has written a hive file so far: a reader that keeps values of its
    // own sees by it that the program changed them, whatever the file's time stamps say.
    static uint64_t WriteCount();

    // Keeps a hive file with unreadable lines as its damaged copy and tells the damage reporter, as the
    // next write would (platform/RegistryDamage.h), but writes nothing: so a damage is told before the
    // program runs on the settings it cannot read. 0 also for a missing or sound file.
    static uint32_t KeepDamage(RegistryHive hive);

    // 0 when the key exists (it, or a key below it, is in the file), else ERROR_FILE_NOT_FOUND.
    static uint32_t OpenKey(RegistryHive hive, std::string_view path);
    // Creates the key when missing; *created tells which.
    static uint32_t CreateKey(RegistryHive hive, std::string_view path, bool* created = nullptr);

    // ERROR_FILE_NOT_FOUND when the key or the value is missing; value is changed only on success.
    static uint32_t QueryValue(RegistryHive hive, std::string_view path, std::string_view name,
                               RegistryValue& value);
    // Creates the key when missing. An empty name is the key's default value.
    static uint32_t SetValue(RegistryHive hive, std::string_view path, std::string_view name, uint32_t type,
                             std::span<const uint8_t> data);
    // ERROR_ACCESS_DENIED for a value that only the read-only machine defaults hold.
    static uint32_t DeleteValue(RegistryHive hive, std::string_view path, std::string_view name);

    // Names of the direct sub-keys, sorted without regard to case; of the values, in file order.
    static uint32_t GetSubKeyNames(RegistryHive hive, std::string_view path, std::vector<std::string>& names);
    static uint32_t GetValueNames(RegistryHive hive, std::string_view path, std::vector<std::string>& names);
};

} // namespace platform
