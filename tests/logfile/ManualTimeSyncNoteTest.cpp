// The device layer builds the manual time-sync note body itself (it sits below the note classes); it
// must be byte for byte what the note class gives the instrument.

#include "device/DeviceNotes.h"
#include "foundation/Paths.h"
#include "logfile/CTWStdNote.h"
#include "logfile/CTWUserNotes.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualTimeSyncNote, DeviceBodyEqualsTheNoteClassPayload)
{
    const CDeviceTime timeSet(1900000000, 0x4000);
    TWSystem::CTWUserNote_ManualTimeSync note;
    ASSERT_EQ(note.CreateEx(timeSet), 0u);
    CByteBuffer expected;
    ASSERT_EQ(TWSystem::BuildUserNotePayload(expected, note), 0u);

    CByteBuffer body;
    ASSERT_TRUE(BuildManualTimeSyncNoteBody(timeSet, note.GetFields().userName, body));
    ASSERT_EQ(body.GetLength(), expected.GetLength());
    EXPECT_EQ(std::vector<uint8_t>(body.GetData(), body.GetData() + body.GetLength()),
              std::vector<uint8_t>(expected.GetData(), expected.GetData() + expected.GetLength()));
}

} // namespace
