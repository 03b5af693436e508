/*
 * Exercises log notes in both directions: hand-built record bytes are parsed, turned into note
 * objects and rendered as text, and notes made by Create are written out, parsed back and
 * compared. The decoding half goes from Payload through UserRecord or StdRecord to CreateLogNote
 * or a kind's own FromRecord, and TextOf ends that path with a string. The creating half goes
 * through RoundTrip and As. The fixture fixes the date format, time format, zone and user name
 * before each test, because the expected strings depend on all four. The user name is a global
 * read through a callback, so a test that needs another name assigns it before calling Create.
 */
#include "logfile/CTWUserNotes.h"

#include "foundation/CalendarTime.h"
#include "foundation/ResultCodes.h"
#include "foundation/SystemSettings.h"
#include "texts/Texts.h"

#include "support/ScopedEnvironment.h"
#include "support/SystemTimes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TWSystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Big-endian payload builder.
class Payload
{
public:
    // Appends the high byte first. The wider numbers, times and text units below are all built
    // from this call, so the byte order of the whole payload is decided here.
    Payload& U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // The high half goes first, and the chained call appends the low half only after the first has
    // finished: 123456 is 0x0001E240 and gives 00 01 E2 40.
    Payload& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
    Payload& F32(float v)
    {
        uint32_t bits = 0;
        // Copies the bit pattern instead of converting the value, so 1.5f becomes 0x3FC00000 and
        // is stored as 3F C0 00 00. memcpy also avoids reading a float through an integer pointer,
        // which the language does not allow.
        std::memcpy(&bits, &v, sizeof bits);
        return U32(bits);
    }
    Payload& F64(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        // Splits the 64 bits into two words, high word first, so the eight bytes stay big-endian
        // throughout.
        return U32(static_cast<uint32_t>(bits >> 32)).U32(static_cast<uint32_t>(bits));
    }
    // Writes the eight SYSTEMTIME words in their declared order, 16 bytes in all. The day of the
    // week sits between month and day; leaving it out would shift every later field by two bytes.
    Payload& Time(const SYSTEMTIME& t)
    {
        return U16(t.wYear)
            .U16(t.wMonth)
            .U16(t.wDayOfWeek)
            .U16(t.wDay)
            .U16(t.wHour)
            .U16(t.wMinute)
            .U16(t.wSecond)
            .U16(t.wMilliseconds);
    }
    // Appends the UTF-16 units with no count and no terminator. Free text is stored this way, and
    // some length tests use it as filler of two bytes per character.
    Payload& Units(std::u16string_view text)
    {
        for (char16_t c : text) {
            U16(c);
        }
        return *this;
    }
    // A name is a 16-bit count of characters, not bytes, followed by the units. "ana" gives 00 03
    // 00 61 00 6E 00 61, eight bytes, and an empty name still takes the two bytes of its zero
    // count.
    Payload& Name(std::u16string_view name) { return U16(static_cast<uint16_t>(name.size())).Units(name); }

    Bytes bytes;
};

// A user-note record of the subtype and version carrying the payload.
CTWLogNotesRecord UserRecord(uint8_t subtype, uint8_t version, const Payload& payload)
{
    // Twelve bytes come before the payload. Bytes 6 and 7 hold the note type, zero for a user
    // note, and bytes 10 and 11 hold the subtype and version. Byte 0 is only a placeholder until
    // the size is known.
    Bytes r = {0, 0x6A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, subtype, version};
    r.insert(r.end(), payload.bytes.begin(), payload.bytes.end());
    // The length byte counts the whole record, itself included: a power note with an empty name is
    // 12 + 6 = 18. It can only be set after the payload is appended, and one byte limits a record
    // to 255 bytes.
    r[0] = static_cast<uint8_t>(r.size());
    CTWLogNotesRecord record;
    // EXPECT is used because the ASSERT macros return void and do not compile in a function that
    // returns a value. A failed parse is reported and the test goes on with whatever the record
    // then holds.
    EXPECT_EQ(record.Parse(r.data(), static_cast<uint32_t>(r.size())), kResultOk);
    return record;
}

// Builds a record of a standard type. Its payload follows directly after the eight-byte header,
// since the subtype and version bytes belong to user notes; a clock note with six time bytes is
// therefore 14 bytes long.
CTWLogNotesRecord StdRecord(uint8_t type, const Bytes& payload)
{
    Bytes r = {0, 0x6A, 0x00, 0x00, 0x00, 0x00, 0x00, type};
    r.insert(r.end(), payload.begin(), payload.end());
    r[0] = static_cast<uint8_t>(r.size());
    CTWLogNotesRecord record;
    EXPECT_EQ(record.Parse(r.data(), static_cast<uint32_t>(r.size())), kResultOk);
    return record;
}

std::u16string S(const CWideString& text)
{
    return std::u16string(text.View());
}

// The text of a record through the factory, or a marker when no note was made.
std::u16string TextOf(const CTWLogNotesRecord& record)
{
    std::unique_ptr<CTWStdNote> note;
    const uint32_t result = CreateLogNote(record, note);
    if (result != kResultOk || !note) {
        // The marker differs from an empty string on purpose: some notes, such as the "all notes"
        // kind, correctly render as nothing, and a refused record must not pass for one of them.
        return u"<no note>";
    }
    return S(FormatStdNoteText(*note));
}

// Read each time TestUserName is called, so a change takes effect at the next note created. SetUp
// puts it back to "ana", which keeps a long name set by one test from reaching the next.
CWideString g_userName;
// A plain function because the name source is handed over as a function pointer, which cannot
// carry state of its own; the name therefore lives in the global above.
CWideString TestUserName()
{
    return g_userName;
}

const SYSTEMTIME kStart = MakeSystemTime(2026, 3, 1, 10, 0, 0);
const SYSTEMTIME kStop = MakeSystemTime(2026, 3, 2, 11, 30, 0);

