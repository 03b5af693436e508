#pragma once
// The device factory: identifies the instrument at an address of a channel and creates the device
// object of its family, attached to the channel and listed in the channel's devices.

#include "device/CDeviceComm.h"
#include "foundation/CStopWatch.h"

#include <cstdint>
#include <memory>

class CModbusComm;

// The device object of the family that the record's device type selects, unattached; null when it
// cannot be allocated.
std::shared_ptr<TWSystem::CDeviceComm> ConstructDeviceComm(const TWSlaveIdRecord_s& record,
                                                           TickSource ticks = {});

// Identifies the instrument (holding the channel), constructs, attaches and lists. 0 with the device, or
// kDevBootCodeRunning (a success) with the device of an instrument that runs its boot code; otherwise a
// failure and no device: kNullArgument without channel, kMbNoConnection without transport, the
// identification's or Attach's failure, kOutOfMemory.
uint32_t CreateDeviceComm(const std::shared_ptr<CModbusComm>& channel, uint16_t address,
                          std::shared_ptr<TWSystem::CDeviceComm>& device, uint32_t timeoutMs,
                          uint16_t retries, TickSource ticks = {});
