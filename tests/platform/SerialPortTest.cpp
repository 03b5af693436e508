/*
 * Drives a serial port class against pseudo-terminals, then checks the table that maps port
 * numbers to device paths. In the port tests SerialPort opens the slave path of a PtyPair while
 * the test plays the device on the master side. Calls return 0 or an errno value and hand counts
 * and settings back through reference parameters, so both are checked. The table tests first
 * install their own extra paths, because SetExtraSerialPortPaths takes no table object and its
 * list outlives the call.
 */
#include "platform/SerialPort.h"
#include "platform/SerialPortTable.h"
#include "platform/WakeEvent.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <poll.h>

using platform::SerialLineSettings;
using platform::SerialParity;
using platform::SerialPort;

TEST(SerialPort, LineSettingsRoundTripIncludingRatesWithoutAConstant)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    // The fields are rate, data bits, parity, stop bits and hardware flow control. 128000, 256000
    // and 250000 have no termios speed constant, so they pass only if the rate can be set as a
    // plain number.
    const SerialLineSettings cases[] = {
        {300, 8, SerialParity::Even, 1, false},   {19200, 8, SerialParity::None, 1, false},
        {128000, 7, SerialParity::Odd, 2, false}, {256000, 8, SerialParity::Even, 1, false},
        {250000, 8, SerialParity::None, 2, true},
    };
    for (const SerialLineSettings& wanted : cases) {
        ASSERT_EQ(port.SetLine(wanted), 0) << wanted.baudRate;
        SerialLineSettings got;
        ASSERT_EQ(port.GetLine(got), 0);
        // A pseudo-terminal keeps rates and stop bits but forces 8 data bits without parity.
        EXPECT_EQ(got.baudRate, wanted.baudRate);
        EXPECT_EQ(got.stopBits, wanted.stopBits) << wanted.baudRate;
        EXPECT_EQ(got.hardwareFlowControl, wanted.hardwareFlowControl) << wanted.baudRate;
    }
}

TEST(SerialPort, OpenIsExclusiveAndRefusesWhatIsNoTerminal)
{
    PtyPair pty;
    SerialPort first;
    ASSERT_EQ(first.Open(pty.SlavePath()), 0);
    SerialPort second;
    // The refused object is used again after first.Close(), so a failed Open must leave it ready
    // for another try.
    EXPECT_EQ(second.Open(pty.SlavePath()), EBUSY);
    first.Close();
    EXPECT_EQ(second.Open(pty.SlavePath()), 0);

    TempDir dir;
    const auto file = dir.Path() / "plain";
    std::ofstream(file) << "x";
    SerialPort third;
    EXPECT_EQ(third.Open(file.string()), ENOTTY);
    EXPECT_EQ(third.Open((dir.Path() / "missing").string()), ENOENT);
    EXPECT_FALSE(third.IsOpen());
}

TEST(SerialPort, ReadReturnsWhatCameOrNothingAfterItsTimeoutAndEioAfterHangUp)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    ASSERT_EQ(port.SetLine({}), 0);
    uint8_t bytes[8] = {};
    // Starting at 99 shows that a timed-out Read stores the 0 itself.
    size_t got = 99;
    EXPECT_EQ(port.Read(bytes, sizeof bytes, 10, got), 0);
    EXPECT_EQ(got, 0u);

    pty.Write("abc");
    size_t total = 0;
    // The three bytes may arrive split, say 1 and then 2, so each Read appends at total. The check
    // for got above 0 ends the test on a timeout instead of looping on.
    while (total < 3) {
        ASSERT_EQ(port.Read(bytes + total, sizeof bytes - total, 5000, got), 0);
        ASSERT_GT(got, 0u);
        total += got;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 3), "abc");

    size_t written = 0;
    ASSERT_EQ(port.Write(reinterpret_cast<const uint8_t*>("xyz"), 3, 1000, written), 0);
    EXPECT_EQ(written, 3u);
    const auto echoed = pty.Read(3);
    EXPECT_EQ(std::string(echoed.begin(), echoed.end()), "xyz");

    pty.HangUp();
    // A line that hung up gives EIO, whereas a quiet one gives 0 with no bytes, so a reader can
    // tell them apart.
    EXPECT_EQ(port.Read(bytes, sizeof bytes, 5000, got), EIO);
}