// Times as "yyyy-MM-dd HH:mm:ss" in UTC; notes made under the name "ana".
class NotesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }

    // The cache is dropped first so that settings loaded under an earlier test's configuration
    // directory are not carried over. The formats are set after that, or the reset would discard
    // them.
    void SetUp() override
    {
        ResetSystemSettingsCache();
        ASSERT_EQ(SetUseCustomDateFormat(true), 0u);
        ASSERT_EQ(SetCustomDateFormat(u"yyyy-MM-dd"), 0u);
        ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
        ASSERT_EQ(SetCustomTimeFormat(u"HH:mm:ss"), 0u);
        g_userName = u"ana";
        SetUserNoteNameSource(&TestUserName);
    }

    void TearDown() override
    {
        // Removes the callback so that no name source from this test stays installed. The fixture
        // members are destroyed only after TearDown, so the cache is reset while the temporary
        // configuration directory is still in force.
        SetUserNoteNameSource(nullptr);
        ResetSystemSettingsCache();
    }

    // Must be declared before m_config, which takes its path. Members are built in declaration
    // order and destroyed in reverse, so the directory exists for as long as the variable points
    // to it.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
    ScopedEnvironment m_zone{"TZ", "UTC"};
};

// --- standard notes --------------------------------------------------------------------------------

TEST_F(NotesTest, StandardNoteTexts)
{
    // The first four bytes are big-endian Unix seconds: 0x69A40E20 is 1772359200. The
    // post-correction tests use the same second as a decimal number.
    const Bytes time = {0x69, 0xA4, 0x0E, 0x20, 0x00, 0x00}; // 2026-03-01 10:00:00 UTC
    const struct
    {
        uint8_t type;
        Bytes payload;
        // The rows include damaged payloads. A clock note with only three bytes falls back to the
        // 1970 epoch, and a sensor note with no bytes gives an empty text instead of failing.
        // Sensor numbers are big-endian words, so 01 00 reads as 256. Command notes are told apart
        // by their word: F010 to F014 have texts, and F015 gets the unknown text.
        const char16_t* text;
    } cases[] = {
        {1, time, u"User Adjusted Time To: 2026-03-01 10:00:00"},
        {2, time, u"Fault Recovery Adjusted Time To (UTC): 2026-03-01 10:00:00"},
        {1, {1, 2, 3}, u"User Adjusted Time To: 1970-01-01 00:00:00"},
        {3, {}, u"Device Reset"},
        {4, {}, u"Device Taken Offline"},
        {5, {}, u"Device Put Online"},
        {6, {0x00, 0x03}, u"Sensor Disabled: 3"},
        {7, {0x01, 0x00}, u"Sensor Enabled: 256"},
        {6, {}, u""},
        {8, {0xF010 >> 8, 0x10}, u"Manual Start Command"},
        {8, {0xF0, 0x11}, u"Restart Command"},
        {8, {0xF0, 0x12}, u"Suspend Command"},
        {8, {0xF0, 0x13}, u"Resume Command"},
        {8, {0xF0, 0x14}, u"Manual Stop Command"},
        {8, {0xF0, 0x15}, u"Unknown Data Log Command SubType"},
        {9, {}, u"Log auto-started due to lost clock"},
    };
    for (const auto& c : cases) {
        // The type is cast to int because a uint8_t would be printed as a character. Several rows
        // share a type, so a failure is pinned down by the expected text as well as by this label.
        EXPECT_EQ(TextOf(StdRecord(c.type, c.payload)), c.text) << int(c.type);
    }
}

TEST_F(NotesTest, ClockNotesSayWhenTimesAreUtc)
{
    // With this setting on, clock notes carry a suffix naming UTC and ignore the local zone, which
    // is why the same text is expected again after the zone changes.
    ASSERT_EQ(SetUseUTC(true), 0u);
    EXPECT_EQ(TextOf(StdRecord(1, {0x69, 0xA4, 0x0E, 0x20, 0x00, 0x00})),
              u"User Adjusted Time To: 2026-03-01 10:00:00 (Time (UTC))");
    // POSIX zone strings count westward, so "CET-1" is one hour ahead of UTC. Once the UTC setting
    // is off, the same bytes show 11:00:00 and the suffix is gone.
    ScopedEnvironment zone("TZ", "CET-1");
    EXPECT_EQ(TextOf(StdRecord(1, {0x69, 0xA4, 0x0E, 0x20, 0x00, 0x00})),
              u"User Adjusted Time To: 2026-03-01 10:00:00 (Time (UTC))");
    ASSERT_EQ(SetUseUTC(false), 0u);
    EXPECT_EQ(TextOf(StdRecord(1, {0x69, 0xA4, 0x0E, 0x20, 0x00, 0x00})),
              u"User Adjusted Time To: 2026-03-01 11:00:00");
}

TEST_F(NotesTest, BaseNoteAndInvalidTypes)
{
    CTWStdNote note;
    EXPECT_EQ(S(note.GetText()), u"User Note");
    // A fresh note has no type, and the formatter reports that as an error text, although GetText
    // on the same object already answers "User Note".
    EXPECT_EQ(S(FormatStdNoteText(note)), u"Error- Invalid note type"); // type not set
    // The base class accepts a user record of subtype 7 when asked directly, while the factory
    // refuses that subtype; the two entry points have different rules.
    ASSERT_EQ(note.FromRecord(UserRecord(7, 0, Payload())), kResultOk);
    EXPECT_EQ(S(FormatStdNoteText(note)), u"User Note");
}

TEST_F(NotesTest, FactoryMakesTheKindsClass)
{
    std::unique_ptr<CTWStdNote> note;
    ASSERT_EQ(CreateLogNote(StdRecord(3, {}), note), kResultOk);
    // Compares the exact type. A dynamic_cast to the base would succeed for every derived note as
    // well and prove nothing.
    EXPECT_EQ(typeid(*note), typeid(CTWStdNote));

    ASSERT_EQ(CreateLogNote(UserRecord(17, 0, Payload().U16(1).U16(2).Name(u"")), note), kResultOk);
    EXPECT_NE(dynamic_cast<CTWUserNote_PowerStatus*>(note.get()), nullptr);

    // These subtypes have no class in the factory. On the first pass the pointer still holds the
    // power note made above, so the null check shows that a refusal also clears the caller's old
    // note.
    for (uint8_t subtype : {6, 7, 8, 13}) {
        EXPECT_EQ(CreateLogNote(UserRecord(subtype, 0, Payload().U32(1)), note), kResultInvalidNoteType);
        EXPECT_EQ(note, nullptr);
    }
    EXPECT_EQ(CreateLogNote(CTWLogNotesRecord(), note), kResultInvalidNoteType);

    // A conductivity note with a 10-byte payload cannot be decoded.
    EXPECT_EQ(CreateLogNote(UserRecord(3, 0, Payload().U32(1).F32(1).U16(0)), note), kFailure);
    EXPECT_EQ(note, nullptr);
}

