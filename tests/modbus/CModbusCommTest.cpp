// The Modbus channel over a scripted transport and a fake clock: the transaction loop (retries,
// time-outs, busy answers, broadcasts, wake-up, gaps), register access, vendor functions 100 to 103,
// Report Slave ID and the device list. Request bytes are golden values computed apart from this code.

#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "modbus/TWDirectoryRecord.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CRegistryKey.h"
#include "foundation/ResultCodes.h"
#include "support/FakeClock.h"
#include "support/HexBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedTransport.h"
#include "support/TempDir.h"
#include "transport/TransportResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

using Line = ScriptedLine;

// The RTU bytes with their CRC appended (the CRC itself is checked by the golden frame tests).
CByteBuffer Rtu(std::string_view hex)
{
    // The CRC covers the bytes parsed so far and goes in behind them, so the hex text given here
    // must leave its two CRC bytes out. Five bytes such as 01 03 02 12 34 come back as seven.
    CByteBuffer bytes = HexBytes(hex);
    CMBMsg::AppendCrc16(bytes);
    return bytes;
}

// An instrument behind the line that answers function 3 and 4 reads from a register map (RTU).
Line::Responder RegisterMap(std::map<uint16_t, uint16_t> registers)
{
    // The map is captured by value, so the responder stays usable after the argument is gone;
    // tests pass temporaries and keep calling it for the whole test. Later changes to the caller's
    // map do not reach it.
    return [registers](const CByteBuffer& frame) {
        const uint8_t* f = frame.GetData();
        // Only register reads get an answer; a wake-up (Report Slave ID) frame is four bytes long.
        if (frame.GetLength() < 8 || (f[1] != 3 && f[1] != 4)) {
            // Function 16 writes end here too: a test that expects a write to succeed has to queue
            // an answer or install an echoing responder instead of this one.
            return Line::Silence();
        }
        // Start and count travel high byte first, so bytes 00 64 00 14 mean start 100 and count
        // 20.
        const uint16_t start = static_cast<uint16_t>(f[2] << 8 | f[3]);
        const uint16_t count = static_cast<uint16_t>(f[4] << 8 | f[5]);
        // The frame carries an offset from zero while the map is keyed by register number. Start
        // 100 becomes 40101 under function 3 and 30101 under function 4.
        const uint16_t base = f[1] == 3 ? 40001 : 30001;
        CByteBuffer answer;
        // The byte count has one byte to fit in, so this holds for requests of up to 127
        // registers.
        const uint8_t head[3] = {f[0], f[1], static_cast<uint8_t>(2 * count)};
        answer.Append(head, 3);
        for (uint16_t i = 0; i < count; ++i) {
            const auto it = registers.find(static_cast<uint16_t>(base + start + i));
            // A register missing from the map reads as zero instead of raising an exception
            // answer, which is why an empty map is enough for tests that look at the requests
            // alone.
            const uint16_t value = it == registers.end() ? 0 : it->second;
            const uint8_t word[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
            answer.Append(word, 2);
        }
        CMBMsg::AppendCrc16(answer);
        return Line::Answer(answer);
    };
}

// Settings the channel tests change, with their defaults.
const std::pair<const char16_t*, uint32_t> kChangedSettings[] = {{u"AutoWakeUpNetwork", 0},
                                                                 {u"Debug Flags", 0},
                                                                 {u"BusyRetryLimit", 60},
                                                                 {u"BusyResponseDelay", 100},
                                                                 {u"InterMsgDelay TO", 30}};

// An ASSERT in a void helper leaves the helper and not the calling test: the failure is recorded,
// but the test goes on with the old setting.
void SetSetting(const char16_t* name, uint32_t value)
{
    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
    ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
}

// Fixture for the channel tests: one scripted line, one fake clock and one channel attached to
// both. The tests script answers on the line, call the channel and then compare the line's event
// log and the clock's sleeps. A fresh channel starts in RTU, so tests that set no mode queue and
// expect RTU frames.
class Channel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The line gets the address of the fixture's clock, and a silent read moves that clock on
        // by its time-out. The channel is given the same clock, so both agree on how much time has
        // passed.
        line->SetClock(&clock);
        MakeChannel();
    }

    void TearDown() override
    {
        // The getters keep the last value read for the whole process: leave the defaults in effect.
        for (const auto& [name, value] : kChangedSettings) {
            // The defaults have to be written before the getters below run, otherwise those would
            // pick up the changed values again and carry them into the next test.
            SetSetting(name, value);
        }
        GetAutoWakeUpNetwork();
        IsChannelTraceEnabled();
        GetBusyRetryLimit();
        GetBusyResponseDelay();
        GetInterMsgDelayTO();
    }

    // Tests call this again after changing a setting, so that a new channel starts out with it.
    // The line stays the same object and hands out a new front, so its script, responder and event
    // log carry over from the channel before.
    void MakeChannel()
    {
        channel = CModbusComm::Create(ModbusClock{clock.Ticks(), clock.Sleeper()});
        ASSERT_TRUE(channel);
        ASSERT_EQ(channel->AttachTransport(line->MakeFront()), 0u);
    }

    // The bytes the reads after the last frame written asked for together.
    uint32_t AnswerBytesAsked() const
    {
        // The sum starts again at each write, so after retries it covers the last attempt alone. A
        // write followed by reads of 2 and 23 bytes gives 25. Without a write in the log it would
        // count the reads from the start of the log.
        uint32_t asked = 0;
        for (const Line::Event& event : line->Events()) {
            if (event.kind == Line::Event::Write) {
                asked = 0;
            } else if (event.kind == Line::Event::Read) {
                asked += event.count;
            }
        }
        return asked;
    }

    std::vector<std::string> WrittenHex() const
    {
        // The frames come in the order written and include failed attempts and wake-ups. Tests
        // call ClearEvents first when they want the frames of one step alone.
        std::vector<std::string> frames;
        for (const CByteBuffer& frame : line->Writes()) {
            frames.push_back(ToHex(frame));
        }
        return frames;
    }

    // Declaration order matters from here on: the two environment values are built from temp's
    // path, the line keeps a pointer to the clock, and the channel uses both. Destruction runs the
    // other way round, so the channel goes first and the directory last.
    TempDir temp;
    ScopedEnvironment config{"VELMORA_CONFIG_DIR", (temp.Path() / "config").string()};
    ScopedEnvironment state{"XDG_STATE_HOME", (temp.Path() / "state").string()};
    FakeClock clock;
    std::shared_ptr<Line> line = std::make_shared<Line>();
    std::shared_ptr<CModbusComm> channel;
};

// With the transport released, a read, a type query and a wake-up each fail with kMbNoConnection.
// The three retries of the read change nothing, and the output variables stay untouched.
TEST_F(Channel, WithoutTransportNothingGoesOutAndTheMessageStaysAsItWas)
{
    ASSERT_EQ(channel->ReleaseTransport(), 0u);
    uint16_t value = 7;
    EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 3), kMbNoConnection);
    EXPECT_EQ(value, 7);
    uint32_t type = 99;
    EXPECT_EQ(channel->GetConnectionType(type), kMbNoConnection);
    EXPECT_EQ(channel->SendWakeUp(200), kMbNoConnection);
    EXPECT_EQ(line->WriteCount(), 0u);
}

TEST_F(Channel, AttachRefusesASecondTransportAndANullOne)
{
    // The null check comes before the check for a transport already attached: a channel that has
    // one still reports kNullArgument here and not the mismatch.
    EXPECT_EQ(channel->AttachTransport(nullptr), kNullArgument);
    auto other = std::make_shared<Line>();
    EXPECT_EQ(channel->AttachTransport(other->MakeFront()), kMbConnectionMismatch);
    uint32_t type = 0;
    // The refused attach left the first transport in place, which is why the type can still be
    // read.
    EXPECT_EQ(channel->GetConnectionType(type), 0u);
    EXPECT_EQ(type, TWTools::kTransportTypeIP);
}

// One channel goes through the three framings in turn. The Modbus-IP case comes last and still
// expects transaction id 00 01, so the RTU and ASCII transactions before it have used up no ids.
TEST_F(Channel, ReadUShortGoldenExchangeInEachFraming)
{
    struct Case
    {
        uint32_t mode;
        const char* request;
        CByteBuffer answer;
    };
    const Case cases[] = {
        {kModbusRtu, "01 03 00 00 00 01 84 0A", HexBytes("01 03 02 12 34 B5 33")},
        {kModbusAscii, "3A 30 31 30 33 30 30 30 30 30 30 30 31 46 42 0D 0A", TextBytes(":0103021234B4\r\n")},
        {kModbusIp, "00 01 00 00 00 06 01 03 00 00 00 01", HexBytes("00 01 00 00 00 05 01 03 02 12 34")},
    };
    for (const Case& c : cases) {
        // The write count and the first written frame below are meant for this case alone.
        line->ClearEvents();
        ASSERT_EQ(channel->SetTransmissionMode(c.mode), 0u);
        line->Queue(Line::Answer(c.answer));
        uint16_t value = 0;
        EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u) << c.mode;
        EXPECT_EQ(value, 0x1234);
        ASSERT_EQ(line->WriteCount(), 1u);
        EXPECT_EQ(WrittenHex()[0], c.request);
    }
}

