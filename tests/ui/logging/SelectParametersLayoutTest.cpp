// The parameters page of the log set-up wizard shows its names whole: the tree of available parameters
// and each column of the logged parameters are as wide as their widest text.

#include "WizardPageFixture.h"

#include "controls/CCheckedTreeCtrl.h"
#include "controls/CComboBoxExt.h"
#include "controls/CListCtrlEx.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"

#include <QCoreApplication>
#include <QHeaderView>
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
