#pragma once
// A pseudo-terminal pair as a serial line for tests: the code under test opens SlavePath() like a
// serial device; the test plays the peer on the master side. The slave side is raw from the start
// and stays open here, so the master never sees a hang-up between two opens of the slave.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return m_slavePath; }
    int MasterFd() const { return m_master; }

    void Write(const std::string& bytes);
    void Write(const std::vector<uint8_t>& bytes);
    // Reads exactly n bytes, or what came before timeoutMs passed without a byte.
    std::vector<uint8_t> Read(size_t n, int timeoutMs = 5000);
    // Reads up to and including the first byte equal to end, within timeoutMs.
    std::string ReadUntil(char end, int timeoutMs = 5000);
    // Hangs the line up for the slave side: closes the master and the slave held here.
    void HangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
};