TEST_F(NotesTest, KindsRefuseOtherTypesAndSubtypes)
{
    CTWUserNote_PowerStatus power;
    // The note type is checked before the subtype: a standard record gives the type error, and a
    // user record of the wrong kind gives the subtype error.
    EXPECT_EQ(power.FromRecord(StdRecord(3, {})), kResultInvalidNoteType);
    // Subtype 5 has the same layout as a power note, two words and a name, so only the subtype
    // check can refuse it.
    EXPECT_EQ(power.FromRecord(UserRecord(5, 0, Payload().U16(1).U16(2).Name(u""))),
              kResultInvalidUserNoteSubtype);
    CTWUserNote_Calibrate_SetNewLevelRef level;
    // The payload is 4 + 28 = 32 bytes, exactly the size of a level reference with an empty name.
    // Its length is therefore acceptable, and the refusal comes from subtype 19 where 15 is
    // expected.
    EXPECT_EQ(level.FromRecord(UserRecord(19, 0, Payload().U32(1).Units(std::u16string(14, u'x')))),
              kResultInvalidUserNoteSubtype);
}

TEST_F(NotesTest, UserNotePayloadForTheInstrument)
{
    CTWUserNote_Text note;
    ASSERT_EQ(note.Create(CWideString(u"Hi")), kResultOk);
    CByteBuffer out;
    // The instrument gets the user part of the record without the eight-byte header: 00 02, then
    // subtype 0 and version 0, then the text as big-endian units.
    ASSERT_EQ(BuildUserNotePayload(out, note), kResultOk);
    EXPECT_EQ(Bytes(out.GetData(), out.GetData() + out.GetLength()),
              (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69}));

    CTWStdNote standard;
    standard.FromRecord(StdRecord(3, {}));
    EXPECT_EQ(BuildUserNotePayload(out, standard), kFailure);
    // The buffer still held the eight bytes of the previous call, so this shows that a refused
    // note empties it and leaves nothing stale to send.
    EXPECT_TRUE(out.IsEmpty());

    // A 244-byte free text from a file would overflow the instrument's record.
    Bytes record = {252, 0x6A, 0, 0, 0, 0, 0, 0};
    // Fills everything after the eight-byte header with 0x41, so the bytes that hold 00 02 in the
    // other user records hold text here. Such a record is still read as free text, with all 252 -
    // 8 = 244 bytes as payload.
    record.resize(252, 0x41);
    CTWLogNotesRecord bare;
    ASSERT_EQ(bare.Parse(record.data(), 252), kResultOk);
    CTWUserNote_Text long_;
    ASSERT_EQ(long_.FromRecord(bare), kResultOk);
    // The note decodes, and the limit is enforced only when the payload is built. Free text made
    // by Create stops at 242 bytes, two fewer than here.
    EXPECT_EQ(BuildUserNotePayload(out, long_), kResultInvalidNoteFormat);
}

// --- every kind decoded from its bytes and rendered ---------------------------------------------

