// The text view's print: every line of a report reaches the paper whole, whatever its width.
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include "support/TempDir.h"
#include "support/qt/PdfText.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QTextEdit>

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
