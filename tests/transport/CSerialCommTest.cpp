/*
 * Runs CSerialComm over pseudo-terminal pairs, where the test plays the device on the other end,
 * and checks framing, time-outs, sharing, configuration and trace text. Each front holds a counted
 * reference to an implementation; fronts that open the same port share one, and the port is freed
 * when the last reference goes. The read mode decides what ends a read: the byte count, a silence
 * (RTU) or a line feed (ASCII), with the total time-out as the limit. The later tests put opening
 * a port in competition with other threads and with a modem probe.
 */
#include "transport/CSerialComm.h"

#include "platform/ModemCall.h"
#include "platform/SerialPort.h"
#include "platform/SerialPortTable.h"
#include "support/TestBytes.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "transport/SerialTimingSetting.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stop_token>
#include <thread>
#include <unistd.h>

using namespace TWTools;

namespace {

// Extra paths are numbered upwards from here in list order, so the first pair is COM 301 and the
// second, kPty + 1, is COM 302.
constexpr uint16_t kPty = platform::kFirstExtraSerialPort;

class SerialCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetExtraSerialPortPaths({m_pty.SlavePath(), m_second.SlavePath()});
        // Short silences keep the RTU and time-out cases quick.
        SetRtuInterCharacterTimeoutSource([] { return std::optional<uint32_t>(30); });
    }
    // The time-out source is set outside the fixture and would outlive the test, so it is cleared
    // here.
    void TearDown() override { SetRtuInterCharacterTimeoutSource({}); }

    // Whether the path can be had exclusively, i.e. no transport holds it open.
    static bool IsFree(const std::string& path)
    {
        // Any failed open counts as not free, so the path has to exist. The probe lets go of the
        // port when it leaves the function, so the check does not keep the port busy.
        platform::SerialPort probe;
        return probe.Open(path) == 0;
    }

    PtyPair m_pty;
    PtyPair m_second;
};

} // namespace

TEST_F(SerialCommTest, DefaultFrontIsInvalidUntilOpen)
{
    CSerialComm serial;
    // A new front has no implementation: its reference count is 0, its name is empty, and calls
    // give the invalid-object code, not the closed-port code.
    EXPECT_FALSE(serial.IsValid());
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_EQ(serial.GetRefCount(), 0u);
    EXPECT_EQ(serial.Write(Bytes("x"), 0), kSerialInvalidObject);
    EXPECT_EQ(serial.GetName(), CWideString());
    EXPECT_EQ(serial.GetType(), kTransportTypeSerial);
    EXPECT_EQ(serial.AsSerial(), &serial);
    EXPECT_EQ(serial.AsModem(), nullptr);
    EXPECT_EQ(serial.AsIP(), nullptr);
    EXPECT_EQ(serial.AsHid(), nullptr);

    ASSERT_EQ(serial.Open(kPty), 0u);
    EXPECT_TRUE(serial.IsValid());
    EXPECT_TRUE(serial.IsOpen());
    EXPECT_EQ(serial.GetName(), CWideString(u"COM 301"));
    // This was the only reference, so giving it up also closes the port and the path can be opened
    // by others again.
    serial.Release();
    EXPECT_FALSE(serial.IsValid());
    EXPECT_TRUE(IsFree(m_pty.SlavePath()));
}

TEST_F(SerialCommTest, FrontsOfOnePortShareOneImplementation)
{
    CSerialComm first;
    ASSERT_EQ(first.Open(kPty), 0u);
    CSerialComm second;
    // The port is held exclusively, so a second front can open it only by joining the
    // implementation the first one made.
    ASSERT_EQ(second.Open(kPty), 0u);
    EXPECT_EQ(first.GetRefCount(), 2u);
    {
        CSerialComm copy(first);
        EXPECT_EQ(first.GetRefCount(), 3u);
        EXPECT_EQ(copy.GetRefCount(), 3u);
    }
    EXPECT_EQ(first.GetRefCount(), 2u);
    EXPECT_TRUE(first.IsOpen());

    // The channel's copy by type.
    IIOAbstract& transport = first;
    ASSERT_EQ(transport.GetType(), kTransportTypeSerial);
    // The typed pointer leads to the same front, so this copy adds a third reference and does not
    // open the port again.
    CSerialComm channelCopy(*transport.AsSerial());
    EXPECT_EQ(channelCopy.GetRefCount(), 3u);

    // Bytes written through one front are the port's bytes.
    ASSERT_EQ(second.Write(Bytes("ab"), 0), 0u);
    EXPECT_EQ(m_pty.Read(2), std::vector<uint8_t>({'a', 'b'}));
}

