// The graph view of a log against the fixture log and real graph files: channels, points and gaps,
// the time axis modes, fitting, titles, the context menu's saved settings, and the mouse modes with
// their keys and the tool bar.

#include "LogGraphFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CListCtrlEx.h"
#include "controls/CiPlotX.h"
#include "controls/ColorRef.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewGraph.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/mydata/CDlgPanelMyDataViewList.h"
#include "ui/mydata/CDlgStaticGraphToolbar.h"
#include "ui/mydata/LogGraphSettings.h"

#include "support/RecordingMessageSink.h"
#include "support/qt/RecordingPromptSink.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace loggraphtest;

namespace {

using Axis = CiPlotX::Axis;

class LogGraphViewTest : public LogGraphFixture
{
protected:
    void SetUp() override
    {
        LogGraphFixture::SetUp();
        // The default template of this working folder shows the list under the graph.
        CGraphStackProperties defaults;
        defaults.BuildDefaultGraphs();
        defaults.GetGraphAt(0)->dataPanel = 1;
        ASSERT_EQ(SaveDefaultGraphTemplate(defaults), 1);
        ISettings& settings = *GetSettingsInterface();
        settings.SetDataLogViewMode(1); // logs open as graph and list
        pane = std::make_unique<CDlgPanelMyDataRight>(m_device, settings);
        pane->Create(nullptr);
        pane->resize(1000, 900);
        pane->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
        view = pane->GraphView();
    }
    void TearDown() override
    {
        pane.reset();
        LogGraphFixture::TearDown();
    }

    // The pane shows the fixture log.
    void Show()
    {
        ASSERT_EQ(pane->SetLogPath(QString::fromStdString(LogPath().string())), 0u);
        ASSERT_EQ(pane->RefreshViews(1), 0u);
        Plot().CustomPlot()->replot();
    }
    // The view rebuilds from rows handed to it directly (after the pane's log).
    void ShowRows(const std::function<void(MyDataLoadedLog&)>& change)
    {
        Show();
        auto log = std::make_shared<MyDataLoadedLog>(*view->GetLogData());
        change(*log);
        view->SetLogData(log);
        ASSERT_EQ(view->RefreshGraph(), 0u);
    }

    // The log's graph file with graph 0 changed; the rest of the default template.
    void WriteGraphFile(const std::function<void(CGraphProperties&)>& change)
    {
        CGraphStackProperties stack;
        stack.BuildDefaultGraphs();
        stack.GetGraphAt(0)->dataPanel = 1;
        change(*stack.GetGraphAt(0));
        ASSERT_EQ(SaveLogGraphSettings(LogPathText(), stack), 1);
    }

    CiPlotX& Plot() { return *view->Plot(); }
    int ChannelNamed(const QString& name)
    {
        for (int i = 0; i < Plot().GetChannelCount(); ++i) {
            if (Plot().GetChannelName(i) == name) {
                return i;
            }
        }
        return -1;
    }
    CBitmapButtonEx* Button(int id) { return FindControl<CBitmapButtonEx>(view->Toolbar(), id); }
    bool IsOn(int id) { return Button(id)->GetAlternateImage(); }

    // Moves the mouse over the plot to the pixel of row r on the X axis, in the middle of Y axis 0, from
    // the plot's corner (a move to where the mouse already is would be no move).
    void MoveMouseToRow(int r)
    {
        MoveMouseTo(QPoint(1, 1));
        const int dummy = ChannelNamed("Dummy");
        const double x = Plot().ValueToPixel(Axis::X, 0, Plot().GetPointX(dummy, r));
        const double y = Plot().ValueToPixel(
            Axis::Y, 0, Plot().GetAxisMin(Axis::Y, 0) + Plot().GetAxisSpan(Axis::Y, 0) / 2);
        MoveMouseTo(QPoint(int(std::lround(x)), int(std::lround(y))));
    }
    // The mouse moved to a pixel of the plot as the window system moves it, whatever the screen's scale
    // (a move through the cursor is lost wherever the scaled point falls outside the offscreen screen).
    void MoveMouseTo(QPoint point)
    {
        QWidget* window = Plot().window();
        QTest::mouseMove(window->windowHandle(), Plot().CustomPlot()->mapTo(window, point));
    }

