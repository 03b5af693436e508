#pragma once
// A Modbus/TCP server from pymodbus (tests/peers/pymodbus_tcp_server.py, Debian python3-pymodbus) as
// a separate process on 127.0.0.1. Holding register 40001 + n holds 0x1000 + n and input register
// 30001 + n holds 0x2000 + n (n = 0 .. 1999); registers beyond are answered with exception 2, and
// holding registers from kFailingHoldingRegister on with exception 4 (the server's store fails).

#include "peers/PythonServerProcess.h"

#include <cstdint>
#include <string>

class PymodbusTcpPeer
{
public:
    static constexpr uint16_t kFailingHoldingRegister = 41901;

    // Starts the server for the unit and waits until it listens; false with a reason.
    bool Start(int unit, std::string& error);
    void Stop() { m_process.Stop(); }

    uint16_t Port() const { return m_port; }

private:
    PythonServerProcess m_process;
    uint16_t m_port = 0;
};
