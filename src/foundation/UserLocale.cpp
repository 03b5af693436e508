#include "foundation/UserLocale.h"

#include "foundation/TextConversion.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace {

UserLocaleInfo ReadFromEnvironment()
{
    UserLocaleInfo info;
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return info;
    }
    if (const char* radix = nl_langinfo_l(RADIXCHAR, locale); radix && *radix) {
        info.decimalSeparator = Utf8ToUtf16(radix);
    }
    // Locales that write decimals with a comma separate lists with a semicolon.
    info.listSeparator = info.decimalSeparator == u"," ? u";" : u",";
    freelocale(locale);
    return info;
}

std::mutex& LocaleMutex()
{
    static std::mutex mutex;
    return mutex;
}

UserLocaleInfo& Current()
{
    static UserLocaleInfo current = ReadFromEnvironment();
    return current;
}

} // namespace

UserLocaleInfo GetUserLocale()
{
    std::lock_guard lock(LocaleMutex());
    return Current();
}

void SetUserLocale(const UserLocaleInfo& info)
{
    std::lock_guard lock(LocaleMutex());
    Current() = info;
}

char16_t GetUserDecimalSeparator()
{
    const UserLocaleInfo info = GetUserLocale();
    return info.decimalSeparator.empty() ? u'.' : info.decimalSeparator[0];
}
