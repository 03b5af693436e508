// Golden frames of the Modbus message: requests in the three framings, answers taken and checked,
// exception answers and the capacity and length tables. The CRC and LRC values were computed with a
// separate script (CRC-16/MODBUS, LRC as the two's complement of the byte sum), not with this code.

#include "modbus/CMBMsg.h"
#include "modbus/ModbusRecords.h"
#include "modbus/ModbusResultCodes.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Builds the request, frames it in the mode and returns the frame.
std::string Framed(CMBMsg& msg, uint32_t mode)
{
    // ASCII frames come back as their characters, CR LF included, the others as spaced hex digits.
    // A framing error is reported here without ending the test, and the comparison in the caller
    // then fails as well.
    CByteBuffer frame;
    EXPECT_EQ(msg.BuildFrame(mode, frame), 0u);
    return mode == kModbusAscii ? ToText(frame) : ToHex(frame);
}

uint32_t Expected(const CMBMsg& msg, uint32_t mode)
{
    // Starts from a number that no expected length in the table comes near, so a length that was
    // never written shows up.
    uint32_t length = 12345;
    EXPECT_EQ(msg.GetExpectedResponseLength(mode, length), 0u);
    return length;
}

// One request with its frame in each mode. The answer length is given for RTU alone, since the
// test derives the other two from it.
struct RequestCase
{
    const char* name;
    std::function<uint32_t(CMBMsg&)> build;
    const char* rtu;    // request with CRC
    const char* ascii;  // without CR LF
    const char* ip;     // with transaction id 1
    uint32_t answerRtu; // expected answer length in RTU
};

// Register offsets count from 1 in the calls and from 0 on the wire: offset 10 goes out as 00 09.
// An RTU answer to a read has 5 bytes besides the data, so one register gives 7 and two give 9.
// The two forms of the file block read send identical requests and differ in the expected answer,
// with 6 or 11 bytes around the block.
const RequestCase kRequests[] = {
    {"read holding 40001x1", [](CMBMsg& m) { return m.BuildReadRequest(1, 1, 1, 3); },
     "01 03 00 00 00 01 84 0A", ":010300000001FB", "00 01 00 00 00 06 01 03 00 00 00 01", 7},
    {"read input 30010x2", [](CMBMsg& m) { return m.BuildReadRequest(17, 10, 2, 4); },
     "11 04 00 09 00 02 A3 59", ":110400090002E0", "00 01 00 00 00 06 11 04 00 09 00 02", 9},
    {"write 40011x2", [](CMBMsg& m) { return m.BuildWriteRequest(1, 11, 2, HexBytes("12 34 AB CD")); },
     "01 10 00 0A 00 02 04 12 34 AB CD 89 C3", ":0110000A0002041234ABCD21",
     "00 01 00 00 00 0B 01 10 00 0A 00 02 04 12 34 AB CD", 8},
    {"report slave id", [](CMBMsg& m) { return m.BuildReportSlaveIdRequest(5); }, "05 11 C2 EC", ":0511EA",
     "00 01 00 00 00 02 05 11", 28},
    {"read file block, short form",
     [](CMBMsg& m) { return m.BuildReadFileBlockRequest(1, 0x00010002, 0x40, 1, true); },
     "01 64 00 01 00 02 00 40 39 F1", ":016400010002004058", "00 01 00 00 00 08 01 64 00 01 00 02 00 40",
     0x40 + 6},
    {"read file block, long form",
     [](CMBMsg& m) { return m.BuildReadFileBlockRequest(1, 0x00010002, 0x40, 2, true); },
     "01 64 00 01 00 02 00 40 39 F1", ":016400010002004058", "00 01 00 00 00 08 01 64 00 01 00 02 00 40",
     0x40 + 11},
    {"write file block",
     [](CMBMsg& m) { return m.BuildWriteFileBlockRequest(1, 0x00000010, HexBytes("AA BB CC"), true); },
     "01 65 00 00 00 10 00 03 AA BB CC 41 E7", ":0165000000100003AABBCC56",
     "00 01 00 00 00 0B 01 65 00 00 00 10 00 03 AA BB CC", 10},
    {"extended file setup",
     [](CMBMsg& m) {
         // The fields go out in big-endian order: command and file number in 2 bytes each, the
         // size in 4, and each time as 4 bytes plus 2. The start time thus becomes 5F 5E 10 00 80
         // 00. With address, function and CRC that makes 24 bytes.
         TWFileSetupRecord_s record;
         record.command = 1;
         record.fileNumber = 7;
         record.size = 0x100;
         record.startTime = CDeviceTime(0x5F5E1000, 0x8000);
         record.stopTime = CDeviceTime(0x5F5E1E10, 0);
         return m.BuildExtendedFileSetupRequest(record, 1, true);
     },
     "01 66 00 01 00 07 00 00 01 00 5F 5E 10 00 80 00 5F 5E 1E 10 00 00 41 4C",
     ":016600010007000001005F5E100080005F5E1E10000058",
     "00 01 00 00 00 16 01 66 00 01 00 07 00 00 01 00 5F 5E 10 00 80 00 5F 5E 1E 10 00 00", 24},
    {"read log directory record", [](CMBMsg& m) { return m.BuildReadLogDirRecordRequest(1, 5); },
     "01 67 00 05 70 04", ":0167000593", "00 01 00 00 00 04 01 67 00 05", 228},
};

