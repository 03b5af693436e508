/*
 * Drives the dissolved-oxygen calibration wizard page by page against a simulated instrument and
 * checks its buttons, message boxes, report and the values that reach the instrument. A test
 * connects, selects the first row, sets up a driver whose lambda receives the wizard, and then
 * calls CalibrateSelectedSensor, during which that lambda acts. Simulated values have to be set
 * before the cycle that is to pick them up. An ASSERT leaves just the function or lambda it stands
 * in, so some tests wrap their steps in an inner lambda and close the wizard after it.
 */
#include "CalibrationFixture.h"

#include "support/ScopedLanguage.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CTWEdit.h"
#include "controls/ControlIds.h"
#include "services/CalStandardNameTable.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QRadioButton>
#include <QRect>
#include <QTest>
#include <QVector>

namespace {

// Address in the simulated instrument's register bank; it holds a 32-bit float, so tests compare
// it with float values and not with the page's double.
constexpr uint16_t kLiveBarometricRegister = 40122;

// Keeps the rectangle of every paint a widget gets.
class PaintRecorder : public QObject
{
public:
    // Only paints after construction are seen, so a recorder is made right before the step under
    // test. Qt drops the filter when the recorder is destroyed, and the widget is not owned.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }

    // The reference points into the recorder and must not outlive it.
    const QVector<QRect>& Painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // rect() is the bounding rectangle of the area to paint: two small fields far apart
            // count as one large rectangle around both.
            m_painted.append(static_cast<QPaintEvent*>(event)->rect());
        }
        // The base class returns false, so the event goes on to the widget and it still paints
        // itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QVector<QRect> m_painted;
};

class OlvarCalibrationTest : public CalibrationTest
{
protected:
    // The DO sensor (port 1) reads this concentration, its first parameter.
    void SetConcentration(float mgl)
    {
        host.With([&](velsim::Instrument& i) {
            // The first parameter's value stands directly after the sensor's header, so no
            // parameter block has to be skipped. The new value shows in the wizard only after a
            // further cycle.
            i.Bank().SetF32(static_cast<uint16_t>(i.Sensors().BaseOf(1) + velsim::SensorBank::kHeaderSize),
                            mgl);
        });
    }
    // The probe's live barometric pressure (mbar).
    float LiveBarometricPressure()
    {
        return host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kLiveBarometricRegister); });
    }
    // From the set-up page after a reading, past the barometric page with the pressure typed as
    // 1013.25 mbar, on to the saturation page.
    void GoOnToTheSaturationPage(CDlgWizFrame_CalOlvar& wizard)
    {
        // The set-up page offers Next once a reading has come in. The ASSERTs below leave only
        // this helper, so a caller must look at HasFatalFailure before it uses the saturation
        // page.
        NextCycle();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        auto* pressure = FindControl<QLineEdit>(&wizard.Step2(), CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
        // keyClicks types into whatever text the field holds, so it is emptied first.
        pressure->clear();
        QTest::keyClicks(pressure, "1013.25");
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step3());
    }
};

