// Numbers typed in English, French, German and Russian into the 4-20 mA output set-up, the probe
// set-up and the level set-up (its gravity and reference pages and the reference reminder), read back
// from the test instrument's registers: the language's decimal sign and "." are both read, anything
// that is not wholly a number (or lies outside the field's range) gets the field's message and is
// not written.
#include "ProbeSetupFixture.h"

#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "support/ScopedLanguage.h"
#include "support/qt/ModalDialogDriver.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <functional>

namespace typed_number_setup {

using Analog = CDlgPopupSetupAnalog;
using ProbeSetup = CDlgPopup_SensorSetup_Zephal;
using ProbeDiagnostics = CDlgPopUpDiagnostics_Zephal;
using DeviceComm = CDlgPopupDeviceCommunicationSettings;
using LevelGravityPage = CDlgWizardLevelSetupConversionType;
using LevelReferencePage = CDlgWizardLevelSetupLevelReference;
using LevelReminder = CDlgWizardLevelReferenceBase;
using LevelWizard = CDlgWizardLevelSetupBase;

// The boxes are compared with what ShownProgramText returns for this text while the test's
// language is set, not with this literal itself.
constexpr char16_t kNotANumber[] = u"Please enter a number.";
// The level logger's set-up registers.
constexpr uint16_t kLevelModeRegister = 40056;
constexpr uint16_t kGravityRegister = 40100;
constexpr uint16_t kReferenceRegister = 40104;
constexpr uint16_t kSoftwareRegister = 49095;
// Reset writes this as the whole 32-bit value, so the other bits of kSoftwareRegister are cleared
// at the same time.
constexpr uint32_t kLevelReminderBit = 0x80000000u;
// The same id goes into the served instrument's description and into the expected range text, so
// the two have to change together.
constexpr uint16_t kLevelFeet = 38;

// "<whole><sign><fraction>" in the language's sign and with "."; one text where the sign is ".".
std::vector<QString> InRangeTexts(const TestLanguage& language, const char* whole, const char* fraction)
{
    // For "7" and "25" with a comma as the sign this gives "7,25", and withPoint gives "7.25".
    const QString withSign =
        QString::fromLatin1(whole) + QChar(language.sign) + QString::fromLatin1(fraction);
    const QString withPoint = QString::fromLatin1(whole) + '.' + QString::fromLatin1(fraction);
    // Where the sign is "." both strings are equal, and returning one keeps the callers from
    // running the same case twice.
    return withSign == withPoint ? std::vector<QString>{withSign} : std::vector<QString>{withSign, withPoint};
}

// Texts that are not wholly a number in any language, and a number beyond the float's range.
std::vector<QString> RefusedTexts()
{
    // "7,2,5" has two signs, "1,000.5" mixes a comma with a point, and the empty text has no
    // digits. "1e39" is well formed but exceeds the largest float, about 3.4e38, so it checks the
    // range of the conversion rather than the spelling.
    return {QStringLiteral("7,2,5"), QStringLiteral("7x"), QString(), QStringLiteral("1,000.5"),
            QStringLiteral("1e39")};
}

QString Shown(double value)
{
    // %g drops trailing zeros, so 1.5 gives the digits 1 and 5 and not 1.500000. Callers build
    // this text while their ScopedLanguage is alive, as the dialog under test does with its own.
    return QString::fromStdU16String(FormatTextOf(u"%g", value));
}

class TypedNumberSetupTest : public ProbeSetupTest
{
protected:
    // Opens the dialog modally and runs `act` inside its event loop, then returns the dialog's
    // result. The driver has to exist before exec(), which blocks until the dialog closes. A
    // failed ASSERT inside `act` leaves only that lambda, so control still comes back here and the
    // dialog is closed instead of blocking the test.
    template <class Dialog> int Run(Dialog& dialog, const std::function<void(Dialog&)>& act)
    {
        ModalDialogDriver<Dialog> driver([&](Dialog& shown) {
            act(shown);
            // A dialog that accepted itself is already hidden. Calling reject() on it anyway would
            // replace its Accepted result before exec() returns it.
            if (shown.isVisible()) {
                shown.reject();
            }
        });
        const int result = dialog.exec();
        // Without this check a callback that never ran would let the test pass with none of its
        // inner expectations evaluated.
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    // The id must belong to a QLineEdit under `w`, because the found pointer is dereferenced at
    // once. For the wizard, pass the page that holds the field; Next and Finish are looked up on
    // the wizard itself.
    static QLineEdit& Edit(QWidget& w, int id) { return *FindControl<QLineEdit>(&w, id); }
    static QAbstractButton& Button(QWidget& w, int id) { return *FindControl<QAbstractButton>(&w, id); }
    // Returns the boxes recorded since the caller took the count `before`. With before = 3 and
    // five boxes recorded it returns the last two.
    std::vector<std::string> NewBoxTexts(std::size_t before) const
    {
        const std::vector<std::string> all = BoxTexts();
        // The clamp keeps the start of the range within the list: a count larger than the list
        // gives an empty result rather than an iterator past the end.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end()};
    }
    // Types each refused text into the edit and presses: each gets the one "Please enter a number." box,
    // and what `unchanged` checks (given the text) still holds.
    void ExpectEveryRefusedTextRefused(QLineEdit& edit, const std::function<void()>& press,
                                       const std::function<void(const std::string&)>& unchanged)
    {
        for (const QString& refused : RefusedTexts()) {
            edit.setText(refused);
            // The count is taken after setText and right before the press, so only boxes raised by
            // the press are compared.
            const std::size_t before = BoxTexts().size();
            press();
            // Comparing with a list of one text fails when no box appears, when the wording
            // differs and also when a second box follows.
            EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{ShownProgramText(kNotANumber)})
                << refused.toStdString();
            unchanged(refused.toStdString());
        }
    }
    // Reads the simulated instrument's register bank directly and not through the facade, so the
    // tests see what reached the instrument and not what a dialog or the facade holds.
    float F32(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    // Puts a value straight into the register bank. The tests do this before they build a dialog,
    // so that the dialog's first read finds a known value.
    void SetF32(uint16_t reg, float value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().SetF32(reg, value); });
    }
    static void PressEnter(QWidget& w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so a caller can check boxes and registers
        // on the next line. It does not take ownership, which is why the event can live on the
        // stack.
        QApplication::sendEvent(&w, &press);
    }
};