    std::unique_ptr<CDlgPanelMyDataRight> pane;
    CDlgPanelMyDataViewGraph* view = nullptr;
};

TEST_F(LogGraphViewTest, OneChannelPerPlottedColumnAndAHiddenDummyOfRowNumbers)
{
    Show();
    ASSERT_EQ(Plot().GetChannelCount(), 3);
    const int temperature = ChannelNamed("Temperature");
    const int pressure = ChannelNamed("Pressure");
    const int dummy = ChannelNamed("Dummy");
    ASSERT_GE(temperature, 0);
    ASSERT_GE(pressure, 0);
    ASSERT_GE(dummy, 0);
    EXPECT_TRUE(Plot().IsChannelVisible(temperature));
    EXPECT_TRUE(Plot().IsChannelVisible(pressure));
    EXPECT_FALSE(Plot().IsChannelVisible(dummy));
    EXPECT_FALSE(Plot().IsChannelInLegend(dummy));
    ASSERT_EQ(Plot().GetPointCount(pressure), kRows);
    for (int r = 0; r < kRows; ++r) {
        EXPECT_FLOAT_EQ(float(Plot().GetPointY(pressure, r)), PressureAt(r)) << r;
        EXPECT_FLOAT_EQ(float(Plot().GetPointY(temperature, r)), TemperatureAt(r)) << r;
        EXPECT_EQ(Plot().GetPointY(dummy, r), double(r));
    }
    EXPECT_EQ(Plot().GetAxisName(Axis::Y, 1), "Pressure-2");
    EXPECT_TRUE(view->CanCopy());
}

TEST_F(LogGraphViewTest, MissingCellsAndCellsWithoutReadingAreGaps)
{
    ShowRows([](MyDataLoadedLog& log) {
        CTarnixLogFileDataRow rows;
        rows.RemoveAll(3);
        for (int r = 0; r < kRows; ++r) {
            const CDeviceTime time(kFirstRowTime + kRowSpacing * r, 0);
            std::vector<LogDataValue> cells = {{TemperatureAt(r), 0}, {5.0f, 0}, {PressureAt(r), 0}};
            if (r == 4) {
                cells[0].status = LogDataValue::kNoReading;
            }
            if (r == 6) {
                cells[2] = {-0.5f, 3}; // a sensor error
            }
            rows.AddRow(time, cells.data(), r == 3 ? 1u : 3u); // row 3 without its pressure cell
        }
        log.rows = rows;
    });
    const int temperature = ChannelNamed("Temperature");
    const int pressure = ChannelNamed("Pressure");
    EXPECT_TRUE(std::isnan(Plot().GetPointY(pressure, 3)));
    EXPECT_TRUE(std::isnan(Plot().GetPointY(temperature, 4)));
    EXPECT_FLOAT_EQ(float(Plot().GetPointY(pressure, 4)), PressureAt(4));
    EXPECT_TRUE(std::isnan(Plot().GetPointY(pressure, 6)));
    EXPECT_DOUBLE_EQ(Plot().GetChannelDataMin(temperature), TemperatureAt(0));
    EXPECT_DOUBLE_EQ(Plot().GetChannelDataMin(pressure), PressureAt(0));
}

TEST_F(LogGraphViewTest, BaroCalcPressureIsLabelledAsBarometricPressure)
{
    ShowRows([](MyDataLoadedLog& log) {
        log.headers.RemoveAll();
        log.headers.Add(LogChannelHeader{0, 5000, 5000, 19, 1234});
    });
    ASSERT_EQ(Plot().GetChannelCount(), 2);
    EXPECT_EQ(Plot().GetAxisTitle(Axis::Y, 0),
              "Barometric Pressure ( " + ToQString(UnitIdToText(19)) + " ) ");
    EXPECT_EQ(Plot().GetChannelName(0), "Barometric Pressure");
}

TEST_F(LogGraphViewTest, ElapsedMinutesLabelledWithThreeDecimalsAndFitsWithATenthOfTheSpan)
{
    ASSERT_EQ(GetSettingsInterface()->SetElapsedTimeUnits(2), 1);
    WriteGraphFile([](CGraphProperties& graph) { graph.timeAxisScale = 1; });
    Show();
    const int temperature = ChannelNamed("Temperature");
    EXPECT_DOUBLE_EQ(Plot().GetPointX(temperature, 1), 1.5);
    EXPECT_EQ(Plot().GetAxisTickLabel(Axis::X, 0, 1.5), "1.500");
    EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::Y, 0), 9.0);
    EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::Y, 0), 12.0);
    EXPECT_EQ(Plot().GetAxisTitle(Axis::X, 0), "Elapsed Time ( mins )");
}

