/*
 * Serves settings from the user's registry key through a cache shared by the whole process. Until
 * ReloadSystemSettings has run, the cached getters read their one value from the registry on each
 * call; afterwards they answer from memory. Setters write the registry first and the cache only
 * when that worked. The parameter records are a separate list with its own loaded flag: they are
 * read on first use, and ReloadSystemSettings leaves them alone. ResetSystemSettingsCache puts
 * both parts back to their unloaded state.
 */
#include "foundation/SystemSettings.h"

#include "foundation/CRegistryKey.h"
#include "foundation/CWideStringArray.h"
#include "foundation/UserLocale.h"

#include <mutex>
#include <new>

namespace {

// The initial values are the defaults: the readers below leave a field as it is when the registry
// has no usable value for it. Each field needs a row in kCachedSettings.
struct SettingsCache
{
    bool showDateAndTime = true;
    bool twoColsDateAndTime = false;
    bool useUtc = false;
    bool ignoreDst = false;
    bool useCustomDateFormat = false;
    bool useCustomTimeFormat = false;
    bool showElapsedTime = true;
    bool appendLogFiles = true;
    bool logMemAndBattOnStart = true;
    bool logMemAndBattOnStop = true;
    CWideString customDateFormat;
    CWideString customTimeFormat;
    CWideString customListSeparator;
    uint32_t elapsedTimeUnits = 2;
    uint32_t localeId = 1033;
    uint32_t extractOptions = 0xFFFFFFFF;
};

// g_updateMutex serialises everything that reads the registry into the caches or writes it, so that a
// slow reader can never put back a value older than a setter's or a reload's. g_dataMutex guards the
// values themselves and is held only to copy them. Order: update, then data.
std::mutex g_updateMutex;
std::mutex g_dataMutex;
SettingsCache g_cache;
// Set by ReloadSystemSettings alone, since a getter that reads one value says nothing about the
// other fields.
bool g_loaded = false;
// Guarded by g_dataMutex like the cache, but with its own flag, so either part can be loaded
// without the other.
CDynArray<ParamCfg_s> g_paramCfgs;
bool g_paramCfgsLoaded = false;

// Keeps 1 to 7 and turns everything else into 3: 5 stays 5, while 0 and 8 become 3.
uint32_t NormaliseUnits(uint32_t units)
{
    return units == 0 || units > 7 ? 3 : units;
}

// Opens for reading and does not create the key, so asking for a setting leaves the registry
// unchanged.
bool OpenSettings(RegistryRoot root, CRegistryKey& key)
{
    return key.Open(root, kSystemSettingsKeyPath, KEY_READ) == ERROR_SUCCESS;
}

// On failure the value keeps what the caller put in, which is how defaults and earlier values
// survive. Any stored number but 0 means true.
void ReadFlag(const char16_t* name, bool& value)
{
    CRegistryKey key;
    uint32_t stored = 0;
    if (OpenSettings(HKEY_CURRENT_USER, key) && key.QueryDWORDValue(name, stored) == ERROR_SUCCESS) {
        value = stored != 0;
    }
}

void ReadNumber(const char16_t* name, uint32_t& value)
{
    CRegistryKey key;
    uint32_t stored = 0;
    if (OpenSettings(HKEY_CURRENT_USER, key) && key.QueryDWORDValue(name, stored) == ERROR_SUCCESS) {
        value = stored;
    }
}

// An empty stored text is treated like a missing one and leaves the value alone.
void ReadText(const char16_t* name, CWideString& value)
{
    CRegistryKey key;
    CWideString stored;
    if (OpenSettings(HKEY_CURRENT_USER, key) && key.QueryStringValue(name, stored) == ERROR_SUCCESS &&
        !stored.IsEmpty()) {
        value = stored;
    }
}

// Normalises what was stored, so a number out of range becomes 3, while a missing one leaves the
// caller's value, at first the default 2.
void ReadUnits(uint32_t& value)
{
    CRegistryKey key;
    uint32_t stored = 0;
    if (OpenSettings(HKEY_CURRENT_USER, key) &&
        key.QueryDWORDValue(u"ElapsedTimeUnits", stored) == ERROR_SUCCESS) {
        value = NormaliseUnits(stored);
    }
}

// The user's value takes precedence over the machine's. The first one found ends the search, even
// when it is 0.
void ReadLocaleId(uint32_t& value)
{
    for (RegistryRoot root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        CRegistryKey key;
        uint32_t stored = 0;
        if (OpenSettings(root, key) && key.QueryDWORDValue(u"LocaleId", stored) == ERROR_SUCCESS) {
            value = stored;
            return;
        }
    }
}

// One cached value: where it lives in the cache and how the registry refreshes it.
struct CachedSetting
{
    // Works on the cache it is given and not on g_cache, so a reload can read the registry into a
    // private copy without holding g_dataMutex.
    void (*refresh)(SettingsCache&);
};

// A field without a row here would keep its old value through a reload, and once the cache counts
// as loaded its getter would no longer look in the registry.
constexpr CachedSetting kCachedSettings[] = {
    {[](SettingsCache& c) { ReadFlag(u"ShowDateAndTime", c.showDateAndTime); }},
    {[](SettingsCache& c) { ReadFlag(u"TwoColsDateAndTime", c.twoColsDateAndTime); }},
    {[](SettingsCache& c) { ReadFlag(u"UseUTC", c.useUtc); }},
    {[](SettingsCache& c) { ReadFlag(u"IgnoreDST", c.ignoreDst); }},
    {[](SettingsCache& c) { ReadFlag(u"UseCustomDateFormat", c.useCustomDateFormat); }},
    {[](SettingsCache& c) { ReadFlag(u"UseCustomTimeFormat", c.useCustomTimeFormat); }},
    {[](SettingsCache& c) { ReadText(u"CustomDateFormat", c.customDateFormat); }},
    {[](SettingsCache& c) { ReadText(u"CustomTimeFormat", c.customTimeFormat); }},
    {[](SettingsCache& c) { ReadFlag(u"ShowElapsedTime", c.showElapsedTime); }},
    {[](SettingsCache& c) { ReadUnits(c.elapsedTimeUnits); }},
    {[](SettingsCache& c) { ReadText(u"CustomListSeparator", c.customListSeparator); }},
    {[](SettingsCache& c) { ReadFlag(u"AppendLogFiles", c.appendLogFiles); }},
    {[](SettingsCache& c) { ReadFlag(u"LogMemAndBattOnStart", c.logMemAndBattOnStart); }},
    {[](SettingsCache& c) { ReadFlag(u"LogMemAndBattOnStop", c.logMemAndBattOnStop); }},
    {[](SettingsCache& c) { ReadLocaleId(c.localeId); }},
    {[](SettingsCache& c) { ReadNumber(u"ExtractOptions", c.extractOptions); }},
};

// The cached value when loaded; otherwise the cached value refreshed from the registry.
template <typename T, typename Read> T GetCached(T SettingsCache::*member, Read read)
{
    {
        // The usual path once loaded: it takes just the data lock and so does not wait for a
        // registry access in progress.
        std::lock_guard data(g_dataMutex);
        if (g_loaded) {
            return g_cache.*member;
        }
    }
    // The data lock has been released by now; taking this one while holding it would reverse the
    // lock order and could deadlock with a setter.
    std::lock_guard update(g_updateMutex);
    T value;
    {
        // Checked a second time, because a reload may have finished while this thread waited for
        // the update lock.
        std::lock_guard data(g_dataMutex);
        if (g_loaded) {
            return g_cache.*member;
        }
        value = g_cache.*member;
    }
    // Runs without the data lock and starts from the cached value, so a value missing in the
    // registry comes back as the default or the last one known.
    read(value);
    std::lock_guard data(g_dataMutex);
    g_cache.*member = value;
    return value;
}

// Creates the settings key, lets write store the value and, when that worked, caches cached.
template <typename T, typename Write>
uint32_t SetCached(T SettingsCache::*member, const T& cached, Write write)
{
    // Held across the registry write and the cache update, so two setters cannot leave the
    // registry with one value and the cache with the other.
    std::lock_guard update(g_updateMutex);
    CRegistryKey key;
    uint32_t result = key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE);
    if (result == ERROR_SUCCESS) {
        result = write(key);
    }
    // After a failed write the cache keeps the old value and the caller gets the error code.
    if (result == ERROR_SUCCESS) {
        std::lock_guard data(g_dataMutex);
        g_cache.*member = cached;
    }
    return result;
}

