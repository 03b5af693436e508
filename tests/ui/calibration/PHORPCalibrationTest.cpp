/*
 * Drives the pH/ORP calibration wizard against a simulated sonde and checks which solutions and
 * typed values it accepts, how it stabilises one point after another and what it writes at the
 * end. The tests go through RunWizard, which connects, opens the wizard on the pH/ORP sensor,
 * hands it to the test's steps and closes it if they have not. The select page's radio button
 * decides between the ORP pages and the pH pages. Electrode readings are simulated by
 * SetMillivolts, which takes effect with the following cycle, and a point is taken by Finish and
 * then one more cycle.
 */
#include "CalibrationFixture.h"

#include "support/ScopedLanguage.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CTWEdit.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <optional>

namespace {

// The multi-sensor sonde's pH/ORP sensor is its fourth, on port 4; its pH millivolts are its second
// parameter.
constexpr int kPHORPRow = 3;
// Ports count from 1 and the panel's rows from 0, so row 3 and port 4 mean the same sensor.
constexpr uint16_t kPHORPPort = 4;
// Counts from 1 as well; the address computation takes one off.
constexpr uint16_t kMillivoltParameter = 2;

// Adds to the shared calibration fixture the steps that the pH and ORP tests have in common.
class PHORPCalibrationTest : public CalibrationTest
{
protected:
    // Runs the steps in action while the modal wizard is open. A failed ASSERT in action returns
    // here, so the wizard is closed in any case and the modal call comes back. Each call connects
    // anew, so a test that calls it repeatedly has to take the connection down in between.
    void RunWizard(const std::function<void(CDlgWizFrame_CalPHORP&)>& action)
    {
        ConnectTo(velsim::InstrumentDescription::Defaults(18));
        ASSERT_TRUE(SelectRow(kPHORPRow));
        ModalDialogDriver<CDlgWizFrame_CalPHORP> driver([&](CDlgWizFrame_CalPHORP& wizard) {
            WaitForEngine();
            action(wizard);
            // Steps that reach the end of a calibration may have closed the wizard themselves.
            if (wizard.isVisible()) {
                wizard.reject();
            }
        });
        EXPECT_TRUE(panel->CalibrateSelectedSensor());
        // Fails if the wizard never opened, in which case the checks in action would have been
        // skipped without a word.
        EXPECT_TRUE(driver.Acted());
    }
    void SetMillivolts(float mv)
    {
        host.With([&](velsim::Instrument& i) {
            i.Bank().SetF32(
                static_cast<uint16_t>(i.Sensors().BaseOf(kPHORPPort) + velsim::SensorBank::kHeaderSize +
                                      velsim::SensorBank::kParameterBlockSize * (kMillivoltParameter - 1)),
                mv);
        });
    }
};

// Choosing ORP leads straight to the ORP standard and from there to its stabilisation, with no pH
// page between.
TEST_F(PHORPCalibrationTest, CalibratingORPSkipsThePHPagesAndNamesTheStandard)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        // Until pH or ORP is chosen the wizard has no page to go to, so neither button is offered.
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        EXPECT_FALSE(wizard.FinishButton().isEnabled());
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kORPRadio)->click();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.ORPStep1());
        Deliver();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.ORPStep2());
        // The text is compared exactly, with both blanks before "solution".
        EXPECT_EQ(LastBox(), "Place sensor into ZoBell's  solution.");
    });
}

// A lone sign or decimal point can be typed on the way to a number, but Next must wait for a
// digit. Unlike a pH, an ORP value may be negative.
TEST_F(PHORPCalibrationTest, TheORPValueNeedsADigit)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kORPRadio)->click();
        wizard.NextButton().click();
        // The value edit is what counts only with the user-defined standard, so that is chosen
        // before anything is typed.
        Choose(&wizard.ORPStep1(), CDlgWizPage_CalORPStep1::kStandardList, kCalStandardUserDefined);
        auto* edit = FindControl<QLineEdit>(&wizard.ORPStep1(), CDlgWizPage_CalORPStep1::kValueEdit);
        for (const auto& [typed, next] :
             {std::pair{"-", false}, std::pair{".", false}, std::pair{"-35.5", true}}) {
            edit->clear();
            QTest::keyClicks(edit, typed);
            EXPECT_EQ(wizard.NextButton().isEnabled(), next) << typed;
        }
    });
}

