/*
 * Checks how a byte buffer keeps its length, the bytes in use, apart from its capacity, the bytes
 * allocated, and then how a file is read into one. Many tests reserve a block first and fill only
 * part of it, so that clearing, reallocation and copying can be told apart. The file tests create
 * real files in a temporary directory and compare both the result code and what is left in the
 * buffer. Each test builds its own buffers and files, so their order doesn't matter.
 */
#include "foundation/CByteBuffer.h"
#include "support/TestBytes.h"
#include "support/WidePath.h"
#include "foundation/CWideString.h"
#include "foundation/ResultCodes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// The whole block, past the length too.
std::vector<uint8_t> Block(const CByteBuffer& buffer)
{
    // A buffer without a block returns null from GetData(), which becomes an empty vector here.
    const uint8_t* data = buffer.GetData();
    return data ? std::vector<uint8_t>(data, data + buffer.GetCapacity()) : std::vector<uint8_t>();
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode matters on Windows, where a text stream would write the byte 0x0A as two bytes
    // and change the file's size.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(CByteBuffer, GetAtClampsToTheLastByteAndGivesZeroWhenEmpty)
{
    const uint8_t three[] = {7, 8, 9};
    CByteBuffer buffer(three, 3);
    EXPECT_EQ(*buffer.GetAt(0), 7);
    // Index 5 is past the three bytes and gives the last one, 9, instead of reading outside the
    // block.
    EXPECT_EQ(*buffer.GetAt(5), 9);
    EXPECT_EQ(*buffer.GetAt(0xFFFFFFFF), 9);

    CByteBuffer empty;
    // Even without a block the pointer can be dereferenced; it leads to a zero byte.
    ASSERT_NE(empty.GetAt(0), nullptr);
    EXPECT_EQ(*empty.GetAt(0), 0);
    EXPECT_EQ(*empty.GetAt(5), 0);
    // A reserved but unused block is still empty.
    ASSERT_TRUE(empty.SetSize(4));
    EXPECT_EQ(*empty.GetAt(0), 0);
}

TEST(CByteBuffer, TruncateByZeroesEverythingPastTheNewLength)
{
    CByteBuffer buffer;
    ASSERT_TRUE(buffer.SetSize(8));
    const uint8_t six[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(buffer.Append(six, 6));

    buffer.TruncateBy(2);
    EXPECT_EQ(buffer.GetLength(), 4u);
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    // 6 - 2 leaves a length of 4. Bytes 5 and 6 are cleared, the last two were zero already, and
    // the block keeps its 8 bytes.
    EXPECT_EQ(Block(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0}));

    // Taking 100 from a length of 4 stops at 0 and doesn't wrap round to a huge unsigned length.
    buffer.TruncateBy(100);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(Block(buffer), std::vector<uint8_t>(8, 0));
}

TEST(CByteBuffer, SetSizeAssignAndAppendKeepCapacityAndZeroTail)
{
    CByteBuffer buffer;
    ASSERT_TRUE(buffer.SetSize(6));
    EXPECT_EQ(buffer.GetCapacity(), 6u);
    // SetSize() only reserves; the length grows when bytes are assigned or appended.
    EXPECT_EQ(buffer.GetLength(), 0u);

    const uint8_t five[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(buffer.Assign(five, 5));
    const uint8_t two[] = {9, 9};
    ASSERT_TRUE(buffer.Assign(two, 2)); // fits: no reallocation, old bytes cleared
    EXPECT_EQ(buffer.GetCapacity(), 6u);
    EXPECT_EQ(Block(buffer), (std::vector<uint8_t>{9, 9, 0, 0, 0, 0}));

    // Growth goes to exactly the size needed.
    ASSERT_TRUE(buffer.Append(five, 5));
    // 2 + 5 bytes don't fit into 6, so the block grows to 7 with no spare room. The next append of
    // even one byte would need a new block.
    EXPECT_EQ(buffer.GetCapacity(), 7u);
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{9, 9, 1, 2, 3, 4, 5}));

    CByteBuffer noBlock;
    // Assigning zero bytes is refused even with a valid source, while a size of 0 is accepted and
    // leaves the buffer without a block.
    EXPECT_FALSE(noBlock.Assign(five, 0));
    EXPECT_TRUE(noBlock.SetSize(0));
    EXPECT_EQ(noBlock.GetCapacity(), 0u);
}

TEST(CByteBuffer, CopiesKeepCapacityAndLength)
{
    CByteBuffer source;
    ASSERT_TRUE(source.SetSize(10));
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(source.Append(bytes, 3));

    CByteBuffer copy(source);
    // The source uses 3 of its 10 bytes, so a copy sized by length alone would show a capacity of
    // 3.
    EXPECT_EQ(copy.GetCapacity(), 10u);
    EXPECT_EQ(ByteVector(copy), ByteVector(source));
    // Each copy has a block of its own, so changing one buffer doesn't reach the other.
    EXPECT_NE(copy.GetData(), source.GetData());

    CByteBuffer assigned(bytes, 1);
    assigned = source;
    EXPECT_EQ(assigned.GetCapacity(), 10u);
    EXPECT_EQ(ByteVector(assigned), ByteVector(source));

    // Self-assignment has to keep the contents: releasing the old block before copying would
    // destroy the source.
    assigned = assigned;
    EXPECT_EQ(ByteVector(assigned), ByteVector(source));

    assigned = CByteBuffer();
    EXPECT_EQ(assigned.GetCapacity(), 0u);
    EXPECT_EQ(assigned.GetData(), nullptr);
}

