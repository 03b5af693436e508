#pragma once
// The data of a Report Slave ID answer as this maker's identification record.

#include "modbus/ModbusRecords.h"
#include "foundation/CByteBuffer.h"

#include <cstdint>

// The 23-byte record: 0x57, run indicator, format 1, signature 0x5457, then the identification words in
// the word order given. kMbSlaveIdFormat for any other data; the record changes only on success.
uint32_t DecodeSlaveIdRecord(const CByteBuffer& data, bool highWordFirst, TWSlaveIdRecord_s& record);
