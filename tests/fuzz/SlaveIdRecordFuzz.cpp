// Feeds arbitrary bytes as the data of a Report Slave ID answer, in both word orders.

#include "modbus/SlaveIdRecord.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteBuffer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CByteBuffer answer(data, static_cast<uint32_t>(size));
    for (const bool highWordFirst : {true, false}) {
        TWSlaveIdRecord_s record;
        record.serialNumber = 77;
        const uint32_t result = DecodeSlaveIdRecord(answer, highWordFirst, record);
        if (result != 0) {
            // A refused answer leaves the record as it was.
            if (record.serialNumber != 77 || record.runIndicator != 0) {
                std::abort();
            }
            continue;
        }
        if (size != 23 || data[0] != 0x57 || record.maxBaudId < 5) {
            std::abort();
        }
    }
    return 0;
}
