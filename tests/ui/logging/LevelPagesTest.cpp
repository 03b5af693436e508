// The level pages of the log set-up wizard against the test instrument: the measurement mode and the
// level parameter it logs, the level reference with its live depth, and the specific gravity.

#include "LevelModeRadios.h"
#include "WizardPageFixture.h"

#include "controls/CLabel.h"
#include "foundation/DecimalSign.h"
#include "sitedb/MessageTexts.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupLevelReference.h"
#include "ui/logging/CDlgWizardLogSetupMeasurementMode.h"
#include "ui/logging/CDlgWizardLogSetupSpecificGravityMode.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <string>

namespace {

using MeasurementModePage = CDlgWizardLogSetupMeasurementMode;
using LevelReferencePage = CDlgWizardLogSetupLevelReference;
using GravityPage = CDlgWizardLogSetupSpecificGravityMode;

constexpr uint16_t kLevelMetres = 35;
constexpr uint16_t kLevelFeet = 38;

} // namespace

// Adds to the page fixture the set-up that the level pages need: a configuration that logs
// pressure and one level parameter, and an instrument with a known pressure. The tests connect
// first, then fill the configuration, then make the page. UpdatePage(0) fills a page from the
// configuration; UpdatePage(1) checks the choices and stores them, and returns false when the page
// must stay.
class LevelPagesTest : public WizardPageTest
{
protected:
    // A level log: pressure, then the level parameter (parameter number 3) with that id and unit.
    void LogLevel(uint16_t parameterId, uint16_t unitId)
    {
        // The list is emptied first so that pressure is always at index 0 and the level parameter
        // at index 1, where the tests look for them, even when a test calls this again in a loop.
        config.RemoveAllParameters();
        config.AddParameter({1, 0, 1, 2, 17});
        config.AddParameter({1, 0, 3, parameterId, unitId});
    }
    // A level instrument whose pressure reads that many PSI.
    void ConnectAtPressure(float psi)
    {
        // The value is changed in the description before the connection, so the instrument has
        // this pressure from its first reading on. Parameter id 2 is the pressure, the same id
        // that LogLevel puts first.
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
        for (velsim::ParameterDescription& parameter : desc.sensors[0].parameters) {
            if (parameter.parameterId == 2) {
                parameter.value = psi;
            }
        }
        Connect(desc);
    }
};

TEST_F(LevelPagesTest, TheStoredModeReopensOnlyWhenItLogsTheLevelParameter)
{
    ConnectTo(1);
    LogLevel(4, kLevelFeet);
    // Mode 3 does not fit the logged parameter 4, so the page may not reopen on it: it selects
    // mode 4, which logs that parameter, and sets the sub category to match.
    config.levelSetup.measurementMode = 3;
    auto page = MakePage<MeasurementModePage>();
    page->UpdatePage(0);
    EXPECT_EQ(config.levelSetup.levelSubCategory, 4);
    EXPECT_EQ(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(page.get()), 4);

    FindControl<QAbstractButton>(page.get(), LevelModeRadio(7))->click();
    // Leaving the page stores the mode and exchanges the level parameter in its place: index 1
    // goes from id 4 to id 5, while the pressure at index 0 stays.
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.measurementMode, 7);
    EXPECT_EQ(config.GetParameterAt(1)->parameterId, 5) << "gauge height logs the surface elevation";
    EXPECT_EQ(config.GetParameterAt(0)->parameterId, 2);
}

