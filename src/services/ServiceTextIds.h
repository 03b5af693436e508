#pragma once
// Ids of the message texts that several parts of the services layer show.

#include <cstdint>

inline constexpr uint32_t kTextDeviceNotConnected = 193;
