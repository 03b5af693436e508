// The Home list view against the test instrument: its columns, failed reads, time display modes,
// row selection by sequence number, and printing.

#include "HomePanelFixture.h"

#include "controls/CListCtrlEx.h"
#include "controls/WindowMessages.h"
#include "support/qt/PdfText.h"
#include "ui/home/CDlgMainHomeListView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {

class HomeListViewTest : public HomePanelTest
{
protected:
    // The instrument is connected before the panel is made, and the columns are then built
    // explicitly, so tests can rely on column numbers before any reading arrives.
    void SetUp() override
    {
        HomePanelTest::SetUp();
        ConnectInstrument();
        MakePanel();
        ASSERT_TRUE(list().RebuildColumns());
    }
    CDlgMainHomeListView& list() { return panel->ListView(); }

    // Makes a pressure reading at 12:00:00 UTC whose result code the caller chooses: 0 for a good
    // read, kReadingFailed for a failed one. The second record adds a parameter the list must
    // skip.
    static CSensorReadingForAnInstance Reading(uint32_t sequence, uint32_t result)
    {
        CSensorReadingForAnInstance reading;
        reading.sequenceNumber = sequence;
        reading.cycleTime = UnixTimeToSystemTime(kStartSeconds);
        reading.elapsedSeconds = 90;
        SensorReading_s record;
        record.sensorPort = 1;
        record.parameterId = 2;
        record.value = 14.7f;
        record.result = result;
        reading.AddReading(record);
        record.parameterId = 77; // not shown: no column
        reading.AddReading(record);
        return reading;
    }
};

TEST_F(HomeListViewTest, ColumnsAreTheTimesAndTheShownParameters)
{
    CListCtrlEx& control = list().List();
    // Three time columns come first, then temperature in column 3 and pressure in column 4, as
    // both parameters are shown in the fixture's settings.
    ASSERT_EQ(control.GetColumnCount(), 5);
    QString title;
    control.GetColumnTitle(0, title);
    EXPECT_EQ(title, "Date");
    control.GetColumnTitle(1, title);
    EXPECT_EQ(title, "Time");
    control.GetColumnTitle(2, title);
    EXPECT_TRUE(title.startsWith("Elapsed Time ( ")) << title.toStdString();
    control.GetColumnTitle(4, title);
    EXPECT_TRUE(title.endsWith(" (PSI)")) << title.toStdString();
    EXPECT_EQ(control.GetSavedColumnWidth(3), 200);
}

TEST_F(HomeListViewTest, AFailedReadShowsQuestionMarksAndOtherParametersAreIgnored)
{
    CSensorReadingForAnInstance failed = Reading(7, kReadingFailed);
    EXPECT_EQ(list().ShowReading(&failed), 1);
    // The record still carries 14.7, but the failed result takes precedence and the value is not
    // shown. Date and time appear as usual.
    EXPECT_EQ(list().List().GetItemText(0, 4), "????");
    EXPECT_EQ(list().List().GetItemText(0, 0), "2024-03-01");
    EXPECT_EQ(list().List().GetItemText(0, 1), "12:00:00");
    CSensorReadingForAnInstance empty;
    EXPECT_EQ(list().ShowReading(&empty), 0);
    // The reading without records returned 0 and added no row.
    EXPECT_EQ(list().List().GetItemCount(), 1);
}

TEST_F(HomeListViewTest, TimeModesHideAndRestoreTheTimeColumns)
{
    CListCtrlEx& control = list().List();
    // Mode 0 leaves the elapsed time, mode 3 the time without the date, and mode 2 both date and
    // time without the elapsed time.
    list().SetTimeDisplayMode(0);
    EXPECT_FALSE(control.IsColumnVisible(0));
    EXPECT_TRUE(control.IsColumnVisible(2));
    list().SetTimeDisplayMode(3);
    EXPECT_FALSE(control.IsColumnVisible(0));
    EXPECT_TRUE(control.IsColumnVisible(1));
    list().SetTimeDisplayMode(2);
    EXPECT_TRUE(control.IsColumnVisible(0));
    // The date column was hidden by the earlier modes, so this checks that its width comes back
    // along with it.
    EXPECT_EQ(control.columnWidth(0), 100);
    EXPECT_FALSE(control.IsColumnVisible(2));
    list().SetTimeDisplayMode(9); // kept, no column changes
    EXPECT_EQ(list().GetTimeDisplayMode(), 9);
    EXPECT_TRUE(control.IsColumnVisible(0));
}

