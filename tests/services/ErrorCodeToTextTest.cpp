#include "services/ServiceResultCodes.h"

#include "foundation/ErrorTexts.h"

#include <gtest/gtest.h>

namespace {

struct CodeCase
{
    uint32_t code;
    const char16_t* text;
};

const CodeCase kCodeCases[] = {
    {0x83010065, u"Device not connected."},
    {0x030100A3, u"Boot code running."},
    {0x830100A2, u"FAiled to read slave id."},
    {0x830100B9, u"Running Pending?"},
    {0x83010203, u"Unknown Exception."},
    {0x03010065, u""}, // the failure bit cleared: not a row of the table
    {0xA3010065, u""}, // bit 29 set: still the service facility, but no row
    {0x830100AC, u""}, // a gap of the table
};

TEST(ErrorCodeToText, ServiceCodesComeFromTheirOwnTable)
{
    for (const CodeCase& c : kCodeCases) {
        CWideString text = u"stale";
        EXPECT_TRUE(ErrorCodeToText(c.code, text)) << std::hex << c.code;
        EXPECT_EQ(text, c.text) << std::hex << c.code;
    }
}

TEST(ErrorCodeToText, OtherFacilitiesComeFromTheFoundationTable)
{
    for (uint32_t code : {0x81010006u, 0x80004005u, 0x8FFF1234u}) {
        CWideString text;
        EXPECT_TRUE(ErrorCodeToText(code, text));
        EXPECT_EQ(text, GetErrorText(code));
        EXPECT_FALSE(text.IsEmpty());
    }
}

} // namespace