// Walks the barometric page through its ways of entry: a typed pressure, a unit that makes the
// value invalid, and an elevation the pressure is computed from. It then checks that Next writes
// exactly the pressure the page held.
TEST_F(OlvarCalibrationTest, OnePointWithTheBarometricPressureCheckedAndWritten)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        WaitForEngine();
        auto* point2 = FindControl<QComboBox>(&wizard.Step1(), CDlgWizPage_CalOlvarStep1_Setup::kPoint2List);
        EXPECT_EQ(point2->currentText(), "None");
        NextCycle();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();

        CDlgWizPage_CalOlvarStep2_Baro& baro = wizard.Step2();
        ASSERT_EQ(wizard.GetActivePage(), &baro);
        auto* pressure = FindControl<QLineEdit>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
        auto* elevation = FindControl<QLineEdit>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kElevationEdit);
        pressure->clear();
        QTest::keyClicks(pressure, "1013.25");
        // The page derives the elevation from the typed pressure; further down the same is checked
        // the other way round.
        EXPECT_FALSE(elevation->text().isEmpty());
        EXPECT_TRUE(wizard.NextButton().isEnabled());
        EXPECT_TRUE(wizard.BackButton().isEnabled());
        // 1013.25 PSI is out of range.
        auto* units = FindControl<QComboBox>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureUnitList);
        units->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it by hand to make the page react.
        emit units->activated(0);
        EXPECT_EQ(units->currentText(), "PSI");
        EXPECT_TRUE(pressure->text().isEmpty());
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        // Back is tied to a valid pressure just as Next is, because leaving the page backwards
        // writes the live value too.
        EXPECT_FALSE(wizard.BackButton().isEnabled());
        // Index 4 is mBar, the unit of the register that is compared at the end.
        units->setCurrentIndex(4);
        emit units->activated(4);

        // A leading minus in the elevation: minus 100 m.
        FindControl<QRadioButton>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kElevationRadio)->click();
        elevation->clear();
        QTest::keyClicks(elevation, "-100");
        EXPECT_EQ(elevation->text(), "-100");
        EXPECT_FALSE(pressure->text().isEmpty());
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        // Taken before Next, while the page still holds the value. At 100 m below sea level the
        // air pressure is higher than the 1013.25 mbar of sea level, hence the comparison that
        // follows.
        const double mbar = baro.Value().pressure;
        EXPECT_GT(mbar, 1013.25);

        // Next writes the live value (the engine starts its barometric readings afresh).
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step3());
        EXPECT_EQ(wizard.OlvarEngine().GetBarometricReadingCount(), 0);
        // The register keeps 32 bits, so the page's double is narrowed before the two are
        // compared.
        EXPECT_FLOAT_EQ(LiveBarometricPressure(), static_cast<float>(mbar));
        EXPECT_EQ(LastBox(), "Place sensor into 100% sat solution.");
        EXPECT_EQ(
            FindControl<QLineEdit>(&wizard.Step3(), CDlgWizPage_CalOlvarStep3_Calibrate::kSaturationField)
                ->text(),
            "100");
        // Ends the modal wizard. CalibrateSelectedSensor still returns true after a cancel, so its
        // result says nothing about whether a calibration was made.
        wizard.reject();
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    // Without this check a wizard that never opened would let the test pass, since none of the
    // expectations in the lambda would have run.
    EXPECT_TRUE(driver.Acted());
}

// A barometric pressure beyond its range, typed as a German user types numbers: Next goes off and the
// page says the range beside it, in the language's decimal sign; a value within it clears the word.
TEST_F(OlvarCalibrationTest, ABarometricPressureBeyondItsRangeSaysTheRange)
{
    // Set before connecting and kept to the end of the test, so that the panel and the wizard both
    // run in this language.
    const ScopedLanguage german(kTestLanguages[2]);
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        WaitForEngine();
        NextCycle();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        CDlgWizPage_CalOlvarStep2_Baro& baro = wizard.Step2();
        ASSERT_EQ(wizard.GetActivePage(), &baro);
        auto* units = FindControl<QComboBox>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureUnitList);
        units->setCurrentIndex(4);
        emit units->activated(4);
        // Makes sure of the unit first, as the limits in the hint are given in it.
        ASSERT_EQ(units->currentText(), "mBar");
        auto* pressure = FindControl<QLineEdit>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
        auto* hint = FindControl<QLabel>(&baro, CDlgWizPage_CalBase::kHintLabel);
        pressure->clear();
        QTest::keyClicks(pressure, "2000");
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        EXPECT_EQ(hint->text(), QStringLiteral("Bitte geben Sie einen Wert im Bereich (506,68 bis 1114,5 mBar) ein."));
        pressure->clear();
        // The comma has to be read as the decimal sign: 1013,25 lies between 506,68 and 1114,5,
        // while the same digits without it, 101325, would be far beyond the range.
        QTest::keyClicks(pressure, "1013,25");
        EXPECT_TRUE(wizard.NextButton().isEnabled());
        EXPECT_TRUE(hint->text().isEmpty());
        wizard.reject();
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(driver.Acted());
}

