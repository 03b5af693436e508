#pragma once
// Small records of the device layer: the sensor port record of the sensor cache, the serial
// settings word as the instrument keeps it, and the firmware version text.

#include "foundation/CWideString.h"

#include <cstdint>

// One sensor port of the device's sensor cache, copied into each sensor connection.
struct TWSensorPortInfo_s
{
    TWSensorPortInfo_s() = default;
    // Zeroes every field; returns 0.
    uint32_t Clear();

    uint16_t deviceTypeId = 0;            // from the device's slave-id record
    uint16_t portNumber = 0;              // 1..32
    uint16_t portWord0 = 0;               // first register of the port's entry
    uint16_t portWord3 = 0;               // fourth register of the entry
    uint16_t sensorBlockBaseRegister = 0; // 40000 + fifth register of the entry
    uint16_t commandRegister = 0;         // 49305 + 5 (port - 1)
    uint16_t secondEntryRegister = 0;     // 49304 + 5 (port - 1)
    uint32_t deviceSerialNumber = 0;      // from the device's slave-id record

    friend bool operator==(const TWSensorPortInfo_s&, const TWSensorPortInfo_s&) = default;
};

// The serial settings word: bit 0 framing (RTU, ASCII), bits 1-2 baud (index = value + 5, so 9600 to
// 57600), bit 4 data bits (7, 8), bits 5-6 parity (even, odd, none; 3 has no name), bit 7 stop bits
// (1, 2). The indexes are those of TWCommSettings_s.
void DecodeCommSettingsWord(uint16_t word, uint32_t& framing, uint32_t& baudIndex, uint32_t& dataBitsIndex,
                            uint32_t& parityIndex, uint32_t& stopBitsIndex);

// "baud,data bits,parity,stop bits,(framing)", for example 19200,8,Even,1,(Modbus-RTU); a parity of 3
// is written "Error".
CWideString FormatCommSettingsText(uint16_t word);

// "Unknown" for 65535, else the version / 100 with two decimals and "." in every language (123 gives
// 1.23).
CWideString FormatVersionText(uint16_t version);