TEST_F(Channel, TypedReadsDecodeHighWordFirst)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusRtu), 0u);
    // The first register carries the high word: 00 01 then 00 02 gives 0x00010002 and not
    // 0x00020001. The float and the double below follow the same order, with 3F C0 00 00 being
    // 1.5.
    line->Queue(Line::Answer(HexBytes("01 03 04 00 01 00 02 2A 32")));
    uint32_t ulong = 0;
    EXPECT_EQ(channel->ReadULong(1, 40001, ulong, 500, 0), 0u);
    EXPECT_EQ(ulong, 0x00010002u);
    EXPECT_EQ(WrittenHex().back(), "01 03 00 00 00 02 C4 0B");

    line->Queue(Line::Answer(Rtu("01 03 04 3F C0 00 00")));
    float f = 0;
    EXPECT_EQ(channel->ReadFloat(1, 40010, f, 500, 0), 0u);
    EXPECT_EQ(f, 1.5f);

    line->Queue(Line::Answer(Rtu("01 03 08 C0 09 21 FB 54 44 2D 18")));
    double d = 0;
    EXPECT_EQ(channel->ReadDouble(1, 40010, d, 500, 0), 0u);
    EXPECT_DOUBLE_EQ(d, -3.141592653589793);

    // Each register holds one UTF-16 unit. The zero unit between 0x0041 and 0x0442 is left out and
    // does not end the text, so three registers give two characters. Register 30001 is what makes
    // the request use function 4.
    line->Queue(Line::Answer(Rtu("01 04 06 00 41 00 00 04 42")));
    CWideString text(u"old");
    EXPECT_EQ(channel->ReadString(1, 30001, 3, text, 500, 0), 0u);
    EXPECT_EQ(text, CWideString(u"A\u0442"));
}

// A device time is a 32-bit number in two registers, high word first, and a 16-bit one in the
// third. Register 49001 lies 9000 above 40001, hence start 23 28 in the frame.
TEST_F(Channel, DeviceTimeTakesThreeRegisters)
{
    line->Queue(Line::Answer(Rtu("01 03 06 65 4E 2A 80 80 00")));
    CDeviceTime time(1, 1);
    ASSERT_EQ(channel->ReadDeviceTime(1, 49001, time, 500, 0), 0u);
    EXPECT_EQ(time, CDeviceTime(0x654E2A80, 0x8000));
    // Six bytes in hex with blanks take 17 characters, so the comparison stops in front of the
    // CRC.
    EXPECT_EQ(WrittenHex().back().substr(0, 17), "01 03 23 28 00 03");

    // Two registers are not a time: the value stays zero.
    line->Queue(Line::Answer(Rtu("01 03 04 65 4E 2A 80")));
    EXPECT_EQ(channel->ReadDeviceTime(1, 49001, time, 500, 0), kMbInvalidResponseLength);
    // Before this call the variable held the time read above, so a zero shows that a failed read
    // clears it. The numeric reads differ here: they keep the caller's value.
    EXPECT_TRUE(time.IsZero());

    // The normal answer to function 16 repeats address, function, start and count, which are the
    // first six bytes of the request. A new CRC is needed because the data bytes are gone.
    line->SetResponder([](const CByteBuffer& frame) {
        CByteBuffer answer(frame.GetData(), 6);
        CMBMsg::AppendCrc16(answer);
        return Line::Answer(answer);
    });
    ASSERT_EQ(channel->WriteDeviceTime(1, 49001, CDeviceTime(0xFFFFFFFF, 0x0102), 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back().substr(0, 38), "01 10 23 28 00 03 06 FF FF FF FF 01 02");
}

TEST_F(Channel, RegisterNumbersMapToFunctionAndStart)
{
    CByteBuffer data;
    // The numbers just outside the two register ranges are refused: 30001 to 39999 are input
    // registers and 40001 to 49999 holding registers, so 40000 and 50000 belong to neither.
    EXPECT_EQ(channel->ReadRegisters(1, 40000, 1, data, 500, 0), kMbInvalidDataAddress);
    EXPECT_EQ(channel->ReadRegisters(1, 30000, 1, data, 500, 0), kMbInvalidDataAddress);
    EXPECT_EQ(channel->ReadRegisters(1, 50000, 1, data, 500, 0), kMbInvalidDataAddress);
    // The two address failures have codes of their own: 256 is no Modbus address at all, while 0
    // is the broadcast address, which can be written to but gives no answer to a read.
    EXPECT_EQ(channel->ReadRegisters(256, 40001, 1, data, 500, 0), kMbInvalidModbusAddress);
    EXPECT_EQ(channel->ReadRegisters(0, 40001, 1, data, 500, 0), kMbInvalidDeviceAddress);
    // Asking for zero registers succeeds without a frame going out, as the write count below
    // confirms.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 0, data, 500, 0), 0u);
    EXPECT_EQ(line->WriteCount(), 0u);

    line->Queue(Line::Answer(Rtu("01 04 02 00 05")));
    // The last input register: 39999 - 30001 = 9998, which is 27 0E in the frame, under function
    // 4.
    ASSERT_EQ(channel->ReadRegisters(1, 39999, 1, data, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 04 27 0E 00 01 5A BD");
    EXPECT_EQ(ToHex(data), "00 05");
}

// Input registers and numbers out of range are refused before a frame is built. The accepted
// writes go out with function 16, even for a single register.
TEST_F(Channel, WritesGoToHoldingRegistersOnly)
{
    CByteBuffer data = HexBytes("00 12");
    EXPECT_EQ(channel->WriteRegisters(1, 30001, 1, data, 500, 0), kMbInvalidDataAddress);
    EXPECT_EQ(channel->WriteRegisters(1, 40000, 1, data, 500, 0), kMbInvalidDataAddress);
    EXPECT_EQ(channel->WriteRegisters(256, 40001, 1, data, 500, 0), kMbInvalidModbusAddress);
    CByteBuffer big;
    std::vector<uint8_t> zeros(122, 0);
    big.Assign(zeros.data(), 122);
    // The 122 bytes match the 61 registers, so it is the register count itself that is refused
    // here and not a mismatch with the data.
    EXPECT_EQ(channel->WriteRegisters(1, 40001, 61, big, 500, 0), kMbInvalidRegisterCount);
    EXPECT_EQ(line->WriteCount(), 0u);

    line->Queue(Line::Answer(Rtu("01 10 00 00 00 01")));
    EXPECT_EQ(channel->WriteUShortAt(1, 40001, 0x12, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 10 00 00 00 01 02 00 12 26 5D");

    line->Queue(Line::Answer(Rtu("01 10 00 09 00 02")));
    EXPECT_EQ(channel->WriteFloat(1, 40010, 1.5f, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 10 00 09 00 02 04 3F C0 00 00 3F ED");

    // The free function takes the channel as a pointer and reports a null one by its code, where
    // the member functions could not be called at all.
    EXPECT_EQ(WriteUShort(nullptr, 1, 40001, 1, 500, 0), kNullArgument);
}

TEST_F(Channel, TypedWritesEncodeTheirRegisters)
{
    // Answers writes of whatever length by repeating their first six bytes, so the three writes
    // below need no queued answers.
    line->SetResponder([](const CByteBuffer& frame) {
        CByteBuffer answer(frame.GetData(), 6);
        CMBMsg::AppendCrc16(answer);
        return Line::Answer(answer);
    });
    ASSERT_EQ(channel->WriteULong(1, 40001, 0x11223344, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back().substr(0, 32), "01 10 00 00 00 02 04 11 22 33 44");
    ASSERT_EQ(channel->WriteDouble(1, 40001, 1.5, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back().substr(0, 44), "01 10 00 00 00 04 08 3F F8 00 00 00 00 00 00");
    // A text goes out in a fixed field: two characters still take 32 registers (00 20) and 64 data
    // bytes (40), the rest filled with zeros.
    ASSERT_EQ(channel->WriteString(1, 40001, CWideString(u"Ab"), 500, 0), 0u);
    const CByteBuffer frame = line->Writes().back();
    // Seven bytes of head (address, function, start, count, byte count), 64 of data and two of
    // CRC.
    ASSERT_EQ(frame.GetLength(), 9u + 64u);
    EXPECT_EQ(ToHex(frame).substr(0, 32), "01 10 00 00 00 20 40 00 41 00 62");
    // The two characters fill bytes 7 to 10, so the padding runs from 11 to 70, right in front of
    // the CRC.
    for (uint32_t i = 11; i < 7 + 64; ++i) {
        EXPECT_EQ(frame.GetData()[i], 0) << i;
    }
}

// The CRC of these answers is right and the function matches, so what fails is the number of
// registers. The caller's value must survive, because callers may hold a default in it.
TEST_F(Channel, TypedReadOfAShortAnswerFailsAndKeepsTheValue)
{
    // A valid answer that carries no registers, then one with one register for a two-register type.
    line->Queue(Line::Answer(Rtu("01 03 00")));
    uint16_t u16 = 0xBEEF;
    EXPECT_EQ(channel->ReadUShort(1, 40001, u16, 500, 0), kMbInvalidResponseLength);
    EXPECT_EQ(u16, 0xBEEF);

    line->Queue(Line::Answer(Rtu("01 03 02 00 07")));
    uint32_t u32 = 0xDEADBEEF;
    EXPECT_EQ(channel->ReadULong(1, 40001, u32, 500, 0), kMbInvalidResponseLength);
    EXPECT_EQ(u32, 0xDEADBEEFu);

    line->Queue(Line::Answer(Rtu("01 03 02 00 07")));
    double d = 2.5;
    EXPECT_EQ(channel->ReadDouble(1, 40001, d, 500, 0), kMbInvalidResponseLength);
    EXPECT_EQ(d, 2.5);

    // The plain register read refuses it as well: it answers another request.
    line->Queue(Line::Answer(Rtu("01 03 02 00 07")));
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 2, data, 500, 0), kMbInvalidResponseLength);
    // The raw read gives back nothing of the answer it refused, not even the one register that did
    // come.
    EXPECT_TRUE(data.IsEmpty());
}

TEST_F(Channel, BroadcastEndsAfterTheWrite)
{
    // Five retries are allowed, yet one frame is written: no device answers a broadcast, so there
    // is nothing to wait for and no failure to retry on.
    EXPECT_EQ(channel->WriteUShortAt(0, 40001, 0x12, 500, 5), 0u);
    EXPECT_EQ(WrittenHex(), std::vector<std::string>{"00 10 00 00 00 01 02 00 12 2B CD"});
    EXPECT_TRUE(line->Reads().empty());
}

// The time-out of the answer's read is the caller's 500 ms plus the transmission delay plus the
// time the expected bytes take on the wire.
TEST_F(Channel, ReadTimeOutGrowsWithTheExpectedAnswer)
{
    // Set to a value other than zero so that its share shows up in the sums below.
    ASSERT_EQ(channel->SetTransmissionDelay(20), 0u);
    // Only the head of the answer comes: the rest of the read meets the time-out.
    line->Queue(Line::Answer(HexBytes("01 03")));
    CByteBuffer data;
    // 10 registers: 25 RTU bytes, 13 ms at 19200 baud (the rate of a transport that is not serial).
    EXPECT_NE(channel->ReadRegisters(1, 40001, 10, data, 500, 0), 0u);
    // Address, function and byte count make 3, ten registers 20 and the CRC 2, together 25. At ten
    // bits a byte that is 250 bits, 13.02 ms at 19200 baud, cut to 13.
    EXPECT_EQ(AnswerBytesAsked(), 25u);
    EXPECT_EQ(line->Reads()[0].timeoutMs, 500u + 20 + 13);

    ASSERT_EQ(channel->SetTransmissionMode(kModbusAscii), 0u);
    line->ClearEvents();
    line->Queue(Line::Answer(HexBytes("3A 30 31 30 33")));
    EXPECT_NE(channel->ReadRegisters(1, 40001, 10, data, 500, 0), 0u);
    // In ASCII 24 bytes (head, data and check byte) become 48 characters, and the colon and the
    // line end add three: 51. They take 26.56 ms, cut to 26.
    EXPECT_EQ(AnswerBytesAsked(), 51u);
    // The first read waited for the line to fall quiet after the time-out before; the answer's
    // read follows the frame.
    const std::vector<Line::Event> events = line->Events();
    // The log starts with the read that waits for quiet, so the answer's read has to be looked up
    // from the write and cannot be taken from the front.
    const auto write = std::find_if(events.begin(), events.end(),
                                    [](const Line::Event& e) { return e.kind == Line::Event::Write; });
    ASSERT_TRUE(write != events.end() && write + 1 != events.end());
    EXPECT_EQ((write + 1)->timeoutMs, 500u + 20 + 26);

    // 280 bits at 19200 baud last 14.58 ms; the fraction is dropped, not rounded.
    EXPECT_EQ(channel->CharacterTime(28), 14u);
}

TEST_F(Channel, RetriesCountAfterTheFirstAttempt)
{
    CByteBuffer data;
    // Nothing is queued, and a line with an empty script stays silent. With zero retries the
    // single attempt's time-out is the result.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), TWTools::kIPReadTimeout);
    EXPECT_EQ(line->WriteCount(), 1u);

    line->ClearEvents();
    line->Queue(Line::Silence());
    line->Queue(Line::Answer(HexBytes("01 03 02 12 34 B5 34"))); // bad CRC
    line->Queue(Line::Answer(HexBytes("01 03 02 12 34 B5 33")));
    // The third attempt succeeds, so the fourth one that three retries would permit is not used.
    // The failures before it leave no trace in the result.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 3), 0u);
    EXPECT_EQ(line->WriteCount(), 3u);
    EXPECT_EQ(ToHex(data), "12 34");

    // Three retries, four attempts; the last attempt's code is the result.
    line->ClearEvents();
    line->Queue(Line::Silence());
    line->Queue(Line::Silence());
    line->Queue(Line::Silence());
    line->Queue(Line::Answer(HexBytes("01 03 02 12 34 B5 34")));
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 3), kMbInvalidResponseCrc);
    EXPECT_EQ(line->WriteCount(), 4u);
}

// The retry must carry the same transaction id, because the answer is matched to the request by
// it. An answer to either attempt then fits.
TEST_F(Channel, EveryAttemptPurgesThenWritesTheFrameWithTheFirstAttemptsTransactionId)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    line->Queue(Line::Silence());
    line->Queue(Line::Answer(HexBytes("00 01 00 00 00 05 01 03 02 12 34")));
    CByteBuffer data;
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 1), 0u);
    const auto events = line->Events();
    // The answer comes in two reads: the MBAP header up to its length, then the rest.
    ASSERT_EQ(events.size(), 7u);
    const Line::Event::Kind order[] = {Line::Event::Purge, Line::Event::Write, Line::Event::Read,
                                       Line::Event::Purge, Line::Event::Write, Line::Event::Read,
                                       Line::Event::Read};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(events[i].kind, order[i]) << i;
    }
    // A retry in Modbus-IP is the same frame, transaction id included.
    EXPECT_EQ(ToHex(events[1].bytes), "00 01 00 00 00 06 01 03 00 00 00 01");
    EXPECT_EQ(ToHex(events[4].bytes), "00 01 00 00 00 06 01 03 00 00 00 01");
}

// A device that answered took the whole frame before: none of it can wait to go out, and the purge
// before the next frame empties the input alone. After a frame without an answer (a time-out, a
// broadcast, a refused answer) the purge empties both ways.
TEST_F(Channel, ThePurgeAfterAnAnswerTakesTheInputAloneAndAfterNoAnswerBothWays)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    // Every frame answered with its own transaction id: one register, or an exception when asked.
    bool exception = false;
    // The responder captures the flag by reference, so the test switches between normal and
    // exception answers without installing a new one. Bytes 0 and 1 of the request are its
    // transaction id, which the answer has to repeat to be accepted.
    line->SetResponder([&](const CByteBuffer& frame) {
        CByteBuffer answer(frame.GetData(), 2);
        answer.Append(exception ? HexBytes("00 00 00 03 01 83 02") : HexBytes("00 00 00 05 01 03 02 12 34"));
        return Line::Answer(answer);
    });
    CByteBuffer data;
    // Collects the kind of each purge since the last call and then clears the log, so each
    // expectation below covers just the transactions between two calls.
    const auto purges = [&] {
        std::vector<bool> inputOnly;
        for (const Line::Event& event : line->Events()) {
            if (event.kind == Line::Event::Purge) {
                inputOnly.push_back(event.inputOnly);
            }
        }
        line->ClearEvents();
        return inputOnly;
    };
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), 0u);
    EXPECT_EQ(purges(), std::vector<bool>{false}) << "nothing answered before the first frame";

    line->Queue(Line::Silence());
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 1), 0u);
    // The first purge follows the answered read above, so it takes the input alone. The second
    // follows the silence within this transaction and empties both ways.
    EXPECT_EQ(purges(), (std::vector<bool>{true, false})) << "answered, then a time-out";

    exception = true;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), kMbExceptionBase + 2);
    exception = false;
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), 0u);
    // Two transactions, two purges: the first follows the successful retry above, the second the
    // exception answer.
    EXPECT_EQ(purges(), (std::vector<bool>{true, true})) << "an exception answer is an answer";

    EXPECT_EQ(channel->WriteUShortAt(0, 40001, 7, 500, 0), 0u);
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), 0u);
    // The broadcast's own purge still follows an answered frame. The purge of the read after it is
    // the one that has to empty both ways.
    EXPECT_EQ(purges(), (std::vector<bool>{true, false})) << "a broadcast has no answer";
}

