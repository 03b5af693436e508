// The Home panel's views and control panel page as a user meets them: the meter view's grid, captions,
// font fitting and text file; the control panel's buttons; the view switch and the splitter.

#include "HomePanelFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "support/ScopedLanguage.h"
#include "support/qt/NullMainView.h"
#include "ui/home/CDlgControlPanelHome.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/CDlgMainHomeListView.h"
#include "ui/home/CDlgMainHomeMeterView.h"
#include "ui/home/HomeValueText.h"
#include "ui/home/MeterGrid.h"

#include "SensorBank.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <fstream>

namespace {

// A main view that records the Edit Copy state the panel gives it; installed while it lives.
class CopyStateView : public NullMainView
{
public:
    // Keeps each call in order, not just the last state, so a test can see a switch-off that comes
    // before a switch-on.
    std::vector<bool> copyStates;

    void EnableCopyCommand(bool enable) override { copyStates.push_back(enable); }
    int GetCurrentPanel() const override { return kHomePanelIndex; }
};

// The grid has at least as many cells as meters and never more columns than rows in these cases.
// Eight meters fill 4 by 2; the ninth brings a third column and the rows drop to 3. Thirteen take
// 5 by 3, which leaves two cells empty.
TEST(MeterGridTest, MetersFillRowsAndColumnsByTheirCount)
{
    const struct
    {
        int meters;
        MeterGrid grid;
    } cases[] = {{1, {1, 1}},  {2, {2, 1}},  {3, {2, 2}},  {5, {3, 2}},  {8, {4, 2}},
                 {9, {3, 3}},  {12, {4, 3}}, {13, {5, 3}}, {20, {5, 4}}, {26, {6, 5}}};
    for (const auto& c : cases) {
        const MeterGrid grid = MeterGridFor(c.meters);
        EXPECT_EQ(grid.rows, c.grid.rows) << c.meters;
        EXPECT_EQ(grid.columns, c.grid.columns) << c.meters;
    }
}

TEST_F(HomePanelTest, TheMeterViewSavesItsReadingsInTheTextLayout)
{
    ConnectInstrument();
    MakePanel();
    // Fills the meters; the saved file holds the values and times of this reading.
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);
    const std::filesystem::path path = m_temp.Path() / "meters.txt";
    prompts.AnswerFilePromptsWith(QString::fromStdString(path.string()));
    ASSERT_TRUE(panel->SaveMeterReadings());
    ASSERT_EQ(prompts.FilePrompts().size(), 1u);
    EXPECT_EQ(prompts.FilePrompts()[0].filter, "Text Files (*.txt)");

    // Read in binary mode so that the CR LF line ends are compared as they were written.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Formatted with the panel's own digits, so the expected text follows the display settings
    // instead of fixing a number of decimals.
    const QString temperature = FormatValueWithDigits(21.5, panel->GetParameterDigits(1));
    const QString pressure = FormatValueWithDigits(14.7f, panel->GetParameterDigits(2));
    // Used as a regular expression because the Date line is left open: it may hold anything up to
    // the line end. The times under the values come from the test clock and are fixed.
    const QString expected = "Tarnix " + ToQString(services.GetDeviceModelName()) +
                             "\r\nS/N: 100001\r\nDate: [^\r\n]+\r\n\r\nParameter Readings:\r\n\r\n"
                             "\t" + temperature + "\r\n\tTemperature - C\r\n\t2024-03-01 12:00:00\r\n\r\n"
                             "\t" + pressure + "\r\n\tPressure - PSI\r\n\t2024-03-01 12:00:00\r\n\r\n"
                             "=================================\r\n";
    EXPECT_TRUE(QRegularExpression("^" + expected + "$").match(QString::fromStdString(text)).hasMatch()) << text;

