#include "preferences/PreferenceDialogTestSupport.h"

#include "controls/CListCtrlEx.h"
#include "controls/CUpDownControl.h"
#include "sitedb/MessageTexts.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"

#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

using Dlg = CDlgPopupSettingsRealTimePreferences;

class SettingsHomeViewTest : public PreferenceDialogTest
{
protected:
    CListCtrlEx* List(Dlg& dialog) { return FindControl<CListCtrlEx>(&dialog, Dlg::kParameterList); }
    QLineEdit* Edit(Dlg& dialog, int id) { return FindControl<QLineEdit>(&dialog, id); }
    QPushButton* Button(Dlg& dialog, int id) { return FindControl<QPushButton>(&dialog, id); }
    // The rows as (parameter id, ticked).
    std::vector<std::pair<intptr_t, bool>> Rows(Dlg& dialog)
    {
        std::vector<std::pair<intptr_t, bool>> rows;
        CListCtrlEx* list = List(dialog);
        for (int row = 0; row < list->GetItemCount(); ++row) {
            rows.emplace_back(list->GetItemData(row), list->GetCheck(row));
            EXPECT_EQ(list->GetItemText(row, 0),
                      ToQString(ParameterIdToText(static_cast<uint16_t>(list->GetItemData(row)))));
        }
        return rows;
    }
    using Rows_t = std::vector<std::pair<intptr_t, bool>>;
};

TEST_F(SettingsHomeViewTest, TheHiddenParametersAreNeitherListedNorWritten)
{
    StoreText(kHomeViewKey, u"DisplayParameters", u"2,0,5000,1,1,1,");
    Dlg dialog(Settings());
    EXPECT_EQ(Rows(dialog), (Rows_t{{2, false}, {1, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 0);
    EXPECT_EQ(dialog.focusWidget(), List(dialog));
    EXPECT_FALSE(Button(dialog, Dlg::kUpButton)->isEnabled());
    EXPECT_TRUE(Button(dialog, Dlg::kDownButton)->isEnabled());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Text(kHomeViewKey, u"DisplayParameters"), QStringLiteral("2,0,1,1,"));
}

TEST_F(SettingsHomeViewTest, NothingStoredShowsFiveSecondsAndAThousandRecords)
{
    Dlg dialog(Settings());
    EXPECT_EQ(Edit(dialog, Dlg::kPollRateEdit)->text(), QStringLiteral("5"));
    EXPECT_EQ(Edit(dialog, Dlg::kCacheSizeEdit)->text(), QStringLiteral("1000"));
    EXPECT_EQ(List(dialog)->GetItemCount(), 0);
    EXPECT_FALSE(Button(dialog, Dlg::kUpButton)->isEnabled());
    EXPECT_FALSE(Button(dialog, Dlg::kDownButton)->isEnabled());
}

TEST_F(SettingsHomeViewTest, TheSpinnersStepTheEditsWithoutThousandsSeparators)
{
    Dlg dialog(Settings());
    FindControl<CUpDownControl>(&dialog, Dlg::kCacheSizeSpinner)->Step(1);
    EXPECT_EQ(Edit(dialog, Dlg::kCacheSizeEdit)->text(), QStringLiteral("1001"));
    Edit(dialog, Dlg::kPollRateEdit)->setText(QStringLiteral("30"));
    FindControl<CUpDownControl>(&dialog, Dlg::kPollRateSpinner)->Step(1);
    EXPECT_EQ(Edit(dialog, Dlg::kPollRateEdit)->text(), QStringLiteral("30"));
}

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
    Dlg dialog(Settings());
    dialog.show();
    Edit(dialog, Dlg::kPollRateEdit)->setText(QString::fromUtf8(number.poll));
    Edit(dialog, Dlg::kCacheSizeEdit)->setText(QString::fromUtf8(number.cache));
    const QByteArray before = SettingsFile();
    dialog.OnOK();
    if (!number.box) {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Dword(kHomeViewKey, u"DefaultPollUpdateRate"), QString::fromUtf8(number.poll).toUInt());
        EXPECT_EQ(Dword(kHomeViewKey, u"CacheSize"), QString::fromUtf8(number.cache).toUInt());
        EXPECT_EQ(view.homePanel.Count(WindowMessage::HomeViewSettingsChanged), 1);
        return;
    }
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QString::fromUtf8(number.box));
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

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsHomeViewNumberTest,
    testing::Values(
        NumberCase{"Poll0", "0", "1000", kPollRange, kMessageBoxIconWarning, Dlg::kPollRateEdit},
        NumberCase{"Poll31", "31", "1000", kPollRange, kMessageBoxIconWarning, Dlg::kPollRateEdit},
        NumberCase{"Poll1", "1", "1000", nullptr, 0, 0}, NumberCase{"Poll30", "30", "1000", nullptr, 0, 0},
        NumberCase{"PollSigned", "-5", "1000", kInvalid, kMessageBoxIconWarning, Dlg::kPollRateEdit},
        NumberCase{"PollDecimal", "2.5", "1000", kInvalid, kMessageBoxIconWarning, Dlg::kPollRateEdit},
        NumberCase{"PollFirst", "", "", kInvalid, kMessageBoxIconWarning, Dlg::kPollRateEdit},
        NumberCase{"Cache99", "5", "99", kCacheRange, 0, Dlg::kCacheSizeEdit},
        NumberCase{"Cache5001", "5", "5001", kCacheRange, 0, Dlg::kCacheSizeEdit},
        NumberCase{"Cache100", "5", "100", nullptr, 0, 0},
        NumberCase{"Cache5000", "5", "5000", nullptr, 0, 0},
        NumberCase{"CacheEmpty", "5", "", kInvalid, kMessageBoxIconWarning, Dlg::kCacheSizeEdit},
        NumberCase{"CacheBlanks", "5", "  ", kInvalid, kMessageBoxIconWarning, Dlg::kCacheSizeEdit},
        NumberCase{"CacheLetters", "5", "1k", kInvalid, kMessageBoxIconWarning, Dlg::kCacheSizeEdit},
        // The whole text counts: 150e2 is 15000, beyond the range, not the 150 of its leading digits.
        NumberCase{"CacheExponent", "5", "150e2", kCacheRange, 0, Dlg::kCacheSizeEdit},
        NumberCase{"CacheHugeExponent", "5", "1e999", kCacheRange, 0, Dlg::kCacheSizeEdit}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsHomeViewTest, AnExponentWithinTheRangeIsStoredAsItsValue)
{
    Dlg dialog(Settings());
    Edit(dialog, Dlg::kPollRateEdit)->setText(QStringLiteral("1e1"));
    Edit(dialog, Dlg::kCacheSizeEdit)->setText(QStringLiteral("15e2"));
    dialog.OnOK();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Dword(kHomeViewKey, u"DefaultPollUpdateRate"), 10u);
    EXPECT_EQ(Dword(kHomeViewKey, u"CacheSize"), 1500u);
}