// An answer to a register read with as many registers as another request asked for is that
// request's: refused, and the read tried again.
TEST_F(Channel, ARegisterAnswerWithAnotherByteCountIsRefusedAndTriedAgain)
{
    for (const uint32_t mode : {kModbusAscii, kModbusIp}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(channel->SetTransmissionMode(mode), 0u);
        line->ClearEvents();
        if (mode == kModbusAscii) {
            // Reads of the ASCII framing end with the message, whatever its length.
            line->Queue(Line::Message(TextBytes(":01030412345678E4\r\n")));
            line->Queue(Line::Message(TextBytes(":0103029ABCA4\r\n")));
        } else {
            // Both answers carry transaction id 1, because the retry repeats the frame of the
            // first attempt. The id therefore cannot tell them apart, and the byte count has to.
            line->Queue(Line::Answer(HexBytes("00 01 00 00 00 07 01 03 04 12 34 56 78")));
            line->Queue(Line::Answer(HexBytes("00 01 00 00 00 05 01 03 02 9A BC")));
        }
        uint16_t value = 0;
        ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 1), 0u);
        EXPECT_EQ(value, 0x9ABC);
        // The refused answer used up an attempt, so the one retry allowed is what brings the right
        // value.
        EXPECT_EQ(line->WriteCount(), 2u);
    }
}

