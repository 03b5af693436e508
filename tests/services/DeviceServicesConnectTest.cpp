// Connect and release against the test instrument: the telemetry-link login and logout on TCP/IP, the
// password kept out of the trace file, the fall-back over the common serial settings on a pty, the
// sticky discovery retry count, the search and the reset broadcast.

#include "DeviceServicesSupport.h"
#include "support/ScopedLanguage.h"

#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "modbus/ModbusResultCodes.h"
#include "platform/ModemCall.h"
#include "platform/XdgFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Drives the services' connect, disconnect, search and reset calls against a test instrument and
// checks the result codes, the connection state, the message boxes raised and, for logins, the
// writes the telemetry link recorded. A typical test serves an instrument, connects, and then
// compares what the link or the box sink recorded with the expected sequence. Where a link
// password is in play, the link is enabled before the instrument is served. Serial tests make the
// instrument differ from the first settings tried, so that the fall-back has something to find.
constexpr uint16_t kLoginRegister = 42072;
constexpr uint16_t kLogoutRegister = 42002;

// Builds the data of the login write: ten registers with one character in the low byte of each and
// a zero high byte. "abc" gives 00 61 00 62 00 63 and then 14 zero bytes.
std::vector<uint8_t> LoginBlock(const std::string& password)
{
    std::vector<uint8_t> block(20, 0);
    // Characters after the tenth are dropped, which also keeps 2 * i + 1 at 19 or less, the last
    // index of the block.
    for (size_t i = 0; i < password.size() && i < 10; ++i) {
        block[2 * i + 1] = static_cast<uint8_t>(password[i]);
    }
    return block;
}

// Every trace file of the state folder, as text (UTF-16 traces read as their ASCII characters).
std::string AllTraceText()
{
    std::string text;
    // The iterator throws if the state folder does not exist, so a caller needs a test that has
    // already written a trace.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::StateFolder())) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            for (char c : std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())) {
                // Dropping the zero bytes makes ASCII text stored as UTF-16 searchable with a
                // plain find, whatever its byte order.
                if (c != 0) {
                    text += c;
                }
            }
        }
    }
    return text;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class ServicesConnect : public DeviceServicesTest
{
};

TEST_F(ServicesConnect, TcpLoginWritesThePasswordBeforeTheIdentificationAndDisconnectLogsOut)
{
    // The link now guards the instrument with this password, so a connect has to log in before
    // anything else is answered.
    host.EnableLink("abc");
    Serve(Instrument(1));

    ASSERT_EQ(ConnectTcp(u"abc"), 0u);
    EXPECT_TRUE(services.IsConnected());
    std::vector<velsim::LinkRequest> requests = LinkRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].function, 16);
    EXPECT_EQ(requests[0].registerNumber, kLoginRegister);
    EXPECT_EQ(requests[0].data, LoginBlock("abc"));
    // The instrument answered only after the login: the identification came through it.
    EXPECT_EQ(services.GetSlaveIdRecord().deviceTypeId, 1);
    EXPECT_TRUE(sink.Requests().empty());

    EXPECT_EQ(services.Disconnect(), 0u);
    requests = LinkRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].registerNumber, kLogoutRegister);
    // The logout is a write of the single value 4, high byte first.
    EXPECT_EQ(requests[1].data, (std::vector<uint8_t>{0x00, 0x04}));
    EXPECT_FALSE(host.WithLink([](const velsim::TelemetryLink& link) { return link.LoggedIn(); }));
}

