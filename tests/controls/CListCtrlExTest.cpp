/*
 * Tests a list control's columns, rows and selection, its use of an external model, and its
 * printing. The fixture shows a list with three columns and no rows; tests that need rows add
 * them. Printing is checked in two stages: the pagination arithmetic alone with fixed layouts,
 * then real PDF output, whose page count must agree with that arithmetic and whose words must lie
 * inside the grid lines found in a rendered picture of the page. A prompt sink stands in for the
 * print dialog and sends the output to a file in a temporary folder.
 */
#include "controls/CListCtrlEx.h"
#include "controls/ListPrintPagination.h"
#include "support/TempDir.h"
#include "support/qt/PdfPageImage.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <vector>

namespace {

// Answers any row on demand, as the lists of a million readings do.
class MillionRowModel : public QAbstractTableModel
{
public:
    // Zero rows under a valid parent keeps the table flat; otherwise a view that can show trees
    // would look for a million rows below each cell.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1000000; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The text encodes its own position, so a wrong row or column shows at once: row 999999,
        // column 2 gives 999999 * 10 + 2 = 9999992.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() * 10 + index.column()))
                                       : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Column %1").arg(section)) : QVariant();
    }
};

class CListCtrlExTest : public testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(500, 300);
        ASSERT_EQ(list.AddColumn("Time", 120), 0);
        // A width of -1 asks for a width worked out from the title; the other two columns have
        // fixed widths that later tests expect back.
        ASSERT_EQ(list.AddColumn("Depth", -1), 1);
        ASSERT_EQ(list.AddColumn("Temperature", 90), 2);
        list.show();
        // The simulated mouse events and section positions need a window that is really laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    // Column 0 has to come first for each row, as that call creates the row the other two then
    // fill. A failed assertion here leaves just this helper, not the calling test.
    void AddRows(int rows)
    {
        for (int row = 0; row < rows; ++row) {
            ASSERT_TRUE(list.InsertOrSetItem(row, 0, QStringLiteral("10:%1").arg(row)));
            ASSERT_TRUE(list.InsertOrSetItem(row, 1, QString::number(row * 0.5)));
            ASSERT_TRUE(list.InsertOrSetItem(row, 2, "12.5"));
        }
    }

    int Width(int column) const { return list.header()->sectionSize(column); }

    CListCtrlEx list;
};

TEST_F(CListCtrlExTest, AnAutomaticWidthIsTheTitlesWidthPlusFifteen)
{
    const int expected = list.fontMetrics().horizontalAdvance("Depth") + 15;
    EXPECT_EQ(Width(1), expected);
    EXPECT_EQ(list.GetSavedColumnWidth(1), expected);
    QString title;
    EXPECT_TRUE(list.GetColumnTitle(1, title));
    EXPECT_EQ(title, "Depth");
    // Columns are 0 to 2, so 3 is one past the last.
    EXPECT_FALSE(list.GetColumnTitle(3, title));
}

TEST_F(CListCtrlExTest, AHiddenColumnStaysAtZeroAfterADividerDragAndADoubleClick)
{
    ASSERT_TRUE(list.ShowColumn(2, false));
    EXPECT_EQ(Width(2), 0);

    QHeaderView* header = list.header();
    // A hidden section has no width, so its left edge is also the right edge of the column before
    // it: the spot a user would grab to pull it open.
    const int divider = header->sectionViewportPosition(2);
    const int middle = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(divider, middle));
    QTest::mouseMove(header->viewport(), QPoint(divider + 60, middle));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(divider + 60, middle));
    EXPECT_EQ(Width(2), 0);
    header->resizeSection(2, 80); // what any drag of its divider asks for
    EXPECT_EQ(Width(2), 0);

    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(divider, middle));
    // Emitting the signal directly runs the handler even if the simulated double click is not
    // taken as one on the divider.
    emit header->sectionHandleDoubleClicked(2);
    EXPECT_EQ(Width(2), 0);

    ASSERT_TRUE(list.ShowColumn(2, true));
    // The width from before hiding returns, not the 80 asked for while the column was hidden.
    EXPECT_EQ(Width(2), 90);
}

TEST_F(CListCtrlExTest, ADividerDoubleClickOnAShownColumnRestoresItsSavedWidth)
{
    AddRows(3);
    // Resizing the section leaves the saved width alone, so the double click has 120 to go back
    // to.
    list.header()->resizeSection(0, 300);
    emit list.header()->sectionHandleDoubleClicked(0);
    EXPECT_EQ(Width(0), 120);
}

