/*
 * Checks what the message box helpers pass to the installed sink and what they return. A
 * RecordingMessageSink installs itself for its lifetime, keeps the requests and supplies the
 * answer, so no window is needed. Without it, the default button decides the result.
 */
#include "foundation/MessageBoxes.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

TEST(MessageBoxes, ErrorBoxes)
{
    RecordingMessageSink sink;
    EXPECT_EQ(ShowErrorBox(u"Cannot open port.", nullptr, u"Calibration"), kMessageBoxIdOk);
    ShowErrorBox(nullptr);
    // The owner is passed on as a bare address, so a local int is enough to recognise it.
    int owner = 0;
    ShowErrorCodeMessageBox(u"Write failed.", 0x81010006, &owner);

    const auto requests = sink.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].text, u"Cannot open port.");
    EXPECT_EQ(requests[0].caption, u"Calibration");
    EXPECT_EQ(requests[0].style, kMessageBoxOk | kMessageBoxIconError);
    EXPECT_EQ(requests[1].text, u"Error");
    EXPECT_TRUE(requests[1].caption.IsNull());
    // The code is written as eight hex digits without a prefix, followed by its text from the
    // error table.
    EXPECT_EQ(requests[2].text,
              u"Write failed.\nError Code: 81010006\nModbus Exception - Slave device busy.");
    EXPECT_EQ(requests[2].owner, &owner);
}

TEST(MessageBoxes, InfoBox)
{
    RecordingMessageSink sink;
    ShowInfoMessageBox(u"Done.");
    ShowInfoMessageBox(nullptr);
    const auto requests = sink.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].style, kMessageBoxOk | kMessageBoxIconInformation);
    EXPECT_TRUE(requests[0].caption.IsNull());
    EXPECT_EQ(requests[1].text, u"Warning");
}

TEST(MessageBoxes, QuestionBoxTakesOnlySmallExtraStyles)
{
    RecordingMessageSink sink(kMessageBoxIdNo);
    EXPECT_EQ(ShowQuestionBox(u"Save the report?", nullptr, 256, u"Report"), kMessageBoxIdNo);
    sink.SetAnswer(kMessageBoxIdYes);
    // The extra style 4096 is dropped while 256 above is kept, and a null question still shows a
    // placeholder text.
    EXPECT_EQ(ShowQuestionBox(nullptr, nullptr, 4096), kMessageBoxIdYes);
    const auto requests = sink.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion | 256u);
    EXPECT_EQ(requests[0].caption, u"Report");
    EXPECT_EQ(requests[1].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    EXPECT_EQ(requests[1].text, u"???");
}

TEST(MessageBoxes, WithoutASinkTheDefaultButtonAnswers)
{
    EXPECT_EQ(DefaultMessageBoxAnswer(kMessageBoxOk | kMessageBoxIconError), kMessageBoxIdOk);
    EXPECT_EQ(DefaultMessageBoxAnswer(kMessageBoxYesNo), kMessageBoxIdYes);
    EXPECT_EQ(DefaultMessageBoxAnswer(kMessageBoxYesNo | kMessageBoxDefaultButton2), kMessageBoxIdNo);
    {
        RecordingMessageSink installed;
        EXPECT_EQ(&GetMessageSink(), &installed);
    }
    EXPECT_EQ(ShowQuestionBox(u"Continue?", nullptr, kMessageBoxDefaultButton2), kMessageBoxIdNo);
    EXPECT_EQ(ShowErrorBox(u"Shown on standard error."), kMessageBoxIdOk);
}