TEST_F(SerialCommTest, OpenOfTheSamePortKeepsItAndAnotherPortSwitches)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    ASSERT_EQ(serial.SetModeRTU(), 0u);
    ASSERT_EQ(serial.Open(kPty), 0u);
    // Opening the port it already has adds no reference, so a single release is still enough to
    // close it.
    EXPECT_EQ(serial.GetRefCount(), 1u);
    EXPECT_FALSE(IsFree(m_pty.SlavePath()));

    // Moving to another port first gives up the old one, which was not shared here and therefore
    // closes.
    ASSERT_EQ(serial.Open(kPty + 1), 0u);
    EXPECT_EQ(serial.GetName(), CWideString(u"COM 302"));
    EXPECT_TRUE(IsFree(m_pty.SlavePath())) << "the last reference of COM 301 closes it";
    EXPECT_FALSE(IsFree(m_second.SlavePath()));
}

TEST_F(SerialCommTest, OpenFailuresAndClosedPortCodes)
{
    CSerialComm serial;
    EXPECT_EQ(serial.Open(kPty + 2), kSerialOpenFailure); // no path behind it
    EXPECT_FALSE(serial.IsValid());

    TempDir dir;
    // The temporary stream writes and closes the file at the end of this statement. Replacing the
    // list then puts an ordinary file behind COM 301, which exists but cannot be opened as a
    // serial line.
    std::ofstream(dir.Path() / "file") << "not a terminal";
    platform::SetExtraSerialPortPaths({(dir.Path() / "file").string()});
    EXPECT_EQ(serial.Open(kPty), kSerialOpenFailure);

    platform::SetExtraSerialPortPaths({m_pty.SlavePath()});
    ASSERT_EQ(serial.Open(kPty), 0u);
    // Close keeps the implementation attached, so the front stays valid and the calls below report
    // a closed port. Empty writes and zero-byte reads are refused too, as the port state is
    // checked before the length.
    ASSERT_EQ(serial.Close(), 0u);
    EXPECT_FALSE(serial.IsOpen());
    EXPECT_TRUE(serial.IsValid());
    CByteBuffer out;
    EXPECT_EQ(serial.Write(Bytes("x"), 0), kSerialPortClosed);
    EXPECT_EQ(serial.Write(CByteBuffer(), 0), kSerialPortClosed);
    EXPECT_EQ(serial.Read(0, out, 100, nullptr), kSerialPortClosed);
    EXPECT_EQ(serial.PurgeAll(), kSerialPortClosed);
    EXPECT_EQ(serial.SetPortConfiguration(5, 1, 2, 0), kSerialPortClosed);
    // A closed implementation stays with its fronts; opening again gets a fresh one.
    ASSERT_EQ(serial.Open(kPty), 0u);
    EXPECT_TRUE(serial.IsOpen());
}

TEST_F(SerialCommTest, WriteSendsTheFrameAndCountModeReadsTheCount)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    const std::vector<uint8_t> request = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    ASSERT_EQ(serial.Write(CByteBuffer(request.data(), 8), 0), 0u);
    EXPECT_EQ(m_pty.Read(8), request);

    m_pty.Write(std::vector<uint8_t>{0x01, 0x03, 0x02, 0x00, 0x2A, 0x38, 0x5B});
    CByteBuffer out;
    ASSERT_EQ(serial.Read(7, out, 5000, nullptr), 0u);
    EXPECT_EQ(out.GetLength(), 7u);
    // Index 4 is the low data byte of the reply: 01 03 02 00 2A, followed by two checksum bytes.
    EXPECT_EQ(*out.GetAt(4), 0x2A);

    // Without a mode, silence does not end a read: only the count or the total time-out does.
    m_pty.Write("abc");
    // Three of five bytes came. The read holds out for the full 300 ms and then reports the
    // time-out, yet leaves the three bytes in the buffer.
    EXPECT_EQ(serial.Read(5, out, 300, nullptr), kSerialReadTimeout);
    EXPECT_EQ(Text(out), "abc");

    uint32_t written = 0, read = 0, readAgain = 0;
    serial.GetStatistics(written, read, readAgain);
    EXPECT_EQ(written, 8u);
    // Bytes of the timed-out read count as well: 7 + 3 = 10. Both read counters agree, since a
    // serial port does not expand what it receives.
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(readAgain, 10u);
    serial.ResetStatistics();
    serial.GetStatistics(written, read, readAgain);
    EXPECT_EQ(written + read + readAgain, 0u);
}