class RequestFrames : public testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestFrames, AllThreeFramingsAndTheirExpectedAnswerLengths)
{
    const RequestCase& c = GetParam();
    CMBMsg msg;
    ASSERT_EQ(c.build(msg), 0u);
    // The builder has already appended the CRC, so the stored request equals the RTU frame before
    // any framing takes place.
    EXPECT_EQ(ToHex(msg.GetRequest()), c.rtu);
    EXPECT_EQ(Framed(msg, kModbusRtu), c.rtu);
    EXPECT_EQ(Expected(msg, kModbusRtu), c.answerRtu);

    ASSERT_EQ(c.build(msg), 0u);
    EXPECT_EQ(Framed(msg, kModbusAscii), std::string(c.ascii) + "\r\n");
    // ASCII writes two characters per byte, has a one-byte LRC in place of the two CRC bytes, and
    // adds the colon and CR LF. For an RTU answer of 7 bytes that is 1 + 10 + 2 + 2 = 15, or 2 x 7
    // + 1.
    EXPECT_EQ(Expected(msg, kModbusAscii), 2 * c.answerRtu + 1);

    ASSERT_EQ(c.build(msg), 0u);
    // The transaction id is still 1 here, so the RTU and ASCII frames built before on the same
    // message used up none.
    EXPECT_EQ(Framed(msg, kModbusIp), c.ip);
    // Modbus-IP drops the 2 CRC bytes and puts 6 bytes in front of the unit address, 4 more in
    // all: 7 becomes 11.
    EXPECT_EQ(Expected(msg, kModbusIp), c.answerRtu + 4);
}

INSTANTIATE_TEST_SUITE_P(CMBMsg, RequestFrames, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<RequestCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p) {
                                 // GoogleTest wants letters, digits and underscores in these
                                 // names, so blanks and commas are replaced; two names must not
                                 // become equal that way. The cast matters because isalnum is
                                 // undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(CMBMsg, WordOrderFlagSwapsTheWordsOfTheFileOffset)
{
    CMBMsg msg;
    ASSERT_EQ(msg.BuildReadFileBlockRequest(1, 0x00010002, 0x40, 1, false), 0u);
    // The two 16-bit halves change places while the bytes within each keep their order. The 23
    // characters cover 8 bytes, each of two digits, with 7 blanks between them, and so leave out
    // the CRC.
    EXPECT_EQ(ToHex(msg.GetRequest()).substr(0, 23), "01 64 00 02 00 01 00 40");
}

TEST(CMBMsg, TransactionIdCountsAcrossResetAndWrapsToZero)
{
    CMBMsg msg;
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildReadRequest(1, 1, 1, 3), 0u);
    ASSERT_EQ(msg.BuildFrame(kModbusIp, frame), 0u);
    EXPECT_EQ(ToHex(frame).substr(0, 5), "00 01");
    // Reset drops the request but not the count, so the next frame gets id 2. Clear, further down,
    // starts the count again.
    msg.Reset();
    ASSERT_EQ(msg.BuildReadRequest(1, 1, 1, 3), 0u);
    ASSERT_EQ(msg.BuildFrame(kModbusIp, frame), 0u);
    EXPECT_EQ(ToHex(frame).substr(0, 5), "00 02");

    // Two frames have gone out, so 65533 more bring the id to 65535, the largest 16-bit value. The
    // next one wraps to 0, not to 1.
    for (int i = 0; i < 65533; ++i) {
        ASSERT_EQ(msg.BuildFrame(kModbusIp, frame), 0u);
    }
    EXPECT_EQ(msg.GetTransactionId(), 65535);
    ASSERT_EQ(msg.BuildFrame(kModbusIp, frame), 0u);
    EXPECT_EQ(ToHex(frame).substr(0, 5), "00 00");

    msg.Clear();
    ASSERT_EQ(msg.BuildReadRequest(1, 1, 1, 3), 0u);
    ASSERT_EQ(msg.BuildFrame(kModbusIp, frame), 0u);
    EXPECT_EQ(ToHex(frame).substr(0, 5), "00 01");
}

