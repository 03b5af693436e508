/*
 * Translates between port numbers and device paths and lists the ports present. Numbers below 301
 * are computed from the fixed ranges; higher ones index the extra paths, a list guarded by a mutex
 * and copied out on each call. Enumeration matches sysfs names against the same ranges, then adds
 * the extra paths that exist.
 */
#include "platform/SerialPortTable.h"

#include "platform/SerialPort.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace platform {

namespace {

std::mutex g_extraLock;
// No value means the environment has not been read yet; an empty list that was set counts as a
// value and keeps the environment out.
std::optional<std::vector<std::string>> g_extraPaths;

std::vector<std::string> PathsFromEnvironment()
{
    std::vector<std::string> paths;
    const char* value = std::getenv("VELMORA_EXTRA_SERIAL_PORTS");
    if (!value) {
        return paths;
    }
    std::string text(value);
    size_t start = 0;
    while (start <= text.size()) {
        // Without a further colon, find gives npos, which min turns into the text's end; start
        // then passes the end and the loop stops. Empty pieces are skipped: "a::b" yields "a" and
        // "b".
        const size_t end = std::min(text.find(':', start), text.size());
        if (end > start) {
            paths.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return paths;
}

// The index of a name like "ttyUSB3" after the prefix "ttyUSB"; -1 when it is not one.
int NameIndex(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return -1;
    }
    int index = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // The limit is tested before the multiplication, so index never exceeds 1000009 and int
        // can't overflow.
        if (name[i] < '0' || name[i] > '9' || index > 100000) {
            return -1;
        }
        index = index * 10 + (name[i] - '0');
    }
    return index;
}

// An 8250-family port without a UART behind it still has a driver; its "type" reads 0 (unknown).
bool HasUart(const std::filesystem::path& entry)
{
    std::ifstream in(entry / "type");
    int type = -1;
    if (!(in >> type)) {
        // Without a readable number in "type" the port is kept; only an explicit 0 rules it out.
        return true;
    }
    return type != 0;
}

bool IsCharacterDevice(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

std::string SerialPortPath(uint16_t port)
{
    for (const SerialPortRange& range : kSerialPortRanges) {
        if (port >= range.firstPort && port < range.firstPort + range.count) {
            // Port 103 falls in the range starting at 101, so it becomes /dev/ttyUSB2.
            return range.devicePrefix + std::to_string(port - range.firstPort);
        }
    }
    if (port >= kFirstExtraSerialPort) {
        const std::vector<std::string> extra = GetExtraSerialPortPaths();
        // Port 302 gives index 1, the second extra path. Reordering the list therefore changes
        // what a stored number means.
        const size_t index = port - kFirstExtraSerialPort;
        if (index < extra.size()) {
            return extra[index];
        }
    }
    return std::string();
}

uint16_t SerialPortNumber(const std::string& path)
{
    for (const SerialPortRange& range : kSerialPortRanges) {
        const std::string prefix(range.devicePrefix);
        const int index = NameIndex(path, prefix);
        if (index >= 0 && index < range.count) {
            return static_cast<uint16_t>(range.firstPort + index);
        }
    }
    const std::vector<std::string> extra = GetExtraSerialPortPaths();
    // The bound keeps the number within uint16_t; without it the cast would wrap round to a low
    // port number.
    for (size_t i = 0; i < extra.size() && kFirstExtraSerialPort + i <= 0xFFFF; ++i) {
        if (extra[i] == path) {
            return static_cast<uint16_t>(kFirstExtraSerialPort + i);
        }
    }
    return 0;
}

void SetExtraSerialPortPaths(std::vector<std::string> paths)
{
    std::lock_guard lock(g_extraLock);
    g_extraPaths = std::move(paths);
}

std::vector<std::string> GetExtraSerialPortPaths()
{
    std::lock_guard lock(g_extraLock);
    if (!g_extraPaths) {
        g_extraPaths = PathsFromEnvironment();
    }
    return *g_extraPaths;
}

std::vector<uint16_t> EnumerateSerialPorts(const std::filesystem::path& sysClassTty)
{
    std::vector<uint16_t> ports;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty iteration instead of an
    // exception, and the extra paths are still listed.
    for (const auto& entry : std::filesystem::directory_iterator(sysClassTty, error)) {
        const std::string name = entry.path().filename().string();
        for (const SerialPortRange& range : kSerialPortRanges) {
            const std::string prefix = std::filesystem::path(range.devicePrefix).filename().string();
            const int index = NameIndex(name, prefix);
            if (index < 0 || index >= range.count) {
                continue;
            }
            // Virtual terminals and consoles have no device; real ports have a driver bound to it.
            std::error_code ignored;
            if (!std::filesystem::exists(entry.path() / "device" / "driver", ignored)) {
                continue;
            }
            // The UART test applies to ttyS alone; USB and ACM entries need only the bound driver.
            if (prefix == "ttyS" && !HasUart(entry.path())) {
                continue;
            }
            ports.push_back(static_cast<uint16_t>(range.firstPort + index));
        }
    }
    const std::vector<std::string> extra = GetExtraSerialPortPaths();
    for (size_t i = 0; i < extra.size() && kFirstExtraSerialPort + i <= 0xFFFF; ++i) {
        if (IsCharacterDevice(extra[i]) || HasSerialDeviceInMemory(extra[i])) {
            ports.push_back(static_cast<uint16_t>(kFirstExtraSerialPort + i));
        }
    }
    // Directory order is unspecified, and unique removes only neighbouring duplicates, so the sort
    // has to come first.
    std::sort(ports.begin(), ports.end());
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

} // namespace platform
