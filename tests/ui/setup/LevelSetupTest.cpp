// The level set-up against the test instrument: the specific gravity page, the reference page and the
// reference reminder, and the wizard that reads the instrument as it opens, leads through the pages and
// writes the record at Finish, each on a faulty line too.
#include "ProbeSetupFixture.h"

#include "controls/CDpiTools.h"
#include "controls/CLabel.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/LineClock.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "modbus/CModbusComm.h"
#include "services/GraphTemplate.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "support/LateAnswerFaults.h"
#include "support/LineAtBoxes.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/RecordingPromptSink.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"
#include "ui/setup/LevelReferenceReminder.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <map>

namespace {

using LevelGravityPage = CDlgWizardLevelSetupConversionType;
using LevelReferencePage = CDlgWizardLevelSetupLevelReference;
using LevelReminder = CDlgWizardLevelReferenceBase;
using LevelWizard = CDlgWizardLevelSetupBase;

// The level logger's set-up registers.
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kGravityRegister = 40100;
constexpr uint16_t kReferenceRegister = 40104;
constexpr uint16_t kSoftwareRegister = 49095;
constexpr uint32_t kLevelReminderBit = 0x80000000u;
constexpr uint16_t kLevelFeet = 38;
// The multiparameter sonde's.
constexpr uint16_t kSondeGravityRegister = 40122;
constexpr uint16_t kSondeFactorRegister = 40154;

class LevelSetupTest : public ProbeSetupTest
{
protected:
    // The level logger's depth is reported in feet.
    // A fastest sample time of 0 lets a reference write wait no more than a write's time-out.
    void Serve(uint16_t typeId = 1, std::optional<uint16_t> fastestMs = std::nullopt)
    {
        velsim::InstrumentDescription desc = Instrument(typeId);
        if (typeId == 1) {
            desc.sensors[0].parameters[2].unitId = kLevelFeet;
        }
        if (fastestMs) {
            desc.sensors[0].fastestMs = *fastestMs;
        }
        if (OnMemoryLine()) {
            ServeOnMemoryLineWith(desc, onMemoryLine);
        } else {
            ServeOnPtyWith(desc);
        }
    }
    // The fault tables meet the instrument on the line in memory: their waits cost no real time.
    virtual bool OnMemoryLine() const { return onMemoryLine; }
    static QString LongUnitName() { return QString::fromStdString(GetUnitName(kLevelFeet).ToUtf8()); }
    static QString ShortUnitName() { return QString::fromStdString(UnitIdToText(kLevelFeet).ToUtf8()); }

