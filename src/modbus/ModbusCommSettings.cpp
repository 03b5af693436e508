/*
 * Reads tuning values from the registry at each call and keeps the last good one of each as the
 * fallback. The getters go through Read, which picks the name from a table, queries the key,
 * brings two of the settings into range and stores the result in a process-wide atomic. When the
 * query fails, the stored value is returned, which is the table's default until a first read
 * succeeds. The serial inter-character time-out stays outside this table and is handed to the
 * transport as a callback.
 */
#include "modbus/ModbusCommSettings.h"

#include "foundation/CRegistryKey.h"
#include "transport/SerialTimingSetting.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace {

// Each enumerator is the index of its setting in both kSettings and Variables::values, so a new
// one goes before kSettingCount and its table row to the same position.
enum Setting : size_t
{
    kReadRegisterTO,
    kWriteRegisterTO,
    kMaxPacketSizeBytes,
    kRetryCount,
    kCacheRefreshRate,
    kLogDirCacheRefreshRate,
    kRebootToBootDelay,
    kRebootToAppDelay,
    kFlashEraseAppTO,
    kFlashBlkWriteTO,
    kFactoryRestoreTO,
    kFileWriteCfgCmdTO,
    kFileReadCmdTO,
    kFileWriteCmdTO,
    kFileWriteCfgCommitTO,
    kFileReadBlkTO,
    kFileWriteBlkTO,
    kFileDeleteCmdTO,
    kInterMsgDelayTO,
    kDebugFlags,
    kSuspendLogDuringDownload,
    kAutoWakeUpNetwork,
    kBusyResponseDelay,
    kBusyRetryLimit,
    kBootCmdStartValue,
    kBootSwitchValue,
    kSettingCount
};

struct SettingInfo
{
    const char16_t* name;
    uint32_t initial;
};

// Rows are matched to Setting by position alone. Swapping two rows still compiles but makes two
// getters read each other's value, and a row left out at the end would have a null name.
constexpr std::array<SettingInfo, kSettingCount> kSettings = {{
    {u"Read Register TO", 500},
    {u"Write Register TO", 500},
    {u"Max Packet Size Bytes", 1024},
    {u"Retry Count", 3},
    {u"Cache Refresh Rate", 10000},
    {u"LogDir Cache Refresh Rate", 10000},
    {u"Reboot To Boot Delay", 5000},
    {u"Reboot To App Delay", 5000},
    {u"Flash Erase App TO", 90000},
    {u"Flash Blk Write TO", 2000},
    {u"Factory Restore TO", 90000},
    {u"File Write Cfg Cmd TO", 10000},
    {u"File Read Cmd TO", 2000},
    {u"File Write Cmd TO", 2000},
    {u"File Write Cfg Commit TO", 90000},
    {u"File Read Blk TO", 2000},
    {u"File Write Blk TO", 3000},
    {u"File Delete Cmd TO", 90000},
    {u"InterMsgDelay TO", 30},
    {u"Debug Flags", 0},
    {u"Suspend Log During Download", 0},
    {u"AutoWakeUpNetwork", 0},
    {u"BusyResponseDelay", 100},
    {u"BusyRetryLimit", 60},
    {u"Boot Cmd Start Value", 1},
    {u"Boot Switch Value", 0xD00E},
}};

// The last value read of every setting, process-wide; each is one aligned word written whole.
struct Variables
{
    // Puts the defaults in place before a getter can load a value, so a key that was never
    // readable still gives usable settings.
    Variables()
    {
        for (size_t i = 0; i < kSettingCount; ++i) {
            values[i].store(kSettings[i].initial, std::memory_order_relaxed);
        }
    }
    std::array<std::atomic<uint32_t>, kSettingCount> values;
};

Variables& TheVariables()
{
    // Built at the first call; the language makes that initialization happen once even when
    // several threads arrive together.
    static Variables variables;
    return variables;
}

// The one place that reads the key: true with the value when it holds a DWORD of that name.
bool QueryModbusCommDword(const char16_t* name, uint32_t& value)
{
    CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kModbusCommKey, KEY_READ) != ERROR_SUCCESS) {
        return false;
    }
    return key.QueryDWORDValue(name, value) == ERROR_SUCCESS;
}