TEST_F(NotesTest, EveryKindRendersItsText)
{
    // One of three stop times that mean "no stop" and leave the stop part out of the text; the
    // others are the 1970 epoch and the last time a device can express. The start time is still
    // shown.
    const SYSTEMTIME noStop2020 = MakeSystemTime(2020, 1, 1);
    const struct
    {
        const char* what;
        // Field order differs between similar kinds: a download stores battery before memory,
        // while the status note of subtype 5 stores memory first. Versions matter too. The cache
        // time-out reads a name only in version 1, so version 2 decodes but drops it. Restore
        // notes carry their kind after the name in version 1, and version 0 is taken as kind 1,
        // the level reference.
        CTWLogNotesRecord record;
        // Numbers are converted on the way to text: 12500 shows as 12.5V, and unit ids 38, 35 and
        // 17 show as feet, metres and PSI. In a post correction a set data-point flag selects the
        // data point; otherwise a set start-of-test flag wins, and with neither the pressure head
        // is shown. Mode 3, plain depth, leaves out the reference lines even with the data-point
        // flag set.
        const char16_t* text;
    } cases[] = {
        {"text", UserRecord(0, 0, Payload().Units(u"Pump on")), u"User Note: \"Pump on\""},
        {"download", UserRecord(1, 0, Payload().U16(40).U16(25).Time(kStart).Time(kStop).Name(u"ana")),
         u"Log Download - Used Battery: 40% Used Memory: 25%   User Name: ana Interval -  Start Time: "
         u"2026-03-01 "
         u"10:00:00 Stop Time: 2026-03-02 11:30:00"},
        {"download, 2020 stop",
         UserRecord(1, 0, Payload().U16(40).U16(25).Time(kStart).Time(noStop2020).Name(u"")),
         u"Log Download - Used Battery: 40% Used Memory: 25% Interval -  Start Time: 2026-03-01 10:00:00"},
        {"download, no times",
         UserRecord(1, 0, Payload().U16(1).U16(2).Time(kNoteEpochTime).Time(kNoteEpochTime).Name(u"ana")),
         u"Log Download - Used Battery: 1% Used Memory: 2%   User Name: ana"},
        {"download, no stop at the last device time",
         UserRecord(1, 0,
                    Payload().U16(1).U16(2).Time(kStart).Time(CDeviceTime::Last().ToSystemTime()).Name(u"")),
         u"Log Download - Used Battery: 1% Used Memory: 2% Interval -  Start Time: 2026-03-01 10:00:00"},
        {"TDS factor", UserRecord(2, 1, Payload().U32(123456).F32(0.65f).Name(u"ana")),
         u"Sensor SN: 123456  TDS Factor: 0.65 User Name: ana"},
        {"TDS factor, version 0 without name", UserRecord(2, 0, Payload().U32(123456).F32(0.65f)),
         u"Sensor SN: 123456  TDS Factor: 0.65"},
        {"TDS factor, version 0 with name", UserRecord(2, 0, Payload().U32(123456).F32(0.65f).Name(u"bo")),
         u"Sensor SN: 123456  TDS Factor: 0.65 User Name: bo"},
        {"conductivity",
         UserRecord(3, 0, Payload().U32(5).F32(1.02f).F32(0.5f).F32(25).F32(0.0191f).Name(u"ana")),
         u"Sensor SN: 5  Actual conductivity calibration.\nCell Constant: 1.02  Cell Offset: 0.5\nReference "
         u"Temperature: 25  Temperature Coefficient: 0.0191   User Name: ana"},
        {"curve",
         UserRecord(4, 0,
                    Payload()
                        .U32(9)
                        .F32(25)
                        .F32(0.0191f)
                        .F32(1.9178f)
                        .F32(-0.0621f)
                        .F32(0)
                        .F32(0)
                        .F32(0)
                        .F32(0)
                        .F32(0)
                        .F32(0.5f)
                        .Name(u"ana")),
         u"Sensor SN: 9  Reference Temperature: 25  Temperature Coefficient: 0.0191  Curve Coefficient: "
         u"1.9178 "
         u"-0.0621 0 0 0 0 0 0.5   User Name: ana"},
        {"memory and battery", UserRecord(5, 0, Payload().U16(25).U16(40).Name(u"ana")),
         u"Used Battery: 40% Used Memory: 25%   User Name: ana"},
        {"cache time-out", UserRecord(9, 1, Payload().U32(77).U16(30).Name(u"ana")),
         u"Sensor SN: 77  Cache Timeout: 30   User Name: ana"},
        {"cache time-out, version 0", UserRecord(9, 0, Payload().U32(77).U16(30)),
         u"Sensor SN: 77  Cache Timeout: 30"},
        {"cache time-out, version 2", UserRecord(9, 2, Payload().U32(77).U16(30).Name(u"ana")),
         u"Sensor SN: 77  Cache Timeout: 30"},
        {"gravity factor", UserRecord(10, 0, Payload().U32(77).F32(1.5f).Name(u"ana")),
         u"Sensor SN: 77  Dynamic Specific Gravity Factor: 1.5   User Name: ana"},
        {"gravity", UserRecord(11, 0, Payload().U32(77).F32(1.025f).Name(u"ana")),
         u"Sensor SN: 77  Specific Gravity: 1.025   User Name: ana"},
        {"zero pressure", UserRecord(12, 0, Payload().U32(77).F32(0.125f).U16(17).Name(u"ana")),
         u"Sensor SN: 77  Pressure sensor calibration. Pressure reading set to zero. [Pressure Offset: "
         u"0.125(PSI)]   "
         u"User Name: ana"},
        {"restore pressure", UserRecord(14, 1, Payload().U32(77).Name(u"ana").U16(0)),
         u"Sensor SN: 77   Pressure sensor reset to factory calibration (offset = 0.0).  User Name: ana"},
        {"restore level", UserRecord(14, 1, Payload().U32(77).Name(u"ana").U16(1)),
         u"Sensor SN: 77   Level reference reset to factory calibration (0.0).  User Name: ana"},
        {"restore conductivity", UserRecord(14, 1, Payload().U32(77).Name(u"ana").U16(2)),
         u"Sensor SN: 77   Conductivity sensor reset to factory calibration (K=1.0).  User Name: ana"},
        {"restore head", UserRecord(14, 1, Payload().U32(77).Name(u"ana").U16(3)),
         u"Sensor SN: 77   Head reference reset to factory calibration (0.0).  User Name: ana"},
        {"restore, version 0", UserRecord(14, 0, Payload().U32(77).Name(u"ana")),
         u"Sensor SN: 77   Level reference reset to factory calibration (0.0).  User Name: ana"},
        {"restore, no name", UserRecord(14, 0, Payload().U32(77).Name(u"")), u"Sensor SN: 77"},
        {"level reference",
         UserRecord(15, 0,
                    Payload()
                        .U32(77)
                        .F32(10.5f)
                        .F32(3.25f)
                        .U16(38)
                        .F32(1.5f)
                        .F32(0.25f)
                        .U16(17)
                        .F32(12.5f)
                        .U16(1)
                        .Name(u"ana")),
         u"Sensor SN: 77 Level calibration.\nSet new reference: 10.5\nDepth: 3.25(ft)\nLevel Reference Head "
         u"Pressure: 1.5(PSI)\nPressure Offset: 0.25(PSI)\nTemperature: 12.5(C)\nUser Name: ana"},
        {"factory cal expired", UserRecord(16, 0, Payload().U32(77).Time(MakeSystemTime(2026, 5, 1))),
         u"Sensor SN: 77  Factory calibration has expired.: 2026-05-01 00:00:00"},
        {"power", UserRecord(17, 0, Payload().U16(12500).U16(3600).Name(u"ana")),
         u"External Voltage: 12.5V Internal Voltage: 3.6V   User Name: ana"},
        {"time sync", UserRecord(18, 0, Payload().Time(kStart).Name(u"ana")),
         u"User Adjusted Time To: 2026-03-01 10:00:00   User Name: ana"},
        {"head reference",
         UserRecord(19, 0,
                    Payload()
                        .U32(77)
                        .F32(10.5f)
                        .F32(3.25f)
                        .U16(38)
                        .F32(1.5f)
                        .F32(0.25f)
                        .U16(17)
                        .F32(12.5f)
                        .U16(1)
                        .Name(u"ana")),
         u"Sensor SN: 77 Head calibration\nHead reference: 10.5\nDepth: 3.25(ft)\nHead reference pressure: "
         u"1.5(PSI)\nPressure Offset: 0.25(PSI)\nTemperature: 12.5(C)   User Name: ana"},
        {"all notes", UserRecord(20, 0, Payload()), u""},
        {"post correction, data point",
         UserRecord(21, 0,
                    Payload()
                        .U16(0)
                        .U32(1)
                        .F64(1772359200.5)
                        .U16(4)
                        .U32(0)
                        .F32(1.0f)
                        .U32(0)
                        .F32(2.5f)
                        .U16(17)
                        .F32(10.5f)
                        .U16(38)
                        .Name(u"ana")),
         u"Post correction\n   Level Measurement Mode: Level Depth To Water\n   Specific gravity: 1\n   "
         u"Level "
         u"Reference Mode: Using data point at 2026-03-01 10:00:00\n   Level reference: 10.5 feet\n   User "
         u"Name: ana"},
        {"post correction, pressure head",
         UserRecord(21, 0,
                    Payload()
                        .U16(0)
                        .U32(0)
                        .F64(0)
                        .U16(5)
                        .U32(1)
                        .F32(1.0f)
                        .U32(0)
                        .F32(2.5f)
                        .U16(17)
                        .F32(10.5f)
                        .U16(35)
                        .Name(u"")),
         u"Post correction\n   Level Measurement Mode: Level Surface Elevation\n   Specific gravity: Dynamic "
         u"density "
         u"used\n   Level Reference Mode: 2.5 PSI pressure head\n   Level reference: 10.5 meters\n"},
        {"post correction, start of test",
         UserRecord(21, 0,
                    Payload()
                        .U16(0)
                        .U32(0)
                        .F64(0)
                        .U16(4)
                        .U32(0)
                        .F32(1.02f)
                        .U32(1)
                        .F32(2.5f)
                        .U16(17)
                        .F32(1)
                        .U16(38)
                        .Name(u"")),
         u"Post correction\n   Level Measurement Mode: Level Depth To Water\n   Specific gravity: 1.02\n   "
         u"Level "
         u"Reference Mode: Start of test\n   Level reference: 1 feet\n"},
        {"post correction, depth mode",
         UserRecord(21, 0,
                    Payload()
                        .U16(0)
                        .U32(1)
                        .F64(0)
                        .U16(3)
                        .U32(0)
                        .F32(1.0f)
                        .U32(0)
                        .F32(2.5f)
                        .U16(17)
                        .F32(1)
                        .U16(38)
                        .Name(u"ana")),
         u"Post correction\n   Level Measurement Mode: Depth\n   Specific gravity: 1\n   User Name: ana"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextOf(c.record), c.text) << c.what;
    }
}