    template <class T> void SetF32(uint16_t reg, T value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().SetF32(reg, static_cast<float>(value)); });
    }
    float F32(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    void SetWord(uint16_t reg, uint16_t value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().Set(reg, value); });
    }
    uint16_t Word(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    // The output a level logger logs, as a write of its mode leaves it: the level parameter renamed too.
    void SetLevelMode(uint16_t mode)
    {
        host.With([&](velsim::Instrument& i) {
            i.Bank().Set(kLevelModeRegister, mode);
            i.Sensors().SetLevelParameterId(1, mode);
        });
    }
    void SetSoftware(uint32_t value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().SetU32(kSoftwareRegister, value); });
    }
    uint32_t Software()
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetU32(kSoftwareRegister); });
    }
    // Every word of the set-up area 40001-40199.
    std::map<uint16_t, uint16_t> SetupArea()
    {
        std::map<uint16_t, uint16_t> words;
        host.With([&](velsim::Instrument& i) {
            for (uint16_t reg = 40001; reg < 40200; ++reg) {
                words[reg] = i.Bank().Get(reg);
            }
        });
        return words;
    }
    std::vector<std::string> NewBoxTexts(std::size_t before) const
    {
        const std::vector<std::string> all = BoxTexts();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    static QLineEdit& Edit(QWidget& w, int id) { return *FindControl<QLineEdit>(&w, id); }
    static QAbstractButton& Button(QWidget& w, int id) { return *FindControl<QAbstractButton>(&w, id); }
    static QString LabelText(QWidget& w, int id) { return FindControl<CLabel>(&w, id)->text(); }
    static QString Message(uint32_t id) { return QString::fromStdString(Text(id)); }
    static void PressEnter(QWidget& w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    static void PressEscape(QWidget& w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }
    static int GravityRadio(uint16_t choice) { return LevelGravityPage::kChoices[choice - 1].radioId; }
    static bool Checked(QWidget& w, uint16_t choice) { return Button(w, GravityRadio(choice)).isChecked(); }
};

// Specific gravity page -----------------------------------------------------------------------------------

TEST_F(LevelSetupTest, TheGravityPageOpensOnTheChoiceOfTheInstrumentsValue)
{
    Serve();
    struct Case
    {
        float gravity;
        uint16_t choice;
        const char* shown;
        bool editable;
    };
    for (const Case c : {Case{1.024f, 3, "1.024000", false}, Case{0.999f, 1, "0.999000", false},
                         Case{1.0f, 4, "1.000000", true}}) {
        SetF32(kGravityRegister, c.gravity);
        CLevelConfigurationData_s record;
        LevelGravityPage page(facade);
        page.SetConfigData(&record);
        ASSERT_TRUE(page.UpdatePage(0));
        EXPECT_TRUE(Checked(page, c.choice)) << c.shown;
        EXPECT_EQ(Edit(page, LevelGravityPage::kGravityEdit).text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(Edit(page, LevelGravityPage::kGravityEdit).isEnabled(), c.editable);
        EXPECT_FLOAT_EQ(record.specificGravity, c.gravity);
        // A level logger measures no density: the dynamic choice is not offered.
        EXPECT_FALSE(Button(page, GravityRadio(6)).isEnabled());
    }
}

TEST_F(LevelSetupTest, ACustomGravityOutsideItsRangeIsRefusedAndTheEndsPass)
{
    Serve();
    SetF32(kGravityRegister, 1.0f);
    struct Case
    {
        const char* text;
        bool passes;
    };
    for (const Case c :
         {Case{"0.05", false}, Case{"12", false}, Case{"abc", false}, Case{"0.1", true}, Case{"10", true}}) {
        CLevelConfigurationData_s record;
        LevelGravityPage page(facade);
        page.SetConfigData(&record);
        page.UpdatePage(0);
        Edit(page, LevelGravityPage::kGravityEdit).setText(QString::fromLatin1(c.text));
        const std::size_t before = BoxTexts().size();
        EXPECT_EQ(page.UpdatePage(1), c.passes) << c.text;
        if (c.passes) {
            EXPECT_TRUE(NewBoxTexts(before).empty());
            EXPECT_FLOAT_EQ(record.specificGravity, std::strtof(c.text, nullptr));
            EXPECT_EQ(record.waterType, 4);
            EXPECT_EQ(record.advancedSpecificGravityUsed, 0u);
        } else {
            EXPECT_EQ(
                NewBoxTexts(before),
                std::vector<std::string>{"Please enter a value for specific gravity between 0.10 and 10.00"});
            EXPECT_FLOAT_EQ(record.specificGravity, 1.0f);
        }
    }
}

TEST_F(LevelSetupTest, ASondesDynamicFactorOpensOnTheDynamicChoiceAndIsChecked)
{
    Serve(5);
    SetF32(kSondeGravityRegister, 1.0f);
    SetF32(kSondeFactorRegister, 1.2f);
    CLevelConfigurationData_s record;
    LevelGravityPage page(facade);
    page.SetConfigData(&record);
    ASSERT_TRUE(page.UpdatePage(0));
    EXPECT_TRUE(Checked(page, 6));
    EXPECT_TRUE(Edit(page, LevelGravityPage::kGravityEdit).text().isEmpty());
    EXPECT_TRUE(Button(page, LevelGravityPage::kDynamicDensityConfigure).isEnabled());
    EXPECT_EQ(LabelText(page, LevelGravityPage::kDescriptionLabel), Message(1323));
    const std::size_t before = BoxTexts().size();
    EXPECT_FALSE(page.UpdatePage(1));
    EXPECT_EQ(NewBoxTexts(before),
              std::vector<std::string>{"Please enter a value for specific gravity between 0.90 and 1.10"});

    // A factor in range passes and marks the gravitational compensation.
    record.dynamicSpecificGravityFactor = 1.1f;
    EXPECT_TRUE(page.UpdatePage(1));
    EXPECT_EQ(record.waterType, 6);
    EXPECT_EQ(record.advancedSpecificGravityUsed, 1u);
}

TEST_F(LevelSetupTest, TheMultiSensorSondesDynamicModeNeedsNoConfiguration)
{
    Serve(18);
    SetWord(LevelGravityPage::kDynamicModeRegister, 1);
    CLevelConfigurationData_s record;
    record.dynamicSpecificGravityFactor = 5.0f;
    LevelGravityPage page(facade);
    page.SetConfigData(&record);
    ASSERT_TRUE(page.UpdatePage(0));
    EXPECT_TRUE(Checked(page, 6));
    EXPECT_EQ(Button(page, GravityRadio(6)).text(), QStringLiteral("Dynamic density"));
    EXPECT_EQ(LabelText(page, LevelGravityPage::kDescriptionLabel), Message(1371));
    EXPECT_TRUE(Button(page, LevelGravityPage::kDynamicDensityConfigure).isHidden());
    EXPECT_TRUE(page.UpdatePage(1));
    EXPECT_EQ(record.waterType, 6);
}

TEST_F(LevelSetupTest, FixedDensityAfterTheFillOpensItsPopupAtOnceAndCancelKeepsTheValue)
{
    Serve();
    SetF32(kGravityRegister, 1.012f);
    CLevelConfigurationData_s record;
    LevelGravityPage page(facade);
    page.SetConfigData(&record);
    page.UpdatePage(0);
    ModalDialogDriver<CDlgWizardLogSetupConversionAdvanced> driver([](QDialog& popup) { popup.reject(); });
    Button(page, GravityRadio(5)).click();
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(Checked(page, 5));
    EXPECT_FALSE(Checked(page, 2));
    EXPECT_EQ(Edit(page, LevelGravityPage::kGravityEdit).text(), QStringLiteral("1.012000"));
    EXPECT_TRUE(Button(page, LevelGravityPage::kFixedDensityConfigure).isEnabled());
    EXPECT_TRUE(page.UpdatePage(1));
    EXPECT_EQ(record.waterType, 5);
    EXPECT_FLOAT_EQ(record.specificGravity, 1.012f);
    EXPECT_EQ(record.advancedSpecificGravityUsed, 1u);
}

// Level reference page ----------------------------------------------------------------------------------

TEST_F(LevelSetupTest, TheReferencePageShowsTheHeadingInstructionAndPictureOfTheOutput)
{
    Serve();
    struct Case
    {
        uint16_t output;
        uint32_t heading;
        uint32_t instruction;
    };
    for (const Case c : {Case{4, 622, 627}, Case{7, 624, 626}, Case{5, 623, 626}, Case{8, 623, 626}}) {
        CLevelConfigurationData_s record;
        record.levelSubCategory = c.output;
        record.measurementMode = LevelModeToParameterId(c.output);
        record.levelReferenceValue = 12.5f;
        LevelReferencePage page(facade);
        page.SetConfigData(&record);
        ASSERT_TRUE(page.UpdatePage(0));
        EXPECT_EQ(LabelText(page, LevelReferencePage::kHeadingLabel), Message(c.heading)) << c.output;
        EXPECT_EQ(LabelText(page, LevelReferencePage::kInstructionLabel), Message(c.instruction));
        EXPECT_EQ(LabelText(page, LevelReferencePage::kReferenceUnitLabel), LongUnitName());
        EXPECT_EQ(LabelText(page, LevelReferencePage::kReadingUnitLabel), LongUnitName());
        EXPECT_EQ(Edit(page, LevelReferencePage::kReferenceEdit).text(), QStringLiteral("12.5"));
        EXPECT_TRUE(page.IsReadingRefreshed());
        EXPECT_FALSE(Button(page, LevelReferencePage::kRemindRadio).isEnabled());
        EXPECT_TRUE(Button(page, LevelReferencePage::kSetNowRadio).isChecked());

        Edit(page, LevelReferencePage::kReferenceEdit).setText(QStringLiteral("3.25"));
        ASSERT_TRUE(page.UpdatePage(1));
        EXPECT_FLOAT_EQ(record.levelReferenceValue, 3.25f);
        EXPECT_EQ(record.levelReferenceMode, 3);
        EXPECT_FALSE(page.IsReadingRefreshed());
    }
}

TEST_F(LevelSetupTest, TheLiveReadingTakesTheDigitsOfTheLevelParameter)
{
    Serve();
    BuildParameterDigitSettings();
    ParameterSettingArray<CParameterDigitSetting_st> digits;
    digits.push_back(std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{3, 2}));
    ASSERT_EQ(Settings().SetParameterConfigs(digits), 1);
    // The depth is the third parameter of the level sensor on port 1.
    host.With([](velsim::Instrument& i) { i.Bank().SetF32(43000 + 37 + 16, 12.3456f); });
    CLevelConfigurationData_s record;
    record.levelSubCategory = 4;
    record.measurementMode = 4;
    LevelReferencePage page(facade);
    page.SetConfigData(&record);
    page.UpdatePage(0);
    EXPECT_EQ(Edit(page, LevelReferencePage::kReadingEdit).text(), QStringLiteral("12.35"));
}

TEST_F(LevelSetupTest, AFailedFirstReadingStartsNoRefreshAndKeepsTheTexts)
{
    Serve();
    CLevelConfigurationData_s record;
    record.levelSubCategory = 4;
    record.measurementMode = 4;
    LevelReferencePage page(facade);
    page.SetConfigData(&record);
    Edit(page, LevelReferencePage::kReadingEdit).setText(QStringLiteral("before"));
    facade.Disconnect();
    boxes.emplace(kMessageBoxIdOk);
    ASSERT_TRUE(page.UpdatePage(0));
    EXPECT_FALSE(page.IsReadingRefreshed());
    EXPECT_EQ(Edit(page, LevelReferencePage::kReadingEdit).text(), QStringLiteral("before"));
    EXPECT_EQ(LabelText(page, LevelReferencePage::kReferenceUnitLabel), QString());
}

// Level reference reminder ------------------------------------------------------------------------------

TEST_F(LevelSetupTest, EnterInTheReminderWritesTheReferenceClearsTheReminderAndConfirms)
{
    Serve();
    SetLevelMode(4);
    SetSoftware(kLevelReminderBit);
    LevelReminder reminder(facade, 0);
    EXPECT_EQ(LabelText(reminder, LevelReminder::kReferenceUnitLabel), ShortUnitName());
    EXPECT_NE(ShortUnitName(), LongUnitName());
    EXPECT_TRUE(reminder.IsReadingRefreshed());
    const std::size_t before = BoxTexts().size();
    ModalDialogDriver<LevelReminder> driver([](LevelReminder& shown) {
        Edit(shown, LevelReminder::kReferenceEdit).setText(QStringLiteral("7.75"));
        PressEnter(Edit(shown, LevelReminder::kReferenceEdit));
        if (shown.isVisible()) {
            shown.reject(); // the failure shows below
        }
    });
    EXPECT_EQ(reminder.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.Acted());
    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 7.75f);
    EXPECT_EQ(Software() & kLevelReminderBit, 0u);
    EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{Text(LevelReminder::kReferenceSetText)});
}

TEST_F(LevelSetupTest, EnterWritesTheReferenceAlsoWhileABottomButtonHasTheFocus)
{
    Serve();
    SetLevelMode(4);
    for (const int button : {kIdCancel, kIdOk}) {
        SCOPED_TRACE(button);
        SetSoftware(kLevelReminderBit);
        SetF32(kReferenceRegister, 2.0f);
        LevelReminder reminder(facade, 1);
        ModalDialogDriver<LevelReminder> driver([&](LevelReminder& shown) {
            Edit(shown, LevelReminder::kReferenceEdit).setText(QStringLiteral("6.25"));
            Button(shown, button).setFocus();
            PressEnter(Button(shown, button));
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        EXPECT_EQ(reminder.exec(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 6.25f);
        EXPECT_EQ(Software() & kLevelReminderBit, 0u);
    }
}

TEST_F(LevelSetupTest, TheRemindersCancelClearsOnlyWithItsFlagAndEscapeTouchesNothing)
{
    Serve();
    SetLevelMode(4);
    struct Case
    {
        uint8_t flag;
        bool escape;
        bool clears;
    };
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{1, true, false}}) {
        SetSoftware(kLevelReminderBit);
        SetF32(kReferenceRegister, 2.0f);
        const std::size_t before = BoxTexts().size();
        LevelReminder reminder(facade, c.flag);
        ModalDialogDriver<LevelReminder> driver([&](LevelReminder& shown) {
            Edit(shown, LevelReminder::kReferenceEdit).setText(QStringLiteral("9"));
            if (c.escape) {
                PressEscape(shown);
            } else {
                Button(shown, kIdCancel).click();
            }
        });
        EXPECT_EQ(reminder.exec(), QDialog::Rejected);
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 2.0f);
        EXPECT_EQ((Software() & kLevelReminderBit) == 0, c.clears) << int(c.flag) << c.escape;
        EXPECT_EQ(NewBoxTexts(before),
                  c.clears ? std::vector<std::string>{Text(LevelReminder::kCurrentReferenceUsedText)}
                           : std::vector<std::string>{});
    }
}

