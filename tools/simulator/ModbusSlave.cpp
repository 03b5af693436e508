/*
 * Turns one request PDU into one answer PDU. Respond passes the request to Dispatch, which picks a
 * handler by the first byte; the handler checks lengths and ranges, calls the instrument and
 * builds the reply. A handler refuses by throwing ModbusException, and Respond alone turns that
 * into an exception answer and counts it. Register numbers are computed in 32 bits and narrowed
 * after the range check. Where CheckFits is used, its length argument counts the whole RTU frame,
 * so one address byte and two CRC bytes are added to the PDU.
 */
#include "ModbusSlave.h"

#include "ModbusException.h"

namespace velsim {

namespace {

// Demands the exact length, so a handler that calls this first can index its fixed fields without
// further bounds checks.
void RequireSize(const Bytes& pdu, size_t size)
{
    if (pdu.size() != size) {
        throw ModbusException{kIllegalValue};
    }
}

} // namespace

// Sets the top bit of the function code and appends the reason: function 3 with code 2 gives 83 02
// in hex.
Bytes ModbusSlave::ExceptionPdu(uint8_t function, uint8_t code)
{
    return Bytes{static_cast<uint8_t>(function | 0x80), code};
}

Bytes ModbusSlave::Respond(const Bytes& pdu, Framing framing)
{
    if (pdu.empty()) {
        // There is no function code to echo, so 0 stands in and the first byte becomes 0x80. This
        // return leaves both counters untouched.
        return ExceptionPdu(0, kIllegalFunction);
    }
    try {
        Bytes answer = Dispatch(pdu, framing);
        // Counted after Dispatch has returned, so a request that throws raises the exception count
        // and not this one.
        m_instrument.CountGood();
        return answer;
    } catch (const ModbusException& e) {
        m_instrument.CountException();
        return ExceptionPdu(pdu[0], e.code);
    }
}

void ModbusSlave::CheckFits(Framing framing, size_t rtuLength) const
{
    // The instrument's buffers hold one packet of its packet size, framing included.
    if (FramedLength(framing, rtuLength) > m_instrument.PacketSize()) {
        throw ModbusException{kIllegalValue};
    }
}

Bytes ModbusSlave::Dispatch(const Bytes& pdu, Framing framing)
{
    // Boot code still answers function 3 but not function 4, which then leaves the switch and gets
    // the same illegal-function answer as an unlisted code.
    bool boot = m_instrument.InBootCode();
    switch (pdu[0]) {
    case 3:
        return ReadRegisters(pdu, framing);
    case 4:
        if (boot) {
            break;
        }
        return ReadRegisters(pdu, framing);
    case 6:
        return WriteSingle(pdu);
    case 16:
        return WriteMultiple(pdu, framing);
    case 17: {
        RequireSize(pdu, 1);
        Bytes data = m_instrument.SlaveIdData();
        Bytes out{17, static_cast<uint8_t>(data.size())};
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    case 100:
        return ReadFileBlock(pdu, framing);
    case 101:
        return WriteFileBlock(pdu, framing);
    case 102:
        return FileSetup(pdu);
    case 103:
        return DirectoryRecord(pdu);
    default:
        break;
    }
    throw ModbusException{kIllegalFunction};
}

// Serves functions 3 and 4, which differ in the register base and upper limit. At most 125
// registers are allowed, so the byte count, 250 at the highest, fits its single byte.
Bytes ModbusSlave::ReadRegisters(const Bytes& pdu, Framing framing)
{
    RequireSize(pdu, 5);
    uint16_t start = GetU16(&pdu[1]);
    uint16_t count = GetU16(&pdu[3]);
    if (count < 1 || count > 125) {
        throw ModbusException{kIllegalValue};
    }
    uint32_t reg = (pdu[0] == 3 ? 40001u : 30001u) + start;
    // Tests the last register, not the first: for function 3, start 9998 with count 1 ends at
    // 49999 and passes, while count 2 ends at 50000 and is refused.
    if (reg + count - 1 > (pdu[0] == 3 ? 49999u : 39999u)) {
        throw ModbusException{kIllegalAddress};
    }
    // Address, function, byte count and two CRC bytes make the 5; each register adds 2. Two
    // registers need 9 bytes.
    CheckFits(framing, 5 + 2 * size_t(count));
    std::vector<uint16_t> values = m_instrument.ReadRegisters(static_cast<uint16_t>(reg), count);
    Bytes out{pdu[0], static_cast<uint8_t>(2 * count)};
    ByteWriter w(out);
    for (uint16_t v : values) {
        w.U16(v);
    }
    return out;
}

Bytes ModbusSlave::WriteSingle(const Bytes& pdu)
{
    RequireSize(pdu, 5);
    uint32_t reg = 40001u + GetU16(&pdu[1]);
    if (reg > 49999) {
        throw ModbusException{kIllegalAddress};
    }
    m_instrument.WriteRegisters(static_cast<uint16_t>(reg), {GetU16(&pdu[3])});
    // The answer to a single write is the request itself, repeated.
    return pdu;
}

Bytes ModbusSlave::WriteMultiple(const Bytes& pdu, Framing framing)
{
    // The byte count sits at index 5, so six bytes must be present before it can be read.
    if (pdu.size() < 6) {
        throw ModbusException{kIllegalValue};
    }
    uint16_t start = GetU16(&pdu[1]);
    uint16_t count = GetU16(&pdu[3]);
    uint8_t bytes = pdu[5];
    // The register count, the byte count and the real length must agree: two registers mean a byte
    // count of 4 and a PDU of 10 bytes.
    if (count < 1 || count > 123 || bytes != 2 * count || pdu.size() != 6u + bytes) {
        throw ModbusException{kIllegalValue};
    }
    uint32_t reg = 40001u + start;
    if (reg + count - 1 > 49999) {
        throw ModbusException{kIllegalAddress};
    }
    // Here the request is measured, not the short answer, and this happens before anything is
    // written.
    CheckFits(framing, 9 + size_t(bytes));
    std::vector<uint16_t> values;
    for (uint16_t i = 0; i < count; ++i) {
        values.push_back(GetU16(&pdu[6 + 2 * i]));
    }
    m_instrument.WriteRegisters(static_cast<uint16_t>(reg), values);
    return Bytes(pdu.begin(), pdu.begin() + 5);
}

Bytes ModbusSlave::ReadFileBlock(const Bytes& pdu, Framing framing)
{
    RequireSize(pdu, 7);
    uint32_t offset = GetU32(&pdu[1]);
    uint16_t count = GetU16(&pdu[5]);
    if (count == 0) {
        throw ModbusException{kIllegalValue};
    }
    bool longForm = false;
    bool atEnd = false;
    // The read comes before the size check because it also reports which form applies, and the two
    // forms have different overheads. The check then uses the count asked for, while the count
    // field in the answer gives the bytes returned.
    Bytes data = m_instrument.ReadFileBlock(offset, count, longForm, atEnd);
    // Short form: function, count, data. Long form (set-up by function 102): function, offset
    // echoed, count, data and one further byte, 1 when the block reaches the end of the file.
    CheckFits(framing, (longForm ? 11 : 6) + size_t(count));
    Bytes out{100};
    ByteWriter w(out);
    if (longForm) {
        w.U32(offset);
    }
    w.U16(static_cast<uint16_t>(data.size()));
    w.Raw(data);
    if (longForm) {
        w.U8(atEnd ? 1 : 0);
    }
    return out;
}

Bytes ModbusSlave::WriteFileBlock(const Bytes& pdu, Framing framing)
{
    if (pdu.size() < 7) {
        throw ModbusException{kIllegalValue};
    }
    uint32_t offset = GetU32(&pdu[1]);
    uint16_t length = GetU16(&pdu[5]);
    // Seven header bytes (function, offset, length) and exactly the announced data: a length of 16
    // needs a PDU of 23 bytes. An empty block is refused.
    if (pdu.size() != 7u + length || length == 0) {
        throw ModbusException{kIllegalValue};
    }
    CheckFits(framing, 10 + size_t(length));
    m_instrument.WriteFileBlock(offset, Bytes(pdu.begin() + 7, pdu.end()));
    // Echoes the header without the data, so the client sees the offset and length that were
    // taken.
    return Bytes(pdu.begin(), pdu.begin() + 7);
}

// Request and answer share one layout of 20 bytes after the function code. The reader and writer
// move on with each call, so the order of these lines is the wire format and must match on both
// sides.
Bytes ModbusSlave::FileSetup(const Bytes& pdu)
{
    RequireSize(pdu, 21);
    ByteReader r(pdu.data() + 1, 20);
    SetupRecord req;
    req.command = r.U16();
    req.fileNumber = r.U16();
    req.size = r.U32();
    req.start.seconds = r.U32();
    req.start.fraction = r.U16();
    req.stop.seconds = r.U32();
    req.stop.fraction = r.U16();
    SetupRecord a = m_instrument.FileSetup(req);
    Bytes out{102};
    ByteWriter w(out);
    w.U16(a.command);
    w.U16(a.fileNumber);
    w.U32(a.size);
    w.U32(a.start.seconds);
    w.U16(a.start.fraction);
    w.U32(a.stop.seconds);
    w.U16(a.stop.fraction);
    return out;
}

Bytes ModbusSlave::DirectoryRecord(const Bytes& pdu)
{
    RequireSize(pdu, 3);
    Bytes out = m_instrument.DirectoryRecord(GetU16(&pdu[1]));
    // The instrument's record lacks the function code, so it is put in front.
    out.insert(out.begin(), 103);
    return out;
}

} // namespace velsim
