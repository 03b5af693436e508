#pragma once
// A listening TCP socket on 127.0.0.1; port 0 takes a free port, Port() tells which.

#include <cstdint>
#include <string>

namespace velsim {

class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    bool Listen(uint16_t port, std::string& error);
    // A new connection (non-blocking) or -1.
    int Accept();
    void Close();

    int Fd() const { return m_fd; }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace velsim
