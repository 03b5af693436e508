/*
 * Checks how CGenIniFileReader parses, looks up, changes and saves key=value files. The tests
 * write raw bytes to a temporary file, load them and ask for values; message boxes are caught by a
 * recording sink, so warnings can be examined. Loading reports 0 for success, while setting and
 * saving report 1.
 */
#include "sitedb/CGenIniFileReader.h"

#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class GenIniFile : public ::testing::Test
{
protected:
    CWideString Write(const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return CWideString::FromUtf8(path.string());
    }

    TempDir dir;
    // Built from dir, which must therefore be declared first.
    std::filesystem::path path = dir.Path() / "DeviceParams.ini";
    RecordingMessageSink boxes;
};

std::u16string ValueOf(const CGenIniFileReader& reader, const char16_t* key, int expectedResult)
{
    // Starts filled, so an empty result proves that a failed lookup clears the value.
    CWideString value = u"stale";
    EXPECT_EQ(reader.GetValue(key, value), expectedResult) << std::string(CWideString(key).ToUtf8());
    return std::u16string(value.View());
}

TEST_F(GenIniFile, EntriesCommentsAndLineEnds)
{
    CGenIniFileReader reader(1000);
    // Lines may end in CR, LF or a mix. A key without = isn't found (-1), a key with nothing after
    // the = gives -2, and the last line needs no line end.
    ASSERT_EQ(reader.LoadFile(Write("PressureUnit=17 // x\r\n//TemperatureUnit=2\n\rTemperatureUnit\r\r"
                                    "LevelUnit=\n\n levelunit = 38 \nTimeDisplayMode=1")),
              0);
    EXPECT_EQ(ValueOf(reader, u"PressureUnit", 0), u"17");
    EXPECT_EQ(ValueOf(reader, u"TemperatureUnit", -1), u"");
    // The first of two entries of a key is the one found; keys ignore case.
    EXPECT_EQ(ValueOf(reader, u"LEVELUNIT", -2), u"");
    EXPECT_EQ(ValueOf(reader, u"TimeDisplayMode", 0), u"1");
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(GenIniFile, OverlongLineIsWarnedOnceAndSplit)
{
    // The 1500 bytes split into 999 and 501; the rest fits, so there is just one warning.
    CWideString file = Write(std::string(1500, 'a').append("\r\n"));
    CGenIniFileReader reader(1000);
    ASSERT_EQ(reader.LoadFile(file), 0);
    std::vector<MessageBoxRequest> requests = boxes.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, u"m_pBuffer overflow in line 1 (line length over 1000 chars)");
    EXPECT_EQ(requests[0].caption, u"Warning !");
    EXPECT_EQ(requests[0].style, kMessageBoxIconWarning);
}

TEST_F(GenIniFile, CutLineGoesOnAsTheNextLine)
{
    std::ofstream(path, std::ios::binary) << std::string(1500, 'a') << "=x\r\n";
    CGenIniFileReader reader(1000);
    // A line cut after 999 bytes goes on as a line of its own: here the 501 a's before the "=" are a key.
    ASSERT_EQ(reader.LoadFile(CWideString::FromUtf8(path.string())), 0);
    CWideString value;
    EXPECT_EQ(reader.GetValue(CWideString(std::u16string(501, u'a')), value), 0);
    EXPECT_EQ(value, u"x");
}

TEST_F(GenIniFile, SaveWritesEveryEntryWithCrLfAndANewKeyLast)
{
    CGenIniFileReader reader(1000);
    ASSERT_EQ(reader.LoadFile(Write("PressureUnit=17\n// note\nLevelUnit=38\n")), 0);
    EXPECT_EQ(reader.SetValue(u"levelunit", u"35"), 1);
    EXPECT_EQ(reader.SetValue(u"TemperatureUnit", u"2"), 1);
    ASSERT_EQ(reader.SaveFile(CWideString::FromUtf8(path.string())), 1);
    // The comment line is lost, and the changed entry keeps its spelling from the file.
    EXPECT_EQ(ReadFileBytes(path), "PressureUnit=17\r\nLevelUnit=35\r\nTemperatureUnit=2\r\n");
}

TEST_F(GenIniFile, MissingFileAndUnwritablePath)
{
    CGenIniFileReader reader(1000);
    reader.SetValue(u"PressureUnit", u"17");
    EXPECT_EQ(reader.LoadFile(CWideString::FromUtf8((dir.Path() / "none.ini").string())), -1);
    EXPECT_EQ(ValueOf(reader, u"PressureUnit", 0), u"17"); // kept
    // A folder in the file's place can't be opened for writing, whatever rights the test runs
    // with.
    std::filesystem::create_directory(path);
    EXPECT_EQ(reader.SaveFile(CWideString::FromUtf8(path.string())), 0);
}

} // namespace
