/*
 * Drives the general settings dialog from its stored values through user edits to OK or Cancel,
 * then checks the store, the message boxes and the messages posted to the My Data and Home panels.
 * The covered groups are date and time formats, time zone and daylight saving, elapsed units, the
 * export delimiter, per-parameter digits and colour, and the start options. Edits stay inside the
 * dialog until OK, and a refused OK leaves the store and the panels untouched. Settings must be
 * stored before a dialog is built, and tests that build several dialogs from changed values also
 * reset the settings cache in between.
 */
#include "preferences/PreferenceDialogTestSupport.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CUpDownControl.h"
#include "controls/ColorRef.h"
#include "foundation/ParamCfg.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>

namespace {

using GeneralDlg = CDlgPopupSettingsOther;

class SettingsOtherTest : public PreferenceDialogTest
{
protected:
    // The plain QWidget default is enough for enabled and hidden checks; a caller names a type
    // where it needs that control's own methods.
    template <typename T = QWidget> T* Control(GeneralDlg& dialog, int id) { return FindControl<T>(&dialog, id); }
    bool Checked(GeneralDlg& dialog, int id) { return Control<QAbstractButton>(dialog, id)->isChecked(); }
    QString EditText(GeneralDlg& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }
    // The colour the sample label shows.
    QColor SampleColor(GeneralDlg& dialog)
    {
        auto* sample = Control<CLabel>(dialog, GeneralDlg::kColorLabel);
        // Grabbing renders the label even when the dialog is not on screen, and the middle pixel
        // stays clear of a frame at the edge.
        return sample->grab().toImage().pixelColor(sample->width() / 2, sample->height() / 2);
    }
    // The stored record of a parameter in "ParamCfgs".
    std::optional<ParamCfg_s> StoredRecord(uint16_t parameterId)
    {
        const std::optional<QString> text = Text(kSystemSettingsKeyPath, u"ParamCfgs");
        if (!text) {
            return std::nullopt;
        }
        // The value holds several records joined by bars. A part that does not parse is passed
        // over, and the first record with the wanted id is returned.
        for (const QString& part : text->split(QLatin1Char('|'))) {
            ParamCfg_s record;
            // The converted text is a temporary that lives to the end of this whole condition, so
            // the buffer stays valid during the parse.
            if (ParseParamCfg(ToWideString(part).GetBuffer(), record) && record.paramId == parameterId) {
                return record;
            }
        }
        return std::nullopt;
    }

    // Berlin keeps daylight saving time, so the Ignore DST box is offered whatever zone the test
    // machine uses. A test that needs another zone sets its own on top.
    ScopedEnvironment m_zone{"TZ", "Europe/Berlin"};
};

TEST_F(SettingsOtherTest, NothingStoredOpensWithTheDefaultsAndOkStoresThem)
{
    GeneralDlg dialog(Settings());
    EXPECT_TRUE(Checked(dialog, GeneralDlg::kAutoFormatRadio));
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDatePatternEdit), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(EditText(dialog, GeneralDlg::kTimePatternEdit), QStringLiteral("h:mm:ss "));
    // Both pattern edits show the automatic format but take no input until the custom radio is
    // chosen.
    EXPECT_FALSE(Control(dialog, GeneralDlg::kDatePatternEdit)->isEnabled());
    EXPECT_FALSE(Control(dialog, GeneralDlg::kTimePatternEdit)->isEnabled());
    EXPECT_FALSE(EditText(dialog, GeneralDlg::kTimeZoneEdit).isEmpty());
    EXPECT_TRUE(Checked(dialog, GeneralDlg::kLocalTimeRadio));
    // The dialog has not been shown, so isVisible would be false for this box in any case.
    // isHidden tells whether the box itself was hidden.
    EXPECT_FALSE(Control(dialog, GeneralDlg::kIgnoreDstCheck)->isHidden());
    EXPECT_TRUE(Control(dialog, GeneralDlg::kIgnoreDstCheck)->isEnabled());
    EXPECT_FALSE(Checked(dialog, GeneralDlg::kIgnoreDstCheck));
    EXPECT_TRUE(Checked(dialog, GeneralDlg::kSecondsRadio));
    EXPECT_TRUE(Checked(dialog, GeneralDlg::kAutoSeparatorRadio));
    EXPECT_FALSE(Control(dialog, GeneralDlg::kOtherSeparatorEdit)->isEnabled());