TEST_F(LevelPagesTest, LeavingPlainDepthTakesTheReferenceOfTheLastUsedLevelSetUp)
{
    ConnectTo(1);
    LogLevel(3, kLevelMetres);
    // Mode 3 is plain depth, which needs no reference, so the 9.0 stored here is not a choice the
    // user made for the new mode. The last used set-up gets different values in each reference
    // field, so the expectations can tell which record they came from.
    config.levelSetup.measurementMode = 3;
    config.levelSetup.levelReferenceMode = 1;
    config.levelSetup.levelReferenceValue = 9.0f;
    config.levelSetup.specificGravity = 1.02f;
    lastUsedLevel.levelReferenceMode = 3;
    lastUsedLevel.levelReferenceValue = 12.5f;
    lastUsedLevel.remindMeLater = 1;
    auto page = MakePage<MeasurementModePage>();
    page->UpdatePage(0);
    FindControl<QAbstractButton>(page.get(), LevelModeRadio(4))->click();
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.levelReferenceMode, 3);
    EXPECT_EQ(config.levelSetup.levelReferenceValue, 12.5f);
    EXPECT_EQ(config.levelSetup.remindMeLater, 1u);
    EXPECT_EQ(config.levelSetup.specificGravity, 1.02f) << "the other level fields stay";

    // Between modes that all need a reference the choice made stays.
    lastUsedLevel.levelReferenceValue = 1.0f;
    // The page is filled again so that it starts from the mode 4 just stored. The last used value
    // was changed to 1.0 beforehand: if the step from mode 4 to 5 copied the reference again, 12.5
    // would be lost.
    page->UpdatePage(0);
    FindControl<QAbstractButton>(page.get(), LevelModeRadio(5))->click();
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.levelReferenceValue, 12.5f);
}

TEST_F(LevelPagesTest, TheLiveDepthFollowsTheUnitAndTheSpecificGravity)
{
    ConnectAtPressure(10.0f);
    struct Case
    {
        uint16_t unit;
        float gravity;
        const char* shown;
    };
    // At gravity 1, 10 PSI carries a water column of about 7.031 metres, or 23.067 feet. The depth
    // is the pressure divided by the gravity, so a gravity of 0 or below gives no usable depth,
    // and the page must show 0.000 for it.
    for (const Case& c : {Case{kLevelMetres, 1.0f, "7.031"}, Case{kLevelFeet, 1.0f, "23.067"},
                          Case{kLevelMetres, 0.0f, "0.000"}, Case{kLevelMetres, -1.0f, "0.000"}}) {
        LogLevel(4, c.unit);
        config.levelSetup.measurementMode = 4;
        config.levelSetup.levelSubCategory = 4;
        config.levelSetup.specificGravity = c.gravity;
        auto page = MakePage<LevelReferencePage>();
        // The page is shown before it is filled, because the live readings run only while it is
        // visible, and the refresh is checked right after the fill.
        page->show();
        ASSERT_TRUE(page->UpdatePage(0));
        EXPECT_EQ(Text(*page, LevelReferencePage::kCurrentReadingEdit), c.shown)
            << c.unit << " " << c.gravity;
        EXPECT_TRUE(page->IsRefreshing());
        EXPECT_EQ(FindControl<CLabel>(page.get(), LevelReferencePage::kTitleLabel)->text(),
                  "Set Level Reference for Depth to Water (DTW):");
        page->hide();
        EXPECT_FALSE(page->IsRefreshing()) << "no reads while the wizard is hidden";
        page->show();
        EXPECT_TRUE(page->IsRefreshing());
        // The page is still visible here, so it is leaving that must stop the reads, not hiding.
        // Otherwise the page would go on asking the instrument behind the next one.
        ASSERT_TRUE(page->UpdatePage(1));
        EXPECT_FALSE(page->IsRefreshing()) << "leaving stops the reads";
    }
}