TEST_F(LogGraphViewTest, LogarithmicTimeAxisStartsAtOne)
{
    ASSERT_EQ(GetSettingsInterface()->SetElapsedTimeUnits(1), 1); // seconds
    WriteGraphFile([](CGraphProperties& graph) { graph.timeAxisScale = 0; });
    Show();
    EXPECT_TRUE(Plot().IsAxisLogarithmic(Axis::X, 0));
    EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::X, 0), 1.0);
    EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::X, 0), (kRows - 1) * kRowSpacing - 1.0);
}

TEST_F(LogGraphViewTest, TheToolBarsFitGraphKeepsTheViewsFit)
{
    for (const uint16_t scale : {uint16_t{0}, uint16_t{1}}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(GetSettingsInterface()->SetElapsedTimeUnits(scale == 0 ? 1 : 2), 1);
        WriteGraphFile([scale](CGraphProperties& graph) { graph.timeAxisScale = scale; });
        Show();
        const double xMin = Plot().GetAxisMin(Axis::X, 0);
        const double xSpan = Plot().GetAxisSpan(Axis::X, 0);
        const double yMin = Plot().GetAxisMin(Axis::Y, 0);
        const double ySpan = Plot().GetAxisSpan(Axis::Y, 0);
        Plot().SetAxisMin(Axis::Y, 0, -50.0);
        Plot().SetAxisMin(Axis::X, 0, 2.0);
        QTest::mouseClick(Button(CDlgStaticGraphToolbar::kFitGraphButtonId), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::X, 0), xMin);
        EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::X, 0), xSpan);
        EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::Y, 0), yMin);
        EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::Y, 0), ySpan);
    }
}

TEST_F(LogGraphViewTest, TitleTokensTakeTheLogsSummary)
{
    WriteGraphFile([](CGraphProperties& graph) { graph.title = u"%sitename%-%LogName% %SerialNum%"; });
    Show();
    EXPECT_EQ(Plot().GetTitleText(), "Well 7-Jan 001234");
    EXPECT_TRUE(Plot().IsTitleVisible());
}

TEST_F(LogGraphViewTest, LegendFromTheContextMenuIsSavedInTheLogsGraphFile)
{
    Show();
    ASSERT_FALSE(std::filesystem::exists(GraphFile()));
    EXPECT_TRUE(Plot().IsLegendVisible());
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLegend);
    EXPECT_FALSE(Plot().IsLegendVisible());
    ASSERT_TRUE(std::filesystem::exists(GraphFile()));
    CGraphStackProperties read;
    ASSERT_EQ(GetSettingsInterface()->LoadObjectFromFile(GraphFile(), read), 1);
    ASSERT_NE(read.GetGraphAt(0), nullptr);
    EXPECT_EQ(read.GetGraphAt(0)->version, 1);
    EXPECT_EQ(read.GetGraphAt(0)->legend, 0u);
}

TEST_F(LogGraphViewTest, TheCheckedTimeItemWritesNothingAndAnotherRebuildsInItsMode)
{
    ASSERT_EQ(GetSettingsInterface()->SetElapsedTimeUnits(1), 1); // seconds
    Show();                                                       // the default template's date-and-time axis
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLinearDateTime);
    EXPECT_FALSE(std::filesystem::exists(GraphFile()));
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLinearElapsed);
    ASSERT_TRUE(std::filesystem::exists(GraphFile()));
    EXPECT_EQ(view->GraphSettings().graphs.size(), 1u);
    EXPECT_EQ(Plot().GetAxisLabelKind(Axis::X, 0), CiPlotX::LabelKind::Numbers);
    EXPECT_DOUBLE_EQ(Plot().GetPointX(ChannelNamed("Temperature"), 2), 180.0);
}

