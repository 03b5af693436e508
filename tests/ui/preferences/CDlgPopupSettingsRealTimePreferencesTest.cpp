/*
 * Checks the Home view settings dialog: the ordered list of parameters with their ticks, the poll
 * rate and the cache size. The list comes from one text of id and flag pairs, is reordered by the
 * Up and Down buttons, and goes back to the same text on OK in the order shown. OK validates the
 * poll rate first and the cache size second, and stops at the first fault with a box and the focus
 * on that field. A successful OK tells the Home panel once, while a refusal or Cancel leaves the
 * store and the panels as they were.
 */
#include "preferences/PreferenceDialogTestSupport.h"

#include "controls/CListCtrlEx.h"
#include "controls/CUpDownControl.h"
#include "sitedb/MessageTexts.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

using HomeViewDlg = CDlgPopupSettingsRealTimePreferences;

// Looks up the dialog's controls and reads the list back in row order, for the number tests and
// the move tests alike.
class SettingsHomeViewTest : public PreferenceDialogTest
{
protected:
    CListCtrlEx* List(HomeViewDlg& dialog) { return FindControl<CListCtrlEx>(&dialog, HomeViewDlg::kParameterList); }
    QLineEdit* Edit(HomeViewDlg& dialog, int id) { return FindControl<QLineEdit>(&dialog, id); }
    QPushButton* Button(HomeViewDlg& dialog, int id) { return FindControl<QPushButton>(&dialog, id); }
    // The rows as (parameter id, ticked).
    std::vector<std::pair<intptr_t, bool>> Rows(HomeViewDlg& dialog)
    {
        std::vector<std::pair<intptr_t, bool>> rows;
        CListCtrlEx* list = List(dialog);
        for (int row = 0; row < list->GetItemCount(); ++row) {
            rows.emplace_back(list->GetItemData(row), list->GetCheck(row));
            // The shown name is compared with the row's own id during the read, so a move that
            // separates the text from the id fails here.
            EXPECT_EQ(list->GetItemText(row, 0),
                      ToQString(ParameterIdToText(static_cast<uint16_t>(list->GetItemData(row)))));
        }
        return rows;
    }
    using Rows_t = std::vector<std::pair<intptr_t, bool>>;
};

