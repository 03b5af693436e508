/*
 * Dials, exchanges Modbus ASCII frames and hangs up through CModemComm with a simulated modem on
 * the line, and checks result codes, counters and trace text. The fixture puts two modems in the
 * platform's configured list, one that answers and one silent line, and the tests pick them by
 * name in Open. Reads and writes then run over that call until Close, a lost carrier, a time-out
 * or a cancel ends them. The last tests cover how modems are listed and how serial lines are
 * probed for them.
 */
#include "transport/CModemComm.h"

#include "foundation/CTraceFile.h"
#include "platform/ModemCall.h"
#include "platform/SerialPort.h"
#include "platform/SerialPortTable.h"
#include "platform/XdgFolders.h"
#include "support/FakeAtModem.h"
#include "support/PtyPair.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stop_token>
#include <thread>

using namespace TWTools;

namespace {

// The dash stays in the connection name and the trace but is dropped on dialling: the modem is
// expected to get ATDT5551234.
const CWideString kNumber(u"555-1234");
const CWideString kModem(u"Test Modem");

class ModemCommTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Short guard times keep the escape to command mode on hang-up quick.
        platform::ModemDefinition modem;
        modem.name = "Test Modem";
        modem.devicePath = m_modem.Path();
        modem.escapeGuardMs = 5;
        modem.commandTimeoutMs = 1000;
        // The copy keeps the 5 ms guard. Its command time-out is cut to 100 ms because no command
        // on this line is ever answered, so a test that dials it waits that out.
        platform::ModemDefinition silent = modem;
        silent.name = "Silent Modem";
        silent.devicePath = m_silentLine.SlavePath();
        silent.commandTimeoutMs = 100;
        platform::SetConfiguredModems({modem, silent});
        // Lines arrive with their CR LF, so the comparison includes both. The request is 17
        // characters long (colon, 14 hex digits, CR, LF) and the reply 15 (colon, 12 hex digits,
        // CR, LF); the counts passed to Read and the statistics checks rely on these lengths.
        m_modem.SetResponder([](const std::string& line) {
            return line == ":010300000001FB\r\n" ? std::string(":0103020001F9\r\n") : std::string();
        });
    }
    // The modem list is held by the platform layer and outlives the fixture, so it is emptied for
    // whatever test runs next.
    void TearDown() override { platform::SetConfiguredModems({}); }

    FakeAtModem m_modem;
    PtyPair m_silentLine;
};

} // namespace

TEST(DialString, OnlyDigitsAndDialModifiersPass)
{
    struct Case
    {
        const char* number;
        bool valid;
    };
    // Punctuation people write in numbers passes, and so do the dial modifiers. Letters fail
    // wherever they stand, as do a semicolon and a carriage return, because after either one the
    // modem could take the rest of the string as another command.
    const Case cases[] = {
        {"5551234", true},   {"+1 (555) 123-4567", true},
        {"9,5551234", true}, {"*70,555#", true},
        {"555.1234", true},  {"555;ATH", false},
        {"555\rATZ", false}, {"", false},
        {"ATDT", false},     {"1ATZ", false},
        {"abc", false},      {"555/1234", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::IsDialString(c.number), c.valid) << c.number;
    }
    // Only the plus sign and the digits are left; spaces, brackets and the dash go.
    EXPECT_EQ(platform::DialDigits("+1 (555) 123-4567"), "+15551234567");
}

TEST_F(ModemCommTest, FrontsAndArgumentChecks)
{
    CModemComm modem;
    // A modem front is valid from construction, before any call; a serial front becomes valid only
    // with its first Open.
    EXPECT_TRUE(modem.IsValid());
    EXPECT_FALSE(modem.IsOpen());
    EXPECT_EQ(modem.GetType(), kTransportTypeModem);
    EXPECT_EQ(modem.AsModem(), &modem);
    EXPECT_EQ(modem.AsHid(), nullptr);
    EXPECT_EQ(modem.Open(u"", kModem, 5000), kModemInvalidPhoneNumber);
    EXPECT_EQ(modem.Open(kNumber, u"", 5000), kModemInvalidModem);
    EXPECT_EQ(modem.Open(u"555;ATH", kModem, 5000), kModemInvalidPhoneNumber);
    EXPECT_TRUE(m_modem.Commands().empty()) << "a bad number never reaches the modem";
    // An unknown name has its own code, apart from the one for an empty name.
    EXPECT_EQ(modem.Open(kNumber, u"No Such Modem", 5000), kModemNotFound);
    EXPECT_FALSE(modem.IsOpen());

    CByteBuffer out;
    EXPECT_EQ(modem.Write(Bytes("x"), 0), kModemPortClosed);
    // The open check comes before the length check, so even an empty buffer is refused on a closed
    // line.
    EXPECT_EQ(modem.Write(CByteBuffer(), 0), kModemPortClosed);
    EXPECT_EQ(modem.Read(5, out, 100, nullptr), kModemPortClosed);
    // Purging with no call up counts as success, unlike reading and writing.
    EXPECT_EQ(modem.PurgeAll(), 0u);
    // Release does not leave the front empty: afterwards it is still valid and holds one
    // reference.
    modem.Release();
    EXPECT_TRUE(modem.IsValid());
    EXPECT_EQ(modem.GetRefCount(), 1u);
}

