/*
 * Pins down the byte-level rules of the archive: string and count lengths, class and object
 * references, the class registry and the day-number dates. The archive tests build bytes by hand
 * with ArchiveBytes and compare them with what CArchive writes, or feed them to it and check the
 * value or the error. Damaged input must end in an exception or in an error text that gives the
 * reason. The language-dependent test replaces the settings folder and resets the settings cache
 * around its change.
 */
#include "ArchiveTestSupport.h"

#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "sitedb/AnsiCodePage.h"
#include "sitedb/CArchive.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/ClassRegistry.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <string>
#include <tuple>

namespace {

ByteRun StoreText(const CWideString& text)
{
    CArchive archive;
    archive.WriteString(text);
    return archive.GetStoredBytes();
}

CWideString LoadText(const ByteRun& bytes)
{
    CArchive archive(bytes);
    return archive.ReadString();
}

TEST(ArchiveStringTest, LengthsUseTheShortestForm)
{
    // After the marker FF FE FF, lengths below 255 take one byte, those up to 0xFFFD a WORD behind
    // FF, and larger ones a DWORD behind FF FF FF. 0xFFFE can't stand in the WORD because that
    // value belongs to the marker itself.
    const std::tuple<std::size_t, const char*> cases[] = {
        {0, "FF FE FF 00"},
        {254, "FF FE FF FE"},
        {255, "FF FE FF FF FF 00"},
        {0xFFFD, "FF FE FF FF FD FF"},
        {0xFFFE, "FF FE FF FF FF FF FE FF 00 00"},
    };
    for (const auto& [length, prefix] : cases) {
        const std::u16string text(length, u'x');
        const ByteRun bytes = StoreText(CWideString(std::u16string_view(text)));
        const ByteRun expectedPrefix = ArchiveBytes().Hex(prefix);
        ASSERT_EQ(bytes.size(), expectedPrefix.size() + 2 * length);
        EXPECT_BYTES(ByteRun(bytes.begin(), bytes.begin() + expectedPrefix.size()), expectedPrefix);
        EXPECT_EQ(LoadText(bytes).GetLength(), static_cast<int>(length));
    }
}

TEST(ArchiveStringTest, UnicodeTextRoundTrips)
{
    const CWideString text(u"Brunnen \u00fc \u6c34\u4f4d \U0001F30A");
    EXPECT_EQ(LoadText(StoreText(text)), text);
}

// Strings without the marker hold single bytes and are decoded by the configured locale. An empty
// settings folder keeps the machine's own settings out. The literal with \xdf is split because the
// e after it would be read as a further hex digit.
TEST(ArchiveStringTest, SingleByteTextIsDecodedWithTheLanguageCodePage)
{
    TempDir temp;
    ScopedEnvironment config("VELMORA_CONFIG_DIR", temp.Path().string());
    ResetSystemSettingsCache();
    // "Stra\xdfe" in the western code page.
    EXPECT_EQ(LoadText(ArchiveBytes().Byte(6).Ascii("Stra\xdf"
                                                    "e")),
              u"Stra\u00dfe");
    EXPECT_EQ(LoadText(ArchiveBytes().Byte(0)), u"");
    // The WORD form without the Unicode marker.
    EXPECT_EQ(LoadText(ArchiveBytes().Byte(0xFF).Word(2).Ascii("ab")), u"ab");

    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kSystemSettingsKeyPath), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(u"LocaleId", 1049), ERROR_SUCCESS); // Russian
    // Settings are cached, so the new locale takes effect only after the reset; C2 EE E4 E0 is
    // then read as Cyrillic.
    ResetSystemSettingsCache();
    EXPECT_EQ(LoadText(ArchiveBytes().Byte(4).Ascii("\xc2\xee\xe4\xe0")), u"\u0412\u043e\u0434\u0430");
    // Keeps the Russian locale from staying in the cache for later tests.
    ResetSystemSettingsCache();
}

