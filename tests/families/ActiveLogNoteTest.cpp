// A note object into the instrument's active log: only user notes go out, and only to a log that is
// active.

#include "FamilyFixture.h"

#include "device/DeviceResultCodes.h"
#include "foundation/ResultCodes.h"
#include "logfile/ActiveLogNote.h"
#include "logfile/CTWUserNotes.h"

#include <gtest/gtest.h>

namespace {

using namespace TWSystem;

class ActiveLogNote : public FamilyTest
{
};

TEST_F(ActiveLogNote, AUserNoteReachesTheRunningLog)
{
    velsim::InstrumentDescription desc = Logger(1);
    // The running log is added to the description before Install, because the simulated instrument
    // is built from it.
    AddRunningLog(desc);
    Install(desc);
    auto device = Connect();
    ASSERT_TRUE(device);
    CTWUserNote_Text note;
    ASSERT_EQ(note.Create(CWideString(u"Pump switched off")), 0u);

    ASSERT_EQ(WriteUserNoteToActiveLog(*device, note), 0u);

    const auto notes = UserNotes();
    ASSERT_EQ(notes.size(), 1u);
    // The cast checks the kind of note that came back: another note class gives null and stops the
    // test before the text is read.
    const auto* text = dynamic_cast<const CTWUserNote_Text*>(notes[0].get());
    ASSERT_TRUE(text);
    EXPECT_EQ(std::u16string(text->GetNoteText().GetBuffer()), u"Pump switched off");
}

TEST_F(ActiveLogNote, NothingGoesOutForAStandardNoteOrWithoutAnActiveLog)
{
    Install(Logger(1));
    auto device = Connect();
    ASSERT_TRUE(device);
    CTWStdNote standard;
    EXPECT_EQ(WriteUserNoteToActiveLog(*device, standard), kFailure);
    // The standard note is refused before the device is asked anything, so not even a search for
    // an active log goes out.
    EXPECT_EQ(line->RequestCount(), 0u);

    CTWUserNote_Text note;
    ASSERT_EQ(note.Create(CWideString(u"no log runs")), 0u);
    EXPECT_EQ(WriteUserNoteToActiveLog(*device, note), kDevNoActiveLog);
    // Narrower than the count above: other requests may go out while looking for an active log,
    // but none with function 102.
    EXPECT_TRUE(RequestsOf(102).empty());
}

} // namespace
