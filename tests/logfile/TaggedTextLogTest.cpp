/*
 * Checks the reader of the older text form of a log, in which configuration, notes and data stand
 * as hexadecimal lines between tags. The helpers turn three byte blocks into such a text, and the
 * fixture writes it to a temporary file and reads it back into three buffers. One test goes
 * through the container reader and the log classes and compares with the original log. The others
 * vary a good text a little at a time, to pin down which forms are accepted and which result code
 * each broken one gives.
 */
#include "LogFileTestSupport.h"

#include "logfile/LogFileReader.h"
#include "logfile/LogFileResults.h"
#include "logfile/TaggedTextLog.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace logtest;

namespace {

// Writes up to n bytes as digit pairs without separators and stops early at the end of the bytes,
// so the last, shorter line of a section needs no special care.
std::string Hex(const Bytes& bytes, size_t from, size_t n, bool lower = false)
{
    std::string out;
    char pair[3];
    for (size_t i = from; i < from + n && i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, lower ? "%02x" : "%02X", bytes[i]);
        out += pair;
    }
    return out;
}

// Size counts bytes, not characters: 50 bytes are announced as Size=50 and take 100 digits. With
// 32 pairs per line they give one line of 64 digits and one of 36. An empty section has its header
// but no <Bytes> block.
std::string Section(const std::string& tag, const Bytes& bytes, size_t pairsPerLine, const char* eol)
{
    std::string out =
        "<" + tag + ">" + eol + "<Hdr> Version=1,Size=" + std::to_string(bytes.size()) + " </Hdr>" + eol;
    if (!bytes.empty()) {
        out += std::string("<Bytes>") + eol;
        for (size_t i = 0; i < bytes.size(); i += pairsPerLine) {
            out += Hex(bytes, i, pairsPerLine) + eol;
        }
        out += std::string("</Bytes>") + eol;
    }
    return out + "</" + tag + ">" + eol;
}

// The older text form of a log, as the older program wrote it.
std::string TaggedText(const Bytes& cfg, const Bytes& notes, const Bytes& data, size_t pairsPerLine = 32,
                       const char* eol = "\r\n")
{
    // The size in the file header is the sum of the three sections, and the reader checks it: 50,
    // 5 and 20 bytes must be announced as 75.
    return std::string("<TarnixLogFile>") + eol +
           "<Hdr> Version=1,Size=" + std::to_string(cfg.size() + notes.size() + data.size()) + " </Hdr>" +
           eol + Section("Configuration", cfg, pairsPerLine, eol) +
           Section("Notes", notes, pairsPerLine, eol) + Section("LogData", data, pairsPerLine, eol) +
           "</TarnixLogFile>" + eol;
}

// Steps of 13, wrapping at 256, give 01, 0E, 1B and so on from a first value of 1. Neighbouring
// bytes differ and some digits are letters, so shifted bytes and the case of the digits both show
// up.
Bytes FilledByThirteens(size_t n, uint8_t first)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(first + i * 13);
    }
    return b;
}

class TaggedTextLogTest : public ::testing::Test
{
protected:
    // The three buffers are members and are not cleared between calls, so a loop of reads also
    // shows that each read replaces what the one before left behind.
    uint32_t Read(const std::string& text)
    {
        WriteText(m_path, text);
        return ReadTaggedTextLog(PathText(m_path), m_cfg, m_notes, m_data);
    }

    TempDir m_dir;
    TempDir m_state;
    // Members are initialised in the order of their declaration: m_state has to stand before this
    // line, and m_dir before m_path.
    ScopedEnvironment m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
    std::filesystem::path m_path = m_dir.Path() / "old.vml";
    CByteBuffer m_cfg, m_notes, m_data;
};

} // namespace