    auto* combo = Control<CComboBoxExt>(dialog, GeneralDlg::kParameterCombo);
    EXPECT_EQ(combo->currentIndex(), 0);
    // The first entry carries parameter id 1, so the digits and the colour below are compared with
    // the built-in record of that parameter.
    EXPECT_EQ(combo->GetSelectedItemData(), 1);
    ParamCfg_s builtIn;
    ASSERT_TRUE(GetDefaultParamCfg(1, builtIn));
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDigitsEdit), QStringLiteral("3"));
    EXPECT_EQ(SampleColor(dialog), ColorRefToQColor(builtIn.colour));

    for (const int ticked :
         {GeneralDlg::kPromptConnectCheck, GeneralDlg::kAppendLogsCheck, GeneralDlg::kClockCheck, GeneralDlg::kRestrictTimeSyncCheck}) {
        EXPECT_TRUE(Checked(dialog, ticked)) << ticked;
    }
    for (const int clear : {GeneralDlg::kTwoColumnsCheck, GeneralDlg::kDisableSplashCheck, GeneralDlg::kLargeFontCheck,
                            GeneralDlg::kHideDataQualityCheck}) {
        EXPECT_FALSE(Checked(dialog, clear)) << clear;
    }
    EXPECT_TRUE(Control(dialog, GeneralDlg::kHideDataQualityCheck)->isHidden());

    // OK without an edit must still write the defaults, so the values below exist in the store
    // afterwards instead of staying absent.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseCustomDateFormat"), 0u);
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseCustomTimeFormat"), 0u);
    EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomDateFormat"), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomTimeFormat"), QStringLiteral("h:mm:ss "));
    // Seconds is written as 2, the same number that the elapsed units test expects for that radio.
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"ElapsedTimeUnits"), 2u);
    EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomListSeparator"), QString());
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"IgnoreDST"), 0u);
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseUTC"), 0u);
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"RestrictTimeSync"), 1u);
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"HideDataQuality"), 0u);
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"PromptConnectAtStart"), 1u);
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"DisableSplash"), 0u);

    EXPECT_EQ(view.myDataPanel.Count(WindowMessage::GeneralSettingsChanged), 1);
    EXPECT_EQ(view.homePanel.Count(WindowMessage::GeneralSettingsChanged), 1);
    // The order counts as well as the number: My Data is told before Home.
    ASSERT_EQ(view.panelMessages.size(), 2u);
    EXPECT_EQ(view.panelMessages[0].first, kMyDataPanelIndex);
    EXPECT_EQ(view.panelMessages[1].first, kHomePanelIndex);
}

TEST_F(SettingsOtherTest, AZoneWithoutDaylightSavingHidesIgnoreDstAndOkStoresZero)
{
    // This local scope ends before the fixture's own zone setting does, so the two changes to TZ
    // are undone in reverse order.
    ScopedEnvironment tokyo("TZ", "Asia/Tokyo");
    // The stored 1 must neither tick the hidden box nor survive OK, since this zone has no
    // daylight saving to ignore.
    StoreDword(kSystemSettingsKeyPath, u"IgnoreDST", 1);
    GeneralDlg dialog(Settings());
    EXPECT_TRUE(Control(dialog, GeneralDlg::kIgnoreDstCheck)->isHidden());
    EXPECT_FALSE(Checked(dialog, GeneralDlg::kIgnoreDstCheck));
    EXPECT_EQ(EditText(dialog, GeneralDlg::kTimeZoneEdit), QStringLiteral("JST"));
    dialog.OnOK();
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"IgnoreDST"), 0u);
}

