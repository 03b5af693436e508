/*
 * Gives typed access to registry keys kept by RegistryStore, without holding any handle of the
 * store. Create and Open ask the store for the key and then record its root, path and access; the
 * later reads, writes and listings pass through Check and address the store by Hive() and m_path.
 * Typed reads fetch bytes through QueryRawValue, test type and length, and decode them low byte
 * first; typed writes encode the same layout and end in SetValue. Static initialization also
 * installs two reporters that log settings files the store finds damaged or cannot read.
 */
#include "foundation/CRegistryKey.h"

#include "foundation/DamagedSettingsFiles.h"
#include "foundation/ErrorLog.h"
#include "foundation/TextConversion.h"
#include "platform/RegistryDamage.h"

#include <new>
#include <utility>

namespace {

using platform::RegistryHive;
using platform::RegistryStore;
using platform::RegistryValue;

bool ToHive(RegistryRoot root, RegistryHive& hive)
{
    // The enum has a fixed underlying type, so a caller can cast any number to it. An unlisted one
    // leaves hive unset and returns false, which Create and Open must test before using hive.
    switch (root) {
    case RegistryRoot::CurrentUser:
        hive = RegistryHive::CurrentUser;
        return true;
    case RegistryRoot::LocalMachine:
        hive = RegistryHive::LocalMachine;
        return true;
    }
    return false;
}

// The settings file of a kept copy "<file>.damaged" or "<file>.damaged-<n>".
std::filesystem::path FileOfDamagedCopy(const std::filesystem::path& kept)
{
    const std::string name = kept.filename().string();
    // The last marker is the one that counts: "a.damaged.damaged-2" gives "a.damaged". A name
    // without a marker comes back whole, since substr then runs to the end.
    return kept.parent_path() / name.substr(0, name.rfind(".damaged"));
}

// A settings file with unreadable lines that the store kept beside itself before rewriting it is
// named in the error log, with the first unreadable line, and told to the user.
[[maybe_unused]] const bool g_damageReported = [] {
    // The bool exists so that its initializer runs this lambda during static initialization;
    // nothing has to call it.
    platform::SetRegistryDamageReporter([](const std::filesystem::path& kept, const std::string& firstLine) {
        AppendErrorLog(CWideString(Utf8ToUtf16("Settings file damaged, kept as \"" + kept.string() +
                                               "\" - first unreadable line: " + firstLine)));
        TellDamagedSettingsFile({FileOfDamagedCopy(kept), kept});
    });
    // One the store does not read at all is named too: its settings are not used and it is not written.
    platform::SetRegistryUnreadableReporter([](const std::filesystem::path& file, const std::string& why) {
        AppendErrorLog(CWideString(Utf8ToUtf16("Settings file not read (" + why +
                                               "), its settings are not used: \"" + file.string() + "\"")));
    });
    return true;
}();

std::string NameOf(const char16_t* name)
{
    // A string view must not be built from a null pointer, so null becomes the empty name here.
    return name ? Utf16ToUtf8(std::u16string_view(name)) : std::string();
}

void AppendUtf16Le(std::vector<uint8_t>& out, std::u16string_view text)
{
    for (char16_t c : text) {
        // Low byte first, whatever the byte order of the machine: 0x20AC is written as AC 20.
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    // The zero unit is added for an empty text too, which is therefore stored as two bytes.
    // SetMultiStringValue relies on it to separate its texts.
    out.push_back(0);
    out.push_back(0);
}

// UTF-16LE units from data[offset], up to a zero unit or the end; offset moves past the zero.
std::u16string TakeText(const std::vector<uint8_t>& data, size_t& offset)
{
    std::u16string text;
    // A unit needs two bytes, so an odd last byte is dropped: 41 00 42 gives "A".
    while (offset + 1 < data.size()) {
        const char16_t c = static_cast<char16_t>(data[offset] | (data[offset + 1] << 8));
        offset += 2;
        if (c == 0) {
            return text;
        }
        text.push_back(c);
    }
    // Reached when no zero unit was found. Moving to the end lets a caller that loops on offset
    // finish.
    offset = data.size();
    return text;
}

uint32_t CopyNames(const std::vector<std::string>& names, CDynArray<CWideString>& out)
{
    // Names are gathered aside, so that a failed Add, seen as a negative index, leaves the
    // caller's array untouched.
    CDynArray<CWideString> result;
    for (const std::string& name : names) {
        if (result.Add(CWideString::FromUtf8(name)) < 0) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    out = std::move(result);
    return ERROR_SUCCESS;
}

} // namespace

CRegistryKey::~CRegistryKey()
{
    Close();
}

// Taking m_open out of the source leaves it closed. Its root and access stay behind but are of no
// use, because Check looks at m_open first.
CRegistryKey::CRegistryKey(CRegistryKey&& other) noexcept
    : m_open(std::exchange(other.m_open, false)), m_root(other.m_root), m_path(std::move(other.m_path)),
      m_access(other.m_access)
{
}

CRegistryKey& CRegistryKey::operator=(CRegistryKey&& other) noexcept
{
    // Without this test, assigning a key to itself would close it and lose its path.
    if (this != &other) {
        Close();
        m_open = std::exchange(other.m_open, false);
        m_root = other.m_root;
        m_path = std::move(other.m_path);
        m_access = other.m_access;
    }
    return *this;
}

uint32_t CRegistryKey::Create(RegistryRoot root, const char16_t* subKey, const char16_t* /*keyClass*/,
                              uint32_t /*options*/, uint32_t access, const void* /*security*/,
                              uint32_t* disposition)
{
    RegistryHive hive;
    if (!subKey || !*subKey || !ToHive(root, hive)) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        // The conversion can run out of memory, so it is done while this object still holds its
        // earlier key unchanged.
        std::string path = NameOf(subKey);
        bool created = false;
        const uint32_t result = RegistryStore::CreateKey(hive, path, &created);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        // The earlier key is given up only after the store has succeeded. Nothing from here on
        // allocates, so the object cannot end up half changed.
        Close();
        m_open = true;
        m_root = root;
        m_path = std::move(path);
        // The access is only recorded here; Check enforces it at each later call.
        m_access = access;
        if (disposition) {
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::Open(RegistryRoot root, const char16_t* subKey, uint32_t access)
{
    RegistryHive hive;
    if (!subKey || !*subKey || !ToHive(root, hive)) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        std::string path = NameOf(subKey);
        // The key's existence is tested at this moment only. If it is deleted later, IsOpen stays
        // true and later calls return what the store answers.
        const uint32_t result = RegistryStore::OpenKey(hive, path);
        if (result != ERROR_SUCCESS) {
            return result;
        }
        Close();
        m_open = true;
        m_root = root;
        m_path = std::move(path);
        m_access = access;
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::Close()
{
    // Closing only forgets the key; there is nothing to release in the store. m_root may keep its
    // value, since it is not used while m_open is false.
    m_open = false;
    m_path.clear();
    m_access = 0;
    return ERROR_SUCCESS;
}

RegistryHive CRegistryKey::Hive() const
{
    // Two cases are enough: ToHive has refused any other root before Create or Open stores it.
    return m_root == RegistryRoot::LocalMachine ? RegistryHive::LocalMachine : RegistryHive::CurrentUser;
}

uint32_t CRegistryKey::Check(uint32_t right) const
{
    // Tested before the rights, because a closed key has access 0 and would otherwise be reported
    // as access denied.
    if (!m_open) {
        return ERROR_INVALID_HANDLE;
    }
    // Every bit of right must be present. KEY_READ (0x20019) contains KEY_QUERY_VALUE (0x0001) but
    // not KEY_SET_VALUE (0x0002), so a key opened with it can be read and not written.
    return (m_access & right) == right ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

uint32_t CRegistryKey::QueryRawValue(const char16_t* name, std::vector<uint8_t>& bytes, uint32_t& type) const
{
    // Cleared before the first test, so results of an earlier query cannot be taken for new ones.
    // The typed readers pass locals, which keeps this clearing away from their own callers'
    // values.
    type = REG_NONE;
    bytes.clear();
    uint32_t result = Check(KEY_QUERY_VALUE);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        RegistryValue value;
        result = RegistryStore::QueryValue(Hive(), m_path, NameOf(name), value);
        if (result == ERROR_SUCCESS) {
            type = value.type;
            bytes = std::move(value.data);
        }
        return result;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::QueryDWORDValue(const char16_t* name, uint32_t& value) const
{
    std::vector<uint8_t> data;
    uint32_t type = REG_NONE;
    const uint32_t result = QueryRawValue(name, data, type);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (type != REG_DWORD) {
        return ERROR_BAD_FORMAT;
    }
    // Only too few bytes are an error; of a longer value the first four are used.
    if (data.size() < 4) {
        return ERROR_INVALID_DATA;
    }
    // The bytes 78 56 34 12 give 0x12345678. The top byte is made unsigned before the shift,
    // because as an int a value of 0x80 or more would be shifted into the sign bit.
    value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    return ERROR_SUCCESS;
}

uint32_t CRegistryKey::QueryBoolValue(const char16_t* name, int32_t& value) const
{
    uint32_t stored = 0;
    const uint32_t result = QueryDWORDValue(name, stored);
    if (result == ERROR_SUCCESS) {
        // The number is not reduced to 0 or 1: a stored 2 stays 2 and 0xFFFFFFFF becomes -1, so
        // callers should test for nonzero.
        value = static_cast<int32_t>(stored);
    }
    return result;
}

uint32_t CRegistryKey::QueryUIntValue(const char16_t* name, uint32_t& value) const
{
    return QueryDWORDValue(name, value);
}

uint32_t CRegistryKey::QueryWORDValue(const char16_t* name, uint16_t& value) const
{
    uint32_t stored = 0;
    const uint32_t result = QueryDWORDValue(name, stored);
    if (result == ERROR_SUCCESS) {
        // Higher bits are dropped without an error: 0x00012345 gives 0x2345.
        value = static_cast<uint16_t>(stored);
    }
    return result;
}

uint32_t CRegistryKey::QueryQWORDValue(const char16_t* name, uint64_t& value) const
{
    std::vector<uint8_t> data;
    uint32_t type = REG_NONE;
    const uint32_t result = QueryRawValue(name, data, type);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (type != REG_QWORD) {
        return ERROR_BAD_FORMAT;
    }
    if (data.size() < 8) {
        return ERROR_INVALID_DATA;
    }
    uint64_t number = 0;
    // Goes from the last byte to the first, so that data[0] ends up as the lowest byte; 01
    // followed by seven zero bytes gives 1.
    for (int i = 7; i >= 0; --i) {
        number = (number << 8) | data[i];
    }
    value = number;
    return ERROR_SUCCESS;
}

uint32_t CRegistryKey::QueryStringValue(const char16_t* name, CWideString& text) const
{
    std::vector<uint8_t> data;
    uint32_t type = REG_NONE;
    const uint32_t result = QueryRawValue(name, data, type);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    // REG_EXPAND_SZ, which SetStringValue can write, is refused here; such a value can be read
    // with QueryRawValue.
    if (type != REG_SZ) {
        return ERROR_BAD_FORMAT;
    }
    size_t offset = 0;
    text = CWideString(std::u16string_view(TakeText(data, offset)));
    // A successful read never hands out a null string, so a stored empty text arrives as an empty
    // one.
    if (text.IsNull()) {
        text.SetEmpty();
    }
    return ERROR_SUCCESS;
}

uint32_t CRegistryKey::QueryMultiStringValue(const char16_t* name, CDynArray<CWideString>& texts) const
{
    std::vector<uint8_t> data;
    uint32_t type = REG_NONE;
    const uint32_t result = QueryRawValue(name, data, type);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (type != REG_MULTI_SZ) {
        return ERROR_BAD_FORMAT;
    }
    CDynArray<CWideString> list;
    // For "A", zero, "B", zero, zero the passes yield A, B and then an empty text, which ends the
    // list. Data without that last empty text ends the loop too, as TakeText moves offset to the
    // end.
    for (size_t offset = 0; offset + 1 < data.size();) {
        const std::u16string text = TakeText(data, offset);
        if (text.empty()) {
            break;
        }
        if (list.Add(CWideString(std::u16string_view(text))) < 0) {
            return ERROR_NOT_ENOUGH_MEMORY;
        }
    }
    // Handed over only when complete, so a failure part way leaves the caller's array as it was.
    texts = std::move(list);
    return ERROR_SUCCESS;
}

uint32_t CRegistryKey::QueryBinaryValue(const char16_t* name, std::vector<uint8_t>& bytes) const
{
    std::vector<uint8_t> data;
    uint32_t type = REG_NONE;
    const uint32_t result = QueryRawValue(name, data, type);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    if (type != REG_BINARY) {
        return ERROR_BAD_FORMAT;
    }
    bytes = std::move(data);
    return ERROR_SUCCESS;
}

uint32_t CRegistryKey::SetValue(const char16_t* name, uint32_t type, std::span<const uint8_t> data)
{
    // The typed setters leave the test for an open key and the write right to this place, so a new
    // setter should also go through SetValue.
    const uint32_t result = Check(KEY_SET_VALUE);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        return RegistryStore::SetValue(Hive(), m_path, NameOf(name), type, data);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::SetDWORDValue(const char16_t* name, uint32_t value)
{
    // The same byte order that QueryDWORDValue reads back.
    const uint8_t data[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                             static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return SetValue(name, REG_DWORD, data);
}

uint32_t CRegistryKey::SetQWORDValue(const char16_t* name, uint64_t value)
{
    uint8_t data[8];
    for (int i = 0; i < 8; ++i) {
        // Byte i takes bits 8*i to 8*i+7, matching the loop in QueryQWORDValue.
        data[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return SetValue(name, REG_QWORD, data);
}

uint32_t CRegistryKey::SetStringValue(const char16_t* name, const char16_t* text, uint32_t type)
{
    // Only the two single-text types fit the layout built below; a list needs SetMultiStringValue.
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        std::vector<uint8_t> data;
        AppendUtf16Le(data, text ? std::u16string_view(text) : std::u16string_view());
        return SetValue(name, type, data);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::SetMultiStringValue(const char16_t* name, const CDynArray<CWideString>& texts)
{
    try {
        std::vector<uint8_t> data;
        for (const CWideString& text : texts) {
            // Returns before anything is written, so the stored value stays as it was.
            if (text.IsEmpty()) {
                return ERROR_INVALID_PARAMETER;
            }
            AppendUtf16Le(data, text.View());
        }
        // A further zero unit ends the list: "A" and "B" take 4 bytes each and this makes 10. An
        // empty array is stored as these two bytes alone and reads back as an empty list.
        data.push_back(0);
        data.push_back(0);
        return SetValue(name, REG_MULTI_SZ, data);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::SetBinaryValue(const char16_t* name, std::span<const uint8_t> data)
{
    return SetValue(name, REG_BINARY, data);
}

uint32_t CRegistryKey::DeleteValue(const char16_t* name)
{
    // Deleting counts as a write and needs the same right as SetValue.
    const uint32_t result = Check(KEY_SET_VALUE);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        return RegistryStore::DeleteValue(Hive(), m_path, NameOf(name));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::GetSubKeyNames(CDynArray<CWideString>& names) const
{
    // KEY_READ includes this right (0x0008), so a key opened with the default access can be
    // listed.
    uint32_t result = Check(KEY_ENUMERATE_SUB_KEYS);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        std::vector<std::string> found;
        result = RegistryStore::GetSubKeyNames(Hive(), m_path, found);
        // names is replaced only if both the listing and the copying succeed.
        return result == ERROR_SUCCESS ? CopyNames(found, names) : result;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

uint32_t CRegistryKey::GetValueNames(CDynArray<CWideString>& names) const
{
    uint32_t result = Check(KEY_QUERY_VALUE);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    try {
        std::vector<std::string> found;
        result = RegistryStore::GetValueNames(Hive(), m_path, found);
        return result == ERROR_SUCCESS ? CopyNames(found, names) : result;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}
