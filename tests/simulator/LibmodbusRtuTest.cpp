// libmodbus reads the simulator over a pseudo-terminal in RTU framing; ASCII and the modem front
// are driven with raw frames on the same kind of line.

#include "PtyClient.h"
#include "SimServer.h"
#include "SimTestSupport.h"

#include <modbus/modbus.h>

#include <cerrno>

using namespace velsim;
using simtest::LoadFixture;
using simtest::PtyClient;

namespace {

// Serves a simulated instrument on a pseudo-terminal and checks what a client gets back from the
// other end. A test first calls StartServer, which loads the description, starts the server and
// makes PtyPath usable; it then opens that path with libmodbus or as a raw PtyClient. Requests go
// through m_server to m_host, and NextFault changes the fault plan inside that same host, so a
// fault can be set while the line is open. The clock, host and server are built in this order
// because each one is constructed from the one before it.
class PtyServerTest : public ::testing::Test
{
protected:
    void StartServer(Framing framing, bool modem = false, uint32_t baud = 0)
    {
        std::string error;
        ASSERT_TRUE(m_host.Install(LoadFixture("pellix.desc"), error)) << error;
        ServerOptions o;
        o.line = ServerOptions::Line::Pty;
        o.framing = framing;
        o.modem = modem;
        // With echo on, the typed command would come back ahead of each result code, and the exact
        // comparisons in the modem test would fail.
        o.modemOptions.echo = false;
        o.baud = baud;
        ASSERT_TRUE(m_server.Start(o, error)) << error;
        ASSERT_FALSE(m_server.PtyPath().empty());
    }

    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function that returns void.
    // The 300 ms response time-out is also how long each unanswered read takes.
    modbus_t* OpenRtu()
    {
        modbus_t* ctx = modbus_new_rtu(m_server.PtyPath().c_str(), 19200, 'E', 8, 1);
        EXPECT_NE(ctx, nullptr);
        EXPECT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
        modbus_set_slave(ctx, 7);
        modbus_set_response_timeout(ctx, 0, 300000);
        return ctx;
    }

    void CloseRtu(modbus_t* ctx)
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }

    void NextFault(const std::string& spec)
    {
        FaultRule rule;
        std::string error;
        ASSERT_TRUE(FaultPlan::Parse(spec, rule, error)) << error;
        // Transactions() is the number counted so far and rules count from zero, so this is the
        // index of the next request: after three transactions, from = 3 hits the fourth.
        rule.from = m_host.Faults().Transactions();
        m_host.Faults().Add(rule);
    }

    SystemClock m_clock;
    InstrumentHost m_host{m_clock};
    SimServer m_server{m_host};
};

// Puts the unit address in front of the PDU and the CRC behind it, so a PDU of 4 bytes gives a
// frame of 7.
Bytes RtuFrame(uint8_t unit, Bytes pdu)
{
    Adu adu;
    adu.unit = unit;
    adu.pdu = std::move(pdu);
    return EncodeFrame(Framing::Rtu, adu);
}

} // namespace

TEST_F(PtyServerTest, LibmodbusReadsRegistersAndSlaveIdOverRtu)
{
    StartServer(Framing::Rtu);
    modbus_t* ctx = OpenRtu();
    uint16_t regs[3] = {};
    ASSERT_EQ(modbus_read_registers(ctx, 49001 - 40001, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 1);
    // The high word comes first: 0x0040 and 0xBA51 make 0x0040BA51, which is 4242001.
    EXPECT_EQ(uint32_t(regs[1]) << 16 | regs[2], 4242001u);
    uint8_t id[64] = {};
    ASSERT_EQ(modbus_report_slave_id(ctx, sizeof id, id), 23) << modbus_strerror(errno);
    EXPECT_EQ(id[0], 0x57);
    EXPECT_EQ(id[1], 0xFF);
    EXPECT_EQ(id[13] << 8 | id[14], 2);   // register map version
    EXPECT_EQ(id[19] << 8 | id[20], 512); // packet size
    CloseRtu(ctx);
}

TEST_F(PtyServerTest, LibmodbusSeesBadCrcSilenceAndBusyOverRtu)
{
    StartServer(Framing::Rtu);
    modbus_t* ctx = OpenRtu();
    uint16_t v = 0;
    // Each fault is set right before the read it should hit, as its start index is taken at that
    // moment. The last read, with no new rule, shows that times=1 has run out and that the line
    // still works after all three faults.
    NextFault("badcrc,times=1");
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &v), -1);
    EXPECT_EQ(errno, EMBBADCRC);
    NextFault("silence,times=1");
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &v), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    NextFault("busy,times=1");
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &v), -1);
    EXPECT_EQ(errno, EMBXSBUSY);
    EXPECT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &v), 1);
    EXPECT_EQ(v, 1);
    CloseRtu(ctx);
}

