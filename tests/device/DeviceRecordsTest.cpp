/*
 * Checks how packed device words turn into indexes and text, and that a port record can be
 * emptied. The fixture installs the built-in text tables once, before its first test.
 */
#include "device/DeviceRecords.h"

#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DeviceRecordsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }
};

TEST_F(DeviceRecordsTest, CommSettingsText)
{
    // Bits 1 and 2 select the speed, bit 4 the data bits, bits 5 and 6 the parity. 0x0036 has 3, 1
    // and 1 there: 57600, 8, Odd.
    const std::pair<uint16_t, const char16_t*> cases[] = {
        {0x0012, u"19200,8,Even,1,(Modbus-RTU)"},
        {0x0095, u"38400,8,Even,2,(Modbus-ASCII)"},
        {0x0060, u"9600,7,Error,1,(Modbus-RTU)"},
        {0x0036, u"57600,8,Odd,1,(Modbus-RTU)"},
        {0x0050, u"9600,8,None,1,(Modbus-RTU)"},
        {0xFF08, u"9600,7,Even,1,(Modbus-RTU)"}, // bit 3 and the high byte are not used
    };
    for (const auto& [word, text] : cases) {
        EXPECT_EQ(std::u16string(FormatCommSettingsText(word).View()), text) << word;
    }
}

TEST_F(DeviceRecordsTest, DecodeCommSettingsWordGivesTheIndexes)
{
    // No expected index is 9, so an output left unwritten shows.
    uint32_t framing = 9, baud = 9, dataBits = 9, parity = 9, stopBits = 9;
    DecodeCommSettingsWord(0x00F7, framing, baud, dataBits, parity, stopBits);
    EXPECT_EQ(framing, 1u);
    // The speed bits hold 3 here, yet the index is 8: it is not the raw field.
    EXPECT_EQ(baud, 8u);
    EXPECT_EQ(dataBits, 1u);
    EXPECT_EQ(parity, 3u);
    EXPECT_EQ(stopBits, 1u);
}

TEST_F(DeviceRecordsTest, VersionText)
{
    // 65535 is reserved, so 65534 is the highest version shown as hundredths.
    EXPECT_EQ(std::u16string(FormatVersionText(65535).View()), u"Unknown");
    EXPECT_EQ(std::u16string(FormatVersionText(0).View()), u"0.00");
    EXPECT_EQ(std::u16string(FormatVersionText(123).View()), u"1.23");
    EXPECT_EQ(std::u16string(FormatVersionText(65534).View()), u"655.34");
}

TEST_F(DeviceRecordsTest, SensorPortInfoClears)
{
    TWSensorPortInfo_s port;
    EXPECT_EQ(port, TWSensorPortInfo_s());
    port.portNumber = 3;
    port.commandRegister = 49315;
    port.deviceSerialNumber = 123456;
    EXPECT_EQ(port.Clear(), 0u);
    EXPECT_EQ(port, TWSensorPortInfo_s());
}

} // namespace
