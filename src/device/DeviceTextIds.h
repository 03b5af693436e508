#pragma once
// Ids of the system texts that the device layer and the layers above print.

#include <cstdint>

inline constexpr uint32_t kTextUnknown = 10045;
