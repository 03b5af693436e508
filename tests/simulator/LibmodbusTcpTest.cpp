// An independent master (libmodbus) reads the simulator over Modbus-IP on 127.0.0.1.

#include "SimServer.h"
#include "SimTestSupport.h"

#include <modbus/modbus.h>

#include <cerrno>

using namespace velsim;
using simtest::LoadFixture;

namespace {

// Starts a fresh simulator for each test and reads it through libmodbus over a TCP connection.
// SetUp installs the description before the server starts and connects last, because the port is
// known only once the server runs. Requests travel from m_ctx to m_server and on to m_host, whose
// fault plan NextFault changes between requests. TearDown gives up the client before it stops the
// server.
class LibmodbusTcpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_host.Install(LoadFixture("pellix.desc"), error)) << error;
        ServerOptions o;
        o.line = ServerOptions::Line::Tcp;
        o.framing = Framing::Ip;
        ASSERT_TRUE(m_server.Start(o, error)) << error;
        ASSERT_NE(m_server.Port(), 0);
        Connect();
    }

    void TearDown() override
    {
        Disconnect();
        m_server.Stop();
    }

    // Sets the unit address and the time-out on every new context, so a test that reconnects gets
    // the same settings as after SetUp.
    void Connect()
    {
        m_ctx = modbus_new_tcp("127.0.0.1", m_server.Port());
        ASSERT_NE(m_ctx, nullptr);
        ASSERT_EQ(modbus_connect(m_ctx), 0) << modbus_strerror(errno);
        modbus_set_slave(m_ctx, 7);
        modbus_set_response_timeout(m_ctx, 0, 300000);
    }

    // The null check lets a test disconnect by itself before TearDown does so again. It also
    // covers a SetUp that failed before Connect, since TearDown runs then too.
    void Disconnect()
    {
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
            m_ctx = nullptr;
        }
    }

    // Holding register n read through libmodbus (PDU start = n - 40001).
    int Read(uint16_t reg, int count, uint16_t* out)
    {
        return modbus_read_registers(m_ctx, reg - 40001, count, out);
    }

    // A fault for the next transaction(s) only.
    void NextFault(const std::string& spec)
    {
        FaultRule rule;
        std::string error;
        ASSERT_TRUE(FaultPlan::Parse(spec, rule, error)) << error;
        rule.from = m_host.Faults().Transactions();
        m_host.Faults().Add(rule);
    }

    SystemClock m_clock;
    InstrumentHost m_host{m_clock};
    SimServer m_server{m_host};
    modbus_t* m_ctx = nullptr;
};

} // namespace

TEST_F(LibmodbusTcpTest, HoldingRegistersHoldTheDescriptionValues)
{
    uint16_t id[3] = {};
    ASSERT_EQ(Read(49001, 3, id), 3) << modbus_strerror(errno);
    EXPECT_EQ(id[0], 1);
    EXPECT_EQ(uint32_t(id[1]) << 16 | id[2], 4242001u);

    uint16_t name[32] = {};
    // Text takes one register per character in a field of 32 registers, and the unused rest is not
    // part of the result.
    ASSERT_EQ(Read(49019, 32, name), 32);
    EXPECT_EQ(simtest::RegistersToText(std::vector<uint16_t>(name, name + 32)), u"Well 12 logger");
    ASSERT_EQ(Read(49051, 32, name), 32);
    EXPECT_EQ(simtest::RegistersToText(std::vector<uint16_t>(name, name + 32)), u"North field");

    uint16_t gravity[2] = {};
    ASSERT_EQ(Read(40100, 2, gravity), 2);
    EXPECT_EQ(gravity[0], 0x3FA0); // 1.25f
    EXPECT_EQ(gravity[1], 0x0000);

    uint16_t maxLogs = 0;
    ASSERT_EQ(Read(49010, 1, &maxLogs), 1);
    EXPECT_EQ(maxLogs, 8);

    // Input registers read the same cells.
    uint16_t input = 0;
    // Input registers are numbered from 30001, so taking off another 10000 gives start 9000, the
    // same as for holding register 49001.
    ASSERT_EQ(modbus_read_input_registers(m_ctx, 49001 - 30001 - 10000, 1, &input), 1);
    EXPECT_EQ(input, 1);
}