// 4-20 mA output ------------------------------------------------------------------------------------------

TEST_F(TypedNumberSetupTest, AnalogScaleValuesAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeOnPtyWith(Instrument());
    const auto scaling = [&] {
        // Both start at -1, which none of the expectations uses, so a call that leaves them
        // unfilled cannot look like a match.
        float full = -1.0f;
        float zero = -1.0f;
        // The facade takes full scale first and zero second, while the pair returned below has
        // zero first. Keep the two orders apart when changing this.
        EXPECT_EQ(facade.GetAnalogScaling(full, zero), 0u);
        return std::pair{zero, full};
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const int field : {Analog::kZeroScaleEdit, Analog::kFullScaleEdit}) {
            SCOPED_TRACE(field);
            // The field that is not under test gets its own value, so a dialog that swaps the two
            // ends is caught.
            const int other =
                field == Analog::kZeroScaleEdit ? Analog::kFullScaleEdit : Analog::kZeroScaleEdit;
            for (const QString& typed : InRangeTexts(language, "7", "25")) {
                // Full scale 20 and zero 1 are written again for each text. Otherwise the 7.25
                // from the previous round would still be there and could hide a value that was not
                // written.
                ASSERT_EQ(facade.SetAnalogScaling(20.0f, 1.0f), 0u);
                Analog dialog(facade);
                const int result = Run<Analog>(dialog, [&](Analog& d) {
                    // "3" reads the same in every language and keeps this field valid, so a
                    // refusal can only come from the field under test. It also differs from the
                    // stored values, which shows that a refused OK does not write the valid field
                    // on its own.
                    Edit(d, other).setText(QStringLiteral("3"));
                    ExpectEveryRefusedTextRefused(
                        Edit(d, field), [&] { Button(d, kIdOk).click(); },
                        [&](const std::string& refused) {
                            EXPECT_TRUE(d.isVisible()) << refused;
                            // Both ends are compared, so a write to either one after a refused
                            // text fails the test.
                            EXPECT_EQ(scaling(), (std::pair{1.0f, 20.0f})) << refused;
                        });
                    Edit(d, field).setText(typed);
                    Button(d, kIdOk).click();
                });
                EXPECT_EQ(result, QDialog::Accepted) << typed.toStdString();
                const auto [zero, full] = scaling();
                // With the zero field under test the result is zero 7.25 and full 3; with the full
                // field it is zero 3 and full 7.25. The first case has zero above full, and the
                // dialog is expected to take it.
                EXPECT_FLOAT_EQ(field == Analog::kZeroScaleEdit ? zero : full, 7.25f) << typed.toStdString();
                EXPECT_FLOAT_EQ(field == Analog::kZeroScaleEdit ? full : zero, 3.0f) << typed.toStdString();
            }
            // What the dialog shows it reads back unchanged.
            Analog dialog(facade);
            // The last round left 7.25 in this field. Nothing here closes the dialog, so Run
            // rejects it, and its result is of no interest.
            Run<Analog>(dialog, [&](Analog& d) { EXPECT_EQ(Edit(d, field).text(), Shown(7.25)); });
        }
    }
}

