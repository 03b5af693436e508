// The device layer builds the measurement cache time-out note body itself (it sits below the note
// classes); it must be byte for byte what the note class gives the instrument, long user names too.

#include "device/SensorNotes.h"
#include "logfile/CTWStdNote.h"
#include "logfile/CTWUserNotes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CWideString ShortName()
{
    return CWideString(u"field tech");
}

// More than a note record has room for: the name is cut.
CWideString LongName()
{
    return CWideString(std::u16string(300, u'x'));
}

TEST(MeasCacheTimeoutNote, DeviceBodyEqualsTheNoteClassPayload)
{
    for (const auto source : {&ShortName, &LongName}) {
        TWSystem::SetUserNoteNameSource(source);
        TWSystem::CTWUserNote_SensorMeasCacheTO note;
        ASSERT_EQ(note.Create(100001, 2500), 0u);
        CByteBuffer expected;
        ASSERT_EQ(TWSystem::BuildUserNotePayload(expected, note), 0u);

        CByteBuffer body;
        ASSERT_TRUE(BuildMeasCacheTimeoutNoteBody(100001, 2500, source(), body));
        EXPECT_EQ(std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetLength()),
                  std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetLength()))
            << source().GetLength();
    }
    TWSystem::SetUserNoteNameSource(nullptr);
}

} // namespace
