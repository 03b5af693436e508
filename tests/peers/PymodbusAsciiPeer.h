#pragma once
// A Modbus ASCII server from pymodbus (tests/peers/pymodbus_ascii_server.py, Debian python3-pymodbus)
// as a separate process on a serial line. pymodbus opens a pseudo-terminal of its own; a relay thread
// joins it to a second one whose slave the client opens (SlavePath()), so both sides see a tty.
// Holding register 40001 + n holds 0x1000 + n, input register 30001 + n holds 0x2000 + n.

#include "peers/PythonServerProcess.h"

#include <atomic>
#include <string>
#include <thread>

class PymodbusAsciiPeer
{
public:
    PymodbusAsciiPeer() = default;
    ~PymodbusAsciiPeer();
    PymodbusAsciiPeer(const PymodbusAsciiPeer&) = delete;
    PymodbusAsciiPeer& operator=(const PymodbusAsciiPeer&) = delete;

    // Starts the server for the unit and waits until it reports ready; false with a reason.
    bool Start(int unit, std::string& error);
    void Stop();

    const std::string& SlavePath() const { return m_clientPath; }

private:
    void Relay();

    int m_serverMaster = -1;
    int m_serverSlave = -1;
    int m_clientMaster = -1;
    int m_clientSlave = -1;
    int m_stop = -1;
    std::string m_serverPath;
    std::string m_clientPath;
    PythonServerProcess m_server;
    std::thread m_relay;
};
