/*
 * Converts between raw frames and an Adu for three Modbus framings. DecodeFrame checks shape first
 * and checksum second, then splits off the unit address; EncodeFrame does the reverse, building
 * unit plus PDU once and wrapping it as the framing demands. The functions keep no state, and both
 * directions share Crc16 and Lrc.
 */
#include "Framing.h"

namespace velsim {

namespace {

// Returns -1 for a character that is no hex digit, which DecodeFrame turns into Malformed.
int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

void AppendHex(Bytes& out, uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(static_cast<uint8_t>(digits[b >> 4]));
    out.push_back(static_cast<uint8_t>(digits[b & 0x0F]));
}

} // namespace

const char* FramingName(Framing f)
{
    switch (f) {
    case Framing::Rtu:
        return "RTU";
    case Framing::Ascii:
        return "ASCII";
    case Framing::Ip:
        return "Modbus-IP";
    }
    return "?";
}

uint16_t Crc16(const uint8_t* data, size_t size)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        // Each byte enters at the low end and is shifted out bit by bit; the polynomial is applied
        // whenever a 1 drops out.
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

uint8_t Lrc(const uint8_t* data, size_t size)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) {
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    // Adding the LRC to the sum gives 0 modulo 256: for 0x01 and 0x03 the sum is 0x04 and the LRC
    // 0xFC.
    return static_cast<uint8_t>(-sum);
}

size_t FramedLength(Framing f, size_t n)
{
    switch (f) {
    case Framing::Ascii:
        // The n - 2 bytes without the CRC and the LRC byte take two digits each, plus colon, CR
        // and LF: 2(n - 1) + 3. An RTU length of 8 becomes 17.
        return 2 * n + 1;
    case Framing::Ip:
        // The two CRC bytes go and six header bytes come in front of the unit: 8 becomes 12.
        return n + 4;
    case Framing::Rtu:
        break;
    }
    return n;
}

DecodeStatus DecodeFrame(Framing f, const Bytes& frame, Adu& out)
{
    out = Adu();
    switch (f) {
    case Framing::Rtu: {
        // Unit, function code and two CRC bytes are the least a frame can hold, so the PDU is
        // never empty on success.
        if (frame.size() < 4) {
            return DecodeStatus::Malformed;
        }
        size_t n = frame.size() - 2;
        uint16_t crc = Crc16(frame.data(), n);
        if (frame[n] != (crc & 0xFF) || frame[n + 1] != (crc >> 8)) {
            return DecodeStatus::BadChecksum;
        }
        out.unit = frame[0];
        out.pdu.assign(frame.begin() + 1, frame.begin() + static_cast<long>(n));
        return DecodeStatus::Ok;
    }
    case Framing::Ascii: {
        // ':' + hex pairs (LRC last) + CR LF
        if (frame.size() < 9 || frame[0] != ':' || frame[frame.size() - 2] != '\r' ||
            frame[frame.size() - 1] != '\n' || (frame.size() - 3) % 2 != 0) {
            return DecodeStatus::Malformed;
        }
        Bytes bytes;
        // Stops before CR LF. The parity test above ensures that the digits come in whole pairs.
        for (size_t i = 1; i + 1 < frame.size() - 2; i += 2) {
            int hi = HexValue(frame[i]);
            int lo = HexValue(frame[i + 1]);
            if (hi < 0 || lo < 0) {
                return DecodeStatus::Malformed;
            }
            bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
        }
        uint8_t lrc = bytes.back();
        bytes.pop_back();
        if (Lrc(bytes.data(), bytes.size()) != lrc) {
            return DecodeStatus::BadChecksum;
        }
        out.unit = bytes[0];
        out.pdu.assign(bytes.begin() + 1, bytes.end());
        return DecodeStatus::Ok;
    }
    case Framing::Ip: {
        if (frame.size() < 8) {
            return DecodeStatus::Malformed;
        }
        uint16_t protocol = GetU16(&frame[2]);
        uint16_t length = GetU16(&frame[4]);
        // The length field counts what follows it, unit and PDU, and six bytes lie before that: a
        // 12-byte frame must say 6.
        if (protocol != 0 || length + 6u != frame.size()) {
            return DecodeStatus::Malformed;
        }
        out.transactionId = GetU16(&frame[0]);
        out.unit = frame[6];
        out.pdu.assign(frame.begin() + 7, frame.end());
        return DecodeStatus::Ok;
    }
    }
    return DecodeStatus::Malformed;
}

Bytes EncodeFrame(Framing f, const Adu& adu)
{
    Bytes rtu;
    rtu.push_back(adu.unit);
    rtu.insert(rtu.end(), adu.pdu.begin(), adu.pdu.end());
    Bytes out;
    switch (f) {
    case Framing::Rtu: {
        uint16_t crc = Crc16(rtu);
        out = rtu;
        out.push_back(static_cast<uint8_t>(crc & 0xFF));
        out.push_back(static_cast<uint8_t>(crc >> 8));
        break;
    }
    case Framing::Ascii:
        out.push_back(':');
        for (uint8_t b : rtu) {
            AppendHex(out, b);
        }
        AppendHex(out, Lrc(rtu.data(), rtu.size()));
        out.push_back('\r');
        out.push_back('\n');
        break;
    case Framing::Ip: {
        ByteWriter w(out);
        w.U16(adu.transactionId);
        w.U16(0);
        // rtu holds unit and PDU without a CRC here, which is exactly what the length field
        // counts.
        w.U16(static_cast<uint16_t>(rtu.size()));
        w.Raw(rtu);
        break;
    }
    }
    return out;
}

} // namespace velsim