TEST_F(LevelSetupTest, TheCheckedReminderOpensNothingWhileTheInstrumentAsksForNoReference)
{
    Serve();
    SetLevelMode(4);
    SetSoftware(0);
    bool opened = false;
    ModalDialogDriver<LevelReminder> driver([&](LevelReminder& shown) {
        opened = true;
        shown.reject();
    });
    EXPECT_TRUE(ShowLevelReferenceReminder(facade, true, 1, panel.get()));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Software(), 0u);
}

// Wizard --------------------------------------------------------------------------------------------

class LevelWizardTest : public LevelSetupTest
{
protected:
    void SetUp() override
    {
        LevelSetupTest::SetUp();
        Serve(1, FastestSampleMs());
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
        SetSoftware(kLevelReminderBit);
    }
    virtual std::optional<uint16_t> FastestSampleMs() const { return std::nullopt; }
    int RunWizard(const std::function<void(LevelWizard&)>& act)
    {
        LevelWizard wizard(facade);
        ModalDialogDriver<LevelWizard> driver([&](LevelWizard& shown) { act(shown); });
        const int result = wizard.exec();
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    static void ChooseOutput(LevelWizard& w, uint16_t output)
    {
        for (const auto& choice : CDlgWizardLevelSetupMeasurementMode::kModeRadios) {
            if (choice.mode == output) {
                Button(w.ModePage(), choice.radioId).click();
            }
        }
    }
    static void Next(LevelWizard& w) { Button(w, LevelWizard::kNextButton).click(); }
    static void Back(LevelWizard& w) { Button(w, LevelWizard::kBackButton).click(); }
    static void Finish(LevelWizard& w) { Button(w, LevelWizard::kFinishButton).click(); }
};

// Every step shows Back, then the step forward (Next, on the last step OK), then Cancel, from left to
// right; a click where Back, Next or Cancel stood meets Back, OK or Cancel on the last step.
TEST_F(LevelWizardTest, EveryStepKeepsBackForwardCancelFromLeftToRight)
{
    SetLevelMode(4);
    SetF32(kGravityRegister, 1.0f);
    const int result = RunWizard([&](LevelWizard& w) {
        auto place = [&w](int id) {
            QWidget& button = Button(w, id);
            return button.isVisible() ? QRect(button.mapTo(&w, QPoint(0, 0)), button.size()) : QRect();
        };
        auto order = [&](int back, int forward, int cancel) {
            const QRect b = place(back), f = place(forward), c = place(cancel);
            ASSERT_TRUE(b.isValid() && f.isValid() && c.isValid());
            EXPECT_LE(b.right(), f.left());
            EXPECT_LE(f.right(), c.left());
        };
        const QRect back = place(LevelWizard::kBackButton), next = place(LevelWizard::kNextButton),
                    cancel = place(LevelWizard::kCancelButton);
        order(LevelWizard::kBackButton, LevelWizard::kNextButton, LevelWizard::kCancelButton);
        ChooseOutput(w, 3);
        Next(w);
        ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
        order(LevelWizard::kBackButton, LevelWizard::kFinishButton, LevelWizard::kLastStepCancelButton);
        EXPECT_FALSE(place(LevelWizard::kNextButton).isValid());
        EXPECT_TRUE(place(LevelWizard::kBackButton).contains(back.center()));
        EXPECT_TRUE(place(LevelWizard::kFinishButton).contains(next.center()));
        EXPECT_TRUE(place(LevelWizard::kLastStepCancelButton).contains(cancel.center()));
        EXPECT_LE(place(LevelWizard::kLastStepCancelButton).right(), w.width());
        Button(w, LevelWizard::kLastStepCancelButton).click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

// Both depths, of ground water (3) and of surface water (6), log the depth over the sensor: no reference.
TEST_F(LevelWizardTest, EachDepthGoesStraightToTheGravityPageAndFinishWritesOnlyGravityAndMode)
{
    for (const uint16_t output : {3, 6}) {
        SCOPED_TRACE(output);
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
        SetSoftware(kLevelReminderBit);
        const std::map<uint16_t, uint16_t> before = SetupArea();
        const int result = RunWizard([&](LevelWizard& w) {
            EXPECT_EQ(w.GetStep(), LevelWizard::kModeStep);
            // The instrument logs depth to water: the page opens on it.
            EXPECT_EQ(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&w.ModePage()), 4);
            EXPECT_FALSE(Button(w, LevelWizard::kBackButton).isEnabled());
            EXPECT_TRUE(Button(w, LevelWizard::kFinishButton).isHidden());
            ChooseOutput(w, output);
            Next(w);
            EXPECT_EQ(w.GetStep(), LevelWizard::kGravityStep);
            EXPECT_FALSE(Button(w, LevelWizard::kNextButton).isEnabled());
            EXPECT_FALSE(Button(w, LevelWizard::kFinishButton).isHidden());
            EXPECT_TRUE(Button(w, LevelWizard::kCancelButton).isHidden());
            EXPECT_FALSE(Button(w, LevelWizard::kLastStepCancelButton).isHidden());
            Back(w);
            EXPECT_EQ(w.GetStep(), LevelWizard::kModeStep);
            Next(w);
            Button(w.GravityPage(), GravityRadio(3)).click();
            Finish(w);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        std::map<uint16_t, uint16_t> after = SetupArea();
        EXPECT_EQ(after[kLevelModeRegister], 3);
        EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.024f);
        // The reference and the reminder stay as they were.
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f);
        for (const uint16_t changed :
             {kLevelModeRegister, kGravityRegister, uint16_t(kGravityRegister + 1)}) {
            after.erase(changed);
        }
        std::map<uint16_t, uint16_t> unchanged = before;
        for (const uint16_t changed :
             {kLevelModeRegister, kGravityRegister, uint16_t(kGravityRegister + 1)}) {
            unchanged.erase(changed);
        }
        EXPECT_EQ(after, unchanged);
        EXPECT_EQ(Software(), kLevelReminderBit);
    }
}

TEST_F(LevelWizardTest, DepthToWaterPassesTheReferencePageAndFinishWritesTheWholeSetup)
{
    const int result = RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 4);
        Next(w);
        EXPECT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
        EXPECT_TRUE(Button(w, LevelWizard::kBackButton).isEnabled());
        EXPECT_EQ(Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).text(), QStringLiteral("1.5"));
        Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).setText(QStringLiteral("12.5"));
        Next(w);
        EXPECT_EQ(w.GetStep(), LevelWizard::kGravityStep);
        Back(w);
        EXPECT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
        Next(w);
        Button(w.GravityPage(), GravityRadio(3)).click();
        Finish(w);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.024f);
    EXPECT_EQ(Word(kLevelModeRegister), 4);
    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 12.5f);
    EXPECT_EQ(Software() & kLevelReminderBit, 0u);
}

// The mode or the reference unreadable when the wizard opens (they answer again meanwhile): one box
// names what could not be read; the mode page then shows no mode and Next waits for the user's choice,
// the reference page shows no reference and Next asks for a number; the instrument keeps what it held
// until the user has chosen or typed it.
TEST_F(LevelWizardTest, WhatCouldNotBeReadAtOpenIsNeitherShownNorWrittenUntilEntered)
{
    struct Case
    {
        const char* name;
        uint16_t reg;
        uint16_t count;
        const char* box;
        float written;
    };
    const Case cases[] = {{"Mode", kLevelModeRegister, 1,
                           "Unable to read Level Measurement Mode.\nOriginal Error: [81010002]", 1.5f},
                          {"Reference", kReferenceRegister, 2,
                           "Unable to read current depth reference.\nOriginal Error: [81010002]", 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool modeUnread = c.reg == kLevelModeRegister;
        SetLevelMode(4);
        SetF32(kReferenceRegister, 1.5f);
        boxes.emplace(kMessageBoxIdOk);
        host.With([&](velsim::Instrument& i) { i.Bank().Remove(c.reg, c.count); });
        const int result = RunWizard([&](LevelWizard& w) {
            host.With([&](velsim::Instrument& i) { i.Bank().Define(c.reg, c.count, true); });
            SetLevelMode(4);
            SetF32(kReferenceRegister, 1.5f);
            EXPECT_EQ(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&w.ModePage()),
                      modeUnread ? 0 : 4);
            EXPECT_EQ(Button(w, LevelWizard::kNextButton).isEnabled(), !modeUnread);
            if (modeUnread) {
                ChooseOutput(w, 4);
                EXPECT_TRUE(Button(w, LevelWizard::kNextButton).isEnabled());
            }
            Next(w);
            ASSERT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
            QLineEdit& reference = Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit);
            EXPECT_EQ(reference.text().isEmpty(), !modeUnread) << reference.text().toStdString();
            if (!modeUnread) {
                Next(w);
                EXPECT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
                reference.setText(QStringLiteral("2.5"));
            }
            Next(w);
            ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
            Button(w.GravityPage(), GravityRadio(3)).click();
            Finish(w);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(Word(kLevelModeRegister), 4);
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), c.written);
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(texts[0].starts_with(c.box)) << texts[0];
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Please enter a number."), modeUnread ? 0 : 1);
    }
}