// The modem probe writes "AT\r" with its wake descriptor: an open of the port that claims it between
// the probe's open and its write must find nothing sent on the line.
TEST(SerialPort, AWriteWokenBeforeItBeginsSendsNothing)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    ASSERT_EQ(port.SetLine({}), 0);
    platform::WakeEvent wake;
    ASSERT_GE(wake.Fd(), 0);
    wake.Signal();
    size_t written = 99;
    EXPECT_EQ(port.Write(reinterpret_cast<const uint8_t*>("AT\r"), 3, 1000, written, wake.Fd()), ECANCELED);
    EXPECT_EQ(written, 0u);
    // The count from Write is only the port's own report; a poll of the master that times out
    // shows that no byte crossed.
    pollfd line{pty.MasterFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&line, 1, 100), 0);

    wake.Reset();
    ASSERT_EQ(port.Write(reinterpret_cast<const uint8_t*>("AT\r"), 3, 1000, written, wake.Fd()), 0);
    EXPECT_EQ(pty.ReadUntil('\r'), "AT\r");
}

TEST(SerialPort, FlushInputDiscardsWhatWaits)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    ASSERT_EQ(port.SetLine({}), 0);
    pty.Write("stale");
    // The bytes cross the pty asynchronously: wait until they are readable, then flush.
    pollfd p{port.Fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(port.FlushInput(), 0);
    uint8_t byte = 0;
    size_t got = 0;
    EXPECT_EQ(port.Read(&byte, 1, 10, got), 0);
    EXPECT_EQ(got, 0u);
}

TEST(SerialPort, PseudoTerminalHasNoModemLines)
{
    PtyPair pty;
    SerialPort port;
    ASSERT_EQ(port.Open(pty.SlavePath()), 0);
    bool carrier = false;
    const int error = port.GetCarrier(carrier);
    EXPECT_TRUE(error == ENOTTY || error == EINVAL) << error;
}

TEST(SerialPortTable, NumbersMapToOneFixedTableOfPaths)
{
    platform::SetExtraSerialPortPaths({"/tmp/simulator-pty", "/dev/serial/by-id/usb-cable"});
    struct Case
    {
        uint16_t port;
        const char* path;
    };
    // Each device kind owns 100 numbers, and the cases sit at the edges: ttyUSB99 is 101 + 99 =
    // 200. Extra paths follow from 301 in list order.
    const Case cases[] = {
        {1, "/dev/ttyS0"},      {10, "/dev/ttyS9"},          {100, "/dev/ttyS99"},
        {101, "/dev/ttyUSB0"},  {200, "/dev/ttyUSB99"},      {201, "/dev/ttyACM0"},
        {300, "/dev/ttyACM99"}, {301, "/tmp/simulator-pty"}, {302, "/dev/serial/by-id/usb-cable"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::SerialPortPath(c.port), c.path) << c.port;
        EXPECT_EQ(platform::SerialPortNumber(c.path), c.port) << c.path;
    }
    // An empty path and number 0 both mean no such port. ttyS100 would come to 101, which belongs
    // to ttyUSB0, so it is refused.
    EXPECT_EQ(platform::SerialPortPath(0), "");
    EXPECT_EQ(platform::SerialPortPath(303), "");
    EXPECT_EQ(platform::SerialPortNumber("/dev/ttyS100"), 0);
    EXPECT_EQ(platform::SerialPortNumber("/dev/tty1"), 0);
}

TEST(SerialPortTable, ListHoldsRealDevicesAndPresentExtraPaths)
{
    TempDir sys;
    // Builds one entry of a sysfs-like folder; a null type leaves the type file out.
    const auto device = [&](const std::string& name, bool driver, const char* type) {
        const auto entry = sys.Path() / name;
        std::filesystem::create_directories(driver ? entry / "device" / "driver" : entry);
        if (type) {
            std::ofstream(entry / "type") << type << "\n";
        }
    };
    device("ttyS0", true, "4"); // a UART
    device("ttyS1", true, "0"); // registered by the driver, no UART behind it
    device("ttyS2", false, nullptr);
    device("ttyS9", true, nullptr);
    device("ttyUSB0", true, nullptr);
    device("ttyACM3", true, nullptr);
    device("tty1", false, nullptr); // a virtual terminal
    device("console", false, nullptr);
    device("ttyUSB", true, nullptr);

    PtyPair pty;
    platform::SetExtraSerialPortPaths({"/nonexistent/serial", pty.SlavePath()});
    // ttyS9 counts although it has no type file, and ttyACM3 gives 201 + 3 = 204. The absent first
    // extra path still uses up 301, so the pty stays 302.
    const std::vector<uint16_t> expected = {1, 10, 101, 204, 302};
    EXPECT_EQ(platform::EnumerateSerialPorts(sys.Path()), expected);
}