TEST_F(SerialCommTest, RtuReadEndsOnSilenceAfterTheFirstByte)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    ASSERT_EQ(serial.SetModeRTU(), 0u);
    m_pty.Write(std::vector<uint8_t>{0x11, 0x83, 0x02, 0xC1, 0x34});
    CByteBuffer out;
    // The caller need not know the length: it asks for up to 255 and gets 5, because a silence of
    // about 30 ms after the last byte ends the frame long before the 20 seconds are up.
    ASSERT_EQ(serial.Read(255, out, 20000, nullptr), 0u);
    EXPECT_EQ(out.GetLength(), 5u);

    // Before the first byte silence counts only against the total time-out.
    EXPECT_EQ(serial.Read(255, out, 200, nullptr), kSerialReadTimeout);
    // The five bytes of the previous read must be gone even though this one received nothing.
    EXPECT_TRUE(out.IsEmpty());
}

TEST_F(SerialCommTest, AsciiReadRunsPastTheCountToTheLineFeed)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    ASSERT_EQ(serial.SetModeASCII('\n'), 0u);
    // The first part alone, 9 characters, already exceeds the count of 5. The read must go on to
    // the line feed and return all 15.
    m_pty.Write(":01030200");
    m_pty.Write("2AD0\r\n");
    CByteBuffer out;
    ASSERT_EQ(serial.Read(5, out, 20000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":010302002AD0\r\n");

    // Exactly five characters arrive, as many as asked for, but without a line feed the read is
    // not complete and times out.
    m_pty.Write(":0103");
    EXPECT_EQ(serial.Read(5, out, 300, nullptr), kSerialReadTimeout);
    EXPECT_EQ(Text(out), ":0103");
}

TEST_F(SerialCommTest, CancelWordAndCloseFromAnotherThreadCancelARead)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    CProgressStatus cancel;
    cancel.SetCancel(1);
    CByteBuffer out;
    // The cancel word is already set, so the read returns at once and does not use its 20 seconds.
    EXPECT_EQ(serial.Read(4, out, 20000, &cancel), kSerialReadCancelled);

    CSerialComm other(serial);
    // The result and the buffer belong to the reader thread until the join; the main thread looks
    // at them only afterwards.
    uint32_t result = 0;
    std::thread reader([&] { result = serial.Read(10, out, 60000, nullptr); });
    m_pty.Write("x");
    // The read has taken the byte, so it is running: now close through the other front.
    for (uint32_t written = 0, read = 0, again = 0; read == 0;) {
        other.GetStatistics(written, read, again);
        std::this_thread::yield();
    }
    EXPECT_EQ(other.Close(), 0u);
    reader.join();
    // A close in the middle of a read is reported as a cancel, and the byte taken before it is
    // still handed over.
    EXPECT_EQ(result, kSerialReadCancelled);
    EXPECT_EQ(Text(out), "x");
    EXPECT_FALSE(serial.IsOpen());
}

TEST_F(SerialCommTest, PurgeDiscardsInputAndIsBoundedOnAChatteringLine)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    m_pty.Write("stale reply");
    CByteBuffer out;
    ASSERT_EQ(serial.Read(1, out, 5000, nullptr), 0u); // the stale bytes have arrived
    ASSERT_EQ(serial.PurgeInput(), 0u);
    // Ten bytes of the old text were still waiting after the one-byte read. If the purge left any
    // of them behind, this read would succeed.
    EXPECT_EQ(serial.Read(1, out, 100, nullptr), kSerialReadTimeout);
    EXPECT_EQ(serial.PurgeOutput(), 0u);

    // This thread keeps the input from running dry, so a purge that waited for an empty line would
    // never return. The flag is atomic because two threads use it.
    std::atomic<bool> stop{false};
    std::thread chatter([&] {
        const std::string noise(64, 'n');
        while (!stop.load()) {
            // Never block on a full line, so the loop always sees the stop.
            pollfd p{m_pty.MasterFd(), POLLOUT, 0};
            // The 10 ms limit on the poll brings the loop back to the flag even when the line
            // stays full, and a failed write ends the thread.
            if (::poll(&p, 1, 10) == 1 && ::write(m_pty.MasterFd(), noise.data(), noise.size()) < 0) {
                break;
            }
        }
    });
    EXPECT_EQ(serial.PurgeAll(), 0u);
    EXPECT_EQ(serial.PurgeInput(), 0u);
    stop.store(true);
    chatter.join();
}

