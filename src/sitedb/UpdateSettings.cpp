/*
 * Supplies the update check's settings from the registry, with built-in defaults. Each getter
 * starts from its default and lets a successful read replace it; nothing is cached, so a changed
 * value counts from the next call.
 */
#include "sitedb/UpdateSettings.h"

#include "foundation/CRegistryKey.h"

namespace {

// The text value under root; false when the key does not open or the value is not a text.
bool ReadText(RegistryRoot root, const char16_t* name, CWideString& value)
{
    CRegistryKey key;
    if (key.Open(root, kUpdateSettingsKey, KEY_READ) != ERROR_SUCCESS) {
        return false;
    }
    // Read into a local first, so value keeps the caller's default whatever a failed query leaves
    // behind.
    CWideString text;
    if (key.QueryStringValue(name, text) != ERROR_SUCCESS) {
        return false;
    }
    value = text;
    return true;
}

CWideString UserThenMachine(const char16_t* name, const char16_t* fallback)
{
    CWideString value(fallback);
    if (!ReadText(HKEY_CURRENT_USER, name, value)) {
        // The result can be ignored: on failure value still holds the fallback.
        ReadText(HKEY_LOCAL_MACHINE, name, value);
    }
    return value;
}

CWideString MachineOnly(const char16_t* name, const char16_t* fallback)
{
    CWideString value(fallback);
    ReadText(HKEY_LOCAL_MACHINE, name, value);
    return value;
}

} // namespace

CWideString GetWebUpdateServer()
{
    return UserThenMachine(u"WebUpdateServer", kDefaultWebUpdateServer);
}

CWideString GetWebUpdateFileName()
{
    return MachineOnly(u"WebUpdateFileName", kDefaultWebUpdateFileName);
}

CWideString GetWebUpdateDirectory()
{
    return MachineOnly(u"WebUpdateDirectory", kDefaultWebUpdateDirectory);
}

CWideString GetWebUpdatePassword()
{
    return UserThenMachine(u"WebUpdatePassword", kDefaultWebUpdatePassword);
}