TEST_F(PtyServerTest, PacedAnswersArriveWhole)
{
    StartServer(Framing::Rtu, false, 115200);
    modbus_t* ctx = OpenRtu();
    // The answer has 69 bytes: address, function, byte count, 64 data bytes and two CRC bytes. The
    // longer time-out leaves room for them to arrive at the set pace.
    modbus_set_response_timeout(ctx, 2, 0);
    uint16_t name[32] = {};
    ASSERT_EQ(modbus_read_registers(ctx, 49019 - 40001, 32, name), 32) << modbus_strerror(errno);
    EXPECT_EQ(simtest::RegistersToText(std::vector<uint16_t>(name, name + 32)), u"Well 12 logger");
    CloseRtu(ctx);
}

TEST_F(PtyServerTest, AsciiFramesAreAnsweredWithUpperCaseLrc)
{
    StartServer(Framing::Ascii);
    PtyClient line(m_server.PtyPath());
    ASSERT_TRUE(line.IsOpen());
    // Address 7, read 49001 (start 0x2328), one register; LRC 0xAA.
    line.Write(std::string(":070323280001AA\r\n"));
    std::string answer = line.ReadText("\r\n");
    // 07 03 02 00 01, LRC = -(7+3+2+0+1) = 0xF3
    EXPECT_EQ(answer, ":0703020001F3\r\n");
    // A wrong LRC gets no answer; the next good frame does.
    line.Write(std::string(":070323280001AB\r\n:070323280001AA\r\n"));
    EXPECT_EQ(line.ReadText("\r\n"), ":0703020001F3\r\n");
}

TEST_F(PtyServerTest, ModemFrontDialsCarriesDataAndDropsTheLine)
{
    StartServer(Framing::Rtu, true);
    PtyClient line(m_server.PtyPath());
    ASSERT_TRUE(line.IsOpen());
    line.Write(std::string("AT\r"));
    EXPECT_EQ(line.ReadText("OK\r\n"), "\r\nOK\r\n");
    line.Write(std::string("ATDT5551234\r"));
    EXPECT_EQ(line.ReadText("9600\r\n"), "\r\nCONNECT 9600\r\n");

    Bytes request = RtuFrame(7, {0x03, 0x23, 0x28, 0x00, 0x01});
    line.Write(request);
    EXPECT_EQ(line.ReadBytes(7), RtuFrame(7, {0x03, 0x02, 0x00, 0x01}));

    // Three bytes of the answer, 07 03 02, get out before the call ends; the modem's own message
    // then follows on the same line.
    NextFault("drop:3,times=1");
    line.Write(request);
    std::string dropped = line.ReadText("NO CARRIER\r\n");
    Bytes full = RtuFrame(7, {0x03, 0x02, 0x00, 0x01});
    EXPECT_EQ(dropped, std::string(full.begin(), full.begin() + 3) + "\r\nNO CARRIER\r\n");

    // On-hook again: the line takes AT commands, not frames.
    line.Write(std::string("ATH\r"));
    EXPECT_EQ(line.ReadText("OK\r\n"), "\r\nOK\r\n");
}

TEST_F(PtyServerTest, LibmodbusReadsThroughTheModemAfterADial)
{
    StartServer(Framing::Rtu, true);
    {
        PtyClient dialer(m_server.PtyPath());
        dialer.Write(std::string("ATDT1\r"));
        // Offset 2 is just behind the CR LF that starts every result code.
        ASSERT_EQ(dialer.ReadText("\r\n\r\n").find("CONNECT 9600"), 2u);
    }
    modbus_t* ctx = OpenRtu();
    uint16_t v = 0;
    ASSERT_EQ(modbus_read_registers(ctx, 49001 - 40001, 1, &v), 1) << modbus_strerror(errno);
    EXPECT_EQ(v, 1);
    CloseRtu(ctx);
}