TEST_F(SerialCommTest, PortConfigurationRoundTripsThroughTheBaudIndex)
{
    CSerialComm serial;
    ASSERT_EQ(serial.Open(kPty), 0u);
    // Starting at 99, a value that the call does not fill in shows up in the checks below.
    uint32_t baud = 99, data = 99, parity = 99, stop = 99;
    ASSERT_EQ(serial.GetPortConfiguration(baud, data, parity, stop), 0u);
    EXPECT_EQ(baud, 6u); // 19200, 8 data bits, even parity, one stop bit
    EXPECT_EQ(data, 1u);
    EXPECT_EQ(parity, 0u);
    EXPECT_EQ(stop, 0u);

    // The arguments are indexes, not the values themselves: 10 selects 128000 baud, and stop index
    // 1 selects two stop bits, as the line check at the end confirms.
    ASSERT_EQ(serial.SetPortConfiguration(10, 0, 1, 1), 0u);
    ASSERT_EQ(serial.GetPortConfiguration(baud, data, parity, stop), 0u);
    EXPECT_EQ(baud, 10u); // 128000
    EXPECT_EQ(data, 0u);
    EXPECT_EQ(parity, 1u);
    EXPECT_EQ(stop, 1u);
    // An index of 13 is out of range and gives the Windows code for an invalid argument.
    EXPECT_EQ(serial.SetPortConfiguration(13, 1, 2, 0), 0x80070057u);
    EXPECT_EQ(serial.SetDtrControl(1), 0u);
    EXPECT_EQ(serial.SetRtsControl(1), 0u);

    // The line really runs at the new rate.
    platform::SerialPort probe;
    // The port must be closed first, or the exclusive open of the probe would fail. The settings
    // are then read from the line itself and not from what the front remembers.
    serial.Close();
    ASSERT_EQ(probe.Open(m_pty.SlavePath()), 0);
    platform::SerialLineSettings line;
    ASSERT_EQ(probe.GetLine(line), 0);
    EXPECT_EQ(line.baudRate, 128000u);
    EXPECT_EQ(line.stopBits, 2);
}

TEST_F(SerialCommTest, TraceLinesOfPortOperations)
{
    TempDir dir;
    const auto path = dir.Path() / "COM_TraceLog.txt";
    SetRtuInterCharacterTimeoutSource([] { return std::optional<uint32_t>(100); });
    {
        CSerialComm serial;
        // The log belongs to the implementation, so there is nothing to attach it to before Open.
        ASSERT_EQ(serial.OpenTraceLog(CWideString::FromUtf8(path.string())), kSerialInvalidObject);
        ASSERT_EQ(serial.Open(kPty), 0u);
        ASSERT_EQ(serial.OpenTraceLog(CWideString::FromUtf8(path.string())), 0u);
        EXPECT_TRUE(serial.IsTraceLogOpen());
        // These indexes appear in the trace as 300 baud, 8 data bits and no parity, while the stop
        // bits are printed as the bare index 0.
        ASSERT_EQ(serial.SetPortConfiguration(0, 1, 2, 0), 0u);
        ASSERT_EQ(serial.SetModeRTU(), 0u);
        ASSERT_EQ(serial.PurgeInput(), 0u);
        ASSERT_EQ(serial.Write(Bytes("\x01\x03"), 0), 0u);
        m_pty.Write("\x01\x83\x02");
        CByteBuffer out;
        // Five bytes are asked for but three were sent; the RTU silence of 100 ms ends the read
        // successfully, which is why the trace shows 3 bytes.
        ASSERT_EQ(serial.Read(5, out, 5000, nullptr), 0u);
        ASSERT_EQ(serial.Close(), 0u);
        EXPECT_EQ(serial.CloseTraceLog(), 0u);
        EXPECT_FALSE(serial.IsTraceLogOpen());
    }
    const std::string trace = ReadFile(path);
    // These are fragments found independently of each other. Measured times are left out, so an
    // entry such as the packet time stops where the number would begin.
    const char* expected[] = {
        "Module: CSerialCommImpl Time: ",
        "   Port: 301 setting port configuration:\r\n   \tBaud: 300 DataBits: 8 Parity: None StopBits: 0",
        "   Read Total Timeout constant(ms): 100",
        "   Write Timeout multiplier(ms):    36",
        "  - adjusting port write timing for baud rate change.",
        "    - DCB Configuration success - DCB updated",
        "    - setting mode to Modbus RTU",
        "   Port: 301 Purging input buffer",
        "   Input buffer purged successfully.",
        "   Starting port write - 2 bytes:\r\n   01 03 ",
        "   Write Completed",
        "   Starting port read - Bytes: 5 Timeout(ms): 5000",
        "   Inter-Character TO (ms): ",
        "   01 83 02 Read complete - Total Packet Time(ms): ",
        " #Bytes read: 3",
        "   Closing Port: 301",
        "   Port closed",
    };
    for (const char* line : expected) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n---\n" << trace;
    }
}