TEST_F(LogGraphViewTest, AGraphFileOfAnotherVersionGivesTheDefaultTemplateWithoutABox)
{
    const RecordingMessageSink boxes;
    WriteGraphFile([](CGraphProperties& graph) { graph.timeAxisScale = 1; });
    SetGraphVersionInFile(2);
    Show();
    EXPECT_EQ(view->GraphSettings().graphs.size(), 1u);
    EXPECT_EQ(Plot().GetAxisLabelKind(Axis::X, 0), CiPlotX::LabelKind::DateTime);
    EXPECT_TRUE(boxes.Requests().empty());
}

TEST_F(LogGraphViewTest, SpaceOverTheDataAreaPansWhileHeldAndNotOverTheTitle)
{
    Show();
    MoveMouseToRow(5);
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMousePan);
    EXPECT_TRUE(IsOn(CDlgStaticGraphToolbar::kPanButtonId));
    EXPECT_FALSE(IsOn(CDlgStaticGraphToolbar::kCursorButtonId));
    QTest::keyRelease(view, Qt::Key_Space);
    EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMouseCursor);
    EXPECT_TRUE(IsOn(CDlgStaticGraphToolbar::kCursorButtonId));

    MoveMouseTo(QPoint(Plot().width() / 2, 3)); // over the title
    QTest::keyPress(view, Qt::Key_Space);
    EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMouseCursor);
    QTest::keyRelease(view, Qt::Key_Space);
}

TEST_F(LogGraphViewTest, SpaceOnAFocusedToolBarButtonGoesToTheView)
{
    Show();
    MoveMouseToRow(5);
    CBitmapButtonEx* zoomOut = Button(CDlgStaticGraphToolbar::kZoomOutButtonId);
    QSignalSpy clicks(zoomOut, &QPushButton::clicked);
    zoomOut->setFocus();
    QTest::keyPress(zoomOut, Qt::Key_Space);
    EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMousePan);
    QTest::keyRelease(zoomOut, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(IsOn(CDlgStaticGraphToolbar::kZoomOutButtonId));
    EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMouseCursor);
}

TEST_F(LogGraphViewTest, ModeButtonsStayOnAndSeriesSelectIsEndedByFitGraph)
{
    Show();
    EXPECT_TRUE(IsOn(CDlgStaticGraphToolbar::kCursorButtonId));
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(Button(CDlgStaticGraphToolbar::kPanButtonId), Qt::LeftButton);
        EXPECT_TRUE(IsOn(CDlgStaticGraphToolbar::kPanButtonId));
        EXPECT_EQ(view->GetMouseMode(), CDlgPanelMyDataViewGraph::kMousePan);
    }
    EXPECT_FALSE(IsOn(CDlgStaticGraphToolbar::kCursorButtonId));

    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kSeriesSelectButtonId), Qt::LeftButton);
    EXPECT_TRUE(IsOn(CDlgStaticGraphToolbar::kSeriesSelectButtonId));
    EXPECT_TRUE(Plot().IsSeriesSelectOn());
    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kFitGraphButtonId), Qt::LeftButton);
    EXPECT_FALSE(IsOn(CDlgStaticGraphToolbar::kSeriesSelectButtonId));
    EXPECT_FALSE(Plot().IsSeriesSelectOn());
}

} // namespace

namespace {

TEST_F(LogGraphViewTest, DataCursorOnARowSelectsThatRowInTheList)
{
    Show();
    ASSERT_TRUE(pane->ListView()->isVisible());
    MoveMouseToRow(5);
    EXPECT_TRUE(Plot().IsDataCursorShown());
    EXPECT_DOUBLE_EQ(Plot().GetDataCursorValue(), 5.0);
    QCoreApplication::processEvents(); // the request is posted to the pane
    const QModelIndexList selected = pane->ListView()->List().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 5);
}

TEST_F(LogGraphViewTest, TheListShowsTheTimeColumnsOfEachMode)
{
    Show();
    CListCtrlEx& list = pane->ListView()->List();
    struct Case
    {
        int command;
        std::array<bool, 3> shown; // date, time, elapsed
    };
    const Case cases[] = {
        {CDlgPanelMyDataViewGraph::kCommandLinearElapsed, {false, false, true}},
        {CDlgPanelMyDataViewGraph::kCommandLinearTimeOnly, {false, true, false}},
        {CDlgPanelMyDataViewGraph::kCommandLinearDateTime, {true, true, false}},
        {CDlgPanelMyDataViewGraph::kCommandLogarithmic, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        view->RunContextCommand(c.command);
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(list.IsColumnVisible(column), c.shown[size_t(column)]) << column;
        }
    }
}

