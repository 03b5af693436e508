/*
 * Reads and writes registry values, either in one hive named by the caller or in HKCU and HKLM
 * together. Each read or write opens its own key and reports whether the key or the value failed.
 * The single-hive methods turn that into 0, -1, -2 or a bool, while the two-hive methods merge
 * both outcomes into one status. The Comm settings are built on the two-hive calls and fall back
 * to a default; the link password takes the same path but is sealed before it is written. The
 * general switches live in HKCU alone.
 */
#include "services/CWinRegistryHandler.h"

#include "sitedb/CArchive.h"
#include "sitedb/LinkPassword.h"

namespace {

// KeyMissing stands for any failed open, so a key that exists but denies access counts too.
// ValueMissing likewise covers every failed query, and text that is too long.
enum class HiveRead
{
    Read,
    KeyMissing,
    ValueMissing
};

HiveRead ReadText(RegistryRoot root, const char16_t* keyPath, const char16_t* name, CWideString& out)
{
    CRegistryKey key;
    if (key.Open(root, keyPath, KEY_QUERY_VALUE) != ERROR_SUCCESS) {
        return HiveRead::KeyMissing;
    }
    CWideString text;
    // The size includes the terminating zero: 10 characters count as 22 bytes. Text over the limit
    // is reported as missing, not cut short, and out keeps what the caller had in it.
    if (key.QueryStringValue(name, text) != ERROR_SUCCESS ||
        (static_cast<size_t>(text.GetLength()) + 1) * sizeof(char16_t) > kMaxRegistryTextBytes) {
        return HiveRead::ValueMissing;
    }
    // A null string is turned into an empty one, so a successful read never hands out null.
    out = text.IsNull() ? CWideString(u"") : text;
    return HiveRead::Read;
}

HiveRead ReadDword(RegistryRoot root, const char16_t* keyPath, const char16_t* name, uint32_t& out)
{
    CRegistryKey key;
    if (key.Open(root, keyPath, KEY_QUERY_VALUE) != ERROR_SUCCESS) {
        return HiveRead::KeyMissing;
    }
    return key.QueryDWORDValue(name, out) == ERROR_SUCCESS ? HiveRead::Read : HiveRead::ValueMissing;
}

// Case is ignored for text, so "COM1" in one hive and "com1" in the other count as equal.
bool Equal(const CWideString& a, const CWideString& b)
{
    return a.CompareNoCase(b) == 0;
}
// Both overloads have to stand before ReadBothHives: for a plain uint32_t the template finds only
// those declared ahead of it.
bool Equal(uint32_t a, uint32_t b)
{
    return a == b;
}

// HKCU first; HKLM fills in when HKCU lacks the value; the status says what each hive held.
template <class T, class Reader>
int ReadBothHives(Reader read, const char16_t* keyPath, const char16_t* name, T& value)
{
    // HKCU is read straight into value and HKLM into a separate variable, so HKCU wins when both
    // answer: 5 in HKCU and 7 in HKLM leave 5 in value and return kHivesDiffer.
    const HiveRead user = read(HKEY_CURRENT_USER, keyPath, name, value);
    T machineValue{};
    const HiveRead machine = read(HKEY_LOCAL_MACHINE, keyPath, name, machineValue);
    if (user == HiveRead::Read) {
        if (machine != HiveRead::Read) {
            return kOneHiveHasValue;
        }
        return Equal(value, machineValue) ? kBothHivesEqual : kHivesDiffer;
    }
    if (machine == HiveRead::Read) {
        value = machineValue;
        return kOneHiveHasValue;
    }
    // Both opens must have failed for this status. If one hive has the key but lacks the value,
    // the result is kNeitherHiveHasValue.
    if (user == HiveRead::KeyMissing && machine == HiveRead::KeyMissing) {
        return kNeitherHiveHasKey;
    }
    return kNeitherHiveHasValue;
}

// The three statuses under which ReadBothHives has filled the value. Differing hives belong here
// because HKCU's value has then been taken.
bool FoundValue(int status)
{
    return status == kBothHivesEqual || status == kOneHiveHasValue || status == kHivesDiffer;
}

// HKLM is written even when HKCU fails, and one success is enough. If HKCU took the value, an HKLM
// failure, common for a user without administrator rights, is not reported; if HKCU failed, the
// result is that of HKLM.
template <class Writer> int WriteBothHives(Writer write)
{
    const int user = write(HKEY_CURRENT_USER);
    const int machine = write(HKEY_LOCAL_MACHINE);
    return user == kHiveWritten ? kHiveWritten : machine;
}

int WriteTextToHive(RegistryRoot root, const char16_t* keyPath, const char16_t* name, const CWideString& text)
{
    // Create opens the key when it exists and makes it when it does not, so a first write needs no
    // preparation.
    CRegistryKey key;
    if (key.Create(root, keyPath) != ERROR_SUCCESS) {
        return kHiveKeyNotCreated;
    }
    return key.SetStringValue(name, text.IsNull() ? u"" : text.GetBuffer()) == ERROR_SUCCESS
               ? kHiveWritten
               : kHiveValueNotSet;
}

int WriteDwordToHive(RegistryRoot root, const char16_t* keyPath, const char16_t* name, uint32_t value)
{
    CRegistryKey key;
    if (key.Create(root, keyPath) != ERROR_SUCCESS) {
        return kHiveKeyNotCreated;
    }
    return key.SetDWORDValue(name, value) == ERROR_SUCCESS ? kHiveWritten : kHiveValueNotSet;
}

} // namespace