TEST_F(LevelPagesTest, TheReferenceChoicesStoreTheirModeAndReminder)
{
    ConnectTo(1);
    LogLevel(5, kLevelMetres);
    config.levelSetup.measurementMode = 8;
    config.levelSetup.levelSubCategory = 5;
    config.levelSetup.levelReferenceMode = 1;
    auto page = MakePage<LevelReferencePage>();
    page->UpdatePage(0);
    EXPECT_EQ(FindControl<CLabel>(page.get(), LevelReferencePage::kTitleLabel)->text(),
              "Set Level Reference for Elevation:");
    EXPECT_TRUE(FindControl<QRadioButton>(page.get(), LevelReferencePage::kFirstReadingRadio)->isChecked());
    struct Case
    {
        int radio;
        uint16_t mode;
        uint32_t remind;
    };
    // Remind later and new reference both store mode 3 and differ only in the reminder flag. The
    // order of the rows matters: the new reference follows remind later, so the flag has to be
    // cleared again and not merely left at 0.
    for (const Case& c : {Case{LevelReferencePage::kRemindLaterRadio, 3, 1},
                          Case{LevelReferencePage::kNewReferenceRadio, 3, 0},
                          Case{LevelReferencePage::kFirstReadingRadio, 1, 0}}) {
        FindControl<QAbstractButton>(page.get(), c.radio)->click();
        // The page is not filled again between the rows; each leave reads the radios as they
        // stand, so one page can store several choices in turn.
        ASSERT_TRUE(page->UpdatePage(1));
        EXPECT_EQ(config.levelSetup.levelReferenceMode, c.mode) << c.radio;
        EXPECT_EQ(config.levelSetup.remindMeLater, c.remind) << c.radio;
    }

    // A typed reference stays when another choice prefills.
    Type(*page, LevelReferencePage::kNewReferenceEdit, "4.5");
    FindControl<QAbstractButton>(page.get(), LevelReferencePage::kRemindLaterRadio)->click();
    EXPECT_EQ(Text(*page, LevelReferencePage::kNewReferenceEdit), "4.5");
    Type(*page, LevelReferencePage::kNewReferenceEdit, "x");
    // A text that is no number does not count as a typed reference, so the next choice may replace
    // it. The test asks only that "x" is gone, not what took its place.
    FindControl<QAbstractButton>(page.get(), LevelReferencePage::kFirstReadingRadio)->click();
    EXPECT_NE(Text(*page, LevelReferencePage::kNewReferenceEdit), "x");
}

// Remind me later over an empty reference takes the instrument's own; one it could not read (no answer:
// the facade keeps quiet; a refusal: its own box) leaves the field empty, told in one box.
TEST_F(LevelPagesTest, RemindLaterTakesTheInstrumentsReferenceOrSaysItCouldNotBeRead)
{
    ConnectTo(1);
    // The fault script below counts from the next request on. A heartbeat sent in between would
    // use up the fault, and the read of the reference would succeed, so the polling is stopped and
    // the line is awaited before the cases start.
    services.EnableHeartbeatPolling(false);
    ASSERT_TRUE(services.WaitForLineAfterHeartbeat());
    // The reference that the instrument holds. The row without a fault must show it with six
    // decimals, "1.500000"; the others must not show it at all.
    LoggingPanelTest::host.With([](velsim::Instrument& i) { i.Bank().SetF32(40104, 1.5f); });
    LogLevel(5, kLevelMetres);
    config.levelSetup.measurementMode = 8;
    config.levelSetup.levelSubCategory = 5;
    config.levelSetup.levelReferenceMode = 1;
    struct Case
    {
        const char* fault; // from the read of the reference on, for its every attempt
        const char* shown;
        bool told;
    };
    // A fault has to cover every attempt of the read, since one that got through would fill in
    // 1.5. Silence and a dropped reply are therefore set four times, while the refusal by
    // exception is set once.
    for (const Case& c : {Case{"", "1.500000", false}, Case{"silence,times=4", "", true},
                          Case{"drop:3,times=4", "", true}, Case{"exception:4,times=1", "", true}}) {
        SCOPED_TRACE(c.fault);
        auto page = MakePage<LevelReferencePage>();
        page->UpdatePage(0);
        // The field is emptied because a number already in it would stay, and the instrument would
        // not be asked. This comes after the fill and before the fault, so the fault meets only
        // the read that the click starts.
        Type(*page, LevelReferencePage::kNewReferenceEdit, "");
        const std::size_t before = BoxTexts().size();
        if (*c.fault != 0) {
            AddFaultFromNow(LoggingPanelTest::host, c.fault);
        }
        FindControl<QAbstractButton>(page.get(), LevelReferencePage::kRemindLaterRadio)->click();
        // A fault that was not used up would otherwise reach the next row's page.
        LoggingPanelTest::host.Faults().Clear();
        EXPECT_EQ(Text(*page, LevelReferencePage::kNewReferenceEdit), QString::fromLatin1(c.shown));
        const std::vector<QString> all = BoxTexts();
        // The box list grows over the whole test, so only the boxes added since the count was
        // taken belong to this row. The size is asserted before shown[0] is read.
        const std::vector<QString> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_TRUE(shown[0].startsWith("Unable to read current depth reference."))
                << shown[0].toStdString();
        }
    }
}

