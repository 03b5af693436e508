/*
 * Checks the lookup from 32-bit error codes to fixed English texts, and the separate lookup from
 * system errno values to the platform's own texts. A code without a row gives a fallback text,
 * whereas an errno value without a meaning gives a null string, so callers have to treat the two
 * results differently.
 */
#include "foundation/ErrorTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(ErrorTexts, TextsOfEveryFacility)
{
    struct Case
    {
        uint32_t code;
        const char16_t* text;
    };
    // The whole 32-bit value is the key, including the top byte: 0x01010170 has a text, while
    // 0x81010170 is expected to be unknown in the next test. Two codes may share one text, as
    // 0x81090007 and 0x8109000E do.
    const Case cases[] = {
        {0x810F0001, u"Text Archive - File Not Found."},
        {0x810F0009, u"Buffer Extraction Overrun."},
        {0x810F000F, u"Delete directory operation failed."},
        {0x81000003, u"SerialComm - write incomplete"},
        {0x81000011, u"SerialComm - object pointer invalid (serious problems dude)."},
        {0x81000013, u"SerialComm - failed to get modem status."},
        {0x81090007, u"TAPI - port closed."},
        {0x8109000E, u"TAPI - port closed."},
        {0x8109001D, u"TAPI - attempting to open a connection when connection is already open."},
        {0x810A0001, u"IPCOMM - error opening socket."},
        {0x810A000F, u"IPCOMM - the domain name could not be resolved."},
        {0x8117000B, u"HidComm - object pointer invalid (serious problems dude)."},
        {0x81100003, u"TWSystem - invalid elevation unit."},
        {0x81010001, u"Modbus Exception - Illegal modbus function code."},
        {0x81010006, u"Modbus Exception - Slave device busy."},
        {0x810100A4, u"Modbus Exception - Invalid data log command sequence."},
        {0x8101012D, u"ModbusComm - unexpected exception CDevice"},
        {0x8101013F, u"transaction cancelled."},
        {0x81010164, u"no active log"},
        {0x8101018E, u"Sensor type is not recognized by this version of software."},
        {0x01010170, u"no application firmware running."},
        {0x81010171, u"no application firmware running."},
        {0x01010174, u"search device not found."},
        {0x81020001, u"Invalid path or filename."},
        {0x810200AE, u"Log Notes - invalid user note sub-type - probably corrupt log note."},
        {0x01020082, u"Log file data section is empty."},
        {0x010200AD, u"Merge Success - no notes in the merge blk."},
        {0x81160004, u"Sylvate - failed to import data."},
        {0x81050011, u"Sync - Export template file does not exist."},
        {0x8106001D,
         u"ActiveSync(RAPI) - Library timeout failure waiting for completiong sync tools installation."},
        {0x81140005, u"FTP - failed to download file."},
        {0x81140006, u"FTP - file failed its signature check."},
        {0x81080030, u"Casperel - invalid device id."},
        {0x810B0004, u"Merrow - invalid response from device."},
    };
    for (const Case& c : cases) {
        // Wrapping the result in a string makes this a comparison of characters; two bare pointers
        // would be compared by address.
        EXPECT_EQ(std::u16string(GetErrorText(c.code)), c.text) << std::hex << c.code;
    }
}

TEST(ErrorTexts, CodesWithoutARowAreUnknown)
{
    // The u suffix gives the elements one common type, which the deduction of the braced list
    // requires.
    for (const uint32_t code : {0x81010170u, 0x81010007u, 0x8101018Fu, 0x8108002Au, 0x81030001u, 0x80004005u,
                                0x8000FFFFu, 0u, 0x01010171u}) {
        EXPECT_EQ(std::u16string(GetErrorText(code)), u"Unknown Error") << std::hex << code;
    }
}

TEST(ErrorTexts, SystemErrorText)
{
    // The wording belongs to the platform, so the test asks just for some text that differs
    // between two errors.
    const CWideString missing = GetSystemErrorText(ENOENT);
    EXPECT_FALSE(missing.IsEmpty());
    EXPECT_NE(missing, GetSystemErrorText(EACCES));
    // Zero, a negative number and a number outside the errno range all give null, not a generic
    // message.
    EXPECT_TRUE(GetSystemErrorText(123456).IsNull());
    EXPECT_TRUE(GetSystemErrorText(0).IsNull());
    EXPECT_TRUE(GetSystemErrorText(-1).IsNull());
}
