/*
 * Tests how a log note record is parsed from bytes, encoded again and handled as part of a block.
 * The helpers compose a record as a byte vector, pass it through Parse and compare getters and
 * Build output with those bytes. Build has two paths that the tests keep apart: a parsed,
 * unchanged record gives back its raw bytes, while one touched by a setter is encoded from its
 * fields under tighter limits. The last tests do the same for whole blocks with SplitNotesBlock
 * and JoinNotesBlock.
 */
#include "logfile/CTWLogNotesRecord.h"

#include "foundation/ResultCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

using namespace TWSystem;

namespace {

using Bytes = std::vector<uint8_t>;

// A record: length byte, seconds 0x6A0B0C0D, fraction 0x8000, note type, body.
Bytes Record(uint8_t noteType, const Bytes& body, int lengthAdjust = 0)
{
    // Byte 0 is a placeholder until the total size is known.
    Bytes r = {0, 0x6A, 0x0B, 0x0C, 0x0D, 0x80, 0x00, noteType};
    std::ranges::copy(body, std::back_inserter(r));
    // The length byte counts the whole record, itself included, so an empty body gives 8. A
    // nonzero lengthAdjust makes it disagree with the real size: -1 on an empty body gives 7.
    r[0] = static_cast<uint8_t>(static_cast<int>(r.size()) + lengthAdjust);
    return r;
}

// Yields first, first + 1 and so on, wrapping past 255. With the default start a payload begins 1,
// 2, which cannot be mistaken for the 0x00 0x02 sub-header marker.
Bytes Filled(size_t n, uint8_t first = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(first + i);
    }
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) {
        std::ranges::copy(p, std::back_inserter(all));
    }
    return all;
}

