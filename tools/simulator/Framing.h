#pragma once
// Modbus framings as the instrument sees them: RTU (CRC-16), ASCII (LRC) and Modbus-IP (MBAP).
// Written independently of the program's client side so that each checks the other.

#include "Bytes.h"

#include <cstddef>
#include <cstdint>

namespace velsim {

enum class Framing
{
    Rtu = 0,
    Ascii = 1,
    Ip = 2
};

const char* FramingName(Framing f);

// CRC-16/MODBUS (reflected 0xA001, start 0xFFFF); sent low byte first.
uint16_t Crc16(const uint8_t* data, size_t size);
inline uint16_t Crc16(const Bytes& b)
{
    return Crc16(b.data(), b.size());
}
// Two's complement of the 8-bit sum.
uint8_t Lrc(const uint8_t* data, size_t size);

// Length of a frame in the framing for an RTU length n (CRC included).
size_t FramedLength(Framing f, size_t rtuLength);

// One application unit: the device address (unit id) and the PDU (function code first).
struct Adu
{
    uint8_t unit = 0;
    Bytes pdu;
    uint16_t transactionId = 0; // Modbus-IP only
};

enum class DecodeStatus
{
    Ok,
    BadChecksum,
    Malformed
};

// A complete request frame as cut from the line.
DecodeStatus DecodeFrame(Framing f, const Bytes& frame, Adu& out);
Bytes EncodeFrame(Framing f, const Adu& adu);

} // namespace velsim