TEST_F(SettingsOtherTest, GmtDisablesIgnoreDstAndLocalTimeEnablesItAgain)
{
    StoreDword(kSystemSettingsKeyPath, u"UseUTC", 1);
    GeneralDlg dialog(Settings());
    EXPECT_TRUE(Checked(dialog, GeneralDlg::kGmtRadio));
    // GMT has no daylight saving, so the box is greyed while that radio is on. Unlike in the Tokyo
    // case it stays available for the way back.
    EXPECT_FALSE(Control(dialog, GeneralDlg::kIgnoreDstCheck)->isEnabled());
    Control<QRadioButton>(dialog, GeneralDlg::kLocalTimeRadio)->click();
    EXPECT_TRUE(Control(dialog, GeneralDlg::kIgnoreDstCheck)->isEnabled());
    // Nothing was stored for the box, so it was clear and this click ticks it. That is the 1
    // expected after OK.
    Control<QCheckBox>(dialog, GeneralDlg::kIgnoreDstCheck)->click();
    dialog.OnOK();
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseUTC"), 0u);
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"IgnoreDST"), 1u);
}

// One refused OK: what is typed, which field must get the focus and which box text must appear.
// The name becomes the test name suffix, so it has to be unique and made of letters, digits or
// underscores.
struct RefusalCase
{
    const char* name;
    const char* date; // null: Auto formats and an empty Other delimiter
    const char* time;
    int focused;
    const char* box;
};

class SettingsOtherRefusalTest : public SettingsOtherTest, public testing::WithParamInterface<RefusalCase>
{
};

TEST_P(SettingsOtherRefusalTest, RefusesWithTheFieldFocusedAndStoresAndPostsNothing)
{
    const RefusalCase& refusal = GetParam();
    GeneralDlg dialog(Settings());
    // The dialog has to be on screen here because the test later asks that it is still visible
    // after the refusal.
    dialog.show();
    if (refusal.date) {
        Control<QRadioButton>(dialog, GeneralDlg::kCustomFormatRadio)->click();
        Control<QLineEdit>(dialog, GeneralDlg::kDatePatternEdit)->setText(QString::fromUtf8(refusal.date));
        Control<QLineEdit>(dialog, GeneralDlg::kTimePatternEdit)->setText(QString::fromUtf8(refusal.time));
    } else {
        // Nothing was stored, so choosing Other leaves its edit empty, and that blank is the fault
        // to be refused.
        Control<QRadioButton>(dialog, GeneralDlg::kOtherSeparatorRadio)->click();
    }
    // The copy is taken after the edits and just before OK, so it also shows that typing alone had
    // not yet been followed by a write from OK.
    const QByteArray before = SettingsFile();
    dialog.OnOK();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], QString::fromUtf8(refusal.box));
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconWarning);
    auto* field = Control<QLineEdit>(dialog, refusal.focused);
    EXPECT_EQ(dialog.focusWidget(), field);
    // The whole field is selected so that the next key replaces it. For the blank delimiter both
    // sides are empty.
    EXPECT_EQ(field->selectedText(), field->text());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
}

// Each row has a single fault. In the first, lower-case mm is not accepted as a month while
// HH:mm:ss is a valid time. In the second, DD.MM.YYYY is a valid date, so only the tt is left to
// refuse and the focus goes to the time edit.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsOtherRefusalTest,
    testing::Values(RefusalCase{"LowerCaseMonthIsNoDateToken", "dd/mm/yyyy", "HH:mm:ss",
                                GeneralDlg::kDatePatternEdit, "Invalid custom format."},
                    RefusalCase{"AmPmIsNoTimeToken", "DD.MM.YYYY", "hh:mm tt", GeneralDlg::kTimePatternEdit,
                                "Invalid custom format."},
                    RefusalCase{"BlankOtherDelimiter", nullptr, nullptr, GeneralDlg::kOtherSeparatorEdit,
                                "Export delimiter character can not be blank."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsOtherTest, ValidCustomPatternsAreStoredAsTyped)
{
    GeneralDlg dialog(Settings());
    Control<QRadioButton>(dialog, GeneralDlg::kCustomFormatRadio)->click();
    EXPECT_TRUE(Control(dialog, GeneralDlg::kDatePatternEdit)->isEnabled());
    Control<QLineEdit>(dialog, GeneralDlg::kDatePatternEdit)->setText(QStringLiteral("DD.MM.YYYY"));
    Control<QLineEdit>(dialog, GeneralDlg::kTimePatternEdit)->setText(QStringLiteral("HH:mm:ss"));
    // The date edit is sent no FocusOut before OK, so its capital letters reach the store
    // unchanged.
    dialog.OnOK();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseCustomDateFormat"), 1u);
    EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"UseCustomTimeFormat"), 1u);
    EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomDateFormat"), QStringLiteral("DD.MM.YYYY"));
    EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomTimeFormat"), QStringLiteral("HH:mm:ss"));
}

