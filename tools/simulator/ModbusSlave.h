#pragma once
// Decodes the Modbus functions the instrument serves (3, 4, 6, 16, 17, 100-103) and builds
// their answers from the instrument model; every fault becomes an exception answer.

#include "Framing.h"
#include "Instrument.h"

#include <optional>

namespace velsim {

class ModbusSlave
{
public:
    explicit ModbusSlave(Instrument& instrument) : m_instrument(instrument) {}

    // The answer PDU for a request PDU that reached this instrument. The framing decides how
    // much fits the instrument's packet size.
    Bytes Respond(const Bytes& pdu, Framing framing);
    // The answer for a request whose function code is replaced by an exception code.
    static Bytes ExceptionPdu(uint8_t function, uint8_t code);

private:
    Bytes Dispatch(const Bytes& pdu, Framing framing);
    Bytes ReadRegisters(const Bytes& pdu, Framing framing);
    Bytes WriteSingle(const Bytes& pdu);
    Bytes WriteMultiple(const Bytes& pdu, Framing framing);
    Bytes ReadFileBlock(const Bytes& pdu, Framing framing);
    Bytes WriteFileBlock(const Bytes& pdu, Framing framing);
    Bytes FileSetup(const Bytes& pdu);
    Bytes DirectoryRecord(const Bytes& pdu);
    void CheckFits(Framing framing, size_t rtuLength) const;

    Instrument& m_instrument;
};

} // namespace velsim