TEST_F(SettingsHomeViewTest, TheHiddenParametersAreNeitherListedNorWritten)
{
    // The text is a run of id and flag pairs: 2 unticked, 5000 ticked, 1 ticked. Parameter 5000
    // gets no row, and OK then writes the text without its pair.
    StoreText(kHomeViewKey, u"DisplayParameters", u"2,0,5000,1,1,1,");
    HomeViewDlg dialog(Settings());
    EXPECT_EQ(Rows(dialog), (Rows_t{{2, false}, {1, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 0);
    EXPECT_EQ(dialog.focusWidget(), List(dialog));
    // The first row is selected on opening and cannot go higher, while a second row below it
    // leaves Down usable.
    EXPECT_FALSE(Button(dialog, HomeViewDlg::kUpButton)->isEnabled());
    EXPECT_TRUE(Button(dialog, HomeViewDlg::kDownButton)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Text(kHomeViewKey, u"DisplayParameters"), QStringLiteral("2,0,1,1,"));
}

TEST_F(SettingsHomeViewTest, NothingStoredShowsFiveSecondsAndAThousandRecords)
{
    HomeViewDlg dialog(Settings());
    EXPECT_EQ(Edit(dialog, HomeViewDlg::kPollRateEdit)->text(), QStringLiteral("5"));
    EXPECT_EQ(Edit(dialog, HomeViewDlg::kCacheSizeEdit)->text(), QStringLiteral("1000"));
    EXPECT_EQ(List(dialog)->GetItemCount(), 0);
    // An empty list has no row to move, so both buttons are off.
    EXPECT_FALSE(Button(dialog, HomeViewDlg::kUpButton)->isEnabled());
    EXPECT_FALSE(Button(dialog, HomeViewDlg::kDownButton)->isEnabled());
}

TEST_F(SettingsHomeViewTest, TheSpinnersStepTheEditsWithoutThousandsSeparators)
{
    HomeViewDlg dialog(Settings());
    FindControl<CUpDownControl>(&dialog, HomeViewDlg::kCacheSizeSpinner)->Step(1);
    // The text must stay plain digits. With a separator, as in 1,001, it would no longer match
    // what the dialog writes for a typed number.
    EXPECT_EQ(Edit(dialog, HomeViewDlg::kCacheSizeEdit)->text(), QStringLiteral("1001"));
    Edit(dialog, HomeViewDlg::kPollRateEdit)->setText(QStringLiteral("30"));
    // The poll rate is already at its upper limit of 30, so the step has no effect.
    FindControl<CUpDownControl>(&dialog, HomeViewDlg::kPollRateSpinner)->Step(1);
    EXPECT_EQ(Edit(dialog, HomeViewDlg::kPollRateEdit)->text(), QStringLiteral("30"));
}

// One pair of typed texts and the answer expected to it. For an accepted pair the box is null, and
// the style and the focused id are not looked at.
struct NumberCase
{
    const char* name;
    const char* poll;
    const char* cache;
    const char* box; // null: accepted
    uint32_t style;
    int focused;
};

class SettingsHomeViewNumberTest : public SettingsHomeViewTest, public testing::WithParamInterface<NumberCase>
{
};

TEST_P(SettingsHomeViewNumberTest, ChecksThePollRateThenTheCacheSize)
{
    const NumberCase& number = GetParam();
    HomeViewDlg dialog(Settings());
    dialog.show();
    Edit(dialog, HomeViewDlg::kPollRateEdit)->setText(QString::fromUtf8(number.poll));
    Edit(dialog, HomeViewDlg::kCacheSizeEdit)->setText(QString::fromUtf8(number.cache));
    const QByteArray before = SettingsFile();
    dialog.OnOK();
    // An accepted row ends the test inside this branch; everything after it concerns a refusal.
    if (!number.box) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // These rows hold plain digits, which toUInt can read. An exponent form would give 0 here,
        // so accepted exponents have a test of their own.
        EXPECT_EQ(Dword(kHomeViewKey, u"DefaultPollUpdateRate"), QString::fromUtf8(number.poll).toUInt());
        EXPECT_EQ(Dword(kHomeViewKey, u"CacheSize"), QString::fromUtf8(number.cache).toUInt());
        EXPECT_EQ(view.homePanel.Count(WindowMessage::HomeViewSettingsChanged), 1);
        return;
    }
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QString::fromUtf8(number.box));
    // The expected style is the icon part alone. It is 0 for the cache range message, which comes
    // without an icon, and the warning icon for the others.
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, number.style);
    auto* field = Edit(dialog, number.focused);
    EXPECT_EQ(dialog.focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
}

constexpr char kPollRange[] = "Please enter value between 1 and 30.";
constexpr char kCacheRange[] = "Please enter a value for maximum data points cached between 100 and 5000";
constexpr char kInvalid[] = "Please enter valid value.";

// The rows sit on both sides of the limits: 1 and 30 are accepted for the poll rate, 0 and 31
// refused, and likewise 100 and 5000 against 99 and 5001 for the cache. Text that is no number
// gets the other message. In PollFirst both fields are empty, yet one box appears and the poll
// rate has the focus.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsHomeViewNumberTest,
    testing::Values(
        NumberCase{"Poll0", "0", "1000", kPollRange, kMessageBoxIconWarning, HomeViewDlg::kPollRateEdit},
        NumberCase{"Poll31", "31", "1000", kPollRange, kMessageBoxIconWarning, HomeViewDlg::kPollRateEdit},
        NumberCase{"Poll1", "1", "1000", nullptr, 0, 0}, NumberCase{"Poll30", "30", "1000", nullptr, 0, 0},
        // A number that is not a whole one within the range is answered with the range.
        NumberCase{"PollSigned", "-5", "1000", kPollRange, kMessageBoxIconWarning,
                   HomeViewDlg::kPollRateEdit},
        NumberCase{"PollDecimal", "2.5", "1000", kPollRange, kMessageBoxIconWarning,
                   HomeViewDlg::kPollRateEdit},
        NumberCase{"PollFirst", "", "", kInvalid, kMessageBoxIconWarning, HomeViewDlg::kPollRateEdit},
        NumberCase{"Cache99", "5", "99", kCacheRange, 0, HomeViewDlg::kCacheSizeEdit},
        NumberCase{"Cache5001", "5", "5001", kCacheRange, 0, HomeViewDlg::kCacheSizeEdit},
        NumberCase{"Cache100", "5", "100", nullptr, 0, 0},
        NumberCase{"Cache5000", "5", "5000", nullptr, 0, 0},
        NumberCase{"CacheEmpty", "5", "", kInvalid, kMessageBoxIconWarning, HomeViewDlg::kCacheSizeEdit},
        NumberCase{"CacheBlanks", "5", "  ", kInvalid, kMessageBoxIconWarning, HomeViewDlg::kCacheSizeEdit},
        NumberCase{"CacheLetters", "5", "1k", kInvalid, kMessageBoxIconWarning, HomeViewDlg::kCacheSizeEdit},
        // The whole text counts: 150e2 is 15000, beyond the range, not the 150 of its leading digits.
        NumberCase{"CacheExponent", "5", "150e2", kCacheRange, 0, HomeViewDlg::kCacheSizeEdit},
        NumberCase{"CacheHugeExponent", "5", "1e999", kCacheRange, 0, HomeViewDlg::kCacheSizeEdit}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsHomeViewTest, AnExponentWithinTheRangeIsStoredAsItsValue)
{
    HomeViewDlg dialog(Settings());
    Edit(dialog, HomeViewDlg::kPollRateEdit)->setText(QStringLiteral("1e1"));
    Edit(dialog, HomeViewDlg::kCacheSizeEdit)->setText(QStringLiteral("15e2"));
    dialog.OnOK();
    EXPECT_TRUE(BoxTexts().empty());
    // The texts are read as numbers before they are stored: 1e1 is 10, within 1 to 30, and 15e2 is
    // 1500, within 100 to 5000.
    EXPECT_EQ(Dword(kHomeViewKey, u"DefaultPollUpdateRate"), 10u);
    EXPECT_EQ(Dword(kHomeViewKey, u"CacheSize"), 1500u);
}

// Starts with four rows, ids 1 to 4, of which only 2 is unticked, so a tick that fails to move
// with its row shows up.
class SettingsHomeViewMoveTest : public SettingsHomeViewTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the text below is stored through what it
        // prepares.
        SettingsHomeViewTest::SetUp();
        StoreText(kHomeViewKey, u"DisplayParameters", u"1,1,2,0,3,1,4,1,");
    }
};

