/*
 * Writes generated firmware images to a temporary file, loads them and checks the result code, the
 * header fields and the record counter. The valid image fixes the baseline, and the bad ones each
 * change one thing in it, so that the intended check is the one that fails. The counter shows how
 * far the parser came, which tells apart failures that share one result code. A failed parse keeps
 * the bytes loaded, while a failed read clears the image.
 */
#include "device/CFirmwareImage.h"

#include "foundation/ResultCodes.h"

#include "support/FirmwareImageText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace firmware_text;

// Two data records of 16 bytes and an end record, given as digits only. Record adds the colon, the
// checksum and the CR LF.
const std::vector<std::string> kBody = {
    Record("10000000214601360121470136007EFE09D21901"),
    Record("100010002146017e0121470136007efe09d219ab"), // lower-case data digits pass
    Record("00000001"),
};

class CFirmwareImageTest : public ::testing::Test
{
protected:
    uint32_t LoadText(const std::string& text)
    {
        const auto path = m_dir.Path() / "image.bin";
        // Binary mode keeps CR LF as written, which the length and line-end checks depend on. The
        // temporary stream is destroyed at the end of this statement, so the file is flushed and
        // closed before Load opens it.
        std::ofstream(path, std::ios::binary) << text;
        return m_image.Load(CWideString::FromUtf8(path.string()));
    }

    TempDir m_dir;
    CFirmwareImage m_image;
};

TEST_F(CFirmwareImageTest, AcceptsAValidImage)
{
    const std::string text = Image(kBody);
    // Other tests compute offsets from kHeaderLineLength, so it must match the header line that
    // the helper really builds.
    ASSERT_EQ(Record(HeaderDigits(5, 0x0123, 1, 3, 0)).size(), kHeaderLineLength);
    EXPECT_EQ(LoadText(text), kResultOk);
    EXPECT_EQ(m_image.GetSize(), text.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m_image.GetData()), m_image.GetSize()), text);
    EXPECT_EQ(m_image.GetDeviceTypeId(), 5u);
    EXPECT_EQ(m_image.GetVersion(), 0x0123u);
    EXPECT_EQ(m_image.GetRangeLow(), 1u);
    EXPECT_EQ(m_image.GetRangeHigh(), 3u);
    EXPECT_EQ(m_image.GetRecordCount(), 4u + 1u); // header and three records, plus one
}

TEST_F(CFirmwareImageTest, RejectsBadImagesWithTheirCodes)
{
    std::string badChecksum = Image(kBody);
    const size_t checksumAt = kHeaderLineLength + 41; // after ":" and 40 digits
    // The digit is swapped for another valid one, so the sum is wrong but the line still parses as
    // hexadecimal.
    badChecksum[checksumAt] = badChecksum[checksumAt] == '0' ? '1' : '0';

    std::string lowerChecksum = Image({Record("0000000A")}); // checksum "F6"
    // Confirms that the two digits sit after the colon and eight data digits before they are
    // overwritten. The bytes sum to 0x0A, and 0x100 less 0x0A is 0xF6.
    ASSERT_EQ(lowerChecksum.substr(kHeaderLineLength + 9, 2), "F6");
    lowerChecksum[kHeaderLineLength + 10] = '6';
    lowerChecksum[kHeaderLineLength + 9] = 'f';

    // The stated total is lowered by one to match the text once its last character is gone;
    // otherwise the length check would fail first, with a counter of 1.
    std::string noFinalLineFeed = Image(kBody, 5, 0x0123, 1, 3, -1);
    noFinalLineFeed.pop_back();

    std::string badDigit = Image({Record("00000G01")});

    std::string oddDigits = Image({Record("0000001")});

    // Written out by hand with the correct checksum FF, so the missing CR is the only fault.
    std::string noCarriageReturn = Image({":00000001FF\n"});

    const struct
    {
        const char* what;
        std::string text;
        // A failure in the header leaves 1. In the body the counter is one past the failing
        // record: 3 for record 2, and 5 for record 4.
        uint32_t records; // record counter after the failure
    } cases[] = {
        {"total length one byte long", Image(kBody, 5, 0x0123, 1, 3, +1), 1},
        {"total length one byte short", Image(kBody, 5, 0x0123, 1, 3, -1), 1},
        {"device type 0000", Image(kBody, 0), 1},
        {"version 0000", Image(kBody, 5, 0), 1},
        {"range high below range low", Image(kBody, 5, 1, 4, 3), 1},
        {"bad checksum in record 2", badChecksum, 3},
        {"lower-case checksum digits", lowerChecksum, 3},
        {"final record without LF", noFinalLineFeed, 5},
        {"digit that is not hexadecimal", badDigit, 3},
        {"odd number of digits", oddDigits, 3},
        {"record without CR", noCarriageReturn, 3},
        {"record not starting with a colon", Image({"00000001FF\r\n"}), 3},
        {"wrong header prefix", ":0C0000F1" + Image(kBody).substr(9), 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadText(c.text), kFailure) << c.what;
        EXPECT_EQ(m_image.GetRecordCount(), c.records) << c.what;
        EXPECT_EQ(m_image.GetSize(), c.text.size()) << c.what << ": the bytes stay loaded";
    }
}

