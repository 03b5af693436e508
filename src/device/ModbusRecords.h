#pragma once
// Records that the Modbus channel fills or sends: register field lists, the identification record of
// Report Slave ID.

#include <cstdint>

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

    friend bool operator==(const TWSlaveIdRecord_s&, const TWSlaveIdRecord_s&) = default;
};
