/*
 * Drives the conductivity calibration wizard from the Sensor panel against a simulated instrument
 * and checks what the user sees, what the instrument's registers hold and what report comes out. A
 * test describes a sonde, connects, and hands RunWizard an action that works on the open modal
 * wizard; the engine's thread moves on only as the fake clock releases its waits, so readings are
 * counted, not timed. Step 1 chooses the standard and the reference temperature, step 2 collects
 * readings, and the cycle after Finish commits and leads to the summary. Fault tests make the
 * instrument refuse writes, drop the connection or deliver a bad reading at a chosen moment.
 * Register values are read and planted directly in the simulated bank, past the connection under
 * test.
 */
#include "CalibrationFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CTWEdit.h"
#include "controls/ControlIds.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizardCalibrateBase.h"
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <tiffio.h>

#include <filesystem>

namespace {

// Both are 32-bit floats spanning two 16-bit registers, so the cell constant fills 40130 and 40131
// and the reference temperature starts right after it.
constexpr uint16_t kCellConstantRegister = 40130;
constexpr uint16_t kSpecCondReferenceRegister = 40132;
// The quality word of the actual conductivity, the sonde's first parameter.
constexpr uint16_t kActualQualityRegister = 43000 + 37 + 4;

// A field of "pdfinfo" ("Pages", "Title").
QString PdfInfo(const QString& pdf, const QString& field)
{
    // Asks the external pdfinfo tool. If it is not installed or does not end within a minute the
    // result is empty, which fails the caller's comparison instead of hanging the test.
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    if (!process.waitForFinished(60000)) {
        return {};
    }
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        // The colon belongs to the match so that a longer field name with the same beginning is
        // not taken. For "Pages" the line "Pages:   1" matches, mid(6) leaves the blanks and the
        // digit, and trimming gives "1".
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed();
        }
    }
    return {};
}

// Holds the conductivity sonde, direct access to its registers and the runner for the modal
// wizard. Connecting is left to the tests, because some change the description before it is served
// and plant register values after.
class ConductivityCalibrationTest : public CalibrationTest
{
protected:
    // The conductivity sonde (type 10, sensor type 35) reading 1400 µS/cm at 25.0 °C.
    static velsim::InstrumentDescription Sonde(bool logging = false)
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(10);
        std::vector<velsim::ParameterDescription>& p = desc.sensors[0].parameters;
        p[0].value = 1400.0f; // actual
        p[1].value = 25.0f;   // temperature
        p[2].value = 1400.0f; // specific
        // Status 12 stands for a running log and 14 for a stopped one; step 1 locks the reference
        // temperature while a log runs. A description without logs has no element 0 to set.
        if (!desc.logs.empty()) {
            desc.logs[0].status = logging ? 12 : 14;
            desc.logs[0].generatedRows = 0;
        }
        return desc;
    }
    void SetReferenceTemperature(float celsius)
    {
        // Goes to the bank itself and not through the connection, so faults added for the
        // instrument's write functions do not stop it.
        host.With([&](velsim::Instrument& i) { i.Bank().SetF32(kSpecCondReferenceRegister, celsius); });
    }
    float ReferenceTemperature()
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(kSpecCondReferenceRegister); });
    }
    float CellConstant()
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(kCellConstantRegister); });
    }
    // On the stabilisation page: sixteen readings, Finish, and the cycle that commits.
    void StabiliseAndCommit(CDlgWizFrame_CalConductivity& wizard)
    {
        // An ASSERT here leaves only this helper, not the test's action, so callers check for the
        // summary page afterwards.
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        Cycles(16);
        ASSERT_TRUE(wizard.FinishButton().isEnabled());
        wizard.FinishButton().click();
        // The click alone changes nothing in the sensor. The commit belongs to the engine's next
        // cycle, and without it the wizard would stay on step 2.
        NextCycle();
    }
    uint16_t ActualQuality()
    {
        // The word reads 6 while calibration mode is on and 0 once it is off, which lets tests see
        // the mode from the instrument's side.
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(kActualQualityRegister); });
    }

    // Runs the wizard from the panel's Calibrate Sensor; the action works on the open wizard.
    void RunWizard(const std::function<void(CDlgWizFrame_CalConductivity&)>& action, int row = 0)
    {
        // The row counts from 0 in the panel's sensor list, so the sensor on port 2 of a
        // multi-sensor sonde is row 1.
        ASSERT_TRUE(SelectRow(row));
        // The driver has to exist before the panel opens the wizard: CalibrateSelectedSensor
        // returns only when the modal dialog has closed, so nothing placed after that call could
        // act on it.
        ModalDialogDriver<CDlgWizFrame_CalConductivity> driver([&](CDlgWizFrame_CalConductivity& wizard) {
            WaitForEngine();
            action(wizard);
            // An ASSERT that fails in the action returns from the action alone. Closing a wizard
            // left open ends the modal loop, where the test would otherwise hang.
            if (wizard.isVisible()) {
                wizard.reject();
            }
        });
        // True is expected for cancelled runs too, so it does not tell how the wizard ended. Tests
        // that care record the dialog's result inside the action.
        EXPECT_TRUE(panel->CalibrateSelectedSensor());
        EXPECT_TRUE(driver.Acted());
    }

    static QLineEdit* ValueEdit(CDlgWizFrame_CalConductivity& wizard)
    {
        return FindControl<QLineEdit>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kValueEdit);
    }
    static void ChooseStandard(CDlgWizFrame_CalConductivity& wizard, int32_t code)
    {
        auto* list = FindControl<QComboBox>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kStandardList);
        // Setting the index from code does not emit the list's activated signal, so the page's
        // handler is called by hand. Without it the value field and the Next button would still
        // follow the old standard.
        list->setCurrentIndex(list->findData(code));
        wizard.Step1().OnStandardChanged();
    }
};