// The new reference takes the language's decimal sign, typed key by key, and "."; a text that is not
// wholly a number keeps the page with the prompt.
TEST_F(LevelPagesTest, TheNewReferenceIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ConnectTo(1);
    LogLevel(5, kLevelMetres);
    config.levelSetup.measurementMode = 8;
    config.levelSetup.levelSubCategory = 5;
    config.levelSetup.levelReferenceMode = 3;
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        // The language is switched before the page is made, and the page, declared later, is
        // destroyed first, so it lives entirely within one language.
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        auto page = MakePage<LevelReferencePage>();
        page->UpdatePage(0);
        FindControl<QAbstractButton>(page.get(), LevelReferencePage::kNewReferenceRadio)->click();
        QLineEdit* edit = FindControl<QLineEdit>(page.get(), LevelReferencePage::kNewReferenceEdit);
        struct Case
        {
            QString text;
            bool keys; // typed key by key, through the field's filter
            float value; // 0: refused
        };
        // Only the first row depends on the language: "7,25" where the sign is a comma, "7.25"
        // where it is a point. The rows with "." must pass in every language. 0 can mark a refusal
        // because no accepted row stores 0.
        const Case cases[] = {{"7" + sign + "25", true, 7.25f}, {"500.5", true, 500.5f}, {"7.25", false, 7.25f},
                              {"7,2,5", false, 0.0f},          {"7x", false, 0.0f},    {"", false, 0.0f}};
        for (const Case& c : cases) {
            // None of the rows stores -1, so after a refusal it proves that nothing was written,
            // and after a success that the value is not left over from the row before.
            config.levelSetup.levelReferenceValue = -1.0f;
            if (c.keys) {
                // Key events pass through the field's filter one by one, as when a user types. The
                // comparison of the text afterwards shows that the filter swallowed none of them,
                // the decimal sign included.
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Backspace);
                QTest::keyClicks(edit, c.text);
                EXPECT_EQ(edit->text(), c.text);
            } else {
                // Set directly, so that texts like "7x" reach the check on leaving even if the
                // filter would not let them be typed.
                edit->setText(c.text);
            }
            const std::size_t boxes = BoxTexts().size();
            EXPECT_EQ(page->UpdatePage(1), c.value != 0.0f) << c.text.toStdString();
            if (c.value != 0.0f) {
                EXPECT_FLOAT_EQ(config.levelSetup.levelReferenceValue, c.value) << c.text.toStdString();
                EXPECT_EQ(BoxTexts().size(), boxes);
            } else {
                EXPECT_EQ(config.levelSetup.levelReferenceValue, -1.0f) << c.text.toStdString();
                EXPECT_EQ(LastBox().toStdString(), ShownProgramText(u"Please enter a number."))
                    << c.text.toStdString();
            }
        }
    }
}