// The name must be the one that the member has in kCachedSettings, or the answer would depend on
// whether the cache is loaded.
bool GetFlag(bool SettingsCache::*member, const char16_t* name)
{
    return GetCached(member, [name](bool& value) { ReadFlag(name, value); });
}

uint32_t SetFlag(bool SettingsCache::*member, const char16_t* name, bool value)
{
    return SetCached(member, value,
                     [&](CRegistryKey& key) { return key.SetDWORDValue(name, value ? 1 : 0); });
}

CWideString GetText(CWideString SettingsCache::*member, const char16_t* name)
{
    return GetCached(member, [name](CWideString& value) { ReadText(name, value); });
}

uint32_t SetText(CWideString SettingsCache::*member, const char16_t* name, const char16_t* text)
{
    // Null is stored as an empty text. The local copy also keeps the buffer alive for the write
    // below.
    const CWideString cached(text ? text : u"");
    return SetCached(member, cached,
                     [&](CRegistryKey& key) { return key.SetStringValue(name, cached.GetBuffer()); });
}

// The stored records that pass, then the defaults of the parameters still missing.
CDynArray<ParamCfg_s> ReadParamCfgs()
{
    CDynArray<ParamCfg_s> list;
    CRegistryKey key;
    CWideString stored;
    if (OpenSettings(HKEY_CURRENT_USER, key) && key.QueryStringValue(u"ParamCfgs", stored) == ERROR_SUCCESS) {
        CWideStringArray texts;
        // The counterpart of the joining in SetParamCfgs, which puts the same "|" between records.
        texts.Split(stored.GetBuffer(), u'|');
        for (const CWideString& text : texts) {
            ParamCfg_s record;
            // Parameter ids run from 1 to 5001, and unit 0 is accepted for parameter 15 alone: id
            // 15 with unit 0 passes, id 16 with unit 0 is dropped. A record that fails is skipped
            // without affecting the others.
            if (ParseParamCfg(text.GetBuffer(), record) && record.paramId >= 1 && record.paramId <= 5001 &&
                (record.unitId != 0 || record.paramId == 15)) {
                list.Add(record);
            }
        }
    }
    for (uint16_t id : GetDefaultParamIds()) {
        bool present = false;
        for (const ParamCfg_s& record : list) {
            present = present || record.paramId == id;
        }
        ParamCfg_s record;
        // A default is added only for an id that the list lacks, so a stored record wins over it.
        if (!present && GetDefaultParamCfg(id, record)) {
            list.Add(record);
        }
    }
    return list;
}

