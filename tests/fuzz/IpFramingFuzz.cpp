// Feeds arbitrary bytes as what a TCP/IP peer sends and cuts it with the TCP/IP transport's reads:
// by count (RTU and Modbus-IP framing) or into ASCII messages. The first byte picks the framing.

#include "transport/CIPComm.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Connection
{
    int peer = -1;
    TWTools::CIPComm ip;

    Connection()
    {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            std::abort();
        }
        // The connect completes in the listen queue; the accept follows.
        if (ip.Open(CWideString(u"127.0.0.1"), ntohs(address.sin_port)) != 0) {
            std::abort();
        }
        peer = accept(listener, nullptr, nullptr);
        close(listener);
        if (peer < 0) {
            std::abort();
        }
    }
};

void SendAll(int fd, const uint8_t* bytes, size_t n)
{
    while (n > 0) {
        const ssize_t done = send(fd, bytes, n, MSG_NOSIGNAL);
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
    static Connection connection;
    if (size < 2 || size > 4097) {
        return 0;
    }
    const uint16_t framing = data[0] % 3;
    const uint8_t* payload = data + 1;
    const size_t n = size - 1;
    TWTools::CIPComm& ip = connection.ip;
    ip.SetFramingMode(framing);
    ip.PurgeInput();
    SendAll(connection.peer, payload, n);
    CByteBuffer out;
    if (framing != TWTools::kIPFramingAscii) {
        // Every byte comes through, as it was sent.
        if (ip.Read(static_cast<uint32_t>(n), out, 5000, nullptr) != 0 || out.GetLength() != n ||
            std::memcmp(out.GetData(), payload, n) != 0) {
            std::abort();
        }
        return 0;
    }
    // Each ASCII message is ":" ... CR LF, of 7-bit characters (bytes with the top bit come as two hex
    // digits); they end when the line stays silent.
    while (ip.Read(1, out, 20, nullptr) == 0) {
        const uint32_t length = out.GetLength();
        const uint8_t* bytes = out.GetData();
        if (length < 3 || bytes[0] != ':' || bytes[length - 2] != '\r' || bytes[length - 1] != '\n') {
            std::abort();
        }
        for (uint32_t i = 0; i < length; ++i) {
            if (bytes[i] & 0x80) {
                std::abort();
            }
        }
    }
    ip.PurgeInput();
    return 0;
}
