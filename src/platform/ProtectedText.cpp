/*
 * Seals text with libsodium's secretbox under a random key kept in a file in the configuration
 * folder, and opens it again. ProtectText joins marker, nonce and box in that order and stores
 * them as base64; UnprotectText takes the same layout apart and hands back text without it
 * unchanged. Both get the key through LoadKey, which creates the file when there is none. Text
 * sealed under a key that is lost or replaced can no longer be opened.
 */
#include "platform/ProtectedText.h"

#include "platform/FileWrites.h"
#include "platform/XdgFolders.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr std::array<unsigned char, 4> kMarker = {'V', 'M', 'P', '1'};
constexpr char kKeyFileName[] = "protect.key";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Accepts only a regular file of exactly the key's size; a symbolic link fails at open. On false
// the key may be partly filled.
bool ReadKeyFile(const std::filesystem::path& path, Key& key)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {
    };
    size_t done = 0;
    bool ok =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == static_cast<off_t>(key.size());
    while (ok && done < key.size()) {
        const ssize_t n = ::read(fd, key.data() + done, key.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 means the file became shorter after fstat, and a short key is refused.
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    if (ok && (info.st_mode & 0077) != 0) {
        ::fchmod(fd, 0600); // a key file others can read protects nothing
    }
    ::close(fd);
    return ok;
}

// Makes the key in a private temporary file and links it into place, so two processes starting at
// once agree on one key: the one whose link fails reads the other's.
bool CreateKeyFile(const std::filesystem::path& path)
{
    Key key;
    randombytes_buf(key.data(), key.size());
    std::string temporary = (path.parent_path() / ".protect.key.XXXXXX").string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::fchmod(fd, 0600) == 0 &&
        WriteAll(fd, std::string_view(reinterpret_cast<const char*>(key.data()), key.size())) &&
        ::fsync(fd) == 0;
    ::close(fd);
    sodium_memzero(key.data(), key.size());
    // The content is synced before it gets its final name, so no reader finds half a key there.
    // Unlike a rename, link fails when the name exists and so never replaces a key in use.
    const bool linked = written && ::link(temporary.c_str(), path.c_str()) == 0;
    // Saved because unlink may change errno.
    const int linkError = errno;
    ::unlink(temporary.c_str());
    return linked || (written && linkError == EEXIST);
}

// The mutex orders threads of this process. A new key is read back from the file, so the process
// that lost the race uses the winner's. An existing file of the wrong size is never overwritten:
// creation reports EEXIST and the second read fails too.
bool LoadKey(Key& key)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (sodium_init() < 0) {
        return false;
    }
    const std::filesystem::path folder = ConfigFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::filesystem::path path = folder / kKeyFileName;
    return ReadKeyFile(path, key) || (CreateKeyFile(path) && ReadKeyFile(path, key));
}

std::string ToBase64(const std::vector<unsigned char>& bytes)
{
    // The length includes a terminating zero: 3 bytes need 5 characters, of which 4 are kept.
    std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminator
    return text;
}

bool FromBase64(std::string_view text, std::vector<unsigned char>& bytes)
{
    if (text.empty()) {
        return false; // nothing sealed is ever empty
    }
    bytes.resize(text.size());
    size_t length = 0;
    const char* end = nullptr;
    // The decoder can stop at a foreign character and still succeed, so end must have reached the
    // end of the text.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return false;
    }
    bytes.resize(length);
    return true;
}

} // namespace

bool ProtectText(std::string_view plain, std::string& stored)
{
    Key key;
    if (!LoadKey(key)) {
        return false;
    }
    // With 4 marker, 24 nonce and 16 authentication bytes, a 5-byte text gives 49 bytes, or 68
    // base64 characters.
    std::vector<unsigned char> sealed(kMarker.size() + crypto_secretbox_NONCEBYTES +
                                      crypto_secretbox_MACBYTES + plain.size());
    std::copy(kMarker.begin(), kMarker.end(), sealed.begin());
    unsigned char* nonce = sealed.data() + kMarker.size();
    // A nonce must not repeat under one key; a fresh one also makes equal texts seal differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    sodium_memzero(key.data(), key.size());
    stored = ToBase64(sealed);
    return true;
}

UnprotectResult UnprotectText(std::string_view stored, std::string& plain)
{
    std::vector<unsigned char> sealed;
    const size_t overhead = kMarker.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sodium_init() < 0 || !FromBase64(stored, sealed) || sealed.size() < overhead ||
        !std::equal(kMarker.begin(), kMarker.end(), sealed.begin())) {
        plain.assign(stored);
        return UnprotectResult::NotProtected;
    }
    plain.clear();
    Key key;
    if (!LoadKey(key)) {
        return UnprotectResult::NotOurs;
    }
    const unsigned char* nonce = sealed.data() + kMarker.size();
    const unsigned char* box = nonce + crypto_secretbox_NONCEBYTES;
    const size_t boxLength = sealed.size() - kMarker.size() - crypto_secretbox_NONCEBYTES;
    // Cannot underflow, because sealed was checked to hold at least the overhead.
    std::string opened(boxLength - crypto_secretbox_MACBYTES, '\0');
    const bool ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(opened.data()), box,
                                               boxLength, nonce, key.data()) == 0;
    sodium_memzero(key.data(), key.size());
    // Opening fails for altered bytes as well as for another key; plain stays empty.
    if (!ok) {
        return UnprotectResult::NotOurs;
    }
    plain = std::move(opened);
    return UnprotectResult::Opened;
}

} // namespace platform
