// The parameters page of the log set-up wizard shows its names whole: the tree of available parameters
// and each column of the logged parameters are as wide as their widest text, and in every language the
// list shows each column with its heading in sight.

#include "WizardPageFixture.h"

#include "controls/CCheckedTreeCtrl.h"
#include "controls/CComboBoxExt.h"
#include "controls/CListCtrlEx.h"
#include "support/ScopedLanguage.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidgetItem>

TEST_F(WizardPageTest, TheParametersPageShowsEveryNameWhole)
{
    ConnectTo(1);
    // The sensor's level logged as a depth to water, the longest of its names.
    config.RemoveAllParameters();
    config.AddParameter({.sensorConnection = 1, .parameterNumber = 3, .parameterId = 4, .unitsId = 38});
    auto page = MakePage<CDlgWizardLogSetupSelectParameters>();
    ASSERT_TRUE(page->UpdatePage(0));
    ASSERT_GT(page->Tree().topLevelItemCount(), 0);
    QTreeWidgetItem* sensor = page->Tree().topLevelItem(0);
    sensor->setExpanded(true);
    if (page->Rows().size() < static_cast<size_t>(sensor->childCount())) {
        page->Tree().OnItemCheckToggled(sensor);
    }
    ASSERT_EQ(page->Rows().size(), static_cast<size_t>(sensor->childCount()));
    page->show();
    // The views lay their items out and size their columns.
    QCoreApplication::processEvents();

    // The width each column's texts ask, as the view measures them.
    const auto needed = [](const QAbstractItemView& view, int column) { return view.sizeHintForColumn(column); };
    CCheckedTreeCtrl& tree = page->Tree();
    EXPECT_GE(tree.header()->sectionSize(0), needed(tree, 0));
    // The tree is wide enough to show them without scrolling sideways.
    EXPECT_LE(tree.header()->sectionSize(0), tree.viewport()->width());
    CListCtrlEx& list = page->List();
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        EXPECT_GE(list.header()->sectionSize(column), needed(list, column)) << column;
    }
}

TEST_F(WizardPageTest, TheUnitListShowsTheUnitOfTheSelectedRow)
{
    ConnectTo(1);
    config.RemoveAllParameters();
    auto page = MakePage<CDlgWizardLogSetupSelectParameters>();
    ASSERT_TRUE(page->UpdatePage(0));
    ASSERT_GT(page->Tree().topLevelItemCount(), 0);
    QTreeWidgetItem* sensor = page->Tree().topLevelItem(0);
    page->Tree().OnItemCheckToggled(sensor);
    ASSERT_EQ(page->Rows().size(), static_cast<size_t>(sensor->childCount()));
    auto* units = FindControl<CComboBoxExt>(page.get(), CDlgWizardLogSetupSelectParameters::kUnitCombo);
    ASSERT_NE(units, nullptr);
    CListCtrlEx& list = page->List();
    for (int row = 0; row < list.GetItemCount(); ++row) {
        list.SelectItem(row);
        QCoreApplication::processEvents();
        const uint16_t unit = page->Rows()[static_cast<size_t>(row)].unitsId;
        ASSERT_GE(units->currentIndex(), 0) << row;
        EXPECT_EQ(units->GetSelectedItemData(), unit) << row << " " << list.GetItemText(row, 2).toStdString();
        EXPECT_NE(units->currentText(), QString()) << row;
    }
}

TEST_F(WizardPageTest, EveryColumnOfTheLoggedParametersShowsItsHeadingAndTextsInEveryLanguage)
{
    ConnectTo(1);
    // English, Japanese, French, Portuguese, Spanish, German, Chinese (simplified), Italian, Danish,
    // Chinese (traditional), Russian.
    for (const int language : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) {
        SCOPED_TRACE(language);
        const ScopedLanguage shown({language, u'.', ""});
        config.RemoveAllParameters();
        config.AddParameter({.sensorConnection = 1, .parameterNumber = 3, .parameterId = 4, .unitsId = 38});
        auto page = MakePage<CDlgWizardLogSetupSelectParameters>();
        ASSERT_TRUE(page->UpdatePage(0));
        ASSERT_GT(page->Tree().topLevelItemCount(), 0);
        page->Tree().OnItemCheckToggled(page->Tree().topLevelItem(0));
        ASSERT_GT(page->Rows().size(), 1u);
        page->show();
        QCoreApplication::processEvents();

        CListCtrlEx& list = page->List();
        const QHeaderView& header = *list.header();
        const int margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        for (int column = 0; column < list.GetColumnCount(); ++column) {
            QString heading;
            ASSERT_TRUE(list.GetColumnTitle(column, heading));
            SCOPED_TRACE(heading.toStdString());
            EXPECT_GE(header.sectionSize(column), header.fontMetrics().horizontalAdvance(heading) + margin);
            EXPECT_GE(header.sectionSize(column), list.ContentWidth(column));
            // In sight, without scrolling sideways.
            EXPECT_LE(header.sectionViewportPosition(column) + header.sectionSize(column),
                      list.viewport()->width());
        }
    }
}
