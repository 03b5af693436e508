#include "CalibrationFixture.h"

#include "controls/ControlIds.h"
#include "support/ScopedLanguage.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"
#include "ui/calibration/CalReportLayout.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <tiffio.h>

#include <filesystem>
#include <functional>

namespace {

// The report image is 150 dpi; its frame is 7.5 x 10 inches from the origin.
constexpr int kFrameRight = 1125;
constexpr int kFrameBottom = 1500;

// The lines of a text, each with its runs of blanks made one blank; empty lines left out.
QStringList Simplified(const QString& text)
{
    QStringList lines;
    for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n')) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) {
            lines.append(simple);
        }
    }
    return lines;
}

// The text of a PDF as "pdftotext -layout" reads it.
QString PdfText(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000)) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The saved image, read back with libtiff.
QImage ReadTiff(const std::filesystem::path& path)
{
    TIFF* tiff = TIFFOpen(path.string().c_str(), "r");
    if (!tiff) {
        return {};
    }
    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    std::vector<uint32_t> raster(size_t{width} * height);
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) == 1) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t pixel = raster[size_t{y} * width + x];
                image.setPixel(static_cast<int>(x), static_cast<int>(y),
                               qRgb(TIFFGetR(pixel), TIFFGetG(pixel), TIFFGetB(pixel)));
            }
        }
    } else {
        image = QImage();
    }
    TIFFClose(tiff);
    return image;
}

// The rectangle of the image's dark (text) pixels; the frame and its shade are blue and light.
QRect InkBounds(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (std::max({color.red(), color.green(), color.blue()}) < 128) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

class CalibrationReportTest : public CalibrationTest
{
protected:
    void SetUp() override
    {
        CalibrationTest::SetUp();
        prompts.AnswerFilePromptsWith(QString::fromStdString((m_temp.Path() / "report").string()));
        prompts.PrintToPdf(Pdf());
    }
    QString Pdf() const { return QString::fromStdString((m_temp.Path() / "report.pdf").string()); }
    std::filesystem::path Tiff() const { return m_temp.Path() / "report.tiff"; }

    // On the summary page: the image was saved as the page came up; prints the report and keeps its text.
    void PrintFromSummary(CDlgWizFrame_Cal& wizard, CDlgWizPage_CalSummary& summary)
    {
        ASSERT_EQ(wizard.GetActivePage(), &summary);
        m_shown = summary.ShownText();
        FindControl<QPushButton>(&summary, CDlgWizPage_CalSummary::kPrintButton)->click();
        wizard.FinishButton().click();
    }
    // The same, then the wizard closed if it is still open.
    void PrintFromSummaryAndClose(CDlgWizFrame_Cal& wizard, CDlgWizPage_CalSummary& summary)
    {
        PrintFromSummary(wizard, summary);
        if (wizard.isVisible()) {
            wizard.reject();
        }
    }

    // Runs the calibration the driver walks from the panel; its summary names the given text and its
    // report is whole.
    template <typename Driver> void ExpectCalibrationReportedWhole(Driver& driver, const char* named)
    {
        EXPECT_TRUE(panel->CalibrateSelectedSensor());
        ASSERT_TRUE(driver.Acted());
        EXPECT_TRUE(m_shown.contains(named)) << m_shown.toStdString();
        ExpectReportWhole();
    }

    // Every line of the summary stands whole in the printed page's text, and the image's text stays
    // inside the report's frame.
    void ExpectReportWhole()
    {
        const QStringList shown = Simplified(m_shown);
        ASSERT_GT(shown.size(), 10);
        const QStringList printed = Simplified(PdfText(Pdf()));
        for (const QString& line : shown) {
            EXPECT_TRUE(printed.contains(line)) << line.toStdString() << "\nprinted:\n"
                                                << printed.join('\n').toStdString();
        }
        EXPECT_EQ(prompts.PrintToFileOffered(), std::vector<bool>{false});

        const QImage image = ReadTiff(Tiff());
        ASSERT_EQ(image.size(), QSize(1275, 1650));
        const QRect ink = InkBounds(image);
        ASSERT_TRUE(ink.isValid());
        EXPECT_GE(ink.left(), 145);
        EXPECT_GE(ink.top(), 220);
        EXPECT_LT(ink.right(), kFrameRight);
        EXPECT_LT(ink.bottom(), kFrameBottom);
    }

    // The pH millivolts of the multi-sensor sonde's pH/ORP sensor, its second parameter on port 4.
    void SetPHMillivolts(float mv)
    {
        host.With([&](velsim::Instrument& i) {
            i.Bank().SetF32(static_cast<uint16_t>(i.Sensors().BaseOf(4) + velsim::SensorBank::kHeaderSize +
                                                  velsim::SensorBank::kParameterBlockSize),
                            mv);
        });
    }

    void
    CalibrateConductivity(const std::function<void(CDlgWizFrame_Cal&, CDlgWizPage_CalSummary&)>& onSummary);

    QString m_shown;
};

TEST_F(CalibrationReportTest, APHReportIsPrintedAndSavedWithEveryLineWhole)
{
    // The multi-sensor sonde's pH/ORP sensor is its fourth.
    ConnectTo(velsim::InstrumentDescription::Defaults(18));
    ASSERT_TRUE(SelectRow(3));
    auto choose = [](QWidget* page, int listId, int32_t code) {
        auto* list = FindControl<QComboBox>(page, listId);
        list->setCurrentIndex(list->findData(code));
        emit list->activated(list->currentIndex());
    };
    ModalDialogDriver<CDlgWizFrame_CalPHORP> driver([&](CDlgWizFrame_CalPHORP& wizard) {
        WaitForEngine();
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        CDlgWizPage_CalPHStep1& step1 = wizard.PHStep1();
        choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardPH4);
        choose(&step1, CDlgWizPage_CalPHStep1::kBufferLists[2], kCalStandardNone);
        wizard.NextButton().click();
        for (const float millivolts : {-12.5f, 160.0f}) {
            SetPHMillivolts(millivolts);
            Cycles(16);
            ASSERT_TRUE(wizard.FinishButton().isEnabled());
            wizard.FinishButton().click();
            NextCycle();
        }
        PrintFromSummaryAndClose(wizard, wizard.Summary());
    });
    ExpectCalibrationReportedWhole(driver, "pH/mV");
}

