#include "foundation/SafeFileName.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Cuts the name after its last whole character that fits in the bytes; an unpaired surrogate counts as
// the three bytes of its replacement character.
void KeepWithinBytes(std::u16string& name, size_t maxBytes)
{
    size_t bytes = 0;
    for (size_t at = 0; at < name.size();) {
        const char16_t c = name[at];
        const bool pair = IsHighSurrogate(c) && at + 1 < name.size() && IsLowSurrogate(name[at + 1]);
        const size_t width = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + width > maxBytes) {
            name.resize(at);
            return;
        }
        bytes += width;
        at += pair ? 2 : 1;
    }
}

} // namespace

CWideString MakeSafeFileName(const CWideString& name, size_t roomForSuffix)
{
    static constexpr std::u16string_view kForbidden = u"/\\:*?\"<>|";
    std::u16string safe;
    for (char16_t c : name.View()) {
        safe.push_back(c < 32 || c == 127 || kForbidden.find(c) != std::u16string_view::npos ? u'_' : c);
    }
    // ".." inside a name is harmless without separators, but a leading dot hides the file and a run of
    // dots reads like a parent folder: keep names from starting with one.
    for (size_t at = safe.find(u".."); at != std::u16string::npos; at = safe.find(u"..", at)) {
        safe[at] = u'_';
    }
    if (!safe.empty() && safe.front() == u'.') {
        safe.front() = u'_';
    }
    // A character of up to four bytes always stays.
    KeepWithinBytes(safe, std::max<size_t>(kMaxFileNameBytes - std::min(roomForSuffix, kMaxFileNameBytes), 4));
    if (safe.empty()) {
        safe.push_back(u'_');
    }
    return CWideString(std::u16string_view(safe));
}
