/*
 * Pins the byte layout that CByteWriter appends to a CByteBuffer and that CByteReader takes apart
 * again. A table of field cases drives the main test: a case is written into a fresh buffer,
 * compared with golden bytes, then read back from that same buffer, once per word order. Writer
 * and reader hold separate word-order settings, so both must be set alike before a field wider
 * than 16 bits passes through. The remaining tests cover what happens at the edges: reads past the
 * end, text lengths that would overflow, and text that is cut, padded or holds zero units.
 */
#include "foundation/CByteBuffer.h"
#include "support/TestBytes.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

// All sixteen bytes differ, so a swapped or misplaced byte shows in the comparison. The overrun
// test also uses it as a nonzero starting value.
const GUID kGuid{0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};
// Members follow the SYSTEMTIME order, where the day of the week precedes the day: 6 is Saturday
// and the first 7 is the day of the month.
const SYSTEMTIME kTime{2009, 3, 6, 7, 14, 5, 9, 7};

// One field: how to write it, how to read it back and check it, and its bytes in both word orders.
struct FieldCase
{
    const char* name;
    std::function<bool(CByteWriter&)> write;
    // Checks with EXPECT inside the lambda, so a wrong value is reported and the caller still goes
    // on to check the reader's position.
    std::function<void(CByteReader&)> readAndCheck;
    std::vector<uint8_t> highWordFirst;
    // Only the order of the 16-bit words is reversed; inside a word the high byte still comes
    // first. 0x11223344 becomes 33 44 11 22, not 44 33 22 11.
    std::vector<uint8_t> lowWordFirst;
};

