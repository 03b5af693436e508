/*
 * Fills the buffer by calling getrandom in a loop, as one call may return fewer bytes than asked
 * or be interrupted by a signal.
 */
#include "platform/SecureRandom.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace platform {

bool FillSecureRandom(void* bytes, std::size_t n)
{
    auto* out = static_cast<uint8_t*>(bytes);
    while (n > 0) {
        const ssize_t got = getrandom(out, n, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace platform