// A specific gravity the instrument does not give is neither guessed on the gravity page nor written: the
// page opens on the custom choice with an empty field, Finish asks for a gravity in range, and only the one
// typed is written.
TEST_F(LevelWizardTest, AGravityThatCouldNotBeReadIsNeitherShownNorWrittenUntilTyped)
{
    SetLevelMode(3);
    SetF32(kGravityRegister, 1.012f);
    boxes.emplace(kMessageBoxIdOk);
    host.With([&](velsim::Instrument& i) { i.Bank().Remove(kGravityRegister, 2); });
    const std::string range =
        Utf16ToUtf8(FormatTextOf(LoadMessageText(LevelGravityPage::kRangeText).View(), 0.1, 10.0));
    std::vector<std::string> atFinish;
    const int result = RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        Next(w);
        ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
        QLineEdit& gravity = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit);
        EXPECT_TRUE(gravity.text().isEmpty()) << gravity.text().toStdString();
        EXPECT_TRUE(
            Button(w.GravityPage(), GravityRadio(LevelGravityPage::kCustomGravityChoice)).isChecked());
        host.With([&](velsim::Instrument& i) { i.Bank().Define(kGravityRegister, 2, true); });
        SetF32(kGravityRegister, 1.012f);
        const std::size_t before = BoxTexts().size();
        Finish(w);
        EXPECT_TRUE(w.isVisible());
        const std::vector<std::string> all = BoxTexts();
        atFinish.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.012f);
        gravity.setText(QStringLiteral("1.025"));
        Finish(w);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(atFinish, std::vector<std::string>{range});
    EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.025f);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("Original Error: [81010002]"), std::string::npos) << texts[0];
}

TEST_F(LevelWizardTest, EnterOnTheModePageDoesNothingAndARefusedGravityKeepsTheWizardOpen)
{
    const int result = RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        PressEnter(Button(w, LevelWizard::kNextButton));
        PressEnter(w);
        EXPECT_EQ(w.GetStep(), LevelWizard::kModeStep);
        EXPECT_TRUE(w.isVisible());
        Next(w);
        Button(w.GravityPage(), GravityRadio(4)).click();
        Edit(w.GravityPage(), LevelGravityPage::kGravityEdit).setText(QStringLiteral("12"));
        Finish(w);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.GetStep(), LevelWizard::kGravityStep);
        Button(w, LevelWizard::kLastStepCancelButton).click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(Word(kLevelModeRegister), 4);
    EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.0f);
}

TEST_F(LevelWizardTest, AFinishTheInstrumentDoesNotAnswerSaysSoAtOnceEachTime)
{
    const int result = RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        Next(w);
        Button(w.GravityPage(), GravityRadio(3)).click();
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            AddFaultFromNow(host, "silence,fn=16,times=2");
            const std::size_t before = BoxTexts().size();
            Finish(w);
            EXPECT_TRUE(w.isVisible());
            ASSERT_EQ(BoxTexts().size(), before + 1);
            EXPECT_EQ(BoxTexts().back().rfind(Text(465), 0), 0u) << BoxTexts().back();
            EXPECT_NE(BoxTexts().back().find("Original Error: ["), std::string::npos) << BoxTexts().back();
            host.Faults().Clear();
        }
        Button(w, LevelWizard::kLastStepCancelButton).click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(LevelWizardTest, AFinishTheInstrumentRefusesMidWaySaysInOneBoxWhatItNowHolds)
{
    struct Case
    {
        uint16_t output;
        uint16_t refused; // the registers the instrument takes no write to
        uint16_t words;
        std::string held;
    };
    const std::string kPartly = "The sensor is only partly set up: run the level set-up again.";
    // The specific gravity (1.024) goes first and stays written; the rest is as it was or as far as
    // the sequence came: the sensor is partly set up.
    for (const Case& c : {Case{4, kLevelModeRegister, 1,
                               "The instrument now holds:\nSpecific Gravity:\t1.024\n"
                               "Level Measurement Mode:\tDepth To Water\nLevel Reminder:\tOn\n"
                               "Level Reference Value:\t1.5\n\n" +
                                   kPartly},
                          Case{5, kReferenceRegister, 2,
                               "The instrument now holds:\nSpecific Gravity:\t1.024\n"
                               "Level Measurement Mode:\tSurface Elevation\nLevel Reminder:\tOff\n"
                               "Level Reference Value:\t1.5\n\n" +
                                   kPartly},
                          // The mode stayed depth to water: its reference is told as well.
                          Case{3, kLevelModeRegister, 1,
                               "The instrument now holds:\nSpecific Gravity:\t1.024\n"
                               "Level Measurement Mode:\tDepth To Water\nLevel Reminder:\tOn\n"
                               "Level Reference Value:\t1.5\n\n" +
                                   kPartly}}) {
        SCOPED_TRACE(c.output);
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
        SetSoftware(kLevelReminderBit);
        // Connected again, so that the program knows the instrument's set-up as it now is.
        facade.Disconnect();
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        host.With([&](velsim::Instrument& i) { i.Bank().Define(c.refused, c.words, false); });
        const std::size_t before = BoxTexts().size();
        const int result = RunWizard([&](LevelWizard& w) {
            ChooseOutput(w, c.output);
            Next(w);
            if (c.output != 3) {
                Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).setText(QStringLiteral("12.5"));
                Next(w);
            }
            Button(w.GravityPage(), GravityRadio(3)).click();
            Finish(w);
            EXPECT_TRUE(w.isVisible());
            w.reject();
        });
        host.With([&](velsim::Instrument& i) { i.Bank().Define(c.refused, c.words, true); });
        EXPECT_EQ(result, QDialog::Rejected);
        const std::vector<std::string> shown = NewBoxTexts(before);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(Text(465) + "\nOriginal Error: [", 0), 0u) << shown[0];
        const std::string tail = std::string("\n\n") + c.held;
        EXPECT_EQ(shown[0].substr(shown[0].size() - std::min(shown[0].size(), tail.size())), tail)
            << shown[0];
        EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.024f);
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f);
    }
}

TEST_F(LevelWizardTest, APartlySetSensorIsToldInTheLanguage)
{
    const ScopedLanguage german(kTestLanguages[2]);
    SelectProgramTextLanguage(kTestLanguages[2].index);
    host.With([&](velsim::Instrument& i) { i.Bank().Define(kLevelModeRegister, 1, false); });
    const std::size_t before = BoxTexts().size();
    RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        Next(w);
        Button(w.GravityPage(), GravityRadio(3)).click();
        Finish(w);
        w.reject();
    });
    host.With([&](velsim::Instrument& i) { i.Bank().Define(kLevelModeRegister, 1, true); });
    SelectProgramTextLanguage(0);
    const std::vector<std::string> shown = NewBoxTexts(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Das Gerät enthält jetzt:"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(
                  "Der Sensor ist nur teilweise eingerichtet: Führen Sie die Pegeleinrichtung erneut aus."),
              std::string::npos)
        << shown[0];
}

TEST_F(LevelWizardTest, WithoutAnInstrumentTheWizardSaysSoAndStillOpens)
{
    facade.Disconnect();
    boxes.emplace(kMessageBoxIdOk);
    const int result = RunWizard([&](LevelWizard& w) {
        EXPECT_EQ(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&w.ModePage()), 3);
        w.reject();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().front(), Text(193));
}

