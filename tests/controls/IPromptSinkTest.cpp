/*
 * Checks what prompts do when no prompt sink has been set: message boxes pass on to the message
 * sink, here a recording one with prepared answers, and the colour prompt answers as if cancelled.
 */
#include "controls/IPromptSink.h"
#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

TEST(PromptSinkTest, WithoutAPromptSinkBoxesGoToTheBoxSeamBelow)
{
    RecordingMessageSink boxes(kMessageBoxIdOk);
    // Two answers for three boxes: the third falls back to the kMessageBoxIdOk given to the
    // constructor.
    boxes.QueueAnswers({kMessageBoxIdNo, kMessageBoxIdYes});
    IPromptSink& prompts = GetPromptSink();
    EXPECT_EQ(prompts.ShowBox(nullptr, "Delete?", kMessageBoxYesNo | kMessageBoxIconQuestion),
              kMessageBoxIdNo);
    EXPECT_EQ(prompts.ShowBox(nullptr, "Really?", kMessageBoxYesNo, "Logging"), kMessageBoxIdYes);
    EXPECT_EQ(prompts.ShowBox(nullptr, "Done", kMessageBoxOk), kMessageBoxIdOk);
    const auto requests = boxes.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].text, u"Delete?");
    EXPECT_EQ(requests[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    // An omitted caption arrives as null, not as a default title.
    EXPECT_TRUE(requests[0].caption.IsNull());
    EXPECT_EQ(requests[1].caption, u"Logging");
}

TEST(PromptSinkTest, WithoutAPromptSinkTheColourPromptAnswersCancelAndKeepsTheColour)
{
    QColor color(10, 20, 30);
    EXPECT_FALSE(GetPromptSink().ShowColorDialog(nullptr, color));
    EXPECT_EQ(color, QColor(10, 20, 30));
}

} // namespace