// After a time-out in RTU or ASCII the line must stay quiet for the read time-out before the next
// frame: what comes meanwhile is the late answer, dropped. Modbus-IP tells it by its transaction id.
TEST_F(Channel, AfterATimeOutTheSerialFramingsWaitForAQuietLineBeforeTheNextFrame)
{
    struct Case
    {
        uint32_t mode;
        bool waits;
    } const cases[] = {{kModbusRtu, true}, {kModbusAscii, true}, {kModbusIp, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(channel->SetTransmissionMode(c.mode), 0u);
        CByteBuffer data;
        line->Queue(Line::Silence());
        ASSERT_NE(channel->ReadRegisters(1, 40001, 1, data, 500, 0), 0u);
        const std::vector<Line::Event> before = line->Reads();
        ASSERT_FALSE(before.empty());
        // The last read in the log is the one that met the time-out. Earlier rounds of the loop
        // leave their events in the log, so the front would be the wrong one.
        const uint32_t window = before.back().timeoutMs;
        line->ClearEvents();
        // Nothing is queued, so this read fails as well. Its result does not matter; the test
        // looks at what happens before the frame goes out.
        channel->ReadRegisters(1, 40001, 1, data, 500, 0);
        const std::vector<Line::Event> events = line->Events();
        ASSERT_FALSE(events.empty());
        // A wait for quiet shows as a read ahead of the purge and the write. In Modbus-IP the log
        // must start with something else.
        EXPECT_EQ(events.front().kind == Line::Event::Read, c.waits);
        if (c.waits) {
            EXPECT_EQ(events.front().timeoutMs, window);
        }
    }
}

// A garbled answer to a long command (a factory restore waits 90 s) is an answer all the same: before the
// next frame the line need stay quiet only as long as after an ordinary read, not the command's time-out.
TEST_F(Channel, AfterAGarbledAnswerToALongCommandTheNextFrameWaitsOnlyAnOrdinaryQuietWindow)
{
    CByteBuffer garbled = Rtu("01 10 00 00 00 01");
    // Flipping the last byte breaks the CRC and leaves the length as it was: the answer arrives
    // whole and is refused without a time-out.
    garbled.GetData()[garbled.GetLength() - 1] ^= 0xFF;
    line->Queue(Line::Answer(garbled));
    ASSERT_EQ(channel->WriteUShortAt(1, 40001, 0xD00C, 90000, 0), kMbInvalidResponseCrc);
    line->ClearEvents();
    line->Queue(Line::Answer(Rtu("01 03 02 12 34")));
    uint16_t value = 0;
    ASSERT_EQ(channel->ReadUShort(1, 40002, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x1234);
    const std::vector<Line::Event> events = line->Events();
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.front().kind, Line::Event::Read);
    // Had the window been taken over from the command before, this read would wait about 90000 ms
    // for the line to fall quiet.
    EXPECT_LT(events.front().timeoutMs, 1000u);
}

// After a time-out in RTU an answer stands only when the line then stays quiet for the read time-out:
// an answer with another frame right behind it was the late answer to an earlier request. Both are
// dropped and the request goes out again, once without using up an attempt; the first answer that
// stands brings the channel back to its normal pace.
TEST_F(Channel, AfterATimeOutAnAnswerFollowedByAnotherFrameWasALateOne)
{
    // An RTU answer names neither the register nor the request, so the two are alike but for their
    // values. The values show which one the channel took.
    const CByteBuffer earlier = Rtu("01 03 02 11 11");
    const CByteBuffer own = Rtu("01 03 02 22 22");
    CByteBuffer lateThenOwn = earlier;
    lateThenOwn.Append(own);
    uint16_t value = 0;
    line->Queue(Line::Silence());
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), TWTools::kIPReadTimeout);

    line->ClearEvents();
    line->Queue(Line::Answer(lateThenOwn));
    line->Queue(Line::Answer(own));
    // No retries are allowed and the call still succeeds: the frame sent again after the late
    // answer is the extra one that does not count as an attempt.
    ASSERT_EQ(channel->ReadUShort(1, 40002, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x2222);
    EXPECT_EQ(line->WriteCount(), 2u);
    // The answer taken after the second frame was followed by a quiet read time-out.
    const std::vector<Line::Event> reads = line->Reads();
    ASSERT_FALSE(reads.empty());
    EXPECT_TRUE(reads.back().bytes.IsEmpty());
    // The window is the caller's 500 ms plus the time of a seven-byte answer: 70 bits at 19200
    // baud are 3.6 ms, cut to 3. No transmission delay is set.
    EXPECT_EQ(reads.back().timeoutMs, 500u + 3);

    // Back at the normal pace: the answer alone is read.
    line->ClearEvents();
    line->Queue(Line::Answer(Rtu("01 03 02 33 33")));
    ASSERT_EQ(channel->ReadUShort(1, 40003, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x3333);
    // Seven bytes are the answer to one register and nothing beyond it. A sum above seven would
    // mean that the channel still listens for a second frame.
    EXPECT_EQ(AnswerBytesAsked(), 7u);
}

// The free repeat is given once in a transaction. The first pair of frames uses it, the second
// pair then counts as the failure of the only attempt, and the call ends with the code for a wrong
// length after two writes.
TEST_F(Channel, ASecondLateAnswerInOneTransactionUsesUpAnAttempt)
{
    CByteBuffer lateThenOwn = Rtu("01 03 02 11 11");
    lateThenOwn.Append(Rtu("01 03 02 22 22"));
    uint16_t value = 0;
    line->Queue(Line::Silence());
    ASSERT_NE(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    line->ClearEvents();
    line->Queue(Line::Answer(lateThenOwn));
    line->Queue(Line::Answer(lateThenOwn));
    EXPECT_EQ(channel->ReadUShort(1, 40002, value, 500, 0), kMbInvalidResponseLength);
    // Neither the late value 0x1111 nor the one behind it may reach the caller, since the channel
    // cannot tell which request they answer.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(line->WriteCount(), 2u);
}

TEST_F(Channel, RetriesInTheSerialFramingsSendTheSameFrame)
{
    for (const uint32_t mode : {kModbusRtu, kModbusAscii}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(channel->SetTransmissionMode(mode), 0u);
        line->ClearEvents();
        CByteBuffer data;
        // Nothing is queued, so the three attempts meet silence and leave three frames to compare.
        EXPECT_NE(channel->ReadRegisters(1, 40001, 1, data, 500, 2), 0u);
        const std::vector<std::string> frames = WrittenHex();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[1], frames[0]);
        EXPECT_EQ(frames[2], frames[0]);
    }
}

// A late answer to an earlier transaction (another transaction id) is dropped whole; the awaited
// answer behind it is taken within the same read time-out.
TEST_F(Channel, AModbusIpAnswerWithAnotherTransactionIdIsDropped)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    uint16_t value = 0;
    line->Queue(Line::Silence());
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), TWTools::kIPReadTimeout);
    // The transaction that timed out had id 1 and the next one has id 2. One delivery holds the
    // late answer and, right behind it, the awaited one.
    CByteBuffer lateThenAwaited = HexBytes("00 01 00 00 00 05 01 03 02 12 34");
    lateThenAwaited.Append(HexBytes("00 02 00 00 00 05 01 03 02 56 78"));
    line->Queue(Line::Answer(lateThenAwaited));
    line->Queue(Line::Answer(HexBytes("00 03 00 00 00 05 01 03 02 9A BC")));
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x5678);
    // One write for each of the two transactions so far: dropping the late answer costs no repeat,
    // unlike in RTU, because the id shows at once whose it is.
    EXPECT_EQ(line->WriteCount(), 2u);
    // The next transaction gets its own answer.
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x9ABC);
}

// With no awaited answer behind the late one, the read runs into its time-out. The late value must
// not be handed out, even though its shape would fit this request exactly.
TEST_F(Channel, AModbusIpReadThatMeetsOnlyALateAnswerTimesOut)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    uint16_t value = 7;
    line->Queue(Line::Silence());
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), TWTools::kIPReadTimeout);
    line->Queue(Line::Answer(HexBytes("00 01 00 00 00 05 01 03 02 12 34")));
    EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), TWTools::kIPReadTimeout);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(line->WriteCount(), 2u);
}

TEST_F(Channel, WriteFailuresAndOtherReadFailuresUseUpAttempts)
{
    // The first attempt fails in the write and the second in the read. The failed write counts as
    // an attempt and in the write count, and the code of the second attempt is what the caller
    // gets.
    line->QueueWriteFailure(TWTools::kIPWriteError);
    line->Queue(Line::Partial(CByteBuffer(), TWTools::kIPConnectionClosed));
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 1), TWTools::kIPConnectionClosed);
    EXPECT_EQ(line->WriteCount(), 2u);
}

TEST_F(Channel, CutShortAnswerFailsTheShapeCheckAsAnAttempt)
{
    // On a serial transport a read may end without an error when the line falls silent, so a
    // result of 0 does not prove that the answer is complete.
    line->SetType(TWTools::kTransportTypeSerial);
    // RTU silence after six bytes: the serial read completes with what came.
    line->Queue(Line::Partial(HexBytes("01 03 04 00 01 00"), 0));
    line->Queue(Line::Partial(HexBytes("01 03 04 00 01 00"), 0));
    CByteBuffer data;
    // Two registers need nine bytes and six came, so the check of the answer's shape has to catch
    // it. It is tried again like a time-out.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 2, data, 500, 1), kMbInvalidResponseFormat);
    EXPECT_EQ(line->WriteCount(), 2u);
}

TEST_F(Channel, ExceptionAnswersEndAtOnce)
{
    line->Queue(Line::Answer(HexBytes("01 83 02 C0 F1")));
    CByteBuffer data;
    // The function byte comes back with its top bit set (83), and the code byte 02 is added to the
    // exception base. Three retries are allowed but not used: the device has answered, and the
    // same request would be refused again.
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 3), kMbExceptionBase + 2);
    EXPECT_EQ(line->WriteCount(), 1u);
    EXPECT_TRUE(data.IsEmpty());
}

// An answer ends as soon as it is whole; only a normal answer's length is waited for in full.
struct WholeAnswerCase
{
    const char* name;
    uint32_t mode;
    CByteBuffer answer;
    uint32_t result;
};

