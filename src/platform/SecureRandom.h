#pragma once
// Random bytes from the kernel's cryptographic generator, for identifiers that must not repeat.

#include <cstddef>

namespace platform {

// Fills n bytes; false (bytes undefined) only when the kernel gives none.
bool FillSecureRandom(void* bytes, std::size_t n);

} // namespace platform