// The conductivity sensor of a sonde reading the 1400 uS/cm standard, calibrated from the panel; the
// summary page is handed on, the wizard closed afterwards if it is still open.
void CalibrationReportTest::CalibrateConductivity(
    const std::function<void(CDlgWizFrame_Cal&, CDlgWizPage_CalSummary&)>& onSummary)
{
    velsim::InstrumentDescription sonde = velsim::InstrumentDescription::Defaults(10);
    std::vector<velsim::ParameterDescription>& parameters = sonde.sensors[0].parameters;
    parameters[0].value = 1400.0f;
    parameters[1].value = 25.0f;
    parameters[2].value = 1400.0f;
    if (!sonde.logs.empty()) {
        sonde.logs[0].status = 14; // stopped
        sonde.logs[0].generatedRows = 0;
    }
    ConnectTo(sonde);
    ASSERT_TRUE(SelectRow(0));
    ModalDialogDriver<CDlgWizFrame_CalConductivity> driver([&](CDlgWizFrame_CalConductivity& wizard) {
        WaitForEngine();
        Deliver();
        ASSERT_TRUE(wizard.NextButton().isEnabled());
        wizard.NextButton().click();
        Cycles(16);
        ASSERT_TRUE(wizard.FinishButton().isEnabled());
        wizard.FinishButton().click();
        NextCycle();
        onSummary(wizard, wizard.Summary());
        if (wizard.isVisible()) {
            wizard.reject();
        }
    });
    EXPECT_TRUE(panel->CalibrateSelectedSensor());
    ASSERT_TRUE(driver.Acted());
}

