#pragma once
// The registry value "RTUInterCharacter TO" (HKLM "Software\Tarnix\ModbusComm", REG_DWORD, ms): how long
// a serial one-byte read waits, which is the silence that ends a Modbus RTU frame. It is read whenever a
// default time-out set is built.

#include <cstdint>
#include <functional>
#include <optional>

namespace TWTools {

inline constexpr uint32_t kDefaultRtuInterCharacterTimeoutMs = 250;

// The value, or kDefaultRtuInterCharacterTimeoutMs when the key or the value cannot be read.
uint32_t ReadRtuInterCharacterTimeoutMs();

// Where ReadRtuInterCharacterTimeoutMs takes the value from: the settings store plugs its registry read
// in here (an empty result means "cannot be read"). An empty function restores the default value.
void SetRtuInterCharacterTimeoutSource(std::function<std::optional<uint32_t>()> source);

} // namespace TWTools
