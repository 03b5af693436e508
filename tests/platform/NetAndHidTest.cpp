/*
 * Runs a TCP socket and a HID device opener against the real system, with a loopback server in the
 * test process as the peer. Each socket test resolves an address, starts a server whose handler
 * scripts the other side, then goes through Create, Connect and the transfers in that order.
 * Return codes are 0 or an errno value, while byte counts and the time-out flag come back through
 * reference arguments.
 */
#include "platform/HidFeatureDevice.h"
#include "platform/TcpSocket.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(TcpSocket, ResolvesLocalhostAndConnectsOrIsRefused)
{
    std::vector<uint32_t> addresses;
    ASSERT_EQ(platform::ResolveIPv4("localhost", addresses), 0);
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses[0], 0x0100007Fu);

    LoopbackServer server([](int s) { LoopbackServer::Send(s, std::string("hi")); });
    platform::TcpSocket socket;
    ASSERT_EQ(socket.Create(), 0);
    ASSERT_EQ(socket.Connect(addresses[0], server.Port(), 5000), 0);
    uint8_t bytes[2] = {};
    size_t got = 0;
    size_t total = 0;
    // TCP may hand over "h" and "i" separately, so the loop gathers until two bytes are in, an
    // error comes or the peer closes.
    while (total < 2 && socket.Receive(bytes + total, 2 - total, got) == 0 && got > 0) {
        total += got;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "hi");
    // The close is not an error: the call returns 0 with a count of 0.
    ASSERT_EQ(socket.Receive(bytes, 2, got), 0);
    EXPECT_EQ(got, 0u) << "the server closed the connection";

    platform::TcpSocket refused;
    ASSERT_EQ(refused.Create(), 0);
    EXPECT_EQ(refused.Connect(addresses[0], UnusedLoopbackPort(), 5000), ECONNREFUSED);
}

TEST(HidFeatureDevice, OpeningAMissingDeviceFailsWithItsError)
{
    int error = 0;
    EXPECT_EQ(platform::OpenHidDevice("/dev/hidraw-missing", error), nullptr);
    EXPECT_NE(error, 0);
    // Listing works without devices too.
    (void)platform::EnumerateHidDevices(0xFFFF, 0xFFFF);
}

// A wait for bytes ends with the bytes, with the time-out (nothing taken), or with the peer's close.
TEST(TcpSocket, AReceiveWithinATimeOutTellsBytesFromSilenceAndFromTheClose)
{
    std::vector<uint32_t> addresses;
    ASSERT_EQ(platform::ResolveIPv4("127.0.0.1", addresses), 0);
    LoopbackServer server([](int s) {
        if (LoopbackServer::ReadBytes(s, 1).size() == 1) {
            LoopbackServer::Send(s, std::string("ok"));
        }
        LoopbackServer::ReadBytes(s, 1);
    });
    platform::TcpSocket socket;
    ASSERT_EQ(socket.Create(), 0);
    ASSERT_EQ(socket.Connect(addresses[0], server.Port(), 5000), 0);
    uint8_t bytes[8] = {};
    // Starts at 9 so that the 0 expected below must have been written by the call.
    size_t got = 9;
    bool timedOut = false;
    ASSERT_EQ(socket.ReceiveWithin(bytes, sizeof bytes, 20, got, timedOut), 0);
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(got, 0u);

    size_t sent = 0;
    ASSERT_EQ(socket.Send(reinterpret_cast<const uint8_t*>("?"), 1, sent), 0);
    std::string text;
    while (text.size() < 2) {
        ASSERT_EQ(socket.ReceiveWithin(bytes, sizeof bytes, 5000, got, timedOut), 0);
        ASSERT_FALSE(timedOut);
        ASSERT_GT(got, 0u);
        text.append(reinterpret_cast<char*>(bytes), got);
    }
    EXPECT_EQ(text, "ok");

    // A time-out of its own again, then the close.
    ASSERT_EQ(socket.ReceiveWithin(bytes, sizeof bytes, 30, got, timedOut), 0);
    EXPECT_TRUE(timedOut);
    ASSERT_EQ(socket.Send(reinterpret_cast<const uint8_t*>("!"), 1, sent), 0);
    ASSERT_EQ(socket.ReceiveWithin(bytes, sizeof bytes, 5000, got, timedOut), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(got, 0u) << "the server closed the connection";
}
