/*
 * Builds directory blocks byte by byte, parses them into TWDirectoryRecord_s and compares the
 * fields. VersionTwoBlock and VersionOneBlock write the same values through Block, and
 * ExpectCommonFields repeats those values, so a change on one side needs the same change on the
 * other. The tests for limits and errors cut, lengthen or alter these blocks. The last test stands
 * apart and checks how TWSlaveIdRecord_s reads its run indicator.
 */
#include "modbus/TWDirectoryRecord.h"
#include "modbus/ModbusRecords.h"

#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Big-endian block builder, in the instrument's layout.
class Block
{
public:
    // The other writers build on this one, so the byte order is settled here: 0x1234 becomes 0x12,
    // 0x34. Returning the block lets calls be chained in field order.
    Block& U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Block& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    // Takes 64 bytes whatever the text: shorter names are filled with zero units, and text beyond
    // 32 units is cut. "North field" has 11 units, so 21 zero units follow.
    Block& Name(std::u16string_view text)
    {
        for (size_t i = 0; i < 32; ++i) {
            U16(i < text.size() ? text[i] : 0);
        }
        return *this;
    }
    // The first three parts are written as big-endian numbers, the last eight bytes in the order
    // they stand. Copying the struct whole would give the host's byte order for the first three.
    Block& Guid(const GUID& g)
    {
        U32(g.Data1).U16(g.Data2).U16(g.Data3);
        bytes.insert(bytes.end(), g.Data4, g.Data4 + 8);
        return *this;
    }
    Block& Time(uint32_t seconds, uint16_t fraction) { return U32(seconds).U16(fraction); }
    Block& Double(double v)
    {
        // Copies the bit pattern rather than converting the number, so the parsed value can be
        // compared for exact equality.
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
    }

    std::vector<uint8_t> bytes;
};

// The sixteen bytes are all different, so two swapped bytes would show in the comparison.
const GUID kLogId = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};
const GUID kSiteId = {0xA1B2C3D4, 0xE5F6, 0x0718, {1, 2, 3, 4, 5, 6, 7, 8}};

// The fields a test may vary. The defaults are the values ExpectCommonFields looks for, and braces
// fill them in this order, as in {7, status, logType}.
struct RecordFields
{
    uint16_t fileNumber = 7;
    uint16_t status = 12;
    uint16_t logType = 2;
};

// The fields common to both versions, after the log name (and log id).
void AppendMiddle(Block& b, uint16_t logType)
{
    // These five fields take 2 + 4 + 2 + 4 + 4 = 16 bytes and the three times 6 each, 34 in all.
    // That puts the site name at 86 + 34 = 120 in version 2.
    b.U16(logType).U32(0x00012345).U16(512).U32(100000).U32(4321);
    b.Time(0x67890ABC, 0x8000).Time(0x6789FFFF, 0x0001).Time(0xFFFFFFFF, 0);
}

// A format version of 1 leaves out both ids but keeps the version word, so the later fields move
// forward.
std::vector<uint8_t> VersionTwoBlock(uint16_t formatVersion = 2, RecordFields f = {})
{
    Block b;
    b.U16(formatVersion).U16(f.fileNumber).U16(f.status).Name(u"Well 12 pump test");
    if (formatVersion > 1) {
        b.Guid(kLogId);
    }
    AppendMiddle(b, f.logType);
    b.Name(u"North field");
    if (formatVersion > 1) {
        b.Guid(kSiteId);
    }
    b.Double(47.6062).Double(-122.3321).Double(56.5);
    // With ids the content already fills the 224 bytes. Without them it is 192, and 32 zero bytes
    // bring it to the same block size.
    b.bytes.resize(kDirectoryBlockSizeV2, 0);
    return b.bytes;
}

// Has no version word, ids or padding: 2 + 2 + 64 + 34 + 64 + 24 = 190 bytes.
std::vector<uint8_t> VersionOneBlock(RecordFields f = {})
{
    Block b;
    b.U16(f.fileNumber).U16(f.status).Name(u"Well 12 pump test");
    AppendMiddle(b, f.logType);
    b.Name(u"North field");
    b.Double(47.6062).Double(-122.3321).Double(56.5);
    return b.bytes;
}