// A builder call with at least one bad argument, and the code it must return.
struct BuilderError
{
    const char* name;
    std::function<uint32_t(CMBMsg&)> build;
    uint32_t code;
};

TEST(CMBMsg, BuildersRefuseBadArgumentsInTheirOrder)
{
    // Four bytes fill two registers; a count of 3 would need six.
    const CByteBuffer two = HexBytes("00 01 00 02");
    // Where several arguments are bad, the code shows which check comes first: address 0 wins over
    // offset 0 and 200 registers. The write of 121 registers carries no data at all and is still
    // refused for its count. A read refuses address 0, while the writes take it as a broadcast and
    // use another code for addresses that do not fit a byte.
    const BuilderError cases[] = {
        {"read address 0", [](CMBMsg& m) { return m.BuildReadRequest(0, 1, 1, 3); }, kMbInvalidDeviceAddress},
        {"read address 248", [](CMBMsg& m) { return m.BuildReadRequest(248, 1, 1, 3); },
         kMbInvalidDeviceAddress},
        {"read address before offset", [](CMBMsg& m) { return m.BuildReadRequest(0, 0, 200, 3); },
         kMbInvalidDeviceAddress},
        {"read offset 0", [](CMBMsg& m) { return m.BuildReadRequest(1, 0, 1, 3); }, kMbInvalidDataAddress},
        {"read 126 registers", [](CMBMsg& m) { return m.BuildReadRequest(1, 1, 126, 3); },
         kMbInvalidRegisterCount},
        {"write address 256", [&](CMBMsg& m) { return m.BuildWriteRequest(256, 1, 2, two); },
         kMbInvalidModbusAddress},
        {"write offset 0", [&](CMBMsg& m) { return m.BuildWriteRequest(1, 0, 2, two); },
         kMbInvalidDataAddress},
        {"write 121 registers", [](CMBMsg& m) { return m.BuildWriteRequest(1, 1, 121, CByteBuffer()); },
         kMbInvalidRegisterCount},
        {"write data not 2 x count", [&](CMBMsg& m) { return m.BuildWriteRequest(1, 1, 3, two); },
         kMbInvalidWriteData},
        {"file block read address 0", [](CMBMsg& m) { return m.BuildReadFileBlockRequest(0, 0, 4, 1, true); },
         kMbInvalidDeviceAddress},
        {"file block write address 256",
         [&](CMBMsg& m) { return m.BuildWriteFileBlockRequest(256, 0, two, true); }, kMbInvalidModbusAddress},
        {"file setup address 0",
         [](CMBMsg& m) { return m.BuildExtendedFileSetupRequest(TWFileSetupRecord_s(), 0, true); },
         kMbInvalidDeviceAddress},
        {"log dir address 248", [](CMBMsg& m) { return m.BuildReadLogDirRecordRequest(248, 0); },
         kMbInvalidDeviceAddress},
    };
    for (const BuilderError& c : cases) {
        // A new message for each case, so that no state of the previous builder can influence the
        // result.
        CMBMsg msg;
        EXPECT_EQ(c.build(msg), c.code) << c.name;
    }
}

