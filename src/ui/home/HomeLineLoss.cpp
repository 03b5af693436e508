/*
 * Sorts the 32-bit result codes of readings by their failure bit and facility field.
 */
#include "ui/home/HomeLineLoss.h"

#include "modbus/ModbusResultCodes.h"
#include "transport/TransportResultCodes.h"

namespace {

// The facilities of the serial port, the modem, TCP/IP and USB-HID (TransportResultCodes.h).
constexpr uint32_t kTransportFacilities[] = {0x100, 0x109, 0x10A, 0x117};

} // namespace

bool IsLostLineResult(uint32_t result)
{
    // The top bit marks a failure; without it the facility is not looked at.
    if (static_cast<int32_t>(result) >= 0) {
        return false;
    }
    if (result == kMbNoConnection) {
        return true;
    }
    // Bits 16 to 26 are the facility: 0x81090005 gives 0x109, which is in the table.
    const uint32_t facility = (result >> 16) & 0x7FF;
    for (const uint32_t transport : kTransportFacilities) {
        if (facility == transport) {
            return true;
        }
    }
    return false;
}

bool IsReadTimeoutResult(uint32_t result)
{
    return TWTools::IsReadTimeoutCode(result);
}