TEST_F(SettingsOtherTest, CapitalYearsReadSmallOnceTheDateEditLosesTheFocus)
{
    GeneralDlg dialog(Settings());
    Control<QRadioButton>(dialog, GeneralDlg::kCustomFormatRadio)->click();
    auto* date = Control<QLineEdit>(dialog, GeneralDlg::kDatePatternEdit);
    date->setText(QStringLiteral("YYYY-MM-dd"));
    // Sending the event directly gives the edit its focus loss without an active window, which a
    // test run may not have.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(date, &leave);
    // Only the year letters change. The capital MM has to stay, since a lower-case mm is refused
    // as a month.
    EXPECT_EQ(date->text(), QStringLiteral("yyyy-MM-dd"));
}

TEST_F(SettingsOtherTest, AStoredSeparatorOpensAsItsChoice)
{
    struct Case
    {
        const char16_t* locale;
        const char16_t* stored;
        int radio;
        const char* other;
    };
    // The locale separator decides between Auto and a named choice. A stored comma opens as Auto
    // when the locale also uses a comma, but as Comma when the locale uses a semicolon. A
    // character without a radio of its own, such as the bar, opens as Other with the edit filled.
    for (const Case& c :
         {Case{u",", u",", GeneralDlg::kAutoSeparatorRadio, ""}, Case{u";", u",", GeneralDlg::kCommaRadio, ""},
          Case{u",", u";", GeneralDlg::kSemicolonRadio, ""}, Case{u",", u"\t", GeneralDlg::kTabRadio, ""},
          Case{u",", u"|", GeneralDlg::kOtherSeparatorRadio, "|"}}) {
        SetLocaleListSeparator(c.locale);
        StoreText(kSystemSettingsKeyPath, u"CustomListSeparator", c.stored);
        // The reset comes after both values are set and before the dialog is built; otherwise the
        // dialog could show the separators of the previous case.
        ResetSystemSettingsCache();
        GeneralDlg dialog(Settings());
        EXPECT_TRUE(Checked(dialog, c.radio)) << c.radio;
        EXPECT_EQ(EditText(dialog, GeneralDlg::kOtherSeparatorEdit), QString::fromUtf8(c.other));
        EXPECT_EQ(Control(dialog, GeneralDlg::kOtherSeparatorEdit)->isEnabled(),
                  c.radio == GeneralDlg::kOtherSeparatorRadio);
    }
}

