/*
 * Gives each transport its own block of failure codes and one test that recognises read time-outs
 * across all of them. The facility sits in the bits above the low 16, so equal low numbers in two
 * blocks are still different codes. Callers must therefore compare whole values.
 */
#pragma once
// Result codes of the byte transports (HRESULT layout; their texts live with the error-text table).
// The Modbus channel counts kSerialReadTimeout, kIPReadTimeout and kModemReadTimeout as time-outs;
// kHidReadTimeout is an ordinary failed read to it.

#include <cstdint>

namespace TWTools {

// Serial port (facility 0x100).
inline constexpr uint32_t kSerialPortClosed = 0x81000001;
// Taken apart: bit 31 marks the failure, 0x100 from bit 16 up is the facility, and the low 16 bits
// hold number 2.
inline constexpr uint32_t kSerialWriteError = 0x81000002;
inline constexpr uint32_t kSerialWriteIncomplete = 0x81000003;
inline constexpr uint32_t kSerialReadFailure = 0x81000004;
inline constexpr uint32_t kSerialSetTimeoutsFailure = 0x81000005;
inline constexpr uint32_t kSerialReadTimeout = 0x81000006;
inline constexpr uint32_t kSerialPurgeInputFailure = 0x81000007;
inline constexpr uint32_t kSerialPurgeOutputFailure = 0x81000008;
inline constexpr uint32_t kSerialPurgeFailure = 0x81000009;
inline constexpr uint32_t kSerialOpenFailure = 0x8100000A;
inline constexpr uint32_t kSerialSetLineFailure = 0x8100000B;
// The numbering has gaps, here 0x8100000C and next 0x8100000E, so a code cannot be derived from
// its place in the list.
inline constexpr uint32_t kSerialCloseFailure = 0x8100000D;
// Separate from the time-out code, so IsReadTimeoutCode is false for a cancelled read.
inline constexpr uint32_t kSerialReadCancelled = 0x8100000F;
inline constexpr uint32_t kSerialInUse = 0x81000010;
inline constexpr uint32_t kSerialInvalidObject = 0x81000011;
inline constexpr uint32_t kSerialClearErrorsFailure = 0x81000012;

// Telephone modem (facility 0x109).
inline constexpr uint32_t kModemNotInitialized = 0x81090001;
inline constexpr uint32_t kModemNotInService = 0x81090002;
inline constexpr uint32_t kModemOpenFailure = 0x81090003;
inline constexpr uint32_t kModemConnectFailure = 0x81090004;
inline constexpr uint32_t kModemNoComm = 0x81090005;
inline constexpr uint32_t kModemPortClosed = 0x81090007;
inline constexpr uint32_t kModemWriteThreadFailure = 0x8109000A;
inline constexpr uint32_t kModemReadThreadFailure = 0x8109000B;
inline constexpr uint32_t kModemNotFound = 0x8109000D;
inline constexpr uint32_t kModemIdle = 0x8109000E;
inline constexpr uint32_t kModemInvalidPhoneNumber = 0x81090010;
inline constexpr uint32_t kModemInvalidModem = 0x81090011;
inline constexpr uint32_t kModemReadTimeout = 0x81090012;
inline constexpr uint32_t kModemWriteWaitError = 0x81090013;
inline constexpr uint32_t kModemQueueWaitError = 0x81090014;
// A write time-out, which IsReadTimeoutCode does not count.
inline constexpr uint32_t kModemWriteTimeout = 0x81090015;
inline constexpr uint32_t kModemWriteError = 0x81090017;
inline constexpr uint32_t kModemWriteResultError = 0x81090018;
inline constexpr uint32_t kModemReadCancelled = 0x8109001A;
inline constexpr uint32_t kModemThreadInitFailure = 0x8109001B;
inline constexpr uint32_t kModemInvalidObject = 0x8109001C;
inline constexpr uint32_t kModemAlreadyOpen = 0x8109001D;

// TCP/IP (facility 0x10A).
inline constexpr uint32_t kIPOpenError = 0x810A0001;
inline constexpr uint32_t kIPConnectionClosed = 0x810A0002;
inline constexpr uint32_t kIPWriteError = 0x810A0003;
inline constexpr uint32_t kIPWriteLengthError = 0x810A0004;
// Shares its low number 5 with kSerialSetTimeoutsFailure and kHidReadTimeout; only the facility
// tells them apart.
inline constexpr uint32_t kIPReadTimeout = 0x810A0005;
inline constexpr uint32_t kIPSocketExists = 0x810A0006;
inline constexpr uint32_t kIPLibraryNotInitialized = 0x810A0007;
inline constexpr uint32_t kIPCreateSocketError = 0x810A0008;
inline constexpr uint32_t kIPBindError = 0x810A0009;
inline constexpr uint32_t kIPConnectError = 0x810A000A;
inline constexpr uint32_t kIPReadCancelled = 0x810A000B;
inline constexpr uint32_t kIPInvalidObject = 0x810A000C;
inline constexpr uint32_t kIPAlreadyOpen = 0x810A000D;
inline constexpr uint32_t kIPInvalidAddress = 0x810A000E;
inline constexpr uint32_t kIPNameNotResolved = 0x810A000F;

// USB-HID (facility 0x117).
inline constexpr uint32_t kHidPortClosed = 0x81170001;
inline constexpr uint32_t kHidWriteError = 0x81170002;
inline constexpr uint32_t kHidReadFailure = 0x81170004;
inline constexpr uint32_t kHidReadTimeout = 0x81170005;
inline constexpr uint32_t kHidReadCancelled = 0x81170009;
inline constexpr uint32_t kHidInvalidObject = 0x8117000B;

// A read that met no answer in time on any transport: the instrument may be silent, the line may
// still be there.
inline constexpr bool IsReadTimeoutCode(uint32_t code)
{
    // The list is explicit because the low numbers differ: 6 for serial, 0x12 for modem, 5 for
    // TCP/IP and USB-HID. A new transport's read time-out has to be added here, or it counts as an
    // ordinary failure. Success (0) gives false.
    return code == kSerialReadTimeout || code == kModemReadTimeout || code == kIPReadTimeout ||
           code == kHidReadTimeout;
}

} // namespace TWTools