TEST_F(SerialCommTest, OpeningWhileAnotherThreadReleasesTheLastReferenceIsSafe)
{
    std::atomic<int> failures{0};
    // Each round drops its front at the end. When that is the last reference, the port closes
    // while the other thread may be opening it; the open must neither get the closing
    // implementation nor fail because the path is still held.
    const auto churn = [&] {
        for (int i = 0; i < 200; ++i) {
            CSerialComm serial;
            if (serial.Open(kPty) != 0 || !serial.IsOpen()) {
                ++failures;
            }
        }
    };
    std::thread a(churn);
    std::thread b(churn);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    // A free path at the end shows that no reference was left over from the 400 opens.
    EXPECT_TRUE(IsFree(m_pty.SlavePath()));
}

TEST_F(SerialCommTest, AConnectTakesThePortFromAModemProbe)
{
    std::vector<platform::ModemDefinition> found;
    {
        // Unwoken, the probe would wait a minute for an answer to its "AT".
        std::jthread probe(
            [&](std::stop_token stop) { found = platform::ProbeModems({m_pty.SlavePath()}, 60000, stop); });
        // The command on the line proves that the probe holds the port before the connect is
        // tried.
        ASSERT_EQ(m_pty.ReadUntil('\r'), "AT\r");
        CSerialComm serial;
        ASSERT_EQ(serial.Open(kPty), 0u);
        // No stop was requested through the token, so this join returns only because Open made the
        // probe give up the port.
        probe.join();
        EXPECT_TRUE(found.empty());
        // Data still has to pass after the handover, so the probe must not have left the port
        // unusable.
        ASSERT_EQ(serial.Write(Bytes("ab"), 0), 0u);
        EXPECT_EQ(m_pty.Read(2), std::vector<uint8_t>({'a', 'b'}));
    }
    // A connect at once after the probe started, wherever the probe is by then.
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::jthread probe(
            [this](std::stop_token stop) { platform::ProbeModems({m_pty.SlavePath()}, 60000, stop); });
        // Without waiting for the command, the open meets the probe at varying points. Fronts are
        // destroyed before the thread object, whose destructor then requests the stop and joins,
        // so every round ends without the minute's wait.
        CSerialComm serial;
        ASSERT_EQ(serial.Open(kPty), 0u) << "attempt " << attempt;
    }
}

TEST_F(SerialCommTest, EnumerateComPortsListsTheExtraPaths)
{
    CDynArray<uint16_t> ports;
    ports.Add(7);
    ASSERT_EQ(CSerialComm::EnumerateComPorts(ports), 0u);
    bool first = false, second = false;
    // The list may also hold ports of the machine the test runs on, so the loop looks for the two
    // extra numbers and does not compare the count.
    for (uint16_t port : ports) {
        first |= port == kPty;
        second |= port == kPty + 1;
    }
    EXPECT_TRUE(first && second);
}