// Checks the two ends of the password length: an empty one sends no login at all, and one that is
// too long is cut to what the block holds.
TEST_F(ServicesConnect, PasswordLengthDecidesTheLoginBlock)
{
    struct Case
    {
        const char16_t* password;
        const char* linkPassword; // null: no link in front
        size_t loginWrites;
        const char* sent;
    };
    // The second password has twelve characters and the link holds its first ten, so the connect
    // succeeds only if "kl" is left off.
    const Case cases[] = {
        {u"", nullptr, 0, ""},
        {u"abcdefghijkl", "abcdefghij", 1, "abcdefghij"},
        {u"Q1", "Q1", 1, "Q1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CWideString(c.password).ToUtf8());
        // A separate instrument for each case keeps the login writes of one case out of the next
        // one's count.
        CaseInstrument instrument(clock);
        ASSERT_NO_FATAL_FAILURE(ConnectToCase(instrument, Instrument(1), c.password, c.linkPassword));
        auto requests =
            instrument.host.WithLink([](const velsim::TelemetryLink& link) { return link.Requests(); });
        ASSERT_EQ(requests.size(), c.loginWrites);
        // The case without a password has no requests, so there is no first element to look at.
        if (c.loginWrites) {
            EXPECT_EQ(requests[0].data, LoginBlock(c.sent));
        }
        services.Disconnect();
    }
}

TEST_F(ServicesConnect, RefusedLoginShowsItsBoxAndLeavesTheObjectNotConnected)
{
    host.EnableLink("secret");
    Serve(Instrument(1));

    uint32_t result = ConnectTcp(u"abc");
    // A refusal comes back as the exception base plus the exception number, here 3.
    EXPECT_EQ(result, kMbExceptionBase + 3) << std::hex << result; // the link's refusal
    EXPECT_FALSE(services.IsConnected());
    auto boxes = sink.Requests();
    ASSERT_EQ(boxes.size(), 1u);
    // The text is built from the returned code, so the test checks the layout of the box without
    // fixing the wording of the error.
    CWideString expected(u"Failed to login to Lomrin.\n\tError: %08x\n\t%s", result, GetErrorText(result));
    EXPECT_EQ(boxes[0].text.ToUtf8(), expected.ToUtf8());
    EXPECT_EQ(boxes[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    // No logout for a login that did not happen.
    EXPECT_EQ(LinkRequests().size(), 1u);
}

// The second connect comes without a disconnect. The link must see two login writes and nothing
// between them, so code that relies on a logout has to call Disconnect itself.
TEST_F(ServicesConnect, ConnectingAgainClosesTheOldConnectionWithoutALogout)
{
    host.EnableLink("abc");
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(u"abc"), 0u);
    ASSERT_EQ(ConnectTcp(u"abc"), 0u);
    auto requests = LinkRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].registerNumber, kLoginRegister);
    EXPECT_EQ(requests[1].registerNumber, kLoginRegister);
}

TEST_F(ServicesConnect, TheTraceFileNeverHoldsThePassword)
{
    SetModbusCommValue(u"Debug Flags", 2); // the connection trace file
    // Ten characters fill the whole block, and repeating one character makes a leak show as an
    // easily found run of 00 51.
    host.EnableLink("QQQQQQQQQQ");
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(u"QQQQQQQQQQ"), 0u);
    services.Disconnect();

    std::string trace = AllTraceText();
    // Asserted first because the absence check below proves something only if the login was traced
    // at all.
    ASSERT_NE(trace.find("Telemetry link login - 20 data bytes: ** ** **"), std::string::npos) << trace;
    // The frames after the login are still traced; the password's characters (00 51 on the wire) are not.
    // A lone "51" may be anything, a clock's seconds included, so the test looks for the character run.
    EXPECT_NE(trace.find("starting write"), std::string::npos);
    EXPECT_EQ(trace.find("00 51 00 51"), std::string::npos) << trace;
}