TEST_F(Channel, AnExceptionAnswerEndsTheReadWithoutWaitingForTheTimeOut)
{
    const WholeAnswerCase cases[] = {
        {"rtu", kModbusRtu, HexBytes("01 83 02 C0 F1"), kMbExceptionBase + 2},
        {"ascii", kModbusAscii, HexBytes("3A 30 31 38 33 30 34 37 38 0D 0A"), kMbExceptionBase + 4},
        {"ip", kModbusIp, HexBytes("00 01 00 00 00 03 01 83 02"), kMbExceptionBase + 2},
    };
    for (const WholeAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(channel->SetTransmissionMode(c.mode), 0u);
        line->ClearEvents();
        line->Queue(Line::Answer(c.answer));
        // Taken before the call so that the time spent in it can be measured. The fake clock moves
        // only when something advances it, which makes a read that met its time-out visible.
        const uint32_t before = clock.Now();
        CByteBuffer data;
        // Ten registers would need 25 bytes in RTU, while the exception answer has five. The
        // channel has to see from the head that an exception is coming and ask for no more than
        // that.
        EXPECT_EQ(channel->ReadRegisters(1, 40001, 10, data, 1000, 3), c.result);
        // No read met its time-out (a silence advances the clock by it; the gap after the last
        // traffic is all the time that passes).
        EXPECT_LT(clock.Now() - before, 1000u);
        // Asking for even one byte beyond the answer would have left the read waiting.
        EXPECT_EQ(AnswerBytesAsked(), c.answer.GetLength());
        EXPECT_EQ(line->WriteCount(), 1u);
    }
}

TEST_F(Channel, AModbusIpAnswerEndsAtItsMbapLength)
{
    ASSERT_EQ(channel->SetTransmissionMode(kModbusIp), 0u);
    // Report Slave ID of the open form: the frame does not say how long its answer is.
    line->Queue(Line::Answer(HexBytes("00 01 00 00 00 05 01 11 02 AB CD")));
    CByteBuffer data;
    const uint32_t before = clock.Now();
    ASSERT_EQ(channel->SendReportSlaveId(1, 1000, 0, data), 0u);
    EXPECT_EQ(ToHex(data), "AB CD");
    // The MBAP length 5 covers the unit id, the function, the byte count and two data bytes, so
    // the read knows where to stop. No traffic came before, so no gap was slept either and the
    // clock stands still.
    EXPECT_EQ(clock.Now(), before);
}

TEST_F(Channel, AShortAnswerWaitsForTheTimeOutAndIsRefused)
{
    for (const uint32_t mode : {kModbusRtu, kModbusIp}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(channel->SetTransmissionMode(mode), 0u);
        line->ClearEvents();
        // The answer to one register, one byte short.
        const CByteBuffer whole = mode == kModbusRtu ? HexBytes("01 03 02 12 34 B5 33")
                                                     : HexBytes("00 01 00 00 00 05 01 03 02 12 34");
        // Cutting the last byte leaves the head intact, so the channel knows how long the answer
        // should be and keeps waiting for the missing byte.
        CByteBuffer shortAnswer(whole.GetData(), whole.GetLength() - 1);
        line->Queue(Line::Answer(shortAnswer));
        const uint32_t before = clock.Now();
        uint16_t value = 7;
        EXPECT_NE(channel->ReadUShort(1, 40001, value, 1000, 0), 0u);
        EXPECT_EQ(value, 7);
        ASSERT_FALSE(line->Reads().empty());
        EXPECT_EQ(line->Reads().back().result, line->TimeoutCode());
        EXPECT_GE(clock.Now() - before, 1000u);
        // The channel asked for exactly the full length; the last of those bytes is the one that
        // never came.
        EXPECT_EQ(AnswerBytesAsked(), whole.GetLength());
    }
}

TEST_F(Channel, BusyAnswersAreWaitedOutBeyondTheRetryCount)
{
    const CByteBuffer busy = HexBytes("01 83 06 C1 32");
    line->SetResponder([&](const CByteBuffer&) { return Line::Answer(busy); });
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 2), kMbSlaveBusy);
    // A busy answer does not use up one of the retries but has a limit of its own, 60 by default.
    // The write count here is that limit plus two, and so it is in the test with a limit of 2 and
    // no retries, which ends after 4 writes.
    EXPECT_EQ(line->WriteCount(), 62u);
    int busyWaits = 0;
    for (uint32_t ms : clock.Sleeps()) {
        // Sleeps of 30 ms, the gap between messages, are mixed in with the busy waits, so only
        // those of 100 ms are counted. There is one for each busy answer, the last included.
        busyWaits += ms == 100 ? 1 : 0;
    }
    EXPECT_EQ(busyWaits, 62);
}

TEST_F(Channel, BusyThenNormalAnswerSucceeds)
{
    line->Queue(Line::Answer(HexBytes("01 83 06 C1 32")));
    line->Queue(Line::Answer(HexBytes("01 83 06 C1 32")));
    line->Queue(Line::Answer(HexBytes("01 03 02 12 34 B5 33")));
    uint16_t value = 0;
    // Zero retries and still three writes: waiting out a busy device works even for callers that
    // allow a single attempt.
    EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(line->WriteCount(), 3u);
}

TEST_F(Channel, ANewFrameRightAfterTrafficWaitsTheWholeGap)
{
    line->SetResponder(RegisterMap({{40001, 1}}));
    uint16_t value = 0;
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_TRUE(clock.Sleeps().empty()); // no traffic before the first frame
    clock.Advance(10);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    // Only 10 of the 30 ms had passed, yet the sleep is the full 30 and not the remaining 20. Once
    // 30 ms have gone by, as in the last read, there is no sleep.
    EXPECT_EQ(clock.Sleeps(), std::vector<uint32_t>{30});
    clock.ClearSleeps();
    clock.Advance(30);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_TRUE(clock.Sleeps().empty());
}

// The gap setting is kept for up to 100 ms before it is read again, so a change made while the
// channel runs takes effect without a new channel, but not at once.
TEST_F(Channel, AChangedGapAppliesWithin100Milliseconds)
{
    line->SetResponder(RegisterMap({{40001, 1}}));
    uint16_t value = 0;
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    SetSetting(u"InterMsgDelay TO", 90);
    clock.Advance(20);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u); // 30 read 20 ms ago
    clock.Advance(60);                                           // 30 + 60 + 20 = 110 ms since
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    // The second read still works with the old 30. By the third, 110 ms have passed and 90 is
    // read: the 60 ms since the last traffic would satisfy the old gap but not the new one.
    EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{30, 90}));
}

// The wake-up is a Report Slave ID frame whose answer is not awaited. ASCII sends it twice, the
// other two framings once, and a sleep follows each frame: 250 ms over HID and 500 ms over TCP/IP.
TEST_F(Channel, WakeUpSendsReportSlaveIdToAddress200)
{
    struct Case
    {
        uint32_t type;
        uint32_t mode;
        std::vector<std::string> frames;
        std::vector<uint32_t> sleeps;
    };
    const Case cases[] = {
        {TWTools::kTransportTypeHid, kModbusRtu, {"C8 11 96 7C"}, {250}},
        {TWTools::kTransportTypeHid,
         kModbusAscii,
         {"3A 43 38 31 31 32 37 0D 0A", "3A 43 38 31 31 32 37 0D 0A"},
         {250, 250}},
        {TWTools::kTransportTypeIP, kModbusIp, {"00 01 00 00 00 02 C8 11"}, {500}},
    };
    for (const Case& c : cases) {
        line->ClearEvents();
        clock.ClearSleeps();
        line->SetType(c.type);
        ASSERT_EQ(channel->SetTransmissionMode(c.mode), 0u);
        EXPECT_EQ(channel->SendWakeUp(200), 0u);
        EXPECT_EQ(WrittenHex(), c.frames);
        // The cases follow one another on the same line, and no 30 ms gap shows up between them: a
        // wake-up sent by hand does not wait for the gap.
        EXPECT_EQ(clock.Sleeps(), c.sleeps);
        EXPECT_TRUE(line->Reads().empty());
    }
}

TEST_F(Channel, AutoWakeUpPrecedesTheFirstTransactionAndIdleOnes)
{
    // The setting is changed before the new channel is made, and the first transaction of that
    // channel is then preceded by a wake-up, however little time has passed.
    SetSetting(u"AutoWakeUpNetwork", 1);
    MakeChannel();
    line->SetResponder(RegisterMap({{40001, 9}}));
    ASSERT_EQ(channel->SetWakeUpThreshold(1, 1000), 0u);
    ASSERT_EQ(channel->SetTransmissionMode(kModbusRtu), 0u);
    uint16_t value = 0;
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(WrittenHex(), (std::vector<std::string>{"C8 11 96 7C", "01 03 00 00 00 01 84 0A"}));
    // 500 ms after the wake-up over TCP/IP, then the whole gap since that was traffic too.
    EXPECT_EQ(clock.Sleeps(), (std::vector<uint32_t>{500, 30}));

    // Busy enough: no wake-up; idle for the threshold: one again.
    line->ClearEvents();
    // One millisecond below the threshold of 1000 set for address 1, so the read goes out alone.
    // At exactly 1000 below, the wake-up comes first and the count is two.
    clock.Advance(999);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(line->WriteCount(), 1u);
    line->ClearEvents();
    clock.Advance(1000);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(line->WriteCount(), 2u);

    // An address past the table uses 5000 ms; DisableAutoWakeUp ends it all.
    ASSERT_EQ(channel->DisableAutoWakeUp(), 0u);
    line->ClearEvents();
    clock.Advance(100000);
    ASSERT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), 0u);
    EXPECT_EQ(line->WriteCount(), 1u);
}

TEST_F(Channel, BusyLimitAndDelayComeFromTheSettings)
{
    SetSetting(u"BusyRetryLimit", 2);
    SetSetting(u"BusyResponseDelay", 7);
    MakeChannel();
    const CByteBuffer busy = HexBytes("01 83 06 C1 32");
    line->SetResponder([&](const CByteBuffer&) { return Line::Answer(busy); });
    clock.ClearSleeps();
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisters(1, 40001, 1, data, 500, 0), kMbSlaveBusy);
    EXPECT_EQ(line->WriteCount(), 4u);
    const std::vector<uint32_t> sleeps = clock.Sleeps();
    // The configured delay replaces the 100 ms. Counting the value 7 keeps the 30 ms gaps out of
    // the result.
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 7u), 4);
}