// Queries first and falls back second: the stored value changes only when the query succeeds, so
// deleting a value at run time keeps the last one in effect and does not bring back the default.
uint32_t Read(Setting setting)
{
    std::atomic<uint32_t>& variable = TheVariables().values[setting];
    uint32_t value = 0;
    if (QueryModbusCommDword(kSettings[setting].name, value)) {
        if (setting == kRetryCount) {
            // Only the low word counts: 65539 (0x10003) gives 3 retries, and 65536 gives 0.
            value &= 0xFFFF;
        } else if (setting == kMaxPacketSizeBytes) {
            value &= 0xFFFF;
            // The range is checked after the mask, so 0x10064 passes as 100, while 19 and 1025
            // both become 1024.
            if (value < 20 || value > 1024) {
                value = 1024;
            }
        }
        variable.store(value, std::memory_order_relaxed);
    }
    // Relaxed order is enough because each setting stands alone; no other data is published
    // through it. Another thread may have stored a newer value in between, which is just as valid.
    return variable.load(std::memory_order_relaxed);
}

} // namespace

uint32_t GetReadRegisterTO()
{
    return Read(kReadRegisterTO);
}
uint32_t GetWriteRegisterTO()
{
    return Read(kWriteRegisterTO);
}
uint16_t GetMaxPacketSizeBytes()
{
    return static_cast<uint16_t>(Read(kMaxPacketSizeBytes));
}
uint16_t GetRetryCountSetting()
{
    return static_cast<uint16_t>(Read(kRetryCount));
}
uint32_t GetCacheRefreshRate()
{
    return Read(kCacheRefreshRate);
}
uint32_t GetLogDirCacheRefreshRate()
{
    return Read(kLogDirCacheRefreshRate);
}
uint32_t GetRebootToBootDelay()
{
    return Read(kRebootToBootDelay);
}
uint32_t GetRebootToAppDelay()
{
    return Read(kRebootToAppDelay);
}
uint32_t GetFlashEraseAppTO()
{
    return Read(kFlashEraseAppTO);
}
uint32_t GetFlashBlkWriteTO()
{
    return Read(kFlashBlkWriteTO);
}
uint32_t GetFactoryRestoreTO()
{
    return Read(kFactoryRestoreTO);
}
uint32_t GetFileWriteCfgCmdTO()
{
    return Read(kFileWriteCfgCmdTO);
}
uint32_t GetFileReadCmdTO()
{
    return Read(kFileReadCmdTO);
}
uint32_t GetFileWriteCmdTO()
{
    return Read(kFileWriteCmdTO);
}
uint32_t GetFileWriteCfgCommitTO()
{
    return Read(kFileWriteCfgCommitTO);
}
uint32_t GetFileReadBlkTO()
{
    return Read(kFileReadBlkTO);
}
uint32_t GetFileWriteBlkTO()
{
    return Read(kFileWriteBlkTO);
}
uint32_t GetFileDeleteCmdTO()
{
    return Read(kFileDeleteCmdTO);
}
uint32_t GetInterMsgDelayTO()
{
    return Read(kInterMsgDelayTO);
}
uint32_t IsDeviceTraceEnabled()
{
    return (Read(kDebugFlags) & 1) ? 1 : 0;
}
uint32_t IsChannelTraceEnabled()
{
    return (Read(kDebugFlags) & 2) ? 1 : 0;
}
uint32_t GetSuspendLogDuringDownload()
{
    return Read(kSuspendLogDuringDownload);
}
uint32_t GetAutoWakeUpNetwork()
{
    return Read(kAutoWakeUpNetwork);
}
uint32_t GetBusyResponseDelay()
{
    return Read(kBusyResponseDelay);
}
uint32_t GetBusyRetryLimit()
{
    return Read(kBusyRetryLimit);
}

uint16_t GetBootCmdStartValue()
{
    // Read does not mask this setting, so the cast drops the high word: 0x1D00E would give 0xD00E.
    return static_cast<uint16_t>(Read(kBootCmdStartValue));
}
uint16_t GetBootSwitchValue()
{
    return static_cast<uint16_t>(Read(kBootSwitchValue));
}

void InstallSerialTimingSetting()
{
    // The lambda captures nothing, so it depends on no object's lifetime. Unlike Read it remembers
    // no earlier value: a failed query yields nullopt.
    TWTools::SetRtuInterCharacterTimeoutSource([]() -> std::optional<uint32_t> {
        uint32_t value = 0;
        if (QueryModbusCommDword(u"RTUInterCharacter TO", value)) {
            return value;
        }
        return std::nullopt;
    });
}