TEST_F(NotesTest, StartTimeWithAnotherDayOfWeekIsShown)
{
    SYSTEMTIME start = kNoteEpochTime;
    // The epoch was a Thursday, day 4, so this changes only the weekday. The start then no longer
    // equals kNoteEpochTime and is printed even though its date and time are the same; the
    // unchanged stop stays hidden.
    start.wDayOfWeek = 0;
    EXPECT_EQ(TextOf(UserRecord(1, 0, Payload().U16(1).U16(2).Time(start).Time(kNoteEpochTime).Name(u""))),
              u"Log Download - Used Battery: 1% Used Memory: 2% Interval -  Start Time: 1970-01-01 00:00:00");
}

// --- decoder checks -----------------------------------------------------------------------------

TEST_F(NotesTest, DecoderLengthChecks)
{
    const struct
    {
        const char* what;
        CTWLogNotesRecord record;
        // Most short rows hold all their numbers but lack the two-byte name count: the curve needs
        // 4 + 10 * 4 + 2 = 46 bytes and gets 44. The expired-calibration note has no name and must
        // be exactly 20 bytes, so both 18 and 22 fail. A count that points past the end gives
        // kBufferOverrun instead: 40 characters need 80 bytes and only 4 follow.
        uint32_t result;
    } cases[] = {
        {"download of 38 bytes without name",
         UserRecord(1, 0, Payload().U16(1).U16(2).Time(kStart).Time(kStop).U16(0)), kResultOk},
        {"download of 36 bytes", UserRecord(1, 0, Payload().U16(1).U16(2).Time(kStart).Time(kStop)),
         kFailure},
        {"TDS factor version 0 of 8 bytes", UserRecord(2, 0, Payload().U32(1).F32(1)), kResultOk},
        {"TDS factor version 1 of 8 bytes", UserRecord(2, 1, Payload().U32(1).F32(1)), kFailure},
        {"curve of 44 bytes",
         UserRecord(4, 0, Payload().U32(1).F32(1).F32(1).Units(std::u16string(16, u'x'))), kFailure},
        {"cache time-out version 0 of 8 bytes", UserRecord(9, 0, Payload().U32(77).U16(30).Name(u"")),
         kFailure},
        {"cache time-out version 1 of 6 bytes", UserRecord(9, 1, Payload().U32(77).U16(30)), kFailure},
        {"restore kind 5", UserRecord(14, 1, Payload().U32(77).Name(u"").U16(5)), kFailure},
        {"restore kind 4", UserRecord(14, 1, Payload().U32(77).Name(u"").U16(4)), kFailure},
        {"factory cal expired of 22 bytes", UserRecord(16, 0, Payload().U32(77).Time(kStart).U16(0)),
         kFailure},
        {"factory cal expired of 18 bytes",
         UserRecord(16, 0, Payload().U32(77).Units(std::u16string(7, u'x'))), kFailure},
        {"power of 4 bytes", UserRecord(17, 0, Payload().U16(1).U16(2)), kFailure},
        {"level reference of 30 bytes", UserRecord(15, 0, Payload().U32(1).Units(std::u16string(13, u'x'))),
         kFailure},
        {"post correction of 32 bytes", UserRecord(21, 0, Payload().U32(1).Units(std::u16string(14, u'x'))),
         kFailure},
        {"name count beyond the payload", UserRecord(5, 0, Payload().U16(1).U16(2).U16(40).Units(u"ab")),
         kBufferOverrun},
    };
    for (const auto& c : cases) {
        // A new pointer for each row, so no note from an earlier row can affect the next one.
        std::unique_ptr<CTWStdNote> note;
        EXPECT_EQ(CreateLogNote(c.record, note), c.result) << c.what;
    }

    // The odd-length free text: build the record by hand, the builder above keeps words whole.
    Bytes odd = {17, 0x6A, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0, 0, 0x00, 0x41, 0x00, 0x42, 0x00};
    CTWLogNotesRecord record;
    ASSERT_EQ(record.Parse(odd.data(), static_cast<uint32_t>(odd.size())), kResultOk);
    CTWUserNote_Text text;
    EXPECT_EQ(text.FromRecord(record), kFailure);
}

