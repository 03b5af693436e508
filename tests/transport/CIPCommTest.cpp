/*
 * Checks the address helpers, then runs CIPComm against small servers on the loopback interface.
 * Each server is a handler that gets the accepted socket and plays the peer: it answers, stays
 * silent or closes. Received bytes collect in the transport apart from the reads, so tests that
 * depend on bytes having arrived, or not yet, wait on the statistics or on a step counter shared
 * with the handler. A write discards what was received before it, which decides the order of
 * writes and reads throughout.
 */
#include "transport/CIPComm.h"

#include "foundation/CTraceFile.h"
#include "support/TestBytes.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "transport/IPAddress.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace TWTools;

namespace {

const CWideString kLoopback(u"127.0.0.1");

// Waits until the transport has received n raw bytes in total.
void WaitForRawBytes(const CIPComm& ip, uint32_t n)
{
    // The raw count is a running total that reads do not lower, so n must include bytes already
    // read. The loop has no time-out, so n must be a number the server is sure to send.
    for (uint32_t sent = 0, raw = 0, expanded = 0; raw < n;) {
        ip.GetStatistics(sent, raw, expanded);
        std::this_thread::yield();
    }
}

} // namespace

TEST(IPAddressText, DottedAddressesAndHostNames)
{
    struct Case
    {
        const char16_t* text;
        bool address;
        bool host;
    };
    const Case cases[] = {
        {u"192.168.1.10", true, false},    {u"192.168.1.256", false, false}, {u"1.2.3", false, false},
        {u"1.2.3.4.5", false, false},      {u"01.002.3.4", true, false},     {u"1.2.3.0004", false, false},
        {u"logger-9", false, true},        {u"logger.local", false, true},   {u"gw.example.org", false, true},
        {u"gw.example.org.", false, true}, {u"-logger", false, false},       {u"logger-", false, false},
        {u"a..b", false, false},           {u"bad_name", false, false},      {u"", false, false},
        {u"10.0.0.x", false, true},        {u"host.123", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsIPv4AddressText(c.text), c.address) << CWideString(c.text).ToUtf8();
        EXPECT_EQ(IsHostNameText(c.text), c.host) << CWideString(c.text).ToUtf8();
    }
    // 63 characters is the longest label a host name may have; 64 is one too many.
    EXPECT_FALSE(IsHostNameText(CWideString(std::u16string(64, u'a').append(u".org"))));
    EXPECT_TRUE(IsHostNameText(CWideString(std::u16string(63, u'a').append(u".org"))));

    uint8_t a = 9, b = 9, c = 9, d = 9;
    EXPECT_TRUE(ParseIPv4Address(u"10.1.2.254", a, b, c, d));
    EXPECT_EQ(FormatIPv4Address(a, b, c, d), CWideString(u"10.1.2.254"));
    EXPECT_FALSE(ParseIPv4Address(u"10.1.2.299", a, b, c, d));
    // The four parts still held 10, 1, 2 and 254 from the parse above, so a sum of 0 shows that a
    // failed parse clears them all.
    EXPECT_EQ(a + b + c + d, 0);

    CDynArray<uint32_t> addresses;
    ASSERT_TRUE(ResolveHostName(u"localhost", addresses));
    // The address is kept in network byte order: the bytes 7F 00 00 01, read as a little-endian
    // number, give 0x0100007F.
    EXPECT_EQ(addresses[0], 0x0100007Fu);
}