// The signed cases write through the unsigned methods and read through the signed ones, because
// the same bit pattern has to come back as a negative number.
std::vector<FieldCase> FieldCases()
{
    return {
        {"u8",
         [](CByteWriter& w) { return w.WriteUInt8(0xAB); },
         [](CByteReader& r) {
             uint8_t v = 0;
             EXPECT_EQ(r.ReadUInt8(v), kResultOk);
             EXPECT_EQ(v, 0xAB);
         },
         {0xAB},
         {0xAB}},
        {"u16",
         [](CByteWriter& w) { return w.WriteUInt16(0xFFFE); },
         [](CByteReader& r) {
             uint16_t v = 0;
             EXPECT_EQ(r.ReadUInt16(v), kResultOk);
             EXPECT_EQ(v, 0xFFFE);
         },
         {0xFF, 0xFE},
         {0xFF, 0xFE}},
        {"i16",
         [](CByteWriter& w) { return w.WriteUInt16(0xFFFE); },
         [](CByteReader& r) {
             int16_t v = 0;
             EXPECT_EQ(r.ReadInt16(v), kResultOk);
             // 0xFFFE as a two's complement 16-bit number is 65534 - 65536 = -2.
             EXPECT_EQ(v, -2);
         },
         {0xFF, 0xFE},
         {0xFF, 0xFE}},
        {"u32",
         [](CByteWriter& w) { return w.WriteUInt32(0x11223344); },
         [](CByteReader& r) {
             uint32_t v = 0;
             EXPECT_EQ(r.ReadUInt32(v), kResultOk);
             EXPECT_EQ(v, 0x11223344u);
         },
         {0x11, 0x22, 0x33, 0x44},
         {0x33, 0x44, 0x11, 0x22}},
        {"i32",
         [](CByteWriter& w) { return w.WriteUInt32(0xFFFEFFFD); },
         [](CByteReader& r) {
             int32_t v = 0;
             EXPECT_EQ(r.ReadInt32(v), kResultOk);
             // 0xFFFEFFFD is 0x00010003 below 2^32, hence -65539. The two halves differ, so
             // reading them in the wrong order would give 0xFFFDFFFE, which is -131074.
             EXPECT_EQ(v, -65539);
         },
         {0xFF, 0xFE, 0xFF, 0xFD},
         {0xFF, 0xFD, 0xFF, 0xFE}},
        {"f32",
         [](CByteWriter& w) { return w.WriteFloat(-2.5f); },
         [](CByteReader& r) {
             float v = 0;
             EXPECT_EQ(r.ReadFloat(v), kResultOk);
             // -2.5 is exactly representable (bits 0xC0200000), so an exact comparison is sound
             // here.
             EXPECT_EQ(v, -2.5f);
         },
         {0xC0, 0x20, 0x00, 0x00},
         {0x00, 0x00, 0xC0, 0x20}},
        {"f64",
         [](CByteWriter& w) { return w.WriteDouble(1.0); },
         [](CByteReader& r) {
             double v = 0;
             EXPECT_EQ(r.ReadDouble(v), kResultOk);
             // 1.0 has the bits 0x3FF0000000000000: just the top word is nonzero, so with the low
             // word first it must land in the last two bytes.
             EXPECT_EQ(v, 1.0);
         },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0x3F, 0xF0}},
        {"f64, four distinct words",
         [](CByteWriter& w) { return w.WriteDouble(std::bit_cast<double>(0x1122334455667788ull)); },
         [](CByteReader& r) {
             double v = 0;
             EXPECT_EQ(r.ReadDouble(v), kResultOk);
             // Compares bits, not numbers. Four distinct words show that low word first reverses
             // the whole run of words to 7788 5566 3344 1122, and does not merely swap the halves
             // of two 32-bit parts.
             EXPECT_EQ(std::bit_cast<uint64_t>(v), 0x1122334455667788ull);
         },
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
         {0x77, 0x88, 0x55, 0x66, 0x33, 0x44, 0x11, 0x22}},
        {"text",
         [](CByteWriter& w) { return w.WriteString(u"AB", 4); },
         [](CByteReader& r) {
             CWideString v;
             EXPECT_EQ(r.ReadString(4, v), kResultOk);
             // The field is 4 units wide, so "AB" is followed by two zero units on the wire, and
             // these are dropped on reading. Text is made of single 16-bit units, so the word
             // order does not touch it.
             EXPECT_EQ(v, u"AB");
         },
         {0, 0x41, 0, 0x42, 0, 0, 0, 0},
         {0, 0x41, 0, 0x42, 0, 0, 0, 0}},
        {"GUID",
         [](CByteWriter& w) { return w.WriteGuid(kGuid); },
         [](CByteReader& r) {
             GUID v;
             EXPECT_EQ(r.ReadGuid(v), kResultOk);
             // Of the GUID's members only the 32-bit Data1 spans two words, so the first four
             // bytes are all that differs between the two expected forms.
             EXPECT_EQ(v, kGuid);
         },
         {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00},
         {0x33, 0x44, 0x11, 0x22, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}},
        {"SYSTEMTIME",
         [](CByteWriter& w) { return w.WriteSystemTime(kTime); },
         [](CByteReader& r) {
             SYSTEMTIME v;
             EXPECT_EQ(r.ReadSystemTime(v), kResultOk);
             // Eight separate 16-bit members, for example 2009 as 07 D9, leave nothing for the
             // word order to change.
             EXPECT_EQ(v, kTime);
         },
         {0x07, 0xD9, 0, 3, 0, 6, 0, 7, 0, 14, 0, 5, 0, 9, 0, 7},
         {0x07, 0xD9, 0, 3, 0, 6, 0, 7, 0, 14, 0, 5, 0, 9, 0, 7}},
    };
}

} // namespace

TEST(CByteWriter, GoldenBytesOfEveryFieldInBothWordOrdersAndBack)
{
    for (const FieldCase& c : FieldCases()) {
        for (const bool highWordFirst : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (highWordFirst ? " high word first" : " low word first"));
            // A fresh buffer for each pass keeps the golden comparison to the bytes of this one
            // field.
            CByteBuffer buffer;
            CByteWriter writer(buffer);
            writer.SetHighWordFirst(highWordFirst);
            ASSERT_TRUE(c.write(writer));
            const std::vector<uint8_t>& expected = highWordFirst ? c.highWordFirst : c.lowWordFirst;
            EXPECT_EQ(ByteVector(buffer), expected);

            CByteReader reader(buffer);
            reader.SetHighWordFirst(highWordFirst);
            c.readAndCheck(reader);
            // The position must equal the field's full size, so a reader that gets the value right
            // but leaves padding unread fails here.
            EXPECT_EQ(reader.GetPosition(), expected.size());
        }
    }
}