// Probe set-up --------------------------------------------------------------------------------------------

TEST_F(TypedNumberSetupTest, ProbeDefaultsAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeOnPtyWith(Instrument(12));
    facade.EnableHeartbeatPolling(false);
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const int field : {ProbeSetup::kBarometricEdit, ProbeSetup::kSalinityEdit}) {
            SCOPED_TRACE(field);
            // Ties each edit to the register that it is filled from and written to; the rest of
            // the loop works on this pair alone.
            const uint16_t reg = field == ProbeSetup::kBarometricEdit ? ProbeSetup::kDefaultBarometricRegister
                                                                      : ProbeSetup::kDefaultSalinityRegister;
            for (const QString& typed : InRangeTexts(language, "7", "25")) {
                // Set before the dialog is built, because the dialog is expected to show 1.5 when
                // it opens. It also clears the 7.25 of the previous round.
                SetF32(reg, 1.5f);
                ProbeSetup dialog(facade);
                const int result = Run<ProbeSetup>(dialog, [&](ProbeSetup& d) {
                    // Shows that the edit is filled from this register, so the later checks are
                    // made on the right pair of edit and register.
                    EXPECT_EQ(Edit(d, field).text(), Shown(1.5));
                    ExpectEveryRefusedTextRefused(
                        Edit(d, field), [&] { Button(d, kIdOk).click(); },
                        [&](const std::string& refused) {
                            EXPECT_TRUE(d.isVisible()) << refused;
                            EXPECT_FLOAT_EQ(F32(reg), 1.5f) << refused;
                        });
                    Edit(d, field).setText(typed);
                    Button(d, kIdOk).click();
                });
                EXPECT_EQ(result, QDialog::Accepted) << typed.toStdString();
                EXPECT_FLOAT_EQ(F32(reg), 7.25f) << typed.toStdString();
            }
        }
    }
}