TEST_F(HomeListViewTest, ARowIsSelectedByItsSequenceNumberWhileListed)
{
    for (uint32_t i = 1; i <= 3; ++i) {
        CSensorReadingForAnInstance reading = Reading(i, 0);
        list().ShowReading(&reading);
    }
    // The last argument is the sequence number, not the row: number 2 is in the second row, index
    // 1. The message is posted, so the events are delivered by hand.
    PostRegisteredMessage(panel.get(), WindowMessage::SelectListViewRowRequest, 0, 2);
    QCoreApplication::sendPostedEvents(panel.get());
    EXPECT_EQ(list().List().GetFirstSelectedItem(), 1);
    // No row has number 42, and the existing selection must survive the failed search.
    list().SelectRowByItemData(42);
    EXPECT_EQ(list().List().GetFirstSelectedItem(), 1);
}

TEST_F(HomeListViewTest, PrintingGoesToThePrinterAndCancelIsNoFailure)
{
    CSensorReadingForAnInstance reading = Reading(1, 0);
    list().ShowReading(&reading);
    panel->SetCurrentView(CDlgMainHome::kListView);
    EXPECT_TRUE(panel->PrintCurrentView()); // cancelled
    const std::filesystem::path pdf = m_temp.Path() / "list.pdf";
    // Until this call the print prompt is answered with a cancel; from here on, printing goes to
    // the given file.
    prompts.PrintToPdf(QString::fromStdString(pdf.string()));
    EXPECT_TRUE(panel->PrintCurrentView());
    EXPECT_GT(std::filesystem::file_size(pdf), 0u);

    panel->SetCurrentView(CDlgMainHome::kMeterView);
    // The meter view gets a reading of its own first, so that it has values to print.
    ASSERT_EQ(panel->ReadSensorsOnce(), 1);
    const std::filesystem::path meters = m_temp.Path() / "meters.pdf";
    prompts.PrintToPdf(QString::fromStdString(meters.string()));
    EXPECT_TRUE(panel->PrintCurrentView());
    EXPECT_GT(std::filesystem::file_size(meters), 0u);
    // Neither the cancelled print nor the completed ones may have raised a message box.
    EXPECT_TRUE(prompts.Boxes().empty());
}

// With the data panel on, the readings beneath the graph print while they have the focus, else the graph.
TEST_F(HomeListViewTest, UnderTheGraphTheReadingsPrintWhileTheyHaveTheFocus)
{
    CSensorReadingForAnInstance reading = Reading(1, 0);
    list().ShowReading(&reading);
    // Keyboard focus needs a visible, active window, so the panel is shown and activated before
    // anything is printed.
    panel->show();
    panel->SetDataPanel(true);
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    ASSERT_TRUE(list().isVisible());
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    CListCtrlEx& control = list().List();
    // The texts of the visible cells in the first row identify the list in the printed page: a
    // line with them in this order means that the readings were printed.
    QStringList cells;
    for (int column = 0; column < control.GetColumnCount(); ++column) {
        if (control.IsColumnVisible(column)) {
            cells << control.GetItemText(0, column).trimmed();
        }
    }
    const QString pdf = QString::fromStdString((m_temp.Path() / "home.pdf").string());
    prompts.PrintToPdf(pdf);

    control.setFocus();
    EXPECT_TRUE(panel->PrintCurrentView());
    EXPECT_TRUE(HasLineWithCellsInOrder(PdfLayoutText(pdf), cells))
        << cells.join(QLatin1Char(' ')).toStdString() << "\n"
        << PdfLayoutText(pdf).toStdString();
    control.clearFocus();
    ASSERT_FALSE(control.hasFocus());
    // This prints to the same file again, so the row must be gone from it: without the focus, the
    // graph takes the place of the readings.
    EXPECT_TRUE(panel->PrintCurrentView());
    EXPECT_FALSE(HasLineWithCellsInOrder(PdfLayoutText(pdf), cells)) << PdfLayoutText(pdf).toStdString();
    EXPECT_TRUE(prompts.Boxes().empty());
}

} // namespace
