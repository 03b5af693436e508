/*
 * Turns one request frame into one answer frame and applies the planned faults on the way.
 * Transact decodes the frame, filters by address, asks the FaultPlan what goes wrong, lets
 * ModbusSlave answer or fakes an exception, and encodes the reply. State changes the request asked
 * for take effect last, through ApplyPending.
 */
#include "FrameInstrument.h"

#include "ModbusException.h"

namespace velsim {

FrameInstrument::FrameInstrument(Instrument& instrument, Framing framing, FaultPlan* faults)
    : m_instrument(instrument), m_slave(instrument), m_framing(framing), m_faults(faults)
{
}

void FrameInstrument::SpoilChecksum(Bytes& frame) const
{
    switch (m_framing) {
    case Framing::Rtu:
        frame.back() ^= 0xFF;
        break;
    case Framing::Ascii: {
        // Keep the LRC two valid upper-case digits, only wrong.
        uint8_t& digit = frame[frame.size() - 3];
        digit = digit == '0' ? '1' : '0';
        break;
    }
    case Framing::Ip:
        // Modbus-IP carries no checksum; a wrong transaction id is its corrupted answer.
        frame[0] ^= 0xFF;
        break;
    }
}

FrameAnswer FrameInstrument::Transact(const Bytes& requestFrame)
{
    FrameAnswer answer;
    Adu request;
    DecodeStatus status = DecodeFrame(m_framing, requestFrame, request);
    if (status != DecodeStatus::Ok) {
        if (status == DecodeStatus::BadChecksum) {
            m_instrument.CountBad();
        }
        return answer;
    }
    bool broadcast = request.unit == 0;
    bool direct = m_framing == Framing::Ip && request.unit == 0xFF;
    if (!broadcast && !direct && request.unit != m_instrument.Address()) {
        return answer;
    }
    uint8_t function = request.pdu.empty() ? 0 : request.pdu[0];
    // Asked only after the address check, so damaged frames and those for other units do not
    // advance the transaction count.
    FaultSet faults = m_faults ? m_faults->Next(function) : FaultSet();
    if (faults.bootCode && !m_instrument.InBootCode()) {
        m_instrument.EnterBootCode();
    }
    // A silenced request never reaches the slave: it changes nothing in the instrument.
    if (faults.silence) {
        return answer;
    }
    Adu reply;
    reply.unit = request.unit;
    reply.transactionId = request.transactionId;
    // Busy and forced exceptions replace the slave's work too; busy wins if both are set.
    if (faults.busy) {
        reply.pdu = ModbusSlave::ExceptionPdu(function, kBusy);
    } else if (faults.exception) {
        reply.pdu = ModbusSlave::ExceptionPdu(function, faults.exception);
    } else {
        reply.pdu = m_slave.Respond(request.pdu, m_framing);
    }
    // A broadcast is carried out but leaves answer.bytes empty.
    if (!broadcast) {
        answer.bytes = EncodeFrame(m_framing, reply);
        if (faults.badCrc) {
            SpoilChecksum(answer.bytes);
        }
        answer.delayMs = faults.delayMs;
        answer.dropAfter = faults.dropAfter;
    }
    // Comes after the reply is built, so a new address or a switch of code holds from the next
    // request on.
    m_instrument.ApplyPending();
    return answer;
}

} // namespace velsim