TEST(CIPComm, FrontsShareAndReleaseLeavesAFreshClosedImplementation)
{
    CIPComm ip;
    EXPECT_TRUE(ip.IsValid());
    EXPECT_FALSE(ip.IsOpen());
    EXPECT_EQ(ip.GetRefCount(), 1u);
    EXPECT_EQ(ip.GetType(), kTransportTypeIP);
    EXPECT_EQ(ip.AsIP(), &ip);
    EXPECT_EQ(ip.AsSerial(), nullptr);
    {
        CIPComm copy(ip);
        EXPECT_EQ(ip.GetRefCount(), 2u);
    }
    EXPECT_EQ(ip.GetRefCount(), 1u);
    ip.Release();
    // Unlike a released CHidComm, the front stays valid, because it gets a new implementation of
    // its own with a count of 1.
    EXPECT_TRUE(ip.IsValid());
    EXPECT_EQ(ip.GetRefCount(), 1u);
    EXPECT_EQ(ip.SetFramingMode(3), 0x80004005u);
    EXPECT_EQ(ip.SetFramingMode(2), 0u);
}

TEST(CIPComm, InvalidAddressesFailBeforeAnyConnection)
{
    CIPComm ip;
    // Text that is neither an address nor a host name fails with its own code, not as a connect
    // error, so no listener on the port is needed.
    EXPECT_EQ(ip.Open(u"192.168.1.256", 502), kIPInvalidAddress);
    EXPECT_EQ(ip.Open(u"bad_name", 502), kIPInvalidAddress);
    EXPECT_EQ(ip.Open(u"", 502), kIPInvalidAddress);
    EXPECT_FALSE(ip.IsOpen());
}

