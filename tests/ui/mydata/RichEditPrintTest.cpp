// The text view's print: every line of a report reaches the paper whole and once, whatever its width
// and length, on pages filled to the foot of their text area.
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include "support/TempDir.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

struct ReportWidth
{
    const char* name;
    int columns; // of 16 characters each
};

class RichEditPrintTest : public testing::TestWithParam<ReportWidth>
{
};

TEST_P(RichEditPrintTest, EveryLineReachesThePaperWhole)
{
    QTextEdit edit;
    edit.setLineWrapMode(QTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    edit.document()->setDefaultFont(font);
    QStringList lines;
    QString header;
    QString row;
    for (int column = 0; column < GetParam().columns; ++column) {
        header += QStringLiteral("%1").arg(QStringLiteral("Pressure(PSI)%1").arg(column, 2, 10, QLatin1Char('0')), 16);
        row += QStringLiteral("%1").arg(QStringLiteral("%1.125").arg(column + 10), 16);
    }
    for (int i = 0; i < 3; ++i) {
        lines << header << row;
    }
    edit.setPlainText(lines.join(QLatin1Char('\n')));

    RecordingPromptSink prompts;
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "report.pdf").string());
    prompts.PrintToPdf(pdf);
    ASSERT_TRUE(PrintRichEditText(true, edit, nullptr));

    const QString printed = PdfLayoutText(pdf);
    const QString last = QStringLiteral("Pressure(PSI)%1").arg(GetParam().columns - 1, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(printed.count(last), 3) << printed.toStdString();
    EXPECT_EQ(printed.count(QStringLiteral("%1.125").arg(GetParam().columns + 9)), 3) << printed.toStdString();
    // Each report line is one printed line: the first and the last column share it.
    for (const QString& line : printed.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("Pressure(PSI)00"))) {
            EXPECT_TRUE(line.contains(last)) << line.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, RichEditPrintTest,
                         testing::Values(ReportWidth{"Narrow", 3}, ReportWidth{"LandscapeWide", 6},
                                         ReportWidth{"WiderThanLandscape", 14}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace richeditprinttest {

// The printed pages of a report of these lines, as pdftotext lays them out, each without its blank lines.
std::vector<QStringList> PrintedPages(const QStringList& lines)
{
    QTextEdit edit;
    edit.setLineWrapMode(QTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    edit.document()->setDefaultFont(font);
    edit.setPlainText(lines.join(QLatin1Char('\n')));
    RecordingPromptSink prompts;
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "report.pdf").string());
    prompts.PrintToPdf(pdf);
    EXPECT_TRUE(PrintRichEditText(true, edit, nullptr));
    std::vector<QStringList> pages;
    for (const QString& page : PdfLayoutText(pdf).split(QLatin1Char('\f'))) {
        QStringList shown;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) {
                shown << line.trimmed();
            }
        }
        if (!shown.isEmpty()) {
            pages.push_back(shown);
        }
    }
    return pages;
}

} // namespace richeditprinttest

namespace {

// The notes section of a text export falls with each of its heading lines in turn at the foot of page 1.
TEST(RichEditPrintHeadingTest, EveryPageEndsWithARowAndEachHeadingStaysWithItsFirstRow)
{
    const QString property = QStringLiteral("            Serial Number: 654321");
    const QStringList heading = {QString(60, QLatin1Char('_')), QStringLiteral("Log Notes:"),
                                 QStringLiteral("Date and Time (UTC)          Note"),
                                 QString(28, QLatin1Char('-')) + QStringLiteral("     ") + QString(27, QLatin1Char('-'))};
    const QString firstRow = QStringLiteral("2026-01-01 09:59:30          Device Reset");
    QStringList filler(200, property);
    const qsizetype perPage = richeditprinttest::PrintedPages(filler).front().size();
    ASSERT_GT(perPage, 10);

    for (qsizetype atFoot = 0; atFoot <= heading.size(); ++atFoot) {
        QStringList report = {QStringLiteral("Device Properties:")};
        report << QStringList(perPage - 2 - atFoot, property) << QString() << heading << firstRow;
        for (int row = 0; row < 3; ++row) {
            report << QStringLiteral("2026-01-01 10:0%1:30          Manual Stop Command").arg(row);
        }
        const std::vector<QStringList> pages = richeditprinttest::PrintedPages(report);
        ASSERT_EQ(pages.size(), 2u) << atFoot;
        for (const QStringList& page : pages) {
            for (const QString& line : heading) {
                EXPECT_NE(page.back().toStdString(), line.trimmed().toStdString()) << atFoot << "\n"
                                                                                  << page.join('\n').toStdString();
            }
        }
        const QStringList& second = pages.back().contains(heading[1]) ? pages.back() : pages.front();
        ASSERT_TRUE(second.contains(firstRow)) << atFoot;
        EXPECT_EQ(second.indexOf(firstRow), second.indexOf(heading[1]) + 3) << atFoot;
    }
}

} // namespace

