#include "foundation/SafeFileName.h"

#include <string>
#include <string_view>

CWideString MakeSafeFileName(const CWideString& name)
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
    if (safe.empty()) {
        safe.push_back(u'_');
    }
    return CWideString(std::u16string_view(safe));
}