TEST(CIPComm, PlainFramingReadsTheCountAndWriteDiscardsTheRest)
{
    // The handler answers 6 bytes with 12 and then holds the connection open, so the time-out
    // checked further down is not mistaken for a close.
    LoopbackServer server([](int s) {
        if (LoopbackServer::ReadBytes(s, 6).size() == 6) {
            LoopbackServer::Send(s, std::string("ABCDEFGHIJKL"));
        }
        LoopbackServer::WaitForClose(s);
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    EXPECT_EQ(ip.GetName(), CWideString(FormatTextOf(u"127.0.0.1-%u", server.Port())));
    // Opening again with the same address and port succeeds and changes nothing; another port is
    // refused while the connection is open.
    EXPECT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    EXPECT_EQ(ip.Open(kLoopback, static_cast<uint16_t>(server.Port() + 1)), kIPAlreadyOpen);
    ASSERT_EQ(ip.SetFramingMode(kIPFramingModbusIP), 0u);

    const uint8_t header[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x06};
    ASSERT_EQ(ip.Write(CByteBuffer(header, 6), 0), 0u);
    CByteBuffer out;
    ASSERT_EQ(ip.Read(8, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), "ABCDEFGH");
    // All 12 bytes must be in before the next write. Bytes still on their way could land after it
    // and escape the discard, and the last read would then find them.
    WaitForRawBytes(ip, 12);
    EXPECT_EQ(ip.PurgeOutput(), 0u);
    ASSERT_EQ(ip.Read(2, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), "IJ") << "the output purge leaves received bytes alone";

    ASSERT_EQ(ip.Write(Bytes("x"), 0), 0u);
    EXPECT_EQ(ip.Read(2, out, 150, nullptr), kIPReadTimeout) << "the write discarded KL";
    EXPECT_TRUE(out.IsEmpty());

    uint32_t sent = 0, raw = 0, expanded = 0;
    ip.GetStatistics(sent, raw, expanded);
    // 6 header bytes and the "x" make 7. The expanded count stays 0 because this framing expands
    // nothing.
    EXPECT_EQ(sent, 7u);
    EXPECT_EQ(raw, 12u);
    EXPECT_EQ(expanded, 0u);
}

TEST(CIPComm, PurgeAllEmptiesTheReceiveBuffer)
{
    LoopbackServer server([](int s) {
        LoopbackServer::Send(s, std::string("stale"));
        LoopbackServer::WaitForClose(s);
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    ip.SetFramingMode(kIPFramingRtu);
    // Without this wait the purge could run before "stale" arrives, and the read below would
    // return a byte of it.
    WaitForRawBytes(ip, 5);
    EXPECT_EQ(ip.PurgeAll(), 0u);
    CByteBuffer out;
    EXPECT_EQ(ip.Read(1, out, 100, nullptr), kIPReadTimeout);
}

TEST(CIPComm, AsciiFramingExpandsHighBytesAndKeepsEveryMessageOfABurst)
{
    LoopbackServer server([](int s) {
        // Each answer waits for one byte from the test. Sent earlier, it could be discarded by the
        // very write that is meant to ask for it.
        LoopbackServer::ReadBytes(s, 1);
        LoopbackServer::Send(s, std::vector<uint8_t>{':', '0', '1', 0x83, '\r', '\n'});
        LoopbackServer::ReadBytes(s, 1);
        LoopbackServer::Send(s, std::string("noise:0103AA\r\n:0103BB\r\n"));
        LoopbackServer::ReadBytes(s, 1);
        LoopbackServer::Send(s, std::string(":0103\n"));
        LoopbackServer::WaitForClose(s);
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    ASSERT_EQ(ip.SetFramingMode(kIPFramingAscii), 0u);
    CByteBuffer out;
    ASSERT_EQ(ip.Write(Bytes("1"), 0), 0u);
    ASSERT_EQ(ip.Read(17, out, 5000, nullptr), 0u);
    // The byte 0x83 has its high bit set and stands for two characters: the high bit is dropped
    // for the second, giving "0" and "3". Six raw bytes so become seven. The read returns at CR LF
    // without waiting for 17 bytes.
    EXPECT_EQ(Text(out), ":0103\r\n");
    uint32_t sent = 0, raw = 0, expanded = 0;
    ip.GetStatistics(sent, raw, expanded);
    EXPECT_EQ(raw, 6u);
    EXPECT_EQ(expanded, 7u);

    ASSERT_EQ(ip.Write(Bytes("2"), 0), 0u);
    ASSERT_EQ(ip.Read(17, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":0103AA\r\n");
    // No write comes between these two reads, since it would discard the second message of the
    // burst. The "noise" before the first ":" is gone already.
    ASSERT_EQ(ip.Read(17, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":0103BB\r\n");

    // A line feed without its carriage return is no message.
    ASSERT_EQ(ip.Write(Bytes("3"), 0), 0u);
    EXPECT_EQ(ip.Read(17, out, 200, nullptr), kIPReadTimeout);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(CIPComm, AReplyFollowedByTheCloseIsStillReturned)
{
    LoopbackServer server([](int s) {
        if (!LoopbackServer::ReadBytes(s, 4).empty()) {
            LoopbackServer::Send(s, std::string("reply"));
        }
        // Returning closes the connection right after the reply.
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    ip.SetFramingMode(kIPFramingModbusIP);
    ASSERT_EQ(ip.Write(Bytes("ping"), 0), 0u);
    // Let the close arrive before the read starts.
    while (ip.IsOpen()) {
        std::this_thread::yield();
    }
    CByteBuffer out;
    // IsOpen is false by now, yet the bytes received before the close are handed out first. The
    // next read finds nothing left and reports the close.
    ASSERT_EQ(ip.Read(5, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), "reply");
    EXPECT_EQ(ip.Read(5, out, 5000, nullptr), kIPConnectionClosed);
    EXPECT_EQ(ip.Write(Bytes("ping"), 0), kIPConnectionClosed);
    EXPECT_EQ(ip.Write(CByteBuffer(), 0), kIPConnectionClosed);
    EXPECT_EQ(ip.Close(), 0u);
    // A dropped connection can be opened again.
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    EXPECT_TRUE(ip.IsOpen());
}

// Right after a read, what the peer sends and how it closes still reach the next write: late bytes are
// discarded with the rest of what was received, and a close is reported at once.
TEST(CIPComm, AWriteAfterAReadDiscardsLateBytesAndReportsAClose)
{
    // The lock, the condition and the step are declared before the server, so they outlive it; its
    // handler uses them by reference.
    std::mutex lock;
    std::condition_variable changed;
    int step = 0; // 1: send the late bytes, 2: they are sent, 3: close, 4: closed
    // Waits for the step or a later one, so a side that arrives late does not miss its turn.
    const auto await = [&](int wanted) {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return step >= wanted; });
    };
    const auto advance = [&](int to) {
        {
            std::lock_guard guard(lock);
            step = to;
        }
        changed.notify_all();
    };
    LoopbackServer server([&](int s) {
        if (LoopbackServer::ReadBytes(s, 1).size() == 1) {
            LoopbackServer::Send(s, std::string("A"));
        }
        await(1);
        LoopbackServer::Send(s, std::string("late"));
        // Step 2 says that the send has returned, not that the transport has the bytes, hence the
        // short wait on the test's side.
        advance(2);
        LoopbackServer::ReadBytes(s, 1);
        await(3);
        ::shutdown(s, SHUT_RDWR);
        advance(4);
        LoopbackServer::WaitForClose(s);
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    ip.SetFramingMode(kIPFramingRtu);
    CByteBuffer out;
    ASSERT_EQ(ip.Write(Bytes("q"), 0), 0u);
    ASSERT_EQ(ip.Read(1, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), "A");
    advance(1);
    await(2);
    // The late bytes are on their way over the loopback; a moment for them to land.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::yield();
    }
    // This write does two jobs: it discards "late", and its byte lets the handler go on to wait
    // for step 3.
    ASSERT_EQ(ip.Write(Bytes("x"), 0), 0u);
    EXPECT_EQ(ip.Read(1, out, 100, nullptr), kIPReadTimeout) << "the write discarded the late bytes";
    EXPECT_TRUE(out.IsEmpty()) << Text(out);

    advance(3);
    await(4);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::yield();
    }
    // The write itself must notice the close, as no read has come in between to report it.
    EXPECT_EQ(ip.Write(Bytes("y"), 0), kIPConnectionClosed);
    EXPECT_FALSE(ip.IsOpen());
    EXPECT_EQ(ip.Close(), 0u);
}

TEST(CIPComm, SilentPeerTimesOutAndCancelEndsTheRead)
{
    LoopbackServer server([](int s) { LoopbackServer::WaitForClose(s, 60000); });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    ip.SetFramingMode(kIPFramingRtu);
    CByteBuffer out;
    EXPECT_EQ(ip.Read(8, out, 150, nullptr), kIPReadTimeout);
    CProgressStatus cancel;
    cancel.SetCancel(1);
    // The cancel is set beforehand, so the read ends at once instead of using up its 60 seconds.
    EXPECT_EQ(ip.Read(8, out, 60000, &cancel), kIPReadCancelled);

    // A read that waits for ever is cancelled from another thread.
    CProgressStatus later;
    uint32_t result = 0;
    std::thread reader([&] { result = ip.Read(8, out, 600000, &later); });
    // May run before or after the reader enters Read; both orders must end as cancelled, the first
    // being the case checked above.
    later.SetCancel(1);
    reader.join();
    EXPECT_EQ(result, kIPReadCancelled);
}

TEST(CIPComm, PeerClosingDuringAReadEndsItAsClosed)
{
    int peer = -1;
    std::mutex lock;
    std::condition_variable accepted;
    LoopbackServer server([&](int s) {
        {
            std::lock_guard guard(lock);
            // Hands the accepted socket to the test, which shuts it down from outside while the
            // handler still waits on it. A shutdown ends the connection but leaves the descriptor
            // valid for the handler.
            peer = s;
        }
        accepted.notify_all();
        LoopbackServer::WaitForClose(s, 60000);
    });
    CIPComm ip;
    ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
    {
        std::unique_lock guard(lock);
        accepted.wait(guard, [&] { return peer >= 0; });
    }
    CByteBuffer out;
    uint32_t result = 0;
    // The shutdown that follows may come before or during this read. With no bytes received, both
    // orders end as closed.
    std::thread reader([&] { result = ip.Read(8, out, 600000, nullptr); });
    ::shutdown(peer, SHUT_RDWR);
    reader.join();
    EXPECT_EQ(result, kIPConnectionClosed);
}

TEST(CIPComm, RefusedAndUnansweredConnectsFailWithinTheOpenTimeOut)
{
    CIPComm ip;
    EXPECT_EQ(ip.Open(kLoopback, UnusedLoopbackPort()), kIPConnectError);
    EXPECT_FALSE(ip.IsOpen());

    // A listener whose accept queue is full drops further connection requests unanswered.
    LoopbackServer full(nullptr, 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(full.Port());
    // This connection is never accepted and so fills the queue of the listener.
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    pollfd p{full.ListenFd(), POLLIN, 0};
    // A listener becomes readable once a connection waits to be accepted, which shows that the
    // queue is taken before the transport tries.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    // The connect gets no answer, so the open's own limit of 300 ms ends it, and ETIMEDOUT tells
    // this case from a refusal.
    EXPECT_EQ(ip.Open(kLoopback, full.Port(), 300), kIPConnectError);
    EXPECT_EQ(ip.GetLastErrorCode(), static_cast<uint32_t>(ETIMEDOUT));
    EXPECT_FALSE(ip.GetLastErrorText().IsEmpty());
    ::close(filler);

    LoopbackServer server([](int s) { LoopbackServer::WaitForClose(s); });
    EXPECT_EQ(ip.Open(u"localhost", server.Port()), 0u) << "a failed open leaves it re-openable";
    ip.Close();
}

TEST(CIPComm, TraceLinesOfAConnection)
{
    TempDir dir;
    const auto path = dir.Path() / "IP_TraceLog.txt";
    LoopbackServer server([](int s) {
        if (LoopbackServer::ReadBytes(s, 3).size() == 3) {
            LoopbackServer::Send(s, std::string("abc"));
        }
        LoopbackServer::WaitForClose(s);
    });
    {
        // The block ends the transport and this reference to the trace file before the file is
        // read back.
        std::shared_ptr<CTraceFile> file = CTraceFile::OpenShared(CWideString::FromUtf8(path.string()));
        ASSERT_TRUE(file);
        CIPComm ip;
        ASSERT_EQ(ip.AttachTraceLog(file->GetId()), 0u);
        // A second attach is refused while a trace log is attached, even for the same file.
        EXPECT_EQ(ip.AttachTraceLog(file->GetId()), 0x80004005u);
        ASSERT_EQ(ip.Open(kLoopback, server.Port()), 0u);
        ip.SetFramingMode(kIPFramingModbusIP);
        ASSERT_EQ(ip.Write(Bytes("xyz"), 0), 0u);
        CByteBuffer out;
        ASSERT_EQ(ip.Read(3, out, 5000, nullptr), 0u);
        ASSERT_EQ(ip.Close(), 0u);
    }
    const std::string trace = ReadFile(path);
    const std::string port = std::to_string(server.Port());
    // Each text is looked for on its own and the order is not checked. The hex bytes are "xyz" (78
    // 79 7A) and "abc" (61 62 63), and the module line stops before the time, which varies.
    const std::string expected[] = {
        "Module: CIPCommImpl Time: ",
        "   Opening IP connection - Address: 127.0.0.1 Port: " + port,
        "   Socket read thread starting up",
        "   Opening the socket connection",
        "   Socket connection open",
        "   Connection successful",
        "   IPComm - IP: 127.0.0.1 - starting write - 3 bytes:\r\n   78 79 7A ",
        "   Write complete",
        "   IPComm - IP: 127.0.0.1 - starting port read - Bytes: 3 Total TO(ms): 5000",
        "   Received raw data from socket (3 bytes):\r\n   61 62 63 \r\n",
        "   Read complete - running compression: -100%. Total Bytes In Response: 3\r\n   61 62 63 ",
        "   IPComm - IP: 127.0.0.1 - closing connection",
        "   IP: 127.0.0.1 - Closing socket connection",
        "   Socket read thread terminated",
        "   IP Connection closed",
    };
    for (const std::string& line : expected) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n---\n" << trace;
    }
}