TEST_F(ServicesConnect, SerialFallBackFromFactorySettingsGoesStraightToAsciiAndReportsWhatWorked)
{
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    velsim::InstrumentDescription desc = Instrument(1);
    // The first attempt uses address 1 in RTU framing. An instrument at address 2 in ASCII framing
    // cannot answer it, which forces the question.
    desc.device.address = 2;
    ServeOnPty(desc, velsim::Framing::Ascii);

    CConnectionParams connection = SerialConnection();
    TWSlaveIdRecord_s id;
    // No answer is set on the sink, so this test relies on the default answer accepting the
    // question; the tests that decline set No themselves.
    ASSERT_EQ(services.Connect(connection, id), 0u);

    auto boxes = sink.Requests();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.ToUtf8(),
              "Failed to connect at settings: Comm: 301 Addr: 1 (RTU,19200,8,E,1)\nFactory Defaults\n"
              "Do you want to try other common settings?");
    EXPECT_EQ(boxes[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    EXPECT_EQ(boxes[1].text.ToUtf8(), "Found device at: Comm: 301 Addr: 2 (ASCII,19200,8,N,1)");
    EXPECT_EQ(boxes[1].style, kMessageBoxOk);
    // Connect writes the settings that worked back into the caller's parameters: the address goes
    // from 1 to 2, mode index 1 is ASCII and parity index 2 is the N of the box text.
    EXPECT_EQ(connection.deviceAddress, 2);
    EXPECT_EQ(connection.transmissionModeIndex, 1u);
    EXPECT_EQ(connection.parityIndex, 2u);
    EXPECT_EQ(services.GetCurrentConnection().deviceAddress, 2);
    EXPECT_EQ(id.deviceTypeId, 1);
    EXPECT_TRUE(services.IsConnected());
}

TEST_F(ServicesConnect, DecliningTheFallBackReturnsTheFailureNotConnected)
{
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.address = 2;
    ServeOnPty(desc, velsim::Framing::Ascii);
    sink.SetAnswer(kMessageBoxIdNo);

    CConnectionParams connection = SerialConnection();
    TWSlaveIdRecord_s id;
    // The high bit marks a failure. Testing only that bit leaves open which error the last attempt
    // gave.
    EXPECT_NE(services.Connect(connection, id) & 0x80000000u, 0u);
    EXPECT_FALSE(services.IsConnected());
    EXPECT_EQ(sink.Requests().size(), 1u);
    // After a refusal the caller's parameters still hold the address that was tried, not a
    // discovered one.
    EXPECT_EQ(connection.deviceAddress, 1);
}

TEST_F(ServicesConnect, TheFallBackQuestionReadsInTheLanguage)
{
    SetModbusCommValue(u"SlaveIdDiscovery TO", 60);
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.address = 2;
    ServeOnPty(desc, velsim::Framing::Ascii);
    // Answering No ends the connect after the question, so exactly one box is left to compare.
    sink.SetAnswer(kMessageBoxIdNo);
    const ScopedLanguage german(kTestLanguages[2]);

    CConnectionParams connection = SerialConnection();
    TWSlaveIdRecord_s id;
    EXPECT_NE(services.Connect(connection, id) & 0x80000000u, 0u);
    ASSERT_EQ(sink.Requests().size(), 1u);
    // The settings and "Factory Defaults" read the same as in the English box; only the sentences
    // around them are translated.
    EXPECT_EQ(sink.Requests()[0].text.ToUtf8(),
              "Verbindung mit diesen Einstellungen fehlgeschlagen: Comm: 301 Addr: 1 (RTU,19200,8,E,1)\n"
              "Factory Defaults\nMöchten Sie andere übliche Einstellungen versuchen?");
}

TEST_F(ServicesConnect, AnInstrumentInItsBootCodeConnectsWithTheWarning)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.bootMode = true;
    Serve(desc);
    // The result is not zero although the connection stands, so a caller must not take every
    // non-zero code for a failed connect.
    EXPECT_EQ(ConnectTcp(), kServiceBootCodeRunning);
    EXPECT_TRUE(services.IsConnected());
    // Starts at a value other than zero, so that the 0 below shows the call has set it.
    uint16_t maxLogs = 7;
    EXPECT_EQ(services.GetMaxLogs(maxLogs), 0u);
    EXPECT_EQ(maxLogs, 0); // not read from an instrument without its application
}

TEST_F(ServicesConnect, AModemCallCarriesTheConnection)
{
    velsim::ServerOptions options;
    options.line = velsim::ServerOptions::Line::Pty;
    options.framing = velsim::Framing::Ascii;
    options.modem = true;
    options.modemOptions.guardMs = 5;
    Serve(Instrument(1), options);
    platform::ModemDefinition modem;
    modem.name = "Sim Modem";
    // The path of the pty is read after Serve, once the server is running.
    modem.devicePath = server.PtyPath();
    modem.escapeGuardMs = 5;
    modem.commandTimeoutMs = 1000;
    // The modem list is not part of the fixture, so the last line empties it again. The checks in
    // between are EXPECT, which lets a failing test still reach that line.
    platform::SetConfiguredModems({modem});

    CConnectionParams connection;
    connection.connectionMethod = kConnectionModem;
    // Has to equal the name of the configured modem, which is how the connection selects its
    // device path.
    connection.modemName = u"Sim Modem";
    connection.phoneNumber = u"555-1234";
    connection.transmissionModeIndex = 1;
    connection.deviceAddress = 1;
    connection.retryCount = 1;
    TWSlaveIdRecord_s id;
    EXPECT_EQ(services.Connect(connection, id), 0u);
    EXPECT_EQ(id.deviceTypeId, 1);
    uint32_t serial = 0;
    EXPECT_EQ(services.GetSerialNumber(serial), 0u);
    EXPECT_EQ(services.Disconnect(), 0u);
    platform::SetConfiguredModems({});
}

