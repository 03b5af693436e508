/*
 * Moves a device time between CDeviceTime and three consecutive registers; both directions take
 * the word order from the channel, so a value written through it reads back with its halves in
 * place.
 */
#include "device/DeviceTimeRegisters.h"

#include "device/CModbusComm.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"

uint32_t ReadDeviceTimeRegisters(CModbusComm& channel, uint16_t address, uint16_t registerNumber,
                                 CDeviceTime& value, uint32_t timeoutMs, uint16_t retries)
{
    value = CDeviceTime();
    CByteBuffer data;
    const uint32_t result = channel.ReadRegisters(address, registerNumber, 3, data, timeoutMs, retries);
    if (result != 0) {
        return result;
    }
    // Three registers are six bytes. FromBytes gets no length, so a short answer must be turned
    // away first.
    if (data.GetLength() < 6) {
        return kBufferOverrun;
    }
    value.FromBytes(data.GetData(), channel.GetHighWordFirst());
    return 0;
}

uint32_t WriteDeviceTimeRegisters(CModbusComm& channel, uint16_t address, uint16_t registerNumber,
                                  const CDeviceTime& value, uint32_t timeoutMs, uint16_t retries)
{
    CByteBuffer data;
    CByteWriter writer(data);
    // Must precede WriteUInt32, whose two words it orders.
    writer.SetHighWordFirst(channel.GetHighWordFirst());
    if (!writer.WriteUInt32(value.GetSeconds()) || !writer.WriteUInt16(value.GetFraction())) {
        return kOutOfMemory;
    }
    return channel.WriteRegisters(address, registerNumber, 3, data, timeoutMs, retries);
}
