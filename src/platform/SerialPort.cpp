/*
 * Drives a serial line through a Linux tty descriptor, or passes the calls to a device object
 * registered in memory under the same path. Open picks one of the two, and the other methods test
 * m_device first and m_fd second; errors come back as errno values. The descriptor is
 * non-blocking, so Read and Write do their waiting in poll, bounded by a deadline and cut short by
 * an optional wake descriptor. Open leaves the tty's settings as it finds them, so SetLine has to
 * follow before the line carries raw bytes at a chosen speed.
 */
#include "platform/SerialPort.h"

#include <asm/termbits.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, for poll; -1 without a deadline.
int Remaining(bool limited, Clock::time_point deadline)
{
    if (!limited) {
        return -1;
    }
    // The cast drops fractions: 0.7 ms left gives 0, which counts as expired. A deadline already
    // past gives 0 too, because poll would take a negative number as no limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True once the wake descriptor (-1: none) has been signalled.
bool IsWoken(int wakeFd)
{
    pollfd wake{wakeFd, POLLIN, 0};
    // The zero timeout makes this a look, not a wait. Nothing is read from the descriptor, so it
    // stays signalled for later calls.
    return wakeFd >= 0 && ::poll(&wake, 1, 0) > 0;
}

// Sizes other than 5, 6 and 7 become eight data bits.
tcflag_t SizeFlag(uint8_t dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

struct DevicesInMemory
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<ISerialDevice>> byPath;
};

// Built on first use, so a device can be registered even while other files' statics are
// initialised.
DevicesInMemory& InMemory()
{
    static DevicesInMemory devices;
    return devices;
}

// The pointer is copied under the lock, so the device stays alive for its holder even if it is
// unregistered afterwards.
std::shared_ptr<ISerialDevice> DeviceInMemory(const std::string& path)
{
    DevicesInMemory& devices = InMemory();
    std::lock_guard guard(devices.lock);
    const auto found = devices.byPath.find(path);
    return found == devices.byPath.end() ? nullptr : found->second;
}

} // namespace

// A null device removes the entry, and a new one replaces it. A port that is already open keeps
// the device it took in Open.
void SetSerialDeviceInMemory(const std::string& path, std::shared_ptr<ISerialDevice> device)
{
    DevicesInMemory& devices = InMemory();
    std::lock_guard guard(devices.lock);
    if (device) {
        devices.byPath[path] = std::move(device);
    } else {
        devices.byPath.erase(path);
    }
}

bool HasSerialDeviceInMemory(const std::string& path)
{
    return DeviceInMemory(path) != nullptr;
}

SerialPort::~SerialPort()
{
    Close();
}

int SerialPort::Open(const std::string& path)
{
    if (IsOpen()) {
        return EBUSY;
    }
    // A registered path wins over the file system, so no such tty has to exist.
    if (std::shared_ptr<ISerialDevice> device = DeviceInMemory(path)) {
        m_device = std::move(device);
        m_deviceLine = SerialLineSettings{};
        m_path = path;
        return 0;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and makes later reads and writes return
    // instead of blocking. O_NOCTTY keeps the line from becoming the process's controlling
    // terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    termios2 tio{};
    // Fetching the settings doubles as the test that the path is a terminal.
    if (::ioctl(fd, TCGETS2, &tio) != 0) {
        // The code is saved first because close may overwrite errno.
        const int error = errno == EINVAL ? ENOTTY : errno;
        ::close(fd);
        return error;
    }
    // flock keeps out other openers even when they may ignore TIOCEXCL (root does).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return error;
    }
    ::ioctl(fd, TIOCEXCL);
    m_fd = fd;
    m_path = path;
    return 0;
}

int SerialPort::Close()
{
    if (m_device) {
        m_device.reset();
        m_path.clear();
        return 0;
    }
    if (m_fd < 0) {
        return 0;
    }
    ::ioctl(m_fd, TIOCNXCL);
    // Linux has released the descriptor even when close reports EINTR, so it is not closed again
    // and EINTR counts as success. A retry could close a descriptor another thread has just been
    // given.
    const int result = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    m_path.clear();
    return result == EINTR ? 0 : result;
}