TEST_F(ConductivityCalibrationTest, CalibratesCommitsAndSavesAndPrintsTheReport)
{
    ConnectTo(Sonde());
    const std::filesystem::path report = m_temp.Path() / "r.tiff";
    // Both answers must be ready before the wizard runs, because the save prompt comes up by
    // itself as the summary page opens.
    prompts.AnswerFilePromptsWith(QString::fromStdString((m_temp.Path() / "r").string()));
    const QString pdf = QString::fromStdString((m_temp.Path() / "report.pdf").string());
    prompts.PrintToPdf(pdf);

    // Set inside the action, before RunWizard rejects a wizard still open, so that it tells a
    // close by Finish from a forced one.
    bool closedByFinish = false;
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        // Straight into step 1 with the remembered standard.
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step1());
        EXPECT_EQ(wizard.windowTitle(), "Conductivity Calibration - Select Method");
        auto* list = FindControl<QComboBox>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kStandardList);
        EXPECT_EQ(list->currentText(), QString::fromUtf8("1413 \u00b5S/cm @25C"));
        Deliver();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();

        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        EXPECT_EQ(LastBox(), QString::fromUtf8("Place sensor into 1413 \u00b5S/cm @25C solution."));
        EXPECT_EQ(ActualQuality(), 6u); // calibration mode on
        Cycles(16);
        CTWEdit& stability = wizard.Step2().StabilityField();
        EXPECT_EQ(stability.text(), "Full");
        // The sample is taken at half the width and two rows below the top edge, where the fill
        // shows and the text is unlikely to reach.
        const QImage shown = stability.grab().toImage();
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, 2), QColor(0, 128, 0));
        EXPECT_TRUE(wizard.FinishButton().isEnabled());

        // Finish accepts the point; the wizard stays open until the commit moves it on.
        wizard.FinishButton().click();
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(wizard.GetActivePage(), &wizard.Step2());
        NextCycle();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
        EXPECT_EQ(wizard.windowTitle(), "Conductivity Calibration - Summary");
        const QString text = wizard.Summary().ShownText();
        EXPECT_TRUE(text.startsWith("Conductivity Calibration Report\r\n\r\nProbe Type:"))
            << text.toStdString();
        // The sonde reads 1400 against the 1413 standard: 1413 / 1400 = 1.0093, which is 1.01 to
        // two decimals.
        EXPECT_TRUE(text.endsWith("\t1.01\r\n")) << text.toStdString();
        // The sensor already holds the new calibration at this point, so there is nothing left to
        // cancel and Finish is the way out.
        EXPECT_FALSE(wizard.CancelButton().isEnabled());
        EXPECT_FALSE(wizard.NextButton().isEnabled());

        // The save prompt came at once: a bare name gets ".tiff".
        ASSERT_EQ(prompts.FilePrompts().size(), 1u);
        EXPECT_EQ(prompts.FilePrompts()[0].filter, "tiff image file (*.tiff)");
        EXPECT_EQ(prompts.FilePrompts()[0].defaultSuffix, "tiff");
        ASSERT_TRUE(std::filesystem::exists(report));

        // Into a folder that does not exist: 307 and nothing written.
        const size_t boxes = prompts.Boxes().size();
        EXPECT_FALSE(wizard.Summary().SaveReportImage(
            QString::fromStdString((m_temp.Path() / "no" / "x.tiff").string())));
        ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
        EXPECT_EQ(LastBox(), "Unable to write in file.");
        EXPECT_FALSE(std::filesystem::exists(m_temp.Path() / "no"));

        // Printing comes before Finish, which closes the wizard and the summary page with it.
        FindControl<QPushButton>(&wizard.Summary(), CDlgWizPage_CalSummary::kPrintButton)->click();

        wizard.FinishButton().click();
        closedByFinish = !wizard.isVisible() && wizard.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closedByFinish);
    // The engine's thread ended with the wizard: calibration mode is off again.
    EXPECT_EQ(ActualQuality(), 0u);

    TIFF* tiff = TIFFOpen(report.string().c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    uint16_t bits = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    // A letter page at 150 dpi: 8.5 x 150 = 1275 wide and 11 x 150 = 1650 high.
    EXPECT_EQ(width, 1275u);
    EXPECT_EQ(height, 1650u);
    EXPECT_EQ(samples, 3u);
    EXPECT_EQ(bits, 8u);
    std::vector<uint32_t> raster(size_t{width} * height);
    ASSERT_EQ(TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
    // With the top-left orientation, row 1649 is the last one, so this is the bottom left pixel.
    // White there shows that the page's background was painted down to the last row.
    const uint32_t corner = raster[size_t{1649} * width + 0];
    EXPECT_EQ(TIFFGetR(corner), 255u);
    EXPECT_EQ(TIFFGetG(corner), 255u);
    EXPECT_EQ(TIFFGetB(corner), 255u);
    TIFFClose(tiff);

    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfo(pdf, "Title"), "CalReport");
}

