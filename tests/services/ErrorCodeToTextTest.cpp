/*
 * Checks how ErrorCodeToText chooses the text for a 32-bit result code. Codes of the service
 * facility need an exact row in their own table, the other codes tried get the same text as
 * GetErrorText, and line errors follow the language set with SelectProgramTextLanguage. That
 * language is state shared by the whole program, so the test that changes it sets it back to 0 at
 * its end.
 */
#include "services/ServiceResultCodes.h"

#include "foundation/ErrorTexts.h"
#include "texts/ProgramTexts.h"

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
        // The old content makes the rows that expect an empty text meaningful: a code without a
        // row must clear the string, and the call still returns true.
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

TEST(ErrorCodeToText, TheLinesErrorsReadInTheSelectedLanguageAsItsTimeOutDoes)
{
    constexpr int kJapanese = 1;
    constexpr int kFrench = 2;
    constexpr int kGerman = 5;
    constexpr int kRussian = 14;
    struct LanguageCase
    {
        int language;
        uint32_t code;
        const char16_t* text;
    };
    // The prefix, SerialComm for 0x8100 codes and IPCOMM for 0x810A codes, stays as it is in each
    // language; the message after it is translated.
    const LanguageCase cases[] = {
        {kRussian, 0x81000006, u"SerialComm - тайм-аут чтения"},
        {kRussian, 0x81000002, u"SerialComm - ошибка записи."},
        {kRussian, 0x81000004, u"SerialComm - сбой чтения."},
        {kGerman, 0x81000002, u"SerialComm - Schreibfehler."},
        {kFrench, 0x81000003, u"SerialComm - écriture incomplète"},
        {kJapanese, 0x810A0005, u"IPCOMM - 読み取りタイムアウトです。"},
        {kGerman, 0x810A0002, u"IPCOMM - Verbindung geschlossen."},
    };
    for (const LanguageCase& c : cases) {
        SelectProgramTextLanguage(c.language);
        CWideString text;
        EXPECT_TRUE(ErrorCodeToText(c.code, text));
        EXPECT_EQ(text, c.text) << "language " << c.language << " " << std::hex << c.code;
    }
    // The expectations in the loop do not end the test, so this runs even after a mismatch and
    // later tests do not inherit Russian or German texts.
    SelectProgramTextLanguage(0);
}

} // namespace
