#pragma once
// A device time in three holding registers (u32 seconds in the channel's word order, then the u16
// fraction), read and written through a channel.

#include "foundation/CDeviceTime.h"

#include <cstdint>

class CModbusComm;

// The value is zeroed first and set only from a complete answer (kBufferOverrun for a short one).
uint32_t ReadDeviceTimeRegisters(CModbusComm& channel, uint16_t address, uint16_t registerNumber,
                                 CDeviceTime& value, uint32_t timeoutMs, uint16_t retries);
uint32_t WriteDeviceTimeRegisters(CModbusComm& channel, uint16_t address, uint16_t registerNumber,
                                  const CDeviceTime& value, uint32_t timeoutMs, uint16_t retries);