TEST_F(Channel, ChannelTraceFileIsSharedWithTheTransport)
{
    SetSetting(u"Debug Flags", 2);
    // The trace is asked for in the settings first, and the file has to exist as soon as the new
    // channel has its transport, before a transaction has run.
    MakeChannel();
    const std::filesystem::path file = temp.Path() / "state" / "Velmora" / "Scripted_TraceLog.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The spelling is that of the text written to the log, so the search string must stay the same
    // as it.
    EXPECT_NE(text.find("MobusComm Attached"), std::string::npos);
    EXPECT_NE(line->AttachedTraceId(), 0xFFFFFFFFu);
}

// The setter stores a mode it does not know and reports success; the check comes with the
// transaction, which fails before a frame is written.
TEST_F(Channel, TransactionInAnUnknownModeFails)
{
    ASSERT_EQ(channel->SetTransmissionMode(5), 0u);
    uint32_t mode = 0;
    ASSERT_EQ(channel->GetTransmissionMode(mode), 0u);
    EXPECT_EQ(mode, 5u);
    uint16_t value = 0;
    EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), kMbInvalidMode);
    EXPECT_EQ(line->WriteCount(), 0u);
}

TEST_F(Channel, SettingsAndThresholds)
{
    // 247 is the highest device address, and the threshold table ends with it.
    EXPECT_EQ(channel->SetWakeUpThreshold(248, 100), kMbInvalidModbusAddress);
    EXPECT_EQ(channel->SetWakeUpThreshold(247, 100), 0u);
    uint16_t delay = 1;
    ASSERT_EQ(channel->GetTransmissionDelay(delay), 0u);
    EXPECT_EQ(delay, 0);
    EXPECT_TRUE(channel->GetHighWordFirst());
    EXPECT_TRUE(CModbusComm::IsTransportTimeoutCode(TWTools::kIPReadTimeout));
    EXPECT_TRUE(CModbusComm::IsTransportTimeoutCode(TWTools::kModemReadTimeout));
    // The HID time-out has its own code and is not among those this function recognises, although
    // serial and IP reads treat theirs alike.
    EXPECT_FALSE(CModbusComm::IsTransportTimeoutCode(TWTools::kHidReadTimeout));
}

// Register blocks --------------------------------------------------------------------------------

CDynArray<RegisterField_s> Fields(std::initializer_list<RegisterField_s> list)
{
    // Keeps the order of the list. The block read returns its data in that order, so the order in
    // a test decides where each field lands.
    CDynArray<RegisterField_s> fields;
    for (const RegisterField_s& field : list) {
        fields.Add(field);
    }
    return fields;
}

// Start and count are taken from bytes 2 to 5, which fits RTU frames without a wake-up among them.
// In Modbus-IP those bytes belong to the header.
std::vector<std::pair<uint16_t, uint16_t>> RequestedRanges(const std::vector<CByteBuffer>& frames)
{
    std::vector<std::pair<uint16_t, uint16_t>> ranges;
    for (const CByteBuffer& f : frames) {
        const uint8_t* b = f.GetData();
        ranges.emplace_back(static_cast<uint16_t>(b[2] << 8 | b[3]), static_cast<uint16_t>(b[4] << 8 | b[5]));
    }
    return ranges;
}

TEST_F(Channel, BlockReadPacksWholeFieldsIntoPackets)
{
    line->SetType(TWTools::kTransportTypeSerial);
    std::map<uint16_t, uint16_t> map;
    for (uint16_t r = 0; r < 30; ++r) {
        // Register 40101 + r holds r, so a register that lands in the wrong place of the joined
        // data shows up by its value.
        map[static_cast<uint16_t>(40101 + r)] = r;
    }
    line->SetResponder(RegisterMap(map));
    CByteBuffer data;
    // 50-byte packets in RTU: 45 data bytes, 22 registers a request.
    ASSERT_EQ(
        channel->ReadRegisterBlock(1, data, 500, 0, 50, Fields({{40101, 10}, {40111, 10}, {40121, 10}})), 0u);
    using Range = std::pair<uint16_t, uint16_t>;
    // Two fields of 10 make 20 of the 22 registers possible. The third would make 30, and as a
    // field is not split it gets a request of its own.
    EXPECT_EQ(RequestedRanges(line->Writes()), (std::vector<Range>{{100, 20}, {120, 10}}));
    ASSERT_EQ(data.GetLength(), 60u);
    for (uint32_t r = 0; r < 30; ++r) {
        // The values stay below 256, so the low byte alone identifies the register. It is the
        // second byte of each pair, at 2r + 1.
        EXPECT_EQ(data.GetData()[2 * r + 1], r);
    }

    // A packet of 20 bytes leaves 15 for data, seven registers. A single field of 10 can never
    // fit, and this is reported instead of splitting it.
    EXPECT_EQ(channel->ReadRegisterBlock(1, data, 500, 0, 20, Fields({{40101, 10}})), kMbBlockReadMinimum);
    EXPECT_EQ(channel->ReadRegisterBlock(256, data, 500, 0, 50, Fields({{40101, 1}})),
              kMbInvalidDeviceAddress);
}

TEST_F(Channel, BlockReadOffASerialLineAvoidsRepeatingTheLastRequestSize)
{
    line->SetResponder(RegisterMap({}));
    CByteBuffer data;
    // This read sets the size of the last request to 20 registers, the same as the two fields
    // below would have together.
    ASSERT_EQ(channel->ReadRegisters(1, 40001, 20, data, 500, 0), 0u);
    line->ClearEvents();
    ASSERT_EQ(channel->ReadRegisterBlock(1, data, 500, 0, 1024, Fields({{40101, 10}, {40111, 10}})), 0u);
    using Range = std::pair<uint16_t, uint16_t>;
    // A packet of 1024 bytes would hold both fields in one request of 20, but that repeats the
    // count of the read before, so they go out as 10 and 10.
    EXPECT_EQ(RequestedRanges(line->Writes()), (std::vector<Range>{{100, 10}, {110, 10}}));
    EXPECT_EQ(data.GetLength(), 40u);
}

TEST_F(Channel, BlockReadFailureKeepsTheGroupsReadBefore)
{
    line->SetType(TWTools::kTransportTypeSerial);
    line->Queue(Line::Answer(Rtu("01 03 02 00 01")));
    line->Queue(Line::Silence());
    CByteBuffer data;
    // Seven registers fit into a 20-byte packet and the fields add up to eight, so there are two
    // requests. The silence ends the second, and the data of the first stays with the caller.
    EXPECT_EQ(channel->ReadRegisterBlock(1, data, 500, 0, 20, Fields({{40001, 1}, {40002, 7}})),
              TWTools::kSerialReadTimeout);
    EXPECT_EQ(ToHex(data), "00 01");
}

TEST_F(Channel, BlockReadRefusesAnAnswerOfAnotherLengthThanAsked)
{
    // The first group of one register reads well; the second asks for two and gets one or three.
    const char* const wrongAnswers[] = {"01 03 02 00 09", "01 03 06 00 09 00 0A 00 0B"};
    for (const char* wrong : wrongAnswers) {
        SCOPED_TRACE(wrong);
        line->SetType(TWTools::kTransportTypeSerial);
        line->Queue(Line::Answer(Rtu("01 03 02 00 01")));
        line->Queue(Line::Message(Rtu(wrong))); // the whole answer, as a message-framed read gives it
        CByteBuffer data;
        // 9-byte packets in RTU hold two registers: the fields go out as (1) and (2).
        EXPECT_EQ(channel->ReadRegisterBlock(1, data, 500, 0, 9, Fields({{40001, 1}, {40002, 2}})),
                  kMbInvalidResponseLength);
        EXPECT_EQ(ToHex(data), "00 01");
    }
}

TEST_F(Channel, ACancelledBlockReadSendsNoFurtherRequest)
{
    line->SetType(TWTools::kTransportTypeSerial);
    line->SetResponder(RegisterMap({}));
    CProgressStatus progress;
    progress.SetCancel(1);
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisterBlock(1, data, 500, 3, 9, Fields({{40001, 1}, {40002, 2}}), &progress),
              kMbTransactionCancelled);
    EXPECT_EQ(line->WriteCount(), 0u);
}

TEST_F(Channel, ACancelDuringAReadEndsTheReadAndTheBlock)
{
    line->SetType(TWTools::kTransportTypeSerial);
    CProgressStatus progress;
    const Line::Responder map = RegisterMap({{40001, 1}});
    // The user cancels while the instrument has yet to answer the first request.
    line->SetResponder([&](const CByteBuffer& frame) {
        // The responder runs once the frame has been written, so the cancel takes effect between
        // the write and the read of its answer.
        progress.SetCancel(1);
        return map(frame);
    });
    CByteBuffer data;
    EXPECT_EQ(channel->ReadRegisterBlock(1, data, 500, 3, 9, Fields({{40001, 1}, {40002, 2}}), &progress),
              TWTools::kSerialReadCancelled);
    EXPECT_EQ(line->WriteCount(), 1u); // neither retried nor followed by the next request
    ASSERT_EQ(line->Reads().size(), 1u);
    EXPECT_TRUE(line->Reads()[0].withCancel);
}

TEST_F(Channel, FileBlocksHandTheirProgressObjectToTheRead)
{
    CProgressStatus progress;
    line->Queue(Line::Silence());
    CByteBuffer data;
    // The results of both calls are left unchecked; the silence is there to bring about the extra
    // reads that follow a time-out, which must react to a cancel as well.
    channel->ReadFileBlock(1, 0, 4, data, 500, 0, 1, &progress);
    channel->WriteFileBlock(1, 0, HexBytes("01 02"), 500, 0, &progress);
    // The block's read, the wait for a quiet line after its time-out, the look for its late answer before
    // the write's purge, the write's answer.
    const std::vector<Line::Event> reads = line->Reads();
    ASSERT_EQ(reads.size(), 4u);
    for (const Line::Event& read : reads) {
        EXPECT_TRUE(read.withCancel);
    }
}