TEST_F(ConductivityCalibrationTest, StepOneKeepsItsValueANumberAndGoesOnOnlyWithAPositiveValue)
{
    ConnectTo(Sonde());
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        ChooseStandard(wizard, kCalStandardUserDefined);
        QLineEdit* edit = ValueEdit(wizard);
        ASSERT_TRUE(edit->isEnabled());
        struct Case
        {
            const char* typed;
            bool next;
        };
        // The two refused values come first and 0.5 last, so the last case also shows that Next
        // comes back on after having been off.
        for (const Case& c : {Case{"0", false}, Case{"", false}, Case{"0.5", true}}) {
            edit->clear();
            // Sent as key presses so that the field's key filter sees each character, which
            // setText would bypass. For "" no key is sent and the field stays as clear() left it.
            QTest::keyClicks(edit, c.typed);
            EXPECT_EQ(wizard.NextButton().isEnabled(), c.next) << c.typed;
        }
        // What the filter refuses leaves the previous text.
        for (const char* refused : {".", "-"}) {
            edit->setText("1.2");
            // setText resets the modified flag, so it is set again to make the text count as typed
            // by the user. The cursor then goes to the end, where the refused key would make
            // "1.2." or "1.2-".
            edit->setModified(true);
            edit->end(false);
            QTest::keyClicks(edit, refused);
            EXPECT_EQ(edit->text(), "1.2") << refused;
        }
        // Ten characters fill the field, so the eleventh must leave the text as it was.
        edit->setText("1234567890");
        edit->end(false);
        QTest::keyClicks(edit, "1");
        EXPECT_EQ(edit->text(), "1234567890");
    });
}