TEST_F(ServicesConnect, AnUnknownConnectionMethodIsRefused)
{
    CConnectionParams connection;
    connection.connectionMethod = 4;
    TWSlaveIdRecord_s id;
    EXPECT_EQ(services.Connect(connection, id), kFailure);
    EXPECT_FALSE(services.IsConnected());
}

TEST(SlaveIdDiscovery, TheLargerRetryCountSticksForLaterConnects)
{
    // A local object, so the count it keeps does not reach other tests. Take(5) gives 5 retries,
    // and Take(2) afterwards still gives 5 because the larger value is kept.
    CSlaveIdDiscovery discovery;
    uint32_t timeout = 0;
    uint16_t retries = 0;
    discovery.Take(5, timeout, retries);
    EXPECT_EQ(retries, 5);
    discovery.Take(2, timeout, retries);
    EXPECT_EQ(retries, 5);
    EXPECT_EQ(timeout, 500u);
}

TEST_F(ServicesConnect, SearchFindsTheInstrumentAndEndsNotConnected)
{
    // The search walks the settings at each address in turn; a pty takes any of them.
    ServeOnPty(Instrument(1), velsim::Framing::Rtu);
    CConnectionParams found;
    // An address the instrument does not have, so that the 1 below can only come from the search.
    found.deviceAddress = 99;
    ASSERT_EQ(services.SearchForDevice(kFirstExtraPort, found), 0u);
    EXPECT_EQ(found.serialPort, kFirstExtraPort);
    EXPECT_EQ(found.deviceAddress, 1);
    EXPECT_EQ(found.transmissionModeIndex, 0u);
    EXPECT_LT(found.baudIndex, 8u); // the services' index, not the port's
    uint32_t total = 0, count = 0;
    services.GetSearchProgress(total, count);
    EXPECT_GT(count, 0u);
    EXPECT_FALSE(services.IsConnected());
}

TEST_F(ServicesConnect, ResetBroadcastsTheFactorySettingsAndEndsNotConnected)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.serialSettings = 0x0037; // anything but the factory settings
    // The broadcasts in the other framings reach an RTU line as noise that only a pause clears: the
    // line clears it after 5 ms, and the channel's pauses are cut to 10 ms.
    velsim::ServerOptions options;
    options.line = velsim::ServerOptions::Line::Pty;
    options.framing = velsim::Framing::Rtu;
    options.frameGapMs = 5;
    Serve(desc, options);
    // Declared before the services built with it, so it is destroyed after them.
    CSlaveIdDiscovery ownDiscovery;
    // Only the pause function is replaced. A pause of 3 ms stays 3 ms and one of 1000 ms becomes
    // 10 ms, which is still longer than the 5 ms gap the line needs to drop noise. A cap below
    // that gap would let the noise run into the next broadcast.
    CMVeskServices pausing(
        ModbusClock{
            {},
            [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10u))); }},
        ownDiscovery);

    EXPECT_EQ(pausing.ResetAllDeviceComm(kFirstExtraPort), 0u);
    EXPECT_FALSE(pausing.IsConnected());
    // Read directly from the instrument, since the services end not connected and could not fetch
    // it.
    uint16_t settings = host.With([](velsim::Instrument& i) { return i.ReadRegisters(49201, 1).at(0); });
    EXPECT_EQ(settings, 0x0012);
}

TEST_F(ServicesConnect, ResetReturnsTheBroadcastFailure)
{
    // A port that is not there fails on opening; a TCP connection cannot carry the broadcast.
    EXPECT_NE(services.ResetAllDeviceComm(kFirstExtraPort), 0u);
    Serve(Instrument(1));
    ASSERT_EQ(ConnectTcp(), 0u);
    EXPECT_NE(services.ResetAllDeviceComm(kFirstExtraPort), 0u);
    // The connection made over TCP is gone even though the reset failed, so a caller has to
    // connect again after either outcome.
    EXPECT_FALSE(services.IsConnected());
}

} // namespace