TEST_F(NotesTest, DecodingKeepsTheFieldsReadBeforeAFailure)
{
    // The name's count runs past the payload: the numbers before it stay.
    CTWUserNote_Calibrate_Conductivity note;
    // Fields are stored as they are read, so a failed decode does not roll back. A caller must go
    // by the result code, because the numbers look valid while the name is missing.
    EXPECT_EQ(
        note.FromRecord(UserRecord(3, 0, Payload().U32(5).F32(1.02f).F32(0.5f).F32(25).F32(0.0191f).U16(9))),
        kBufferOverrun);
    EXPECT_EQ(note.GetFields().serialNumber, 5u);
    // Exact float comparison is right here, since the four bytes are copied bit for bit and no
    // arithmetic is done on them.
    EXPECT_EQ(note.GetFields().cellConstant, 1.02f);
    EXPECT_EQ(note.GetFields().cellOffset, 0.5f);
    EXPECT_EQ(note.GetFields().referenceTemperature, 25.0f);
    EXPECT_EQ(note.GetFields().temperatureCoefficient, 0.0191f);
    EXPECT_TRUE(note.GetFields().userName.IsEmpty());
}

TEST_F(NotesTest, VersionedKindsDecode)
{
    CTWUserNote_SensorMeasCacheTO cache;
    ASSERT_EQ(cache.FromRecord(UserRecord(9, 0, Payload().U32(77).U16(30))), kResultOk);
    EXPECT_TRUE(cache.GetFields().userName.IsEmpty());
    EXPECT_EQ(cache.GetFields().cacheTimeout, 30);

    CTWUserNote_RestoreFactoryCal_Sensor restore;
    // The valid kinds are 0 to 3, so 4 marks a note whose kind has not been set; the decoder and
    // Create both refuse it as a value.
    EXPECT_EQ(restore.GetFields().restoreKind, 4u);
    ASSERT_EQ(restore.FromRecord(UserRecord(14, 0, Payload().U32(77).Name(u""))), kResultOk);
    // A version 0 record does not store the kind, so decoding has to replace the unset 4 with 1.
    EXPECT_EQ(restore.GetFields().restoreKind, 1u);
    // With an empty name the text stops after the serial number, even though the kind is known.
    EXPECT_EQ(S(restore.GetText()), u"Sensor SN: 77");
    restore.Clear();
    EXPECT_EQ(restore.GetFields().restoreKind, 4u);
}

// --- every kind created, written, parsed back ---------------------------------------------------

// Builds the note's record, parses it back and makes the note object again.
std::unique_ptr<CTWStdNote> RoundTrip(const CTWStdNote& note)
{
    CByteBuffer bytes;
    EXPECT_EQ(note.Record().Build(bytes), kResultOk);
    CTWLogNotesRecord parsed;
    EXPECT_EQ(parsed.Parse(bytes), kResultOk);
    // Compares payload lengths before the note is rebuilt, so bytes lost in writing or parsing
    // show up even if the decoder would accept the shorter record.
    EXPECT_EQ(parsed.GetPayload().GetLength(), note.Record().GetPayload().GetLength());
    std::unique_ptr<CTWStdNote> back;
    EXPECT_EQ(CreateLogNote(parsed, back), kResultOk);
    return back;
}

// Casts to the expected kind and returns a reference into the object that the pointer owns. On a
// temporary from RoundTrip it is valid only to the end of the full expression; to keep it longer,
// store the pointer in a variable first.
template <typename Note> const Note& As(const std::unique_ptr<CTWStdNote>& note)
{
    // Gives a failed cast something valid to refer to, so the test reports the mismatch and
    // continues instead of dereferencing null.
    static const Note empty;
    const Note* typed = dynamic_cast<const Note*>(note.get());
    EXPECT_NE(typed, nullptr);
    return typed ? *typed : empty;
}

