// The AT modem front's logic with a fake time, and the fault plan and description parsers.

#include "Description.h"
#include "FaultPlan.h"
#include "ModemFront.h"

#include <gtest/gtest.h>

using namespace velsim;

namespace {

// Drives the modem logic, the fault plan and the description parser directly, with no line, server
// or real clock. The modem gets its time as a millisecond argument, so guard times pass without
// waiting, and its output is split into bytes for the caller's line and bytes for the instrument.
// The fault plan moves on by one transaction with each Next call, so the order of the calls is
// part of each test. The parser tests feed text to ParseDescription and check the changed
// description or the exact error message.
std::string Text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Keeps the modem together with its two outputs. Send empties both first, so a check after it sees
// just what that call produced; OnTimer is called on the modem itself and gets the buffers as the
// last Send left them.
struct ModemLine
{
    ModemFront modem;
    Bytes toLine;
    Bytes toInstrument;

    explicit ModemLine(ModemOptions o) : modem(o) {}
    void Send(const std::string& s, uint64_t nowMs)
    {
        toLine.clear();
        toInstrument.clear();
        modem.FromLine(reinterpret_cast<const uint8_t*>(s.data()), s.size(), nowMs, toLine, toInstrument);
    }
};

ModemOptions Quiet()
{
    ModemOptions o;
    o.echo = false;
    o.guardMs = 1000;
    return o;
}

} // namespace

TEST(ModemFrontTest, CommandsDialAndEscape)
{
    ModemLine m(Quiet());
    // Several commands after one AT share a single OK.
    m.Send("ATE0V1&C1S0=0\r", 0);
    EXPECT_EQ(Text(m.toLine), "\r\nOK\r\n");
    // A line that does not start with AT is an error and leaves the modem in command mode.
    m.Send("hello\r", 10);
    EXPECT_EQ(Text(m.toLine), "\r\nERROR\r\n");
    // The space and the dash are dropped from the dialed number, as LastNumber shows.
    m.Send("ATDT 555-1234\r", 20);
    EXPECT_EQ(Text(m.toLine), "\r\nCONNECT 9600\r\n");
    EXPECT_EQ(m.modem.LastNumber(), "5551234");
    EXPECT_TRUE(m.modem.InData());

    // In data, "+" bytes inside a frame are data.
    m.Send("AB+++C", 100);
    EXPECT_EQ(Text(m.toInstrument), "AB+++C");
    // "+++" after a guard time, then a guard time of silence: command mode.
    m.Send("+++", 1200);
    EXPECT_TRUE(m.toInstrument.empty());
    ASSERT_TRUE(m.modem.NextDeadline());
    EXPECT_EQ(*m.modem.NextDeadline(), 2200u);
    m.modem.OnTimer(2200, m.toLine, m.toInstrument);
    EXPECT_EQ(Text(m.toLine), "\r\nOK\r\n");
    EXPECT_FALSE(m.modem.InData());
    // The escape left the call up, so ATO returns to data without dialing again.
    m.Send("ATO\r", 2300);
    EXPECT_EQ(Text(m.toLine), "\r\nCONNECT 9600\r\n");
    // "+++" followed by data within the guard time stays data.
    m.Send("+++", 4000);
    // X comes 100 ms after the plus signs, inside the guard time. The held bytes are released
    // ahead of it, so nothing is lost or reordered.
    m.Send("X", 4100);
    EXPECT_EQ(Text(m.toInstrument), "+++X");

    EXPECT_EQ(Text(m.modem.DropCall()), "\r\nNO CARRIER\r\n");
    EXPECT_FALSE(m.modem.Connected());
}

TEST(ModemFrontTest, EchoAndDialResults)
{
    ModemOptions o = Quiet();
    o.echo = true;
    o.dialResult = "busy";
    ModemLine m(o);
    m.Send("AT\r", 0);
    // The echo is "AT" with its CR, and the result code brings its own CR LF in front, hence two
    // CRs in a row.
    EXPECT_EQ(Text(m.toLine), "AT\r\r\nOK\r\n");
    m.Send("ATDT1\r", 10);
    EXPECT_EQ(Text(m.toLine), "ATDT1\r\r\nBUSY\r\n");
    EXPECT_FALSE(m.modem.Connected());
}

TEST(FaultPlanTest, RulesApplyFromTheirTransactionAndCount)
{
    FaultPlan plan;
    FaultRule rule;
    std::string error;
    ASSERT_TRUE(FaultPlan::Parse("busy,from=1,times=2", rule, error)) << error;
    plan.Add(rule);
    ASSERT_TRUE(FaultPlan::Parse("exception:0x84,fn=16", rule, error)) << error;
    plan.Add(rule);
    // Transactions count from zero: from=1 with times=2 spares number 0, hits 1 and 2, and is used
    // up at 3. Numbers 4 and 5 then show that fn=16 leaves function 3 alone. Transactions() counts
    // all six, faulted or not.
    EXPECT_FALSE(plan.Next(3).busy);
    EXPECT_TRUE(plan.Next(3).busy);
    EXPECT_TRUE(plan.Next(3).busy);
    EXPECT_FALSE(plan.Next(3).busy);
    EXPECT_EQ(plan.Next(16).exception, 0x84);
    EXPECT_EQ(plan.Next(3).exception, 0);
    EXPECT_EQ(plan.Transactions(), 6u);
}