// Reaches the barometric page while the engine has no barometric reading, and checks that the page
// then demands a typed value in either direction.
TEST_F(OlvarCalibrationTest, WithoutALiveReadingTheBarometricPageGoesOnOnlyWithAnEnteredValue)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        [&] {
            WaitForEngine();
            NextCycle();
            wizard.NextButton().click();
            CDlgWizPage_CalOlvarStep2_Baro& baro = wizard.Step2();
            ASSERT_EQ(wizard.GetActivePage(), &baro);
            // Back writes the live value and the engine's barometric readings start afresh; back on
            // the page before the next reading there is none to show.
            auto* typed = FindControl<QLineEdit>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
            typed->clear();
            QTest::keyClicks(typed, "1013.25");
            ASSERT_TRUE(wizard.BackButton().isEnabled());
            // No cycle may be run from here until the barometric page is shown again: a new
            // reading would give the page a live value and the message about the missing one would
            // not come.
            wizard.BackButton().click();
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Step1());
            // The restore box ticked and cleared again offers Next before the next reading.
            auto* restore =
                FindControl<QCheckBox>(&wizard.Step1(), CDlgWizPage_CalOlvarStep1_Setup::kRestoreBox);
            restore->click();
            restore->click();
            ASSERT_TRUE(wizard.NextButton().isEnabled());
            wizard.NextButton().click();
            ASSERT_EQ(wizard.GetActivePage(), &baro);
            EXPECT_EQ(LastBox(), "Failed to get current live baro reading.");
            EXPECT_FALSE(wizard.NextButton().isEnabled());
            EXPECT_FALSE(wizard.BackButton().isEnabled());

            // A value within the limits lets it go on, and only that is written.
            auto* pressure = FindControl<QLineEdit>(&baro, CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
            EXPECT_TRUE(pressure->text().isEmpty());
            // 5 is below the lower limit of the range and 1002.5 is inside it, so the same field
            // is seen to hold Next back and then to release it.
            QTest::keyClicks(pressure, "5");
            EXPECT_FALSE(wizard.NextButton().isEnabled());
            pressure->clear();
            QTest::keyClicks(pressure, "1002.5");
            ASSERT_TRUE(wizard.NextButton().isEnabled());
            wizard.NextButton().click();
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Step3());
            EXPECT_FLOAT_EQ(LiveBarometricPressure(), 1002.5f);
        }();
        // Reached after a failed ASSERT as well; rejecting the wizard ends the modal call that the
        // test is waiting in.
        if (wizard.isVisible()) {
            wizard.reject();
        }
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(driver.Acted());
}

// Calibrates at 100% and then at 0% on the same page. Each point runs from the prompt through
// stabilising to Finish, and the cycle after Finish brings the next point or, after the last, the
// summary.
TEST_F(OlvarCalibrationTest, TwoPointsAreStabilisedFullSaturationFirstAndBothCommitted)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        // A failed assertion leaves the inner steps; the wizard is closed all the same.
        [&] {
            WaitForEngine();
            auto* point2 =
                FindControl<QComboBox>(&wizard.Step1(), CDlgWizPage_CalOlvarStep1_Setup::kPoint2List);
            // Found by the item's data and not by its text or position, so a changed order or
            // wording of the list does no harm.
            point2->setCurrentIndex(point2->findData(kCalStandardSaturation0));
            emit point2->activated(point2->currentIndex());
            GoOnToTheSaturationPage(wizard);
            // A failed ASSERT in the helper has only left the helper; going on would work on a
            // page that is not shown.
            if (HasFatalFailure()) {
                return;
            }
            CDlgWizPage_CalOlvarStep3_Calibrate& step3 = wizard.Step3();
            auto* saturation =
                FindControl<QLineEdit>(&step3, CDlgWizPage_CalOlvarStep3_Calibrate::kSaturationField);
            const char* targets[] = {"100", "0"};
            auto* reading =
                FindControl<QLineEdit>(&step3, CDlgWizPage_CalOlvarStep3_Calibrate::kSaturationReadingField);
            for (int point = 0; point < 2; ++point) {
                SCOPED_TRACE(point);
                EXPECT_EQ(saturation->text(), targets[point]);
                EXPECT_EQ(LastBox(),
                          QStringLiteral("Place sensor into %1% sat solution.").arg(targets[point]));
                Cycles(16);
                EXPECT_EQ(step3.StabilityField().text(), "Full");
                // The probe's saturation beside the target (the sonde's description keeps 92.4 %).
                EXPECT_EQ(reading->text(), "92.40");
                ASSERT_TRUE(wizard.FinishButton().isEnabled());
                wizard.FinishButton().click();
                // Finish alone does not turn the page: the wizard moves on with the next reading,
                // which is why NextCycle ends the loop.
                EXPECT_EQ(wizard.GetActivePage(), &step3);
                if (point == 0) {
                    // Changed after the first point is taken and before any reading of the second,
                    // so that all the readings of the second point agree and it can become stable.
                    SetConcentration(0.15f);
                }
                NextCycle();
            }
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
            EXPECT_EQ(wizard.windowTitle(), "DO Calibration - Summary");
            const QString report = wizard.Summary().ShownText();
            const qsizetype full = report.indexOf("100% Oxygen Saturation");
            // The tab is needed because "100% Oxygen Saturation" itself contains "0% Oxygen
            // Saturation" two characters in. Without it the search would hit the first point, and
            // the order check below would hold even with the second point missing.
            const qsizetype zero = report.indexOf("\t0% Oxygen Saturation");
            EXPECT_GE(full, 0) << report.toStdString();
            EXPECT_GT(zero, full) << report.toStdString();
            EXPECT_TRUE(report.contains("8.90 mgL")) << report.toStdString();
            EXPECT_TRUE(report.contains("0.15 mgL")) << report.toStdString();
            wizard.FinishButton().click();
        }();
        // Finish on the summary may have closed the wizard already, so only one that is still
        // shown is rejected.
        if (wizard.isVisible()) {
            wizard.reject();
        }
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(driver.Acted());
}