void ExpectCommonFields(const TWDirectoryRecord_s& r)
{
    EXPECT_EQ(r.fileNumber, 7);
    EXPECT_EQ(r.status, 12u);
    EXPECT_EQ(r.logName, u"Well 12 pump test");
    EXPECT_EQ(r.logType, 2u);
    EXPECT_EQ(r.fileUsedSize, 0x00012345u);
    EXPECT_EQ(r.noteSize, 512);
    EXPECT_EQ(r.maxFileDataRecords, 100000u);
    EXPECT_EQ(r.fileUsedDataRecords, 4321u);
    EXPECT_EQ(r.startTime, CDeviceTime(0x67890ABC, 0x8000));
    EXPECT_EQ(r.dataStopTime, CDeviceTime(0x6789FFFF, 0x0001));
    EXPECT_EQ(r.scheduledStopTime, CDeviceTime(0xFFFFFFFF, 0));
    EXPECT_EQ(r.siteName, u"North field");
    EXPECT_EQ(r.latitude, 47.6062);
    EXPECT_EQ(r.longitude, -122.3321);
    EXPECT_EQ(r.altitude, 56.5);
}

// Checks the builders themselves, since the parser tests prove little if the blocks are laid out
// wrongly. Words are big-endian, so a small value shows in the odd byte: the file number at 2 is
// read from index 3.
TEST(TWDirectoryRecordTest, GoldenBlockLayouts)
{
    const std::vector<uint8_t> v2 = VersionTwoBlock();
    ASSERT_EQ(v2.size(), 224u);
    // Spot checks of the documented offsets.
    EXPECT_EQ(v2[1], 2);      // version word
    EXPECT_EQ(v2[3], 7);      // file number at 2
    EXPECT_EQ(v2[70], 0x11);  // log id at 70
    EXPECT_EQ(v2[87], 2);     // log type at 86
    EXPECT_EQ(v2[102], 0x67); // start time at 102
    EXPECT_EQ(v2[121], u'N'); // site name at 120
    EXPECT_EQ(v2[184], 0xA1); // site id at 184
    EXPECT_EQ(VersionOneBlock().size(), 190u);
    EXPECT_EQ(VersionOneBlock()[69], 2); // log type at 68
}

TEST(TWDirectoryRecordTest, ParsesVersionTwoBlock)
{
    const std::vector<uint8_t> block = VersionTwoBlock();
    TWDirectoryRecord_s r;
    ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 2), kResultOk);
    EXPECT_EQ(r.recordFormatVersion, 2);
    ExpectCommonFields(r);
    EXPECT_EQ(r.logId, kLogId);
    EXPECT_EQ(r.siteId, kSiteId);

    TWDirectoryRecord_s decoded;
    // Decode takes a buffer object where Parse takes a pointer and a length; both must give the
    // same record.
    ASSERT_EQ(decoded.Decode(CByteBuffer(block.data(), static_cast<uint32_t>(block.size())), 2), kResultOk);
    ExpectCommonFields(decoded);
    EXPECT_EQ(decoded.siteId, kSiteId);
}

TEST(TWDirectoryRecordTest, ParsesVersionOneBlockWithoutGuids)
{
    const std::vector<uint8_t> block = VersionOneBlock();
    TWDirectoryRecord_s r;
    ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 1), kResultOk);
    EXPECT_EQ(r.recordFormatVersion, 1);
    ExpectCommonFields(r);
    EXPECT_EQ(r.logId, GUID{});
    EXPECT_EQ(r.siteId, GUID{});
}

TEST(TWDirectoryRecordTest, VersionTwoBlockOfFormatVersionOneHasNoGuids)
{
    const std::vector<uint8_t> block = VersionTwoBlock(1);
    TWDirectoryRecord_s r;
    // The caller passes 2, yet the word inside the block says 1. The block's own word decides
    // whether ids are present and is what recordFormatVersion reports.
    ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 2), kResultOk);
    EXPECT_EQ(r.recordFormatVersion, 1);
    ExpectCommonFields(r);
    EXPECT_EQ(r.logId, GUID{});
    EXPECT_EQ(r.siteId, GUID{});
}

TEST(TWDirectoryRecordTest, OutOfRangeStatusAndLogTypeBecomeZero)
{
    const struct
    {
        uint16_t status, logType;
        // Status 15 and log type 6 are kept, while 16 and 7 turn into 0. The block still parses
        // with success.
        uint32_t expectedStatus, expectedType;
    } cases[] = {{16, 7, 0, 0}, {0, 0, 0, 0}, {15, 6, 15, 6}, {1, 1, 1, 1}, {0xFFFF, 0xFFFF, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> block = VersionTwoBlock(2, {7, c.status, c.logType});
        TWDirectoryRecord_s r;
        ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 2), kResultOk);
        EXPECT_EQ(r.status, c.expectedStatus) << c.status;
        EXPECT_EQ(r.logType, c.expectedType) << c.logType;
    }
}