TEST(ArchiveStringTest, CodePagesOfTheLanguages)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{1033, 1252}, {1031, 1252}, {1036, 1252}, {1041, 932},
                                                   {2052, 936},  {1028, 950},  {3076, 950},  {1049, 1251},
                                                   {1030, 1252}, {1046, 1252}};
    for (const auto& [locale, codePage] : cases) {
        EXPECT_EQ(AnsiCodePageOfLocale(locale), codePage) << locale;
    }
    const ByteRun water = ArchiveBytes().Hex("90 85 88 CA"); // "水位" in Shift-JIS
    EXPECT_EQ(DecodeAnsiText(water, 932), u"\u6c34\u4f4d");
    const ByteRun broken = ArchiveBytes().Hex("41 81"); // a lead byte without its trail
    EXPECT_EQ(DecodeAnsiText(broken, 932), u"A\uFFFD");
}

TEST(ArchiveStringTest, TextLongerThanTheInputFails)
{
    // The marker and both escapes lead to a length of 0x7FFFFFFF, but only one character follows,
    // so the reader must throw.
    const ByteRun input = ArchiveBytes().Hex("FF FE FF FF FF FF FF FF FF 7F 41 00");
    CArchive archive(input);
    EXPECT_THROW(archive.ReadString(), CArchiveException);
}

TEST(ArchiveCountTest, LargeCountsUseTheEscape)
{
    CArchive archive;
    // Unlike a string length, a count of 0xFFFE still fits the WORD; 0xFFFF is the first to need
    // the escape and a DWORD.
    archive.WriteCount(0xFFFE);
    archive.WriteCount(0xFFFF);
    EXPECT_BYTES(archive.GetStoredBytes(), ArchiveBytes().Hex("FE FF FF FF FF FF 00 00").Get());

    const ByteRun input = ArchiveBytes().Hex("FF FF 00 00 01 00").Append(ByteRun(0x10000 * 2, 0));
    CArchive reader(input);
    // 65536 elements of at least 2 bytes need 131072 bytes, which is just what follows the count.
    EXPECT_EQ(reader.ReadCount(2), 0x10000u);
    const ByteRun short_ = ArchiveBytes().Hex("05 00 00 00");
    CArchive tooMany(short_);
    // Count 5 with 2 bytes left fails even at one byte per element.
    EXPECT_THROW(tooMany.ReadCount(1), CArchiveException);
    CArchive aboveLimit(input);
    // The bytes would suffice at one each; the limit of 100 is what fails here.
    EXPECT_THROW(aboveLimit.ReadCount(1, 100), CArchiveException);
}

// A site list whose one reference is given as raw bytes.
uint32_t LoadSiteReference(const ByteRun& reference, std::string* error = nullptr)
{
    CLocationHeader header;
    const ByteRun file = ArchiveBytes().Word(1).Append(reference);
    return LoadObjectFromBytes(file, u"Locations.dat", header, error);
}

// 01 80 has the class bit and asks for class 1, 01 00 asks for object 1, and FF 7F leads a DWORD,
// here for class 5; nothing has been read at those indexes. CLocationNote is a registered class,
// but not one this list takes.
TEST(ArchiveReferenceTest, DamagedReferencesFailWithTheirReason)
{
    const std::tuple<const char*, ByteRun, const char*> cases[] = {
        {"unknown class", ArchiveBytes().NewClass(1, "CNoSuchThing"), "unknown class"},
        {"class name case", ArchiveBytes().NewClass(1, "clocation"), "unknown class"},
        {"fixed schema", ArchiveBytes().NewClass(2, "CLocation"), "schema"},
        {"class of another field", ArchiveBytes().NewClass(1, "CLocationNote"), "does not belong"},
        {"class index not read", ArchiveBytes().Hex("01 80"), "not yet read"},
        {"object back-reference", ArchiveBytes().Hex("01 00"), "not yet read"},
        {"big class index", ArchiveBytes().Hex("FF 7F 05 00 00 80"), "not yet read"},
        {"empty class name", ArchiveBytes().Hex("FF FF 01 00 00 00"), "length"},
        {"short input", ArchiveBytes().Hex("FF FF 01"), "end of file"},
    };
    for (const auto& [what, reference, reason] : cases) {
        std::string error;
        EXPECT_EQ(LoadSiteReference(reference, &error), kArchiveFileUnreadable) << what;
        EXPECT_NE(error.find(reason), std::string::npos) << what << ": " << error;
    }
}