namespace {

struct LongReport
{
    const char* name;
    const char* face;
    double points;
    int rows;
};

// Faces and sizes whose line pitch brought a page's foot near the top of the next page's first row
// within a few pages: the row was printed there as well, clipped out of sight.
constexpr LongReport kLongReports[] = {
    {"DejaVu10_25", "DejaVu Sans Mono", 10.25, 200},
    {"Liberation11_5", "Liberation Mono", 11.5, 330},
    {"NotoCjk10", "Noto Sans Mono CJK JP", 10, 200},
};

class RichEditLongPrintTest : public testing::TestWithParam<LongReport>
{
protected:
    // Prints rows numbered from 1 ("Row 1 ...") in the face into the PDF.
    static void PrintRows(const QString& pdf)
    {
        QTextEdit edit;
        edit.setLineWrapMode(QTextEdit::NoWrap);
        QFont font(QString::fromLatin1(GetParam().face));
        font.setPointSizeF(GetParam().points);
        edit.document()->setDefaultFont(font);
        QStringList lines;
        for (int row = 1; row <= GetParam().rows; ++row) {
            lines << QStringLiteral("Row %1     2026-04-01 08:%2:00     8.51     14.250")
                         .arg(row)
                         .arg(row % 60, 2, 10, QLatin1Char('0'));
        }
        edit.setPlainText(lines.join(QLatin1Char('\n')));
        RecordingPromptSink prompts;
        prompts.PrintToPdf(pdf);
        ASSERT_TRUE(PrintRichEditText(true, edit, nullptr));
    }
};

TEST_P(RichEditLongPrintTest, EveryRowOnceInOrderOnPagesFilledToTheFootOfTheTextArea)
{
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "report.pdf").string());
    PrintRows(pdf);

    // The text holds each row once, in order: nothing hidden under another page's text.
    const QRegularExpression rowNumber(QStringLiteral(R"(^\s*Row (\d+)\s)"));
    std::vector<int> printed;
    for (const QString& line : PdfLayoutText(pdf).split(QRegularExpression(QStringLiteral("[\n\f]")))) {
        if (const auto match = rowNumber.match(line); match.hasMatch()) {
            printed.push_back(match.captured(1).toInt());
        }
    }
    ASSERT_EQ(printed.size(), static_cast<size_t>(GetParam().rows));
    for (size_t index = 0; index < printed.size(); ++index) {
        ASSERT_EQ(printed[index], static_cast<int>(index) + 1) << "line " << index;
    }

    // The text area is the page in whole inches, half an inch in from every side: each page but the last
    // ends with the last row that fits above its foot.
    PdfPage paper;
    PdfWords(pdf, &paper);
    const double foot = std::floor(paper.height / 72) * 72 - 36;
    const std::vector<std::vector<PdfWord>> pages = PdfPageWords(pdf);
    ASSERT_GE(pages.size(), 3u);
    for (size_t page = 0; page < pages.size(); ++page) {
        std::map<long, double> lineBottoms; // by the line's top, in tenths of a point
        for (const PdfWord& word : pages[page]) {
            double& bottom = lineBottoms[std::lround(word.yMin * 10)];
            bottom = std::max(bottom, word.yMax);
        }
        ASSERT_GE(lineBottoms.size(), 2u) << "page " << page + 1;
        const double top = lineBottoms.begin()->first / 10.0;
        EXPECT_NEAR(top, 36, 3) << "page " << page + 1;
        const double pitch = (std::next(lineBottoms.begin())->first - lineBottoms.begin()->first) / 10.0;
        const double lastTop = lineBottoms.rbegin()->first / 10.0;
        EXPECT_LE(lastTop + pitch, foot + 1) << "page " << page + 1 << " ends below its text area";
        if (page + 1 < pages.size()) {
            EXPECT_GT(lastTop + 2 * pitch, foot + 1) << "page " << page + 1 << " ends " << foot - lastTop - pitch
                                                       << " points above the foot of its text area";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, RichEditLongPrintTest, testing::ValuesIn(kLongReports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
