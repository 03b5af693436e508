#pragma once
// A pseudo-terminal pair: the instrument holds the master side, a client opens the slave path
// as if it were a serial port. The slave is kept open here too so that the master never reads
// end-of-file while no client is connected.

#include <string>

namespace velsim {

class Pty
{
public:
    Pty() = default;
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Opens a pair in raw mode; false with the reason.
    bool Open(std::string& error);
    void Close();

    int MasterFd() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};

} // namespace velsim