// Guards against flicker: a reading may repaint the fields it changes, but no single paint may
// cover the whole page.
TEST_F(OlvarCalibrationTest, AReadingWhileStabilisingRepaintsTheFieldsItFillsAndNotTheWholePage)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        [&] {
            WaitForEngine();
            GoOnToTheSaturationPage(wizard);
            if (HasFatalFailure()) {
                return;
            }
            CDlgWizPage_CalOlvarStep3_Calibrate& step3 = wizard.Step3();
            auto* concentration =
                FindControl<QLineEdit>(&step3, CDlgWizPage_CalOlvarStep3_Calibrate::kDOField);
            // Fills the fields first, so that the paints of their first showing are over before
            // the recorders are installed.
            Cycles(2);
            ASSERT_FALSE(concentration->text().isEmpty());

            // The next reading shows a new concentration: its field is painted again, the page only
            // behind the fields that changed.
            SetConcentration(7.5f);
            PaintRecorder page(&step3);
            PaintRecorder field(concentration);
            NextCycle();
            EXPECT_EQ(concentration->text(), "7.500");
            EXPECT_FALSE(field.Painted().isEmpty());
            for (const QRect& painted : page.Painted()) {
                // Both rectangles are in the page's own coordinates. As a recorded one is a
                // bounding rectangle, changed fields that together span the page would fail here
                // too.
                EXPECT_FALSE(painted.contains(step3.rect())) << painted.x() << "," << painted.y() << " "
                                                             << painted.width() << "x" << painted.height();
            }
        }();
        wizard.reject();
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(driver.Acted());
}

// Ticking the restore box swaps Finish for Next and clearing it swaps them back. Finish then asks,
// restores and closes the wizard without going through the calibration pages.
TEST_F(OlvarCalibrationTest, RestoringTheFactoryCalibrationTakesFinishAsksSaysItWasRestoredAndClosesTheWizard)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(12));
    ASSERT_TRUE(SelectRow(0));
    // Filled inside the lambda, the only place where the test has the wizard, and checked after
    // the modal call has returned.
    bool accepted = false;
    ModalDialogDriver<CDlgWizFrame_CalOlvar> driver([&](CDlgWizFrame_CalOlvar& wizard) {
        WaitForEngine();
        NextCycle();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        auto* restore = FindControl<QCheckBox>(&wizard.Step1(), CDlgWizPage_CalOlvarStep1_Setup::kRestoreBox);
        restore->click();
        EXPECT_TRUE(wizard.OlvarEngine().IsRestoreRequested());
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        EXPECT_FALSE(wizard.BackButton().isEnabled());
        EXPECT_TRUE(wizard.FinishButton().isEnabled());
        restore->click();
        EXPECT_FALSE(wizard.OlvarEngine().IsRestoreRequested());
        EXPECT_TRUE(wizard.NextButton().isEnabled());
        EXPECT_FALSE(wizard.FinishButton().isEnabled());

        restore->click();
        // Queued before the click, because the question is asked while click() is still running.
        prompts.QueueAnswers({kMessageBoxIdYes});
        const size_t before = BoxTexts().size();
        wizard.FinishButton().click();
        std::vector<QString> shown = BoxTexts();
        // Drops the boxes shown before Finish, so the comparison covers just the question and the
        // confirmation, in that order.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(
            shown,
            (std::vector<QString>{
                "This will restore calibration defaults to\nthe Olvar sensor.\nDo you wish to continue?",
                "The calibration defaults were restored for\nthe Olvar sensor."}));
        accepted = !wizard.isVisible() && wizard.result() == QDialog::Accepted;
        if (wizard.isVisible()) {
            wizard.reject();
        }
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(accepted);
}

} // namespace