    // Cancel saves nothing and is no failure.
    prompts.AnswerFilePromptsWith(QString());
    // An empty file name stands for a cancelled prompt. It returns true, as a successful save
    // does, and brings up no box.
    EXPECT_TRUE(panel->SaveMeterReadings());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(HomePanelTest, MeterCaptionsShowTheSensorStatusUnlessHidden)
{
    velsim::InstrumentDescription desc = TwoParameterInstrument();
    // Gives the pressure a bad status while the temperature keeps its normal one, so one caption
    // must have the suffix and the other must not.
    desc.sensors[0].parameters[1].quality = 3;
    ConnectInstrument(desc);
    MakePanel();
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);
    const QStringList& lines = panel->MeterView().GetTextLines();
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], "Temperature - C");
    EXPECT_EQ(lines[4], "Pressure - PSI(ERR)");
    EXPECT_EQ(panel->MeterView().GetTimeTitle(), "12:00:00");

    registry.WriteHideDataQuality(1);
    // Builds the texts again from the reading already shown; no new read is needed for the suffix
    // to go.
    panel->MeterView().Refresh();
    EXPECT_EQ(panel->MeterView().GetTextLines()[4], "Pressure - PSI");
}

// Every parameter a sensor reports, with its usual unit, on a meter of its own, in every language: the
// meter names a quantity and a unit, never the name of a sensor that shares the English text (the
// French pH sensor is a "Sonde pH", the quantity and the unit stay "pH"); a parameter and a unit that
// differ in English differ on the meter.
TEST_F(HomePanelTest, EveryMeterNamesItsParameterAndItsUnitInEveryLanguage)
{
    struct Meter
    {
        uint16_t parameter;
        uint16_t unit;
    };
    std::vector<Meter> meters;
    // Indexes start at 1, and an id of 0 marks the end of the catalogue, so a parameter added
    // there is covered without a change here.
    for (uint32_t index = 1; ParameterIndexToId(index) != 0; ++index) {
        const uint16_t parameter = ParameterIndexToId(index);
        meters.push_back({parameter, GetParameterDefaultUnit(parameter)});
    }
    velsim::InstrumentDescription desc = TwoParameterInstrument();
    // Copied before the list is cleared, to serve as the pattern for every sensor added below.
    const velsim::SensorDescription sensor = desc.sensors[0];
    desc.sensors.clear();
    std::u16string shown;
    for (size_t k = 0; k < meters.size(); ++k) {
        // A simulated sensor holds kMaxParameters at most, so a further sensor is started whenever
        // the last one is full. Its port is the new size of the list, which numbers the ports 1,
        // 2, 3 and so on.
        if (k % velsim::SensorBank::kMaxParameters == 0) {
            desc.sensors.push_back(sensor);
            desc.sensors.back().port = static_cast<uint16_t>(desc.sensors.size());
            desc.sensors.back().parameters.clear();
        }
        desc.sensors.back().parameters.push_back({meters[k].parameter, meters[k].unit, 1.0f});
        // Builds the display setting as the id followed by 1 for each parameter, for example
        // "1,1,2,1,", so that each one gets a meter.
        shown += QString::number(meters[k].parameter).toStdU16String() + u",1,";
    }
    settings.SetDisplayParameters(shown.c_str());
    ConnectInstrument(desc);
    MakePanel();
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);

    std::vector<QString> sensorNames;
    auto isSensorName = [&](const QString& text) {
        return std::find(sensorNames.begin(), sensorNames.end(), text) != sensorNames.end();
    };
    // Taken before the loop selects a language, as the texts that each language is compared with.
    std::vector<std::pair<QString, QString>> english;
    for (const Meter& meter : meters) {
        english.emplace_back(ToQString(GetParameterName(meter.parameter)),
                             ToQString(GetUnitAbbreviation(meter.unit)));
    }
    for (const int language : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) {
        SCOPED_TRACE(language);
        // Lives for one pass of the loop, so the selected language does not outlast its checks.
        const ScopedLanguage selected({language, u'.', ""});
        sensorNames.clear();
        // Type 0 has no sensor, so its name is the text for an unknown type. Numbers up to 60 that
        // give this text are skipped below, or the text would count as a sensor name.
        const QString unknown = ToQString(GetSensorTypeName(0));
        for (uint16_t type = 1; type <= 60; ++type) {
            for (const QString& name :
                 {ToQString(GetSensorTypeName(type)), ToQString(GetSensorTypeShortName(type))}) {
                if (name != unknown) {
                    sensorNames.push_back(name);
                }
            }
        }
        // Writes the captions again in the selected language from the one reading taken above; the
        // instrument is not read again.
        panel->MeterView().Refresh();
        const QStringList& lines = panel->MeterView().GetTextLines();
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(3 * meters.size()));
        for (size_t k = 0; k < meters.size(); ++k) {
            // A caption must split into exactly a quantity and a unit. A translation that itself
            // contained " - " would fail here.
            const QStringList parts = lines[static_cast<qsizetype>(3 * k + 1)].split(" - ");
            ASSERT_EQ(parts.size(), 2) << lines[static_cast<qsizetype>(3 * k + 1)].toStdString();
            const auto& [englishParameter, englishUnit] = english[k];
            // Where the English name and unit are the same text, as for pH, they must stay the
            // same in each language; where they differ, a translation must not make them alike.
            if (englishParameter == englishUnit) {
                EXPECT_EQ(parts[0], parts[1]);
            } else {
                EXPECT_NE(parts[0], parts[1]) << englishParameter.toStdString();
            }
            // A text that also names a sensor is accepted if it is the unchanged English one,
            // since the abbreviation is then right whatever else shares it.
            EXPECT_TRUE(parts[1] == englishUnit || !isSensorName(parts[1]))
                << englishUnit.toStdString() << " shown as the sensor name " << parts[1].toStdString();
            // The quantity is checked against the sensor names just where its English name equals
            // its unit. Other quantities are not held to this.
            if (englishParameter == englishUnit) {
                EXPECT_TRUE(parts[0] == englishParameter || !isSensorName(parts[0]))
                    << englishParameter.toStdString() << " shown as the sensor name "
                    << parts[0].toStdString();
            }
        }
    }
}

