#pragma once
// One open key of the program's registry (platform/RegistryStore.h), with typed reads and writes that
// return Win32 error codes. Names and texts are UTF-16 here and UTF-8 in the files.
//
// An open key remembers its root, path and access; every call goes to the store, so it sees what other
// threads and processes wrote. A null or empty value name means the key's default value. A call on a
// closed key gives ERROR_INVALID_HANDLE; a read on a key opened without KEY_QUERY_VALUE, or a write
// without KEY_SET_VALUE, gives ERROR_ACCESS_DENIED. Out values change only on success.
// One object must not be used by two threads at once; separate objects may.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "platform/RegistryStore.h"
#include "platform/Win32Errors.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class RegistryRoot : uint32_t
{
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
};

inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr uint32_t KEY_NOTIFY = 0x0010;
inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t KEY_ALL_ACCESS = 0xF003F;

inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

using platform::REG_BINARY;
using platform::REG_DWORD;
using platform::REG_EXPAND_SZ;
using platform::REG_MULTI_SZ;
using platform::REG_NONE;
using platform::REG_QWORD;
using platform::REG_SZ;

using platform::ERROR_ACCESS_DENIED;
using platform::ERROR_BAD_FORMAT;
using platform::ERROR_FILE_NOT_FOUND;
using platform::ERROR_INVALID_DATA;
using platform::ERROR_INVALID_HANDLE;
using platform::ERROR_INVALID_PARAMETER;
using platform::ERROR_NOT_ENOUGH_MEMORY;
using platform::ERROR_SUCCESS;

class CRegistryKey
{
public:
    CRegistryKey() = default;
    ~CRegistryKey();
    CRegistryKey(CRegistryKey&& other) noexcept;
    CRegistryKey& operator=(CRegistryKey&& other) noexcept;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Creates the key (with its parents) or opens it. ERROR_INVALID_PARAMETER for a null or empty
    // sub-key or an unknown root. On success the key held before is closed and *disposition tells
    // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY; a failure leaves the held key as it was.
    // keyClass, options and security are accepted for the callers' sake and have no effect.
    uint32_t Create(RegistryRoot root, const char16_t* subKey, const char16_t* keyClass = nullptr,
                    uint32_t options = REG_OPTION_NON_VOLATILE, uint32_t access = KEY_READ | KEY_WRITE,
                    const void* security = nullptr, uint32_t* disposition = nullptr);
    // Opens an existing key: ERROR_FILE_NOT_FOUND when missing. Same rules for arguments and the held key.
    uint32_t Open(RegistryRoot root, const char16_t* subKey, uint32_t access = KEY_READ | KEY_WRITE);
    // 0, also when no key was open.
    uint32_t Close();
    bool IsOpen() const { return m_open; }

    // The value's bytes exactly as stored, and its type (0 and empty on failure).
    uint32_t QueryRawValue(const char16_t* name, std::vector<uint8_t>& bytes, uint32_t& type) const;
    // ERROR_BAD_FORMAT when the value is not REG_DWORD, ERROR_INVALID_DATA when shorter than 4 bytes.
    uint32_t QueryDWORDValue(const char16_t* name, uint32_t& value) const;
    uint32_t QueryBoolValue(const char16_t* name, int32_t& value) const; // the DWORD as stored
    uint32_t QueryUIntValue(const char16_t* name, uint32_t& value) const;
    uint32_t QueryWORDValue(const char16_t* name, uint16_t& value) const; // low 16 bits
    // The same rules for REG_QWORD and 8 bytes.
    uint32_t QueryQWORDValue(const char16_t* name, uint64_t& value) const;
    // ERROR_BAD_FORMAT when not REG_SZ; the text up to its terminator or the end of the data.
    uint32_t QueryStringValue(const char16_t* name, CWideString& text) const;
    // ERROR_BAD_FORMAT when not REG_MULTI_SZ; the texts up to the empty one that ends the list.
    uint32_t QueryMultiStringValue(const char16_t* name, CDynArray<CWideString>& texts) const;
    // ERROR_BAD_FORMAT when not REG_BINARY.
    uint32_t QueryBinaryValue(const char16_t* name, std::vector<uint8_t>& bytes) const;

    // Writes any type as raw bytes (at most platform::kRegistryMaxValueBytes).
    uint32_t SetValue(const char16_t* name, uint32_t type, std::span<const uint8_t> data);
    uint32_t SetDWORDValue(const char16_t* name, uint32_t value);
    uint32_t SetQWORDValue(const char16_t* name, uint64_t value);
    // REG_SZ (or REG_EXPAND_SZ) with its terminator; a null text is written as an empty one.
    uint32_t SetStringValue(const char16_t* name, const char16_t* text, uint32_t type = REG_SZ);
    // ERROR_INVALID_PARAMETER for an empty text, which would end the list early.
    uint32_t SetMultiStringValue(const char16_t* name, const CDynArray<CWideString>& texts);
    uint32_t SetBinaryValue(const char16_t* name, std::span<const uint8_t> data);
    uint32_t DeleteValue(const char16_t* name);

    // Names of the direct sub-keys (sorted without regard to case; needs KEY_ENUMERATE_SUB_KEYS) and of
    // the values (needs KEY_QUERY_VALUE); the array is replaced on success.
    uint32_t GetSubKeyNames(CDynArray<CWideString>& names) const;
    uint32_t GetValueNames(CDynArray<CWideString>& names) const;

private:
    uint32_t Check(uint32_t right) const;
    platform::RegistryHive Hive() const;

    bool m_open = false;
    RegistryRoot m_root = RegistryRoot::CurrentUser;
    std::string m_path; // UTF-8
    uint32_t m_access = 0;
};