// A line that falls silent at the first write: the reads before it are answered, everything after it
// is not, reads included.
TEST(FaultPlanTest, ARuleWithAStartFunctionStartsAtItsFirstTransaction)
{
    FaultPlan plan;
    FaultRule rule;
    std::string error;
    ASSERT_TRUE(FaultPlan::Parse("silence,from=1,startfn=16", rule, error)) << error;
    plan.Add(rule);
    // The first write is transaction 0 and from=1 rules it out, so it does not start the rule. The
    // write at number 3 does, and from there every function is silent, which makes three faulted
    // transactions: 3, 4 and 5.
    EXPECT_FALSE(plan.Next(16).silence) << "before from";
    EXPECT_FALSE(plan.Next(3).silence);
    EXPECT_FALSE(plan.Next(4).silence);
    EXPECT_TRUE(plan.Next(16).silence);
    EXPECT_TRUE(plan.Next(3).silence);
    EXPECT_TRUE(plan.Next(6).silence);
    EXPECT_EQ(plan.FaultedTransactions(), 3u);
}

TEST(FaultPlanTest, BadSpecsAreRefused)
{
    FaultRule rule;
    std::string error;
    // Covers an empty spec, an unknown fault, a missing value, a zero exception, an unknown key
    // and a value that is not a number. Zero cannot be an exception code because the plan uses it
    // for "no exception".
    for (const char* spec : {"", "thunder", "delay", "exception:0", "busy,when=3", "drop:x"}) {
        EXPECT_FALSE(FaultPlan::Parse(spec, rule, error)) << spec;
    }
    ASSERT_TRUE(FaultPlan::Parse("drop:7", rule, error));
    EXPECT_EQ(rule.kind, FaultKind::DropAfter);
    EXPECT_EQ(rule.value, 7u);
}

TEST(DescriptionTest, FileChangesTheModelDefaults)
{
    InstrumentDescription d = InstrumentDescription::Defaults(5);
    std::string error;
    ASSERT_TRUE(ParseDescription("# comment\n[device]\nfirmware = 3.05\nname = Sonde Ü\n"
                                 "[registers]\n40200 = u32 70000\n"
                                 "[sensor 2]\ntype = 35\nparameter = 9 65 100 -1 3\n"
                                 "[log 9]\nchannels = 2:1\nrow = 2024-01-01T00:00:00Z 1.5\n",
                                 d, error))
        << error;
    // Firmware is kept in hundredths: 3.05 becomes 305.
    EXPECT_EQ(d.device.firmware, 305);
    EXPECT_EQ(d.device.name, u"Sonde \u00DC");
    // A u32 fills two registers, high word first: 70000 = 1 * 65536 + 4464.
    EXPECT_EQ(d.device.registers.at(40200), 1);
    EXPECT_EQ(d.device.registers.at(40201), 4464);
    ASSERT_EQ(d.sensors.size(), 1u); // the file's sensors replace the model's
    EXPECT_EQ(d.sensors[0].port, 2);
    EXPECT_EQ(d.sensors[0].parameters[0].unitsMask, 3);
    ASSERT_EQ(d.logs.size(), 1u);
    EXPECT_EQ(d.logs[0].fileNumber, 9);
    EXPECT_EQ(d.logs[0].rows[0].time.seconds, 1704067200u);
}

TEST(DescriptionTest, ErrorsNameTheLine)
{
    InstrumentDescription d = InstrumentDescription::Defaults(1);
    std::string error;
    EXPECT_FALSE(ParseDescription("[device]\naddress = 1\naddress = 300\n", d, error));
    EXPECT_EQ(error, "line 3: bad value for 'address'");
    EXPECT_FALSE(ParseDescription("serial = 5\n", d, error));
    EXPECT_EQ(error, "line 1: key outside a section");
    EXPECT_FALSE(ParseDescription("[sensor 40]\n", d, error));
    EXPECT_EQ(error, "line 1: sensor port must be 1..32");
    // An entry is a type with an optional version after the colon; without one the version is 1.
    ASSERT_TRUE(ParseDescription("[device]\nlog_types = 1 2:2 6:3\n", d, error)) << error;
    ASSERT_EQ(d.device.logTypes.size(), 3u);
    EXPECT_EQ(d.device.logTypes[0].type, 1);
    EXPECT_EQ(d.device.logTypes[0].version, 1);
    EXPECT_EQ(d.device.logTypes[1].version, 2);
    EXPECT_EQ(d.device.logTypes[2].type, 6);
    EXPECT_EQ(d.device.logTypes[2].version, 3);
    EXPECT_FALSE(ParseDescription("[device]\nlog_types = 2:x\n", d, error));
    EXPECT_FALSE(ParseDescription("[device]\ncolour = red\n", d, error));
    EXPECT_EQ(error, "line 2: unknown device key 'colour'");
    // Both sections have a type key, and the one in [log 1] comes first; it must not be taken for
    // the device's.
    EXPECT_EQ(PeekDeviceType("[log 1]\ntype = 3\n[device]\ntype = 12\n"), 12);
}