int CWinRegistryHandler::SetStringValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name,
                                        const CWideString& text)
{
    // 0 means written, -1 that the key could not be opened or created, -2 that the key was there
    // but the value was not set.
    switch (WriteTextToHive(root, keyPath, name, text)) {
    case kHiveWritten:
        return 0;
    case kHiveKeyNotCreated:
        return -1;
    default:
        return -2;
    }
}

int CWinRegistryHandler::GetStringValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name,
                                        CWideString& text)
{
    // The codes mirror SetStringValue: -1 for the key, -2 for the value. The caller's text changes
    // only when 0 is returned.
    switch (ReadText(root, keyPath, name, text)) {
    case HiveRead::Read:
        return 0;
    case HiveRead::KeyMissing:
        return -1;
    default:
        return -2;
    }
}

bool CWinRegistryHandler::SetDwordValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name,
                                        uint32_t value)
{
    return WriteDwordToHive(root, keyPath, name, value) == kHiveWritten;
}

bool CWinRegistryHandler::GetDwordValue(RegistryRoot root, const char16_t* keyPath, const char16_t* name,
                                        uint32_t& value)
{
    return ReadDword(root, keyPath, name, value) == HiveRead::Read;
}

bool CWinRegistryHandler::EnumSubKeys(RegistryRoot root, const char16_t* keyPath,
                                      std::vector<CWideString>& names)
{
    CRegistryKey key;
    if (key.Open(root, keyPath, KEY_READ) != ERROR_SUCCESS) {
        return false;
    }
    // Names are gathered apart and appended only after the whole enumeration succeeded, so a
    // failure leaves the caller's list as it was. Entries already in the list are kept.
    CDynArray<CWideString> found;
    if (key.GetSubKeyNames(found) != ERROR_SUCCESS) {
        return false;
    }
    for (uint32_t i = 0; i < found.GetCount(); ++i) {
        names.push_back(found[i]);
    }
    return true;
}

int CWinRegistryHandler::SetStringValueBoth(const char16_t* keyPath, const char16_t* name,
                                            const CWideString& text)
{
    return WriteBothHives([&](RegistryRoot root) { return WriteTextToHive(root, keyPath, name, text); });
}

int CWinRegistryHandler::SetDwordValueBoth(const char16_t* keyPath, const char16_t* name, uint32_t value)
{
    // The Comm setters compare this result with 0, as they do for text, so kHiveWritten has to be
    // 0 for them to report success.
    return WriteBothHives([&](RegistryRoot root) { return WriteDwordToHive(root, keyPath, name, value); });
}

int CWinRegistryHandler::GetStringValueBoth(const char16_t* keyPath, const char16_t* name, CWideString& value)
{
    return ReadBothHives(ReadText, keyPath, name, value);
}

int CWinRegistryHandler::GetDwordValueBoth(const char16_t* keyPath, const char16_t* name, uint32_t& value)
{
    return ReadBothHives(ReadDword, keyPath, name, value);
}

uint32_t CWinRegistryHandler::GetCommDword(const char16_t* name, uint32_t defaultValue)
{
    uint32_t value = defaultValue;
    // The status decides, not the value: a stored Retry Count of 0 comes back as 0, and only a
    // count found in neither hive becomes 3.
    return FoundValue(GetDwordValueBoth(kCommKeyPath, name, value)) ? value : defaultValue;
}

CWideString CWinRegistryHandler::GetCommText(const char16_t* name, const char16_t* defaultValue)
{
    CWideString value = defaultValue;
    return FoundValue(GetStringValueBoth(kCommKeyPath, name, value)) ? value : CWideString(defaultValue);
}

// The Comm values and their defaults.
#define VELMORA_COMM_DWORD(Field, valueName, defaultValue)                                                   \
    bool CWinRegistryHandler::SetComm##Field(uint32_t value)                                                 \
    {                                                                                                        \
        return SetDwordValueBoth(kCommKeyPath, valueName, value) == 0;                                       \
    }                                                                                                        \
    uint32_t CWinRegistryHandler::GetComm##Field()                                                           \
    {                                                                                                        \
        return GetCommDword(valueName, defaultValue);                                                        \
    }
