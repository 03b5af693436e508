#pragma once
// An FTP server from pyftpdlib (tests/peers/ftp_server.py, Debian python3-pyftpdlib) as a separate
// process on 127.0.0.1 and a port the system chose. The user "anonymous" logs in with the given
// password only and reads the given folder; a rate above 0 throttles downloads to that many bytes per
// second; a garbled listing makes every folder listing unreadable while downloads still work.

#include "peers/PythonServerProcess.h"

#include <filesystem>
#include <string>

class FtpServerPeer
{
public:
    // Starts the server and waits until it names its port; false with a reason.
    bool Start(const std::filesystem::path& root, const std::string& password, std::string& error,
               int bytesPerSecond = 0, bool garbledListing = false);
    void Stop() { m_process.Stop(); }

    int Port() const { return m_port; }
    // "127.0.0.1:port", as the update server setting names it.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    PythonServerProcess m_process;
    int m_port = 0;
};