TEST_F(LevelWizardTest, TheButtonsSitWhereTheyBelongScaledByTheScreen)
{
    struct Case
    {
        double dpi;
        QRect next;
        QRect cancel;
    };
    // Positions and sizes in 96-dpi pixels times the screen factor, truncated.
    for (const Case c : {Case{96.0, QRect(441, 394, 39, 40), QRect(486, 394, 93, 40)},
                         Case{120.0, QRect(551, 492, 48, 50), QRect(607, 492, 116, 50)}}) {
        SetScreenLogicalDpiOverride(QSizeF(c.dpi, c.dpi));
        LevelWizard wizard(facade);
        EXPECT_EQ(Button(wizard, LevelWizard::kNextButton).geometry(), c.next) << c.dpi;
        EXPECT_EQ(Button(wizard, LevelWizard::kCancelButton).geometry(), c.cancel) << c.dpi;
    }
    SetScreenLogicalDpiOverride(QSizeF());
}

// Level set-up opening with a fault at each read --------------------------------------------------------

// The wizard opens on an instrument that holds depth to water (4), the gravity 1.012 and the reference 1.5,
// with the fault from each transaction of its opening on. Every field shows what the instrument holds or is
// empty, and then the one box shown at the opening names it; a field that shows its value is not named.
class LevelFillFaultTest : public WithShortLineTimeOuts<LevelWizardTest>
{
protected:
    void SetUp() override
    {
        WithShortLineTimeOuts<LevelWizardTest>::SetUp();
        // The table counts the transactions of the opening alone.
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    bool OnMemoryLine() const override { return true; }
    struct Shown
    {
        std::vector<std::string> boxesAtOpening;
        uint16_t mode = 0;             // the mode page's choice, 0: none
        float gravityAtOpening = 0.0f; // the wizard's, 0.999 when unread
        QString reference;             // the reference page's field
        QString gravity;               // the gravity page's field
    };
    // The transactions of an opening without fault.
    uint64_t OpeningTransactions()
    {
        PutBackHeld();
        const uint64_t before = host.Faults().Transactions();
        {
            const LevelWizard wizard(facade);
        }
        return host.Faults().Transactions() - before;
    }
    void PutBackHeld()
    {
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.012f);
        SetF32(kReferenceRegister, 1.5f);
    }
    // Opens the wizard with the fault from the n-th transaction on, and looks at each page once the line
    // answers again (the pages then read what they read themselves).
    Shown OpenWith(const std::string& fault, uint64_t n)
    {
        PutBackHeld();
        Shown shown;
        velsim::FaultRule rule;
        std::string error;
        EXPECT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
        rule.from = host.Faults().Transactions() + n;
        host.Faults().Add(rule);
        const std::size_t before = BoxTexts().size();
        RunWizard([&](LevelWizard& w) {
            host.Faults().Clear();
            shown.boxesAtOpening = NewBoxTexts(before);
            shown.mode =
                static_cast<uint16_t>(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&w.ModePage()));
            shown.gravityAtOpening = w.GetConfigData().specificGravity;
            // The late answers still on their way are not taken for the pages' own reads.
            memoryLine->Settle();
            ChooseOutput(w, 4);
            Next(w);
            shown.reference = Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).text();
            Back(w);
            ChooseOutput(w, 3);
            Next(w);
            shown.gravity = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit).text();
            w.reject();
        });
        return shown;
    }
    // Every value as the instrument holds it, or empty and named in a box at the opening.
    void ExpectHeldOrTold(const Shown& shown)
    {
        struct Value
        {
            const char* name;
            uint32_t textId;
        };
        const Value mode{"mode", 401}, gravity{"gravity", 405}, reference{"reference", 416};
        // The facade shows its own box of a failure it names (a garbled answer, a refusal); the
        // wizard's one box names the rest. Each value at most once.
        std::string box;
        for (const std::string& b : shown.boxesAtOpening) {
            box += b + "\n";
        }
        const auto named = [&](const Value& v) { return box.find(Text(v.textId)) != std::string::npos; };
        const auto check = [&](const Value& v, bool held, bool empty) {
            EXPECT_TRUE(held || empty) << v.name << " shows a value the instrument does not hold";
            const std::string text = Text(v.textId);
            const std::size_t first = box.find(text);
            EXPECT_TRUE(first == std::string::npos || box.find(text, first + 1) == std::string::npos)
                << v.name << " told twice: " << box;
        };
        check(mode, shown.mode == 4, shown.mode == 0);
        // A value left empty is named, one read is not.
        EXPECT_EQ(named(mode), shown.mode != 4) << box;
        EXPECT_EQ(named(reference), shown.reference != QStringLiteral("1.5")) << box;
        EXPECT_EQ(named(gravity), shown.gravityAtOpening != 1.012f) << box;
        check(reference, shown.reference == QStringLiteral("1.5"), shown.reference.isEmpty());
        check(gravity, shown.gravityAtOpening == 1.012f, shown.gravityAtOpening == 0.999f);
        // The gravity page reads the gravity again as it opens.
        EXPECT_EQ(shown.gravity, QStringLiteral("1.012000"));
    }
    void RunTable(const std::vector<std::string>& faults)
    {
        const uint64_t transactions = OpeningTransactions();
        ASSERT_GE(transactions, 3u);
        int unreadRows = 0;
        for (const std::string& fault : faults) {
            for (uint64_t n = 0; n < transactions; ++n) {
                SCOPED_TRACE(fault + " from transaction " + std::to_string(n));
                const Shown shown = OpenWith(fault, n);
                ExpectHeldOrTold(shown);
                unreadRows += shown.boxesAtOpening.empty() ? 0 : 1;
            }
        }
        // The faults did leave values unread.
        EXPECT_GT(unreadRows, 0);
    }
};

TEST_F(LevelFillFaultTest, ALastingFaultLeavesEveryValueShownAsHeldOrEmptyAndTold)
{
    // Bytes dropped for good leave the line as silent as silence does: only their short form is a row of
    // its own.
    std::vector<std::string> faults = {"silence", "badcrc", "delay:600"};
    for (const std::string& late : LateAnswerFaults(true)) {
        faults.push_back(late);
    }
    RunTable(faults);
}

TEST_F(LevelFillFaultTest, AShortFaultLeavesEveryValueShownAsHeldOrEmptyAndTold)
{
    std::vector<std::string> faults = {"silence,times=1", "silence,times=2",   "badcrc,times=2",
                                       "drop:3,times=2",  "delay:600,times=2", "exception:4,times=1"};
    for (const std::string& late : LateAnswerFaults(false)) {
        faults.push_back(late);
    }
    RunTable(faults);
}

// Every answer six read time-outs late while the heartbeat reads too: the answers that come while the
// wizard waits are other requests' (the gravity's for the reference, another word's for the mode), and no
// page shows one.
TEST_F(LevelFillFaultTest, WithEveryAnswerLateAndTheHeartbeatReadingNoPageShowsAnotherRequestsAnswer)
{
    facade.EnableHeartbeatPolling(true);
    const Shown shown = OpenWith("delay:600", 0);
    ExpectHeldOrTold(shown);
}