// The user standard takes the language's decimal sign and "." key by key.
TEST_F(ConductivityCalibrationTest, StepOneTakesTheLanguagesDecimalSignAndThePoint)
{
    ConnectTo(Sonde());
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        // The language is set before the wizard is opened and lasts for this pass, so the wizard
        // is built and typed into under the same decimal sign.
        const ScopedLanguage scoped(language);
        RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
            ChooseStandard(wizard, kCalStandardUserDefined);
            QLineEdit* edit = ValueEdit(wizard);
            // With a comma language the texts are "500,5" and "500.5". Both must stay as typed,
            // not be turned into one another, and both must count as a positive value.
            for (const QString& typed : {"500" + QString(QChar(language.sign)) + "5", QStringLiteral("500.5")}) {
                edit->clear();
                QTest::keyClicks(edit, typed);
                EXPECT_EQ(edit->text(), typed);
                EXPECT_TRUE(wizard.NextButton().isEnabled()) << typed.toStdString();
            }
        });
    }
}

TEST_F(ConductivityCalibrationTest, StepOneWritesTheTwentyFiveDegreeReferenceOnlyWithoutARunningLog)
{
    for (const bool logging : {false, true}) {
        SCOPED_TRACE(logging);
        velsim::InstrumentDescription desc = Sonde(logging);
        ConnectTo(desc);
        // 22 is neither of the references the radios offer here, so an untouched register can be
        // told from one written with 25. It is planted after connecting, once the new instrument
        // is being served, and before the wizard opens, since step 1 makes the write by itself.
        SetReferenceTemperature(22.0f);
        RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
            Deliver();
            auto* radio25 =
                FindControl<QRadioButton>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kRefTemp25Radio);
            EXPECT_EQ(radio25->isEnabled(), !logging);
        });
        // Without a running log step 1 replaces 22 by 25; with one the register keeps 22 and the
        // radio is locked.
        EXPECT_EQ(ReferenceTemperature(), logging ? 22.0f : 25.0f);
        // Makes room for the next pass, from the user of the connection down: the panel works on
        // the facade, so it goes before the disconnect, and the server stops last.
        panel.reset();
        facade.Disconnect();
        server.Stop();
    }
}

TEST_F(ConductivityCalibrationTest, ATypedStandardIsTakenAtTheReferenceTemperatureChosenAfterIt)
{
    velsim::InstrumentDescription desc = Sonde();
    std::vector<velsim::ParameterDescription>& p = desc.sensors[0].parameters;
    // The sensor's temperature equals the 20 °C reference chosen below, so no temperature
    // correction comes in and the cell constant must be 1000 / 1000 = 1. If the standard were
    // still taken at 25 °C, the correction would move the constant away from 1.
    p[0].value = 1000.0f;
    p[1].value = 20.0f;
    p[2].value = 1000.0f;
    ConnectTo(desc);
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        ChooseStandard(wizard, kCalStandardUserDefined);
        QLineEdit* edit = ValueEdit(wizard);
        edit->clear();
        QTest::keyClicks(edit, "1000");
        // Clicked after the value is typed: this order is the point of the test, as the typed 1000
        // must stay and be taken at the newly chosen temperature.
        FindControl<QRadioButton>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kRefTemp20Radio)->click();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        StabiliseAndCommit(wizard);
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
    });
    EXPECT_EQ(ReferenceTemperature(), 20.0f);
    // 1000 µS/cm read at 20 °C against a standard of 1000 µS/cm at 20 °C.
    EXPECT_NEAR(CellConstant(), 1.0f, 1e-4f);
}