TEST(CMBMsg, BroadcastWritesAwaitNoAnswerAndSlaveIdTakesAnyAddress)
{
    CMBMsg msg;
    // Address 0 is the Modbus broadcast: every device carries out the write and none replies, so a
    // caller must not wait.
    ASSERT_EQ(msg.BuildWriteRequest(0, 1, 1, HexBytes("00 12")), 0u);
    EXPECT_TRUE(msg.IsNoAnswer());
    ASSERT_EQ(msg.BuildWriteFileBlockRequest(0, 0, HexBytes("01"), true), 0u);
    EXPECT_TRUE(msg.IsNoAnswer());
    // The same message is used again, so an ordinary write has to take back the mark that the
    // broadcast left.
    ASSERT_EQ(msg.BuildWriteRequest(7, 1, 1, HexBytes("00 12")), 0u);
    EXPECT_FALSE(msg.IsNoAnswer());

    // 200 and 255 pass for writes or this request, but a read would refuse them, as it does 248.
    for (uint16_t address : {0, 200, 255}) {
        ASSERT_EQ(msg.BuildReportSlaveIdRequest(address), 0u) << address;
        EXPECT_TRUE(msg.IsFixedLength());
    }
}

// The byte count of a file block travels in 16 bits. 0xFFFF is the most it can hold; 0x10000 would
// go out as 00 00, so the builder refuses it and leaves no request behind.
TEST(CMBMsg, FileBlockWriteLongerThanItsLengthFieldIsRefused)
{
    CByteBuffer data;
    ASSERT_TRUE(data.SetSize(0x10000));
    std::vector<uint8_t> bytes(0x10000, 0x5A);
    ASSERT_TRUE(data.Assign(bytes.data(), 0x10000));
    CMBMsg msg;
    EXPECT_EQ(msg.BuildWriteFileBlockRequest(1, 0, data, true), kMbInvalidWriteData);
    EXPECT_TRUE(msg.GetRequest().IsEmpty());

    ASSERT_TRUE(data.Assign(bytes.data(), 0xFFFF));
    ASSERT_EQ(msg.BuildWriteFileBlockRequest(1, 0, data, true), 0u);
    EXPECT_EQ(ToHex(msg.GetRequest()).substr(0, 23), "01 65 00 00 00 00 FF FF");
    // The 10 bytes besides the data are address, function, 4 bytes of offset, 2 of length and 2 of
    // CRC.
    EXPECT_EQ(msg.GetRequest().GetLength(), 10u + 0xFFFF);
}

TEST(CMBMsg, ShapeCheckOfRequestsInAsciiAndIpButNotInRtu)
{
    // A write of 0 registers is a 9-byte request: shaped well enough for every mode.
    CMBMsg msg;
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildWriteRequest(1, 1, 0, CByteBuffer()), 0u);
    EXPECT_EQ(msg.BuildFrame(kModbusAscii, frame), 0u);
    // The same request was framed just before, so this code can come from the unknown mode alone.
    EXPECT_EQ(msg.BuildFrame(3, frame), kMbInvalidMode);

    // An empty request (no builder) only goes out in RTU.
    CMBMsg empty;
    EXPECT_EQ(empty.BuildFrame(kModbusAscii, frame), kMbInvalidRtuMessage);
    EXPECT_EQ(empty.BuildFrame(kModbusIp, frame), kMbInvalidRtuMessage);
    EXPECT_EQ(empty.BuildFrame(kModbusRtu, frame), 0u);
}

// The expected length depends on the framing, so a built request is not enough: the query fails
// until BuildFrame has run. A failed query sets the length to 0 instead of leaving the caller's
// old value.
TEST(CMBMsg, ExpectedLengthNeedsAFrameAndAKnownMode)
{
    CMBMsg msg;
    uint32_t length = 99;
    EXPECT_EQ(msg.GetExpectedResponseLength(kModbusRtu, length), kMbNotInitialized);
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(msg.BuildReadRequest(1, 1, 125, 3), 0u);
    length = 99;
    EXPECT_EQ(msg.GetExpectedResponseLength(kModbusRtu, length), kMbNotInitialized);
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildFrame(kModbusRtu, frame), 0u);
    EXPECT_EQ(msg.GetExpectedResponseLength(3, length), kMbInvalidMode);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(msg.GetExpectedResponseLength(kModbusRtu, length), 0u);
    // 125 registers are the most that one read may ask for: 250 data bytes and 5 around them.
    EXPECT_EQ(length, 255u);
}