// OK in Graph Configuration, with nothing or only a colour changed, keeps the zoom and pan the user set
// on the time axis and on the parameters' axes.
TEST_F(LogGraphViewTest, OkInGraphConfigurationKeepsTheZoomAndPan)
{
    for (const bool changeColour : {false, true}) {
        SCOPED_TRACE(changeColour);
        Show();
        CiPlotX& plot = Plot();
        plot.ZoomInAt(plot.width() / 3, plot.height() / 2);
        plot.SetAxisMin(CiPlotX::Axis::X, 0, plot.GetAxisMin(CiPlotX::Axis::X, 0) + 0.5);
        auto ranges = [&plot] {
            std::vector<double> all;
            for (const CiPlotX::Axis kind : {CiPlotX::Axis::X, CiPlotX::Axis::Y}) {
                const int count = kind == CiPlotX::Axis::X ? plot.GetXAxisCount() : plot.GetYAxisCount();
                for (int i = 0; i < count; ++i) {
                    all.push_back(plot.GetAxisMin(kind, i));
                    all.push_back(plot.GetAxisSpan(kind, i));
                }
            }
            return all;
        };
        const std::vector<double> zoomed = ranges();
        RecordingPromptSink prompts;
        prompts.QueueColors({QColor(10, 200, 30)});
        bool accepted = false;
        ModalDialogDriver<> configure([&](QDialog& dialog) {
            auto* parameters = FindControl<CListCtrlEx>(&dialog, 1466);
            if (changeColour && parameters &&
                parameters->SelectItemByText(ToQString(ParameterIdToText(kTemperature)))) {
                QTest::mouseClick(FindControl<QPushButton>(&dialog, 1139), Qt::LeftButton);
            }
            QTest::mouseClick(FindControl<QPushButton>(&dialog, kIdOk), Qt::LeftButton);
            accepted = dialog.result() == QDialog::Accepted;
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
        QTest::mouseClick(Button(CDlgStaticGraphToolbar::kConfigureButtonId), Qt::LeftButton);
        ASSERT_TRUE(accepted);
        EXPECT_EQ(prompts.ColorPrompts().size(), changeColour ? 1u : 0u);
        const std::vector<double> after = ranges();
        ASSERT_EQ(after.size(), zoomed.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i], zoomed[i], 1e-9 * std::max(1.0, std::abs(zoomed[i]))) << i;
        }
    }
}

// Enter in Graph Configuration is OK, also after the line colour button was clicked once; the colour
// picker opens only for that click.
TEST_F(LogGraphViewTest, EnterInGraphConfigurationPressesOkEvenAfterAClickOnAColourButton)
{
    for (const bool clickColour : {false, true}) {
        SCOPED_TRACE(clickColour);
        Show();
        RecordingPromptSink prompts;
        bool open = false;
        bool closedByEnter = false;
        ModalDialogDriver<> configure([&](QDialog& dialog) {
            open = true;
            dialog.activateWindow();
            auto* parameters = FindControl<CListCtrlEx>(&dialog, 1466);
            if (clickColour && parameters &&
                parameters->SelectItemByText(ToQString(ParameterIdToText(kTemperature)))) {
                QTest::mouseClick(FindControl<QPushButton>(&dialog, 1139), Qt::LeftButton);
            }
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == &dialog ? focus : &dialog, Qt::Key_Return);
            closedByEnter = !dialog.isVisible() && dialog.result() == QDialog::Accepted;
            if (dialog.isVisible()) {
                dialog.reject();
            }
        });
        QTest::mouseClick(Button(CDlgStaticGraphToolbar::kConfigureButtonId), Qt::LeftButton);
        EXPECT_TRUE(open);
        EXPECT_TRUE(closedByEnter);
        EXPECT_EQ(prompts.ColorPrompts().size(), clickColour ? 1u : 0u);
    }
}

