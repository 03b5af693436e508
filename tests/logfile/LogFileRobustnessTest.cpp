#include "LogFileExercise.h"
#include "LogFileTestSupport.h"

#include "logfile/LogFileResults.h"
#include "logfile/LogFileWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace logtest;

namespace {

class LogFileRobustnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TWSystem::CTWLogFileDataAndCfg log;
        FillLinearConfiguration(log);
        log.SetMetaTagValue(9, CVariant(u"North"));
        log.SetMetaTagValue(5, CVariant(uint32_t{123456}));
        FillSmallData(log);
        CByteBuffer cfg, data;
        ASSERT_EQ(log.BuildCfgBlock(cfg), 0u);
        ASSERT_EQ(log.WriteDataBlock(data), 0u);
        const Bytes notes = {8, 0x65, 0x53, 0xF1, 0x1E, 0, 0, 3, 8, 0x65, 0x53, 0xF1, 0x2E, 0, 0, 4};
        const auto path = m_dir.Path() / "valid.vml";
        LogFileWriter writer;
        ASSERT_EQ(writer.Create(PathText(path)), 0u);
        ASSERT_EQ(writer.WriteConfiguration(cfg.GetLength(), cfg.GetData()), 0u);
        ASSERT_EQ(writer.AppendNotes(static_cast<uint32_t>(notes.size()), notes.data()), 0u);
        ASSERT_EQ(writer.AppendData(data.GetLength(), data.GetData()), 0u);
        ASSERT_EQ(writer.Close(), 0u);
        m_valid = ReadBytes(path);
    }

    ExerciseResult Exercise(const Bytes& bytes)
    {
        WriteBytes(m_path, bytes);
        return ExerciseLogFile(PathText(m_path));
    }

    TempDir m_dir;
    TempDir m_state;
    ScopedEnvironment m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
    std::filesystem::path m_path = m_dir.Path() / "broken.vml";
    Bytes m_valid;
};

} // namespace

TEST_F(LogFileRobustnessTest, TheValidFileReadsEveryWay)
{
    const ExerciseResult r = Exercise(m_valid);
    EXPECT_EQ(r.open, 0u);
    EXPECT_EQ(r.configuration, 0u);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_EQ(r.full, 0u);
    EXPECT_EQ(r.cursor, 0u);
    EXPECT_EQ(r.rows, 3u);
}

TEST_F(LogFileRobustnessTest, EveryTruncatedPrefixGivesResultCodes)
{
    const size_t headerEnd = LE64At(m_valid, 26); // the configuration section follows the header
    for (size_t n = 0; n < m_valid.size(); ++n) {
        const ExerciseResult r = Exercise(Bytes(m_valid.begin(), m_valid.begin() + n));
        // The data section ends the file, so every cut-short container has a section running past the
        // end and fails at open; a prefix without the whole header is no container at all.
        const bool wholeHeader = n >= headerEnd;
        EXPECT_EQ(r.open, wholeHeader ? kLogBadSize : kLogBadHeader) << n;
        EXPECT_EQ(r.full, wholeHeader ? kLogBadSize : kLogOpenFailed) << n;
        EXPECT_EQ(r.cursor, r.full) << n;
        EXPECT_EQ(r.rows, 0u) << n;
    }
}

// How far a data block falls short of its own headers.
enum class DataShortfall
{
    None,
    SiteHeader,     // fewer bytes than the version's site header and the counts
    ChannelHeaders, // fewer bytes than the channel headers the counts announce
};

DataShortfall ShortfallOf(const CByteBuffer& data)
{
    const uint32_t size = data.GetLength();
    if (size < 2) {
        return size == 0 ? DataShortfall::None : DataShortfall::SiteHeader;
    }
    const uint8_t* bytes = data.GetData();
    // The data block's numbers are big-endian, as the instrument writes them.
    const uint16_t version = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    if (version != 1 && version != 2) {
        return DataShortfall::None; // the format version's own code
    }
    using Header = LogDataSiteHeader;
    const uint32_t headers = (version == 1 ? Header::kVersion1Size : Header::kVersion2Size) + 4u;
    if (size < headers) {
        return DataShortfall::SiteHeader;
    }
    const uint32_t channels = static_cast<uint32_t>(bytes[headers - 4] << 8 | bytes[headers - 3]);
    return size < headers + 10 * channels ? DataShortfall::ChannelHeaders : DataShortfall::None;
}

TEST_F(LogFileRobustnessTest, CorruptedBytesGiveResultCodes)
{
    const std::set<uint32_t> openCodes = {0, kLogBadHeader, kLogBadSize};
    // The log file's own codes, never the generic failure.
    const std::set<uint32_t> dataCodes = {0,           kLogNoDataRows, kLogOpenFailed,
                                          kLogBadData, kLogBadSize,    kLogBadFormatVersion};
    const auto check = [&](const ExerciseResult& r, const std::string& where) {
        EXPECT_TRUE(openCodes.count(r.open)) << where << std::hex << " open " << r.open;
        // The configuration parser's own codes, or a field running past the block.
        EXPECT_TRUE(r.configuration == 0 || r.configuration == kBufferOverrun ||
                    (r.configuration & 0xFFFF0000u) == 0x81020000u)
            << where << std::hex << " configuration " << r.configuration;
        switch (ShortfallOf(r.data)) {
        case DataShortfall::SiteHeader:
            EXPECT_EQ(r.full, kLogBadData) << where;
            EXPECT_TRUE(dataCodes.count(r.cursor)) << where << std::hex << " cursor " << r.cursor;
            break;
        case DataShortfall::ChannelHeaders:
            EXPECT_EQ(r.full, kLogBadData) << where << std::hex << " full " << r.full;
            EXPECT_EQ(r.cursor, kLogBadData) << where << std::hex << " cursor " << r.cursor;
            break;
        case DataShortfall::None:
            EXPECT_TRUE(dataCodes.count(r.full)) << where << std::hex << " full " << r.full;
            EXPECT_TRUE(dataCodes.count(r.cursor)) << where << std::hex << " cursor " << r.cursor;
            break;
        }
        // Sections are checked against the file at open, so a cursor that opened reads every row.
        EXPECT_EQ(r.rows, r.rowsAsked) << where;
    };
    for (size_t i = 0; i < m_valid.size(); ++i) {
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t(m_valid[i] ^ 0x80)}) {
            Bytes bytes = m_valid;
            bytes[i] = value;
            check(Exercise(bytes), "byte " + std::to_string(i) + " = " + std::to_string(value));
        }
    }
    // Every section position pointing at every offset of the file.
    for (const size_t table : {26u, 34u, 42u}) {
        for (size_t target = 0; target < m_valid.size() + 20; target += 3) {
            Bytes bytes = m_valid;
            for (int b = 0; b < 8; ++b) {
                bytes[table + b] = static_cast<uint8_t>(target >> (8 * b));
            }
            const ExerciseResult r = Exercise(bytes);
            check(r, "section at " + std::to_string(table) + " -> " + std::to_string(target));
            if (target >= m_valid.size()) {
                EXPECT_EQ(r.open, kLogBadSize) << target;
            }
        }
    }
}
