#pragma once
// Secrets kept in the user's files (telemetry-link passwords) are stored sealed with a key that only
// this user has: a random 32-byte key in ConfigFolder()/"protect.key" (mode 0600), made on first use.
// A copied file is useless to another user, as the stored value cannot be opened without the key.
//
// The stored form is Base64 text of a marker, the nonce and the sealed box (libsodium secretbox).

#include <string>
#include <string_view>

namespace platform {

// The Base64 text of the sealed secret; false when no key can be read or made.
bool ProtectText(std::string_view plain, std::string& stored);

enum class UnprotectResult
{
    Opened,       // the stored text was sealed with our key: plain holds the secret
    NotOurs,      // it is sealed, but not with our key (another user's file) or damaged: plain is empty
    NotProtected, // it is no sealed value at all: plain is the stored text itself
};
UnprotectResult UnprotectText(std::string_view stored, std::string& plain);

} // namespace platform
