// Feeds arbitrary bytes as what arrives on a serial line (a pseudo-terminal) and cuts it with the serial
// transport's RTU or ASCII reads. The first byte picks the mode, the second the count asked for.

#include "platform/SerialPortTable.h"
#include "transport/CSerialComm.h"
#include "transport/SerialTimingSetting.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Line
{
    int master = -1;
    int slave = -1;
    TWTools::CSerialComm serial;

    Line()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
            std::abort();
        }
        // A short silence ends an RTU frame, so that each input costs little time.
        TWTools::SetRtuInterCharacterTimeoutSource([] { return std::optional<uint32_t>(5); });
        platform::SetExtraSerialPortPaths({name});
        if (serial.Open(platform::kFirstExtraSerialPort) != 0) {
            std::abort();
        }
    }
};

void WriteAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t done = write(fd, bytes, n);
        if (done <= 0) {
            std::abort();
        }
        bytes += done;
        n -= static_cast<size_t>(done);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Line line;
    if (size < 2 || size > 1026) {
        return 0;
    }
    const bool ascii = data[0] & 1;
    const uint32_t count = 1u + data[1];
    const uint8_t* payload = data + 2;
    const size_t n = size - 2;
    if (ascii) {
        line.serial.SetModeASCII('\n');
    } else {
        line.serial.SetModeRTU();
    }
    line.serial.PurgeInput();
    WriteAll(line.master, payload, n);
    CByteBuffer out;
    const uint32_t result = line.serial.Read(count, out, ascii ? 30 : 200, nullptr);
    // What a read hands on is the start of what came, in order, and an ASCII read stops at its end byte.
    if (out.GetLength() > n || (n > 0 && out.GetLength() > 0 && std::memcmp(out.GetData(), payload, out.GetLength()) != 0)) {
        std::abort();
    }
    if (!ascii && out.GetLength() > count) {
        std::abort();
    }
    if (ascii && result == 0) {
        const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(payload, '\n', n));
        if (!lf || out.GetLength() != static_cast<uint32_t>(lf - payload + 1)) {
            std::abort();
        }
    }
    line.serial.PurgeInput();
    return 0;
}