// The reference a choice uses is refused beyond what the instrument's float keeps and the reports show
// whole, with the range in the language's words and the level's unit; the stored entries keep what
// they held.
TEST_F(LevelPagesTest, AReferenceBeyondItsRangeIsRefusedWithTheRangeInTheLanguage)
{
    ConnectTo(1);
    LogLevel(4, kLevelMetres);
    config.levelSetup.measurementMode = 4;
    config.levelSetup.levelSubCategory = 4;
    config.levelSetup.levelReferenceMode = 3;
    struct Case
    {
        int radio;
        int edit;
        const char* text;
        bool accepted;
    };
    // The range is ±999999 with its ends included: 999999 passes and 1000000 is refused, for both
    // references. Whole numbers of this size are held exactly by a float, so the stored value can
    // be compared without a tolerance.
    const Case cases[] = {
        {LevelReferencePage::kNewReferenceRadio, LevelReferencePage::kNewReferenceEdit, "99999999", false},
        {LevelReferencePage::kNewReferenceRadio, LevelReferencePage::kNewReferenceEdit, "-1000000", false},
        {LevelReferencePage::kNewReferenceRadio, LevelReferencePage::kNewReferenceEdit, "999999", true},
        {LevelReferencePage::kNewReferenceRadio, LevelReferencePage::kNewReferenceEdit, "-999999", true},
        {LevelReferencePage::kFirstReadingRadio, LevelReferencePage::kFirstReadingEdit, "1000000", false},
        {LevelReferencePage::kFirstReadingRadio, LevelReferencePage::kFirstReadingEdit, "-999999", true},
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // Built anew in each language, after the switch, because the sentence is translated. The
        // bounds and the unit take the place of %s, which gives "-999999 … 999999" followed by the
        // unit's text.
        QString rangeBox = QString::fromStdString(ShownProgramText(u"Please enter a value within %s."));
        rangeBox.replace("%s", QStringLiteral("-999999 … 999999 ") + ToQString(UnitIdToText(kLevelMetres)));
        auto page = MakePage<LevelReferencePage>();
        page->UpdatePage(0);
        for (const Case& c : cases) {
            FindControl<QAbstractButton>(page.get(), c.radio)->click();
            // Both fields first get a valid 4, then the one under test is overwritten. A value
            // left over from an earlier row can then never be the reason for a refusal.
            Type(*page, LevelReferencePage::kNewReferenceEdit, "4");
            Type(*page, LevelReferencePage::kFirstReadingEdit, "4");
            Type(*page, c.edit, c.text);
            config.levelSetup.levelReferenceValue = -1.0f;
            config.levelSetup.levelOffset = -1.0f;
            const std::size_t boxes = BoxTexts().size();
            EXPECT_EQ(page->UpdatePage(1), c.accepted) << c.text;
            // Each choice stores into its own entry: the new reference into levelReferenceValue,
            // the first reading into levelOffset. Both were set to -1 above, so a refused row must
            // leave its entry there.
            const float stored = c.edit == LevelReferencePage::kNewReferenceEdit
                                     ? config.levelSetup.levelReferenceValue
                                     : config.levelSetup.levelOffset;
            if (c.accepted) {
                EXPECT_EQ(stored, std::stof(c.text)) << c.text;
                EXPECT_EQ(BoxTexts().size(), boxes) << c.text;
            } else {
                EXPECT_EQ(stored, -1.0f) << c.text;
                ASSERT_EQ(BoxTexts().size(), boxes + 1) << c.text;
                EXPECT_EQ(LastBox(), rangeBox) << c.text;
                EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconWarning);
            }
        }
    }
}

TEST_F(LevelPagesTest, SpecificGravityOfTheFixedAndCustomChoices)
{
    ConnectTo(1);
    LogLevel(3, kLevelMetres);
    // Water types count from 1 and the radios from 0, so type 6 belongs to radio 5. That radio is
    // disabled with this instrument, so the fill cannot keep the choice: it falls back to type 1
    // with 0.999, and leaving stores that.
    config.levelSetup.waterType = 6;
    config.levelSetup.specificGravity = 0.0f;
    auto page = MakePage<GravityPage>();
    EXPECT_FALSE(FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[5])->isEnabled());
    page->UpdatePage(0);
    EXPECT_EQ(Text(*page, GravityPage::kGravityEdit), "0.999000")
        << "a dynamic choice off the sonde is fresh water";
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.waterType, 1);
    EXPECT_EQ(config.levelSetup.specificGravity, 0.999f);
    EXPECT_EQ(config.levelSetup.advancedSpecificGravityUsed, 0u);

    FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[3])->click();
    // Each value lies one hundredth outside the range of 0.10 to 10.00. The 0.1 typed afterwards
    // is the lower bound itself and has to pass.
    for (const char* refused : {"0.09", "10.01"}) {
        Type(*page, GravityPage::kGravityEdit, refused);
        EXPECT_FALSE(page->UpdatePage(1)) << refused;
        EXPECT_EQ(LastBox(), "Please enter a value for specific gravity between 0.10 and 10.00");
        EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconWarning);
    }
    Type(*page, GravityPage::kGravityEdit, "0.1");
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.specificGravity, 0.1f);
    EXPECT_EQ(config.levelSetup.waterType, 4);
}