// The sensor refuses the new reference temperature: the radio goes back to the one the sensor keeps,
// and a box says so with the code.
TEST_F(ConductivityCalibrationTest, ARefusedReferenceTemperatureIsSaidAndTheRadioStaysOnTheSensorsOne)
{
    ConnectTo(Sonde());
    SetReferenceTemperature(25.0f);
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        const size_t boxes = prompts.Boxes().size();
        // Functions 16 and 6 are the Modbus writes of several registers and of one. Refusing both
        // makes the write fail whichever is used, while readings go on.
        AddFaultFromNow(host, "exception:4,fn=16");
        AddFaultFromNow(host, "exception:4,fn=6");
        FindControl<QRadioButton>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kRefTemp20Radio)->click();
        // Lifted right after the click, so that closing the wizard, which also talks to the
        // instrument, is not disturbed.
        host.Faults().Clear();
        EXPECT_TRUE(FindControl<QRadioButton>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kRefTemp25Radio)
                        ->isChecked());
        ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
        EXPECT_TRUE(
            LastBox().startsWith("The sensor did not take the new reference temperature; it keeps the one it "
                                 "had.\nError: "))
            << LastBox().toStdString();
    });
    EXPECT_EQ(ReferenceTemperature(), 25.0f);
}

TEST_F(ConductivityCalibrationTest, ARefusedCalibrationModeIsSaidOnceAndTheStoppedPageWaitsForCancel)
{
    ConnectTo(Sonde());
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        const size_t boxes = prompts.Boxes().size();
        // In place before Next, because entering step 2 is what switches calibration mode on.
        AddFaultFromNow(host, "exception:4,fn=6");
        AddFaultFromNow(host, "exception:4,fn=16");
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        // Exactly one new box also means that the request to place the sensor into the solution,
        // which normally comes here, was not shown.
        ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
        EXPECT_TRUE(LastBox().startsWith("Failed to set device to calibration mode: ")) << LastBox().toStdString();
        host.Faults().Clear();

        // Nothing is collected: a reading ends nothing and the page waits with Cancel.
        Cycles(2);
        EXPECT_TRUE(wizard.isVisible());
        EXPECT_EQ(prompts.Boxes().size(), boxes + 1);
        EXPECT_TRUE(wizard.CancelButton().isEnabled());
        EXPECT_FALSE(wizard.FinishButton().isEnabled());
        EXPECT_EQ(ActualQuality(), 0u);
    });
}

TEST_F(ConductivityCalibrationTest, TheMultiSensorSondesConductivitySensorIsCalibratedWhole)
{
    // Port 2 of the sonde: actual conductivity, temperature, specific conductivity, ...
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(18);
    // Index 1 is port 2. The serial is one the report can only have from this sensor.
    desc.sensors[1].serial = 350002;
    std::vector<velsim::ParameterDescription>& p = desc.sensors[1].parameters;
    p[0].value = 1400.0f;
    p[1].value = 25.0f;
    // Differs from the actual conductivity on purpose, so that the page and the result show which
    // of the two they use.
    p[2].value = 1402.0f;
    ConnectTo(desc);
    RunWizard(
        [&](CDlgWizFrame_CalConductivity& wizard) {
            // One whole cycle, so that the page's fields hold a reading before they are compared.
            // The conductivity field shows the specific value, 1402.
            NextCycle();
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Step1());
            EXPECT_EQ(FindControl<QLineEdit>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kConductivityField)->text(),
                      "1402.00");
            EXPECT_EQ(FindControl<QLineEdit>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kTemperatureField)->text(),
                      "25.0000");
            ASSERT_TRUE(wizard.NextButton().isEnabled());
            wizard.NextButton().click();
            StabiliseAndCommit(wizard);
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
            const QString text = wizard.Summary().ShownText();
            EXPECT_TRUE(text.contains(QRegularExpression("Sensor Serial Number:\\s+350002"))) << text.toStdString();
            wizard.FinishButton().click();
        },
        1);
    const float constant = host.With([](velsim::Instrument& i) {
        // BaseOf takes the port number, 2, where the description and the panel's list use index 1
        // for the same sensor.
        return i.Bank().GetF32(static_cast<uint16_t>(i.Sensors().BaseOf(2) + 129));
    });
    // The constant comes from the actual conductivity: 1413 / 1400 = 1.00929. The specific value
    // would have given 1413 / 1402 = 1.00785.
    EXPECT_FLOAT_EQ(constant, 1413.0f / 1400.0f);
}