// Answers: the request is built and framed in the mode, then the raw bytes are taken.
struct AnswerCase
{
    // Used unchanged as a GoogleTest name, so it may hold letters, digits and underscores and has
    // to be unique.
    const char* name;
    uint32_t mode;
    std::function<uint32_t(CMBMsg&)> build;
    std::string raw; // hex, or the characters for ASCII
    uint32_t result;
    const char* data; // hex of the data handed on; null when nothing
    // Holds the exception byte of the answer in its low byte, as in 0x81010002 for exception 02; 0
    // when the answer is no exception.
    uint32_t exception;
};

// ASCII cases give the raw characters with colon and line end, so that a case can spoil those
// marks too.
CByteBuffer RawOf(const AnswerCase& c)
{
    return c.mode == kModbusAscii ? TextBytes(c.raw) : HexBytes(c.raw);
}

class Answers : public testing::TestWithParam<AnswerCase>
{
};

// The answer is checked against the request framed just before it, so address, function and, over
// IP, the transaction id must fit. The message is new for each case, which makes that id 1.
TEST_P(Answers, AreCheckedAndDecoded)
{
    const AnswerCase& c = GetParam();
    CMBMsg msg;
    ASSERT_EQ(c.build(msg), 0u);
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildFrame(c.mode, frame), 0u);
    EXPECT_EQ(msg.SetResponse(RawOf(c)), c.result);
    // A well-formed exception answer counts as valid: the device did reply. It shows in the
    // exception code, not in the result.
    EXPECT_EQ(msg.IsResponseValid(), c.result == 0);
    // Filled beforehand, so that the comparison also proves that GetResponseData empties the
    // buffer when there is nothing to hand on.
    CByteBuffer data = HexBytes("FF");
    msg.GetResponseData(data);
    EXPECT_EQ(ToHex(data), c.data ? c.data : "");
    EXPECT_EQ(msg.GetExceptionCode(), c.exception);
    EXPECT_EQ(msg.IsException(), c.exception != 0);
}

// The answer to a read is address, function, byte count, data and checksum; just the data is
// handed on, here 12 34 after a count of 02.
auto Read1 = [](CMBMsg& m) { return m.BuildReadRequest(1, 1, 1, 3); };
auto Read2 = [](CMBMsg& m) { return m.BuildReadRequest(1, 1, 2, 3); };
auto ReadInput = [](CMBMsg& m) { return m.BuildReadRequest(17, 10, 2, 4); };
// The answer to a write repeats offset and count, and these are what is handed on: 00 0A for
// offset 11, then 00 02 for two registers.
auto Write2 = [](CMBMsg& m) { return m.BuildWriteRequest(1, 11, 2, HexBytes("12 34 AB CD")); };
// The device chooses the length of this answer, so its own byte count is what gets checked.
auto SlaveId = [](CMBMsg& m) { return m.BuildReportSlaveIdRequest(1); };
// The short answer has a 2-byte count between the function and the block: 00 03, then three bytes.
auto FileShort = [](CMBMsg& m) { return m.BuildReadFileBlockRequest(1, 0, 3, 1, true); };
// The long answer has 4 more bytes in front of the count and one byte after the block. That last
// byte is handed on as well: a count of 2 gives the three bytes AA BB 7E.
auto FileLong = [](CMBMsg& m) { return m.BuildReadFileBlockRequest(1, 0, 2, 2, true); };
// The answer repeats the offset and the length, 00 00 00 10 and 00 03, but not the written bytes,
// so it has a fixed size and a longer one is refused.
auto FileWrite = [](CMBMsg& m) { return m.BuildWriteFileBlockRequest(1, 0x10, HexBytes("AA BB CC"), true); };