// A typed ORP value as a German or Japanese user types it: what the page lets through is what the
// engine calibrates with (full-width digits are digits), and a value that is no number says why Next is
// off instead of doing nothing.
TEST_F(PHORPCalibrationTest, TheTypedORPValueIsReadByOneReaderOnThePageAndInTheEngine)
{
    const ScopedLanguage german(kTestLanguages[2]);
    struct Case
    {
        // UTF-16 text, so that full-width digits can be given by their code points. The value is
        // compared only where next is true; the zeros of the refused cases are fillers.
        const char16_t* typed;
        bool next;
        float value;
    };
    // U+FF17 and U+FF15 are the full-width digits 7 and 5, so the third case must reach the engine
    // as 75. In the fourth the German comma makes -35.5.
    for (const Case& c : {Case{u"", false, 0.0f}, Case{u"-", false, 0.0f}, Case{u"\uFF17\uFF15", true, 75.0f},
                          Case{u"-35,5", true, -35.5f}}) {
        SCOPED_TRACE(QString::fromStdU16String(c.typed).toStdString());
        RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
            FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kORPRadio)->click();
            wizard.NextButton().click();
            CDlgWizPage_CalORPStep1& page = wizard.ORPStep1();
            Choose(&page, CDlgWizPage_CalORPStep1::kStandardList, kCalStandardUserDefined);
            auto* edit = FindControl<QLineEdit>(&page, CDlgWizPage_CalORPStep1::kValueEdit);
            edit->clear();
            // As an input method commits its text (full-width digits are no keys).
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromStdU16String(c.typed));
            QApplication::sendEvent(edit, &commit);
            Deliver();
            auto* hint = FindControl<QLabel>(&page, CDlgWizPage_CalBase::kHintLabel);
            EXPECT_EQ(wizard.NextButton().isEnabled(), c.next);
            // An empty field is no number either, so the first case gets the same hint as a lone
            // minus.
            EXPECT_EQ(hint->text(), c.next ? QString() : QStringLiteral("Bitte geben Sie eine Zahl ein."));
            if (c.next) {
                wizard.NextButton().click();
                ASSERT_EQ(wizard.GetActivePage(), &wizard.ORPStep2());
                // Point 0 is the only ORP point. An exact comparison works because 75 and -35.5
                // have exact binary representations.
                EXPECT_EQ(wizard.PHORPEngine().GetBufferValue(0, 25.0f), c.value);
            }
        });
        // The next round's RunWizard connects afresh, so the client is disconnected before its
        // server stops, and the panel of this round is dropped.
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
}

// Covers the rules that tie the three buffer lists together and the limits of a typed pH.
TEST_F(PHORPCalibrationTest, ThePHBuffersFollowTheNextRules)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& page = wizard.PHStep1();
        ASSERT_EQ(wizard.GetActivePage(), &page);
        Deliver();
        // "None" in list 2 forces list 3 to "None": one point.
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardNone);
        auto* list3 = FindControl<QComboBox>(&page, CDlgWizPage_CalPHStep1::kBufferLists[2]);
        EXPECT_EQ(list3->currentData().toInt(), kCalStandardNone);
        EXPECT_FALSE(list3->isEnabled());
        EXPECT_TRUE(wizard.NextButton().isEnabled());

        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH7);
        // The same standard chosen twice gives no second point, so Next is held back.
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardUserDefined);
        auto* edit2 = FindControl<QLineEdit>(&page, CDlgWizPage_CalPHStep1::kValueEdits[1]);
        // 7.0 is accepted although the first list holds the pH 7 standard: a typed value is not
        // held to repeat a standard of that name. The upper limit 14 is itself allowed and 14.01
        // is not; 0 is refused.
        for (const auto& [typed, next] : {std::pair{"7.0", true}, std::pair{"14", true},
                                          std::pair{"14.01", false}, std::pair{"0", false}}) {
            edit2->clear();
            QTest::keyClicks(edit2, typed);
            EXPECT_EQ(wizard.NextButton().isEnabled(), next) << typed;
        }
    });
}

// The hint has to appear both for one standard chosen twice and for two equal typed values, and to
// vanish once the solutions differ.
TEST_F(PHORPCalibrationTest, TwoSolutionsOfOnePHSayWhyNextIsOff)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& page = wizard.PHStep1();
        ASSERT_EQ(wizard.GetActivePage(), &page);
        Deliver();
        auto* hint = FindControl<QLabel>(&page, CDlgWizPage_CalBase::kHintLabel);
        const QString repeated = QStringLiteral("Each solution must have a different pH value.");
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH7);
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        EXPECT_EQ(hint->text(), repeated);
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH4);
        EXPECT_TRUE(wizard.NextButton().isEnabled());
        EXPECT_TRUE(hint->text().isEmpty());

        // Two typed solutions of one value.
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardUserDefined);
        Choose(&page, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardUserDefined);
        // Each user-defined list has its own edit under the same index; only with 6.5 in both do
        // the two solutions clash.
        for (int list : {0, 1}) {
            auto* edit = FindControl<QLineEdit>(&page, CDlgWizPage_CalPHStep1::kValueEdits[list]);
            edit->clear();
            QTest::keyClicks(edit, "6.5");
        }
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        EXPECT_EQ(hint->text(), repeated);
    });
}

