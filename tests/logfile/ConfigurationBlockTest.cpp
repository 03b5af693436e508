/*
 * Checks the serialized configuration block of CTWLogFileCfg in both directions. Expected blocks
 * are assembled by hand as big-endian bytes, compared with the output of BuildCfgBlock, and fed,
 * sometimes with single bytes altered, to ParseCfgBlock. OneChannelLinearBlock mirrors the
 * settings made by FillOneChannelLinear, so the two have to change together, and the offsets
 * patched in the tests depend on the same layout. The parser reports skipped tags in an error log,
 * which the fixture redirects into a temporary directory where a test can read it.
 */
#include "LogFileTestSupport.h"

#include "foundation/CGuid.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/LogFileResults.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemTimes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

using namespace logtest;
using TWSystem::CTWLogFileCfg;

namespace {

// With its integer fields stored big-endian this GUID becomes the bytes 1 to 16 in order, so a
// swapped field shows at once in the version 2 block.
const GUID kGuid = {0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

// Sets what BuildCfgBlock insists on, a type, a name and a channel, plus a few settings.
// LogIntervalSetting takes the interval first and the duration second, while the block stores the
// duration first.
void FillOneChannelLinear(CTWLogFileCfg& cfg)
{
    cfg.SetLogType(kLogTypeLinear, kConfigModeStandard);
    cfg.SetLogName(CWideString(u"Well 7"));
    cfg.SetNotesSize(4096);
    cfg.SetWrap(true);
    cfg.SetLinearSettings(LogIntervalSetting{60000, 0});
    cfg.AddChannel(1, 1);
}

// The block of FillOneChannelLinear, from the front up to the meta section.
Bytes OneChannelLinearBlock(uint16_t version)
{
    Bytes b;
    AppendBE16(b, version);
    AppendFixedText(b, u"Well 7");
    if (version == 2) {
        b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    }
    AppendBE16(b, 4096); // notes size
    AppendBE16(b, 1);    // wrap
    AppendBE16(b, 1);    // linear
    AppendBE16(b, 1);    // standard mode
    // In version 1 these zeros fill offsets 74 to 79, so the sampling settings start at 80 and the
    // channel section at 88. Version 2 has its 16 GUID bytes before them and shifts both by 16.
    b.insert(b.end(), 6, 0);
    AppendBE32(b, 0);     // duration
    AppendBE32(b, 60000); // 00 00 EA 60
    AppendBE16(b, 1);
    AppendBE16(b, 1);
    AppendBE16(b, 1);
    AppendBE16(b, 1);
    return b;
}

// Builds a 64-byte name field, the type, the length and the value. The length is not checked
// against the value, so a test can state one that disagrees with the type.
Bytes TagRecord(const std::u16string& name, uint16_t type, uint16_t length, const Bytes& value)
{
    Bytes b;
    AppendFixedText(b, name);
    AppendBE16(b, type);
    AppendBE16(b, length);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

// Appends the meta section: version 1, the tag count, then the records. With no tags it still adds
// 4 bytes, which turns the 96-byte version 1 front into a block of 100.
Bytes WithTags(Bytes block, std::initializer_list<Bytes> tags)
{
    AppendBE16(block, 1);
    AppendBE16(block, static_cast<uint16_t>(tags.size()));
    for (const Bytes& tag : tags) {
        block.insert(block.end(), tag.begin(), tag.end());
    }
    return block;
}

// Every kind of value the block holds, a NaN with a payload among them.
CDynArray<LogMetaTag> AllKindsOfTags()
{
    CDynArray<LogMetaTag> tags;
    auto add = [&](const char16_t* name, CVariant value) { tags.Add(LogMetaTag(CWideString(name), value)); };
    CVariant v;
    v.SetByte(200);
    add(u"Byte", v);
    // -2 as a short and 0xFFFE as a word share the same 16 bits, so the stored type is what keeps
    // these two tags apart.
    v.SetShort(-2);
    add(u"Short", v);
    v.SetWord(0xFFFE);
    add(u"LogFileNum", v);
    v.SetLong(-100000);
    add(u"Long", v);
    v.SetDWord(4000000000u);
    add(u"DeviceSerialNum", v);
    // Building the float from its bits fixes the payload 0x1234. A NaN never equals itself as a
    // float, so the tag comparison has to work in another way for the test to pass.
    v.SetFloat(std::bit_cast<float>(0x7FC01234u));
    add(u"NaN", v);
    v.SetFloat(9.80665f);
    add(u"SpecificGravity", v);
    v.SetDouble(-1.0 / 3.0);
    add(u"Double", v);
    v.SetWChar(u'\u263A');
    add(u"WChar", v);
    v.SetString(u"Lake");
    add(u"SiteName", v);
    v.SetSystemTime(MakeSystemTime(2044, 2, 29, 23, 59, 58, 500));
    add(u"CreateDateTime", v);
    v.SetInt(-7);
    add(u"LogSetupIgnoreDST", v);
    v.SetUInt(7);
    add(u"UInt", v);
    v.SetGuid(kGuid);
    add(u"Guid", v);
    v.SetChar('A');
    add(u"Char", v);
    return tags;
}

// Points XDG_STATE_HOME at a temporary directory so the error log lands there. The directory is
// declared first because the variable's initializer needs its path, and it is destroyed last.
class ConfigurationBlockTest : public ::testing::Test
{
protected:
    TempDir m_state;
    ScopedEnvironment m_stateHome{"XDG_STATE_HOME", m_state.Path().string()};
};

} // namespace

TEST_F(ConfigurationBlockTest, BuildsTheLinearBlockByteForByte)
{
    CTWLogFileCfg cfg;
    FillOneChannelLinear(cfg);
    CByteBuffer block;
    ASSERT_EQ(cfg.BuildCfgBlock(block), 0u);
    EXPECT_EQ(ToBytes(block), WithTags(OneChannelLinearBlock(1), {}));
    EXPECT_EQ(block.GetLength(), 100u);

    cfg.SetFormatVersion(2);
    cfg.SetNewLogGuid(kGuid);
    cfg.RemoveMetaTag(16);
    ASSERT_EQ(cfg.BuildCfgBlock(block), 0u);
    EXPECT_EQ(ToBytes(block), WithTags(OneChannelLinearBlock(2), {}));
    EXPECT_EQ(block.GetLength(), 116u);

    // This block has no tags, so the GUID can only come from the 16 bytes after the name.
    CTWLogFileCfg back;
    ASSERT_EQ(back.ParseCfgBlock(block), 0u);
    EXPECT_TRUE(back.IsLoaded());
    EXPECT_EQ(back.GetLogGuid(), kGuid);
    EXPECT_EQ(back.GetLogName(), CWideString(u"Well 7"));
    EXPECT_TRUE(back.GetWrap());
}

TEST_F(ConfigurationBlockTest, EveryValueKindReadsBackUnchanged)
{
    CTWLogFileCfg cfg;
    FillOneChannelLinear(cfg);
    const CDynArray<LogMetaTag> tags = AllKindsOfTags();
    cfg.MergeMetaTags(tags);
    CByteBuffer block;
    ASSERT_EQ(cfg.BuildCfgBlock(block), 0u);

    // A text of 5 characters has the length field 10.
    const Bytes bytes = ToBytes(block);
    // Finding the padded name field locates the record. The four bytes after it are type 9 and
    // length 8, because "Lake" is four UTF-16 units of two bytes.
    Bytes site;
    AppendFixedText(site, u"SiteName");
    const auto at = std::search(bytes.begin(), bytes.end(), site.begin(), site.end());
    ASSERT_NE(at, bytes.end());
    EXPECT_EQ(Bytes(at + 64, at + 68), (Bytes{0, 9, 0, 8}));

    CTWLogFileCfg back;
    ASSERT_EQ(back.ParseCfgBlock(block), 0u);
    const CDynArray<LogMetaTag> read = back.GetMetaTags();
    ASSERT_EQ(read.GetCount(), tags.GetCount());
    for (uint32_t i = 0; i < tags.GetCount(); ++i) {
        EXPECT_TRUE(read[i] == tags[i]) << tags[i].GetName().ToUtf8();
    }
    CByteBuffer again;
    ASSERT_EQ(back.BuildCfgBlock(again), 0u);
    EXPECT_EQ(ToBytes(again), bytes);
}

TEST_F(ConfigurationBlockTest, SamplingSettingsOfEveryTypeReadBack)
{
    CTWLogFileCfg step;
    step.SetLogType(kLogTypeStepLinear, kConfigModeExtended);
    step.SetLogName(CWideString(u"Steps"));
    step.AddChannel(2, 3);
    CDynArray<LogIntervalSetting> steps;
    steps.Add({1000, 60});
    steps.Add({60000, 3600});
    step.SetSteps(steps, 1);
    CByteBuffer block;
    ASSERT_EQ(step.BuildCfgBlock(block), 0u);
    // The count word follows the 80-byte front. Bit 15 carries the logarithmic flag and the low
    // bits the count, so two steps with the flag give 0x8000 | 2 = 0x8002.
    EXPECT_EQ(block.GetData()[80], 0x80); // count word 0x8002
    EXPECT_EQ(block.GetData()[81], 0x02);
    CTWLogFileCfg back;
    ASSERT_EQ(back.ParseCfgBlock(block), 0u);
    CDynArray<LogIntervalSetting> gotSteps;
    uint32_t logarithmic = 0;
    ASSERT_EQ(back.GetSteps(gotSteps, logarithmic), 0u);
    EXPECT_EQ(gotSteps, steps);
    EXPECT_EQ(logarithmic, 1u);

    CTWLogFileCfg event;
    event.SetLogType(kLogTypeEvent, kConfigModeStandard);
    event.SetLogName(CWideString(u"Event"));
    event.AddChannel(1, 1);
    EventLogSetting settings{0x1234, 0x5678, 0x000B, 4, 2000, 86400, 10.5f, -1.25f, 0.5f};
    ASSERT_EQ(event.SetEventSettings(settings), 0u);
    ASSERT_EQ(event.BuildCfgBlock(block), 0u);
    // 80 bytes of front, 28 of event settings, 8 of channel section and 4 of empty meta section
    // make 120.
    EXPECT_EQ(block.GetLength(), 80u + 28 + 8 + 4);
    CTWLogFileCfg eventBack;
    ASSERT_EQ(eventBack.ParseCfgBlock(block), 0u);
    EventLogSetting got;
    ASSERT_EQ(eventBack.GetEventSettings(got), 0u);
    EXPECT_EQ(got, settings);

    CTWLogFileCfg average;
    average.SetLogType(kLogTypeLinearAverage, kConfigModeExtended);
    average.SetLogName(CWideString(u"Avg"));
    average.AddChannel(1, 1);
    ASSERT_EQ(average.SetLinearAverageSettings({600, 360, 120000, 7200}), 0u);
    ASSERT_EQ(average.BuildCfgBlock(block), 0u);
    CTWLogFileCfg averageBack;
    ASSERT_EQ(averageBack.ParseCfgBlock(block), 0u);
    LinearAverageSetting gotAverage;
    ASSERT_EQ(averageBack.GetLinearAverageSettings(gotAverage), 0u);
    EXPECT_EQ(gotAverage, (LinearAverageSetting{600, 360, 120000, 7200}));
}

TEST_F(ConfigurationBlockTest, ParserAcceptsShortMetaSectionsAndRefusesWhatItCannotRead)
{
    const Bytes front = OneChannelLinearBlock(1);
    auto parse = [](const Bytes& bytes) {
        CTWLogFileCfg cfg;
        return cfg.ParseCfgBlock(ToBuffer(bytes));
    };
    EXPECT_EQ(parse(front), 0u); // no meta section at all
    // Read as a tag count, 0xDEAD would ask for 57005 records that are not there, so success shows
    // that a meta section of version 2 is left unread.
    Bytes otherMeta = front;
    AppendBE16(otherMeta, 2);
    otherMeta.insert(otherMeta.end(), {0xDE, 0xAD});
    EXPECT_EQ(parse(otherMeta), 0u);

    // In mode 1 the word 0x8003 is refused, while in mode 2 below the same word means three steps
    // with the logarithmic flag.
    Bytes stepsMode1 = front;
    stepsMode1[71] = 4; // step linear
    stepsMode1[73] = 1; // mode 1
    stepsMode1[80] = 0x80;
    stepsMode1[81] = 0x03;
    EXPECT_EQ(parse(stepsMode1), kLogUnexpected);
    Bytes stepsMode2 = OneChannelLinearBlock(1);
    // Cutting at 80 drops the linear settings and the channel section. The count word, three
    // 8-byte steps with the duration first, and a new channel section replace them.
    stepsMode2.resize(80);
    AppendBE16(stepsMode2, 0x8003);
    for (uint32_t i = 1; i <= 3; ++i) {
        AppendBE32(stepsMode2, 60 * i);
        AppendBE32(stepsMode2, 1000 * i);
    }
    stepsMode2.insert(stepsMode2.end(), {0, 1, 0, 1, 0, 1, 0, 1});
    stepsMode2[71] = 4;
    stepsMode2[73] = 2;
    CTWLogFileCfg steps;
    ASSERT_EQ(steps.ParseCfgBlock(ToBuffer(stepsMode2)), 0u);
    CDynArray<LogIntervalSetting> gotSteps;
    uint32_t logarithmic = 0;
    steps.GetSteps(gotSteps, logarithmic);
    EXPECT_EQ(gotSteps.GetCount(), 3u);
    EXPECT_EQ(logarithmic, 1u);

    struct Case
    {
        const char* what;
        size_t offset;
        uint8_t value;
        uint32_t code;
    };
    // Each case changes the low byte of one big-endian word in an otherwise valid block, so the
    // returned code belongs to that field.
    const Case cases[] = {
        {"format version 3", 1, 3, kLogBadFormatVersion},
        {"log type 7", 71, 7, kLogInvalidType},
        {"log type 0", 71, 0, kLogInvalidType},
        {"linear log in mode 2", 73, 2, kLogBadFormatVersion},
        {"channel section version 2", 89, 2, kLogBadFormatVersion},
    };
    for (const Case& c : cases) {
        Bytes bad = front;
        bad[c.offset] = c.value;
        EXPECT_EQ(parse(bad), c.code) << c.what;
    }
    // An unknown type fails the whole block, even with an empty value, unlike a known type with a
    // wrong length, which is skipped.
    EXPECT_EQ(parse(WithTags(front, {TagRecord(u"X", 15, 0, {})})), kLogUnexpected);
    EXPECT_EQ(parse(WithTags(front, {TagRecord(u"X", 0, 0, {})})), kLogUnexpected);
    EXPECT_EQ(parse({}), kFailure);
    EXPECT_EQ(parse({0}), kBufferOverrun);
}

TEST_F(ConfigurationBlockTest, ATagWhoseLengthDisagreesIsSteppedOverWhole)
{
    // Unusable records stand between good ones. Stepping by the stated length, 4 for the first,
    // lands on the next name; stepping by the two bytes of a u16 would land on 0xAA and lose the
    // rest.
    const Bytes block =
        WithTags(OneChannelLinearBlock(1),
                 {
                     TagRecord(u"LogFileNum", 3, 4, {0, 7, 0xAA, 0xBB}), // u16 claiming 4 bytes
                     TagRecord(u"SiteName", 9, 6, {0, 'L', 0, 'a', 0, 'k'}),
                     TagRecord(u"Odd", 9, 3, {0, 'x', 0}),
                     TagRecord(u"", 5, 4, {0, 0, 0, 1}), // no name: cannot be kept
                     TagRecord(u"DeviceSerialNum", 5, 4, {0, 1, 0xE2, 0x40}),
                 });
    CTWLogFileCfg cfg;
    ASSERT_EQ(cfg.ParseCfgBlock(ToBuffer(block)), 0u);
    const CDynArray<LogMetaTag> tags = cfg.GetMetaTags();
    ASSERT_EQ(tags.GetCount(), 2u);
    EXPECT_EQ(cfg.GetMetaSiteName(), CWideString(u"Lak"));
    EXPECT_EQ(cfg.GetDeviceSerialNumber(), 123456u);
    const Bytes log = ReadBytes(m_state.Path() / "Velmora" / "ErrorLog.txt");
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("meta tag \"LogFileNum\" skipped - value type 3, length 4"), std::string::npos);
    EXPECT_NE(text.find("meta tag \"Odd\" skipped"), std::string::npos);
    // The configuration still saves.
    CByteBuffer again;
    EXPECT_EQ(cfg.BuildCfgBlock(again), 0u);
}

TEST_F(ConfigurationBlockTest, VersionOneTakesTheLogGuidFromItsTag)
{
    CGuid guid(kGuid);
    // The text has 38 UTF-16 units, 32 hex digits, 4 hyphens and 2 braces, hence the length 76. A
    // version 1 block has no GUID bytes of its own, so the tag is the only source.
    const Bytes withTag = WithTags(OneChannelLinearBlock(1), {TagRecord(u"LogGUID", 9, 76, [&] {
                                       Bytes b;
                                       const CWideString text = guid.ToString();
                                       for (char16_t c : text.View()) {
                                           AppendBE16(b, c);
                                       }
                                       return b;
                                   }())});
    CTWLogFileCfg cfg;
    ASSERT_EQ(cfg.ParseCfgBlock(ToBuffer(withTag)), 0u);
    EXPECT_EQ(cfg.GetLogGuid(), kGuid);
    cfg.RemoveMetaTag(16);
    EXPECT_EQ(cfg.GetLogGuid(), kGuid); // the field was set from the tag
}

TEST_F(ConfigurationBlockTest, BuilderRefusesWhatTheBlockCannotHold)
{
    // The buffer starts with known content to show that the first three refusals, reached in the
    // order type, channels, name, leave it as it was.
    CByteBuffer block(reinterpret_cast<const uint8_t*>("keep"), 4);
    CTWLogFileCfg cfg;
    EXPECT_EQ(cfg.BuildCfgBlock(block), kLogInvalidType);
    cfg.SetLogType(kLogTypeLinear, kConfigModeStandard);
    EXPECT_EQ(cfg.BuildCfgBlock(block), kLogNoParameters);
    cfg.AddChannel(1, 1);
    EXPECT_EQ(cfg.BuildCfgBlock(block), kLogInvalidName);
    EXPECT_EQ(ToBytes(block), (Bytes{'k', 'e', 'e', 'p'}));
    // 33 characters are one more than the 64-byte name field can hold.
    EXPECT_EQ(cfg.SetLogName(CWideString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456")), kLogInvalidName);
    EXPECT_EQ(cfg.SetLogName(CWideString()), kLogInvalidName);
    cfg.SetLogName(CWideString(u"Name"));

    // 40000 units take 80000 bytes, more than the 65535 a 16-bit length can state. This refusal
    // empties the output, where the earlier ones kept it. Replacing the tag of the same name lets
    // the build succeed.
    std::u16string longText(40000, u'x');
    cfg.AddOrReplaceMetaTag(
        LogMetaTag(CWideString(u"Notes"), CVariant(CWideString(std::u16string_view(longText)))));
    EXPECT_EQ(cfg.BuildCfgBlock(block), kLogUnexpected);
    EXPECT_TRUE(block.IsEmpty());
    cfg.AddOrReplaceMetaTag(LogMetaTag(CWideString(u"Notes"), CVariant(u"short")));
    EXPECT_EQ(cfg.BuildCfgBlock(block), 0u);

    CTWLogFileCfg steps;
    steps.SetLogType(kLogTypeStepLinear, kConfigModeStandard);
    steps.SetLogName(CWideString(u"Steps"));
    steps.AddChannel(1, 1);
    CDynArray<LogIntervalSetting> sixteen;
    sixteen.SetSize(16);
    steps.SetSteps(sixteen, 0);
    EXPECT_EQ(steps.BuildCfgBlock(block), kLogUnexpected);
}

// Parses each prefix from 0 bytes up to one byte short of the full block. The cut at 96 is the one
// that succeeds, since it falls right after the channel section, where the meta section may be
// absent.
TEST_F(ConfigurationBlockTest, EveryTruncatedBlockGivesACode)
{
    CTWLogFileCfg cfg;
    FillOneChannelLinear(cfg);
    cfg.MergeMetaTags(AllKindsOfTags());
    CByteBuffer block;
    ASSERT_EQ(cfg.BuildCfgBlock(block), 0u);
    const Bytes bytes = ToBytes(block);
    const size_t channelsEnd = OneChannelLinearBlock(1).size();
    for (size_t n = 0; n < bytes.size(); ++n) {
        CTWLogFileCfg back;
        const uint32_t result = back.ParseCfgBlock(ToBuffer(Bytes(bytes.begin(), bytes.begin() + n)));
        if (n == channelsEnd) {
            EXPECT_EQ(result, 0u);
        } else {
            EXPECT_TRUE(LogFailed(result)) << n;
        }
    }
}