// This dialog is not run modally: the test attaches the device, initialises the dialog and clicks
// its buttons directly. Each default has a button of its own and the click does not have to close
// the dialog, so success is judged by the absence of a box and by the register.
TEST_F(TypedNumberSetupTest, ProbeDiagnosticsDefaultsAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeOnPtyWith(Instrument(12));
    facade.EnableHeartbeatPolling(false);
    // Keeps an edit, the button that writes it and its register together, so the loop cannot press
    // the button of the other field.
    struct Field
    {
        int edit;
        int button;
        uint16_t reg;
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const Field& field :
             {Field{ProbeDiagnostics::kDefaultBaroEdit, ProbeDiagnostics::kSetDefaultBaroButton,
                    ProbeSetup::kDefaultBarometricRegister},
              Field{ProbeDiagnostics::kDefaultSalinityEdit, ProbeDiagnostics::kSetDefaultSalinityButton,
                    ProbeSetup::kDefaultSalinityRegister}}) {
            SCOPED_TRACE(field.edit);
            for (const QString& typed : InRangeTexts(language, "7", "25")) {
                SetF32(field.reg, 1.5f);
                ProbeDiagnostics dialog;
                // The device is attached before InitDialog, after which the edit has to show the
                // register's 1.5. Both are ASSERTs because the steps that follow depend on them.
                ASSERT_EQ(dialog.AttachDevice(facade.GetDevice()), 0u);
                ASSERT_TRUE(dialog.InitDialog());
                EXPECT_EQ(Edit(dialog, field.edit).text(), Shown(1.5));
                ExpectEveryRefusedTextRefused(
                    Edit(dialog, field.edit), [&] { Button(dialog, field.button).click(); },
                    [&](const std::string& refused) { EXPECT_FLOAT_EQ(F32(field.reg), 1.5f) << refused; });
                Edit(dialog, field.edit).setText(typed);
                // Counted after the refused texts have raised their boxes, so the empty list below
                // speaks for the valid text alone.
                const std::size_t before = BoxTexts().size();
                Button(dialog, field.button).click();
                EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{}) << typed.toStdString();
                EXPECT_FLOAT_EQ(F32(field.reg), 7.25f) << typed.toStdString();
            }
        }
    }
}

// Device communication ----------------------------------------------------------------------------------

// The end-of-message time-out is a whole number of milliseconds: a decimal in the language's sign or
// with "." is refused like any other text that is not one, never read as 20005 or 2000.
TEST_F(TypedNumberSetupTest, TheDevicesTimeOutTakesAWholeNumberOnlyInEveryLanguage)
{
    ServeOnPtyWith(Instrument());
    facade.EnableHeartbeatPolling(false);
    constexpr uint16_t kEomRegister = 49202;
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // Both expected messages are fetched after ScopedLanguage is set, so they are in the
        // language the dialog uses in this round.
        const std::string notWhole = Text(1328);
        const std::string range = Utf16ToUtf8(FormatTextOf(LoadMessageText(298).View(), 1000, 5000));
        // Each text is paired with its own box. The first five are not whole numbers; "5001" is
        // one, but lies one above the limit of 5000 and so gets the range message. Where the sign
        // is "." the first two rows are the same text.
        const std::pair<QString, std::string> refused[] = {
            {QStringLiteral("2000") + QChar(language.sign) + QStringLiteral("5"), notWhole},
            {QStringLiteral("2000.5"), notWhole},
            {QStringLiteral("7,2,5"), notWhole},
            {QStringLiteral("2000x"), notWhole},
            {QString(), notWhole},
            {QStringLiteral("5001"), range}};
        const auto eom = [&] {
            return host.With([&](velsim::Instrument& i) { return i.Bank().Get(kEomRegister); });
        };
        // The instrument keeps running across the languages, so from the second round on this is
        // the value written by the round before.
        const uint16_t kept = eom();
        // A value other than the one the instrument holds, so OK has something to write.
        const uint16_t typed = static_cast<uint16_t>(2000 + 100 * language.index);
        // One dialog serves all texts of a language. It is never executed; OnOK is called
        // directly, and result() stays at its initial value, which is not Accepted, until a text
        // is taken.
        DeviceComm dialog(facade, Settings());
        for (const auto& [text, box] : refused) {
            Edit(dialog, DeviceComm::kEomEdit).setText(text);
            const std::size_t before = BoxTexts().size();
            dialog.OnOK();
            EXPECT_NE(dialog.result(), QDialog::Accepted) << text.toStdString();
            EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{box}) << text.toStdString();
            EXPECT_EQ(eom(), kept) << text.toStdString();
        }
        Edit(dialog, DeviceComm::kEomEdit).setText(QString::number(typed));
        // The valid time-out is confirmed with Yes. The answer goes back to OK straight
        // afterwards, so the refusals of the next language are answered as before.
        boxes->SetAnswer(kMessageBoxIdYes);
        dialog.OnOK();
        boxes->SetAnswer(kMessageBoxIdOk);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(eom(), typed);
    }
}