TEST_F(ModemCommTest, DialExchangeAndHangUp)
{
    CModemComm modem;
    ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    EXPECT_TRUE(modem.IsOpen());
    EXPECT_EQ(modem.GetName(), CWideString(u"Phone-555-1234"));
    EXPECT_TRUE(m_modem.WaitForCommand("ATDT5551234"));
    // Repeating the number and modem of the running call succeeds and keeps it. A different number
    // is refused while the call is up, so the caller has to close first.
    EXPECT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    EXPECT_EQ(modem.Open(u"5559999", kModem, 5000), kModemAlreadyOpen);

    // A copy made through the abstract interface shares the implementation and its call, which is
    // why the reference count rises to 2 and the copy can do the exchange.
    CModemComm channelCopy(*static_cast<IIOAbstract&>(modem).AsModem());
    EXPECT_EQ(modem.GetRefCount(), 2u);
    ASSERT_EQ(channelCopy.PurgeAll(), 0u);
    ASSERT_EQ(channelCopy.Write(Bytes(":010300000001FB\r\n"), 0), 0u);
    CByteBuffer out;
    ASSERT_EQ(channelCopy.Read(15, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":0103020001F9\r\n");

    uint32_t written = 0, raw = 0, expanded = 0;
    // The counters belong to the shared call, so the traffic of the copy shows up here. Raw and
    // expanded agree because the reply has no byte above 0x7F.
    modem.GetStatistics(written, raw, expanded);
    EXPECT_EQ(written, 17u);
    EXPECT_EQ(raw, 15u);
    EXPECT_EQ(expanded, 15u);

    ASSERT_EQ(modem.Close(), 0u);
    // Closing through one front ends the call for all fronts that share it.
    EXPECT_FALSE(channelCopy.IsOpen());
    EXPECT_TRUE(m_modem.WaitForCommand("ATH"));
    EXPECT_EQ(modem.Close(), 0u);
}

TEST_F(ModemCommTest, RepliesAreCutToTheMessageAndHighBytesExpand)
{
    m_modem.SetResponder([](const std::string& line) -> std::string {
        if (line == "1\r\n") {
            // The length is given explicitly for the noise bytes. Ten bytes go out: 2 of noise, 5
            // characters, the byte 0x8A, CR and LF.
            return std::string("\x01\xFF", 2) + ":0183\x8A" + "\r\n"; // noise, then an exception reply
        }
        if (line == "2\r\n") {
            return ":0103"; // never ends
        }
        return std::string();
    });
    CModemComm modem;
    ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    CByteBuffer out;
    ASSERT_EQ(modem.Write(Bytes("1\r\n"), 0), 0u);
    // Asking for 17 does not mean waiting for 17: the read finishes at the line feed, and the
    // noise before the colon is dropped. The byte 0x8A turns into the two characters "0A", so nine
    // characters come back.
    ASSERT_EQ(modem.Read(17, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":01830A\r\n");
    uint32_t written = 0, raw = 0, expanded = 0;
    modem.GetStatistics(written, raw, expanded);
    // Raw counts the 10 bytes as received, noise included. The two high bytes, 0xFF and 0x8A, each
    // grow by one character, which gives 12 expanded.
    EXPECT_EQ(raw, 10u);
    EXPECT_EQ(expanded, 12u);

    ASSERT_EQ(modem.Write(Bytes("2\r\n"), 0), 0u);
    EXPECT_EQ(modem.Read(17, out, 200, nullptr), kModemReadTimeout);
    // A read that times out still hands over what it got, in place of the previous contents of the
    // buffer.
    EXPECT_EQ(Text(out), ":0103");
    CProgressStatus cancel;
    // The cancel word is set before the read starts, so the read must notice it and not sit out
    // its 5 seconds.
    cancel.SetCancel(1);
    EXPECT_EQ(modem.Read(17, out, 5000, &cancel), kModemReadCancelled);
}

TEST_F(ModemCommTest, AReplyBeforeTheReadStartsIsKept)
{
    CModemComm modem;
    ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    ASSERT_EQ(modem.Write(Bytes(":010300000001FB\r\n"), 0), 0u);
    // The whole reply is in before the read begins.
    for (uint32_t written = 0, raw = 0, expanded = 0; raw < 15;) {
        // The raw counter moves when bytes arrive, without any Read running. Once it reaches 15
        // the reply is complete and must have been stored for the Read below.
        modem.GetStatistics(written, raw, expanded);
        std::this_thread::yield();
    }
    CByteBuffer out;
    ASSERT_EQ(modem.Read(15, out, 5000, nullptr), 0u);
    EXPECT_EQ(Text(out), ":0103020001F9\r\n");
}

TEST_F(ModemCommTest, FailedCallsAreReportedAndLeaveItIdle)
{
    struct Case
    {
        FakeAtModem::Answer answer;
        uint32_t timeoutMs;
    };
    const Case cases[] = {
        {FakeAtModem::Answer::Busy, 5000},
        {FakeAtModem::Answer::NoCarrier, 5000},
        {FakeAtModem::Answer::NoDialTone, 5000},
        {FakeAtModem::Answer::Silent, 300}, // nobody answers: the open time-out ends it
    };
    for (const Case& c : cases) {
        m_modem.SetAnswer(c.answer);
        CModemComm modem;
        EXPECT_EQ(modem.Open(kNumber, kModem, c.timeoutMs), kModemConnectFailure)
            << static_cast<int>(c.answer);
        EXPECT_FALSE(modem.IsOpen());
    }
    // The same line connects after four failed calls, so none of them may have left it held or in
    // the middle of a call.
    m_modem.SetAnswer(FakeAtModem::Answer::Connect);
    CModemComm modem;
    EXPECT_EQ(modem.Open(kNumber, kModem, 5000), 0u);

    CModemComm silent;
    // The lower-case name still finds "Silent Modem", so the lookup ignores case. A modem that is
    // found but does not answer commands gets a code different from a failed call or an unknown
    // name.
    EXPECT_EQ(silent.Open(kNumber, u"silent modem", 5000), kModemNotInService);
}

TEST_F(ModemCommTest, RemoteHangUpEndsTheReadAndTheNextWrite)
{
    CModemComm modem;
    ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    CByteBuffer out;
    uint32_t result = 0;
    // With a ten-minute time-out, only the lost carrier can end this read in reasonable time. The
    // result is the same whether the carrier drops before or during the read, and it is looked at
    // only after the join.
    std::thread reader([&] { result = modem.Read(17, out, 600000, nullptr); });
    m_modem.DropCarrier();
    reader.join();
    EXPECT_EQ(result, kModemPortClosed);
    EXPECT_EQ(modem.Write(Bytes(":010300000001FB\r\n"), 600000), kModemPortClosed);
    EXPECT_FALSE(modem.IsOpen());

    // Opening again places a new call: a dropped one is never reported as open.
    FakeAtModem second;
    platform::ModemDefinition other;
    other.name = "Second Modem";
    other.devicePath = second.Path();
    other.escapeGuardMs = 5;
    platform::SetConfiguredModems({other});
    ASSERT_EQ(modem.Open(kNumber, u"Second Modem", 5000), 0u);
    EXPECT_TRUE(modem.IsOpen());
    EXPECT_TRUE(second.WaitForCommand("ATDT5551234"));
    EXPECT_EQ(modem.Close(), 0u);
}

TEST_F(ModemCommTest, AWriteThatTimedOutDoesNotSwallowTheNextOne)
{
    CModemComm modem;
    ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
    m_modem.Pause(true);
    // One mebibyte is more than the line takes while the modem is paused, so the write cannot
    // finish within its 50 ms.
    const std::string flood(1 << 20, 'f');
    EXPECT_EQ(modem.Write(Bytes(flood), 50), kModemWriteTimeout);
    m_modem.Pause(false);
    ASSERT_EQ(modem.Write(Bytes("NEXT\r\n"), 20000), 0u);
    // Only the end of the received data is compared, since how much of the flood got through is
    // not fixed.
    EXPECT_TRUE(m_modem.WaitForDataEnding("NEXT\r\n"));
}

TEST_F(ModemCommTest, TraceLinesAndASafeTracePath)
{
    TempDir dir;
    const auto path = dir.Path() / "Modem_TraceLog.txt";
    {
        CModemComm modem;
        // The log is opened before dialling so that the connect steps are in it too.
        ASSERT_EQ(modem.OpenTraceLog(CWideString::FromUtf8(path.string())), 0u);
        ASSERT_EQ(modem.Open(kNumber, kModem, 5000), 0u);
        ASSERT_EQ(modem.Write(Bytes(":010300000001FB\r\n"), 0), 0u);
        CByteBuffer out;
        ASSERT_EQ(modem.Read(15, out, 5000, nullptr), 0u);
        ASSERT_EQ(modem.Close(), 0u);
    }
    const std::string trace = ReadFile(path);
    // Each entry is searched for on its own, so neither the order nor changing parts such as times
    // matter. Frames are printed in groups of four: in the 17-character request CR is the 16th and
    // closes a group, which puts a space before <LF>, while in the 15-character reply both fall in
    // the last group.
    const char* expected[] = {
        "Module: CModemCommImpl Time: ",
        "   Modem open - phone: 555-1234 modem: Test Modem",
        "   Modem: Test Modem call state change: Connecting...",
        "   Modem: Test Modem call state change: Connected",
        "   Modem: Test Modem - write thread released open thread",
        "   Modem open - result: 00000000",
        "   Modem: Test Modem Starting write\r\n   :010 3000 0000 1FB<CR> <LF>",
        "   Modem write complete - result: 00000000",
        "   Modem: Test Modem Starting read, #bytes: 15 TO(ms):5000",
        "   Modem - read complete - #bytes read: 15, result: 00000000\r\n   :010 3020 001F 9<CR><LF>",
        "   Modem: Test Modem call state change: Disconnected",
        "   Modem: Test Modem connection closing - phone#:555-1234",
        "   Modem: Test Modem port closed",
        "   Modem - read thread dead",
        "   Modem: Test Modem call state change: Idle",
        "   Modem: Test Modem - write thread dead.",
        "   Modem connection closed",
    };
    for (const char* line : expected) {
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\n---\n" << trace;
    }

    CModemComm hostile;
    EXPECT_EQ(hostile.Open(u"../../../etc/passwd", kModem, 5000), kModemInvalidPhoneNumber);
    // Even after a refused Open, the trace file must lie directly in the state folder: slashes or
    // dots in a number must not lead to another directory.
    const std::string tracePath = ConnectionTraceFilePath(hostile.GetName()).ToUtf8();
    EXPECT_EQ(std::filesystem::path(tracePath).parent_path(), std::filesystem::path(platform::StateFolder()));
    EXPECT_EQ(tracePath.find("/.."), std::string::npos) << tracePath;
}

TEST_F(ModemCommTest, ModemListIsTheConfiguredOnesOrTheLinesThatAnswer)
{
    CDynArray<CWideString> names;
    ASSERT_EQ(CModemComm::EnumerateModems(names), 0u);
    // The configured list is returned as it stands and in its order, without asking the lines, so
    // the silent modem counts too.
    ASSERT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(names[0], CWideString(u"Test Modem"));

    // The silent line comes first and is passed over after 300 ms. A modem found by probing has no
    // configured name, so its path serves as the name.
    const auto found = platform::ProbeModems({m_silentLine.SlavePath(), m_modem.Path()}, 300);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].devicePath, m_modem.Path());
    EXPECT_EQ(found[0].name, m_modem.Path());
}