TEST_F(HomePanelTest, MeterFontsShrinkToFitButNeverBelowTheSmallestHeight)
{
    ConnectInstrument();
    MakePanel();
    panel->show();
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);
    // grab() renders the view at once, so the height read next belongs to the current size and
    // does not depend on a later repaint.
    panel->MeterView().grab();
    const int roomy = panel->MeterView().GetValueFontHeight();
    // Less than the largest height plus one, so the largest height itself is allowed.
    EXPECT_LT(roomy, CDlgMainHomeMeterView::kLargestValueHeight + 1);
    EXPECT_GT(roomy, CDlgMainHomeMeterView::kSmallestValueHeight);

    // Far too small for two meters, so fitting alone would go below the limit; the height must
    // stop exactly at the smallest one.
    panel->resize(120, 100);
    panel->MeterView().grab();
    EXPECT_EQ(panel->MeterView().GetValueFontHeight(), CDlgMainHomeMeterView::kSmallestValueHeight);
}

TEST_F(HomePanelTest, MetersTurnGreyWhenPollingStops)
{
    ConnectInstrument();
    MakePanel();
    panel->show();
    // Polling is not started at all here: a single reading taken with polling off is enough to get
    // grey meters.
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);
    const QImage image = panel->MeterView().grab().toImage();
    bool grey = false;
    bool black = false;
    // Looks at every pixel because the place of the text depends on the fonts. One exact grey
    // pixel proves the colour is used, and one black pixel would prove that something is still
    // drawn as live.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            grey = grey || image.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0);
            black = black || image.pixelColor(x, y) == Qt::black;
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
}

