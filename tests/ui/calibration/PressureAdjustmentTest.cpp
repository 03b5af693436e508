/*
 * Drives the pressure calibration dialog against a simulated level logger. Each test connects the
 * logger in a chosen level mode, hands the dialog the sensor from row 0, and sets up a
 * ModalDialogDriver before exec(), because exec() blocks and the driver's callback is what acts on
 * the open dialog. Results are then read from the message boxes, the stored calibrate option and,
 * for adjustments, the level reference the instrument reports. The last fixture repeats the
 * zeroing with faults on the line.
 */
#include "CalibrationFixture.h"

#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "sitedb/MessageTexts.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

constexpr uint16_t kLevelModeRegister = 40056;
// A unit id, used only to build the expected range text through UnitIdToText.
constexpr uint16_t kMetres = 35;

class PressureAdjustmentTest : public CalibrationTest
{
protected:
    // The level logger (type 1, a pressure sensor) in that level measurement mode.
    void ConnectInMode(uint16_t mode)
    {
        // The mode has to be in the register before ConnectTo receives the description. The ASSERT
        // macros below return from the function they stand in, which is why this helper is void.
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
        desc.device.registers[kLevelModeRegister] = mode;
        ConnectTo(desc);
        ASSERT_TRUE(SelectRow(0));
        ASSERT_TRUE(panel->GetSensorAt(0, sensor));
    }

    // Filled by ConnectInMode. The dialogs are given its address, so it lives in the fixture and
    // outlasts each of them.
    CSensor_s sensor;
};

TEST_F(PressureAdjustmentTest, InDepthModeOnlyZeroingIsOfferedWhateverIsStored)
{
    ConnectInMode(3);
    // Option 1 is the adjustment and 0 the zeroing. Storing 1 here shows that mode 3 overrides the
    // stored choice, and that OK then stores 0.
    Settings().SetPressureSensorCalibrateOption(1);
    CDlgWizardCalibratePressure dialog(facade, Settings());
    dialog.SetSensor(&sensor);
    ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
        EXPECT_TRUE(FindControl<QRadioButton>(&d, CDlgWizardCalibratePressure::kZeroRadio)->isChecked());
        EXPECT_FALSE(FindControl<QRadioButton>(&d, CDlgWizardCalibratePressure::kAdjustRadio)->isEnabled());
        EXPECT_FALSE(FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kNewReferenceEdit)->isEnabled());
        EXPECT_FALSE(
            FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kCurrentReferenceEdit)->isEnabled());
        EXPECT_TRUE(d.IsRefreshing());
        FindControl<QPushButton>(&d, kIdOk)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(LastBox(), "Pressure sensor adjusted.");
    // 9 is neither option, so a getter that left the variable untouched would fail the check.
    uint32_t stored = 9;
    Settings().GetPressureSensorCalibrateOption(stored);
    EXPECT_EQ(stored, 0u);
}

TEST_F(PressureAdjustmentTest, InDepthToWaterModeTheStoredAdjustIsChosenAndAnEmptyValueRefused)
{
    ConnectInMode(4);
    Settings().SetPressureSensorCalibrateOption(1);
    CDlgWizardCalibratePressure dialog(facade, Settings());
    dialog.SetSensor(&sensor);
    // Recorded inside the callback, since the dialog is closed by the time exec() returns.
    // Starting at false, it also fails the test if the callback never ran.
    bool stayedOpen = false;
    ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
        EXPECT_TRUE(FindControl<QRadioButton>(&d, CDlgWizardCalibratePressure::kAdjustRadio)->isChecked());
        auto* edit = FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kNewReferenceEdit);
        EXPECT_TRUE(edit->isEnabled());
        // Nothing is typed before this click, so the test relies on the new reference field
        // opening empty.
        FindControl<QPushButton>(&d, kIdOk)->click();
        stayedOpen = d.isVisible();
        EXPECT_EQ(LastBox(), "The level value cannot be empty.");
        // The refused OK leaves exec() running; this ends it, which gives the Rejected result
        // below.
        d.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayedOpen);
}

