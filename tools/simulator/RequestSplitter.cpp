/*
 * Cuts received bytes into whole request frames, with one splitter class per framing. Feed
 * collects bytes in a partial buffer and moves each completed frame to a queue, which Next empties
 * in arrival order. RTU takes the length from the function code and checks the CRC, ASCII waits
 * for a line feed after a colon, and Modbus-IP reads a length field. Only the RTU splitter acts on
 * OnSilence, so its caller has to report gaps on the line.
 */
#include "RequestSplitter.h"

#include <cstdint>

namespace velsim {

size_t RtuRequestLength(const uint8_t* d, size_t n)
{
    // The function code is the second byte, after the slave address.
    if (n < 2) {
        return 0;
    }
    switch (d[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return 8;
    case 15:
    case 16:
        // Byte 6 counts the data bytes; 7 bytes before them and 2 of CRC make 9, so a write of two
        // registers (count 4) is 13 bytes long.
        return n < 7 ? 0 : 9 + static_cast<size_t>(d[6]);
    case 17:
        return 4;
    case 22:
    case 100:
        return 10;
    case 101:
        return n < 8 ? 0 : 10 + static_cast<size_t>(GetU16(d + 6));
    case 102:
        return 24;
    case 103:
        return 6;
    default:
        return SIZE_MAX;
    }
}

namespace {

class RtuSplitter : public RequestSplitter
{
public:
    void Feed(const uint8_t* data, size_t size) override
    {
        m_buf.insert(m_buf.end(), data, data + size);
        Cut();
    }
    bool Next(Bytes& frame) override
    {
        if (m_ready.empty()) {
            return false;
        }
        frame = std::move(m_ready.front());
        m_ready.pop_front();
        return true;
    }
    void OnSilence() override
    {
        // An unknown function has no length rule: the gap ends it, and the instrument
        // answers "illegal function" when its CRC holds.
        if (m_buf.size() >= 4 && RtuRequestLength(m_buf.data(), m_buf.size()) == SIZE_MAX) {
            // The CRC covers all but the last two bytes, which carry it low byte first.
            uint16_t crc = Crc16(m_buf.data(), m_buf.size() - 2);
            if (m_buf[m_buf.size() - 2] == (crc & 0xFF) && m_buf.back() == (crc >> 8)) {
                m_ready.push_back(m_buf);
            }
        }
        m_buf.clear();
    }
    bool HasPartial() const override { return !m_buf.empty(); }

private:
    // Loops because one Feed can bring several requests: 20 bytes of function 3 give two frames of
    // 8 and leave 4 as the partial. An unknown function at the front holds back whatever follows
    // it until OnSilence.
    void Cut()
    {
        while (m_buf.size() >= 2) {
            size_t need = RtuRequestLength(m_buf.data(), m_buf.size());
            if (need == 0 || need == SIZE_MAX || m_buf.size() < need) {
                return;
            }
            // Known lengths are at least 4, so need - 2 cannot wrap below zero.
            uint16_t crc = Crc16(m_buf.data(), need - 2);
            if (m_buf[need - 2] == (crc & 0xFF) && m_buf[need - 1] == (crc >> 8)) {
                m_ready.emplace_back(m_buf.begin(), m_buf.begin() + static_cast<long>(need));
                m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<long>(need));
            } else {
                // A frame with a broken CRC is dropped whole, as a real slave ignores it,
                // so that its tail is not mistaken for a new request.
                m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<long>(need));
            }
        }
    }

    Bytes m_buf;
    std::deque<Bytes> m_ready;
};

class AsciiSplitter : public RequestSplitter
{
public:
    void Feed(const uint8_t* data, size_t size) override
    {
        for (size_t i = 0; i < size; ++i) {
            uint8_t c = data[i];
            if (c == ':') {
                // A colon restarts the frame even in the middle of one; what was collected before
                // is dropped.
                m_buf.assign(1, c);
                m_inFrame = true;
                continue;
            }
            if (!m_inFrame) {
                continue;
            }
            m_buf.push_back(c);
            if (c == '\n') {
                m_ready.push_back(m_buf);
                m_buf.clear();
                m_inFrame = false;
            } else if (m_buf.size() > 600) {
                // Bounds the buffer when no line feed comes; the bytes after it are ignored up to
                // the next colon.
                m_buf.clear();
                m_inFrame = false;
            }
        }
    }
    bool Next(Bytes& frame) override
    {
        if (m_ready.empty()) {
            return false;
        }
        frame = std::move(m_ready.front());
        m_ready.pop_front();
        return true;
    }
    // ASCII allows a second between characters; a partial frame waits for its end mark.
    void OnSilence() override {}
    bool HasPartial() const override { return m_inFrame; }

private:
    Bytes m_buf;
    bool m_inFrame = false;
    std::deque<Bytes> m_ready;
};

class MbapSplitter : public RequestSplitter
{
public:
    void Feed(const uint8_t* data, size_t size) override
    {
        m_buf.insert(m_buf.end(), data, data + size);
        while (m_buf.size() >= 6) {
            // Bytes 4 and 5 count what follows the first 6 bytes, so a length of 6 makes a frame
            // of 12.
            size_t need = 6 + static_cast<size_t>(GetU16(&m_buf[4]));
            if (m_buf.size() < need) {
                return;
            }
            m_ready.emplace_back(m_buf.begin(), m_buf.begin() + static_cast<long>(need));
            m_buf.erase(m_buf.begin(), m_buf.begin() + static_cast<long>(need));
        }
    }
    bool Next(Bytes& frame) override
    {
        if (m_ready.empty()) {
            return false;
        }
        frame = std::move(m_ready.front());
        m_ready.pop_front();
        return true;
    }
    void OnSilence() override {}
    bool HasPartial() const override { return !m_buf.empty(); }

private:
    Bytes m_buf;
    std::deque<Bytes> m_ready;
};

} // namespace

std::unique_ptr<RequestSplitter> RequestSplitter::Create(Framing f)
{
    switch (f) {
    case Framing::Ascii:
        return std::make_unique<AsciiSplitter>();
    case Framing::Ip:
        return std::make_unique<MbapSplitter>();
    case Framing::Rtu:
        break;
    }
    // Rtu breaks out of the switch to here, so that all paths return a splitter.
    return std::make_unique<RtuSplitter>();
}

} // namespace velsim