// In an exception answer the function has its top bit set, 03 becoming 83, and one byte of code
// follows. ASCII data digits may be lower case, but the LRC must be in capitals, as AF and af
// show. The IP length counts from the unit address on: 01 03 02 12 34 is 5, so 4 and 6 are both
// refused. The case without CR LF ends in two LF, which keeps its length right and leaves the line
// end as the sole fault.
const AnswerCase kAnswers[] = {
    // Normal answers, every function in RTU, the register functions in all three framings.
    {"rtu_read", kModbusRtu, Read1, "01 03 02 12 34 B5 33", 0, "12 34", 0},
    {"ascii_read", kModbusAscii, Read1, ":0103021234B4\r\n", 0, "12 34", 0},
    {"ip_read", kModbusIp, Read1, "00 01 00 00 00 05 01 03 02 12 34", 0, "12 34", 0},
    {"rtu_read_two", kModbusRtu, Read2, "01 03 04 00 01 00 02 2A 32", 0, "00 01 00 02", 0},
    {"ascii_read_input", kModbusAscii, ReadInput, ":110404DEADBEEFAF\r\n", 0, "DE AD BE EF", 0},
    {"ascii_read_input_lower_digits", kModbusAscii, ReadInput, ":110404deadbeefAF\r\n", 0, "DE AD BE EF", 0},
    {"ip_read_input", kModbusIp, ReadInput, "00 01 00 00 00 07 11 04 04 DE AD BE EF", 0, "DE AD BE EF", 0},
    {"rtu_write", kModbusRtu, Write2, "01 10 00 0A 00 02 61 CA", 0, "00 0A 00 02", 0},
    {"ascii_write", kModbusAscii, Write2, ":0110000A0002E3\r\n", 0, "00 0A 00 02", 0},
    {"ip_write", kModbusIp, Write2, "00 01 00 00 00 06 01 10 00 0A 00 02", 0, "00 0A 00 02", 0},
    {"rtu_file_short", kModbusRtu, FileShort, "01 64 00 03 AA BB CC 51 25", 0, "AA BB CC", 0},
    {"ascii_file_short", kModbusAscii, FileShort, ":01640003AABBCC67\r\n", 0, "AA BB CC", 0},
    {"ip_file_short", kModbusIp, FileShort, "00 01 00 00 00 07 01 64 00 03 AA BB CC", 0, "AA BB CC", 0},
    {"rtu_file_long", kModbusRtu, FileLong, "01 64 11 22 33 44 00 02 AA BB 7E DC ED", 0, "AA BB 7E", 0},
    {"ascii_file_long", kModbusAscii, FileLong, ":0164112233440002AABB7E0C\r\n", 0, "AA BB 7E", 0},
    {"ip_file_long", kModbusIp, FileLong, "00 01 00 00 00 0B 01 64 11 22 33 44 00 02 AA BB 7E", 0, "AA BB 7E",
     0},
    {"rtu_file_write", kModbusRtu, FileWrite, "01 65 00 00 00 10 00 03 F5 05", 0, "00 00 00 10 00 03", 0},
    {"ascii_file_write", kModbusAscii, FileWrite, ":016500000010000387\r\n", 0, "00 00 00 10 00 03", 0},

    // Exception answers have exactly the header length.
    {"rtu_exception", kModbusRtu, Read1, "01 83 02 C0 F1", 0, nullptr, 0x81010002},
    {"ascii_exception", kModbusAscii, Read1, ":0183027A\r\n", 0, nullptr, 0x81010002},
    {"ip_exception", kModbusIp, Read1, "00 01 00 00 00 03 01 83 02", 0, nullptr, 0x81010002},
    {"rtu_exception_extra_byte", kModbusRtu, Read1, "01 83 02 C0 F1 00", kMbInvalidResponseFormat, nullptr,
     0},
    {"rtu_busy", kModbusRtu, Read1, "01 83 06 C1 32", 0, nullptr, kMbSlaveBusy},

    // Shape, checksum and match failures.
    {"rtu_bad_crc", kModbusRtu, Read1, "01 03 02 12 34 B5 34", kMbInvalidResponseCrc, nullptr, 0},
    {"rtu_cut_short", kModbusRtu, Read1, "01 03 02 12 34 B5", kMbInvalidResponseFormat, nullptr, 0},
    {"rtu_other_address", kModbusRtu, Read1, "02 03 02 12 34 F1 33", kMbInvalidResponseAddress, nullptr, 0},
    {"ascii_lower_case_lrc", kModbusAscii, ReadInput, ":110404DEADBEEFaf\r\n", kMbInvalidResponseCrc, nullptr,
     0},
    {"ascii_bad_lrc", kModbusAscii, Read1, ":0103021234B5\r\n", kMbInvalidResponseCrc, nullptr, 0},
    {"ascii_no_colon", kModbusAscii, Read1, ";0103021234B4\r\n", kMbInvalidResponseFormat, nullptr, 0},
    {"ascii_no_crlf", kModbusAscii, Read1, ":0103021234B4\n\n", kMbInvalidResponseFormat, nullptr, 0},
    {"ascii_not_hex", kModbusAscii, Read1, ":01030212X4B4\r\n", kMbInvalidAsciiMessage, nullptr, 0},
    {"ip_other_transaction", kModbusIp, Read1, "00 02 00 00 00 05 01 03 02 12 34", kMbIpSequence, nullptr, 0},
    {"ip_other_unit", kModbusIp, Read1, "00 01 00 00 00 05 02 03 02 12 34", kMbInvalidResponseAddress,
     nullptr, 0},
    {"ip_other_function", kModbusIp, Read1, "00 01 00 00 00 05 01 04 02 12 34", kMbInvalidResponseFunction,
     nullptr, 0},
    // A Modbus-IP header must name protocol 0 and count the bytes that follow it.
    {"ip_protocol_not_zero", kModbusIp, Read1, "00 01 00 01 00 05 01 03 02 12 34", kMbInvalidResponseFormat,
     nullptr, 0},
    {"ip_length_too_big", kModbusIp, Read1, "00 01 00 00 00 06 01 03 02 12 34", kMbInvalidResponseFormat,
     nullptr, 0},
    {"ip_length_too_small", kModbusIp, Read1, "00 01 00 00 00 04 01 03 02 12 34", kMbInvalidResponseFormat,
     nullptr, 0},
    {"ip_exception_bad_length", kModbusIp, Read1, "00 01 00 00 00 02 01 83 02", kMbInvalidResponseFormat,
     nullptr, 0},
    // Report Slave ID needs a byte count of at least 2.
    {"rtu_slave_id_count_1", kModbusRtu, SlaveId, "01 11 01 57 11 B3", kMbInvalidResponseFormat, nullptr, 0},
    {"rtu_file_write_too_long", kModbusRtu, FileWrite, "01 65 00 00 00 10 00 03 00 C5 47",
     kMbInvalidResponseFormat, nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(CMBMsg, Answers, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CMBMsg, ReportSlaveIdAnswerOfAnyLengthPassesWhenItsCountMatches)
{
    // 01 11 02 57 FF + CRC: the shortest answer.
    CMBMsg msg;
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildReportSlaveIdRequest(1), 0u);
    ASSERT_EQ(msg.BuildFrame(kModbusRtu, frame), 0u);
    CByteBuffer raw = HexBytes("01 11 02 57 FF");
    // Appends the two CRC bytes to the buffer itself, making 7 bytes in all.
    ASSERT_TRUE(CMBMsg::AppendCrc16(raw));
    // The expected answer length for this request is 28 in RTU, yet 7 bytes are accepted: that
    // figure does not bind an answer whose count of 02 matches its two data bytes.
    EXPECT_EQ(msg.SetResponse(raw), 0u);
    CByteBuffer data;
    msg.GetResponseData(data);
    EXPECT_EQ(ToHex(data), "57 FF");
}

TEST(CMBMsg, AnswerBeforeAnyFrameAndRetakenAnswers)
{
    CMBMsg msg;
    // Without a frame neither the mode nor the request to compare with is known, so even a
    // well-formed answer is refused.
    EXPECT_EQ(msg.SetResponse(HexBytes("01 03 02 12 34 B5 33")), kMbNotInitialized);
    ASSERT_EQ(msg.BuildReadRequest(1, 1, 1, 3), 0u);
    CByteBuffer frame;
    ASSERT_EQ(msg.BuildFrame(kModbusRtu, frame), 0u);
    ASSERT_EQ(msg.SetResponse(HexBytes("01 03 02 12 34 B5 33")), 0u);
    // A second answer replaces the first; a failed one leaves nothing to read.
    EXPECT_EQ(msg.SetResponse(HexBytes("01 03 02 12 34 B5 34")), kMbInvalidResponseCrc);
    CByteBuffer data;
    msg.GetResponseData(data);
    EXPECT_TRUE(data.IsEmpty());
    // The refused bytes stay readable in their raw form, although no data can be taken from them.
    EXPECT_EQ(ToHex(msg.GetRawResponse()), "01 03 02 12 34 B5 34");
}

TEST(CMBMsg, ChecksumsOfTheHelpers)
{
    // The number is 0x0A84, while the frame carries its low byte first, as 84 0A.
    EXPECT_EQ(CMBMsg::Crc16(HexBytes("01 03 00 00 00 01").GetData(), 6), 0x0A84);
    char lrc[2] = {'x', 'y'};
    // The last two bytes are taken for the CRC and left out of the sum. Two bytes alone leave
    // nothing to sum, so the call fails and does not touch the output.
    EXPECT_FALSE(CMBMsg::CalcLrc(HexBytes("01 02"), lrc));
    EXPECT_EQ(lrc[0], 'x');
    // The bytes before the CRC add up to 5, and the two's complement of 5 in one byte is FB. With
    // 84 0A included the result would be another.
    ASSERT_TRUE(CMBMsg::CalcLrc(HexBytes("01 03 00 00 00 01 84 0A"), lrc));
    EXPECT_EQ(std::string(lrc, 2), "FB");
    EXPECT_EQ(CMBMsg::HexPairToByte("aF"), 0xAF);
    EXPECT_EQ(CMBMsg::HexPairToByte(nullptr), 0);
}

// Tells how many data bytes fit into a packet of a given size once the framing and the fixed
// fields are taken off.
TEST(CMBMsg, PacketCapacity)
{
    struct Case
    {
        uint8_t function;
        uint16_t packet;
        uint32_t mode;
        // Matters for the file block read, function 100, where the long form leaves less room; the
        // other functions pass 0.
        uint16_t blockFormat;
        uint32_t bytes;
    };
    // For function 3 in 1024 bytes, RTU loses 5 and leaves 1019. ASCII loses 11 characters and
    // halves the remaining 1013, rounded down to 506. IP loses 9 and leaves 1015. The result is in
    // bytes and is not rounded to whole registers. It is 0 when the fixed part alone does not fit,
    // as with a packet of 4, and for an unknown mode or a function without a capacity, such as 1
    // or 104.
    const Case cases[] = {
        {3, 1024, kModbusRtu, 0, 1019}, {3, 1024, kModbusAscii, 0, 506}, {3, 1024, kModbusIp, 0, 1015},
        {100, 20, kModbusAscii, 2, 0},  {100, 20, kModbusRtu, 1, 14},    {100, 20, kModbusRtu, 2, 9},
        {16, 50, kModbusRtu, 0, 41},    {101, 1024, kModbusIp, 0, 1010}, {17, 20, kModbusAscii, 0, 5},
        {0, 1024, kModbusRtu, 0, 0},    {104, 1024, kModbusRtu, 0, 0},   {102, 1024, kModbusRtu, 0, 0},
        {1, 1024, kModbusRtu, 0, 0},    {3, 4, kModbusRtu, 0, 0},        {3, 1024, 3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMBMsg::CalcMaxDataBytes(c.function, c.packet, c.mode, c.blockFormat), c.bytes)
            << int(c.function) << " " << c.packet << " " << c.mode;
    }
    // The same conversion as for expected answers: 2 x 8 + 1 in ASCII and 8 + 4 over IP. An
    // unknown mode returns the length unchanged instead of an error.
    EXPECT_EQ(CMBMsg::FramedLength(kModbusAscii, 8), 17u);
    EXPECT_EQ(CMBMsg::FramedLength(kModbusIp, 8), 12u);
    EXPECT_EQ(CMBMsg::FramedLength(7, 8), 8u);
}

} // namespace