// Typed key by key: a gravity with two decimal signs or none at all is refused with the gravity's range,
// in the language, and the stored gravity stays.
TEST_F(LevelPagesTest, AGravityWithTwoDecimalSignsOrNoneIsRefusedWithItsRangeInTheLanguage)
{
    ConnectTo(1);
    LogLevel(3, kLevelMetres);
    config.levelSetup.waterType = 4;
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        auto page = MakePage<GravityPage>();
        // The page is shown because the helper below gives the edit the focus and sends it real
        // key events.
        page->show();
        page->UpdatePage(0);
        FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[3])->click();
        QLineEdit* edit = FindControl<QLineEdit>(page.get(), GravityPage::kGravityEdit);
        // Selects and deletes the old text before typing, so each call starts from an empty field.
        // With no keys the field simply stays empty, which is the case of no gravity at all.
        auto typeKeys = [edit](const QString& keys) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, keys);
        };
        // 20 is a proper number above the upper bound of 10, so its box is the plain range message
        // in the current language. It is kept as the text that the malformed entries must show
        // too, which saves spelling out each translation.
        typeKeys("20");
        EXPECT_FALSE(page->UpdatePage(1));
        const QString rangeBox = LastBox();
        for (const QString& refused : {"1" + sign + "0" + sign + "1", QString("1.0.1"), QString()}) {
            config.levelSetup.specificGravity = 1.5f;
            typeKeys(refused);
            // Both decimal signs must arrive in the field. This shows that the refusal comes from
            // the check on leaving and not from a filter that dropped a key and left a valid
            // number.
            EXPECT_EQ(edit->text(), refused);
            const std::size_t boxes = BoxTexts().size();
            EXPECT_FALSE(page->UpdatePage(1)) << refused.toStdString();
            EXPECT_EQ(BoxTexts().size(), boxes + 1) << refused.toStdString();
            EXPECT_EQ(LastBox(), rangeBox) << refused.toStdString();
            EXPECT_EQ(config.levelSetup.specificGravity, 1.5f) << refused.toStdString();
        }
        // The same page must accept a good value after all the refusals: one sign of the language,
        // read as 1.01.
        typeKeys("1" + sign + "01");
        ASSERT_TRUE(page->UpdatePage(1));
        EXPECT_FLOAT_EQ(config.levelSetup.specificGravity, 1.01f);
    }
}

TEST_F(LevelPagesTest, FixedDensityOpensTheConversionAndDynamicDensityNeedsAFactor)
{
    // This test needs the dynamic density, which the page disables for the instrument of the fixed
    // choices test, so it connects to another one.
    ConnectTo(5);
    LogLevel(3, kLevelMetres);
    config.levelSetup.waterType = 1;
    config.levelSetup.advancedLatitude = 45.0;
    config.levelSetup.advancedElevation = 1000.0;
    config.levelSetup.advancedElevationUnitId = kLevelFeet;
    auto page = MakePage<GravityPage>();
    page->UpdatePage(0);
    {
        // The click does not return until the popup has closed, so the driver has to be in place
        // before it. The braces end its life before the next driver is made.
        ModalDialogDriver<CDlgWizardLogSetupConversionAdvanced> ok(
            [](CDlgWizardLogSetupConversionAdvanced& popup) {
                FindControl<QAbstractButton>(&popup, kIdOk)->click();
            });
        FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[4])->click();
        EXPECT_TRUE(ok.Acted()) << "choosing a fixed density opens its popup";
    }
    // The popup's result comes back into the field of the page: latitude 45 at 1000 feet gives
    // 0.999855, as in the popup's own test. Leaving then marks the advanced gravity as used, with
    // the dynamic factor at 0, since the density is fixed.
    EXPECT_EQ(Text(*page, GravityPage::kGravityEdit), "0.999855");
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.advancedSpecificGravityUsed, 1u);
    EXPECT_EQ(config.levelSetup.dynamicSpecificGravityFactor, 0.0f);

    // Dynamic density whose factor was never computed.
    config.levelSetup.waterType = 6;
    config.levelSetup.dynamicSpecificGravityFactor = 0.0f;
    {
        ModalDialogDriver<QDialog> cancel([](QDialog& popup) { popup.reject(); });
        page->UpdatePage(0);
        EXPECT_TRUE(cancel.Acted()) << "later fills open the popup of the choice";
    }
    // The cancelled popup left the factor at 0. For the dynamic density the factor is what gets
    // checked, against its own narrower range of 0.90 to 1.10.
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter a value for specific gravity between 0.90 and 1.10");
    // Written straight into the record in place of an OK in the popup. The page is not filled
    // again, so leaving reads the factor from the record at that moment. The fixed specific
    // gravity is stored as 0, since the factor now stands for it.
    config.levelSetup.dynamicSpecificGravityFactor = 0.999951f;
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.levelSetup.specificGravity, 0.0f);
    EXPECT_EQ(config.levelSetup.advancedSpecificGravityUsed, 1u);
}