TEST(TWDirectoryRecordTest, ShortBlocksStopAtTheirEnd)
{
    const std::vector<uint8_t> block = VersionTwoBlock();
    TWDirectoryRecord_s r;
    EXPECT_EQ(r.Parse(nullptr, 224, 2), kNullArgument);
    EXPECT_EQ(r.Parse(block.data(), 1, 2), kBufferOverrun);
    EXPECT_EQ(r.Parse(block.data(), 0, 1), kBufferOverrun);

    // Ends inside the site name: everything before it is kept, nothing after it is read.
    ASSERT_EQ(r.Parse(block.data(), 150, 2), kBufferOverrun);
    // The site name covers bytes 120 to 183, so a length of 150 cuts it. The scheduled stop time
    // ends at 119 and is still whole.
    EXPECT_EQ(r.fileNumber, 7);
    EXPECT_EQ(r.logName, u"Well 12 pump test");
    EXPECT_EQ(r.logId, kLogId);
    EXPECT_EQ(r.scheduledStopTime, CDeviceTime(0xFFFFFFFF, 0));
    EXPECT_TRUE(r.siteName.IsEmpty());
    EXPECT_EQ(r.latitude, 0.0);

    // One byte short of the altitude.
    EXPECT_EQ(r.Parse(block.data(), 223, 2), kBufferOverrun);
    // Longitude fills bytes 208 to 215 and is complete; altitude needs 216 to 223 and lacks its
    // last byte.
    EXPECT_EQ(r.longitude, -122.3321);
    EXPECT_EQ(r.altitude, 0.0);

    // A version-1 block of 190 bytes passed as version 2 is too short.
    const std::vector<uint8_t> v1 = VersionOneBlock();
    EXPECT_EQ(r.Parse(v1.data(), static_cast<uint32_t>(v1.size()), 2), kBufferOverrun);
}

TEST(TWDirectoryRecordTest, NeverReadsPastTheBlockSizeOfItsVersion)
{
    // A longer buffer is read only up to the 190 bytes of a version-1 block.
    std::vector<uint8_t> block = VersionOneBlock();
    block.resize(400, 0xEE);
    TWDirectoryRecord_s r;
    ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 1), kResultOk);
    ExpectCommonFields(r);
}

TEST(TWDirectoryRecordTest, ConstructResetAndCopy)
{
    TWDirectoryRecord_s fresh;
    // A new record has null names, while Reset leaves names that are empty but not null. The
    // checks below keep the two states apart.
    EXPECT_TRUE(fresh.logName.IsNull());
    EXPECT_TRUE(fresh.siteName.IsNull());

    const std::vector<uint8_t> block = VersionTwoBlock();
    TWDirectoryRecord_s r;
    ASSERT_EQ(r.Parse(block.data(), static_cast<uint32_t>(block.size()), 2), kResultOk);

    TWDirectoryRecord_s copy(r);
    // Reset comes after the copy was made and before it is checked, so a copy sharing data with r
    // would fail.
    r.Reset();
    EXPECT_FALSE(r.logName.IsNull());
    EXPECT_TRUE(r.logName.IsEmpty());
    EXPECT_FALSE(r.siteName.IsNull());
    EXPECT_EQ(r.fileNumber, 0);
    EXPECT_TRUE(r.startTime.IsZero());
    EXPECT_EQ(r.logId, GUID{});
    ExpectCommonFields(copy);

    TWDirectoryRecord_s assigned;
    assigned = copy;
    // Self-assignment must not release the names before they are copied.
    assigned = assigned;
    ExpectCommonFields(assigned);
    // Compares the addresses: equal text in separate buffers shows that each record has its own.
    EXPECT_NE(assigned.logName.GetBuffer(), copy.logName.GetBuffer());
}

} // namespace

// Running and off are not opposites: 0xFF is running, 0x00 is off, and 0x01 and 0xFE are neither.
TEST(TWSlaveIdRecord, RunIndicatorTellsApplicationAndOff)
{
    const struct
    {
        uint8_t indicator;
        bool running;
        bool off;
    } cases[] = {{0xFF, true, false}, {0x00, false, true}, {0x01, false, false}, {0xFE, false, false}};
    for (const auto& c : cases) {
        TWSlaveIdRecord_s record;
        record.runIndicator = c.indicator;
        EXPECT_EQ(record.IsApplicationRunning(), c.running) << int(c.indicator);
        EXPECT_EQ(record.IsRunIndicatorOff(), c.off) << int(c.indicator);
    }
}