Bytes Of(const CByteBuffer& buffer)
{
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

CByteBuffer Buffer(const Bytes& bytes)
{
    return CByteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint32_t Parse(CTWLogNotesRecord& record, const Bytes& bytes)
{
    return record.Parse(Buffer(bytes));
}

// Checks the result code and returns whatever Build left in a fresh buffer, so an empty return on
// failure shows that no partial record was written. EXPECT is needed because ASSERT cannot be used
// in a function that returns a value.
Bytes Build(const CTWLogNotesRecord& record, uint32_t expected = kResultOk)
{
    CByteBuffer out;
    EXPECT_EQ(record.Build(out), expected);
    return Of(out);
}

// A copy that has lost its raw bytes, so Build must encode the fields.
CTWLogNotesRecord Fields(const CTWLogNotesRecord& record)
{
    CTWLogNotesRecord copy = record;
    // Setting the version to its own value changes no field, but going through a setter is enough
    // to discard the raw bytes.
    copy.SetVersion(record.GetVersion());
    return copy;
}

TEST(CTWLogNotesRecordTest, DefaultRecordIsUnset)
{
    CTWLogNotesRecord r;
    // 255 stands for "not set" in the type and in both subtypes.
    EXPECT_EQ(r.GetNoteType(), 255u);
    EXPECT_EQ(r.GetUserNoteSubtype(), 255u);
    EXPECT_EQ(r.GetLogCommandSubtype(), 255u);
    EXPECT_EQ(r.GetVersion(), 0);
    EXPECT_TRUE(r.GetTimeStamp().IsZero());
    EXPECT_TRUE(r.GetPayload().IsEmpty());
    EXPECT_TRUE(r.GetRawBytes().IsEmpty());
}

TEST(CTWLogNotesRecordTest, UserNoteWithSubHeader)
{
    // The body is the marker 0x00 0x02, subtype 17, version 3, then four payload bytes. The
    // marker, subtype and version are not part of the payload.
    const Bytes bytes = Record(0, {0x00, 0x02, 17, 3, 0x30, 0xD4, 0x0E, 0x10});
    CTWLogNotesRecord r;
    ASSERT_EQ(Parse(r, bytes), kResultOk);
    EXPECT_EQ(r.GetNoteType(), 0u);
    EXPECT_EQ(r.GetUserNoteSubtype(), 17u);
    EXPECT_EQ(r.GetVersion(), 3);
    EXPECT_EQ(r.GetLogCommandSubtype(), 255u);
    EXPECT_EQ(r.GetTimeStamp(), CDeviceTime(0x6A0B0C0D, 0x8000));
    EXPECT_EQ(Of(r.GetPayload()), (Bytes{0x30, 0xD4, 0x0E, 0x10}));
    EXPECT_EQ(Of(r.GetRawBytes()), bytes);
    EXPECT_EQ(Build(r), bytes);
    EXPECT_EQ(Build(Fields(r)), bytes);
}

TEST(CTWLogNotesRecordTest, TypeZeroWithoutMarkerIsFreeText)
{
    // The first two body bytes are 0x00 0x48 rather than the marker 0x00 0x02, so the whole body
    // is payload and subtype and version read as 0.
    const Bytes bytes = Record(0, {0x00, 0x48, 0x00, 0x69});
    CTWLogNotesRecord r;
    ASSERT_EQ(Parse(r, bytes), kResultOk);
    EXPECT_EQ(r.GetUserNoteSubtype(), 0u);
    EXPECT_EQ(r.GetVersion(), 0);
    EXPECT_EQ(Of(r.GetPayload()), (Bytes{0x00, 0x48, 0x00, 0x69}));
    // Unchanged, it is written back as it came; re-encoded, it gets the sub-header.
    EXPECT_EQ(Build(r), bytes);
    // The four sub-header bytes raise the length byte from 12 to 16.
    EXPECT_EQ(Build(Fields(r)), Record(0, {0x00, 0x02, 0x00, 0x00, 0x00, 0x48, 0x00, 0x69}));
}

TEST(CTWLogNotesRecordTest, LogCommandSubtypes)
{
    const struct
    {
        uint16_t word;
        uint32_t subtype;
    } cases[] = {{0xF010, 17}, {0xF012, 19}, {0xF014, 21}, {0xF015, 255}, {0xF00F, 255}, {0x0000, 255}};
    for (const auto& c : cases) {
        const Bytes bytes =
            Record(8, {static_cast<uint8_t>(c.word >> 8), static_cast<uint8_t>(c.word), 0xAB});
        CTWLogNotesRecord r;
        ASSERT_EQ(Parse(r, bytes), kResultOk) << c.word;
        EXPECT_EQ(r.GetLogCommandSubtype(), c.subtype) << c.word;
        // The command word stays at the front of the payload, which is why re-encoding restores it
        // even when the subtype is 255.
        EXPECT_EQ(Of(r.GetPayload()),
                  (Bytes{static_cast<uint8_t>(c.word >> 8), static_cast<uint8_t>(c.word), 0xAB}));
        EXPECT_EQ(Build(Fields(r)), bytes);
    }
}

TEST(CTWLogNotesRecordTest, StandardTypesRoundTrip)
{
    for (uint8_t type : {1, 2, 6, 7}) {
        // These types carry their body purely as payload, with no sub-header, so encoding the
        // fields gives the same bytes.
        const Bytes bytes = Record(type, {0x6A, 0x00, 0x00, 0x01, 0x00, 0x00});
        CTWLogNotesRecord r;
        ASSERT_EQ(Parse(r, bytes), kResultOk) << int(type);
        EXPECT_EQ(r.GetUserNoteSubtype(), 255u);
        EXPECT_EQ(Build(Fields(r)), bytes) << int(type);
    }
    for (uint8_t type : {3, 4, 5, 9}) {
        const Bytes bare = Record(type, {});
        CTWLogNotesRecord r;
        ASSERT_EQ(Parse(r, bare), kResultOk);
        EXPECT_EQ(Build(Fields(r)), bare);

        // Bytes after the header are kept as payload, and kept on save, but never encoded.
        const Bytes extra = Record(type, {1, 2, 3});
        ASSERT_EQ(Parse(r, extra), kResultOk);
        EXPECT_EQ(Of(r.GetPayload()), (Bytes{1, 2, 3}));
        EXPECT_EQ(Build(r), extra);
        EXPECT_EQ(Build(Fields(r)), bare);
    }
}

TEST(CTWLogNotesRecordTest, MalformedRecords)
{
    const struct
    {
        const char* what;
        Bytes bytes;
        // A bad length, type or subtype gives kResultInvalidNoteFormat; a body that ends before a
        // field it must contain gives kBufferOverrun.
        uint32_t result;
    } cases[] = {
        {"fewer than 8 bytes", {7, 0, 0, 0, 0, 0, 0}, kResultInvalidNoteFormat},
        {"length byte 7", Record(3, {}, -1), kResultInvalidNoteFormat},
        {"length beyond the input", Record(1, {1, 2}, +1), kResultInvalidNoteFormat},
        {"note type 10", Record(10, {}), kResultInvalidNoteFormat},
        {"user-note subtype 22", Record(0, {0x00, 0x02, 22, 0}), kResultInvalidNoteFormat},
        {"log command without its word", Record(8, {0xF0}), kBufferOverrun},
        {"user note without its marker", Record(0, {0x00}), kBufferOverrun},
        {"sub-header without subtype", Record(0, {0x00, 0x02}), kBufferOverrun},
        {"sub-header without version", Record(0, {0x00, 0x02, 1}), kBufferOverrun},
    };
    for (const auto& c : cases) {
        CTWLogNotesRecord r;
        EXPECT_EQ(Parse(r, c.bytes), c.result) << c.what;
        // A failed parse must leave neither payload nor raw bytes, or a later Build could write
        // back a record that was refused.
        EXPECT_TRUE(r.GetPayload().IsEmpty()) << c.what;
        EXPECT_TRUE(r.GetRawBytes().IsEmpty()) << c.what;
    }

    // Fields are filled in reading order, so a failure keeps what was read before it: the time
    // stamp survives a bad type, and type 0 survives a bad subtype.
    CTWLogNotesRecord r;
    EXPECT_EQ(Parse(r, Record(10, {})), kResultInvalidNoteFormat);
    EXPECT_EQ(r.GetNoteType(), 255u);
    EXPECT_EQ(r.GetTimeStamp(), CDeviceTime(0x6A0B0C0D, 0x8000)); // read before the failure
    EXPECT_EQ(Parse(r, Record(0, {0x00, 0x02, 22, 0})), kResultInvalidNoteFormat);
    EXPECT_EQ(r.GetNoteType(), 0u);
    EXPECT_EQ(r.GetUserNoteSubtype(), 255u);
    EXPECT_EQ(r.Parse(nullptr, 10), kResultInvalidNoteFormat);
}

TEST(CTWLogNotesRecordTest, OnlyTheRecordsOwnBytesAreKept)
{
    const Bytes record = Record(8, {0xF0, 0x10});
    CTWLogNotesRecord r;
    // The input is 13 bytes but the length byte says 10, so the three 0xEE bytes belong to
    // whatever follows.
    ASSERT_EQ(Parse(r, Concat({record, {0xEE, 0xEE, 0xEE}})), kResultOk);
    EXPECT_EQ(Of(r.GetRawBytes()), record);
    EXPECT_EQ(Of(r.GetPayload()), (Bytes{0xF0, 0x10}));
    EXPECT_EQ(Build(r), record);
}

TEST(CTWLogNotesRecordTest, BuildLimitsOfFreeText)
{
    CTWLogNotesRecord r;
    r.SetNoteType(0);
    r.SetUserNoteSubtype(0);

    // With the 8-byte header and 4-byte sub-header, 242 payload bytes make 254, which still fits
    // the encoded form.
    r.SetPayload(Buffer(Filled(242)));
    Bytes built = Build(r);
    ASSERT_EQ(built.size(), 254u);
    EXPECT_EQ(built[0], 254);
    EXPECT_EQ(Bytes(built.begin() + 8, built.begin() + 12), (Bytes{0x00, 0x02, 0x00, 0x00}));

    // With the sub-header this would be 256 bytes, so free text falls back to the bare form
    // without it: 8 + 244 = 252.
    r.SetPayload(Buffer(Filled(244)));
    built = Build(r);
    ASSERT_EQ(built.size(), 252u);
    EXPECT_EQ(built[0], 252);
    EXPECT_EQ(Bytes(built.begin() + 8, built.end()), Filled(244));

    r.SetPayload(Buffer(Filled(246)));
    EXPECT_EQ(Build(r).size(), 254u);

    // Even the bare form is now 8 + 248 = 256, more than a length byte can hold.
    r.SetPayload(Buffer(Filled(248)));
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty());

    // Other kinds have no bare form.
    r.SetUserNoteSubtype(5);
    // 12 + 243 = 255 would fit in the length byte, yet an encoded user note with a sub-header is
    // refused at that size.
    r.SetPayload(Buffer(Filled(243)));
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty());
}