TEST_F(CListCtrlExTest, BadColumnIndexesAreRefused)
{
    EXPECT_FALSE(list.ShowColumn(3, false));
    EXPECT_FALSE(list.ShowColumn(-1, true));
    EXPECT_FALSE(list.DeleteColumnEx(7));
    EXPECT_FALSE(list.SetColumnWidthEx(-2, 50));
    EXPECT_EQ(list.GetColumnCount(), 3);
}

TEST_F(CListCtrlExTest, DeletingAColumnMovesTheLaterStateDown)
{
    ASSERT_TRUE(list.ShowColumn(2, false));
    // With column 0 gone, the hidden column 2 becomes column 1 and must bring its hidden flag and
    // its saved width of 90 along. State kept by the old index would hide the wrong column.
    ASSERT_TRUE(list.DeleteColumnEx(0));
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_TRUE(list.IsColumnVisible(0));
    EXPECT_FALSE(list.IsColumnVisible(1));
    EXPECT_EQ(list.GetSavedColumnWidth(1), 90);
}

TEST_F(CListCtrlExTest, AutoSizeOnAnEmptyListGivesEachColumnItsTitlePlusTwenty)
{
    list.AutoSizeColumns();
    // Autosizing adds 20 to the title, not the 15 an automatic width gets when the column is
    // added.
    EXPECT_EQ(Width(2), list.fontMetrics().horizontalAdvance("Temperature") + 20);
    // The three trailing spaces must not count towards the width, as the expected text below lacks
    // them.
    ASSERT_TRUE(list.InsertOrSetItem(0, 0, "a much longer time text   "));
    list.AutoSizeColumns();
    EXPECT_EQ(Width(0), list.fontMetrics().horizontalAdvance("a much longer time text") + 20);
}

TEST_F(CListCtrlExTest, ItemsAreSetOnlyWhereTheyExistAndFoundIgnoringCase)
{
    AddRows(2);
    // Row 2 equals the current row count, so this appends a row.
    ASSERT_TRUE(list.InsertOrSetItem(2, 0, "site a"));
    EXPECT_FALSE(list.SetItemEx(3, 1, "x"));
    EXPECT_FALSE(list.SetItemEx(0, -1, "x"));
    EXPECT_FALSE(list.InsertOrSetItem(0, -1, "x"));
    EXPECT_TRUE(list.SetItemEx(2, 1, "4.5"));
    EXPECT_EQ(list.GetItemText(2, 1), "4.5");

    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    // Empty text is refused, while a text that matches no row still returns true and leaves the
    // selection as it was. The return value therefore does not tell whether a row was found.
    EXPECT_FALSE(list.SelectItemByText(""));
    EXPECT_TRUE(list.SelectItemByText("Site A"));
    EXPECT_EQ(list.GetFirstSelectedItem(), 2);
    EXPECT_TRUE(list.SelectItemByText("nowhere"));
    EXPECT_EQ(list.GetFirstSelectedItem(), 2);
}

TEST(CListCtrlExModelTest, AMillionRowModelIsShownAndItsColumnsManaged)
{
    // Declared before the list so that it is destroyed after it; the list does not outlive the
    // model it shows.
    MillionRowModel rows;
    CListCtrlEx list;
    list.SetDataModel(&rows);
    list.resize(400, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.GetItemCount(), 1000000);
    EXPECT_EQ(list.GetItemText(999999, 2), "9999992");
    ASSERT_TRUE(list.SetColumnWidthEx(1, 70));
    ASSERT_TRUE(list.ShowColumn(1, false));
    EXPECT_EQ(list.header()->sectionSize(1), 0);
    ASSERT_TRUE(list.ShowColumn(1, true));
    EXPECT_EQ(list.header()->sectionSize(1), 70);
    list.SelectItem(500000);
    EXPECT_EQ(list.GetFirstSelectedItem(), 500000);
}

// One pagination example: the number of rows, the page measurements, and the rows expected on each
// page in order.
struct PaginationCase
{
    int rows;
    ListPrintLayout layout;
    std::vector<int> rowsPerPage;
};

class ListPrintPaginationTest : public testing::TestWithParam<PaginationCase>
{
};

TEST_P(ListPrintPaginationTest, PutsAsManyRowsOnAPageAsFitAboveItsBottom)
{
    const PaginationCase& c = GetParam();
    EXPECT_EQ(PaginateListRows(c.rows, c.layout), c.rowsPerPage);
}