TEST(CByteReader, StartsHighWordFirstAndWorksOnItsOwnCopy)
{
    const uint8_t bytes[] = {0x11, 0x22, 0x33, 0x44};
    auto source = std::make_unique<CByteBuffer>(bytes, 4);
    CByteReader reader(*source);
    // The source buffer is destroyed before the first read; a reader that kept a pointer into it
    // would now be reading freed memory.
    source.reset();
    uint32_t v = 0;
    EXPECT_EQ(reader.ReadUInt32(v), kResultOk);
    EXPECT_EQ(v, 0x11223344u);

    CByteBuffer buffer;
    CByteWriter writer(buffer);
    // The writer must start with the same order as the reader, or a pair left at its defaults
    // would not agree.
    EXPECT_TRUE(writer.GetHighWordFirst());
}

TEST(CByteReader, OverrunLeavesThePositionAndZeroesTheValue)
{
    // One byte short of every field, after one byte already read.
    struct Case
    {
        const char* name;
        // The field's size on the wire and also the length of the whole input. One byte is read
        // first, so size - 1 bytes remain: 3 for a 4-byte field.
        uint32_t size;
        std::function<uint32_t(CByteReader&)> read;
    };
    // The out values start nonzero, so an untouched value can be told from a zeroed one. ReadInt32
    // is the exception in this table: it leaves the 9 in place where ReadInt16 and ReadUInt32
    // store 0.
    const Case cases[] = {
        {"u16", 2,
         [](CByteReader& r) {
             uint16_t v = 9;
             const uint32_t e = r.ReadUInt16(v);
             EXPECT_EQ(v, 0);
             return e;
         }},
        {"i16", 2,
         [](CByteReader& r) {
             int16_t v = 9;
             const uint32_t e = r.ReadInt16(v);
             EXPECT_EQ(v, 0);
             return e;
         }},
        {"u32", 4,
         [](CByteReader& r) {
             uint32_t v = 9;
             const uint32_t e = r.ReadUInt32(v);
             EXPECT_EQ(v, 0u);
             return e;
         }},
        {"i32 keeps its value", 4,
         [](CByteReader& r) {
             int32_t v = 9;
             const uint32_t e = r.ReadInt32(v);
             EXPECT_EQ(v, 9);
             return e;
         }},
        {"f32", 4,
         [](CByteReader& r) {
             float v = 9;
             const uint32_t e = r.ReadFloat(v);
             EXPECT_EQ(v, 0.0f);
             return e;
         }},
        {"f64", 8,
         [](CByteReader& r) {
             double v = 9;
             const uint32_t e = r.ReadDouble(v);
             EXPECT_EQ(v, 0.0);
             return e;
         }},
        {"text", 8,
         [](CByteReader& r) {
             CWideString v(u"old");
             // 4 units take 8 bytes, which is the size given for this case.
             const uint32_t e = r.ReadString(4, v);
             EXPECT_TRUE(v.IsNull());
             return e;
         }},
        {"GUID", 16,
         [](CByteReader& r) {
             GUID v = kGuid;
             const uint32_t e = r.ReadGuid(v);
             EXPECT_EQ(v, GUID{});
             return e;
         }},
        {"SYSTEMTIME", 16,
         [](CByteReader& r) {
             SYSTEMTIME v = kTime;
             const uint32_t e = r.ReadSystemTime(v);
             EXPECT_EQ(v, SYSTEMTIME{});
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler is nonzero, so bytes taken over by a partial read would show up in a value
        // that is expected to be zero.
        const std::vector<uint8_t> bytes(c.size, 0x5A); // 1 + (size - 1): one byte short
        CByteReader reader(bytes.data(), c.size);
        uint8_t first = 0;
        ASSERT_EQ(reader.ReadUInt8(first), kResultOk);
        EXPECT_EQ(c.read(reader), kBufferOverrun);
        EXPECT_EQ(reader.GetPosition(), 1u);
    }
}

TEST(CByteReader, ShortReadStillLetsTheNextByteBeRead)
{
    const uint8_t bytes[] = {0x7E};
    CByteReader reader(bytes, 1);
    uint16_t word = 1;
    // The failed two-byte read consumes nothing, which is why the single byte can still be fetched
    // afterwards.
    EXPECT_EQ(reader.ReadUInt16(word), kBufferOverrun);
    EXPECT_EQ(word, 0);
    uint8_t byte = 0;
    EXPECT_EQ(reader.ReadUInt8(byte), kResultOk);
    EXPECT_EQ(byte, 0x7E);
    EXPECT_EQ(reader.ReadUInt8(byte), kBufferOverrun);
}

TEST(CByteReader, TextLengthsAreBoundedByWhatIsLeft)
{
    const uint8_t bytes[] = {0, 0x41, 0, 0, 0, 0x42, 0, 0};
    CByteReader reader(bytes, sizeof bytes);
    CWideString text(u"old");
    // Asking for zero units succeeds without moving, yet still replaces the old text with a null
    // one.
    EXPECT_EQ(reader.ReadString(0, text), kResultOk);
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(reader.GetPosition(), 0u);
    // 2n must not wrap around to a small count.
    EXPECT_EQ(reader.ReadString(0x80000000, text), kBufferOverrun);
    // In 32 bits, twice 0x80000000 is 0 and twice 0x80000002 is 4. Both would fit the 8 bytes
    // here, so a wrapped product would let these reads through.
    EXPECT_EQ(reader.ReadString(0x80000002, text), kBufferOverrun);
    EXPECT_EQ(reader.GetPosition(), 0u);
    // Zero units in the middle are skipped, not taken as the end.
    EXPECT_EQ(reader.ReadString(4, text), kResultOk);
    EXPECT_EQ(text, u"AB");
}

TEST(CByteWriter, TextIsCutOrPaddedToExactlyNUnits)
{
    CByteBuffer buffer;
    CByteWriter writer(buffer);
    ASSERT_TRUE(writer.WriteString(u"ABCDEF", 2));
    // A null pointer is written like an empty text: the two units become four zero bytes.
    ASSERT_TRUE(writer.WriteString(static_cast<const char16_t*>(nullptr), 2));
    ASSERT_TRUE(writer.WriteString(CWideString(u"\u263A"), 1));
    // The first text loses its last four characters, and U+263A comes out high byte first as 26
    // 3A. The total is 4 + 4 + 2 = 10 bytes.
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{0, 0x41, 0, 0x42, 0, 0, 0, 0, 0x26, 0x3A}));
}