TEST_F(SettingsOtherTest, EachDelimiterChoiceStoresItsCharacter)
{
    struct Case
    {
        int radio;
        const char* other;
        QString stored;
    };
    // Auto comes last on purpose of the sequence: the case before it has stored a bar, so the
    // final check shows that Auto removes a stored character.
    for (const Case& c : {Case{GeneralDlg::kTabRadio, nullptr, QStringLiteral("\t")},
                          Case{GeneralDlg::kCommaRadio, nullptr, QStringLiteral(",")},
                          Case{GeneralDlg::kSemicolonRadio, nullptr, QStringLiteral(";")},
                          Case{GeneralDlg::kOtherSeparatorRadio, "|", QStringLiteral("|")},
                          Case{GeneralDlg::kAutoSeparatorRadio, nullptr, QString()}}) {
        GeneralDlg dialog(Settings());
        Control<QRadioButton>(dialog, c.radio)->click();
        if (c.other) {
            Control<QLineEdit>(dialog, GeneralDlg::kOtherSeparatorEdit)->setText(QString::fromUtf8(c.other));
        }
        dialog.OnOK();
        EXPECT_EQ(Text(kSystemSettingsKeyPath, u"CustomListSeparator"), c.stored) << c.radio;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(SettingsOtherTest, ChoosingCommaAfterOtherEmptiesAndDisablesTheOtherEdit)
{
    StoreText(kSystemSettingsKeyPath, u"CustomListSeparator", u"|");
    GeneralDlg dialog(Settings());
    // The stored bar had opened the dialog on Other with its edit filled, so the emptied text is
    // the result of this click.
    Control<QRadioButton>(dialog, GeneralDlg::kCommaRadio)->click();
    EXPECT_EQ(EditText(dialog, GeneralDlg::kOtherSeparatorEdit), QString());
    EXPECT_FALSE(Control(dialog, GeneralDlg::kOtherSeparatorEdit)->isEnabled());
}

TEST_F(SettingsOtherTest, StoredElapsedUnitsOpenAsTheirChoiceAndOkWritesThatChoice)
{
    struct Case
    {
        uint32_t stored;
        int radio;
        uint32_t written;
    };
    // Stored numbers without a radio of their own fall to the nearest choice the dialog has, and
    // OK then rewrites them: 1, 6 and 7 open as Seconds and are written as 2, while 0 and 8 open
    // as Minutes and are written as 3. Hours and Days keep their 4 and 5.
    for (const Case& c :
         {Case{1, GeneralDlg::kSecondsRadio, 2}, Case{6, GeneralDlg::kSecondsRadio, 2}, Case{7, GeneralDlg::kSecondsRadio, 2},
          Case{0, GeneralDlg::kMinutesRadio, 3}, Case{8, GeneralDlg::kMinutesRadio, 3}, Case{4, GeneralDlg::kHoursRadio, 4},
          Case{5, GeneralDlg::kDaysRadio, 5}}) {
        StoreDword(kSystemSettingsKeyPath, u"ElapsedTimeUnits", c.stored);
        ResetSystemSettingsCache();
        GeneralDlg dialog(Settings());
        EXPECT_TRUE(Checked(dialog, c.radio)) << c.stored;
        dialog.OnOK();
        EXPECT_EQ(Dword(kSystemSettingsKeyPath, u"ElapsedTimeUnits"), c.written) << c.stored;
    }
}

TEST_F(SettingsOtherTest, ParameterDigitsAndColourReachTheStoreOnlyWithOk)
{
    // Two answers are queued because the same edit runs in two dialogs, and each run opens the
    // colour prompt once.
    prompts.QueueColors({QColor(0, 128, 255), QColor(0, 128, 255)});
    ParamCfg_s builtIn;
    ASSERT_TRUE(GetDefaultParamCfg(1, builtIn));
    // Changes the digits and the colour of the selected parameter, and is used for both the
    // cancelled and the accepted dialog. Its expected 5 is the default 3 plus two steps, so it
    // also fails in the second dialog if the first one let its change leak.
    auto edit = [&](GeneralDlg& dialog) {
        auto* digits = Control<QLineEdit>(dialog, GeneralDlg::kDigitsEdit);
        EXPECT_TRUE(digits->isReadOnly());
        // The edit is read-only, so the digits are changed by stepping with the arrow keys and not
        // by typing.
        QTest::keyClick(digits, Qt::Key_Up);
        QTest::keyClick(digits, Qt::Key_Up);
        EXPECT_EQ(digits->text(), QStringLiteral("5"));
        Control<QPushButton>(dialog, GeneralDlg::kColorButton)->click();
        EXPECT_EQ(SampleColor(dialog), QColor(0, 128, 255));
    };
    const QByteArray before = SettingsFile();
    {
        GeneralDlg dialog(Settings());
        edit(dialog);
        Control<QPushButton>(dialog, kIdCancel)->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(SettingsFile(), before);
    EXPECT_EQ(PanelMessages(), 0);
    {
        GeneralDlg dialog(Settings());
        edit(dialog);
        dialog.OnOK();
    }
    ASSERT_EQ(prompts.ColorPrompts().size(), 2u);
    // The prompt must open on the colour in force, which is still the built-in one because nothing
    // had been stored.
    EXPECT_EQ(prompts.ColorPrompts()[0], ColorRefToQColor(builtIn.colour));
    const std::optional<ParamCfg_s> stored = StoredRecord(1);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->decimals, 5);
    // The stored colour has blue in the high byte and red in the low one, so red 0, green 128 and
    // blue 255 become FF, 80 and 00.
    EXPECT_EQ(stored->colour, 0x00FF8000u);
    // The record is stored as a whole, so a field that this dialog did not change has to be
    // carried over.
    EXPECT_EQ(stored->unitId, builtIn.unitId);
}

TEST_F(SettingsOtherTest, TheSpinnerKeepsTheDigitsWithinZeroToSix)
{
    GeneralDlg dialog(Settings());
    auto* spinner = Control<CUpDownControl>(dialog, GeneralDlg::kDigitsSpinner);
    // The digits start at 3, so five steps would reach 8 and are held at 6. The eight steps down
    // would then reach -2 and are held at 0.
    for (int i = 0; i < 5; ++i) {
        spinner->Step(1);
    }
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDigitsEdit), QStringLiteral("6"));
    for (int i = 0; i < 8; ++i) {
        spinner->Step(-1);
    }
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDigitsEdit), QStringLiteral("0"));
}

