#pragma once
// Writes answers to a non-blocking descriptor, optionally paced at a baud rate (one character
// time of 10 bits per byte), and waits for delays; both end early when the wake descriptor
// becomes readable (the server is stopping).

#include "Bytes.h"

#include <cstdint>

namespace velsim {

class LineWriter
{
public:
    explicit LineWriter(int wakeFd) : m_wakeFd(wakeFd) {}

    void SetBaud(uint32_t baud) { m_baud = baud; }
    uint32_t Baud() const { return m_baud; }

    // False when the server stops or the peer is gone.
    bool Write(int fd, const uint8_t* data, size_t size);
    bool Write(int fd, const Bytes& data) { return Write(fd, data.data(), data.size()); }
    // False when the server stops during the wait.
    bool Wait(uint64_t microseconds);

private:
    bool WaitWritable(int fd);

    int m_wakeFd;
    uint32_t m_baud = 0;
};

} // namespace velsim