// Every answer from the gravity's on as late as two sendings of a request and the waits after them, and
// half a wait more (read time-out 500 ms, one retry): the instrument answers its requests in turn, so the gravity's
// answer comes while the wizard waits for the reference, which it would fit, and the next answer long
// after. The reference page shows the instrument's reference or none, never the gravity.
class LevelLateAnswerTest : public LevelFillFaultTest
{
protected:
    void SetUp() override
    {
        LevelFillFaultTest::SetUp();
        for (const char16_t* name : {u"Read Register TO", u"Write Register TO"}) {
            CRegistryKey key;
            ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
            ASSERT_EQ(key.SetDWORDValue(name, kTimeOutMs), ERROR_SUCCESS);
        }
        // The device takes its time-outs when it is made.
        facade.Disconnect();
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    static constexpr uint32_t kTimeOutMs = 500;
};

TEST_F(LevelLateAnswerTest, TheGravitysLateAnswerIsNotShownAsTheReference)
{
    // A sending's wait as this line makes it: one unanswered read. After a time-out the line is waited
    // quiet as long.
    const std::shared_ptr<CModbusComm> channel = facade.GetChannel();
    ASSERT_TRUE(channel);
    AddFaultFromNow(host, "silence,times=1");
    const uint64_t beforeUs = LineClock::NowUs();
    float unread = 0.0f;
    ASSERT_NE(channel->ReadFloat(facade.GetDeviceAddress(), kGravityRegister, unread, kTimeOutMs, 0), 0u);
    const auto wait = static_cast<uint32_t>((LineClock::NowUs() - beforeUs) / 1000);
    host.Faults().Clear();
    const uint32_t late = 4 * wait + wait / 2;
    const Shown shown = OpenWith("delay:" + std::to_string(late), 1);
    ExpectHeldOrTold(shown);
}

// The opening reads, and the gravity page's reads of a sonde's dynamic density, wait under the notice
// that names them.
TEST_F(LevelFillFaultTest, TheReadsWaitUnderTheNoticeThatNamesThem)
{
    const auto noticeWhileAsked = [&](const std::function<void()>& act) {
        AddFaultFromNow(host, "delay:200,times=1");
        QString seen = QStringLiteral("(no request)");
        bool first = true;
        memoryLine->SetHook([&](const SimMemoryLine::Request&) {
            if (first) {
                seen = LongWait::ShownOperation();
                first = false;
            }
        });
        act();
        memoryLine->SetHook({});
        memoryLine->Settle();
        host.Faults().Clear();
        return seen;
    };
    const QString reading = QStringLiteral("Reading the level set-up from the instrument...");
    EXPECT_EQ(noticeWhileAsked([&] { const LevelWizard wizard(facade); }), reading);
    CLevelConfigurationData_s record;
    LevelGravityPage page(facade);
    page.SetConfigData(&record);
    EXPECT_EQ(noticeWhileAsked([&] { page.UpdatePage(0); }), reading);
    EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
}

// A sonde's dynamic density that could not be read is told, and the page does not open on it: the
// factor of the sonde that takes one (5), the dynamic mode of the multi-sensor sonde (18).
class LevelDynamicFillTest : public WithShortLineTimeOuts<LevelSetupTest>
{
protected:
    void ExpectToldFor(uint16_t typeId, const char* text)
    {
        Serve(typeId, 0);
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
        SetF32(kSondeFactorRegister, 1.05f);
        SetWord(LevelGravityPage::kDynamicModeRegister, 1);
        for (const char* fault : {"silence", "drop:3", "badcrc"}) {
            SCOPED_TRACE(fault);
            CLevelConfigurationData_s record;
            LevelGravityPage page(facade);
            page.SetConfigData(&record);
            // The gravity is read first, the dynamic density after it.
            AddFaultFromNow(host, std::string(fault) + ",from=1");
            const std::size_t before = BoxTexts().size();
            ASSERT_TRUE(page.UpdatePage(0));
            host.Faults().Clear();
            const std::vector<std::string> shown = NewBoxTexts(before);
            // A cut answer may cost the gravity's read too: the one box then names both.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find(text), std::string::npos) << shown[0];
            EXPECT_FALSE(Checked(page, 6));
        }
    }
};

TEST_F(LevelDynamicFillTest, ASondesDynamicFactorThatCouldNotBeReadIsTold)
{
    ExpectToldFor(5, "Unable to get dynamic specific gravity factor.");
}

TEST_F(LevelDynamicFillTest, AMultiSensorSondesDynamicModeThatCouldNotBeReadIsTold)
{
    ExpectToldFor(18, "Unable to read whether dynamic density is on.");
}

// The wizard on the serial line in memory (time-out 500 ms): each run of a test meets the same line.
class LevelOnMemoryLineTest : public WithShortLineTimeOuts<LevelWizardTest, 500>
{
protected:
    LevelOnMemoryLineTest() { onMemoryLine = true; }
};

// Every answer six time-outs late: no page shows a value that was not read (another request's late
// answer, say), the reference page is not skipped, and Finish writes only what a page showed as read or
// the user entered. The user reads each page for a while: the late answers still on their way come
// meanwhile, at every distance from the next page's requests.
TEST_F(LevelOnMemoryLineTest, WithEveryAnswerLateNoPageShowsWhatWasNotReadAndFinishWritesNoneOfIt)
{
    for (const uint64_t readingMs : {0, 1000, 2500, 4000, 7000}) {
        SCOPED_TRACE("reading each page for " + std::to_string(readingMs) + " ms");
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.012f);
        SetF32(kReferenceRegister, 1.5f);
        AddFaultFromNow(host, "delay:3000");
        const auto read = [&] { lineClock.SleepUs(readingMs * 1000); };
        uint16_t shownMode = 0;
        const int result = RunWizard([&](LevelWizard& w) {
            shownMode =
                static_cast<uint16_t>(CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(&w.ModePage()));
            EXPECT_TRUE(shownMode == 4 || shownMode == 0) << "the mode page shows " << shownMode;
            EXPECT_EQ(Button(w, LevelWizard::kNextButton).isEnabled(), shownMode != 0);
            if (shownMode == 0) {
                ChooseOutput(w, 4);
            }
            read();
            Next(w);
            ASSERT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
            QLineEdit& reference = Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit);
            EXPECT_TRUE(reference.text().isEmpty() || reference.text() == QStringLiteral("1.5"))
                << reference.text().toStdString();
            reference.setText(QStringLiteral("2.25"));
            read();
            Next(w);
            ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
            QLineEdit& gravity = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit);
            EXPECT_TRUE(gravity.text().isEmpty() || gravity.text() == QStringLiteral("1.012000"))
                << gravity.text().toStdString();
            if (gravity.text().isEmpty()) {
                gravity.setText(QStringLiteral("1.012"));
            }
            read();
            Finish(w);
            if (w.isVisible()) {
                w.reject();
            }
        });
        memoryLine->Settle();
        host.Faults().Clear();
        EXPECT_EQ(Word(kLevelModeRegister), 4) << "the wizard ended " << result;
        EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.012f);
        const float reference = F32(kReferenceRegister);
        EXPECT_TRUE(reference == 1.5f || reference == 2.25f) << reference;
    }
}

// A depth output in French: the gravity page read the instrument's 1.012 when it was first shown; on
// entering it again the read fails (the instrument now holds 1.5). The page does not keep the earlier
// value as if read: its field is empty, one box says the gravity could not be read, and Finish asks for
// a gravity rather than writing one over the held 1.5.
TEST_F(LevelOnMemoryLineTest, AGravityThatCouldNotBeReadAgainIsNeitherKeptNorWritten)
{
    const ScopedLanguage french(kTestLanguages[1]);
    const std::string notRead = Text(405);
    const std::string range =
        Utf16ToUtf8(FormatTextOf(LoadMessageText(LevelGravityPage::kRangeText).View(), 0.1, 10.0));
    for (const char* fault : {"silence", "exception:4", "badcrc", "delay:3000"}) {
        SCOPED_TRACE(fault);
        SetLevelMode(3);
        SetF32(kGravityRegister, 1.012f);
        boxes.emplace(kMessageBoxIdOk);
        std::vector<std::string> atEntry;
        std::vector<std::string> atFinish;
        RunWizard([&](LevelWizard& w) {
            Next(w);
            ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
            QLineEdit& gravity = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit);
            EXPECT_FALSE(gravity.text().isEmpty());
            Back(w);
            SetF32(kGravityRegister, 1.5f);
            AddFaultFromNow(host, fault);
            std::size_t before = BoxTexts().size();
            Next(w);
            memoryLine->Settle();
            host.Faults().Clear();
            atEntry = NewBoxTexts(before);
            ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
            EXPECT_TRUE(gravity.text().isEmpty()) << gravity.text().toStdString();
            EXPECT_TRUE(Checked(w.GravityPage(), LevelGravityPage::kCustomGravityChoice));
            before = BoxTexts().size();
            Finish(w);
            atFinish = NewBoxTexts(before);
            EXPECT_TRUE(w.isVisible());
            w.reject();
        });
        EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.5f);
        EXPECT_EQ(Word(kLevelModeRegister), 3);
        ASSERT_EQ(atEntry.size(), 1u);
        EXPECT_EQ(atEntry[0].rfind(notRead, 0), 0u) << atEntry[0];
        EXPECT_EQ(atFinish, std::vector<std::string>{range});
    }
}

} // namespace

// Level set-up Finish with a fault from every transaction of its sequence ---------------------------------