// In a language with a decimal comma every choice of the page passes Next with what it put in the
// field itself, and stores that value.
TEST_F(LevelPagesTest, EveryGravityChoicePassesWithItsOwnPrefillInACommaLanguage)
{
    ConnectTo(5);
    LogLevel(3, kLevelMetres);
    config.levelSetup.waterType = 1;
    config.levelSetup.specificGravity = 1.5f;
    config.levelSetup.advancedLatitude = 45.0;
    config.levelSetup.advancedElevation = 1000.0;
    config.levelSetup.advancedElevationUnitId = kLevelFeet;
    for (const TestLanguage& language : {kTestLanguages[2], kTestLanguages[3]}) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        auto page = MakePage<GravityPage>();
        // In the second language the record still holds the last water type of the first run,
        // whose popup opens on later fills. No driver waits here, so the test counts on the first
        // fill of a new page opening none.
        page->UpdatePage(0);
        for (size_t i = 0; i < GravityPage::kWaterTypeRadios.size(); ++i) {
            SCOPED_TRACE(i);
            // Some choices open a popup, and without a driver the click on them would never
            // return. The others open none, so the test does not ask whether the driver acted.
            ModalDialogDriver<QDialog> ok(
                [](QDialog& popup) { FindControl<QAbstractButton>(&popup, kIdOk)->click(); });
            FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[i])->click();
            const QString shown = Text(*page, GravityPage::kGravityEdit);
            // A choice may leave the field empty, and then there is no stored number to compare
            // below. Any number the page puts in must carry the language's sign, since its own
            // prefill has to be read back on leaving.
            EXPECT_TRUE(shown.isEmpty() || shown.contains(QChar(language.sign))) << shown.toStdString();
            const std::size_t boxes = BoxTexts().size();
            ASSERT_TRUE(page->UpdatePage(1)) << shown.toStdString() << " " << LastBox().toStdString();
            EXPECT_EQ(BoxTexts().size(), boxes);
            EXPECT_EQ(config.levelSetup.waterType, i + 1);
            if (!shown.isEmpty()) {
                // The shown text is read back under the same language and compared with what was
                // stored. The result can be dereferenced because leaving the page with this very
                // text has just succeeded.
                EXPECT_FLOAT_EQ(config.levelSetup.specificGravity,
                                *ReadTypedFloat(shown.toStdU16String()));
            }
        }
    }
}

// The help beside the gravity field gives its typical range in the field's decimal sign ("0,997-1,000"
// beside "0,999000"), for every water type.
TEST_F(LevelPagesTest, TheGravityHelpGivesItsRangeInTheLanguagesSign)
{
    ConnectTo(5);
    LogLevel(3, kLevelMetres);
    // A point between two digits means a number in the wrong form. Asking for digits on both sides
    // keeps the full stop at the end of a sentence from matching.
    const QRegularExpression pointNumber(QStringLiteral("\\d\\.\\d"));
    for (const TestLanguage& language : {kTestLanguages[1], kTestLanguages[2], kTestLanguages[3]}) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // The sign is escaped because an unescaped "." in a pattern matches any character, and the
        // test would then find a number almost anywhere.
        const QRegularExpression signNumber(
            QStringLiteral("\\d") + QRegularExpression::escape(QChar(language.sign)) + QStringLiteral("\\d"));
        auto page = MakePage<GravityPage>();
        page->UpdatePage(0);
        // Both patterns run over the same text: no help may hold a number with a point, and all
        // but the one at index 1 must hold one with the language's sign. The second check keeps a
        // help that lost its range from passing the first.
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            FindControl<QAbstractButton>(page.get(), GravityPage::kWaterTypeRadios[i])->click();
            const QString help = FindControl<QLabel>(page.get(), GravityPage::kDescriptionLabel)->text();
            EXPECT_FALSE(pointNumber.match(help).hasMatch()) << help.toStdString();
            // Brackish water's help names no range.
            EXPECT_EQ(signNumber.match(help).hasMatch(), i != 1) << help.toStdString();
        }
    }
}