TEST_F(LibmodbusTcpTest, ReportSlaveIdCarriesTheIdentity)
{
    uint8_t data[64] = {};
    int n = modbus_report_slave_id(m_ctx, sizeof data, data);
    ASSERT_EQ(n, 23) << modbus_strerror(errno);
    const uint8_t expected[23] = {0x57, 0xFF, 0x01, 0x54, 0x57, 0x00, 0x01, 0x00, 0xE7, 0x00, 0x6B, 0x00,
                                  0x04, 0x00, 0x02, 0x00, 0x40, 0xBA, 0x51, 0x02, 0x00, 0x00, 0x04};
    // Compares byte by byte, so a failure names the position that differs instead of just
    // reporting unequal arrays.
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(data[i], expected[i]) << "byte " << i;
    }
}

TEST_F(LibmodbusTcpTest, WritesAreKeptAndRefusedWhereTheMapSaysSo)
{
    // The 28 registers after "Lake" are zero and are written too. With only four registers
    // written, the tail of "North field" would stay behind the new text.
    uint16_t site[32] = {'L', 'a', 'k', 'e'};
    ASSERT_EQ(modbus_write_registers(m_ctx, 49051 - 40001, 32, site), 32) << modbus_strerror(errno);
    uint16_t back[32] = {};
    ASSERT_EQ(Read(49051, 32, back), 32);
    EXPECT_EQ(simtest::RegistersToText(std::vector<uint16_t>(back, back + 32)), u"Lake");

    uint16_t value = 9;
    EXPECT_EQ(modbus_write_registers(m_ctx, 49001 - 40001, 1, &value), -1); // device type is read-only
    // Start 7999 is not in the register map, so the simulator answers with exception 2, which
    // libmodbus reports as EMBXILADD.
    EXPECT_EQ(Read(48000, 1, back), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(Read(49001, 126, back), -1); // libmodbus refuses more than 125 itself
}

TEST_F(LibmodbusTcpTest, InjectedFaultsReachTheMaster)
{
    uint16_t v = 0;
    NextFault("busy,times=1");
    EXPECT_EQ(Read(49001, 1, &v), -1);
    EXPECT_EQ(errno, EMBXSBUSY);
    EXPECT_EQ(Read(49001, 1, &v), 1);

    // fn=3 limits the rule to the function that modbus_read_registers sends, so the read below is
    // the one it hits.
    NextFault("exception:2,times=1,fn=3");
    EXPECT_EQ(Read(49001, 1, &v), -1);
    EXPECT_EQ(errno, EMBXILADD);

    NextFault("silence,times=1");
    EXPECT_EQ(Read(49001, 1, &v), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    // A good read after the silence shows that the connection outlives a request that got no
    // answer.
    EXPECT_EQ(Read(49001, 1, &v), 1);

    NextFault("badcrc,times=1"); // Modbus-IP has no CRC: the transaction id comes back wrong
    EXPECT_EQ(Read(49001, 1, &v), -1);
    EXPECT_EQ(errno, EMBBADDATA);

    // The delay is shorter than the 300 ms response time-out, so the late answer still counts as a
    // normal one.
    NextFault("delay:30,times=1");
    EXPECT_EQ(Read(49001, 1, &v), 1);
    EXPECT_EQ(v, 1);
}

TEST_F(LibmodbusTcpTest, DroppedLineClosesTheConnection)
{
    uint16_t v = 0;
    // Five bytes are fewer than the 7-byte header of a Modbus-IP answer, so libmodbus cannot
    // complete even the header and the read fails. The reads after the reconnect need a server
    // that accepts a second client.
    NextFault("drop:5,times=1");
    EXPECT_EQ(Read(49001, 1, &v), -1);
    Disconnect();
    Connect();
    EXPECT_EQ(Read(49001, 1, &v), 1);
    EXPECT_EQ(v, 1);
}

TEST_F(LibmodbusTcpTest, BootCodeFaultSwitchesTheRunIndicator)
{
    // The rule covers one transaction, but its effect stays: the slave id request uses it up, and
    // the register read after it is still refused.
    NextFault("boot,times=1");
    uint8_t data[64] = {};
    ASSERT_EQ(modbus_report_slave_id(m_ctx, sizeof data, data), 23);
    EXPECT_EQ(data[1], 0x00);
    uint16_t v = 0;
    EXPECT_EQ(Read(49001, 1, &v), -1); // the boot code has no register map
    EXPECT_EQ(errno, EMBXILADD);
}

TEST_F(LibmodbusTcpTest, OtherAddressesGetNoAnswer)
{
    // The instrument answers to address 7. A request for another address gets silence rather than
    // an exception, so this read lasts the full time-out.
    modbus_set_slave(m_ctx, 8);
    uint16_t v = 0;
    EXPECT_EQ(Read(49001, 1, &v), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
}