TEST(ArchiveReferenceTest, SecondReferenceToAnObjectFails)
{
    // Two graphs: the second names the first graph's object index (2) instead of a class.
    ArchiveBytes file;
    file.Word(1).DWord(2).Word(2).NewClass(1, "CGraphProperties").Word(1).Text(u"").DWord(1).Word(0);
    // Fifteen zero fields, the third a WORD and the others DWORDs, fill the first graph, so that
    // the reader gets as far as the second reference.
    for (int i = 0; i < 15; ++i) {
        i == 2 ? file.Word(0) : file.DWord(0);
    }
    file.Hex("02 00");
    CGraphStackProperties stack;
    std::string error;
    EXPECT_EQ(LoadObjectFromBytes(file.Get(), u"x.graph", stack, &error), kArchiveFileUnreadable);
    EXPECT_NE(error.find("already read"), std::string::npos) << error;
}

TEST(ArchiveReferenceTest, IndexesFrom0x7FFFTakeTheLongForm)
{
    // Channels take class index 1 and objects 2 to 0x7FFF; the note class then gets index 0x8000.
    constexpr int kChannels = 0x7FFE;
    CArchive archive;
    // The extra channel is stored after the note, to show that a class with a low index keeps the
    // short form.
    std::vector<CGraphChannelProperties> channels(kChannels + 1);
    for (int i = 0; i < kChannels; ++i) {
        archive.WriteObject(&channels[i]);
    }
    CLocationNote note;
    archive.WriteObject(&note);
    archive.WriteObject(&channels.back());
    CLocationNote second;
    archive.WriteObject(&second);
    const ByteRun bytes = archive.GetStoredBytes();
    const std::size_t noteBytes = 2 + 12 + 4;
    // Counts back from the end: 18 bytes of note data, and before them the 6-byte reference, FF 7F
    // and the DWORD 0x80008000, which is the class bit over index 0x8000.
    const auto secondNote = bytes.end() - noteBytes - 6;
    EXPECT_BYTES(ByteRun(secondNote, secondNote + 6), ArchiveBytes().Hex("FF 7F 00 80 00 80").Get());
    // The last channel takes 32 bytes: the reference 0x8001, class bit and index 1, and 30 bytes
    // of data.
    EXPECT_BYTES(ByteRun(secondNote - 32, secondNote - 30), ArchiveBytes().Hex("01 80").Get());

    CArchive reader(bytes);
    const CRuntimeClass* channelClass = FindRuntimeClass("CGraphChannelProperties");
    const CRuntimeClass* noteClass = FindRuntimeClass("CLocationNote");
    for (int i = 0; i < kChannels; ++i) {
        // Reading must number classes and objects in the same order as writing did, or the later
        // references would name the wrong class.
        ASSERT_NE(reader.ReadObject({channelClass}), nullptr);
    }
    EXPECT_NE(reader.ReadObject({noteClass}), nullptr);
    EXPECT_NE(reader.ReadObject({channelClass}), nullptr);
    EXPECT_NE(reader.ReadObject({noteClass}), nullptr);
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST(ArchiveReferenceTest, RegistryHoldsTheTwentySixClasses)
{
    const auto classes = GetRegisteredClasses();
    ASSERT_EQ(classes.size(), 26u);
    EXPECT_STREQ(classes.front().className, "CDataLog");
    EXPECT_STREQ(classes.back().className, "CPersistSiteCoordinateUnit");
    for (const CRuntimeClass& entry : classes) {
        const std::unique_ptr<CObject> object = entry.create();
        // Compares addresses, so the range must show the registry's own entries, not copies.
        EXPECT_EQ(&object->GetRuntimeClass(), &entry) << entry.className;
    }
    EXPECT_EQ(FindRuntimeClass("CConnectionParams")->schema, 2);
    EXPECT_TRUE(FindRuntimeClass("CPersistWizard2")->versionable);
    EXPECT_FALSE(FindRuntimeClass("CLocation")->versionable);
}

TEST(OleDateTimeTest, CalendarConversion)
{
    // Day 0 is 1899-12-30. The fraction counts forward from midnight for negative dates too: -1.25
    // is day -1, the 29th, at 06:00.
    const std::tuple<double, int, int, int, int, int, int> cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},       {25569.0, 1970, 1, 1, 0, 0, 0},   {2.5, 1900, 1, 1, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0},     {45658.75, 2025, 1, 1, 18, 0, 0}, {50424.0, 2038, 1, 19, 0, 0, 0},
        {2958465.0, 9999, 12, 31, 0, 0, 0},
    };
    for (const auto& [date, y, mo, d, h, mi, s] : cases) {
        COleDateTime time(date, COleDateTime::kValid);
        EXPECT_EQ(time.GetYear(), y) << date;
        EXPECT_EQ(time.GetMonth(), mo) << date;
        EXPECT_EQ(time.GetDay(), d) << date;
        EXPECT_EQ(time.GetHour(), h) << date;
        EXPECT_EQ(time.GetMinute(), mi) << date;
        EXPECT_EQ(time.GetSecond(), s) << date;
        EXPECT_EQ(COleDateTime(y, mo, d, h, mi, s).GetDate(), date) << date;
    }
    SYSTEMTIME out;
    EXPECT_TRUE(COleDateTime(25569.0, COleDateTime::kValid).GetAsSystemTime(out));
    EXPECT_EQ(out.wDayOfWeek, 4);
    EXPECT_FALSE(COleDateTime(25569.0, COleDateTime::kNull).GetAsSystemTime(out));
    EXPECT_FALSE(COleDateTime(1e300, COleDateTime::kValid).GetAsSystemTime(out));
    // A day number outside the calendar yields year -1 and no SYSTEMTIME, even with the valid
    // status.
    EXPECT_EQ(COleDateTime(1e300, COleDateTime::kValid).GetYear(), -1);
    EXPECT_FALSE(COleDateTime(2025, 13, 1, 0, 0, 0).IsValid());
    EXPECT_FALSE(COleDateTime(99, 1, 1, 0, 0, 0).IsValid());
}