// Level set-up ------------------------------------------------------------------------------------------

class TypedLevelNumberTest : public TypedNumberSetupTest
{
protected:
    // The description is changed before it is served, and the registers are set afterwards, once
    // the host has an instrument to work on. The mode register and the sensor's level parameter
    // are both set to 4, so that they agree.
    void SetUp() override
    {
        TypedNumberSetupTest::SetUp();
        velsim::InstrumentDescription desc = Instrument(1);
        desc.sensors[0].parameters[2].unitId = kLevelFeet;
        ServeOnPtyWith(desc);
        host.With([](velsim::Instrument& i) {
            i.Bank().Set(kLevelModeRegister, 4);
            i.Sensors().SetLevelParameterId(1, 4);
        });
    }
    // The instrument lives for the whole test, so this runs before each dialog. 1.0 and 1.5 both
    // differ from the 7.25 typed later, which makes a missing write visible. The mode register is
    // left alone; the wizard tests pick their output themselves.
    void Reset()
    {
        SetF32(kGravityRegister, 1.0f);
        SetF32(kReferenceRegister, 1.5f);
        host.With([](velsim::Instrument& i) { i.Bank().SetU32(kSoftwareRegister, kLevelReminderBit); });
    }
    int RunWizard(const std::function<void(LevelWizard&)>& act)
    {
        // A new wizard for each run, built after the caller has set the registers, so no page
        // keeps a text from the run before.
        LevelWizard wizard(facade);
        return Run<LevelWizard>(wizard, act);
    }
    static void ChooseOutput(LevelWizard& w, uint16_t output)
    {
        // Looks up the radio by its mode value rather than by its position. An output that the
        // table does not list clicks nothing.
        for (const auto& choice : CDlgWizardLevelSetupMeasurementMode::kModeRadios) {
            if (choice.mode == output) {
                Button(w.ModePage(), choice.radioId).click();
            }
        }
    }
    // Choices count from 1 and the table from 0, so choice 3 is kChoices[2]. A choice of 0 would
    // index before the table.
    static int GravityRadio(uint16_t choice) { return LevelGravityPage::kChoices[choice - 1].radioId; }
};

TEST_F(TypedLevelNumberTest, TheWizardsReferenceIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const QString& typed : InRangeTexts(language, "7", "25")) {
            Reset();
            const int result = RunWizard([&](LevelWizard& w) {
                // Output 4 leads to the reference step and then to the gravity step; output 3,
                // used in the gravity tests, goes straight to gravity.
                ChooseOutput(w, 4);
                Button(w, LevelWizard::kNextButton).click();
                ASSERT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
                QLineEdit& edit = Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit);
                EXPECT_EQ(edit.text(), Shown(1.5));
                ExpectEveryRefusedTextRefused(
                    edit, [&] { Button(w, LevelWizard::kNextButton).click(); },
                    [&](const std::string& refused) {
                        // A refusal shows as Next staying on the same step. The register itself is
                        // checked after Finish.
                        EXPECT_EQ(w.GetStep(), LevelWizard::kReferenceStep) << refused;
                    });
                edit.setText(typed);
                Button(w, LevelWizard::kNextButton).click();
                ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
                // The reference is under test here, so a gravity choice is taken without typing
                // into its field, which lets Finish go through.
                Button(w.GravityPage(), GravityRadio(3)).click();
                Button(w, LevelWizard::kFinishButton).click();
            });
            EXPECT_EQ(result, QDialog::Accepted) << typed.toStdString();
            EXPECT_FLOAT_EQ(F32(kReferenceRegister), 7.25f) << typed.toStdString();
        }
    }
}