TEST_F(NotesTest, CreatedNotesRoundTrip)
{
    CTWUserNote_Text text;
    ASSERT_EQ(text.Create(CWideString(u"Pump on")), kResultOk);
    EXPECT_EQ(As<CTWUserNote_Text>(RoundTrip(text)).GetNoteText(), u"Pump on");

    CTWUserNote_Download download;
    ASSERT_EQ(download.Create(40, 25, kStart, kStop), kResultOk);
    EXPECT_EQ(S(RoundTrip(download)->GetText()), S(download.GetText()));
    EXPECT_EQ(As<CTWUserNote_Download>(RoundTrip(download)).GetFields().stop, kStop);

    CTWUserNote_Calibrate_TDSFactor tds;
    ASSERT_EQ(tds.Create(123456, 0.65f), kResultOk);
    // Create writes version 1 for this kind, the version in which a name is required; version 0
    // also accepts a payload that ends after the factor.
    EXPECT_EQ(tds.Record().GetVersion(), 1);
    EXPECT_EQ(S(RoundTrip(tds)->GetText()), u"Sensor SN: 123456  TDS Factor: 0.65 User Name: ana");

    CTWUserNote_Calibrate_Conductivity conductivity;
    ASSERT_EQ(conductivity.Create(5, 1.02f, 0.5f, 25, 0.0191f), kResultOk);
    EXPECT_EQ(S(RoundTrip(conductivity)->GetText()), S(conductivity.GetText()));

    CTWUserNote_SpecCondCurve curve;
    // Create takes no coefficients, and the note still holds eight zeros, because the record has a
    // fixed place for each of the eight.
    ASSERT_EQ(curve.Create(9, 25, 0.0191f), kResultOk);
    EXPECT_EQ(
        S(RoundTrip(curve)->GetText()),
        u"Sensor SN: 9  Reference Temperature: 25  Temperature Coefficient: 0.0191  Curve Coefficient: 0 0 0 "
        u"0 0 0 0 0   User Name: ana");

    CTWUserNote_MemoryBatteryStatus memory;
    ASSERT_EQ(memory.Create(25, 40), kResultOk);
    EXPECT_EQ(S(RoundTrip(memory)->GetText()), u"Used Battery: 40% Used Memory: 25%   User Name: ana");

    CTWUserNote_SensorMeasCacheTO cache;
    ASSERT_EQ(cache.Create(77, 30), kResultOk);
    EXPECT_EQ(cache.Record().GetVersion(), 1);
    EXPECT_EQ(S(RoundTrip(cache)->GetText()), u"Sensor SN: 77  Cache Timeout: 30   User Name: ana");

    CTWUserNote_NewSpecificGravFactor factor;
    ASSERT_EQ(factor.Create(77, 1.5f), kResultOk);
    EXPECT_EQ(S(RoundTrip(factor)->GetText()),
              u"Sensor SN: 77  Dynamic Specific Gravity Factor: 1.5   User Name: ana");

    CTWUserNote_NewSpecificGravity gravity;
    ASSERT_EQ(gravity.Create(77, 1.025f), kResultOk);
    EXPECT_EQ(As<CTWUserNote_NewSpecificGravity>(RoundTrip(gravity)).GetFields().value, 1.025f);

    CTWUserNote_Calibration_ZeroPressureSensor zero;
    // Unit 19 is shown as kPa, while the decoded rows use 17 for PSI, so the unit must really come
    // from the record.
    ASSERT_EQ(zero.Create(77, 0.125f, 19), kResultOk);
    EXPECT_EQ(S(RoundTrip(zero)->GetText()),
              u"Sensor SN: 77  Pressure sensor calibration. Pressure reading set to zero. [Pressure Offset: "
              u"0.125(kPa)]   User Name: ana");

    CTWUserNote_RestoreFactoryCal_Sensor restore;
    ASSERT_EQ(restore.Create(77, 3), kResultOk);
    EXPECT_EQ(restore.Record().GetVersion(), 1);
    EXPECT_EQ(As<CTWUserNote_RestoreFactoryCal_Sensor>(RoundTrip(restore)).GetFields().restoreKind, 3u);
    EXPECT_EQ(restore.Create(77, 4), kInvalidArgument);

    CTWUserNote_Calibrate_SetNewLevelRef level;
    // The three unit ids come last in the call, for level, pressure and temperature. In the
    // payload each id instead follows the values it applies to.
    ASSERT_EQ(level.Create(77, 10.5f, 3.25f, 1.5f, 0.25f, 12.5f, 38, 17, 1), kResultOk);
    EXPECT_EQ(
        S(RoundTrip(level)->GetText()),
        u"Sensor SN: 77 Level calibration.\nSet new reference: 10.5\nDepth: 3.25(ft)\nLevel Reference Head "
        u"Pressure: 1.5(PSI)\nPressure Offset: 0.25(PSI)\nTemperature: 12.5(C)\nUser Name: ana");

    CTWUserNote_Calibrate_SetNewHeadRef head;
    ASSERT_EQ(head.Create(77, 10.5f, 3.25f, 1.5f, 0.25f, 12.5f, 38, 17, 1), kResultOk);
    // Takes the same arguments as the level reference; the subtype is what tells the two kinds
    // apart when the record is read back.
    EXPECT_EQ(head.Record().GetUserNoteSubtype(), 19u);
    EXPECT_EQ(S(RoundTrip(head)->GetText()), S(head.GetText()));

    CTWUserNote_SensorFactoryCalExpired expired;
    ASSERT_EQ(expired.Create(77, MakeSystemTime(2026, 5, 1)), kResultOk);
    // Four bytes of serial number and sixteen of time. No user name is written, although one is
    // set, and the decoder accepts only this length.
    EXPECT_EQ(expired.Record().GetPayload().GetLength(), 20u);
    EXPECT_EQ(S(RoundTrip(expired)->GetText()),
              u"Sensor SN: 77  Factory calibration has expired.: 2026-05-01 00:00:00");

    CTWUserNote_PowerStatus power;
    ASSERT_EQ(power.Create(12500, 3600), kResultOk);
    EXPECT_EQ(S(RoundTrip(power)->GetText()),
              u"External Voltage: 12.5V Internal Voltage: 3.6V   User Name: ana");

    CTWUserNote_ManualTimeSync sync;
    ASSERT_EQ(sync.CreateEx(CDeviceTime(kStart)), kResultOk);
    EXPECT_EQ(As<CTWUserNote_ManualTimeSync>(RoundTrip(sync)).GetFields().timeSet, kStart);
    EXPECT_EQ(S(RoundTrip(sync)->GetText()), u"User Adjusted Time To: 2026-03-01 10:00:00   User Name: ana");

    CTWUserNote_AllLogNotes all;
    ASSERT_EQ(all.Create(), kResultOk);
    EXPECT_EQ(S(RoundTrip(all)->GetText()), u"");

    CTWUserNote_PostLevelCorrection post;
    // The second argument is a non-zero part below one second, so the equality check further down
    // would fail if the round trip kept whole seconds only.
    const CDeviceTime point(1772359200, 0x8000);
    ASSERT_EQ(post.Create(1, point, 4, 0, 1.0f, 0, 2.5f, 17, 10.5f, 38), kResultOk);
    // Held in a variable because the reference taken from it is used over several statements.
    const std::unique_ptr<CTWStdNote> parsed = RoundTrip(post);
    const auto& back = As<CTWUserNote_PostLevelCorrection>(parsed);
    EXPECT_EQ(back.GetFields().dataPointTime, point);
    EXPECT_EQ(back.GetFields().levelUnitId, 38);
    EXPECT_EQ(S(back.GetText()), S(post.GetText()));
}

