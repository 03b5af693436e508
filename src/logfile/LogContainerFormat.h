#pragma once
// Constants and little-endian helpers of the ".vml" container framing, shared by its reader and
// writer.

#include <cstdint>

namespace logcontainer {

inline constexpr char kMagic[26] = "Tarnix Log File Version 2"; // 25 characters and the NUL
inline constexpr uint32_t kMagicSize = 26;
inline constexpr uint64_t kSectionTablePosition = kMagicSize;
// Bytes in front of a block: the configuration has its u64 size, notes and data 8 zero bytes and it.
inline constexpr uint64_t kConfigurationFraming = 8;
inline constexpr uint64_t kChunkSectionFraming = 16;
// 1970-01-01 00:00 UTC as FILETIME, the creation time of a file whose header gives none.
inline constexpr uint64_t kNoCreationTime = 116444736000000000ULL;
// The name fields that a reader takes; a larger user-name count is not a container header.
inline constexpr uint32_t kMaxUserNameBytes = 0x10000;
inline constexpr uint32_t kMaxComputerNameBytes = 255;
// Windows computer names have at most 15 characters.
inline constexpr int kMaxComputerNameLength = 15;

inline void PutUInt32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void PutUInt64(uint8_t* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t GetUInt32(const uint8_t* in)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

inline uint64_t GetUInt64(const uint8_t* in)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | in[i];
    }
    return value;
}

} // namespace logcontainer
