#pragma once
// Result codes shared across the layers, in the HRESULT layout (bit 31 set = failure).
// Only the constants live here; their texts are kept with the error-text table.

#include <cstdint>

inline constexpr uint32_t kResultOk = 0;

// The platform's generic codes.
inline constexpr uint32_t kFailure = 0x80004005;
inline constexpr uint32_t kNullArgument = 0x80004003;
inline constexpr uint32_t kInvalidArgument = 0x80070057;
inline constexpr uint32_t kOutOfMemory = 0x8007000E;
inline constexpr uint32_t kUnexpectedFailure = 0x8000FFFF; // E_UNEXPECTED
inline constexpr uint32_t kNoInterface = 0x80004002;       // E_NOINTERFACE
inline constexpr uint32_t kInvalidHandle = 0x80070006;     // E_HANDLE

// A byte reader ran out of bytes before the field it was asked for.
inline constexpr uint32_t kBufferOverrun = 0x810F0009;