TEST_F(PressureAdjustmentTest, InDepthToWaterModeATypedReferenceIsSetAndReadBack)
{
    ConnectInMode(4);
    Settings().SetPressureSensorCalibrateOption(1);
    CDlgWizardCalibratePressure dialog(facade, Settings());
    dialog.SetSensor(&sensor);
    ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
        auto* edit = FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kNewReferenceEdit);
        ASSERT_TRUE(edit->isEnabled());
        edit->setText(QStringLiteral("12.5"));
        FindControl<QPushButton>(&d, kIdOk)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(LastBox(), "Level reference adjusted.");
    float reference = 0.0f;
    // Read back through the facade, not from the dialog's field, so the check covers what was
    // actually set. 12.5 has an exact float value.
    ASSERT_EQ(facade.GetLevelReference(reference), 0u);
    EXPECT_FLOAT_EQ(reference, 12.5f);
    uint32_t stored = 9;
    Settings().GetPressureSensorCalibrateOption(stored);
    EXPECT_EQ(stored, 1u);
}

// The new reference is typed with the language's decimal sign or "."; a text that is not wholly a
// number keeps the dialog with the prompt and adjusts nothing.
TEST_F(PressureAdjustmentTest, TheReferenceIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ConnectInMode(4);
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        // Declared before the dialogs and destroyed after them, so each one is built, used and
        // closed in this language.
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        for (const QString& decimal : {sign, QStringLiteral(".")}) {
            // Puts a known value back before each pass. Otherwise the 10.25 left by the previous
            // pass would satisfy the final check even if this pass wrote nothing.
            ASSERT_EQ(facade.SetLevelReference(1.0f), 0u);
            Settings().SetPressureSensorCalibrateOption(1);
            CDlgWizardCalibratePressure dialog(facade, Settings());
            dialog.SetSensor(&sensor);
            ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
                auto* edit = FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kNewReferenceEdit);
                // Both texts begin with a valid number, so a parser that stops at the first bad
                // character would accept 7 or 7,2. With two commas the first is no number even
                // where the comma is the decimal sign.
                for (const char* refused : {"7,2,5", "7x"}) {
                    edit->setText(QString::fromLatin1(refused));
                    FindControl<QPushButton>(&d, kIdOk)->click();
                    EXPECT_TRUE(d.isVisible()) << refused;
                    EXPECT_EQ(LastBox().toStdString(), ShownProgramText(u"Please enter a number."))
                        << refused;
                }
                // With a comma as the sign the two passes type "10,25" and "10.25", and both must
                // give 10.25. The same open dialog takes this text after the two refusals.
                edit->setText("10" + decimal + "25");
                FindControl<QPushButton>(&d, kIdOk)->click();
            });
            EXPECT_EQ(dialog.exec(), QDialog::Accepted);
            EXPECT_TRUE(driver.Acted());
            float reference = 0.0f;
            ASSERT_EQ(facade.GetLevelReference(reference), 0u);
            EXPECT_FLOAT_EQ(reference, 10.25f) << decimal.toStdString();
        }
    }
}

// A reference beyond what the instrument's float keeps whole is refused with the range in the language and
// the level's unit, and the instrument keeps its reference.
TEST_F(PressureAdjustmentTest, AReferenceBeyondItsRangeIsRefusedWithTheRange)
{
    ConnectInMode(4);
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        ASSERT_EQ(facade.SetLevelReference(1.0f), 0u);
        Settings().SetPressureSensorCalibrateOption(1);
        CDlgWizardCalibratePressure dialog(facade, Settings());
        dialog.SetSensor(&sensor);
        ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
            auto* edit = FindControl<QLineEdit>(&d, CDlgWizardCalibratePressure::kNewReferenceEdit);
            // A float holds every whole number only up to 16777216, so 99999999 would be rounded
            // to 100000000. It also lies well outside the limit of 999999.
            edit->setText(QStringLiteral("99999999"));
            FindControl<QPushButton>(&d, kIdOk)->click();
            EXPECT_TRUE(d.isVisible());
            // The translated text is looked up first and its %s filled afterwards, so each
            // translation has to keep the placeholder. The limits are expected without digit
            // grouping in every language.
            EXPECT_EQ(LastBox(), QString::fromStdString(ShownProgramText(u"Please enter a value within %s."))
                                     .replace("%s", QStringLiteral("-999999 … 999999 ") +
                                                        ToQString(UnitIdToText(kMetres))));
            d.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        float reference = 0.0f;
        ASSERT_EQ(facade.GetLevelReference(reference), 0u);
        // Still the 1.0 set at the start of this pass, so the refused value never reached the
        // instrument.
        EXPECT_FLOAT_EQ(reference, 1.0f);
    }
}

