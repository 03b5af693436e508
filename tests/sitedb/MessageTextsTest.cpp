/*
 * Checks how message texts are found, formatted and shown, with a recording host in place of real
 * message boxes. The fixture installs the built-in tables, hands over the host and then selects
 * table 0; tests call a function and read what reached the host's box list. Texts can come from
 * the built-in rows, a translation or an override file in the host's folder. Host and selected
 * table are shared by the whole process, so each test puts them back.
 */
#include "sitedb/MessageTexts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/TextTableHost.h"
#include "texts/Texts.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

class MessageTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
        SelectMessageStringTable(0);
    }
    void TearDown() override
    {
        SetTextTableHost(nullptr);
        // The override file goes first and table 0 is selected again afterwards, so that a row
        // overridden in one test does not carry over into the next.
        std::filesystem::remove(dir.Path() / "VelmoraStringTable.txt");
        SelectMessageStringTable(0);
    }

    // Declared before the host, whose initialiser needs the folder's path.
    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

TEST_F(MessageTexts, BoxTextIsTheFormattedMessage)
{
    EXPECT_EQ(MessageBoxFormat(kMessageBoxIconError, 651, u"X"), kMessageBoxIdOk);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Unable to launch X");
}

// Row 651 is given one text argument, but the override asks for two more of other kinds. The text
// argument still fills %s, so the box starts with "X "; what stands for the rest is not fixed
// here.
TEST_F(MessageTexts, OverrideAskingForOtherArgumentsIsShownSafely)
{
    WriteUtf16File(dir.Path() / "VelmoraStringTable.txt", u"651\t%s %d %n\r\n");
    // Selecting the table again makes the newly written file take effect.
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    MessageBoxFormat(kMessageBoxIconError, 651, u"X");
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text.substr(0, 2), u"X ");
}

TEST_F(MessageTexts, TranslatedRowTakesTheEnglishRowsArguments)
{
    ASSERT_EQ(SelectMessageStringTable(12), 0u); // Danish: row 318 shows the bounds without the unit
    // Three arguments are passed as the English row expects, though the Danish text uses just the
    // first two.
    MessageBoxFormat(kMessageBoxIconWarning, 318, -3000.0, 30000.0, u"ft");
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Behage postere en v\u00E6rdi nemlig opstemthed imellem -3000.00 og 30000.00.");
}

// The fixed words take 17 characters, so the full text would be 5017 long; it is cut to 4095 and
// still shown.
TEST_F(MessageTexts, LongResultIsCut)
{
    std::u16string name(5000, u'n');
    MessageBoxFormat(kMessageBoxOk, 651, name.c_str());
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text.size(), 4095u);
}

TEST_F(MessageTexts, MissingIdShowsTheLoadFailureAndGivesEmpty)
{
    EXPECT_TRUE(LoadMessageText(99999).IsEmpty());
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Unable to load string from string table.");
}

// Codes without a text of their own, such as 0 and -1, fall back to the general message.
TEST_F(MessageTexts, DatabaseErrorBoxes)
{
    const struct
    {
        int code;
        const char16_t* text;
    } cases[] = {{0, u"An error has occured."},     {1001, u"Database file not found."},
                 {1007, u"File cannot be created."}, {1010, u"Duplicate site name."},
                 {-1, u"An error has occured."}};
    for (const auto& c : cases) {
        // The host collects boxes across calls, so the list is emptied for each case.
        host->boxes.clear();
        EXPECT_EQ(ShowDatabaseErrorMessage(c.code), 1);
        ASSERT_EQ(host->boxes.size(), 1u);
        EXPECT_EQ(host->boxes[0].text, c.text) << c.code;
    }
}

// Only the exact float values select choices 1 to 3. The next float above 1.024 already gives 4,
// as does NaN, which equals nothing.
TEST_F(MessageTexts, SpecificGravityChoicesMatchExactly)
{
    EXPECT_EQ(SpecificGravityToChoice(1.0f), 4);
    EXPECT_EQ(SpecificGravityToChoice(0.999f), 1);
    EXPECT_EQ(SpecificGravityToChoice(1.012f), 2);
    EXPECT_EQ(SpecificGravityToChoice(1.024f), 3);
    EXPECT_EQ(SpecificGravityToChoice(std::nextafter(1.024f, 2.0f)), 4);
    EXPECT_EQ(SpecificGravityToChoice(std::numeric_limits<float>::quiet_NaN()), 4);
    EXPECT_EQ(SpecificGravityChoiceText(2), u"This value is an average between fresh water and sea water.");
    EXPECT_TRUE(SpecificGravityChoiceText(5).IsEmpty());
}

// Modes without a text give an empty string silently, unlike LoadMessageText, which would show a
// box.
TEST_F(MessageTexts, LevelModeTexts)
{
    EXPECT_TRUE(LevelReferencePromptText(3).IsEmpty());
    EXPECT_TRUE(LevelReferencePromptText(6).IsEmpty());
    EXPECT_EQ(LevelReferencePromptText(5), u"Set Level Reference for Elevation:");
    EXPECT_EQ(LevelReferencePromptText(8), LevelReferencePromptText(5));
    EXPECT_EQ(LevelModeDescriptionText(6), u"Use to measure the depth of the sensor below the water surface.");
    EXPECT_TRUE(LevelModeDescriptionText(9).IsEmpty());
    EXPECT_TRUE(host->boxes.empty());
}

// Ids outside the catalogues give a readable placeholder rather than an empty text.
TEST_F(MessageTexts, CatalogueNamesFallBackToUnknown)
{
    EXPECT_EQ(UnitIdToText(38), u"ft");
    EXPECT_EQ(UnitIdToText(999), u"Unknown");
    EXPECT_EQ(LogTypeIdToText(1), u"Linear");
    EXPECT_EQ(LogTypeIdToText(7), u"Unknown");
    EXPECT_EQ(SensorTypeIdToText(1, 999), u"Unknown");
}

} // namespace
