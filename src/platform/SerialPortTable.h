#pragma once
// Serial port numbers ("COM n" to the user and in stored connections) and the device paths behind them.
// The mapping is one fixed table, so a number keeps meaning the same device path:
//
//     COM 1   .. COM 100   /dev/ttyS0   .. /dev/ttyS99     on-board and PCI UARTs
//     COM 101 .. COM 200   /dev/ttyUSB0 .. /dev/ttyUSB99   USB serial adapters and cables
//     COM 201 .. COM 300   /dev/ttyACM0 .. /dev/ttyACM99   USB CDC-ACM devices and modems
//     COM 301 ..           the extra paths, in the order given (a pseudo-terminal of the simulator, a
//                          /dev/serial/by-id link that survives re-plugging, /dev/rfcomm0, ...)
//
// The extra paths come from SetExtraSerialPortPaths; until that is called they are taken from the
// environment variable VELMORA_EXTRA_SERIAL_PORTS (paths separated by ":").

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct SerialPortRange
{
    uint16_t firstPort;
    uint16_t count;
    const char* devicePrefix;
};

inline constexpr SerialPortRange kSerialPortRanges[] = {
    {1, 100, "/dev/ttyS"},
    {101, 100, "/dev/ttyUSB"},
    {201, 100, "/dev/ttyACM"},
};
inline constexpr uint16_t kFirstExtraSerialPort = 301;

// The device path of port n; empty when the table has none.
std::string SerialPortPath(uint16_t port);
// The port number of a device path (compared as given); 0 when the table has none.
uint16_t SerialPortNumber(const std::string& path);

// Replaces the extra paths (process-wide; safe from any thread).
void SetExtraSerialPortPaths(std::vector<std::string> paths);
std::vector<std::string> GetExtraSerialPortPaths();

// The port numbers of the serial devices present, ascending and without duplicates: real devices of
// the kernel's tty class (ttyS with a driver and a UART, ttyUSB, ttyACM) and the extra paths that name
// a character device. sysClassTty is the sysfs folder to look at (tests pass a folder of their own).
std::vector<uint16_t> EnumerateSerialPorts(const std::filesystem::path& sysClassTty = "/sys/class/tty");

} // namespace platform
