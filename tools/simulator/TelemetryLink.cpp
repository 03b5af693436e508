/*
 * Answers write requests sent to the link itself and keeps the login state they change. Respond
 * unpacks the two write functions into a register number and data, and Write records them,
 * compares a login with the block prepared by Enable, or refuses by throwing. Respond turns each
 * ModbusException into an exception answer.
 */
#include "TelemetryLink.h"

#include "ModbusException.h"
#include "ModbusSlave.h"

namespace velsim {

namespace {

constexpr uint16_t kPasswordRegister = 42072;
constexpr uint16_t kPasswordRegisters = 10;
constexpr uint16_t kCommandRegister = 42002;
constexpr uint16_t kLogoutCommand = 4;
// Added to the zero-based address of a PDU: address 2071 becomes register 42072.
constexpr uint16_t kHoldingBase = 40001;

uint16_t Word(const Bytes& b, size_t at)
{
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

} // namespace

void TelemetryLink::Enable(const std::string& password)
{
    m_enabled = true;
    m_loggedIn = false;
    // One register per character, high byte zero: "AB" becomes 00 41 00 42 and then sixteen zero
    // bytes, which a login has to send too.
    m_passwordBlock.assign(kPasswordRegisters * 2, 0);
    for (size_t i = 0; i < password.size() && i < kPasswordRegisters; ++i) {
        m_passwordBlock[2 * i + 1] = static_cast<uint8_t>(password[i]);
    }
}

Bytes TelemetryLink::Respond(const Bytes& pdu)
{
    uint8_t function = pdu.empty() ? 0 : pdu[0];
    try {
        if (function == 6 && pdu.size() == 5) {
            uint16_t reg = static_cast<uint16_t>(Word(pdu, 1) + kHoldingBase);
            return Write(function, reg, Bytes(pdu.begin() + 3, pdu.end()));
        }
        // The size is tested before pdu[5] is read. A login has 6 + 20 = 26 bytes.
        if (function == 16 && pdu.size() >= 6 && pdu.size() == 6u + pdu[5]) {
            uint16_t reg = static_cast<uint16_t>(Word(pdu, 1) + kHoldingBase);
            Write(function, reg, Bytes(pdu.begin() + 6, pdu.end()));
            return Bytes(pdu.begin(), pdu.begin() + 5);
        }
        // Other functions and malformed writes are recorded too, with register 0 and no data.
        m_requests.push_back({function, 0, {}});
        throw ModbusException{kIllegalFunction};
    } catch (const ModbusException& e) {
        return ModbusSlave::ExceptionPdu(function, e.code);
    }
}

Bytes TelemetryLink::Write(uint8_t function, uint16_t registerNumber, const Bytes& data)
{
    // Recorded before the checks, so refused writes appear in the list as well.
    m_requests.push_back({function, registerNumber, data});
    if (registerNumber == kPasswordRegister && data.size() == kPasswordRegisters * 2u) {
        m_loggedIn = data == m_passwordBlock;
        if (!m_loggedIn) {
            throw ModbusException{kIllegalValue};
        }
    } else if (registerNumber == kCommandRegister && data.size() == 2 && Word(data, 0) == kLogoutCommand) {
        m_loggedIn = false;
    } else {
        throw ModbusException{kIllegalAddress};
    }
    // This echo is the answer to function 6; for function 16 Respond drops it and returns the
    // first five request bytes.
    Bytes echo{function};
    ByteWriter w(echo);
    w.U16(static_cast<uint16_t>(registerNumber - kHoldingBase));
    echo.insert(echo.end(), data.begin(), data.end());
    return echo;
}

} // namespace velsim