#define VELMORA_COMM_TEXT(Field, valueName, defaultValue)                                                    \
    bool CWinRegistryHandler::SetComm##Field(const CWideString& value)                                       \
    {                                                                                                        \
        return SetStringValueBoth(kCommKeyPath, valueName, value) == 0;                                      \
    }                                                                                                        \
    CWideString CWinRegistryHandler::GetComm##Field()                                                        \
    {                                                                                                        \
        return GetCommText(valueName, defaultValue);                                                         \
    }

// Each line makes a setter and a getter, here SetCommConnectionMethod and GetCommConnectionMethod.
// The default is only returned, never stored. The quoted name is the registry value's name, so
// changing it would leave settings already saved under the old name unread.
VELMORA_COMM_DWORD(ConnectionMethod, u"Connection Method", 1)
VELMORA_COMM_DWORD(DeviceAddress, u"Device Address", 1)
VELMORA_COMM_DWORD(RetryCount, u"Retry Count", 3)
VELMORA_COMM_DWORD(TransmissionDelay, u"Transmission Delay", 0)
VELMORA_COMM_DWORD(MaxPacketSize, u"Max Packet Size", 1024)
VELMORA_COMM_DWORD(SerialPort, u"Serial Port", 1)
VELMORA_COMM_DWORD(SerialBaud, u"Serial Baud", 1)
VELMORA_COMM_DWORD(DataBits, u"Data Bits", 1)
VELMORA_COMM_DWORD(ParityBits, u"Parity Bits", 0)
VELMORA_COMM_DWORD(StopBits, u"Stop Bits", 0)
VELMORA_COMM_DWORD(Dtr, u"DTR", 1)
VELMORA_COMM_DWORD(Rts, u"RTS", 1)
VELMORA_COMM_DWORD(SerialTransmissionMode, u"Serial Transmission Mode", 0)
VELMORA_COMM_TEXT(IpAddress, u"IPAddress", u"127.0.0.1")
VELMORA_COMM_DWORD(IpPort, u"IPPort", 3001)
VELMORA_COMM_TEXT(ModemName, u"Modem Name", u"")
VELMORA_COMM_TEXT(PhoneNumber, u"Phone Num", u"")

#undef VELMORA_COMM_DWORD
#undef VELMORA_COMM_TEXT

namespace {
constexpr char16_t kLinkPasswordValue[] = u"LMPswd";
}

bool CWinRegistryHandler::SetCommLinkPassword(const CWideString& password)
{
    CWideString sealed;
    // Sealing comes before any write, so when it throws, both hives keep the password they had.
    try {
        sealed = ProtectLinkPassword(password);
    } catch (const CArchiveException&) {
        return false;
    }
    return SetStringValueBoth(kCommKeyPath, kLinkPasswordValue, sealed) == 0;
}

CWideString CWinRegistryHandler::GetCommLinkPassword()
{
    // Reads by the same rule as the other Comm texts, so HKCU's sealed password is the one opened
    // when the hives differ.
    return UnprotectLinkPassword(GetCommText(kLinkPasswordValue, u""));
}

// HKLM is not consulted here, unlike for the Comm values. A missing key and a missing value both
// give the default.
uint32_t CWinRegistryHandler::ReadGeneralSwitch(const char16_t* name, uint32_t defaultValue)
{
    CRegistryKey key;
    uint32_t value = defaultValue;
    if (key.Open(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, KEY_READ) != ERROR_SUCCESS ||
        key.QueryDWORDValue(name, value) != ERROR_SUCCESS) {
        return defaultValue;
    }
    return value;
}

void CWinRegistryHandler::WriteGeneralSwitch(const char16_t* name, uint32_t value)
{
    CRegistryKey key;
    // Creating the key lets a switch be saved before any other general setting exists.
    if (key.Create(HKEY_CURRENT_USER, kGeneralSettingsKeyPath) == ERROR_SUCCESS) {
        key.SetDWORDValue(name, value);
    }
}

// A switch that was never stored reads as 1 here, but as 0 in ReadHideDataQuality.
uint32_t CWinRegistryHandler::ReadRestrictTimeSync()
{
    return ReadGeneralSwitch(u"RestrictTimeSync", 1);
}
uint32_t CWinRegistryHandler::ReadHideDataQuality()
{
    return ReadGeneralSwitch(u"HideDataQuality", 0);
}
void CWinRegistryHandler::WriteRestrictTimeSync(uint32_t value)
{
    WriteGeneralSwitch(u"RestrictTimeSync", value);
}
void CWinRegistryHandler::WriteHideDataQuality(uint32_t value)
{
    WriteGeneralSwitch(u"HideDataQuality", value);
}

CWinRegistryHandler& GetRegistryHandler()
{
    // Built on the first call and shared by all callers; C++ makes simultaneous first calls wait
    // for the one construction.
    static CWinRegistryHandler handler;
    return handler;
}