namespace level_finish_faults {

// A fault of the test instrument from the n-th transaction of Finish: for all later transactions, or
// for two (a request and its one retry), after which the instrument answers again. Bytes dropped for
// good leave a pseudo-terminal as silent as silence does: only their short form is a row of its own.
struct Fault
{
    const char* kind;
    bool lasting;
};

// Of the rows of a fault table: those whose box reads something back, and those among them that say the
// set-up is half written.
struct TableCount
{
    int readBack = 0;
    int partlyTold = 0;
};

class LevelFinishFaultTest : public WithShortLineTimeOuts<LevelWizardTest>
{
protected:
    void SetUp() override
    {
        WithShortLineTimeOuts<LevelWizardTest>::SetUp();
        // The table counts the transactions of Finish alone: no heartbeat reading is left on the line.
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    bool OnMemoryLine() const override { return true; }
    std::optional<uint16_t> FastestSampleMs() const override { return 0; }
    // Every fault of the list from every transaction of Finish on, and the late answers at every
    // lateness, lasting or once.
    TableCount RunTable(std::initializer_list<Fault> faults, bool lateLasting);
    // The reminder stays as the last row left it: the program keeps the software register it wrote.
    void PutBackOldSetup()
    {
        SetLevelMode(4);
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
    }
    // Opens the wizard on the old set-up, enters surface elevation with a reference of 12.5 and the
    // gravity 1.024 and presses Finish with the fault (none: an empty text) from the n-th transaction
    // of Finish on; the boxes it gave.
    std::vector<std::string> FinishWith(const std::string& fault, uint64_t n, bool& accepted)
    {
        const std::size_t before = BoxTexts().size();
        const int result = RunWizard([&](LevelWizard& w) {
            ChooseOutput(w, 5);
            Next(w);
            Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).setText(QStringLiteral("12.5"));
            Next(w);
            Button(w.GravityPage(), GravityRadio(3)).click();
            if (!fault.empty()) {
                velsim::FaultRule rule;
                std::string error;
                ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
                rule.from = host.Faults().Transactions() + n;
                host.Faults().Add(rule);
            }
            m_start = host.Faults().Transactions();
            Finish(w);
            m_end = host.Faults().Transactions();
            if (w.isVisible()) {
                w.reject();
            }
        });
        accepted = result == QDialog::Accepted;
        host.Faults().Clear();
        return NewBoxTexts(before);
    }
    // What the box says the instrument holds when it says it, from the instrument's registers.
    std::string HeldFromRegisters()
    {
        const auto number = [](float v) { return QString::number(v, 'g', 6).toStdString(); };
        const uint16_t mode = Word(kLevelModeRegister);
        return "The instrument now holds:\nSpecific Gravity:\t" + number(F32(kGravityRegister)) +
               "\nLevel Measurement Mode:\t" + LevelOutputNameText(mode).ToUtf8() + "\nLevel Reminder:\t" +
               ((Software() & kLevelReminderBit) != 0 ? "On" : "Off") + "\nLevel Reference Value:\t" +
               number(F32(kReferenceRegister));
    }
    // Some of the new set-up (1.024, surface elevation, 12.5) is in the instrument and some is not.
    bool PartlySet()
    {
        const bool gravity = F32(kGravityRegister) == 1.024f;
        const bool mode = Word(kLevelModeRegister) == 5;
        const bool reference = F32(kReferenceRegister) == 12.5f;
        const bool anyNew = gravity || mode || reference;
        const bool allNew = gravity && mode && reference && (Software() & kLevelReminderBit) == 0;
        return anyNew && !allNew;
    }

    static std::string SystemText(uint32_t id) { return CWideString(GetSystemString(id)).ToUtf8(); }
    // Finish of that output with the typed reference (none: the output takes none) and sea water, with
    // the fault (none: empty) from the n-th transaction of Finish on; the boxes it gave.
    std::vector<std::string> FinishOutputWith(uint16_t output, const QString& reference,
                                              const std::string& fault, uint64_t n)
    {
        const std::size_t before = BoxTexts().size();
        RunWizard([&](LevelWizard& w) {
            ChooseOutput(w, output);
            Next(w);
            if (!reference.isEmpty()) {
                Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit).setText(reference);
                Next(w);
            }
            Button(w.GravityPage(), GravityRadio(3)).click();
            m_start = host.Faults().Transactions();
            if (!fault.empty()) {
                velsim::FaultRule rule;
                std::string error;
                ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
                rule.from = m_start + n;
                host.Faults().Add(rule);
            }
            Finish(w);
            host.Faults().Clear();
            if (w.isVisible()) {
                w.reject();
            }
        });
        return NewBoxTexts(before);
    }

    uint64_t m_start = 0;
    uint64_t m_end = 0; // the transaction after Finish's last
};

// Depth to water in German, reference "5,5", sea water, over an instrument that already held sea water
// and depth to water: the instrument refuses the read of the reminder (the fifth request), so the
// reference is never written. The box tells the instrument's values in the German sign, and that the
// sensor is only partly set up, for the reference the user typed is not in it.
TEST_F(LevelFinishFaultTest, AReferenceNeverWrittenIsToldAsPartlySetUpInTheLanguage)
{
    const ScopedLanguage german(kTestLanguages[2]);
    SetLevelMode(4);
    SetF32(kGravityRegister, 1.024f);
    SetF32(kReferenceRegister, 1.5f);
    const std::vector<std::string> shown =
        FinishOutputWith(4, QStringLiteral("5,5"), "exception:4,times=1", 4);
    ASSERT_EQ(shown.size(), 1u);
    const std::string& box = shown[0];
    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f);
    EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.024f);
    EXPECT_EQ(Word(kLevelModeRegister), 4);
    EXPECT_NE(box.find("[81010004]"), std::string::npos) << box;
    EXPECT_NE(box.find(SystemText(10103) + ":\t1,024\n"), std::string::npos) << box;
    EXPECT_NE(box.find(SystemText(10184) + ":\t1,5"), std::string::npos) << box;
    EXPECT_NE(box.find(ShownProgramText(u"The sensor is only partly set up: run the level set-up again.")),
              std::string::npos)
        << box;
}

// Gauge height "7.75" over depth of probe, with the instrument refusing each request of Finish in turn
// (among them the read of the level parameter after the mode): every box names the instrument's own
// error, never one the program made up from a parameter id it did not get.
TEST_F(LevelFinishFaultTest, EveryRefusalIsNamedAsTheInstrumentGaveIt)
{
    const auto putBackDepth = [this] {
        SetLevelMode(3);
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
        // Connected again, so that the program knows the level parameter as it now is.
        facade.Disconnect();
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        facade.EnableHeartbeatPolling(false);
    };
    putBackDepth();
    ASSERT_TRUE(FinishOutputWith(7, QStringLiteral("7.75"), "", 0).empty());
    const uint64_t transactions = host.Faults().Transactions() - m_start;
    ASSERT_GE(transactions, 4u);
    int refusals = 0;
    for (uint64_t n = 0; n < transactions; ++n) {
        SCOPED_TRACE("exception from transaction " + std::to_string(n));
        putBackDepth();
        const std::vector<std::string> shown =
            FinishOutputWith(7, QStringLiteral("7.75"), "exception:4,times=1", n);
        if (shown.empty()) {
            continue;
        }
        ++refusals;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("[81010004] Modbus Exception - Slave device failure."), std::string::npos)
            << shown[0];
    }
    EXPECT_GT(refusals, 0);
}

// A Finish on a stopped instrument in German: the notice names the write in German while it runs (as
// the box finds it when the sequence asks for it), and the box speaks German.
TEST_F(LevelFinishFaultTest, AFinishOnAStoppedInstrumentNamesItsWriteInTheLanguage)
{
    const ScopedLanguage german(kTestLanguages[2]);
    SelectProgramTextLanguage(kTestLanguages[2].index);
    class NoticeNotingPrompts : public RecordingPromptSink
    {
    public:
        int Show(const MessageBoxRequest& request) override
        {
            notices.push_back(LongWait::ShownOperation());
            return RecordingPromptSink::Show(request);
        }
        std::vector<QString> notices;
    } prompts;
    QString noticeBefore;
    RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        Next(w);
        Button(w.GravityPage(), GravityRadio(3)).click();
        noticeBefore = LongWait::ShownOperation();
        AddFaultFromNow(host, "silence");
        Finish(w);
        host.Faults().Clear();
        if (w.isVisible()) {
            w.reject();
        }
    });
    SelectProgramTextLanguage(0);
    EXPECT_TRUE(noticeBefore.isEmpty());
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.notices[0], QStringLiteral("Die Pegeleinstellung wird in das Gerät geschrieben..."));
    EXPECT_TRUE(
        ToQString(prompts.Boxes()[0].text)
            .contains(QStringLiteral("Was das Gerät jetzt enthält, konnte nicht zurückgelesen werden")))
        << ToQString(prompts.Boxes()[0].text).toStdString();
    EXPECT_TRUE(LongWait::ShownOperation().isEmpty());
}

