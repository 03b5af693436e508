#pragma once
// Tuning values of the communication layer: machine key "Software\Tarnix\ModbusComm", all REG_DWORD,
// times in milliseconds. Each getter reads its value at every call, so an edited value takes effect
// without a restart. A value that is missing or not a DWORD leaves the last value read in effect
// (the default until one was read). None reports a failure; any thread may call them.

#include <cstdint>

inline constexpr char16_t kModbusCommKey[] = u"Software\\Tarnix\\ModbusComm";

uint32_t GetReadRegisterTO();         // "Read Register TO", 500
uint32_t GetWriteRegisterTO();        // "Write Register TO", 500
uint16_t GetMaxPacketSizeBytes();     // "Max Packet Size Bytes", 1024; outside 20..1024 gives 1024
uint16_t GetRetryCountSetting();      // "Retry Count", 3 (low 16 bits)
uint32_t GetCacheRefreshRate();       // "Cache Refresh Rate", 10000
uint32_t GetLogDirCacheRefreshRate(); // "LogDir Cache Refresh Rate", 10000
uint32_t GetRebootToBootDelay();      // "Reboot To Boot Delay", 5000
uint32_t GetRebootToAppDelay();       // "Reboot To App Delay", 5000
uint32_t GetFlashEraseAppTO();        // "Flash Erase App TO", 90000
uint32_t GetFlashBlkWriteTO();        // "Flash Blk Write TO", 2000
uint32_t GetFactoryRestoreTO();       // "Factory Restore TO", 90000
uint32_t GetFileWriteCfgCmdTO();      // "File Write Cfg Cmd TO", 10000
uint32_t GetFileReadCmdTO();          // "File Read Cmd TO", 2000
uint32_t GetFileWriteCmdTO();         // "File Write Cmd TO", 2000
uint32_t GetFileWriteCfgCommitTO();   // "File Write Cfg Commit TO", 90000
uint32_t GetFileReadBlkTO();          // "File Read Blk TO", 2000
uint32_t GetFileWriteBlkTO();         // "File Write Blk TO", 3000
uint32_t GetFileDeleteCmdTO();        // "File Delete Cmd TO", 90000
uint32_t GetInterMsgDelayTO();        // "InterMsgDelay TO", 30
// "Debug Flags", 0: bit 0 the device trace file, bit 1 the per-connection channel trace file; 1 or 0.
uint32_t IsDeviceTraceEnabled();
uint32_t IsChannelTraceEnabled();
uint32_t GetSuspendLogDuringDownload(); // "Suspend Log During Download", 0 (non-zero: on)
uint32_t GetAutoWakeUpNetwork();        // "AutoWakeUpNetwork", 0 (non-zero: on)
uint32_t GetBusyResponseDelay();        // "BusyResponseDelay", 100
uint32_t GetBusyRetryLimit();           // "BusyRetryLimit", 60
// The two words that send an instrument from its application into its boot code through the device
// command register: the command start (register map below 3 only), then the switch itself.
uint16_t GetBootCmdStartValue(); // "Boot Cmd Start Value", 1
uint16_t GetBootSwitchValue();   // "Boot Switch Value", 0xD00E

// "RTUInterCharacter TO" of the serial transport: the silence that ends an RTU frame. The transport
// cannot read settings itself; this makes it read the value from the key at every use (250 ms when
// the value cannot be read). Every channel installs it; calling it again does no harm.
void InstallSerialTimingSetting();