int SerialPort::SetLine(const SerialLineSettings& settings)
{
    if (m_device) {
        // The settings are only remembered for GetLine; the device is not told.
        m_deviceLine = settings;
        return 0;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    // Starts from the current settings so that fields not assigned below, such as the other
    // control characters, keep their values.
    termios2 tio{};
    if (::ioctl(m_fd, TCGETS2, &tio) != 0) {
        return errno;
    }
    // Raw bytes: no echo, no line editing, no translation, no software flow control.
    tio.c_iflag = settings.parity != SerialParity::None ? INPCK : 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    // CLOCAL ignores the carrier, and HUPCL drops the modem lines on the last close. The plain
    // assignment clears old parity, stop-bit and flow-control flags, so only those added below
    // apply.
    tio.c_cflag = CREAD | CLOCAL | HUPCL | SizeFlag(settings.dataBits);
    if (settings.parity != SerialParity::None) {
        tio.c_cflag |= PARENB;
        if (settings.parity == SerialParity::Odd) {
            tio.c_cflag |= PARODD;
        }
    }
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    if (settings.hardwareFlowControl) {
        tio.c_cflag |= CRTSCTS;
    }
    // BOTHER takes the speed as a plain number from the two fields below, so 250000 needs no B
    // constant. The shifted copy does the same for input.
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = settings.baudRate;
    tio.c_ospeed = settings.baudRate;
    // With both at zero, read returns at once with what has arrived, which leaves the waiting to
    // poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    return ::ioctl(m_fd, TCSETS2, &tio) == 0 ? 0 : errno;
}

int SerialPort::GetLine(SerialLineSettings& settings) const
{
    if (m_device) {
        settings = m_deviceLine;
        return 0;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    termios2 tio{};
    if (::ioctl(m_fd, TCGETS2, &tio) != 0) {
        return errno;
    }
    settings.baudRate = tio.c_ospeed;
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
        break;
    }
    if (!(tio.c_cflag & PARENB)) {
        settings.parity = SerialParity::None;
    } else {
        settings.parity = (tio.c_cflag & PARODD) ? SerialParity::Odd : SerialParity::Even;
    }
    settings.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    settings.hardwareFlowControl = (tio.c_cflag & CRTSCTS) != 0;
    return 0;
}

int SerialPort::SetModemLine(SerialModemLine line, bool on)
{
    if (m_device) {
        return ENOTTY;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    // The ioctl changes only the bits in this mask, so the other line keeps its state.
    int bits = line == SerialModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    return ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : errno;
}

int SerialPort::GetCarrier(bool& present) const
{
    if (m_device) {
        return ENOTTY;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    int bits = 0;
    if (::ioctl(m_fd, TIOCMGET, &bits) != 0) {
        return errno;
    }
    present = (bits & TIOCM_CAR) != 0;
    return 0;
}

// On a tty this returns with the first bytes that arrive, without waiting for all n. A result of 0
// with read at 0 means that time ran out or n was 0.
int SerialPort::Read(uint8_t* bytes, size_t n, int timeoutMs, size_t& read, int wakeFd)
{
    read = 0;
    if (m_device) {
        // The device is not given wakeFd, so a wake is noticed only before its Read starts.
        if (IsWoken(wakeFd)) {
            return ECANCELED;
        }
        return n == 0 ? 0 : m_device->Read(bytes, n, timeoutMs, read);
    }
    if (m_fd < 0) {
        return EBADF;
    }
    if (n == 0) {
        return 0;
    }
    const bool limited = timeoutMs >= 0;
    // The deadline is fixed once: with 100 ms and a signal after 40, the next poll gets at most
    // 60.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    for (;;) {
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, Remaining(limited, deadline));
        const pollfd& p = fds[0];
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (ready == 0) {
            return 0;
        }
        // The wake is tested before the port, so input that is ready at the same moment stays
        // queued for the next Read.
        if (wakeFd >= 0 && fds[1].revents) {
            return ECANCELED;
        }
        if (p.revents & POLLNVAL) {
            return EBADF;
        }
        // Reading comes before the hang-up test, so bytes still buffered when the other end goes
        // are delivered first.
        const ssize_t got = ::read(m_fd, bytes, n);
        if (got > 0) {
            read = static_cast<size_t>(got);
            return 0;
        }
        if (got < 0 && errno != EAGAIN && errno != EINTR) {
            return errno;
        }
        // Readable but nothing came: the other end is gone.
        if (p.revents & (POLLHUP | POLLERR)) {
            return EIO;
        }
        if (limited && Remaining(true, deadline) == 0) {
            return 0;
        }
    }
}

// After an error, written still tells how many bytes the driver accepted, so a caller can go on
// from there.
int SerialPort::Write(const uint8_t* bytes, size_t n, int timeoutMs, size_t& written, int wakeFd)
{
    written = 0;
    if (m_device) {
        if (IsWoken(wakeFd)) {
            return ECANCELED;
        }
        const int error = n == 0 ? 0 : m_device->Write(bytes, n);
        written = error == 0 ? n : 0;
        return error;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    const bool limited = timeoutMs >= 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    while (written < n) {
        // A wake that came before these bytes went out leaves them unsent: the one who woke us may
        // want the line at once.
        if (IsWoken(wakeFd)) {
            return ECANCELED;
        }
        // Writing comes before waiting, so a zero timeout still sends what fits: if the driver
        // takes 6 of 10 bytes and then no more, the result is ETIMEDOUT with written at 6.
        const ssize_t put = ::write(m_fd, bytes + written, n - written);
        if (put > 0) {
            written += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno != EAGAIN) {
            return errno;
        }
        const int left = Remaining(limited, deadline);
        if (left == 0) {
            return ETIMEDOUT;
        }
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::poll(fds, wakeFd >= 0 ? 2 : 1, left);
        const pollfd& p = fds[0];
        if (ready < 0 && errno != EINTR) {
            return errno;
        }
        if (ready > 0 && wakeFd >= 0 && fds[1].revents) {
            return ECANCELED;
        }
        // When POLLOUT is set as well, the loop tries write again and lets it report the exact
        // error.
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            return EIO;
        }
    }
    return 0;
}

int SerialPort::FlushInput()
{
    if (m_device) {
        m_device->FlushInput();
        return 0;
    }
    return m_fd < 0 ? EBADF : (::ioctl(m_fd, TCFLSH, TCIFLUSH) == 0 ? 0 : errno);
}

int SerialPort::FlushOutput()
{
    // A line in memory takes what is written at once: there is never output to discard.
    if (m_device) {
        return 0;
    }
    return m_fd < 0 ? EBADF : (::ioctl(m_fd, TCFLSH, TCOFLUSH) == 0 ? 0 : errno);
}

int SerialPort::FlushBoth()
{
    if (m_device) {
        // Only input can be pending on a device in memory.
        return FlushInput();
    }
    return m_fd < 0 ? EBADF : (::ioctl(m_fd, TCFLSH, TCIOFLUSH) == 0 ? 0 : errno);
}

int SerialPort::GetErrorCounts(SerialErrorCounts& counts) const
{
    if (m_device) {
        return ENOTTY;
    }
    if (m_fd < 0) {
        return EBADF;
    }
    // These are the driver's running totals, so new errors show as the difference between two
    // calls.
    serial_icounter_struct icount{};
    if (::ioctl(m_fd, TIOCGICOUNT, &icount) != 0) {
        return errno;
    }
    counts.frame = static_cast<uint32_t>(icount.frame);
    counts.overrun = static_cast<uint32_t>(icount.overrun);
    counts.parity = static_cast<uint32_t>(icount.parity);
    counts.breaks = static_cast<uint32_t>(icount.brk);
    counts.bufferOverrun = static_cast<uint32_t>(icount.buf_overrun);
    return 0;
}

} // namespace platform