TEST_F(CFirmwareImageTest, RejectsLinesTooShortForTheirChecksum)
{
    // ":" CR LF and ":0" CR LF would put the checksum before the start of the line.
    for (const char* line : {":\r\n", ":0\r\n", ":\n", "::\r\n"}) {
        EXPECT_EQ(LoadText(Image({line})), kFailure) << line;
        EXPECT_EQ(m_image.GetRecordCount(), 3u) << line;
    }
    // The shortest record, no bytes and checksum 00, is whole.
    EXPECT_EQ(LoadText(Image({":00\r\n"})), kResultOk);
}

TEST_F(CFirmwareImageTest, A35ByteFileFailsBeforeAnyFieldIsRead)
{
    const std::string text = Image({}).substr(0, 35);
    EXPECT_EQ(LoadText(text), kFailure);
    // The counter is still unset, not 1, because the length is refused before the header is
    // parsed.
    EXPECT_EQ(m_image.GetRecordCount(), CFirmwareImage::kUnset);
    EXPECT_EQ(m_image.GetDeviceTypeId(), CFirmwareImage::kUnset);
}

TEST_F(CFirmwareImageTest, MissingOrEmptyPathsFailAndClear)
{
    EXPECT_EQ(m_image.Load(CWideString()), kFailure);
    EXPECT_EQ(m_image.Load(CWideString::FromUtf8((m_dir.Path() / "none.bin").string())), kFailure);

    // A good image goes in first, so that the checks below show old contents being removed.
    ASSERT_EQ(LoadText(Image(kBody)), kResultOk);
    EXPECT_EQ(LoadText(""), kFailure); // an empty file is a read failure: the image is cleared
    EXPECT_EQ(m_image.GetSize(), 0u);
    EXPECT_EQ(m_image.GetData(), nullptr);
    EXPECT_EQ(m_image.GetVersion(), CFirmwareImage::kUnset);
}

TEST_F(CFirmwareImageTest, ParseHexByteComputesTheRecordChecksum)
{
    uint8_t checksum = 0;
    // A leading colon is skipped and the result is the two's complement of the byte sum: 00 00 00
    // 01 sums to 1, which gives FF.
    ASSERT_TRUE(CFirmwareImage::ParseHexByte(9, ":00000001", checksum));
    EXPECT_EQ(checksum, 0xFF);
    // FF and 01 sum to 0x100, whose low byte is zero, so the checksum is zero too.
    ASSERT_TRUE(CFirmwareImage::ParseHexByte(4, "fF01", checksum));
    EXPECT_EQ(checksum, 0x00);
    ASSERT_TRUE(CFirmwareImage::ParseHexByte(0, "", checksum));
    EXPECT_EQ(checksum, 0x00);
    EXPECT_FALSE(CFirmwareImage::ParseHexByte(3, "000", checksum));
    EXPECT_FALSE(CFirmwareImage::ParseHexByte(4, "0x01", checksum));
    EXPECT_FALSE(CFirmwareImage::ParseHexByte(2, nullptr, checksum));
}

} // namespace