// Whole part and fraction are read apart: -1.9999999 is day -1 just before midnight and rounds up
// to day 0, not down to day -2.
TEST(OleDateTimeTest, ATimeThatRoundsUpToMidnightIsTheNextDayOnEitherSideOfDayZero)
{
    constexpr double kJustBeforeMidnight = 1.0 - 1e-7; // 23:59:59.99
    const std::tuple<double, int, int, int> cases[] = {
        {5.0 + kJustBeforeMidnight, 1900, 1, 5},      // 1900-01-04 at 23:59:59.99
        {-(1.0 + kJustBeforeMidnight), 1899, 12, 30}, // 1899-12-29 at 23:59:59.99
        {-(5.0 + kJustBeforeMidnight), 1899, 12, 26}, // 1899-12-25 at 23:59:59.99
        {-kJustBeforeMidnight, 1899, 12, 31},         // 1899-12-30 at 23:59:59.99
    };
    for (const auto& [date, y, mo, d] : cases) {
        const COleDateTime time(date, COleDateTime::kValid);
        EXPECT_EQ(time.GetYear(), y) << date;
        EXPECT_EQ(time.GetMonth(), mo) << date;
        EXPECT_EQ(time.GetDay(), d) << date;
        EXPECT_EQ(time.GetHour(), 0) << date;
        EXPECT_EQ(time.GetSecond(), 0) << date;
    }
}

} // namespace