class SettingsHomeViewMoveTest : public SettingsHomeViewTest
{
protected:
    void SetUp() override
    {
        SettingsHomeViewTest::SetUp();
        StoreText(kHomeViewKey, u"DisplayParameters", u"1,1,2,0,3,1,4,1,");
    }
};

TEST_F(SettingsHomeViewMoveTest, TheLastButOneRowMovedDownIsLastWithTheFocusOnUp)
{
    Dlg dialog(Settings());
    dialog.show();
    List(dialog)->SelectItem(2);
    Button(dialog, Dlg::kDownButton)->click();
    EXPECT_EQ(Rows(dialog), (Rows_t{{1, true}, {2, false}, {4, true}, {3, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 3);
    EXPECT_FALSE(Button(dialog, Dlg::kDownButton)->isEnabled());
    EXPECT_TRUE(Button(dialog, Dlg::kUpButton)->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), Button(dialog, Dlg::kUpButton));
}

TEST_F(SettingsHomeViewMoveTest, TheSecondRowMovedUpIsFirstWithTheFocusOnDown)
{
    Dlg dialog(Settings());
    dialog.show();
    List(dialog)->SelectItem(1);
    Button(dialog, Dlg::kUpButton)->click();
    EXPECT_EQ(Rows(dialog), (Rows_t{{2, false}, {1, true}, {3, true}, {4, true}}));
    EXPECT_EQ(List(dialog)->GetFirstSelectedItem(), 0);
    EXPECT_FALSE(Button(dialog, Dlg::kUpButton)->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), Button(dialog, Dlg::kDownButton));
}

TEST_F(SettingsHomeViewMoveTest, MovesAndTicksAreWrittenInTheShownOrderAndHomeIsToldOnce)
{
    Dlg dialog(Settings());
    List(dialog)->SelectItem(0);
    Button(dialog, Dlg::kDownButton)->click();
    Button(dialog, Dlg::kDownButton)->click();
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
    Dlg dialog(Settings());
    List(dialog)->SelectItem(1);
    Button(dialog, Dlg::kUpButton)->click();
    List(dialog)->SetCheck(2, false);
    Edit(dialog, Dlg::kPollRateEdit)->setText(QStringLiteral("9"));
    Button(dialog, kIdCancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
}

} // namespace