// Caller holds g_updateMutex.
void EnsureParamCfgsLoaded()
{
    {
        std::lock_guard data(g_dataMutex);
        if (g_paramCfgsLoaded) {
            return;
        }
    }
    // Reads the registry without the data lock, so getters are not held up. The caller's update
    // lock keeps a second loader or a setter out meanwhile.
    CDynArray<ParamCfg_s> list = ReadParamCfgs();
    std::lock_guard data(g_dataMutex);
    g_paramCfgs = std::move(list);
    g_paramCfgsLoaded = true;
}

CWideString LocaleListSeparator()
{
    return CWideString(std::u16string_view(GetUserLocale()->listSeparator));
}

} // namespace

// The flag accessors from here on differ only in their member and value name. The setters return
// the registry's result code, ERROR_SUCCESS when the value was stored and cached.
bool GetShowDateAndTime()
{
    return GetFlag(&SettingsCache::showDateAndTime, u"ShowDateAndTime");
}

uint32_t SetShowDateAndTime(bool value)
{
    return SetFlag(&SettingsCache::showDateAndTime, u"ShowDateAndTime", value);
}

bool GetTwoColsDateAndTime()
{
    return GetFlag(&SettingsCache::twoColsDateAndTime, u"TwoColsDateAndTime");
}

uint32_t SetTwoColsDateAndTime(bool value)
{
    return SetFlag(&SettingsCache::twoColsDateAndTime, u"TwoColsDateAndTime", value);
}

