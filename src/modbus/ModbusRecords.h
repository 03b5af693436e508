#pragma once
// Records that the Modbus channel fills or sends: register field lists, the identification record of
// Report Slave ID, the file set-up record of vendor function 102.

#include "foundation/CDeviceTime.h"

#include <cstdint>

class CByteReader;
class CByteWriter;

// One field of a register block read: fields of one list lie back to back in the register map.
struct RegisterField_s
{
    uint16_t registerNumber = 0;
    uint16_t count = 0;

    friend bool operator==(const RegisterField_s&, const RegisterField_s&) = default;
};

// The identification of an instrument from its Report Slave ID answer.
struct TWSlaveIdRecord_s
{
    static constexpr uint8_t kApplicationRunning = 0xFF;

    uint8_t runIndicator = 0; // 0xFF: application firmware; anything else: boot code
    uint8_t spare = 0;
    uint16_t firmwareVersion = 0; // times 100
    uint16_t bootVersion = 0;     // times 100
    uint16_t hardwareVersion = 0;
    uint16_t registerMapVersion = 0;
    uint16_t maxPacketSize = 0; // bytes
    uint16_t deviceTypeId = 0;
    uint32_t maxBaudId = 6; // serial baud index; the answer's baud code plus 5
    uint32_t serialNumber = 0;

    void Clear() { *this = TWSlaveIdRecord_s(); }
    bool IsApplicationRunning() const { return runIndicator == kApplicationRunning; }
    bool IsRunIndicatorOff() const { return runIndicator == 0; }

    friend bool operator==(const TWSlaveIdRecord_s&, const TWSlaveIdRecord_s&) = default;
};

// The file request of vendor function 102, sent and returned filled. On the wire (20 bytes): command,
// file number (u16 each), size (u32 in word order), start and stop time (six bytes each: seconds in
// word order, then the fraction).
struct TWFileSetupRecord_s
{
    static constexpr uint32_t kWireSize = 20;

    uint16_t command = 0;
    uint16_t fileNumber = 0;
    uint32_t size = 0;
    CDeviceTime startTime;
    CDeviceTime stopTime;

    // False when the buffer could not grow (then it holds a part of the record).
    bool Write(CByteWriter& writer) const;
    // 0, or kBufferOverrun for the first field that is not there.
    uint32_t Read(CByteReader& reader);

    friend bool operator==(const TWFileSetupRecord_s&, const TWFileSetupRecord_s&) = default;
};

// The serial settings of an instrument as the device search finds them.
struct TWCommSettings_s
{
    TWCommSettings_s() { SetDefaults(); }
    // Address 1, 19200 baud, 8 data bits, even parity, 1 stop bit, Modbus-RTU.
    void SetDefaults();

    uint16_t address = 1;
    uint32_t baudIndex = 6;
    uint32_t dataBitsIndex = 1;
    uint32_t parityIndex = 0;
    uint32_t stopBitsIndex = 0;
    uint32_t framingIndex = 0;

    friend bool operator==(const TWCommSettings_s&, const TWCommSettings_s&) = default;
};