TEST_F(TypedLevelNumberTest, TheWizardsCustomGravityIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // This page answers every refused text with its range message, even those that are not
        // numbers. That is why the test has its own loop instead of ExpectEveryRefusedTextRefused,
        // which expects the other text.
        const std::string range =
            Utf16ToUtf8(FormatTextOf(LoadMessageText(LevelGravityPage::kRangeText).View(), 0.1, 10.0));
        std::vector<QString> refusedTexts = RefusedTexts();
        // These two are proper numbers in the language's sign but lie outside 0.1 to 10: 10.5 is
        // above the range and 0.05 below it.
        refusedTexts.push_back(QStringLiteral("10") + QChar(language.sign) + QStringLiteral("5"));
        refusedTexts.push_back(QStringLiteral("0") + QChar(language.sign) + QStringLiteral("05"));
        for (const QString& typed : InRangeTexts(language, "7", "25")) {
            Reset();
            const int result = RunWizard([&](LevelWizard& w) {
                ChooseOutput(w, 3);
                Button(w, LevelWizard::kNextButton).click();
                ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
                // Choice 4 is the one whose gravity is typed by the user, so it is selected before
                // the edit is filled.
                Button(w.GravityPage(), GravityRadio(4)).click();
                QLineEdit& edit = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit);
                for (const QString& refused : refusedTexts) {
                    edit.setText(refused);
                    const std::size_t before = BoxTexts().size();
                    Button(w, LevelWizard::kFinishButton).click();
                    EXPECT_TRUE(w.isVisible()) << refused.toStdString();
                    EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{range}) << refused.toStdString();
                    // Checked after each refused Finish, so a value written before the range check
                    // would be noticed.
                    EXPECT_FLOAT_EQ(F32(kGravityRegister), 1.0f) << refused.toStdString();
                }
                edit.setText(typed);
                Button(w, LevelWizard::kFinishButton).click();
            });
            EXPECT_EQ(result, QDialog::Accepted) << typed.toStdString();
            EXPECT_FLOAT_EQ(F32(kGravityRegister), 7.25f) << typed.toStdString();
        }
    }
}

// In a language with a decimal comma every choice the level logger offers passes Next with what the page
// put in the field itself, and Finish writes that value.
TEST_F(TypedLevelNumberTest, EveryGravityChoicePassesWithItsOwnPrefillInACommaLanguage)
{
    // These two entries have to be languages with a decimal comma; the check on the shown text
    // below only looks for whatever sign the entry carries.
    for (const TestLanguage& language : {kTestLanguages[2], kTestLanguages[3]}) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (uint16_t choice = 1; choice <= 5; ++choice) {
            SCOPED_TRACE(choice);
            Reset();
            // Replaces the 1.0 from Reset, which has no fraction and so nothing that would need a
            // decimal sign when shown.
            SetF32(kGravityRegister, 1.012f);
            QString shown;
            // Counted before the wizard opens, so a box raised at any step of the run makes the
            // test fail.
            const std::size_t before = BoxTexts().size();
            const int result = RunWizard([&](LevelWizard& w) {
                ChooseOutput(w, 3);
                Button(w, LevelWizard::kNextButton).click();
                // Has to exist before the radio is clicked, because a modal popup opened by that
                // click blocks until it is answered. Acted() is not checked, so a choice without a
                // popup passes too.
                ModalDialogDriver<QDialog> popupOk(
                    [](QDialog& popup) { FindControl<QAbstractButton>(&popup, kIdOk)->click(); });
                Button(w.GravityPage(), GravityRadio(choice)).click();
                // Read before Finish, while the wizard still exists, and kept outside the lambda
                // for the checks that follow.
                shown = Edit(w.GravityPage(), LevelGravityPage::kGravityEdit).text();
                Button(w, LevelWizard::kFinishButton).click();
            });
            EXPECT_EQ(result, QDialog::Accepted) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QChar(language.sign))) << shown.toStdString();
            EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{});
            // The expected value is the shown text read back, so "1,012" has to arrive as 1.012.
            // ReadTypedFloat runs while the language is still set, and the text must be readable
            // because its result is dereferenced directly.
            EXPECT_FLOAT_EQ(F32(kGravityRegister), *ReadTypedFloat(shown.toStdU16String()));
        }
    }
}

