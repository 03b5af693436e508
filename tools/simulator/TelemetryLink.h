#pragma once
// The telemetry link in front of a remote instrument: it answers Modbus address 247, takes a login
// (ten UTF-16 characters, high byte first, to holding registers 42072..42081) and a logout (4 to
// 42002), and passes requests on to the instrument only while logged in. A wrong password gets
// exception 3 and leaves the link logged out. Every request to the link is recorded.

#include "Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velsim {

inline constexpr uint8_t kLinkAddress = 247;

struct LinkRequest
{
    uint8_t function = 0;
    uint16_t registerNumber = 0; // 1-based holding register (40001 ...)
    Bytes data;                  // the written register bytes
};

class TelemetryLink
{
public:
    // Switches the link on; the password is taken as ASCII characters (at most ten count).
    void Enable(const std::string& password);
    bool Enabled() const { return m_enabled; }
    bool LoggedIn() const { return m_loggedIn; }
    const std::vector<LinkRequest>& Requests() const { return m_requests; }

    // The answer PDU for a request PDU addressed to the link.
    Bytes Respond(const Bytes& pdu);

private:
    Bytes Write(uint8_t function, uint16_t registerNumber, const Bytes& data);

    bool m_enabled = false;
    bool m_loggedIn = false;
    Bytes m_passwordBlock;
    std::vector<LinkRequest> m_requests;
};

} // namespace velsim