// The layout numbers act as the top of the rows on the first page, their top on later pages, the
// row height and the page bottom. For the first case, (2900 - 300) / 70 gives 37 whole rows, then
// (2900 - 215) / 70 gives 38; 37 + 4 * 38 = 189 leaves 11 for the last page. An empty list still
// gets one page. In the last case no row of 500 fits in the 300 available, so the first page takes
// none and each later page is forced to take one.
INSTANTIATE_TEST_SUITE_P(Layouts, ListPrintPaginationTest,
                         testing::Values(PaginationCase{200, {300, 215, 70, 2900}, {37, 38, 38, 38, 38, 11}},
                                         PaginationCase{120, {300, 130, 70, 2900}, {37, 39, 39, 5}},
                                         PaginationCase{37, {300, 215, 70, 2900}, {37}},
                                         PaginationCase{38, {300, 215, 70, 2900}, {37, 1}},
                                         PaginationCase{0, {300, 215, 70, 2900}, {0}},
                                         // A row taller than a page still prints, one to a page.
                                         PaginationCase{3, {100, 100, 500, 400}, {0, 1, 1, 1}}));

// Counts page objects by searching the raw bytes, which works as long as the PDF stores them
// uncompressed. Returns -1 for a file that cannot be opened, a value no real page count can equal.
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QString content = QString::fromLatin1(file.readAll());
    // The lookahead leaves out "/Type /Pages", the nodes of the page tree, which would otherwise
    // be counted as pages.
    return static_cast<int>(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

TEST_F(CListCtrlExTest, APrintedListHasThePagesThePaginationGivesForItsPrinter)
{
    AddRows(200);
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "list.pdf").string());
    RecordingPromptSink prompts;
    prompts.PrintToPdf(pdf);
    for (const bool headerEveryPage : {true, false}) {
        ASSERT_TRUE(list.Print("Site A readings", false, true, headerEveryPage));
        // A second printer set up for PDF output at the same resolution gives the expected layout,
        // so the test needs no fixed page count that would change with the fonts.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const auto pages =
            PaginateListRows(200, list.PrintLayoutFor(printer, "Site A readings", false, headerEveryPage));
        // On a single page, repeating the header or not would make no difference.
        ASSERT_GT(pages.size(), 1u);
        EXPECT_EQ(PdfPageCount(pdf), static_cast<int>(pages.size())) << headerEveryPage;
    }
    EXPECT_EQ(prompts.PrintPrompts(), 2);
}

TEST_F(CListCtrlExTest, ATitleAsWideAsTheTableIsMeasuredWithTheColumnWidths)
{
    // The column widths are known before the title is laid out, so a short title over a wide table
    // takes one line, as it does across the full page.
    for (int row = 0; row < 3; ++row) {
        ASSERT_TRUE(list.InsertOrSetItem(row, 0, "2026-05-01 10:00:00 a long time text"));
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const ListPrintLayout tableWide = list.PrintLayoutFor(printer, "Site A readings", false, true);
    const ListPrintLayout pageWide = list.PrintLayoutFor(printer, "Site A readings", true, true);
    // Equal row tops mean that the title took the same height in both layouts. A title wrapped to
    // a narrower width would push the first row of the table-wide layout down.
    EXPECT_EQ(tableWide.firstPageRowTop, pageWide.firstPageRowTop);
}

// Points the printer at a PDF file, as the user may have chosen before pressing Cancel.
class CancellingPromptSink : public RecordingPromptSink
{
public:
    bool ShowPrintDialog(QWidget* owner, QPrinter& printer, const PrintPrompt& prompt = {}) override
    {
        // The base call comes first so that the printer already points at the file when the prompt
        // reports a cancel; a list that printed regardless would leave that file behind.
        RecordingPromptSink::ShowPrintDialog(owner, printer, prompt);
        return false;
    }
};

TEST_F(CListCtrlExTest, ACancelledPrintPromptPrintsNothing)
{
    AddRows(3);
    TempDir folder;
    const std::filesystem::path pdf = folder.Path() / "list.pdf";
    CancellingPromptSink prompts;
    prompts.PrintToPdf(QString::fromStdString(pdf.string()));
    // Cancelling does not count as a failure: Print still returns true.
    EXPECT_TRUE(list.Print("Site A", true, false, true));
    EXPECT_EQ(prompts.PrintPrompts(), 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

} // namespace

namespace clistctrlextest {

// The positions, in points, of the grid lines of a printed page: rows and columns of the picture (at
// dotsPerInch) that are dark across more than half of the drawn table.
struct GridLines
{
    std::vector<double> horizontal;
    std::vector<double> vertical;
};

// Counts the dark pixels of each pixel row and column, then keeps those above half of the highest
// count. Measuring against the longest line rather than the picture's size matters because the
// table fills just part of the picture. A blank picture gives no lines. The picture must have at
// least one pixel, as the maxima are read without a check for empty counts.
GridLines FindGridLines(const QImage& picture, int dotsPerInch)
{
    // Grey with 8 bits puts one byte per pixel in a scan line, so line[x] is the brightness at x.
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> rowCounts(size_t(image.height()), 0);
    std::vector<int> columnCounts(size_t(image.width()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] < 128) {
                ++rowCounts[size_t(y)];
                ++columnCounts[size_t(x)];
            }
        }
    }
    const int widest = *std::max_element(rowCounts.begin(), rowCounts.end());
    const int tallest = *std::max_element(columnCounts.begin(), columnCounts.end());
    GridLines lines;
    const double toPoints = 72.0 / dotsPerInch;
    for (int y = 0; y < image.height(); ++y) {
        // A line several pixels thick is recorded once, at its first pixel row, because the row
        // before must not be dark. At 300 dots per inch, dark rows 40 to 42 give one line at 40 *
        // 72 / 300 = 9.6 points.
        if (rowCounts[size_t(y)] > widest / 2 && (y == 0 || rowCounts[size_t(y - 1)] <= widest / 2)) {
            lines.horizontal.push_back(y * toPoints);
        }
    }
    for (int x = 0; x < image.width(); ++x) {
        if (columnCounts[size_t(x)] > tallest / 2 && (x == 0 || columnCounts[size_t(x - 1)] <= tallest / 2)) {
            lines.vertical.push_back(x * toPoints);
        }
    }
    return lines;
}

} // namespace clistctrlextest

