#pragma once
// The wizard's second page: the instrument's sensors and their parameters as a tree with check boxes.
// Every checked parameter is a row of the logged parameters (the log's channels, in row order) with the
// unit the user picks; Up and Down order the rows. Leaving the page writes the rows as the
// configuration's selected parameters.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <array>
#include <cstdint>
#include <vector>

class CCheckedTreeCtrl;
class CComboBoxExt;
class CListCtrlEx;
class QPushButton;
class QTreeWidgetItem;

struct AvailableParameterTreeNodeData_s
{
    uint16_t nodeKind = 0; // 1 sensor, 2 parameter
    uint16_t sensorConnection = 0;
    uint16_t parameterNumber = 0;
    uint16_t unitsId = 0;
    uint16_t parameterId = 0;
};

class CDlgWizardLogSetupSelectParameters : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 221;
    static constexpr int kBackgroundBitmap = 243;
    static constexpr int kTree = 2021;
    static constexpr int kList = 1470;
    static constexpr int kUnitCombo = 1298;
    static constexpr int kUpButton = 1216;
    static constexpr int kDownButton = 1146;

    explicit CDlgWizardLogSetupSelectParameters(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

    // Brings the rows in line with the check boxes: unchecked rows go, checked parameters without a row
    // are appended in tree order.
    void SyncRowsWithChecks();
    void OnUp();
    void OnDown();
    void OnUnitChanged();

    const std::vector<AvailableParameterTreeNodeData_s>& Rows() const { return m_rows; }
    CCheckedTreeCtrl& Tree() const { return *m_tree; }
    CListCtrlEx& List() const { return *m_list; }
    QTreeWidgetItem* FindSensorItem(uint16_t sensorConnection) const;
    QTreeWidgetItem* FindParameterItem(uint16_t sensorConnection, uint16_t parameterNumber) const;

private:
    void BuildTree();
    // Each column of the list as wide as the widest text it can show, and the list as wide as its columns;
    // the tree as wide as the widest of those names.
    void FitListToTexts();
    // The tree at least as wide as a column of that width, up to two fifths of the page; never narrower.
    void AskTreeWidth(int columnWidth);
    // Widens a column for a text of the row wider than it (one the instrument's lists did not name).
    void WidenColumnsFor(int row);
    // The columns at their widths; the list asks for room for them all.
    void ApplyColumnWidths();
    // The last row of that sensor and parameter number; -1 when none.
    int RowOf(uint16_t sensorConnection, uint16_t parameterNumber) const;
    void AppendRow(const AvailableParameterTreeNodeData_s& node);
    void WriteRow(int row);
    void SelectRow(int row);
    int SelectedRow() const;
    void ShowUnitsOfSelectedRow();
    void UpdateButtons();
    void SwapRows(int a, int b);
    void ApplyLevelParameterId();

    CCheckedTreeCtrl* m_tree = nullptr;
    CListCtrlEx* m_list = nullptr;
    CComboBoxExt* m_units = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    std::vector<AvailableParameterTreeNodeData_s> m_rows;
    std::array<int, 3> m_columnWidths{};
    bool m_syncing = false;
};