// The line falls silent at each transaction of Finish and stays so. After the request that timed out at
// most one more goes out, and the one box names what the instrument acknowledged before the silence (a
// silent request is not carried out, so the registers hold it) and that what it now holds is unknown.
TEST_F(LevelFinishFaultTest, OnASilentLineTheBoxComesAtTheFirstTimeOutAndNamesWhatWasAcknowledged)
{
    const std::string gravity = "Specific Gravity:\t1.024";
    const std::string mode = "Level Measurement Mode:\tSurface Elevation";
    const std::string reminder = "Level Reminder:\tOff";
    const std::string reference = "Level Reference Value:\t12.5";
    // Finish writes the gravity, the mode (and reads the level parameter it gives), the reminder, then
    // the reference: silent from each of these transactions on, what was acknowledged before it. Last
    // it reads the sensor's header again, which the set-up does not need.
    const std::vector<std::vector<std::string>> acknowledgedBefore = {
        {}, {gravity}, {gravity, mode}, {gravity, mode}, {gravity, mode, reminder},
    };
    const std::string unknown = ShownProgramText(
        u"What the instrument now holds could not be read back: run the level set-up again.");
    bool accepted = false;
    PutBackOldSetup();
    ASSERT_TRUE(FinishWith("", 0, accepted).empty());
    ASSERT_EQ(m_end - m_start, acknowledgedBefore.size() + 1);
    for (uint64_t n = 0; n < acknowledgedBefore.size(); ++n) {
        SCOPED_TRACE("silence from transaction " + std::to_string(n));
        PutBackOldSetup();
        const uint64_t faultedBefore = host.Faults().FaultedTransactions();
        const std::vector<std::string> shown = FinishWith("silence", n, accepted);
        EXPECT_FALSE(accepted);
        // Each request goes out twice (its one retry): the one that timed out and one more.
        const uint64_t faulted = host.Faults().FaultedTransactions() - faultedBefore;
        EXPECT_LE(faulted, 2u * 2u) << "frames sent on the silent line";
        ASSERT_EQ(shown.size(), 1u);
        const std::string& box = shown[0];
        SCOPED_TRACE(box);
        const std::vector<std::string>& acknowledged = acknowledgedBefore[n];
        std::string expected =
            acknowledged.empty()
                ? ShownProgramText(u"The instrument acknowledged none of the new set-up before the failure.")
                : ShownProgramText(u"Before the failure the instrument acknowledged:");
        for (const std::string& line : acknowledged) {
            expected += "\n" + line;
        }
        EXPECT_NE(box.find("\n\n" + expected + "\n\n" + unknown), std::string::npos) << expected;
        // What it acknowledged, it holds; nothing after it.
        EXPECT_EQ(F32(kGravityRegister) == 1.024f, n > 0);
        EXPECT_EQ(Word(kLevelModeRegister) == 5, n > 1);
        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f);
    }
    PutBackOldSetup();
    EXPECT_TRUE(FinishWith("silence", acknowledgedBefore.size(), accepted).empty());
    EXPECT_TRUE(accepted) << "the whole set-up was acknowledged";
    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 12.5f);
    PutBackOldSetup();
    EXPECT_TRUE(FinishWith("silence", acknowledgedBefore.size(), accepted).empty());
    EXPECT_TRUE(accepted) << "the whole set-up was acknowledged";
    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 12.5f);
}

// Fresh water over a specific gravity of 1 in German, the line silent from the write after the gravity's:
// the box names the gravity the instrument took in the German sign.
TEST_F(LevelFinishFaultTest, OnASilentLineTheBoxNamesTheGravityWrittenInTheLanguage)
{
    const ScopedLanguage german(kTestLanguages[2]);
    SelectProgramTextLanguage(kTestLanguages[2].index);
    PutBackOldSetup();
    const std::size_t before = BoxTexts().size();
    RunWizard([&](LevelWizard& w) {
        ChooseOutput(w, 3);
        Next(w);
        Button(w.GravityPage(), GravityRadio(1)).click();
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse("silence,startfn=16", rule, error)) << error;
        rule.from = host.Faults().Transactions() + 1;
        host.Faults().Add(rule);
        Finish(w);
        host.Faults().Clear();
        if (w.isVisible()) {
            w.reject();
        }
    });
    const std::string acknowledged = ShownProgramText(u"Before the failure the instrument acknowledged:") +
                                     "\n" + SystemText(10103) + ":\t0,999";
    SelectProgramTextLanguage(0);
    const std::vector<std::string> shown = NewBoxTexts(before);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(F32(kGravityRegister), 0.999f);
    EXPECT_NE(shown[0].find("\n\n" + acknowledged + "\n\n"), std::string::npos) << shown[0];
}

// The table runs as two tests side by side: the lasting faults, then the short bursts.
TableCount LevelFinishFaultTest::RunTable(std::initializer_list<Fault> faults, bool lateLasting)
{
    TableCount count;
    bool accepted = false;
    PutBackOldSetup();
    EXPECT_TRUE(FinishWith("", 0, accepted).empty());
    EXPECT_TRUE(accepted);
    const uint64_t transactions = host.Faults().Transactions() - m_start;
    EXPECT_GE(transactions, 4u);
    const std::string unknown =
        "What the instrument now holds could not be read back: run the level set-up again.";
    const std::string partly = "The sensor is only partly set up: run the level set-up again.";
    const std::string refusedReadBack = "The instrument refused the read-back of what it now holds.";
    std::vector<std::string> specs;
    for (const Fault fault : faults) {
        specs.push_back(std::string(fault.kind) + (fault.lasting ? "" : ",times=2"));
    }
    for (const std::string& late : LateAnswerFaults(lateLasting)) {
        specs.push_back(late);
    }
    for (const std::string& spec : specs) {
        for (uint64_t n = 0; n < transactions; ++n) {
            SCOPED_TRACE(spec + " from transaction " + std::to_string(n));
            PutBackOldSetup();
            std::optional<LineAtBoxes<RecordingMessageSink>> line;
            line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
            const std::vector<std::string> shown = FinishWith(spec, n, accepted);
            const bool silentAtBox = line->SilentAtOnlyBox();
            line.reset();
            // A late answer still on its way is not taken for the next row's first request.
            memoryLine->Settle();
            if (accepted) {
                EXPECT_TRUE(shown.empty());
                EXPECT_FALSE(PartlySet());
                EXPECT_EQ(Word(kLevelModeRegister), 5);
                continue;
            }
            if (shown.size() != 1u) {
                ADD_FAILURE() << shown.size() << " boxes";
                continue;
            }
            const std::string& box = shown[0];
            EXPECT_EQ(box.rfind(Text(465) + "\nOriginal Error: [", 0), 0u) << box;
            const bool refusal = spec.rfind("busy", 0) == 0 || spec.rfind("exception", 0) == 0;
            if (refusal) {
                // The refusal as the instrument gave it.
                EXPECT_NE(box.find("Modbus Exception"), std::string::npos) << box;
            }
            if (box.find(unknown) != std::string::npos) {
                // Unknown only where the line gave nothing to read back: a busy or exception answer is
                // an answer.
                EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << box;
                continue;
            }
            if (box.find(refusedReadBack) != std::string::npos) {
                EXPECT_TRUE(refusal) << box;
                EXPECT_FALSE(silentAtBox) << box;
                continue;
            }
            ++count.readBack;
            EXPECT_NE(box.find("\n\n" + HeldFromRegisters()), std::string::npos)
                << box << "\n--- registers:\n"
                << HeldFromRegisters();
            EXPECT_EQ(box.find(partly) != std::string::npos, PartlySet()) << box;
            count.partlyTold += PartlySet() ? 1 : 0;
        }
    }
    return count;
}

TEST_F(LevelFinishFaultTest, EveryBoxOfALastingFaultSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    RunTable({Fault{"silence", true}, Fault{"delay:200", true}, Fault{"badcrc", true}, Fault{"busy", true},
              Fault{"exception:4", true}},
             true);
}

TEST_F(LevelFinishFaultTest, EveryBoxOfAShortFaultSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    const TableCount count =
        RunTable({Fault{"silence", false}, Fault{"delay:200", false}, Fault{"drop:3", false},
                  Fault{"badcrc", false}, Fault{"exception:4", false}},
                 false);
    // A short burst is where the read-back answers: the table reaches boxes that read back after
    // time-outs and garbled answers, and the half-written set-up told as such.
    EXPECT_GT(count.readBack, 0);
    EXPECT_GT(count.partlyTold, 0);
}

} // namespace level_finish_faults