TEST_F(TypedLevelNumberTest, TheRemindersReferenceIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        for (const QString& typed : InRangeTexts(language, "7", "25")) {
            Reset();
            LevelReminder reminder(facade, 0);
            const int result = Run<LevelReminder>(reminder, [&](LevelReminder& d) {
                QLineEdit& edit = Edit(d, LevelReminder::kReferenceEdit);
                ExpectEveryRefusedTextRefused(
                    edit, [&] { PressEnter(edit); },
                    [&](const std::string& refused) {
                        EXPECT_TRUE(d.isVisible()) << refused;
                        EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f) << refused;
                    });
                edit.setText(typed);
                PressEnter(edit);
            });
            EXPECT_EQ(result, QDialog::Accepted) << typed.toStdString();
            EXPECT_FLOAT_EQ(F32(kReferenceRegister), 7.25f) << typed.toStdString();
        }
    }
}

// A reference beyond what the instrument's float keeps whole is refused by the wizard and by the reminder
// with the range in the language's words and the level's unit; the instrument keeps its reference, and the
// highest reference in range is written.
TEST_F(TypedLevelNumberTest, AReferenceBeyondItsRangeIsRefusedWithTheRangeInTheLanguage)
{
    // Lets one set of checks run in both dialogs. `run` opens its dialog and hands the edit and
    // the action that confirms it to the callback, then returns the dialog's result.
    struct Entry
    {
        const char* name;
        std::function<int(const std::function<void(QLineEdit&, const std::function<void()>&)>&)> run;
    };
    const Entry entries[] = {
        {"wizard",
         [&](const auto& enter) {
             return RunWizard([&](LevelWizard& w) {
                 ChooseOutput(w, 4);
                 Button(w, LevelWizard::kNextButton).click();
                 ASSERT_EQ(w.GetStep(), LevelWizard::kReferenceStep);
                 // The callback ends with a valid reference and a press of Next, so the wizard
                 // must be on the gravity step when it returns.
                 enter(Edit(w.ReferencePage(), LevelReferencePage::kReferenceEdit),
                       [&] { Button(w, LevelWizard::kNextButton).click(); });
                 ASSERT_EQ(w.GetStep(), LevelWizard::kGravityStep);
                 Button(w.GravityPage(), GravityRadio(3)).click();
                 Button(w, LevelWizard::kFinishButton).click();
             });
         }},
        {"reminder",
         [&](const auto& enter) {
             LevelReminder reminder(facade, 0);
             return Run<LevelReminder>(reminder, [&](LevelReminder& d) {
                 QLineEdit& edit = Edit(d, LevelReminder::kReferenceEdit);
                 enter(edit, [&] { PressEnter(edit); });
             });
         }},
    };
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // Built for each language, since both the sentence and the unit's name may change with it.
        // The unit's text is copied into a string before the temporary it comes from is gone.
        const std::string rangeBox = Utf16ToUtf8(
            FormatTextOf(ProgramText(u"Please enter a value within %s."),
                         u"-999999 … 999999 " + std::u16string(UnitIdToText(kLevelFeet).GetBuffer())));
        for (const Entry& entry : entries) {
            SCOPED_TRACE(entry.name);
            Reset();
            const int result = entry.run([&](QLineEdit& edit, const std::function<void()>& press) {
                // Both are whole numbers that a float can take in, so they get the range box and
                // not the one for a text that is no number. 99999999 would be rounded to 100000000
                // as a float; -1000000 lies one below the lower limit.
                for (const char* refused : {"99999999", "-1000000"}) {
                    edit.setText(QString::fromLatin1(refused));
                    const std::size_t before = BoxTexts().size();
                    press();
                    EXPECT_EQ(NewBoxTexts(before), std::vector<std::string>{rangeBox}) << refused;
                    EXPECT_FLOAT_EQ(F32(kReferenceRegister), 1.5f) << refused;
                }
                // The upper limit itself belongs to the range, and a float holds 999999 exactly,
                // so the register must show it without rounding.
                edit.setText(QStringLiteral("999999"));
                press();
            });
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_FLOAT_EQ(F32(kReferenceRegister), 999999.0f);
        }
    }
}

} // namespace typed_number_setup