TEST_F(SettingsOtherTest, AnotherParameterShowsItsOwnDigitsAndKeepsTheFirstOnesChange)
{
    GeneralDlg dialog(Settings());
    auto* spinner = Control<CUpDownControl>(dialog, GeneralDlg::kDigitsSpinner);
    // Lowers the first parameter from 3 to 2. The second must still show its own 3, and the 2 must
    // come back without an OK in between.
    spinner->Step(-1);
    auto* combo = Control<CComboBoxExt>(dialog, GeneralDlg::kParameterCombo);
    combo->setCurrentIndex(1);
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDigitsEdit), QStringLiteral("3"));
    combo->setCurrentIndex(0);
    EXPECT_EQ(EditText(dialog, GeneralDlg::kDigitsEdit), QStringLiteral("2"));
}

TEST_F(SettingsOtherTest, TheHiddenHideDataQualityValueIsWrittenBackAsStored)
{
    StoreDword(kGeneralSettingsKeyPath, u"HideDataQuality", 1);
    StoreDword(kGeneralSettingsKeyPath, u"RestrictTimeSync", 0);
    GeneralDlg dialog(Settings());
    EXPECT_FALSE(Checked(dialog, GeneralDlg::kRestrictTimeSyncCheck));
    dialog.OnOK();
    // The box is hidden, so the user cannot see or change this setting. OK must write back the 1
    // it found and not a default of 0.
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"HideDataQuality"), 1u);
    EXPECT_EQ(Dword(kGeneralSettingsKeyPath, u"RestrictTimeSync"), 0u);
}

TEST_F(SettingsOtherTest, EnterInAnEditIsOkAndEscapeIsCancel)
{
    {
        GeneralDlg dialog(Settings());
        dialog.show();
        // The date edit is disabled under the automatic format and would not take the key, so the
        // custom format is chosen first.
        Control<QRadioButton>(dialog, GeneralDlg::kCustomFormatRadio)->click();
        QTest::keyClick(Control(dialog, GeneralDlg::kDatePatternEdit), Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // In a dialog the Enter key can press a push button, and the colour button is one. No
        // prompt means that the key went to OK.
        EXPECT_TRUE(prompts.ColorPrompts().empty());
    }
    // The copy is taken after the first dialog's OK, so it holds those stored values and is only
    // compared with what Escape leaves.
    const QByteArray before = SettingsFile();
    GeneralDlg dialog(Settings());
    dialog.show();
    QTest::keyClick(Control(dialog, GeneralDlg::kTimeZoneEdit), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(SettingsFile(), before);
}

TEST_F(SettingsOtherTest, WithoutAMainViewOkPostsNothing)
{
    SetMainView(nullptr);
    GeneralDlg dialog(Settings());
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The view is put back before the count so that the fixture ends as it began. The accepted OK
    // above must have posted nothing to it.
    SetMainView(&view);
    EXPECT_EQ(PanelMessages(), 0);
}

} // namespace