TEST_F(ConductivityCalibrationTest, TheReportNamesTheSensorsOwnSerialNumber)
{
    velsim::InstrumentDescription desc = Sonde();
    // Unlike the sonde's own 100001, so that a report mixing up the two serial numbers fails one
    // of the checks below.
    desc.sensors[0].serial = 350001;
    ConnectTo(desc);
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        wizard.NextButton().click();
        StabiliseAndCommit(wizard);
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
        const QString text = wizard.Summary().ShownText();
        EXPECT_TRUE(text.contains(QRegularExpression("Sensor Serial Number:\\s+350001"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("Probe Serial Number:\\s+100001"))) << text.toStdString();
    });
}

TEST_F(ConductivityCalibrationTest, AnInterruptedCommitSaysOnceWhatTheSensorHolds)
{
    ConnectTo(Sonde());
    // A constant that is neither a default nor the 1413 / 1400 about to be committed, so that the
    // box can only show 1.2500 by telling what the sensor really holds.
    host.With([&](velsim::Instrument& i) { i.Bank().SetF32(kCellConstantRegister, 1.25f); });
    bool cancelled = false;
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        Cycles(16);
        ASSERT_TRUE(wizard.FinishButton().isEnabled());
        wizard.FinishButton().click();
        // The instrument takes no more writes: the cycle that commits fails at the cell offset.
        AddFaultFromNow(host, "exception:4,fn=16");
        AddFaultFromNow(host, "exception:4,fn=6");
        const size_t boxes = prompts.Boxes().size();
        NextCycle();
        ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
        // The instrument refused the first write: it holds its old calibration whole, no mix of two.
        EXPECT_EQ(LastBox(), QString::fromUtf8("Failed to commit new calibration to sensor.\n\n"
                                               "The sensor now holds:\n"
                                               "Cell Constant:  \t1.2500\n"
                                               "Cell Offset:    \t0.0000"));
        // The wizard must have closed itself by now; RunWizard's own reject would give the same
        // result code and hide the difference.
        cancelled = !wizard.isVisible() && wizard.result() == QDialog::Rejected;
        host.Faults().Clear();
    });
    EXPECT_TRUE(cancelled);
}

TEST_F(ConductivityCalibrationTest, ACalibrationWhoseLineTheMainViewFoundLostEndsWithoutABoxOfItsOwn)
{
    ConnectTo(Sonde());
    // Kept outside the action because the count is compared again after the panel's call has
    // returned, which covers boxes from the panel as well.
    size_t boxes = 0;
    bool cancelled = false;
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        boxes = prompts.Boxes().size();
        // A lost line: the main view disconnects before its box, and the next reading fails.
        facade.Disconnect();
        // NextCycle would not do here: it waits for the engine's next wait, and a thread ended by
        // the failed reading makes none. The event loop runs instead until the wizard has closed.
        engineClock.ReleaseWait();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.isVisible(); }, 30000));
        cancelled = wizard.result() == QDialog::Rejected;
    });
    EXPECT_TRUE(cancelled);
    // Neither the wizard nor the panel behind it adds a box to the view's.
    EXPECT_EQ(prompts.Boxes().size(), boxes);
    EXPECT_EQ(panel->List().GetItemCount(), 0);
}