// Calibrates two points on one page and checks that the page starts afresh for the second: new
// solution name, new prompt, duration back at zero and Finish off.
TEST_F(PHORPCalibrationTest, StepTwoStabilisesEachBufferInTurnAndCommitsBoth)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& step1 = wizard.PHStep1();
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH4);
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[2], kCalStandardNone);
        // Read from the lists while the set-up page is filled in, so that the next page is
        // compared with the names the user chose and not with fixed wording.
        const QString buffers[] = {
            FindControl<QComboBox>(&step1, CDlgWizPage_CalPHStep1::kBufferLists[0])->currentText(),
            FindControl<QComboBox>(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1])->currentText()};
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();

        CDlgWizPage_CalPHStep2& step2 = wizard.PHStep2();
        ASSERT_EQ(wizard.GetActivePage(), &step2);
        EXPECT_EQ(wizard.windowTitle(), "pH Calibration - Stabilization");
        auto* solution = FindControl<QLineEdit>(&step2, CDlgWizPage_CalPHStep2::kSolutionField);
        auto* duration = FindControl<QLineEdit>(&step2, CDlgWizPage_CalStabilize::kDurationField);
        // The first value is what the simulated sensor gives from the start, as nothing sets it
        // here; the second is set once the first point has been taken.
        const float millivolts[] = {-12.5f, 160.0f};
        for (int point = 0; point < 2; ++point) {
            SCOPED_TRACE(point);
            EXPECT_EQ(solution->text(), buffers[point]);
            EXPECT_EQ(LastBox(), QStringLiteral("Place sensor into %1 solution.").arg(buffers[point]));
            EXPECT_EQ(duration->text(), "00:00");
            EXPECT_FALSE(wizard.FinishButton().isEnabled());
            Cycles(16);
            // Some stability is enough for Finish to be offered, so the test asks for more than
            // "None" and not for a certain degree.
            EXPECT_NE(step2.StabilityField().text(), "None");
            // Formatted by the same function with five digits, so the check is on the value shown
            // and not on hand-written text.
            EXPECT_EQ(FindControl<QLineEdit>(&step2, CDlgWizPage_CalPHStep2::kMillivoltField)->text(),
                      FormatSignificantDigits(millivolts[point], 5));
            ASSERT_TRUE(wizard.FinishButton().isEnabled());
            wizard.FinishButton().click();
            EXPECT_EQ(wizard.GetActivePage(), &step2);
            if (point == 0) {
                // Only after Finish: a jump while the first point was still stabilising would
                // upset its readings.
                SetMillivolts(millivolts[1]);
            }
            // The engine asks for the next buffer, after the last one it commits.
            NextCycle();
        }
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
        EXPECT_EQ(wizard.windowTitle(), "pH Calibration - Summary");
        const QString report = wizard.Summary().ShownText();
        EXPECT_TRUE(report.startsWith("pH Calibration Report")) << report.toStdString();
        // The report must keep each point's own reading, so both values have to be found although
        // the sensor now gives only the second.
        EXPECT_TRUE(report.contains("-12.50 mV")) << report.toStdString();
        EXPECT_TRUE(report.contains("160.00 mV")) << report.toStdString();
    });
}

// Finish pressed while it is enabled, then a reading less stable than the last comes in before the
// button is released: the click still finishes at once, as on the dissolved-oxygen page.
TEST_F(PHORPCalibrationTest, AClickOnAnEnabledFinishActsAtOnceWhateverTheNextReadingSays)
{
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& step1 = wizard.PHStep1();
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        // Only one buffer is left, so a single Finish has to lead to the summary.
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardNone);
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[2], kCalStandardNone);
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.PHStep2());
        Cycles(16);
        CBitmapButtonEx& finish = wizard.FinishButton();
        ASSERT_TRUE(finish.isEnabled());
        // Press and release must both fall inside the button, or Qt does not take them for a
        // click.
        const QPoint middle = finish.rect().center();
        QTest::mousePress(&finish, Qt::LeftButton, Qt::NoModifier, middle);
        // The electrode jumps: the readings are no longer stable.
        SetMillivolts(60.0f);
        NextCycle();
        QTest::mouseRelease(&finish, Qt::LeftButton, Qt::NoModifier, middle);
        // The click has been taken by now; the page changes with the next reading.
        NextCycle();
        EXPECT_EQ(wizard.GetActivePage(), &wizard.Summary());
    });
}