class HomeControlPanelTest : public HomePanelTest
{
protected:
    // The panel must exist first, as the page is built on a reference to it. Both are shown
    // because Qt reports a child as visible only when its parents are, and the tests ask about
    // visibility.
    void MakePage()
    {
        MakePanel();
        page = std::make_unique<CDlgControlPanelHome>(*panel);
        page->show();
        panel->show();
    }
    void Click(int id) { QTest::mouseClick(page->Button(id), Qt::LeftButton); }

    // Belongs to the derived fixture, so it is destroyed before the members of the base fixture,
    // among them the panel it refers to.
    std::unique_ptr<CDlgControlPanelHome> page;
};

TEST_F(HomeControlPanelTest, ViewButtonsSwitchTheViewAndMarkTheShownOne)
{
    MakePage();
    // The alternate image marks the button of the view shown; a new page starts on the meters.
    EXPECT_TRUE(page->Button(CDlgControlPanelHome::kMeterButtonId)->GetAlternateImage());
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kReadOnceButtonId)->isVisible());

    Click(CDlgControlPanelHome::kGraphButtonId);
    EXPECT_EQ(panel->GetCurrentView(), CDlgMainHome::kGraphView);
    EXPECT_TRUE(page->Button(CDlgControlPanelHome::kGraphButtonId)->GetAlternateImage());
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kMeterButtonId)->GetAlternateImage());
    EXPECT_TRUE(panel->GraphView().isVisible());
    EXPECT_TRUE(panel->ListView().isVisible()); // under the graph
    EXPECT_FALSE(panel->MeterView().isVisible());

    // The button of the view shown does nothing, even when the view was switched elsewhere.
    panel->SetCurrentView(CDlgMainHome::kListView);
    Click(CDlgControlPanelHome::kGraphButtonId);
    // The page still has the graph button marked, since the switch to the list did not go through
    // it, so the click is ignored and the list stays.
    EXPECT_EQ(panel->GetCurrentView(), CDlgMainHome::kListView);
    // This click also targets the view already shown, but its button was not the marked one, so
    // the page catches up and moves the mark.
    Click(CDlgControlPanelHome::kListButtonId);
    EXPECT_TRUE(page->Button(CDlgControlPanelHome::kListButtonId)->GetAlternateImage());
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kGraphButtonId)->GetAlternateImage());
}

TEST_F(HomeControlPanelTest, StartWithoutAnInstrumentKeepsTheStartImageSilently)
{
    MakePage();
    Click(CDlgControlPanelHome::kPollButtonId);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
    // The image follows the result of the start, not the click: a refused start leaves the button
    // as it was, and no box explains it.
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kPollButtonId)->GetAlternateImage());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(HomeControlPanelTest, PollAndRecordButtonsShowTheirStates)
{
    ConnectInstrument();
    MakePage();
    Click(CDlgControlPanelHome::kPollButtonId);
    ASSERT_TRUE(CDlgMainHome::IsPollingRunning());
    EXPECT_TRUE(page->Button(CDlgControlPanelHome::kPollButtonId)->GetAlternateImage());
    // Lets the first cycle finish, so the stop below meets a thread that is in its wait.
    ASSERT_TRUE(clock.WaitForWaits(1));

    // Stopped elsewhere: showing the page again shows the start image.
    panel->StopPolling();
    // The page is not told of a stop made elsewhere; it takes up the polling state when it is
    // shown.
    page->hide();
    page->show();
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kPollButtonId)->GetAlternateImage());

    // One answer is enough for both clicks: the first asks for the file and starts the recording,
    // the second ends it.
    prompts.AnswerFilePromptsWith(QString::fromStdString((m_temp.Path() / "r.csv").string()));
    Click(CDlgControlPanelHome::kRecordButtonId);
    EXPECT_TRUE(page->Button(CDlgControlPanelHome::kRecordButtonId)->GetAlternateImage());
    Click(CDlgControlPanelHome::kRecordButtonId);
    EXPECT_FALSE(page->Button(CDlgControlPanelHome::kRecordButtonId)->GetAlternateImage());
}