// More registers than asked for answer another request: refused, the value left alone.
TEST_F(Channel, TypedReadOfALongAnswerIsRefused)
{
    line->Queue(Line::Message(Rtu("01 03 04 00 07 00 08")));
    uint16_t value = 9;
    EXPECT_EQ(channel->ReadUShort(1, 40001, value, 500, 0), kMbInvalidResponseLength);
    EXPECT_EQ(value, 9u);
    line->Queue(Line::Message(Rtu("01 03 06 00 41 00 42 00 43")));
    CWideString text(u"kept");
    EXPECT_EQ(channel->ReadString(1, 40001, 2, text, 500, 0), kMbInvalidResponseLength);
    // A refused text read empties the text, while the refused number above keeps its old value.
    // Callers that want the old text have to hold a copy.
    EXPECT_TRUE(text.IsEmpty());
}

// Vendor functions -------------------------------------------------------------------------------

TEST_F(Channel, ReadFileBlockShortAndLongForm)
{
    line->Queue(Line::Answer(Rtu("01 64 00 04 DE AD BE EF")));
    CByteBuffer data;
    // The last number chooses the form of the answer. With 1 the data follows a two-byte length;
    // with 2, below, the offset and the count come first. The request asks for 128 bytes, and the
    // four that came are accepted.
    ASSERT_EQ(channel->ReadFileBlock(1, 0x1000, 0x80, data, 2000, 0, 1), 0u);
    // The offset goes high word first: 0x00001000 is 00 00 10 00.
    EXPECT_EQ(WrittenHex().back(), "01 64 00 00 10 00 00 80 A1 61");
    EXPECT_EQ(ToHex(data), "DE AD BE EF");

    line->Queue(Line::Answer(Rtu("01 64 00 00 10 00 00 02 CA FE 01")));
    ASSERT_EQ(channel->ReadFileBlock(1, 0x1000, 2, data, 2000, 0, 2), 0u);
    // In the long form the byte behind the two requested ones is handed on too, so the caller gets
    // three bytes.
    EXPECT_EQ(ToHex(data), "CA FE 01");
    // After the head of two bytes come the offset (4), the count (2), three bytes of data and the
    // CRC (2), which makes 11.
    EXPECT_EQ(AnswerBytesAsked(), 2u + 11);

    // An empty request succeeds and clears the data of the call before, without a frame.
    EXPECT_EQ(channel->ReadFileBlock(1, 0, 0, data, 2000, 0, 1), 0u);
    EXPECT_TRUE(data.IsEmpty());
    EXPECT_EQ(channel->ReadFileBlock(256, 0, 4, data, 2000, 0, 1), kMbInvalidModbusAddress);
    EXPECT_EQ(channel->ReadFileBlock(0, 0, 4, data, 2000, 0, 1), kMbInvalidDeviceAddress);
    EXPECT_EQ(line->WriteCount(), 2u);
}