TEST(CTWLogNotesRecordTest, BuildRefusesRecordsNoReaderTakesBack)
{
    CTWLogNotesRecord r;
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty()); // type unset
    r.SetNoteType(0);
    r.SetUserNoteSubtype(22);
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty());
    r.SetNoteType(1);
    r.SetPayload(Buffer(Filled(248)));
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty()); // 256 bytes do not fit the length byte
    // 8 + 247 = 255 is accepted here, so a type without a sub-header may use the full range of the
    // length byte.
    r.SetPayload(Buffer(Filled(247)));
    EXPECT_EQ(Build(r).size(), 255u);
}

TEST(CTWLogNotesRecordTest, LongestUserNoteFromAFileIsWrittenBackUnchanged)
{
    // Length 255 with sub-header: a 243-byte payload that a fresh build could not hold.
    const Bytes bytes = Record(0, Concat({{0x00, 0x02, 3, 0}, Filled(243)}));
    ASSERT_EQ(bytes.size(), 255u);
    CTWLogNotesRecord r;
    ASSERT_EQ(Parse(r, bytes), kResultOk);
    EXPECT_EQ(r.GetPayload().GetLength(), 243u);
    EXPECT_EQ(Build(r), bytes);

    CTWLogNotesRecord copy;
    // Assignment must carry the raw bytes along, since encoding this record from its fields would
    // fail.
    copy = r;
    EXPECT_EQ(Build(copy), bytes);

    // Once changed, it must be encoded, and then it does not fit.
    r.SetVersion(1);
    EXPECT_TRUE(Build(r, kResultInvalidNoteFormat).empty());
}