TEST_F(HomePanelTest, TheSplitterStopsNearTheTopAndKeepsItsShareAcrossViews)
{
    MakePanel();
    panel->show();
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    EXPECT_EQ(panel->GraphView().height(), 420); // 70 % of 600
    // The band between the views is 6 pixels high, so below a graph of 420 the list starts at 426.
    EXPECT_EQ(panel->ListView().geometry().top(), 426);

    // Row 422 lies inside the band, which covers rows 420 to 425; a press outside it would not
    // start a drag.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(100, 422));
    // Built by hand so that the event states that the left button is held during the move. The
    // target is 50 pixels above the panel, which must be limited to a graph height of 10.
    QMouseEvent drag(QEvent::MouseMove, QPointF(100, -50), panel->mapToGlobal(QPointF(100, -50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &drag);
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(100, -50));
    EXPECT_EQ(panel->GraphView().height(), 10);
    EXPECT_EQ(panel->ListView().geometry().top(), 16);
    EXPECT_EQ(panel->GetGraphPercent(), 1); // 10 / 600, truncated

    panel->SetCurrentView(CDlgMainHome::kListView);
    EXPECT_EQ(panel->ListView().geometry(), panel->rect());
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    EXPECT_EQ(panel->GetGraphPercent(), 1);
    // The share is kept as a whole percentage, not as pixels. After a change of view the height is
    // worked out again as 1 % of 600, which gives 6 and not the 10 that the drag left.
    EXPECT_EQ(panel->GraphView().height(), 6);

    // Without the data panel the graph fills the panel and the band cannot be grabbed.
    panel->SetDataPanel(false);
    panel->LayOutViews();
    EXPECT_EQ(panel->GraphView().geometry(), panel->rect());
    EXPECT_FALSE(panel->ListView().isVisible());
    // Row 8 is where the band would be with a graph of 6 pixels. A drag from there to row 300
    // would raise the share to about half, so an unchanged 1 shows that nothing was grabbed.
    QTest::mousePress(panel.get(), Qt::LeftButton, {}, QPoint(100, 8));
    QTest::mouseRelease(panel.get(), Qt::LeftButton, {}, QPoint(100, 300));
    EXPECT_EQ(panel->GetGraphPercent(), 1);
}

TEST_F(HomePanelTest, EditCopyIsEnabledOnlyWithTheGraphView)
{
    CopyStateView view;
    MakePanel();
    // Drops what was reported while the panel was being built, so the lists below hold just the
    // two switches.
    view.copyStates.clear();
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    // Each switch turns the command off first, and the graph view then turns it on. Going to the
    // list therefore adds a single false.
    EXPECT_EQ(view.copyStates, (std::vector<bool>{false, true}));
    panel->SetCurrentView(CDlgMainHome::kListView);
    EXPECT_EQ(view.copyStates, (std::vector<bool>{false, true, false}));
}

TEST_F(HomePanelTest, SaveWorksFromEveryViewAndAFailedSaveIsReported)
{
    MakePanel();
    panel->SetCurrentView(CDlgMainHome::kListView);
    const std::filesystem::path path = m_temp.Path() / "list.txt";
    prompts.AnswerFilePromptsWith(QString::fromStdString(path.string()));
    // There is no instrument and no reading, and the list is in front, yet the save still writes a
    // file.
    EXPECT_TRUE(panel->SaveMeterReadings());
    EXPECT_TRUE(std::filesystem::exists(path));

    // The directory does not exist, so the file cannot be created. Unlike a cancelled prompt this
    // returns false and brings up one box.
    prompts.AnswerFilePromptsWith(QString::fromStdString((m_temp.Path() / "missing" / "x.txt").string()));
    EXPECT_FALSE(panel->SaveMeterReadings());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text.ToUtf8(), "Error encountered while saving the data.");
}

} // namespace