TEST(CByteWriter, ReportsAFieldThatCannotBeAppendedAndLeavesTheBuffer)
{
    const uint8_t bytes[] = {1, 2};
    CByteBuffer buffer(bytes, 2);
    CByteWriter writer(buffer);
    // 2n + 2 passes the 32-bit length: refused before anything is allocated.
    EXPECT_FALSE(writer.WriteString(u"AB", 0x7FFFFFFF));
    // With n = 0x7FFFFFFF the new length would be 0xFFFFFFFE + 2 = 0x100000000, just past 32 bits;
    // with 0xFFFFFFFF the product 2n alone is already too large.
    EXPECT_FALSE(writer.WriteString(u"AB", 0xFFFFFFFF));
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{1, 2}));
    // A refused write leaves the writer usable, and the next field goes directly behind the bytes
    // that were there.
    EXPECT_TRUE(writer.WriteUInt16(0x0304));
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(CByteReader, FixedTextEndsAtItsFirstZeroAndReadsTheWholeField)
{
    const uint8_t bytes[] = {0, 0x41, 0, 0, 0, 0x42, 0, 0x43, 0x12, 0x34};
    CByteReader reader(bytes, sizeof bytes);
    CWideString text(u"old");
    // Unlike ReadString, which skips zero units and would give "ABC" here, this stops the text at
    // the first one. The position still advances over all 4 units, 8 bytes, so the following field
    // is found at its place.
    EXPECT_EQ(reader.ReadFixedText(4, text), kResultOk);
    EXPECT_EQ(text, u"A"); // "B" and "C" come after the end of the text
    EXPECT_EQ(reader.GetPosition(), 8u);
    uint16_t after = 0;
    EXPECT_EQ(reader.ReadUInt16(after), kResultOk);
    EXPECT_EQ(after, 0x1234);

    CByteReader empty(bytes, sizeof bytes);
    EXPECT_EQ(empty.ReadFixedText(0, text), kResultOk);
    EXPECT_TRUE(text.IsEmpty());
    // A field longer than what is left reads nothing and keeps the text; 2n must not wrap around.
    CWideString kept(u"kept");
    // 6 units need 12 bytes and there are 10. In the next call twice 0x80000001 would wrap to 2,
    // which would fit.
    EXPECT_EQ(empty.ReadFixedText(6, kept), kBufferOverrun);
    EXPECT_EQ(empty.ReadFixedText(0x80000001, kept), kBufferOverrun);
    EXPECT_EQ(kept, u"kept");
    EXPECT_EQ(empty.GetPosition(), 0u);
}
