#pragma once
// One serial line (/dev/tty*) in raw mode through termios2, so any baud rate works (BOTHER).
// Every call returns 0 or an errno value; nothing blocks longer than the time-out it is given.
// The port is opened exclusively (TIOCEXCL and flock), like a COM port that allows no sharing.
// Pseudo-terminals have no modem lines: the modem-line calls then return ENOTTY or EINVAL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

enum class SerialParity : uint8_t
{
    None,
    Odd,
    Even
};

enum class SerialModemLine : uint8_t
{
    Dtr,
    Rts
};

struct SerialLineSettings
{
    uint32_t baudRate = 19200;
    uint8_t dataBits = 8; // 5..8
    SerialParity parity = SerialParity::Even;
    uint8_t stopBits = 1; // 1 or 2
    bool hardwareFlowControl = false;

    friend bool operator==(const SerialLineSettings&, const SerialLineSettings&) = default;
};

// Input errors the driver has counted since the port was opened (TIOCGICOUNT).
struct SerialErrorCounts
{
    uint32_t frame = 0;
    uint32_t overrun = 0;
    uint32_t parity = 0;
    uint32_t breaks = 0;
    uint32_t bufferOverrun = 0;
};

// A line in memory in place of a terminal device: put under a path of its own, it is opened as a port is
// (the test instrument's line in process). It has no modem lines and keeps no error counts.
class ISerialDevice
{
public:
    virtual ~ISerialDevice() = default;
    // As SerialPort::Read: what is there, up to n bytes, waiting at most timeoutMs (negative: no limit) for
    // the first byte; 0 bytes after a silent time-out.
    virtual int Read(uint8_t* bytes, size_t n, int timeoutMs, size_t& read) = 0;
    // Takes all n bytes at once.
    virtual int Write(const uint8_t* bytes, size_t n) = 0;
    // Discards what has arrived and not been read.
    virtual void FlushInput() = 0;
};

// Puts a device under a path (null: takes it away again); a port opened on that path reaches it. Any
// thread; a port that has the device open keeps it.
void SetSerialDeviceInMemory(const std::string& path, std::shared_ptr<ISerialDevice> device);
bool HasSerialDeviceInMemory(const std::string& path);

class SerialPort
{
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens a terminal device for reading and writing; ENOTTY for a path that is no terminal, EBUSY when
    // another process or object has it open.
    int Open(const std::string& path);
    // 0, or the errno of close(); the port is closed either way.
    int Close();
    bool IsOpen() const { return m_fd >= 0 || m_device; }
    // -1 for a line in memory.
    int Fd() const { return m_fd; }
    const std::string& Path() const { return m_path; }

    int SetLine(const SerialLineSettings& settings);
    int GetLine(SerialLineSettings& settings) const;

    int SetModemLine(SerialModemLine line, bool on);
    // The carrier-detect input (DCD).
    int GetCarrier(bool& present) const;

    // Reads what is there, up to n bytes, waiting at most timeoutMs (negative: no limit) for the first
    // byte. read is the number of bytes (0 after a silent time-out). EIO when the line hung up;
    // ECANCELED when wakeFd (if not -1) became readable first.
    int Read(uint8_t* bytes, size_t n, int timeoutMs, size_t& read, int wakeFd = -1);
    // Writes all n bytes unless timeoutMs (negative: no limit) passes first; written tells how many.
    // ETIMEDOUT when the time-out cut it short, ECANCELED when wakeFd became readable (one signalled before
    // the call sends nothing).
    int Write(const uint8_t* bytes, size_t n, int timeoutMs, size_t& written, int wakeFd = -1);

    int FlushInput();
    int FlushOutput();
    int FlushBoth();

    // ENOTTY or EINVAL on devices that keep no counts (pseudo-terminals, some USB adapters).
    int GetErrorCounts(SerialErrorCounts& counts) const;

private:
    int m_fd = -1;
    std::string m_path;
    std::shared_ptr<ISerialDevice> m_device;
    SerialLineSettings m_deviceLine; // what a line in memory was set to
};

} // namespace platform