TEST(CByteBuffer, AppendOfItsOwnBytesAppendsThem)
{
    const uint8_t bytes[] = {1, 2, 3};
    CByteBuffer buffer(bytes, 3);
    // The block is full at 3 bytes, so appending needs a new one while the source still lies in
    // the old one.
    ASSERT_TRUE(buffer.Append(buffer));
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3}));
    // A source inside the block survives the reallocation.
    ASSERT_TRUE(buffer.Append(buffer.GetData() + 4, 2));
    // Offset 4 of the six bytes holds 2 and 3, which are added at the end for a length of 8.
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 2, 3}));
}

TEST(CByteBuffer, AppendRefusesLengthsPastTheThirtyTwoBitRange)
{
    const uint8_t bytes[] = {1, 2};
    CByteBuffer buffer(bytes, 2);
    // Checked before the source is touched or anything is allocated.
    EXPECT_FALSE(buffer.Append(bytes, 0xFFFFFFFF));
    // In 32 bits 2 + 0xFFFFFFFF wraps to 1, which would seem to fit the block, hence the refusal
    // above. A null source is refused too, unless the count is 0.
    EXPECT_FALSE(buffer.Append(nullptr, 1));
    EXPECT_TRUE(buffer.Append(nullptr, 0));
    EXPECT_EQ(ByteVector(buffer), (std::vector<uint8_t>{1, 2}));
}

TEST(ReadFileToBuffer, ReadsAWholeFile)
{
    TempDir dir;
    // Includes a zero byte, both line-end bytes and 0x1A, which a reader in text mode on Windows
    // could change or take for the end of the file.
    const std::vector<uint8_t> content = {0x00, 0x11, 0xFF, 0x0A, 0x0D, 0x1A};
    WriteFile(dir.Path() / "data.bin", content);
    CByteBuffer buffer;
    EXPECT_EQ(ReadFileToBuffer(WidePath(dir.Path() / "data.bin"), buffer), kResultOk);
    EXPECT_EQ(ByteVector(buffer), content);
    EXPECT_EQ(buffer.GetCapacity(), content.size());
}

TEST(ReadFileToBuffer, FailuresAndWhatTheyLeaveInTheBuffer)
{
    TempDir dir;
    WriteFile(dir.Path() / "empty.bin", {});
    // Sparse: costs no disk space.
    {
        // The unnamed stream creates the file and closes it at the end of the statement, so
        // resize_file() finds it in place.
        std::ofstream(dir.Path() / "huge.bin");
        std::filesystem::resize_file(dir.Path() / "huge.bin", kMaxReadFileSize + 1);
    }
    const uint8_t old[] = {5, 6};
    struct Case
    {
        std::filesystem::path path;
        uint32_t result;
        bool keepsOldBytes;
    };
    // A missing file or a directory leaves the old bytes alone. An empty or oversized file costs
    // the buffer its contents, so callers can't count on them after a failure.
    const Case cases[] = {
        {dir.Path() / "missing.bin", kInvalidArgument, true},
        {dir.Path(), kInvalidArgument, true},
        {dir.Path() / "empty.bin", kFailure, false},
        {dir.Path() / "huge.bin", kOutOfMemory, false},
    };
    for (const Case& c : cases) {
        // Every case starts with a fresh two-byte buffer, so a length of 2 afterwards means that
        // it was left as it was.
        CByteBuffer buffer(old, 2);
        EXPECT_EQ(ReadFileToBuffer(WidePath(c.path), buffer), c.result) << c.path;
        EXPECT_EQ(buffer.GetLength(), c.keepsOldBytes ? 2u : 0u) << c.path;
        if (!c.keepsOldBytes) {
            // A capacity of 0 shows that the block itself is gone, not just that the length was
            // reset.
            EXPECT_EQ(buffer.GetCapacity(), 0u) << c.path;
        }
    }
    CByteBuffer buffer;
    EXPECT_EQ(ReadFileToBuffer(CWideString(), buffer), kInvalidArgument);
}

TEST(ReadFileToBuffer, TakesAFileOfExactlyTheLimit)
{
    TempDir dir;
    {
        std::ofstream(dir.Path() / "limit.bin");
        std::filesystem::resize_file(dir.Path() / "limit.bin", kMaxReadFileSize);
    }
    CByteBuffer buffer;
    // The limit itself is still accepted; one byte more gives kOutOfMemory in the test above.
    // Together they fix the boundary.
    EXPECT_EQ(ReadFileToBuffer(WidePath(dir.Path() / "limit.bin"), buffer), kResultOk);
    EXPECT_EQ(buffer.GetLength(), kMaxReadFileSize);
}