namespace {

// Headings and cells in a Latin face with letters below the line and Japanese from a fallback face: each
// word's box stands inside its cell, a point or more clear of every grid line.
TEST_F(CListCtrlExTest, EveryHeadingAndCellStandsWholeInsideItsGridLines)
{
    list.SetPrintFontNames("Arial", QString(), QString());
    // These become columns 3 and 4, after the three of the fixture. Columns 1 and 2 stay empty in
    // every row.
    list.AddColumn(QString::fromUtf8("Tiefe (ft) gjpqy"), 100);
    list.AddColumn(QString::fromUtf8("水位 (m)"), 100);
    for (int row = 0; row < 4; ++row) {
        ASSERT_TRUE(list.InsertOrSetItem(row, 0, QStringLiteral("2026/03/0%1").arg(row + 1)));
        ASSERT_TRUE(list.InsertOrSetItem(row, 3, QStringLiteral("gjpqy")));
        ASSERT_TRUE(list.InsertOrSetItem(row, 4, QString::fromUtf8("水位 %1").arg(row)));
    }
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "list.pdf").string());
    RecordingPromptSink prompts;
    prompts.PrintToPdf(pdf);
    ASSERT_TRUE(list.Print("Well 7", true, false, true));

    constexpr int kDotsPerInch = 300;
    // The table stands in the top left of the page, within 8 by 3 inches.
    const QImage page = PdfPageImage(pdf, 1, kDotsPerInch, QSize(8 * kDotsPerInch, 3 * kDotsPerInch));
    // Has to stop the test here, since FindGridLines cannot work on an empty picture.
    ASSERT_FALSE(page.isNull());
    const clistctrlextest::GridLines grid = clistctrlextest::FindGridLines(page, kDotsPerInch);
    ASSERT_EQ(grid.horizontal.size(), 6u); // above and below the header, below each row
    // Five columns have six vertical edges.
    ASSERT_EQ(grid.vertical.size(), 6u);
    constexpr double kClearance = 1.0;
    int inside = 0;
    for (const PdfWord& word : PdfWords(pdf)) {
        const double middle = (word.yMin + word.yMax) / 2;
        if (middle < grid.horizontal.front() || middle > grid.horizontal.back()) {
            continue; // the title and the page number
        }
        ++inside;
        // Finds the first line below the word's middle; the one before it is the cell's upper
        // edge. With lines at 20, 40 and 60 and a middle of 50, the cell runs from 40 to 60.
        const auto below = std::upper_bound(grid.horizontal.begin(), grid.horizontal.end(), middle);
        EXPECT_GE(word.yMin, *(below - 1) + kClearance) << word.text.toStdString();
        EXPECT_LE(word.yMax, *below - kClearance) << word.text.toStdString();
        const double centre = (word.xMin + word.xMax) / 2;
        const auto right = std::upper_bound(grid.vertical.begin(), grid.vertical.end(), centre);
        // No word was skipped for its horizontal place, so both ends are checked before the
        // iterator and its predecessor are read.
        ASSERT_NE(right, grid.vertical.begin());
        ASSERT_NE(right, grid.vertical.end());
        EXPECT_GE(word.xMin, *(right - 1) + kClearance) << word.text.toStdString();
        EXPECT_LE(word.xMax, *right - kClearance) << word.text.toStdString();
    }
    // Guards against a loop that checked nothing: at least one word for each of five headings, and
    // four for each of four rows, as the last column's text splits in two at its space.
    EXPECT_GE(inside, 5 + 4 * 4);
}

} // namespace
