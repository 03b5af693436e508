/*
 * Verifies files against an Ed25519 signature or an expected SHA-256. Each path first makes sure
 * libsodium is initialised, and any failure to read ends in false or an empty string, never in a
 * match. The signature check loads the whole file into memory, while the hash streams it in
 * blocks.
 */
#include "platform/SignatureCheck.h"

#include <sodium.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <vector>

namespace platform {

namespace {

bool SodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    // sodium_init returns 1 when the library was already initialised, so only a negative result is
    // a failure.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    return ready;
}

} // namespace

bool VerifyFileSignature(const std::filesystem::path& file, std::string_view signature,
                         const Ed25519PublicKey& publicKey, uint64_t maxBytes)
{
    if (!SodiumReady() || signature.size() != kEd25519SignatureBytes) {
        return false;
    }
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(file, error);
    // Tested before the buffer is allocated, so maxBytes also bounds the memory used.
    if (error || size > maxBytes) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()), bytes.data(),
                                       bytes.size(), publicKey.data()) == 0;
}

std::string Sha256HexOfFile(const std::filesystem::path& file)
{
    if (!SodiumReady()) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {};
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last, short read sets the fail state but still delivers bytes, so gcount decides:
        // 100000 bytes arrive as 65536 and then 34464.
        const std::streamsize n = in.gcount();
        if (n > 0) {
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                      static_cast<unsigned long long>(n));
        }
    }
    // Reaching the end also stops the loop; only bad() marks a real read error, whose partial hash
    // must not be returned.
    if (in.bad()) {
        return {};
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool FileHasSha256(const std::filesystem::path& file, std::string_view expectedHex)
{
    if (expectedHex.size() != crypto_hash_sha256_BYTES * 2) {
        return false;
    }
    const std::string actual = Sha256HexOfFile(file);
    // An unreadable file gives an empty string; without this test the loop would compare nothing
    // and report a match.
    if (actual.size() != expectedHex.size()) {
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != std::tolower(static_cast<unsigned char>(expectedHex[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace platform
