/*
 * Checks the SDI-12 configuration file by its exact bytes, by a round trip through save and load,
 * and by damaged files. Load applies the setters' own range checks, so a bad value in a file gives
 * the same code as a bad argument. Pairs read before a failure stay in the object. The last test
 * covers the register field lists, whose fields must add up to the length of the block.
 */
#include "device/CSdi12ConfigFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Iterators do not convert to bytes, so the braces select the vector's range constructor and
    // the whole file is read.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

CWideString Text(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

} // namespace

TEST(CSdi12ConfigFile, WritesTheDeviceFileBytes)
{
    TempDir dir;
    CSdi12ConfigFile config;
    ASSERT_EQ(config.SetAddress(u'a'), 0u);
    ASSERT_EQ(config.AddPair(1, 2), 0u);
    ASSERT_EQ(config.AddPair(2, 5), 0u);
    const auto path = dir.Path() / "sdi.bin";
    ASSERT_EQ(config.Save(Text(path)), 0u);
    // The file is a run of big-endian 16-bit words: format version 1, address 0x61 for 'a', a
    // count of 2, then the pairs (1, 2) and (2, 5).
    EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{0, 1, 0, 0x61, 0, 2, 0, 1, 0, 2, 0, 2, 0, 5}));
    EXPECT_EQ(config.GetFileName(), Text(path));

    CSdi12ConfigFile loaded;
    ASSERT_EQ(loaded.Load(Text(path)), 0u);
    char16_t address = 0;
    uint16_t count = 0;
    uint32_t pair = 0;
    loaded.GetAddress(address);
    loaded.GetPairCount(count);
    EXPECT_EQ(address, u'a');
    EXPECT_EQ(count, 2);
    EXPECT_EQ(loaded.GetPair(1, pair), 0u);
    // Indexes start at zero, so this is the second pair, with its first number in the low word and
    // its second in the high word.
    EXPECT_EQ(pair, 0x00050002u);
    EXPECT_EQ(loaded.GetPair(2, pair), 0x81020079u);
}

TEST(CSdi12ConfigFile, SettersCheckTheirRanges)
{
    CSdi12ConfigFile config;
    config.SetAddress(u'Z');
    EXPECT_EQ(config.SetAddress(u'#'), 0x80004005u);
    char16_t address = 0;
    config.GetAddress(address);
    // A refused address leaves the earlier one in place.
    EXPECT_EQ(address, u'Z');
    EXPECT_EQ(config.AddPair(33, 1), 0x81020077u);
    EXPECT_EQ(config.AddPair(1, 0), 0x81020078u);
}

TEST(CSdi12ConfigFile, LoadRefusesBadFiles)
{
    TempDir dir;
    const auto path = dir.Path() / "sdi.bin";
    struct Case { std::vector<uint8_t> bytes; uint32_t expected; uint16_t pairsLeft; };
    const Case cases[] = {
        {{0, 2, 0, 0x31, 0, 0}, 0x810200A3, 0},                   // another format version
        {{0, 1, 0, 0x31, 0, 0}, 0, 0},                            // no pairs
        {{0, 1, 0, 0x31, 0, 2, 0, 1, 0, 2}, 0x810F0009, 1},       // shorter than its count
        {{0, 1, 0, 0x31, 0xFF, 0xFF, 0, 1, 0, 2}, 0x810F0009, 1}, // a huge count is bounded by the bytes
        {{0, 1, 0, 0x23, 0, 0}, 0x80004005, 0},                   // an address the setter refuses
        {{0, 1, 0, 0x31, 0, 1, 0, 40, 0, 2}, 0x81020077, 0},      // a sensor the setter refuses
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        CSdi12ConfigFile config;
        config.SetAddress(u'x');
        EXPECT_EQ(config.Load(Text(path)), c.expected);
        uint16_t count = 0;
        config.GetPairCount(count);
        // Both truncated rows hold one whole pair after the six header bytes, and that pair is
        // kept although the load fails.
        EXPECT_EQ(count, c.pairsLeft);
    }
    CSdi12ConfigFile config;
    EXPECT_EQ(config.Load(Text(dir.Path() / "missing.bin")), 0x81020001u);
    EXPECT_EQ(config.Load(CWideString()), 0x81020001u);
}

TEST(CSdi12ConfigFile, UnwritableFileIsReported)
{
    TempDir dir;
    CSdi12ConfigFile config;
    EXPECT_EQ(config.Save(Text(dir.Path() / "no-such-folder" / "sdi.bin")), 0x81020004u);
    // The file name is taken over only when the save succeeds, as the first test shows.
    EXPECT_TRUE(config.GetFileName().IsNull());
    EXPECT_EQ(config.Save(CWideString()), 0x81020001u);
}

TEST(RegisterFieldLists, HeaderAndParameterBlocks)
{
    CDynArray<RegisterRange_s> list;
    ASSERT_EQ(BuildSensorHeaderFieldList(list, 1000), 0u);
    ASSERT_EQ(list.GetCount(), 20u);
    uint32_t registers = 0;
    for (const RegisterRange_s& field : list) {
        registers += field.count;
    }
    EXPECT_EQ(registers, 37u);
    // The last field covers 1035 and 1036, which is where 37 registers from 1000 end, so the sum
    // and the end agree.
    EXPECT_EQ(list[19], (RegisterRange_s{1035, 2}));
    ASSERT_EQ(BuildParameterBlockFieldList(list, 200), 0u);
    // The same list is passed again and holds 6 entries, not 26, so the builder replaces earlier
    // contents.
    ASSERT_EQ(list.GetCount(), 6u);
    EXPECT_EQ(list[5], (RegisterRange_s{207, 1}));
}