TEST(CTWLogNotesRecordTest, CopiesAreDeep)
{
    CTWLogNotesRecord a;
    ASSERT_EQ(Parse(a, Record(1, {1, 2, 3, 4, 5, 6})), kResultOk);
    CTWLogNotesRecord b(a);
    // Changing and then clearing the source must leave the copy's payload, raw bytes and type
    // alone.
    a.SetPayload(Buffer({9}));
    EXPECT_EQ(Of(b.GetPayload()), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b.GetRawBytes().GetLength(), 14u);
    a.Clear();
    EXPECT_EQ(a.GetNoteType(), 255u);
    EXPECT_EQ(b.GetNoteType(), 1u);
}

TEST(CTWLogNotesRecordTest, NotesBlockWalkedRecordByRecord)
{
    const Bytes first = Record(3, {});
    const Bytes second = Record(0, {0x00, 0x02, 17, 0, 0x30, 0xD4, 0x0E, 0x10, 0x00, 0x00});
    const Bytes third = Record(8, {0xF0, 0x13});
    // The walk can still step over this record, because its length byte matches the 7 bytes it
    // occupies even though that is too short for a header.
    const Bytes skipped = {7, 0x6A, 0x0B, 0x0C, 0x0D, 0x80, 0x00}; // length byte 7
    const Bytes bad = Record(12, {});                              // note type 12

    CDynArray<CTWLogNotesRecord> notes;
    // The return value counts the records passed over, here the 7-byte one and the one of type 12.
    // The good records around them are still collected, and the 16 zero bytes at the end are not
    // counted.
    EXPECT_EQ(SplitNotesBlock(Buffer(Concat({first, skipped, second, bad, third, Bytes(16, 0)})), notes), 2u);
    ASSERT_EQ(notes.GetCount(), 3u);
    EXPECT_EQ(notes[0].GetNoteType(), 3u);
    EXPECT_EQ(notes[1].GetUserNoteSubtype(), 17u);
    // Word 0xF013 is three past 0xF010, so the subtype is 17 + 3 = 20.
    EXPECT_EQ(notes[2].GetLogCommandSubtype(), 20u);

    // Saving gives back the good records exactly.
    CByteBuffer joined;
    ASSERT_EQ(JoinNotesBlock(notes, joined), kResultOk);
    EXPECT_EQ(Of(joined), Concat({first, second, third}));
}

TEST(CTWLogNotesRecordTest, NotesBlockEndings)
{
    const Bytes one = Record(5, {});
    CDynArray<CTWLogNotesRecord> notes;
    SplitNotesBlock(Buffer(Concat({one, Bytes(20, 0)})), notes);
    EXPECT_EQ(notes.GetCount(), 1u);

    // A block that ends inside its second record yields the first.
    notes.RemoveAll();
    const Bytes two = Record(1, {1, 2, 3, 4, 5, 6});
    // The second record announces 14 bytes but 12 are present.
    SplitNotesBlock(Buffer(Concat({one, Bytes(two.begin(), two.end() - 2)})), notes);
    EXPECT_EQ(notes.GetCount(), 1u);

    notes.RemoveAll();
    SplitNotesBlock(CByteBuffer(), notes);
    EXPECT_EQ(notes.GetCount(), 0u);

    // Zero bytes end the walk even when records follow.
    SplitNotesBlock(Buffer(Concat({one, {0}, one})), notes);
    EXPECT_EQ(notes.GetCount(), 1u);
}

TEST(CTWLogNotesRecordTest, JoinFailsWholeOnANoteThatCannotBeBuilt)
{
    CDynArray<CTWLogNotesRecord> notes;
    CTWLogNotesRecord good;
    ASSERT_EQ(Parse(good, Record(3, {})), kResultOk);
    CTWLogNotesRecord tooLong;
    tooLong.SetNoteType(0);
    tooLong.SetUserNoteSubtype(4);
    // 12 + 243 = 255 is one more than an encoded user note may take, so this note fails after the
    // good one before it.
    tooLong.SetPayload(Buffer(Filled(243)));
    notes.Add(good);
    notes.Add(tooLong);

    // Starting with old content shows that a failed join empties the output, leaving neither the
    // previous bytes nor the first note.
    CByteBuffer block(reinterpret_cast<const uint8_t*>("old"), 3);
    EXPECT_EQ(JoinNotesBlock(notes, block), kResultInvalidNoteFormat);
    EXPECT_TRUE(block.IsEmpty());
}

} // namespace
