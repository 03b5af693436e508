#pragma once
// Typed access to the program's registry (foundation/CRegistryKey.h) for the settings store: one value
// under a key of one root, one value in both hives (the current user's copy wins), the values of the
// default connection under the "Comm" key, two switches of "General Settings", and sub-key names.
// No state of its own: any thread may call it. Nothing throws or shows a message.

#include "foundation/CRegistryKey.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <vector>

inline constexpr char16_t kCommKeyPath[] = u"Software\\Tarnix\\Velmora\\Comm";
inline constexpr char16_t kGeneralSettingsKeyPath[] = u"Software\\Tarnix\\Velmora\\General Settings";

// Statuses of the two-hive reads; kBothHivesEqual, kOneHiveHasValue and kHivesDiffer mean a value was read.
inline constexpr int kBothHivesEqual = 0;
inline constexpr int kNeitherHiveHasKey = 3;
inline constexpr int kNeitherHiveHasValue = 5;
inline constexpr int kOneHiveHasValue = 7;
inline constexpr int kHivesDiffer = 8;

// Statuses of one hive in the two-hive writes.
inline constexpr int kHiveWritten = 0;
inline constexpr int kHiveKeyNotCreated = 1;
inline constexpr int kHiveValueNotSet = 2;

// Texts longer than this (with their terminating zero, in UTF-16 bytes) do not fit the read buffer
// and count as missing.
inline constexpr size_t kMaxRegistryTextBytes = 520;

class CWinRegistryHandler
{
public:
    virtual ~CWinRegistryHandler() = default;

    // 0 written as REG_SZ (the key created when missing); -1 key not created; -2 value not set.
    int SetStringValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name,
                       const CWideString& text);
    // 0 read; -1 key not opened; -2 value missing, not a text or too long. text changes only on 0.
    int GetStringValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name, CWideString& text);
    bool SetDwordValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name, uint32_t value);
    // False when the key or a REG_DWORD value is missing; the caller applies its own default.
    bool GetDwordValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name, uint32_t& value);
    // Appends the names of the direct sub-keys; false when the key cannot be opened.
    bool EnumSubKeys(RegistryRoot root, const char16_t* keyPath, std::vector<CWideString>& names);

    // Writes HKCU, then HKLM whatever HKCU gave: 0 when HKCU was written, else the HKLM status.
    int SetStringValueBoth(const char16_t* keyPath, const char16_t* name, const CWideString& text);
    int SetDwordValueBoth(const char16_t* keyPath, const char16_t* name, uint32_t value);
    // Reads HKCU and HKLM; value becomes the HKCU value when it has one, else the HKLM value, else
    // stays. Returns one of the two-hive statuses above; texts are compared without regard to case.
    int GetStringValueBoth(const char16_t* keyPath, const char16_t* name, CWideString& value);
    int GetDwordValueBoth(const char16_t* keyPath, const char16_t* name, uint32_t& value);

    // The default connection, one value per field, in both hives. A setter is true when the two-hive
    // write gave 0; a getter falls back to the field's default when neither hive has the value.
    bool SetCommConnectionMethod(uint32_t value);
    uint32_t GetCommConnectionMethod();
    bool SetCommDeviceAddress(uint32_t value);
    uint32_t GetCommDeviceAddress();
    bool SetCommRetryCount(uint32_t value);
    uint32_t GetCommRetryCount();
    bool SetCommTransmissionDelay(uint32_t value);
    uint32_t GetCommTransmissionDelay();
    bool SetCommMaxPacketSize(uint32_t value);
    uint32_t GetCommMaxPacketSize();
    bool SetCommSerialPort(uint32_t value);
    uint32_t GetCommSerialPort();
    bool SetCommSerialBaud(uint32_t value);
    uint32_t GetCommSerialBaud();
    bool SetCommDataBits(uint32_t value);
    uint32_t GetCommDataBits();
    bool SetCommParityBits(uint32_t value);
    uint32_t GetCommParityBits();
    bool SetCommStopBits(uint32_t value);
    uint32_t GetCommStopBits();
    bool SetCommDtr(uint32_t value);
    uint32_t GetCommDtr();
    bool SetCommRts(uint32_t value);
    uint32_t GetCommRts();
    bool SetCommSerialTransmissionMode(uint32_t value);
    uint32_t GetCommSerialTransmissionMode();
    bool SetCommIpAddress(const CWideString& value);
    CWideString GetCommIpAddress();
    bool SetCommIpPort(uint32_t value);
    uint32_t GetCommIpPort();
    bool SetCommModemName(const CWideString& value);
    CWideString GetCommModemName();
    bool SetCommPhoneNumber(const CWideString& value);
    CWideString GetCommPhoneNumber();
    // "LMPswd" holds the sealed form (sitedb/LinkPassword.h), never the password itself; false also
    // when it cannot be sealed. A plain text left by an older installation reads as the password.
    bool SetCommLinkPassword(const CWideString& password);
    CWideString GetCommLinkPassword();

    // HKCU "General Settings"; an absent or non-DWORD value gives the default (1 and 0). Writes ignore
    // failures.
    uint32_t ReadRestrictTimeSync();
    uint32_t ReadHideDataQuality();
    void WriteRestrictTimeSync(uint32_t value);
    void WriteHideDataQuality(uint32_t value);

private:
    uint32_t GetCommDword(const char16_t* name, uint32_t defaultValue);
    CWideString GetCommText(const char16_t* name, const char16_t* defaultValue);
    uint32_t ReadGeneralSwitch(const char16_t* name, uint32_t defaultValue);
    void WriteGeneralSwitch(const char16_t* name, uint32_t value);
};

// The process-wide handler.
CWinRegistryHandler& GetRegistryHandler();