// Three buffers that the electrode reads alike (the probe left in one buffer, -120.4 mV at 20 C): no
// slope can be computed, the wizard says so, writes nothing and stays at the second buffer with the
// first point kept; in the right buffers the calibration takes all three.
TEST_F(PHORPCalibrationTest, BuffersReadAlikeWriteNothingAndAreStabilisedAgainFromTheSecond)
{
    // Copies a stretch of the pH sensor's registers, to be compared before and after. It reads the
    // simulated instrument directly, so what the wizard shows has no part in the result.
    auto calibrationWords = [&] {
        return host.With([&](velsim::Instrument& i) {
            return i.Bank().GetBytes(static_cast<uint16_t>(i.Sensors().BaseOf(kPHORPPort) + 99), 57);
        });
    };
    // Filled inside the wizard run, because the instrument exists only once RunWizard has
    // connected. It stays empty if the run stops before that.
    std::optional<velsim::Bytes> before;
    RunWizard([&](CDlgWizFrame_CalPHORP& wizard) {
        // The sonde's pH sensor takes the level sensor's temperature (port 3, second parameter).
        host.With([](velsim::Instrument& i) {
            // One header and one parameter block past the base is the second parameter, by the
            // same arithmetic as in SetMillivolts.
            i.Bank().SetF32(static_cast<uint16_t>(i.Sensors().BaseOf(3) + velsim::SensorBank::kHeaderSize +
                                                  velsim::SensorBank::kParameterBlockSize),
                            20.0f);
        });
        SetMillivolts(-120.4f);
        // Taken after the simulated values are set and before the wizard can write, so any later
        // difference comes from the calibration.
        before = calibrationWords();
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& step1 = wizard.PHStep1();
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH4);
        Choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[2], kCalStandardPH10);
        // Kept for later: after the refusal the page has to name this buffer again.
        const QString secondBuffer =
            FindControl<QComboBox>(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1])->currentText();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep2& step2 = wizard.PHStep2();
        ASSERT_EQ(wizard.GetActivePage(), &step2);
        // Takes one point: enough readings to become stable, Finish, and the reading with which
        // the engine moves on. Its ASSERT leaves only this lambda, so the loop below goes on to
        // check the wizard for itself.
        auto stabilise = [&] {
            Cycles(16);
            ASSERT_TRUE(wizard.FinishButton().isEnabled());
            wizard.FinishButton().click();
            NextCycle();
        };
        // Every point reads -120.4 mV, so between pH 7 and pH 4 the difference is 0 mV over 3 pH
        // units and there is no slope to calibrate with. The refusal comes after the third point.
        for (int point = 0; point < 3; ++point) {
            SCOPED_TRACE(point);
            stabilise();
            ASSERT_TRUE(wizard.isVisible());
        }
        const auto boxes = BoxTexts();
        ASSERT_GE(boxes.size(), 2u);
        // The last box is already the prompt for the second buffer, so the refusal is the one
        // before it.
        EXPECT_EQ(boxes[boxes.size() - 2], QStringLiteral("No slope can be computed from equal readings. "
                                                          "Nothing was written to the sensor."));
        // The refusal must come before any attempt to write; a failed write would have brought its
        // own message.
        for (const QString& box : boxes) {
            EXPECT_FALSE(box.startsWith("Failed to commit")) << box.toStdString();
        }
        // The registers must be unchanged at this point, while the wizard is still open and
        // nothing later has written to them.
        EXPECT_EQ(calibrationWords(), *before);
        ASSERT_EQ(wizard.GetActivePage(), &step2);
        EXPECT_EQ(FindControl<QLineEdit>(&step2, CDlgWizPage_CalPHStep2::kSolutionField)->text(),
                  secondBuffer);
        EXPECT_EQ(LastBox(), QStringLiteral("Place sensor into %1 solution.").arg(secondBuffer));
        // The earlier stable readings must not count for the repeated point, or Finish would be
        // offered at once.
        EXPECT_EQ(step2.StabilityField().text(), "None");
        EXPECT_FALSE(wizard.FinishButton().isEnabled());

        // Plausible electrode readings around the kept first point: 57 - (-120.4) = 177.4 mV
        // towards pH 4 and -120.4 - (-297) = 176.6 mV towards pH 10, about 59 mV per pH unit on
        // either side.
        SetMillivolts(57.0f);
        stabilise();
        SetMillivolts(-297.0f);
        stabilise();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
        const QString report = wizard.Summary().ShownText();
        // -120.40 mV was not measured again, so finding it in the report shows that the first
        // point outlived the refusal.
        for (const char* millivolts : {"-120.40 mV", "57.00 mV", "-297.00 mV"}) {
            EXPECT_TRUE(report.contains(millivolts)) << report.toStdString();
        }
    });
    // Stops here if the run ended before the registers were copied, since dereferencing an empty
    // optional is undefined.
    ASSERT_TRUE(before.has_value());
    // The counterpart of the check inside the run: with three distinct readings the calibration
    // does reach the sensor.
    EXPECT_NE(calibrationWords(), *before);
}

} // namespace