TEST_F(LogGraphViewTest, ConfigureWithOneColourChangedWritesTheFileAndThePlotShowsIt)
{
    Show();
    ASSERT_FALSE(std::filesystem::exists(GraphFile()));
    RecordingPromptSink prompts;
    const QColor chosen(10, 200, 30);
    prompts.QueueColors({chosen});
    bool edited = false;
    ModalDialogDriver<> configure([&](QDialog& shown) {
        QDialog* dialog = &shown;
        auto* parameters = FindControl<CListCtrlEx>(dialog, 1466);
        if (parameters && parameters->SelectItemByText(ToQString(ParameterIdToText(kTemperature)))) {
            QTest::mouseClick(FindControl<QPushButton>(dialog, 1139), Qt::LeftButton); // line colour
            edited = prompts.ColorPrompts().size() == 1;
            QTest::mouseClick(FindControl<QPushButton>(dialog, kIdOk), Qt::LeftButton);
        }
        // A dialog still up after a failed step is closed, so the test ends with its failures.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kConfigureButtonId), Qt::LeftButton);
    EXPECT_TRUE(edited);
    ASSERT_TRUE(std::filesystem::exists(GraphFile()));
    CGraphStackProperties read;
    ASSERT_EQ(GetSettingsInterface()->LoadObjectFromFile(GraphFile(), read), 1);
    ASSERT_NE(read.FindChannelInGraph(0, kTemperature), nullptr);
    EXPECT_EQ(read.FindChannelInGraph(0, kTemperature)->colour, QColorToColorRef(chosen));
    const int temperature = ChannelNamed("Temperature");
    EXPECT_EQ(Plot().CustomPlot()->graph(temperature)->pen().color(), chosen);
}

} // namespace

namespace {

TEST_F(LogGraphViewTest, PrintingToAPrinterThatFailsShowsItsBoxAndCancelShowsNone)
{
    Show();
    RecordingPromptSink prompts;
    EXPECT_EQ(view->Print(), 1); // Cancel
    EXPECT_TRUE(prompts.Boxes().empty());
    prompts.PrintToPdf(
        QString::fromStdString((LogPath().parent_path() / "no folder" / "graph.pdf").string()));
    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kPrintButtonId), Qt::LeftButton);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes().front().text, LoadMessageText(915));
    EXPECT_EQ(prompts.Boxes().front().style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_EQ(prompts.PrintPrompts(), 2);
}

} // namespace

namespace {

TEST_F(LogGraphViewTest, AfterThePlotIsDestroyedTheViewDoesNothing)
{
    Show();
    pane->DestroyPlotControls();
    EXPECT_EQ(view->Plot(), nullptr);
    EXPECT_EQ(pane->RefreshViews(1), 0u);
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLegend);
    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kPanButtonId), Qt::LeftButton);
    QTest::mouseClick(Button(CDlgStaticGraphToolbar::kFitGraphButtonId), Qt::LeftButton);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_FALSE(std::filesystem::exists(GraphFile()));
}

} // namespace