TEST_F(Channel, WriteFileBlockChecksOnlyTheShapeOfItsAnswer)
{
    line->Queue(Line::Answer(Rtu("01 65 00 00 00 10 00 03")));
    // The frame carries the offset in four bytes and the length in two, 00 03, in front of the
    // data.
    ASSERT_EQ(channel->WriteFileBlock(1, 0x10, HexBytes("AA BB CC"), 3000, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 65 00 00 00 10 00 03 AA BB CC 41 E7");

    EXPECT_EQ(channel->WriteFileBlock(1, 0, CByteBuffer(), 3000, 0), 0u);
    EXPECT_EQ(channel->WriteFileBlock(256, 0, HexBytes("01"), 3000, 0), kMbInvalidModbusAddress);
    std::vector<uint8_t> big(0x10000, 1);
    // The length field has 16 bits, so 0x10000 bytes is the first size that does not fit. It would
    // go out as zero if it were not refused.
    EXPECT_EQ(channel->WriteFileBlock(1, 0, CByteBuffer(big.data(), 0x10000), 3000, 0), kMbInvalidWriteData);
    EXPECT_EQ(line->WriteCount(), 1u);

    // A broadcast block write reads nothing.
    const size_t reads = line->Reads().size();
    ASSERT_EQ(channel->WriteFileBlock(0, 0, HexBytes("01"), 3000, 2), 0u);
    EXPECT_EQ(line->WriteCount(), 2u);
    EXPECT_EQ(line->Reads().size(), reads);
}

// The record goes out as command, file number, size and two times of six bytes each. The answer
// has the same layout and overwrites the record, so after the call it holds what the instrument
// reported.
TEST_F(Channel, ExtendedFileSetupSendsTheRecordAndTakesBackTheAnswer)
{
    TWFileSetupRecord_s record;
    record.command = 1;
    record.fileNumber = 7;
    record.size = 0x100;
    record.startTime = CDeviceTime(0x5F5E1000, 0x8000);
    record.stopTime = CDeviceTime(0x5F5E1E10, 0);
    // The instrument answers with the size it found and a later stop time.
    line->Queue(Line::Answer(Rtu("01 66 00 01 00 07 00 01 23 45 5F 5E 10 00 80 00 FF FF FF FF 00 01")));
    ASSERT_EQ(channel->SendExtendedFileSetup(1, record, 2000, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 66 00 01 00 07 00 00 01 00 5F 5E 10 00 80 00 5F 5E 1E 10 00 00 41 4C");
    EXPECT_EQ(record.command, 1);
    EXPECT_EQ(record.fileNumber, 7);
    EXPECT_EQ(record.size, 0x12345u);
    EXPECT_EQ(record.startTime, CDeviceTime(0x5F5E1000, 0x8000));
    EXPECT_EQ(record.stopTime, CDeviceTime(0xFFFFFFFF, 1));

    // A failed transaction leaves the record alone.
    const TWFileSetupRecord_s before = record;
    line->Queue(Line::Answer(HexBytes("01 E6 02 EB A1")));
    // E6 is function 66 with the top bit set, an exception answer. The record is copied
    // beforehand, which shows that it is filled only after the whole transaction has succeeded.
    EXPECT_EQ(channel->SendExtendedFileSetup(1, record, 2000, 0), kMbExceptionBase + 2);
    EXPECT_EQ(record, before);
    EXPECT_EQ(channel->SendExtendedFileSetup(256, record, 2000, 0), kMbInvalidModbusAddress);
}

TEST_F(Channel, ReadLogDirectoryRecordHandsOnTheWholeRecord)
{
    // No byte count follows the function in this answer, so the length of 224 has to be known
    // beforehand.
    CByteBuffer answer = HexBytes("01 67");
    std::vector<uint8_t> record(224);
    for (size_t i = 0; i < record.size(); ++i) {
        // Each byte holds its own index, so the last one, 223, shows that the record arrived
        // without a shift.
        record[i] = static_cast<uint8_t>(i);
    }
    answer.Append(record.data(), 224);
    CMBMsg::AppendCrc16(answer);
    line->Queue(Line::Answer(answer));
    CByteBuffer data;
    ASSERT_EQ(channel->ReadLogDirectoryRecordBytes(1, 5, data, 2000, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "01 67 00 05 70 04");
    ASSERT_EQ(data.GetLength(), 224u);
    EXPECT_EQ(data.GetData()[223], 223);
    EXPECT_EQ(channel->ReadLogDirectoryRecordBytes(256, 5, data, 2000, 0), kMbInvalidModbusAddress);
}

TEST_F(Channel, ReadLogDirectoryRecordDecodesTheLongBlock)
{
    // Version 2, file 7, status 3, log name "AB"; everything else zero.
    std::vector<uint8_t> block(224, 0);
    // The numbers are words with the high byte first, so small values sit at odd offsets: 1 for
    // the version, 3 for the file number, 5 for the status. The name starts at offset 6 with two
    // bytes a character.
    block[1] = 2;
    block[3] = 7;
    block[5] = 3;
    block[7] = 'A';
    block[9] = 'B';
    CByteBuffer answer = HexBytes("01 67");
    answer.Append(block.data(), 224);
    CMBMsg::AppendCrc16(answer);
    line->Queue(Line::Answer(answer));
    TWDirectoryRecord_s record;
    ASSERT_EQ(channel->ReadLogDirectoryRecord(1, 3, record, 2000, 0), 0u);
    EXPECT_EQ(WrittenHex().back().substr(0, 11), "01 67 00 03");
    EXPECT_EQ(record.recordFormatVersion, 2);
    EXPECT_EQ(record.fileNumber, 7);
    EXPECT_EQ(record.status, 3u);
    EXPECT_EQ(record.logName, CWideString(u"AB"));

    line->Queue(Line::Silence());
    EXPECT_EQ(channel->ReadLogDirectoryRecord(1, 4, record, 2000, 0), TWTools::kIPReadTimeout);
    // The failed read leaves the record from the call before in place, so its content alone does
    // not tell the caller whether a read worked.
    EXPECT_EQ(record.fileNumber, 7);
}

// Report Slave ID --------------------------------------------------------------------------------

// 23 data bytes: 0x57, run indicator, format 1, 0x5457, type 5, firmware 1.23, boot 2.01, hardware 3,
// map version 4, serial 0x00012345, packet 512, baud code 1.
const char kSlaveIdData[] = "57 FF 01 54 57 00 05 00 7B 00 C9 00 03 00 04 00 01 23 45 02 00 00 01";

TEST_F(Channel, ReportSlaveIdDecodesTheRecord)
{
    line->Queue(Line::Answer(Rtu(std::string("05 11 17 ") + kSlaveIdData)));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(5, record, 500, 0), 0u);
    EXPECT_EQ(WrittenHex().back(), "05 11 C2 EC");
    EXPECT_EQ(record.runIndicator, 0xFF);
    EXPECT_EQ(record.deviceTypeId, 5);
    // The versions are kept as plain whole numbers: 00 7B is 123 and 00 C9 is 201.
    EXPECT_EQ(record.firmwareVersion, 123);
    EXPECT_EQ(record.bootVersion, 201);
    EXPECT_EQ(record.hardwareVersion, 3);
    EXPECT_EQ(record.registerMapVersion, 4);
    EXPECT_EQ(record.serialNumber, 0x00012345u);
    EXPECT_EQ(record.maxPacketSize, 512);
    // The baud code is translated and not copied: code 1 in the answer becomes 6 in the record.
    EXPECT_EQ(record.maxBaudId, 6u);
    // Three bytes of head, 23 of data and two of CRC. The record has a fixed length, so the
    // channel can ask for exactly that much.
    EXPECT_EQ(AnswerBytesAsked(), 28u);
}

TEST_F(Channel, ReportSlaveIdRefusesForeignRecordsAndKeepsTheOldOne)
{
    TWSlaveIdRecord_s record;
    record.deviceTypeId = 42;
    const TWSlaveIdRecord_s before = record;
    struct Case
    {
        CByteBuffer answer;
        uint32_t code;
    };
    std::string wrongId = kSlaveIdData;
    // A byte takes three characters of the text with its blank, so position 0 is byte 0, position
    // 6 is byte 2, and the five characters from position 9 are bytes 3 and 4. Each variant breaks
    // one mark and leaves the others right.
    wrongId.replace(0, 2, "58");
    std::string wrongFormat = kSlaveIdData;
    wrongFormat.replace(6, 2, "02");
    std::string wrongSignature = kSlaveIdData;
    wrongSignature.replace(9, 5, "54 58");
    const Case cases[] = {
        {Rtu("05 11 17 " + wrongId), kMbSlaveIdFormat},
        {Rtu("05 11 17 " + wrongFormat), kMbSlaveIdFormat},
        {Rtu("05 11 17 " + wrongSignature), kMbSlaveIdFormat},
        // A shorter record of another maker, complete on an RTU line that falls silent.
        {Rtu("05 11 05 4C 4D 42 33 31"), kMbSlaveIdFormat},
    };
    line->SetType(TWTools::kTransportTypeSerial);
    for (const Case& c : cases) {
        // Result 0 lets the read end with the bytes given, as on a serial line that falls silent.
        // This way the shorter record also gets as far as the check of its content.
        line->Queue(Line::Partial(c.answer, 0));
        EXPECT_EQ(channel->ReportSlaveId(5, record, 500, 0), c.code);
        EXPECT_EQ(record, before);
    }
    // No answer in time: the time-out, and the record as it was.
    line->Queue(Line::Silence());
    EXPECT_EQ(channel->ReportSlaveId(5, record, 500, 0), TWTools::kSerialReadTimeout);
    EXPECT_EQ(record, before);
    EXPECT_EQ(channel->ReportSlaveId(256, record, 500, 0), kMbInvalidModbusAddress);
    CByteBuffer data;
    // The same bad address gives another code here than in the decoding call above, so callers
    // cannot share one comparison for both.
    EXPECT_EQ(channel->SendReportSlaveId(256, 500, 0, data), kMbInvalidDeviceAddress);
}

TEST_F(Channel, ReportSlaveIdOf24BytesIsRefusedInAscii)
{
    // An ASCII read ends on the line feed, so a longer record arrives whole.
    ASSERT_EQ(channel->SetTransmissionMode(kModbusAscii), 0u);
    // Byte count 18 is 24, and one zero byte follows the valid record. The first 23 bytes would
    // pass, so it is the extra length that must be noticed.
    CByteBuffer rtu = HexBytes(std::string("05 11 18 ") + kSlaveIdData + " 00");
    uint8_t sum = 0;
    for (uint32_t i = 0; i < rtu.GetLength(); ++i) {
        // The check byte is built over the binary bytes, not over the characters they become, and
        // the sum is kept to eight bits.
        sum = static_cast<uint8_t>(sum + rtu.GetData()[i]);
    }
    std::string text = ":";
    for (uint32_t i = 0; i < rtu.GetLength(); ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", rtu.GetData()[i]);
        text += pair;
    }
    char lrc[3];
    // Negating works on an int, so the cast is needed to cut the result back to two hex digits: a
    // sum of 4C gives B4.
    std::snprintf(lrc, sizeof lrc, "%02X", static_cast<uint8_t>(-sum));
    text += std::string(lrc) + "\r\n";
    line->Queue(Line::Message(TextBytes(text)));
    TWSlaveIdRecord_s record;
    EXPECT_EQ(channel->ReportSlaveId(5, record, 500, 0), kMbSlaveIdFormat);
}

TEST_F(Channel, ReportSlaveIdTimeOutIsRetriedEvenWithBytes)
{
    // A cut-short Report Slave ID answer with a time-out is no answer at all.
    line->Queue(Line::Partial(HexBytes("05 11 17 57"), TWTools::kIPReadTimeout));
    line->Queue(Line::Answer(Rtu(std::string("05 11 17 ") + kSlaveIdData)));
    TWSlaveIdRecord_s record;
    // The head of this answer is right, but the read ended with a time-out, which counts for more
    // than the bytes that came. The one retry then brings the full record.
    EXPECT_EQ(channel->ReportSlaveId(5, record, 500, 1), 0u);
    EXPECT_EQ(line->WriteCount(), 2u);
}

// Devices and threads ----------------------------------------------------------------------------

class RecordingDevice : public IChannelDevice
{
public:
    // Stands in for an instrument on the channel. The address is not checked, so a test can give
    // one that lies beyond the table, and the attached flag can be changed later.
    explicit RecordingDevice(uint16_t address, bool attached = true) : address(address), attached(attached) {}
    // Counts the calls instead of acting on them, which lets a test tell a removal from the list
    // apart from a call back into the device.
    void Detach(CModbusComm&) override { ++detaches; }
    bool GetAttachedAddress(uint16_t& a) const override
    {
        // The address is filled in even when the device says it is not attached; the return value
        // decides whether it counts.
        a = address;
        return attached;
    }
    uint16_t address;
    bool attached;
    int detaches = 0;
};

TEST_F(Channel, DetachedDeviceLeavesTheListAndSilencesItsWakeUp)
{
    RecordingDevice device(7);
    RecordingDevice far(300);
    ASSERT_EQ(channel->AddDevice(&device), 0u);
    ASSERT_EQ(channel->AddDevice(&far), 0u);
    // Address 300 has no entry in the wake-up table, so detaching is refused while the device
    // reports itself attached, and it stays in the list.
    EXPECT_EQ(channel->DetachDevice(&far), kMbInvalidModbusAddress);
    EXPECT_EQ(channel->GetDeviceCount(), 2u);
    far.attached = false;
    // Once the device no longer reports an address, there is no entry to look up and it can be
    // removed.
    EXPECT_EQ(channel->DetachDevice(&far), 0u);
    EXPECT_EQ(channel->DetachDevice(&device), 0u);
    // Detaching a device that has already left the list is a success and changes nothing, so
    // callers may do it twice.
    EXPECT_EQ(channel->DetachDevice(&device), 0u);
    EXPECT_EQ(channel->GetDeviceCount(), 0u);
    // DetachDevice takes the device out of the list without calling its Detach, so a device may
    // call it from its own clean-up.
    EXPECT_EQ(device.detaches, 0);
}

TEST(ChannelLife, LastReferenceDetachesListedDevicesInOrder)
{
    // The devices are declared outside the block so that they outlive the channel, which still
    // calls them while it is being destroyed. The list holds plain pointers, so this order is up
    // to the caller.
    RecordingDevice first(1);
    RecordingDevice second(2);
    {
        auto channel = CModbusComm::Create();
        channel->AddDevice(&first);
        channel->AddDevice(&second);
    }
    EXPECT_EQ(first.detaches, 1);
    EXPECT_EQ(second.detaches, 1);
}

TEST_F(Channel, TwoThreadsNeverInterleaveOnTheWire)
{
    std::map<uint16_t, uint16_t> map{{40001, 0x1111}, {40100, 0x2222}};
    line->SetResponder(RegisterMap(map));
    line->SetReadYields(50);
    // The workers only count failures, and the check is made once both have ended. An atomic is
    // needed because both threads add to it.
    std::atomic<int> wrong{0};
    auto worker = [&](uint16_t reg, uint16_t expected) {
        for (int i = 0; i < 300; ++i) {
            uint16_t value = 0;
            // The two registers hold different values, so an answer that reached the wrong thread
            // shows up as a wrong value even when the call succeeds.
            if (channel->ReadUShort(1, reg, value, 500, 0) != 0 || value != expected) {
                ++wrong;
            }
        }
    };
    std::thread a(worker, 40001, 0x1111);
    std::thread b(worker, 40100, 0x2222);
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);

    // Every purge, write and both reads (head, rest) of one transaction come from one thread, back
    // to back.
    const auto events = line->Events();
    // Two threads with 300 reads each make 600 transactions of four events. One retry or time-out
    // would add events and shift the groups of four that the loop below relies on.
    ASSERT_EQ(events.size(), 4u * 600);
    for (size_t i = 0; i < events.size(); i += 4) {
        EXPECT_EQ(events[i].kind, Line::Event::Purge);
        EXPECT_EQ(events[i + 1].kind, Line::Event::Write);
        EXPECT_EQ(events[i + 2].kind, Line::Event::Read);
        EXPECT_EQ(events[i + 3].kind, Line::Event::Read);
        // The order of the kinds alone could still come from two threads taking turns; comparing
        // the thread of each event with that of the purge rules this out.
        EXPECT_EQ(events[i].thread, events[i + 1].thread);
        EXPECT_EQ(events[i].thread, events[i + 2].thread);
        EXPECT_EQ(events[i].thread, events[i + 3].thread);
    }
}

} // namespace