bool GetUseUTC()
{
    return GetFlag(&SettingsCache::useUtc, u"UseUTC");
}

uint32_t SetUseUTC(bool value)
{
    return SetFlag(&SettingsCache::useUtc, u"UseUTC", value);
}

bool GetIgnoreDST()
{
    return GetFlag(&SettingsCache::ignoreDst, u"IgnoreDST");
}

uint32_t SetIgnoreDST(bool value)
{
    return SetFlag(&SettingsCache::ignoreDst, u"IgnoreDST", value);
}

bool GetUseCustomDateFormat()
{
    return GetFlag(&SettingsCache::useCustomDateFormat, u"UseCustomDateFormat");
}

uint32_t SetUseCustomDateFormat(bool value)
{
    return SetFlag(&SettingsCache::useCustomDateFormat, u"UseCustomDateFormat", value);
}

bool GetUseCustomTimeFormat()
{
    return GetFlag(&SettingsCache::useCustomTimeFormat, u"UseCustomTimeFormat");
}

uint32_t SetUseCustomTimeFormat(bool value)
{
    return SetFlag(&SettingsCache::useCustomTimeFormat, u"UseCustomTimeFormat", value);
}

bool GetShowElapsedTime()
{
    return GetFlag(&SettingsCache::showElapsedTime, u"ShowElapsedTime");
}

uint32_t SetShowElapsedTime(bool value)
{
    return SetFlag(&SettingsCache::showElapsedTime, u"ShowElapsedTime", value);
}

bool GetAppendLogFiles()
{
    return GetFlag(&SettingsCache::appendLogFiles, u"AppendLogFiles");
}

uint32_t SetAppendLogFiles(bool value)
{
    return SetFlag(&SettingsCache::appendLogFiles, u"AppendLogFiles", value);
}

bool GetLogMemAndBattOnStart()
{
    return GetFlag(&SettingsCache::logMemAndBattOnStart, u"LogMemAndBattOnStart");
}

bool GetLogMemAndBattOnStop()
{
    return GetFlag(&SettingsCache::logMemAndBattOnStop, u"LogMemAndBattOnStop");
}

// Returns a copy, so the text stays valid when another thread changes the setting. It is empty
// when no custom format is set.
CWideString GetCustomDateFormat()
{
    return GetText(&SettingsCache::customDateFormat, u"CustomDateFormat");
}

uint32_t SetCustomDateFormat(const char16_t* format)
{
    return SetText(&SettingsCache::customDateFormat, u"CustomDateFormat", format);
}

CWideString GetCustomTimeFormat()
{
    return GetText(&SettingsCache::customTimeFormat, u"CustomTimeFormat");
}

uint32_t SetCustomTimeFormat(const char16_t* format)
{
    return SetText(&SettingsCache::customTimeFormat, u"CustomTimeFormat", format);
}

uint32_t GetElapsedTimeUnits()
{
    return GetCached(&SettingsCache::elapsedTimeUnits, ReadUnits);
}

uint32_t SetElapsedTimeUnits(uint32_t units)
{
    // The registry gets the number as given, the cache the normalised one. ReadUnits normalises on
    // the way back, so both agree: 9 is stored as 9 and reported as 3.
    return SetCached(&SettingsCache::elapsedTimeUnits, NormaliseUnits(units),
                     [&](CRegistryKey& key) { return key.SetDWORDValue(u"ElapsedTimeUnits", units); });
}

CWideString GetCustomListSeparator()
{
    const CWideString custom = GetText(&SettingsCache::customListSeparator, u"CustomListSeparator");
    // An empty custom text means that none is set, so the separator of the user's locale applies.
    return custom.IsEmpty() ? LocaleListSeparator() : custom;
}

uint32_t SetCustomListSeparator(const char16_t* separator)
{
    return SetText(&SettingsCache::customListSeparator, u"CustomListSeparator", separator);
}

bool IsCustomListSeparator()
{
    // Compares the separator in effect, so a custom one equal to the locale's does not count as
    // custom.
    return GetCustomListSeparator().Compare(LocaleListSeparator()) != 0;
}