TEST_F(NotesTest, CreatedNotesCarryTheRealClock)
{
    // The clock is read on both sides of Create, so the stamp must lie between the two readings.
    // Equality is allowed because the values are whole seconds and all three usually fall in the
    // same one.
    const int64_t before = SystemTimeToUnixTime(GetSystemTimeNow());
    CTWUserNote_PowerStatus power;
    ASSERT_EQ(power.Create(1, 2), kResultOk);
    const int64_t after = SystemTimeToUnixTime(GetSystemTimeNow());
    const int64_t stamp = power.Record().GetTimeStamp().GetSeconds();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_GT(stamp, SystemTimeToUnixTime(MakeSystemTime(2020, 1, 1)));
    EXPECT_EQ(power.Record().GetNoteType(), 0u);
    EXPECT_EQ(power.Record().GetUserNoteSubtype(), 17u);
}

TEST_F(NotesTest, FreeTextIsCutToOneRecord)
{
    CTWUserNote_Text note;
    // A string that was never set and one that is set but empty are refused alike, so a note
    // without text cannot be created.
    EXPECT_EQ(note.Create(CWideString()), kNullArgument);
    EXPECT_EQ(note.Create(CWideString(u"")), kNullArgument);

    // One character too many: 122 would need 12 + 244 = 256 bytes, more than the length byte can
    // express. The text is cut to 121 characters, 242 bytes, and Create still reports success.
    ASSERT_EQ(note.Create(CWideString(std::u16string(122, u'a'))), kResultOk);
    EXPECT_EQ(note.GetNoteText().GetLength(), 121);
    EXPECT_EQ(note.Record().GetPayload().GetLength(), 242u);

    ASSERT_EQ(note.Create(CWideString(std::u16string(121, u'b'))), kResultOk);
    CByteBuffer record;
    ASSERT_EQ(note.Record().Build(record), kResultOk);
    // The longest text that is kept whole: 12 + 121 * 2 = 254.
    EXPECT_EQ(record.GetLength(), 254u);
}

TEST_F(NotesTest, CurveCoefficientsArePaddedOrCut)
{
    CTWUserNote_SpecCondCurve note;
    EXPECT_EQ(note.GetFields().coefficients.GetCount(), 8u);
    CDynArray<float> ten;
    for (int i = 1; i <= 10; ++i) {
        ten.Add(static_cast<float>(i));
    }
    ASSERT_EQ(note.CreateEx(1, 25, 0.0191f, ten), kResultOk);
    ASSERT_EQ(note.GetFields().coefficients.GetCount(), 8u);
    // The first eight of the ten values are kept, so the last one left is 8 and not 10.
    EXPECT_EQ(note.GetFields().coefficients[7], 8.0f);

    CDynArray<float> three;
    three.Add(1.5f);
    three.Add(2.5f);
    three.Add(3.5f);
    // The note is reused after holding 1 to 8. Positions 3 to 7 must now be zero, which shows that
    // the missing values are filled in and not left over from the earlier call.
    ASSERT_EQ(note.CreateEx(1, 25, 0.0191f, three), kResultOk);
    const std::unique_ptr<CTWStdNote> parsed = RoundTrip(note);
    const auto& back = As<CTWUserNote_SpecCondCurve>(parsed);
    ASSERT_EQ(back.GetFields().coefficients.GetCount(), 8u);
    EXPECT_EQ(back.GetFields().coefficients[2], 3.5f);
    EXPECT_EQ(back.GetFields().coefficients[3], 0.0f);
    EXPECT_EQ(back.GetFields().coefficients[7], 0.0f);

    note.Clear();
    // Clear leaves no coefficients at all, unlike a new note, which starts with eight. Code that
    // indexes the array after Clear has to check the count first.
    EXPECT_EQ(note.GetFields().coefficients.GetCount(), 0u);
}

TEST_F(NotesTest, UserNamesAreBoundedByTheRecord)
{
    g_userName = CWideString(std::u16string(60, u'n'));
    CTWUserNote_PostLevelCorrection post;
    ASSERT_EQ(post.Create(0, CDeviceTime(), 4, 0, 1.0f, 0, 0, 17, 0, 38), kResultOk);
    const CByteBuffer& payload = post.Record().GetPayload();
    // The numbers of a post correction take 40 bytes, the name count 2, and the name 50 * 2 = 100.
    // The name of 60 characters is cut to 50 although the record has room for more, so this kind
    // has its own limit.
    EXPECT_EQ(payload.GetLength(), 40u + 2u + 100u);
    // The two bytes after the numbers are the big-endian count, which must give the cut length of
    // 50 and not the original 60.
    EXPECT_EQ(payload.GetData()[40], 0);
    EXPECT_EQ(payload.GetData()[41], 50);
    // The note's own fields hold the cut name too, so the object and its record agree.
    EXPECT_EQ(post.GetFields().userName.GetLength(), 50);

    // Any other kind keeps as much of a very long name as one record holds.
    g_userName = CWideString(std::u16string(200, u'n'));
    CTWUserNote_Calibrate_Conductivity note;
    ASSERT_EQ(note.Create(1, 1, 0, 25, 0.0191f), kResultOk);
    EXPECT_LE(note.Record().GetPayload().GetLength(), 242u);
    EXPECT_EQ(note.GetFields().userName.GetLength(), 110); // (242 - 20 - 2) / 2
    CByteBuffer record;
    EXPECT_EQ(note.Record().Build(record), kResultOk);
    EXPECT_EQ(As<CTWUserNote_Calibrate_Conductivity>(RoundTrip(note)).GetFields().userName.GetLength(), 110);

    // The restore kind follows the name and still fits.
    CTWUserNote_RestoreFactoryCal_Sensor restore;
    ASSERT_EQ(restore.Create(1, 2), kResultOk);
    // The kind takes two bytes after the name, so the name has to leave room for it: 4 + 2 + 117 *
    // 2 + 2 = 242. Cutting the name without counting those two bytes would push the record over
    // its limit.
    EXPECT_EQ(restore.Record().GetPayload().GetLength(), 242u);
    EXPECT_EQ(As<CTWUserNote_RestoreFactoryCal_Sensor>(RoundTrip(restore)).GetFields().restoreKind, 2u);
}

} // namespace
