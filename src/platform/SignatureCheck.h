#pragma once
// Checks of downloaded files over libsodium: a detached Ed25519 signature of a whole file, and its
// SHA-256. Both read the file as it is on disk at the time of the call.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

using Ed25519PublicKey = std::array<uint8_t, 32>;
inline constexpr size_t kEd25519SignatureBytes = 64;

// True when signature (the 64 raw bytes) verifies the whole file, of at most maxBytes, with the key.
bool VerifyFileSignature(const std::filesystem::path& file, std::string_view signature,
                         const Ed25519PublicKey& publicKey, uint64_t maxBytes);
// The lower-case hexadecimal SHA-256 of the file; empty when it cannot be read.
std::string Sha256HexOfFile(const std::filesystem::path& file);
// True when the file's SHA-256 equals the expected hexadecimal text (case ignored); false for an empty
// expectation.
bool FileHasSha256(const std::filesystem::path& file, std::string_view expectedHex);

} // namespace platform
