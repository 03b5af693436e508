// The text view of a log in the languages whose characters take two columns: the face gives every
// character one or two cells exactly, and the rows of the data table keep their columns.
#include "AppTestSupport.h"

#include "app/LanguageSelection.h"
#include "controls/CRichEditCtrlEx.h"
#include "foundation/TextColumns.h"
#include "logfile/ExportLayout.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "support/TestDataFolder.h"
#include "ui/mydata/CDlgPanelMyDataViewTabular.h"

#include <QFontMetricsF>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>

namespace {

struct WideLanguage
{
    const char* name;
    uint32_t localeId;
};

class TextViewColumnsTest : public AppFixture, public testing::WithParamInterface<WideLanguage>
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        SetLocaleId(GetParam().localeId);
        ApplyLanguage(LanguageIndexForLocaleId(GetParam().localeId));
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(m_vesk.Initialize(), 0u);
    }
    void TearDown() override
    {
        m_vesk.Uninitialize();
        ReleaseSecondaryServices();
        ApplyLanguage(0);
    }

    CMVesk m_vesk;
};

TEST_P(TextViewColumnsTest, TheDataTableKeepsItsColumnsInTheLanguagesFace)
{
    CDlgPanelMyDataViewTabular view(m_vesk);
    ASSERT_EQ(
        view.SetLogPath(QString::fromStdString((TestDataFolder() / "logfile" / "reference.vml").string())),
        0u);
    ASSERT_EQ(view.RefreshText(1), 0u);
    const QStringList lines = view.RichEdit().toPlainText().split(QLatin1Char('\n'));

    const QFontMetricsF metrics(view.RichEdit().document()->defaultFont());
    const double cell = metrics.horizontalAdvance(QLatin1Char('0'));
    bool wide = false;
    for (const QString& line : lines) {
        for (const QChar c : line) {
            if (c.isSurrogate()) {
                continue;
            }
            const unsigned columns = TextColumnsOf(c.unicode());
            wide = wide || columns == 2;
            EXPECT_NEAR(metrics.horizontalAdvance(c), columns * cell, 0.01)
                << QString(c).toStdString() << " in " << line.toStdString();
        }
    }
    EXPECT_TRUE(wide) << "the report holds no text of the language";

    // The heading row of the data table and the first row under it: of the rows that start with the time
    // heading (the notes have one too) the one with the most columns.
    const QString timeHeading =
        QString::fromStdU16String(std::u16string(BuildTimeColumnHeading(false).View()));
    int heading = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(timeHeading) && (heading < 0 || lines[i].size() > lines[heading].size())) {
            heading = i;
        }
    }
    ASSERT_GE(heading, 0) << timeHeading.toStdString();
    ASSERT_LT(heading + 1, lines.size());
    const double rowWidth = metrics.horizontalAdvance(lines[heading + 1]);
    EXPECT_GT(TextColumns(lines[heading].toStdU16String()), lines[heading].size())
        << lines[heading].toStdString();
    EXPECT_NEAR(metrics.horizontalAdvance(lines[heading]), rowWidth, 0.5)
        << lines[heading].toStdString() << "\n"
        << lines[heading + 1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextViewColumnsTest,
                         testing::Values(WideLanguage{"Japanese", 1041},
                                         WideLanguage{"ChineseSimplified", 2052},
                                         WideLanguage{"ChineseTraditional", 1028}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