// The question, then the word that the restore was made before the wizard closes.
TEST_F(ConductivityCalibrationTest, RestoringTheFactoryCalibrationAsksSaysItWasRestoredAndClosesTheWizard)
{
    ConnectTo(Sonde());
    bool accepted = false;
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        auto* restore = FindControl<QCheckBox>(&wizard.Step1(), CDlgWizPage_CalCondStep1::kRestoreBox);
        restore->click();
        // Ticking the restore box turns the page from a calibration into a restore, so the way on
        // is shut and Finish is offered already on step 1.
        EXPECT_FALSE(wizard.NextButton().isEnabled());
        ASSERT_TRUE(wizard.FinishButton().isEnabled());
        // Queued before the click, because the question is asked and answered while click() is
        // still running.
        prompts.QueueAnswers({kMessageBoxIdYes});
        const size_t before = BoxTexts().size();
        wizard.FinishButton().click();
        std::vector<QString> shown = BoxTexts();
        // Drops the boxes shown earlier, so the comparison covers just the question and the
        // confirmation, in that order.
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_EQ(shown, (std::vector<QString>{
                             "This will restore calibration defaults to\nthe conductivity sensor.\nDo you "
                             "wish to continue?",
                             "The calibration defaults were restored for\nthe conductivity sensor."}));
        EXPECT_EQ(prompts.Boxes().back().style & kMessageBoxIconMask, kMessageBoxIconInformation);
        accepted = !wizard.isVisible() && wizard.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(accepted);
}

TEST_F(ConductivityCalibrationTest, AReadingOfBadQualityWhileStabilisingEndsTheCalibration)
{
    velsim::InstrumentDescription desc = Sonde();
    velsim::ParameterScript script;
    script.parameter = 1;
    // The value is the same good 1400 the sonde otherwise reads; the 4 beside it is the quality,
    // so quality alone ends the calibration.
    script.entries = {{1400.0f, 4}};
    desc.sensors[0].scripts.push_back(script);
    ConnectTo(desc);
    bool cancelled = false;
    RunWizard([&](CDlgWizFrame_CalConductivity& wizard) {
        Deliver();
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.Step2());
        // Only releases the wait, since the thread ends on this reading and does not come to
        // another wait that NextCycle could see.
        engineClock.ReleaseWait();
        // The thread's error message arrives as an event: wait for it (events of timers come meanwhile).
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.isVisible(); }, 100000));
        EXPECT_EQ(LastBox(), "Error occurred.\nTerminating calibration.");
        cancelled = !wizard.isVisible() && wizard.result() == QDialog::Rejected;
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(ActualQuality(), 0u);
}

TEST_F(ConductivityCalibrationTest, APressureAndConductivitySensorOffersBothAndStaysOpenAfterAWizard)
{
    ConnectTo(velsim::InstrumentDescription::Defaults(5));
    ASSERT_TRUE(SelectRow(0));
    bool offered = false;
    // This sensor gets a selection dialog first, so two drivers are nested: this one acts on the
    // selection, and the one made inside it on the wizard opened from there.
    ModalDialogDriver<CDlgWizardCalibrateBase> selection([&](CDlgWizardCalibrateBase& dialog) {
        auto* list = FindControl<QComboBox>(&dialog, CDlgWizardCalibrateBase::kParameterList);
        // The count is checked first, so the item texts are looked at only when both entries
        // exist. The outcome goes into a flag, so a mismatch does not keep the dialog from being
        // closed.
        offered = list->count() == 2 && list->itemText(0) == "Pressure" &&
                  list->itemText(1) == "Conductivity" && list->currentIndex() == 0;
        // Made before OnCalibrate, which does not return until the pressure wizard is closed;
        // rejecting it at once is enough to come back to the selection.
        ModalDialogDriver<CDlgWizardCalibratePressure> adjust(
            [](CDlgWizardCalibratePressure& d) { d.reject(); });
        dialog.OnCalibrate();
        EXPECT_TRUE(adjust.Acted());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(FindControl<QLabel>(&dialog, CDlgWizardCalibrateBase::kSerialNumber)->text(),
                  QString::number(dialog.Sensor().serialNumber));
        // Ends the selection dialog's modal loop, without which the panel's call below would not
        // return.
        dialog.accept();
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    EXPECT_TRUE(selection.Acted());
    EXPECT_TRUE(offered);
}

} // namespace