TEST_F(ModemCommTest, TheProbeLeavesALineInUseAlone)
{
    {
        platform::SerialPort inUse;
        ASSERT_EQ(inUse.Open(m_modem.Path()), 0);
        // The probe cannot open a line that is held exclusively and must skip it without writing.
        // Once the holder goes out of scope the same line is found.
        EXPECT_TRUE(platform::ProbeModems({m_modem.Path()}, 300).empty());
    }
    EXPECT_TRUE(m_modem.Commands().empty()) << "wrote to a line in use";
    EXPECT_EQ(platform::ProbeModems({m_modem.Path()}, 300).size(), 1u);
}

TEST_F(ModemCommTest, AStopEndsTheProbeAtOnce)
{
    // With no configured modems, listing falls back to probing the serial ports, here just the
    // extra path. A stop requested beforehand gives an empty list and still reports success.
    platform::SetConfiguredModems({});
    platform::SetExtraSerialPortPaths({m_modem.Path()});
    std::stop_source stopped;
    stopped.request_stop();
    CDynArray<CWideString> names;
    EXPECT_EQ(CModemComm::EnumerateModems(names, stopped.get_token()), 0u);
    EXPECT_EQ(names.GetCount(), 0u);
    platform::SetExtraSerialPortPaths({});

    // Stopped while it waits on a silent line, it never reaches the modem behind it (the wait would
    // last a minute).
    std::stop_source cancel;
    std::vector<platform::ModemDefinition> found;
    std::thread probe([&] {
        found = platform::ProbeModems({m_silentLine.SlavePath(), m_modem.Path()}, 60000, cancel.get_token());
    });
    // Seeing the command on the silent line proves that the probe is waiting there, so the stop
    // lands in the middle of that wait.
    EXPECT_EQ(m_silentLine.ReadUntil('\r'), "AT\r");
    cancel.request_stop();
    probe.join();
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(m_modem.Commands().empty());
}
