/*
 * Checks how ParseSupportedFileTypes turns the bytes of a file into a list of type pairs or a
 * fault code. The bytes are big-endian 16-bit words: a leading 1, a count, then two words per
 * type, so 00 03 00 02 becomes {3, 2}. A wrong first word or a cut header is a file fault, while
 * bytes that do not match the count are a record fault.
 */
#include "device/DeviceResultCodes.h"
#include "device/SupportedFileTypes.h"
#include "support/HexBytes.h"

#include <gtest/gtest.h>

TEST(SupportedFileTypes, TheFileGivesItsTypesOrItsFault)
{
    struct Case
    {
        const char* file;
        uint32_t result;
        std::vector<SupportedFileType_s> types;
    } const cases[] = {
        {"00 01 00 02 00 01 00 01 00 03 00 02", 0, {{1, 1}, {3, 2}}},
        {"00 01 00 01 00 09 00 04", 0, {{0, 4}}}, // a log type not known is kept as 0
        {"00 01 00 00", 0, {}},
        {"00 01 00 00 FF FF", 0, {}}, // no types: what follows the count does not matter
        {"00 01 00", kDevInvalidLogTypeFile, {}},
        {"00 02 00 01 00 01 00 01", kDevInvalidLogTypeFile, {}},
        {"00 01 00 02 00 01 00 01", kDevInvalidLogTypeRecord, {}},
        {"00 01 00 01 00 01 00 01 00", kDevInvalidLogTypeRecord, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CDynArray<SupportedFileType_s> types;
        // The list starts with a stale entry, so a case passes only if the parser empties the
        // list, on a fault as well.
        types.Add(SupportedFileType_s{6, 6});
        EXPECT_EQ(ParseSupportedFileTypes(HexBytes(c.file), types), c.result);
        std::vector<SupportedFileType_s> got(types.begin(), types.end());
        EXPECT_EQ(got, c.types);
    }
}
