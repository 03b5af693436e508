/*
 * Starts the Python server process for one unit and takes the TCP port from its ready line.
 */
#include "peers/PymodbusTcpPeer.h"

#include <cstdlib>

bool PymodbusTcpPeer::Start(int unit, std::string& error)
{
    std::string ready;
    if (!m_process.Start(VELMORA_PYMODBUS_TCP_SERVER, {std::to_string(unit)}, ready, error)) {
        return false;
    }
    // "READY <port>"
    const unsigned long port = std::strtoul(ready.c_str() + 5, nullptr, 10);
    // strtoul gives 0 without digits, so a bare "READY" fails here.
    if (port == 0 || port > 65535) {
        error = "the pymodbus server named no port: " + ready;
        return false;
    }
    m_port = static_cast<uint16_t>(port);
    return true;
}