namespace {

class LogGraphSaveTest : public LogGraphViewTest
{
protected:
    void ShowLogAt(const std::filesystem::path& path)
    {
        WriteLog(path);
        ASSERT_EQ(pane->SetLogPath(QString::fromStdString(path.string())), 0u);
        ASSERT_EQ(pane->RefreshViews(1), 0u);
    }
    bool ShowedSaveFailure(const RecordingPromptSink& boxes, const std::filesystem::path& graphFile) const
    {
        const QString expected = QStringLiteral("The graph settings could not be saved in %1.")
                                     .arg(QString::fromStdString(graphFile.string()));
        for (const MessageBoxRequest& box : boxes.Boxes()) {
            if (ToQString(box.text) == expected &&
                (box.style & kMessageBoxIconMask) == kMessageBoxIconError) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(LogGraphSaveTest, ALogAtTheNameLimitSavesItsGraphSettings)
{
    RecordingPromptSink boxes;
    // 235 bytes with ".vml": its graph file's name is 241 bytes.
    const std::filesystem::path log = SiteFolder() / std::string(231, 'L').append(".vml");
    ShowLogAt(log);
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLegend);
    const std::filesystem::path graphFile = log.string() + ".graph";
    ASSERT_EQ(graphFile.filename().string().size(), 241u);
    CGraphStackProperties read;
    ASSERT_EQ(GetSettingsInterface()->LoadObjectFromFile(graphFile, read), 1);
    ASSERT_NE(read.GetGraphAt(0), nullptr);
    EXPECT_EQ(read.GetGraphAt(0)->legend, 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(LogGraphSaveTest, AGraphSettingsSaveThatFailsSaysSo)
{
    RecordingPromptSink boxes;
    ShowLogAt(LogPath());
    // A folder in the place of the graph file: the save cannot replace it.
    std::filesystem::create_directories(GraphFile());
    view->RunContextCommand(CDlgPanelMyDataViewGraph::kCommandLegend);
    EXPECT_FALSE(Plot().IsLegendVisible());
    EXPECT_TRUE(ShowedSaveFailure(boxes, GraphFile()));
    EXPECT_TRUE(std::filesystem::is_directory(GraphFile()));
}

// A page of a long log is bounded by the page's columns, not by the rows: no larger than the page of a
// log with about as many rows as the page has pixel columns, every one of them marked.
TEST_F(LogGraphViewTest, APrintOfA150000RowLogIsNoLargerThanThatOfAPageWideLog)
{
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "graph.pdf").string());
    RecordingPromptSink prompts;
    prompts.PrintToPdf(pdf);
    const auto printOf = [&](int rowCount) {
        ShowRows([rowCount](MyDataLoadedLog& log) {
            CTarnixLogFileDataRow rows;
            rows.RemoveAll(3);
            for (int r = 0; r < rowCount; ++r) {
                const CDeviceTime time(kFirstRowTime + kRowSpacing * r, 0);
                std::vector<LogDataValue> cells = {{10.0f + float((r * 7919) % 1000) / 100.0f, 0},
                                                   {5.0f + float(r % 50) / 10.0f, 0},
                                                   {100.0f + float(r % 3000) / 100.0f, 0}};
                rows.AddRow(time, cells.data(), 3u);
            }
            log.rows = rows;
        });
        // The default graph marks every point.
        EXPECT_NE(Plot().CustomPlot()->graph(ChannelNamed("Temperature"))->scatterStyle().shape(),
                  QCPScatterStyle::ssNone);
        EXPECT_EQ(view->Print(), 1);
        return QFileInfo(pdf).size();
    };
    const qint64 pageWide = printOf(1000);
    const qint64 longLog = printOf(150000);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_LT(longLog, 1024 * 1024);
    EXPECT_LT(longLog, 2 * pageWide);
}

} // namespace

namespace {

// The rectangles of the time axis's tick labels as the plot drew them last: each label's text box
// centred on its tick, in widget pixels.
std::vector<QRect> TickLabelRects(const QCPAxis& axis)
{
    const QFontMetrics metrics(axis.tickLabelFont());
    const QVector<double> ticks = axis.tickVector();
    const QVector<QString> labels = axis.tickVectorLabels();
    std::vector<QRect> rects;
    for (qsizetype i = 0; i < ticks.size() && i < labels.size(); ++i) {
        QRect box = metrics.boundingRect(QRect(), Qt::TextDontClip | Qt::AlignCenter, labels[i]);
        box.moveCenter(QPoint(qRound(axis.coordToPixel(ticks[i])), 0));
        rects.push_back(box);
    }
    return rects;
}

// Whether the grabbed plot shows an unbroken vertical line of the colour over the rows, at a column
// from the widget pixel x on (device pixels at the screen's scale).
bool ShowsVerticalLine(const QImage& image, int x, int top, int bottom, const QColor& color)
{
    const double ratio = image.devicePixelRatio();
    const int rowFrom = int(std::ceil(top * ratio));
    const int rowTo = int(std::floor(bottom * ratio));
    for (int column = int(std::floor(x * ratio)); column < image.width(); ++column) {
        bool whole = rowTo > rowFrom;
        for (int row = rowFrom; whole && row <= rowTo; ++row) {
            whole = image.pixelColor(column, row).rgb() == color.rgb();
        }
        if (whole) {
            return true;
        }
    }
    return false;
}

// The log given 8,000 rows of three parameters, 90 s apart (eight days and more).
void GiveEightThousandRows(MyDataLoadedLog& log)
{
    CTarnixLogFileDataRow rows;
    rows.RemoveAll(3);
    for (int r = 0; r < 8000; ++r) {
        const CDeviceTime time(kFirstRowTime + kRowSpacing * r, 0);
        std::vector<LogDataValue> cells = {
            {10.0f + float(r % 100) / 10.0f, 0}, {5.0f, 0}, {100.0f + float(r % 300) / 10.0f, 0}};
        rows.AddRow(time, cells.data(), 3u);
    }
    log.rows = rows;
}

// An 8,000-row log (90 s a row, eight days and more) in a pane as wide as the My Data panel of a
// 900 x 700 window and of narrower ones (a maximised window at a desktop scale of 2): no two labels of
// the time axis run together in any time mode, and the legend's border stands whole inside the plot.
TEST_F(LogGraphViewTest, TimeLabelsOfALongLogStandApartAndTheLegendIsWhole)
{
    for (const uint32_t scale : {1u, 2u, 3u}) {
        WriteGraphFile([scale](CGraphProperties& graph) { graph.timeAxisScale = scale; });
        ShowRows(GiveEightThousandRows);
        for (const int width : {420, 560, 700, 900}) {
            SCOPED_TRACE(testing::Message() << "time mode " << scale << ", " << width << " pixels");
            // The plot as the resize drew it: one replot.
            pane->resize(width, 700);
            QApplication::processEvents();
            const QCPAxis& axis = *Plot().CustomPlot()->xAxis;
            const std::vector<QRect> rects = TickLabelRects(axis);
            EXPECT_GE(rects.size(), width >= 700 ? 2u : 1u);
            const QVector<QString> labels = axis.tickVectorLabels();
            for (size_t i = 1; i < rects.size(); ++i) {
                EXPECT_LT(rects[i - 1].right(), rects[i].left())
                    << labels[qsizetype(i - 1)].toStdString() << " | " << labels[qsizetype(i)].toStdString();
            }

            const QCPLegend& legend = *Plot().CustomPlot()->legend;
            ASSERT_TRUE(Plot().IsLegendVisible());
            const QRect box = legend.outerRect();
            const QImage image = Plot().CustomPlot()->grab().toImage();
            EXPECT_TRUE(ShowsVerticalLine(image, box.right() - 1, box.top() + 2, box.bottom() - 2,
                                          legend.borderPen().color()))
                << "the legend's right border is cut: " << box.right() << " of " << Plot().CustomPlot()->width();
        }
    }
}

} // namespace

namespace {

// The My Data panel with an 8,000-row log, first wide (a large screen), then narrowed in one step to the
// size it has in a 900 x 700 window and in a maximised window at a desktop scale of 2 (a 1280 x 800
// screen: 640 x 400 pixels of the program's own), and widened again: after each single resize the time
// axis shows its labels apart, every label inside the axis as it stands now.
TEST_F(LogGraphViewTest, TimeLabelsStandApartAfterOneResizeOfThePanel)
{
    for (const uint32_t scale : {1u, 2u, 3u}) {
        WriteGraphFile([scale](CGraphProperties& graph) { graph.timeAxisScale = scale; });
        pane->resize(1800, 1000);
        QApplication::processEvents();
        ShowRows(GiveEightThousandRows);
        QApplication::processEvents();
        for (const QSize size : {QSize(640, 400), QSize(1800, 1000), QSize(700, 560), QSize(420, 400)}) {
            SCOPED_TRACE(testing::Message() << "time mode " << scale << ", panel " << size.width() << " x "
                                            << size.height());
            pane->resize(size);
            QApplication::processEvents();
            const QCPAxis& axis = *Plot().CustomPlot()->xAxis;
            const QRect along = axis.axisRect()->rect();
            const std::vector<QRect> rects = TickLabelRects(axis);
            ASSERT_FALSE(rects.empty());
            const QVector<QString> labels = axis.tickVectorLabels();
            for (size_t i = 0; i < rects.size(); ++i) {
                // A label may reach past the axis's ends by half its width at most.
                EXPECT_GE(rects[i].center().x(), along.left() - 1) << labels[qsizetype(i)].toStdString();
                EXPECT_LE(rects[i].center().x(), along.right() + 1) << labels[qsizetype(i)].toStdString();
                if (i > 0) {
                    EXPECT_LT(rects[i - 1].right(), rects[i].left())
                        << labels[qsizetype(i - 1)].toStdString() << " | " << labels[qsizetype(i)].toStdString();
                }
            }
        }
    }
}

} // namespace