TEST_F(PressureAdjustmentTest, CancelStoresNothingAndWithoutAnInstrumentTheDialogEndsAtOnce)
{
    ConnectInMode(4);
    Settings().SetPressureSensorCalibrateOption(1);
    {
        CDlgWizardCalibratePressure dialog(facade, Settings());
        dialog.SetSensor(&sensor);
        ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
            // Changes the choice from the stored adjustment to zeroing, so a dialog that saved on
            // the click or on cancel would leave 0 instead of 1.
            FindControl<QRadioButton>(&d, CDlgWizardCalibratePressure::kZeroRadio)->click();
            d.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    uint32_t stored = 9;
    Settings().GetPressureSensorCalibrateOption(stored);
    EXPECT_EQ(stored, 1u);

    facade.Disconnect();
    CDlgWizardCalibratePressure dialog(facade, Settings());
    dialog.SetSensor(&sensor);
    // No driver is set up here: exec() has to return by itself once the instrument is gone, and
    // the live reading must not be running afterwards.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.IsRefreshing());
}

// Zeroing on a faulty line: a refusal is told as the instrument gave it, and an answer that never came
// is followed by a read-back of the offset the sensor now holds; only a line that answers nothing
// leaves it unknown whether the reading was zeroed. One box either way.
class PressureZeroFaultTest : public WithShortLineTimeOuts<PressureAdjustmentTest>
{
protected:
    // Zeroes with the fault on the instrument's writes (the dialog's live reading goes on); the one box
    // OK gave, or the boxes if it gave more or none.
    std::string ZeroWith(const char* fault)
    {
        // In mode 3 zeroing is already chosen, so pressing OK is enough to start it.
        ConnectInMode(3);
        CDlgWizardCalibratePressure dialog(facade, Settings());
        dialog.SetSensor(&sensor);
        std::size_t before = 0;
        ModalDialogDriver<CDlgWizardCalibratePressure> driver([&](CDlgWizardCalibratePressure& d) {
            // Counted once the dialog is open, so boxes from connecting or opening it are left
            // out.
            before = BoxTexts().size();
            // Added just before the click, so the connection and the opening of the dialog still
            // run on a working line.
            AddFaultFromNow(host, fault);
            FindControl<QPushButton>(&d, kIdOk)->click();
            host.Faults().Clear();
        });
        dialog.exec();
        std::string boxes;
        for (std::size_t i = before; i < BoxTexts().size(); ++i) {
            boxes += (boxes.empty() ? "" : "\n--- box: ") + BoxTexts()[i].toStdString();
        }
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. The
        // joined texts are printed when the count is not one.
        EXPECT_EQ(BoxTexts().size(), before + 1) << boxes;
        return boxes;
    }
};

struct ZeroFaultCase
{
    // The fault text handed to AddFaultFromNow; it also names the case in test output through
    // PrintTo.
    const char* fault;
    const char* cause; // how the box names what the line did
    const char* held;  // what the box says the sensor now holds
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZeroFaultCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ZeroFaultCase& c, std::ostream* out)
{
    *out << c.fault;
}

// The fixture already brings the test base class, so only the parameter interface is added for
// TEST_P.
class PressureZeroFaultCases : public PressureZeroFaultTest, public testing::WithParamInterface<ZeroFaultCase>
{
};

TEST_P(PressureZeroFaultCases, AFailedZeroingNamesTheCauseAndWhatTheSensorNowHolds)
{
    const ZeroFaultCase& c = GetParam();
    const std::string box = ZeroWith(c.fault);
    // rfind from position 0 can match only at the start, so the box must begin with message 551.
    // The cause and the held state may stand anywhere after it.
    EXPECT_EQ(box.rfind(MessageText(551).toStdString(), 0), 0u) << box;
    EXPECT_NE(box.find(c.cause), std::string::npos) << box;
    EXPECT_NE(box.find(c.held), std::string::npos) << box;
}

// Modbus function 16 writes multiple registers. The two faults limited to it leave reads working,
// so the offset can be read back and reported. Plain "silence" stops the read-back too, so the box
// can only say the outcome is unknown.
INSTANTIATE_TEST_SUITE_P(Faults, PressureZeroFaultCases,
                         testing::Values(ZeroFaultCase{"silence,fn=16", "read timeout",
                                                       "The sensor's pressure offset is now"},
                                         ZeroFaultCase{"exception:4,fn=16", "Slave device failure",
                                                       "The sensor's pressure offset is now"},
                                         ZeroFaultCase{"silence", "read timeout",
                                                       "whether it zeroed its pressure reading is unknown"}));
} // namespace
