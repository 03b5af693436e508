// Entry fields read as numbers: a text that is none gets its fixed prompt, its whole text selected,
// and the value stays as it was.
#include "controls/EntryPrompts.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedLanguage.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// The value starts at 7, so a 7 in a refused case means the read left it alone. A sink per case
// counts that case's prompts.
TEST(EntryPrompts, AWholeNumberOfZeroTo65535IsReadAndAnythingElseIsPromptedForUnchanged)
{
    struct Case
    {
        const char* text;
        bool read;
        uint16_t value;
    };
    // Blanks around the number are allowed. 65536 is the first value past 16 bits and must be
    // refused, not wrapped to 0.
    for (const Case& c : {Case{"0", true, 0}, Case{"65535", true, 65535}, Case{" 42 ", true, 42},
                          Case{"65536", false, 7}, Case{"-1", false, 7}, Case{"12a", false, 7},
                          Case{"", false, 7}, Case{"1.5", false, 7}}) {
        RecordingMessageSink boxes;
        QLineEdit edit(QString::fromUtf8(c.text));
        uint16_t value = 7;
        EXPECT_EQ(ReadUInt16Entry(&edit, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        const auto requests = boxes.Requests();
        // Stops here on a wrong count, since requests[0] below needs an entry.
        ASSERT_EQ(requests.size(), c.read ? 0u : 1u) << c.text;
        if (!c.read) {
            EXPECT_EQ(requests[0].text.ToUtf8(), "Please enter an integer between 0 and 65535.");
            EXPECT_EQ(requests[0].style & kMessageBoxIconMask, kMessageBoxIconWarning);
            // For the empty text both sides are empty, so this shows the selection just for texts
            // with characters.
            EXPECT_EQ(edit.selectedText(), edit.text());
        }
    }
}

// The whole text is the number in every language: a decimal in any sign, an unfinished exponent or a
// fraction written as one is no whole number, never the digits before it.
TEST(EntryPrompts, ATypedWholeNumberIsReadWholeAndNothingElseIs)
{
    struct Case
    {
        const char16_t* text;
        std::optional<uint64_t> value;
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // Written with the language's own sign, this is a valid decimal, 7.25, and still no whole
        // number.
        const QString withSign = QStringLiteral("7") + QChar(language.sign) + QStringLiteral("25");
        EXPECT_EQ(ReadTypedWholeNumber(withSign), std::nullopt);
        // An exponent is worked out: 150e2 is 15000, while 15e-1 is 1.5 and refused. 1e999 is
        // whole but too large, and is held at the top of 64 bits rather than refused. 1,000 is
        // refused whatever the language's sign, so the comma is not taken as grouping thousands.
        for (const Case& c :
             {Case{u"7", 7}, Case{u" 42 ", 42}, Case{u"150e2", 15000}, Case{u"1e999", UINT64_MAX},
              Case{u"7.25", std::nullopt}, Case{u"7,25", std::nullopt}, Case{u"1,000", std::nullopt},
              Case{u"5e", std::nullopt}, Case{u"15e-1", std::nullopt}, Case{u"-7", std::nullopt},
              Case{u"7x", std::nullopt}, Case{u"", std::nullopt}}) {
            EXPECT_EQ(ReadTypedWholeNumber(QString::fromUtf16(c.text)), c.value)
                << QString::fromUtf16(c.text).toStdString();
        }
    }
}

TEST(EntryPrompts, ADecimalNumberIsReadAndATextThatIsNoneIsPromptedFor)
{
    // One sink serves both reads, so the single request at the end also shows that the good text
    // caused no prompt.
    RecordingMessageSink boxes;
    QLineEdit edit(QStringLiteral("-2.5"));
    float value = 1.0f;
    EXPECT_TRUE(ReadFloatEntry(&edit, value));
    EXPECT_EQ(value, -2.5f);
    edit.setText(QStringLiteral("2,5x"));
    EXPECT_FALSE(ReadFloatEntry(&edit, value));
    // Still the number of the first read, not 2 from the readable start of the text.
    EXPECT_EQ(value, -2.5f);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text.ToUtf8(), "Please enter a number.");
    EXPECT_EQ(edit.selectedText(), QStringLiteral("2,5x"));
}

} // namespace

// 7 marks an untouched value here as well. 2147483647 is the largest signed 32-bit number; one
// more is refused instead of wrapping to a negative.
TEST(EntryPrompts, ASignedWholeNumberOf32BitsIsReadAndAnythingElseIsPromptedFor)
{
    struct Case
    {
        const char* text;
        bool read;
        int32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},          {" 57600 ", true, 57600}, {"-12", true, -12},  {"+3", true, 3},
        {"2147483647", true, 2147483647}, {"2147483648", false, 7}, {"", false, 7}, {"1.5", false, 7},
        {"12a", false, 7},
    };
    for (const Case& c : cases) {
        RecordingMessageSink boxes;
        QLineEdit edit(QString::fromUtf8(c.text));
        int32_t value = 7;
        EXPECT_EQ(ReadInt32Entry(&edit, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        const auto requests = boxes.Requests();
        ASSERT_EQ(requests.size(), c.read ? 0u : 1u) << c.text;
        if (!c.read) {
            EXPECT_EQ(requests[0].text.ToUtf8(), "Please enter an integer.");
            EXPECT_EQ(requests[0].style & kMessageBoxIconMask, kMessageBoxIconWarning);
        }
    }
}