TEST_F(SettingsHomeViewMoveTest, TheLastButOneRowMovedDownIsLastWithTheFocusOnUp)
{
    HomeViewDlg dialog(Settings());
    dialog.show();
    // Row 2 holds id 3. Moving it down swaps it with id 4, and the selection follows it to row 3.
    List(dialog)->SelectItem(2);
    Button(dialog, HomeViewDlg::kDownButton)->click();
    EXPECT_EQ(Rows(dialog), (Rows_t{{1, true}, {2, false}, {4, true}, {3, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 3);
    EXPECT_FALSE(Button(dialog, HomeViewDlg::kDownButton)->isEnabled());
    EXPECT_TRUE(Button(dialog, HomeViewDlg::kUpButton)->isEnabled());
    // Down has just been disabled at the end of the list, so the focus passes to the button that
    // can still be used.
    EXPECT_EQ(dialog.focusWidget(), Button(dialog, HomeViewDlg::kUpButton));
}

TEST_F(SettingsHomeViewMoveTest, TheSecondRowMovedUpIsFirstWithTheFocusOnDown)
{
    HomeViewDlg dialog(Settings());
    dialog.show();
    List(dialog)->SelectItem(1);
    Button(dialog, HomeViewDlg::kUpButton)->click();
    EXPECT_EQ(Rows(dialog), (Rows_t{{2, false}, {1, true}, {3, true}, {4, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 0);
    EXPECT_FALSE(Button(dialog, HomeViewDlg::kUpButton)->isEnabled());
    // The mirror of the move to the end: at the top Up is disabled and Down takes the focus.
    EXPECT_EQ(dialog.focusWidget(), Button(dialog, HomeViewDlg::kDownButton));
}

TEST_F(SettingsHomeViewMoveTest, MovesAndTicksAreWrittenInTheShownOrderAndHomeIsToldOnce)
{
    HomeViewDlg dialog(Settings());
    List(dialog)->SelectItem(0);
    Button(dialog, HomeViewDlg::kDownButton)->click();
    // The second click moves the same row again because the selection went with it, giving the
    // order 2, 3, 1, 4.
    Button(dialog, HomeViewDlg::kDownButton)->click();
    // Ticks are set by row, not by id. After the moves row 0 is id 2 and row 3 is id 4, which
    // gives the flags in the text expected below.
    List(dialog)->SetCheck(0, true);
    List(dialog)->SetCheck(3, false);
    Button(dialog, kIdOk)->click();
    EXPECT_EQ(Text(kHomeViewKey, u"DisplayParameters"), QStringLiteral("2,1,3,1,1,1,4,0,"));
    EXPECT_EQ(view.homePanel.Count(WindowMessage::HomeViewSettingsChanged), 1);
    EXPECT_EQ(view.homePanel.Total(), 1);
    EXPECT_EQ(view.myDataPanel.Total(), 0);
}

TEST_F(SettingsHomeViewMoveTest, CancelAfterMovesStoresAndPostsNothing)
{
    const QByteArray before = SettingsFile();
    HomeViewDlg dialog(Settings());
    List(dialog)->SelectItem(1);
    Button(dialog, HomeViewDlg::kUpButton)->click();
    List(dialog)->SetCheck(2, false);
    // The 9 is a valid poll rate, so it is Cancel and not a failed check that keeps it out of the
    // store.
    Edit(dialog, HomeViewDlg::kPollRateEdit)->setText(QStringLiteral("9"));
    Button(dialog, kIdCancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
}

} // namespace