TEST_F(TaggedTextLogTest, TheSameLogReadsBackEqualThroughTheContainerReader)
{
    TWSystem::CTWLogFileDataAndCfg log;
    FillLinearConfiguration(log);
    FillSmallData(log);
    CByteBuffer cfg, data;
    ASSERT_EQ(log.BuildCfgBlock(cfg), 0u);
    ASSERT_EQ(log.WriteDataBlock(data), 0u);
    // One complete note record: its length 8, counting itself, the time 0x6553F11E in big-endian
    // order, two zero bytes for the second part of the time, and type 3.
    const Bytes notes = {8, 0x65, 0x53, 0xF1, 0x1E, 0, 0, 3};
    WriteText(m_path, TaggedText(ToBytes(cfg), notes, ToBytes(data)));

    LogFileReader reader;
    ASSERT_EQ(reader.Open(PathText(m_path)), 0u);
    EXPECT_TRUE(reader.IsTaggedText());
    EXPECT_EQ(reader.GetCreatorUserName(), CWideString(u"Unavailable"));
    EXPECT_EQ(reader.GetDataStart(), 0u);
    CByteBuffer got;
    ASSERT_EQ(reader.GetConfiguration(got), 0u);
    EXPECT_EQ(ToBytes(got), ToBytes(cfg));
    ASSERT_EQ(reader.ReadNotes(reader.GetNotesSize(), got), 0u);
    EXPECT_EQ(ToBytes(got), notes);
    ASSERT_EQ(reader.GetDataSize(), data.GetLength());
    // The offset just behind the last byte is still a valid place to seek to; one further is
    // refused.
    for (uint64_t offset = 0; offset <= data.GetLength(); ++offset) {
        ASSERT_TRUE(reader.SeekData(offset));
    }
    EXPECT_FALSE(reader.SeekData(data.GetLength() + 1));
    // Five bytes from offset 7 are the bytes 7 to 11; the end of the range they are compared with
    // is exclusive.
    ASSERT_TRUE(reader.SeekData(7));
    ASSERT_EQ(reader.ReadData(5, got), 0u);
    EXPECT_EQ(ToBytes(got), Bytes(data.GetData() + 7, data.GetData() + 12));

    // Loaded through the fallback, configuration and data equal the originals.
    TWSystem::CTWLogFileDataAndCfg back;
    ASSERT_EQ(back.ParseCfgBlock(got = CByteBuffer(cfg)), 0u);
    EXPECT_EQ(back.GetLogName(), CWideString(u"Well 7"));
    ASSERT_EQ(back.LoadDataBlock(PathText(m_path)), 0u);
    ASSERT_EQ(back.GetDataRowCount(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        TWSystem::CTWLogFileDataRow expected, actual;
        ASSERT_EQ(log.GetDataRow(k, expected), 0u);
        ASSERT_EQ(back.GetDataRow(k, actual), 0u);
        EXPECT_EQ(actual.GetTime(), expected.GetTime());
        LogDataValue a, e;
        actual.GetValue(0, a);
        expected.GetValue(0, e);
        EXPECT_EQ(a, e);
    }
    // The cursor gets no configuration block, just the file, and must still deliver the same row
    // as the full load.
    TWSystem::CTWLogFileDataAndCfg cursor;
    ASSERT_EQ(cursor.OpenDataCursor(PathText(m_path)), 0u);
    TWSystem::CTWLogFileDataRow fromCursor, fromFull;
    ASSERT_EQ(cursor.GetDataRow(2, fromCursor), 0u);
    ASSERT_EQ(back.GetDataRow(2, fromFull), 0u);
    EXPECT_EQ(fromCursor, fromFull);
}

TEST_F(TaggedTextLogTest, AcceptsTheFormsTheOlderProgramAndEditorsLeave)
{
    const Bytes cfg = FilledByThirteens(49, 1);
    const Bytes data = FilledByThirteens(20, 2);
    struct Case
    {
        const char* what;
        std::string text;
    };
    // For the text around the first tag, substr(17) drops the 15 characters of the start tag and
    // its CR LF, which the new first line replaces. Lines of 98 and 99 characters are accepted
    // here; the test of malformed files shows that 100 are too many.
    const Case cases[] = {
        {"LF lines", TaggedText(cfg, {}, data, 32, "\n")},
        {"lone CR lines", TaggedText(cfg, {}, data, 32, "\r")},
        {"one pair per line", TaggedText(cfg, {}, data, 1)},
        {"49 pairs: a line of 98 characters", TaggedText(cfg, {}, data, 49)},
        {"text around the first tag", "junk <TarnixLogFile> more\r\n" + TaggedText(cfg, {}, data).substr(17)},
        {"a skipped line of 99 characters",
         [&] {
             std::string t = TaggedText(cfg, {}, data);
             t.insert(t.find("<Configuration>"), std::string(99, 'x') + "\r\n");
             return t;
         }()},
        {"no blank after <Hdr>",
         [&] {
             std::string t = TaggedText(cfg, {}, data);
             // find stops at the first match, so just the file header loses its blank and the
             // section headers keep theirs.
             t.replace(t.find("<Hdr> "), 6, "<Hdr>");
             return t;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), 0u) << c.what;
        EXPECT_EQ(ToBytes(m_cfg), cfg) << c.what;
        EXPECT_TRUE(m_notes.IsEmpty()) << c.what;
        EXPECT_EQ(ToBytes(m_data), data) << c.what;
    }
    // Lower-case digits and empty lines among the byte lines.
    std::string text = TaggedText(cfg, {}, data);
    const size_t at = text.find(Hex(cfg, 0, 32));
    // The 64 digits are replaced without their line end. The new text therefore puts an empty line
    // before them, and the old line end that stays behind makes another one after them.
    text.replace(at, 64, "\r\n" + Hex(cfg, 0, 32, true) + "\r\n");
    EXPECT_EQ(Read(text), 0u);
    EXPECT_EQ(ToBytes(m_cfg), cfg);
    // A notes section of Size 0 that still carries byte lines reads as empty.
    text = TaggedText(cfg, {}, data);
    // Replacing zero characters inserts: the empty notes section was written without a byte block,
    // so one is put in front of its closing tag.
    text.replace(text.find("</Notes>"), 0, "<Bytes>\r\n0102\r\n</Bytes>\r\n");
    EXPECT_EQ(Read(text), 0u);
    EXPECT_TRUE(m_notes.IsEmpty());
}

TEST_F(TaggedTextLogTest, MalformedFilesGiveTheCodeOfTheirSection)
{
    // 50 bytes fill one line of 32 pairs and one of 18; joined, they make the line of 100
    // characters that is refused below.
    const Bytes cfg = FilledByThirteens(50, 1);
    const Bytes notes = FilledByThirteens(5, 3);
    const Bytes data = FilledByThirteens(20, 2);
    const std::string good = TaggedText(cfg, notes, data);
    // Changes the first match in a fresh copy of the good text. The text to change must occur
    // there, since otherwise replace throws for a position past the end.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case
    {
        const char* what;
        std::string text;
        uint32_t code;
    };
    const std::string longLine = Hex(cfg, 0, 50); // 100 characters
    // Each text breaks one thing, and the code names the section being looked for or read at that
    // point: an overlong line before <Configuration> already counts as a configuration error. In
    // the last cases all three sections are whole. Cutting the text 10 characters after the start
    // of </LogData>, the length of that tag, leaves out the end tag of the file, and Size=76
    // differs from the real sum of 75.
    const Case cases[] = {
        {"empty file", "", kLogBadHeader},
        {"no start tag", replaced("<TarnixLogFile>", "<TarnixLog>"), kLogBadHeader},
        {"bad file header", replaced("<Hdr> Version=1,Size=75", "<Hdr> Version=1;Size=75"), kLogBadHeader},
        {"file header without Size number", replaced("Size=75", "Size="), kLogBadHeader},
        {"empty configuration", TaggedText({}, notes, data), kLogBadConfiguration},
        {"a line of 100 characters", replaced(Hex(cfg, 0, 32) + "\r\n" + Hex(cfg, 32, 18), longLine),
         kLogBadConfiguration},
        {"a skipped line of 100 characters",
         replaced("<Configuration>", std::string(100, 'x') + "\r\n<Configuration>"), kLogBadConfiguration},
        {"odd digit count", replaced(Hex(cfg, 32, 18), Hex(cfg, 32, 18).substr(0, 35)), kLogBadConfiguration},
        {"a pair that is no hexadecimal byte", replaced(Hex(cfg, 32, 18), "G" + Hex(cfg, 32, 18).substr(1)),
         kLogBadConfiguration},
        {"more bytes on a line than announced", replaced(Hex(notes, 0, 5), Hex(notes, 0, 5) + "AA"),
         kLogBadNotes},
        {"notes without </Bytes>", replaced("</Bytes>\r\n</Notes>", "</Notes>"), kLogBadNotes},
        {"size beyond the file", replaced("Size=20 </Hdr>", "Size=2000000 </Hdr>"), kLogBadData},
        {"ends before </LogData>", good.substr(0, good.find("</LogData>")), kLogBadData},
        {"ends right after </LogData>", good.substr(0, good.find("</LogData>") + 10), kLogNoEndMarker},
        {"sizes do not add up", replaced("Size=75", "Size=76"), kLogBadSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.code) << c.what;
        // A failure in the data section also hands out nothing, although configuration and notes
        // before it were readable.
        EXPECT_TRUE(m_cfg.IsEmpty() && m_notes.IsEmpty() && m_data.IsEmpty()) << c.what;
    }
    // A default-constructed path and an empty one are told apart: the first counts as a missing
    // argument, the second as an invalid path.
    EXPECT_EQ(ReadTaggedTextLog(CWideString(), m_cfg, m_notes, m_data), kNullArgument);
    EXPECT_EQ(ReadTaggedTextLog(CWideString(u""), m_cfg, m_notes, m_data), kLogInvalidPath);
    EXPECT_EQ(ReadTaggedTextLog(PathText(m_dir.Path() / "none.vml"), m_cfg, m_notes, m_data),
              kLogFileMissing);

    // Through the container reader, a file of neither form gives the tagged-text code.
    WriteText(m_path, "hello\n");
    LogFileReader reader;
    EXPECT_EQ(reader.Open(PathText(m_path)), kLogBadHeader);
    EXPECT_FALSE(reader.IsTaggedText());
}