TEST_F(CalibrationReportTest, AConductivityReportIsPrintedAndSavedWithEveryLineWhole)
{
    CalibrateConductivity([&](CDlgWizFrame_Cal& wizard, CDlgWizPage_CalSummary& summary) {
        PrintFromSummary(wizard, summary);
    });
    EXPECT_TRUE(m_shown.contains("Cell Constant")) << m_shown.toStdString();
    ExpectReportWhole();
}

// Print on a computer without a printer: the print prompt could offer nothing, so a box says so in the
// user's language and points to saving the report.
TEST_F(CalibrationReportTest, PrintWithoutAPrinterSaysSoAndPointsToSaveAs)
{
    const ScopedLanguage german(kTestLanguages[2]);
    prompts.WithoutPrinters();
    CalibrateConductivity([&](CDlgWizFrame_Cal& /*wizard*/, CDlgWizPage_CalSummary& summary) {
        const size_t before = prompts.Boxes().size();
        FindControl<QPushButton>(&summary, CDlgWizPage_CalSummary::kPrintButton)->click();
        ASSERT_EQ(prompts.Boxes().size(), before + 1);
        EXPECT_EQ(
            prompts.Boxes().back().text.ToUtf8(),
            "Auf diesem Computer ist kein Drucker eingerichtet. Speichern Sie den Bericht stattdessen mit "
            "Speichern unter... in einer Datei.");
        EXPECT_EQ(prompts.PrintPrompts(), 0);
        EXPECT_FALSE(QFile::exists(Pdf()));
        EXPECT_TRUE(FindControl<QPushButton>(&summary, CDlgWizPage_CalSummary::kSaveButton)->isVisible());
    });
}

// A print that cannot start (a PDF in a folder that does not exist) says so in an error box, in the
// user's language; the report stays on the page to be printed again or saved.
TEST_F(CalibrationReportTest, APrintThatCannotStartSaysSo)
{
    const ScopedLanguage german(kTestLanguages[2]);
    const QString unreachable = QString::fromStdString((m_temp.Path() / "no folder" / "report.pdf").string());
    prompts.PrintToPdf(unreachable);
    CalibrateConductivity([&](CDlgWizFrame_Cal& /*wizard*/, CDlgWizPage_CalSummary& summary) {
        const size_t before = prompts.Boxes().size();
        FindControl<QPushButton>(&summary, CDlgWizPage_CalSummary::kPrintButton)->click();
        EXPECT_EQ(prompts.PrintPrompts(), 1);
        ASSERT_EQ(prompts.Boxes().size(), before + 1);
        EXPECT_EQ(prompts.Boxes().back().text.ToUtf8(), "Fehler beim Drucken.");
        EXPECT_EQ(prompts.Boxes().back().style & kMessageBoxIconMask, kMessageBoxIconError);
        EXPECT_FALSE(QFile::exists(unreachable));
        EXPECT_TRUE(summary.isVisible());
    });
}

// A report line too long for the frame at 12 points: the body font shrinks until it fits, the title
// keeps its share; the sizes at full scale round as MulDiv does.
TEST(CalReportLayoutTest, FontsRoundAsMulDivAndShrinkUntilTheLongestLineFits)
{
    QImage image(1275, 1650, QImage::Format_RGB888);
    const QSizeF room(1050, 1425);
    CalReport_s report;
    report.title = u"pH Calibration Report";
    report.headerLines = {u"Probe Type:\tSonde"};
    const CalReportLayout normal(report, &image, 150, 150, room);
    EXPECT_EQ(normal.TitleFont().pixelSize(), 42); // 20 points at 150 dpi, 41.67 rounded
    EXPECT_EQ(normal.BodyFont().pixelSize(), 25);

    report.footerLines = {CWideString(std::u16string(120, u'W'))};
    const CalReportLayout shrunk(report, &image, 150, 150, room);
    EXPECT_LT(shrunk.BodyFont().pixelSize(), 25);
    EXPECT_LE(shrunk.TextBounds().right(), room.width());
    EXPECT_LT(shrunk.TitleFont().pixelSize(), 42);
}

} // namespace
