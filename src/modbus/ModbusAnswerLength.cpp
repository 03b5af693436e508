/*
 * Works out from an answer's first bytes where it ends; the caller first collects AnswerHeadLength
 * bytes, then passes them to WholeAnswerLength.
 */
#include "modbus/ModbusAnswerLength.h"

#include "modbus/CMBMsg.h"

#include <algorithm>

namespace {

constexpr uint32_t kExceptionAnswer = 5; // address, function, code, CRC
constexpr uint8_t kExceptionFlag = 0x80;

} // namespace

uint32_t AnswerHeadLength(uint32_t mode)
{
    switch (mode) {
    case kModbusAscii:
        return 5;
    case kModbusIp:
        return 6;
    default:
        return 2;
    }
}

uint32_t WholeAnswerLength(uint32_t mode, const CByteBuffer& head, uint32_t expected)
{
    if (head.GetLength() < AnswerHeadLength(mode)) {
        return expected;
    }
    const uint8_t* bytes = head.GetData();
    uint32_t whole = expected;
    switch (mode) {
    case kModbusAscii:
        // The function's hex pair is at offset 3, after the colon and the two address digits.
        if (CMBMsg::HexPairToByte(reinterpret_cast<const char*>(bytes) + 3) & kExceptionFlag) {
            whole = CMBMsg::FramedLength(mode, kExceptionAnswer);
        }
        break;
    case kModbusIp:
        // The length field counts the bytes after it: the unit and the PDU.
        whole = 6u + (static_cast<uint32_t>(bytes[4]) << 8 | bytes[5]);
        break;
    default:
        if (bytes[1] & kExceptionFlag) {
            whole = kExceptionAnswer;
        }
        break;
    }
    // Caps a corrupt length field, so that a read never waits for more than a normal answer.
    return std::min(whole, expected);
}