char16_t GetListSeparatorChar()
{
    const CWideString separator = GetCustomListSeparator();
    // Takes the first unit of a longer separator: "; " gives ";". The comma is used only when the
    // locale's separator is empty too.
    return separator.IsEmpty() ? u',' : separator.GetBuffer()[0];
}

uint32_t GetLocaleId()
{
    return GetCached(&SettingsCache::localeId, ReadLocaleId);
}

uint32_t GetExtractOptions()
{
    return GetCached(&SettingsCache::extractOptions,
                     [](uint32_t& value) { ReadNumber(u"ExtractOptions", value); });
}

// Not cached: each call reads the registry, so a changed level takes effect without a reload. It
// is 0 when none is stored.
uint32_t GetDebugLevel()
{
    uint32_t level = 0;
    ReadNumber(u"DebugLevel", level);
    return level;
}

uint32_t GetParamCfgs(CDynArray<ParamCfg_s>& records)
{
    records.RemoveAll();
    {
        std::lock_guard data(g_dataMutex);
        if (g_paramCfgsLoaded) {
            records = g_paramCfgs;
            return 0;
        }
    }
    std::lock_guard update(g_updateMutex);
    // Does nothing when another thread loaded the list while this one waited for the lock.
    EnsureParamCfgsLoaded();
    // The update lock is still held, so a reset cannot empty the list between loading and copying
    // it.
    std::lock_guard data(g_dataMutex);
    records = g_paramCfgs;
    return 0;
}

uint32_t SetParamCfgs(const CDynArray<ParamCfg_s>& records)
{
    std::lock_guard update(g_updateMutex);
    // Merging into a list that was never read would write away the stored records of other parameters.
    EnsureParamCfgsLoaded();
    try {
        // The merge works on a copy, so a failure on the way leaves the cached list as it was.
        CDynArray<ParamCfg_s> merged;
        {
            std::lock_guard data(g_dataMutex);
            merged = g_paramCfgs;
        }
        // A record replaces the first one with its id in place, and new ids go to the end: cached
        // 1, 2 with given 2, 7 become 1, the new 2, 7.
        for (const ParamCfg_s& record : records) {
            bool replaced = false;
            for (ParamCfg_s& cached : merged) {
                if (cached.paramId == record.paramId) {
                    cached = record;
                    replaced = true;
                    break;
                }
            }
            if (!replaced && merged.Add(record) < 0) {
                return ERROR_NOT_ENOUGH_MEMORY;
            }
        }
        CWideString text(u"");
        bool first = true;
        for (const ParamCfg_s& record : merged) {
            if (!first) {
                text += u'|';
            }
            text += FormatParamCfg(record);
            first = false;
        }
        CRegistryKey key;
        uint32_t result = key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE);
        if (result == ERROR_SUCCESS) {
            result = key.SetStringValue(u"ParamCfgs", text.GetBuffer());
        }
        // The merged list, with the defaults it holds, becomes the cached one only when the
        // registry has taken it.
        if (result == ERROR_SUCCESS) {
            std::lock_guard data(g_dataMutex);
            g_paramCfgs = std::move(merged);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

void ReloadSystemSettings()
{
    std::lock_guard update(g_updateMutex);
    SettingsCache fresh;
    {
        std::lock_guard data(g_dataMutex);
        // Starts from the current values instead of the defaults, so a setting missing in the
        // registry keeps its last known value.
        fresh = g_cache;
    }
    for (const CachedSetting& setting : kCachedSettings) {
        setting.refresh(fresh);
    }
    std::lock_guard data(g_dataMutex);
    // Replaced in one step under the lock, so a getter sees a value from before or after the
    // reload, and from here on the getters stop reading the registry.
    g_cache = std::move(fresh);
    g_loaded = true;
}

void ResetSystemSettingsCache()
{
    // Waits for a running load or setter to finish, so that neither can put values back into the
    // cache just emptied. The next getters start again from the defaults and the registry.
    std::lock_guard update(g_updateMutex);
    std::lock_guard data(g_dataMutex);
    g_cache = SettingsCache();
    g_loaded = false;
    g_paramCfgs.RemoveAll();
    g_paramCfgsLoaded = false;
}
