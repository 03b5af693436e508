/*
 * Lets the user choose the parameters to log, their order and their units. Checking parameters in
 * the sensor tree adds rows to the list, and the arrows and the unit box then change those rows.
 * m_rows holds the data behind the list, index for index, so each insertion, removal and swap has
 * to reach both. Tree nodes, rows and record entries are matched by sensor connection and
 * parameter number. UpdatePage brings the record onto the page in mode 0; in other modes it
 * rebuilds the record's parameters from m_rows, so edits reach the record only then.
 */
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"

#include "controls/BitmapResources.h"
#include "controls/CCheckedTreeCtrl.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kNoParameterText = 242;
// A tree item carries its whole node in column 0, one field to a role. SetNode and NodeOf must use
// the same roles, as the searches below recognise an item by these values alone.
constexpr int kKindRole = Qt::UserRole;
constexpr int kConnectionRole = Qt::UserRole + 1;
constexpr int kNumberRole = Qt::UserRole + 2;
constexpr int kUnitsRole = Qt::UserRole + 3;
constexpr int kParameterRole = Qt::UserRole + 4;

void SetNode(QTreeWidgetItem* item, const AvailableParameterTreeNodeData_s& node)
{
    item->setData(0, kKindRole, node.nodeKind);
    item->setData(0, kConnectionRole, node.sensorConnection);
    item->setData(0, kNumberRole, node.parameterNumber);
    item->setData(0, kUnitsRole, node.unitsId);
    item->setData(0, kParameterRole, node.parameterId);
}

AvailableParameterTreeNodeData_s NodeOf(const QTreeWidgetItem* item)
{
    AvailableParameterTreeNodeData_s node;
    node.nodeKind = static_cast<uint16_t>(item->data(0, kKindRole).toUInt());
    node.sensorConnection = static_cast<uint16_t>(item->data(0, kConnectionRole).toUInt());
    node.parameterNumber = static_cast<uint16_t>(item->data(0, kNumberRole).toUInt());
    node.unitsId = static_cast<uint16_t>(item->data(0, kUnitsRole).toUInt());
    node.parameterId = static_cast<uint16_t>(item->data(0, kParameterRole).toUInt());
    return node;
}

constexpr uint16_t kLevelParameterIds[] = {3, 4, 5};

// A level parameter under any of the names a measurement mode gives it.
bool IsLevelOutputParameter(uint16_t parameterId)
{
    return std::find(std::begin(kLevelParameterIds), std::end(kLevelParameterIds), parameterId) !=
           std::end(kLevelParameterIds);
}

} // namespace

CDlgWizardLogSetupSelectParameters::CDlgWizardLogSetupSelectParameters(ILogSetupWizardHost& host,
                                                                       QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* grid = new QGridLayout(this);
    auto label = [&](int id, uint32_t textId, bool bold) {
        auto* l = new CLabel(this);
        SetControlId(l, id);
        l->setText(MessageText(textId));
        l->SetTransparent(true).SetFontBold(bold);
        return l;
    };
    grid->addWidget(label(1786, 1179, true), 0, 0, 1, 3);
    grid->addWidget(label(1626, 1180, false), 1, 0);
    grid->addWidget(label(1849, 1181, false), 1, 1);
    m_tree = new CCheckedTreeCtrl(this);
    SetControlId(m_tree, kTree);
    m_tree->setHeaderHidden(true);
    // Names are shown whole: the column is as wide as its widest name, scrolled when the tree is narrower.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The tree asks for the width of that column, so that the names show without scrolling sideways.
    connect(m_tree->header(), &QHeaderView::sectionResized, this,
            [this](int, int, int width) { AskTreeWidth(width); });
    grid->addWidget(m_tree, 2, 0, 3, 1);

    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kList);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsClickable(false);
    m_list->AddColumn(MessageText(10087), 110);
    m_list->AddColumn(MessageText(10089), 130);
    m_list->AddColumn(MessageText(10093), 120);
    // The unit column takes what the list has left.
    m_list->header()->setStretchLastSection(true);
    grid->addWidget(m_list, 2, 1);

    auto* buttons = new QVBoxLayout;
    m_up = new QPushButton(this);
    SetControlId(m_up, kUpButton);
    m_up->setIcon(QIcon(LoadBitmapResource(2029)));
    m_down = new QPushButton(this);
    SetControlId(m_down, kDownButton);
    m_down->setIcon(QIcon(LoadBitmapResource(2026)));
    for (QPushButton* b : {m_up, m_down}) {
        // In a dialog, an auto-default button with the focus is pressed by Enter; the arrows would
        // then move a row unasked.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 2);
    grid->addWidget(label(1933, 1182, false), 3, 1);
    m_units = new CComboBoxExt(this);
    SetControlId(m_units, kUnitCombo);
    grid->addWidget(m_units, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 2);

    // SyncRowsWithChecks is the only caller of AppendRow, so rows appear through this signal
    // alone, also for the checks that UpdatePage sets from the record.
    connect(m_tree, &CCheckedTreeCtrl::checkChanged, this,
            &CDlgWizardLogSetupSelectParameters::SyncRowsWithChecks);
    connect(m_up, &QPushButton::clicked, this, &CDlgWizardLogSetupSelectParameters::OnUp);
    connect(m_down, &QPushButton::clicked, this, &CDlgWizardLogSetupSelectParameters::OnDown);
    // Sent only when the user chooses, so ShowUnitsOfSelectedRow can refill the box without
    // changing the row's unit.
    connect(m_units, &QComboBox::activated, this, &CDlgWizardLogSetupSelectParameters::OnUnitChanged);
    // While SyncRowsWithChecks runs, m_rows and the list can differ by a row, and a selection
    // change in between would look up the wrong one. The flag mutes this handler; that method
    // refreshes the units and buttons itself.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_syncing) {
            ShowUnitsOfSelectedRow();
            UpdateButtons();
        }
    });

    BuildTree();
    FitListToTexts();
    UpdateButtons();
}

// Fills the tree with one top node for each sensor and, below it, the parameters reported for the
// same port, all unchecked. A sensor without parameters still gets its node. The items belong to
// the tree, and clear() deletes the earlier ones, so no item pointer may be kept across this call.
void CDlgWizardLogSetupSelectParameters::BuildTree()
{
    CMVesk& vesk = Host().Vesk();
    std::vector<CSensor_s> sensors;
    vesk.CopySensorList(sensors);
    std::vector<CSensorPortParameter_s> parameters;
    vesk.RefreshSensorParameters(parameters, false);
    m_tree->clear();
    const QIcon sensorIcon(LoadBitmapResource(424));
    const QIcon parameterIcon(LoadBitmapResource(423));
    for (const CSensor_s& sensor : sensors) {
        auto* sensorItem = new QTreeWidgetItem(m_tree, QStringList(ToQString(sensor.sensorTypeText)));
        sensorItem->setIcon(0, sensorIcon);
        SetNode(sensorItem, {.nodeKind = 1, .sensorConnection = sensor.sensorPort});
        for (const CSensorPortParameter_s& p : parameters) {
            if (p.sensorPort != sensor.sensorPort) {
                continue;
            }
            auto* item = new QTreeWidgetItem(sensorItem, QStringList(ToQString(p.parameterName)));
            item->setIcon(0, parameterIcon);
            SetNode(item, {.nodeKind = 2,
                           .sensorConnection = p.sensorPort,
                           .parameterNumber = p.parameterNumber,
                           .unitsId = p.unitId,
                           .parameterId = p.parameterId});
            m_tree->SetCheck(item, false);
        }
        m_tree->SetCheck(sensorItem, false);
        sensorItem->setExpanded(true);
    }
}

void CDlgWizardLogSetupSelectParameters::FitListToTexts()
{
    // What each column can show: its heading; the names of every sensor, parameter and unit of the
    // catalogue, whatever the instrument: the wizard then has one size for every model, which fits the
    // names of any of them.
    std::array<QStringList, 3> texts;
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        QString heading;
        m_list->GetColumnTitle(column, heading);
        texts[column] << heading;
    }
    for (const uint16_t sensorType : CatalogueSensorTypeIds()) {
        texts[0] << ToQString(SensorTypeIdToText(0, sensorType));
    }
    for (const uint16_t parameter : CatalogueParameterIds()) {
        texts[1] << ToQString(ParameterIdToText(parameter));
    }
    for (const uint16_t unit : CatalogueUnitIds()) {
        texts[2] << ToQString(UnitIdToText(unit));
    }
    const QFontMetrics cells(m_list->font());
    const QFontMetrics headings(m_list->header()->font());
    const int headingMargin =
        2 * m_list->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_list->header());
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
        // The heading is measured in the header's font with a margin on both sides, the names in
        // the list's font with the cell padding. The widest of them sets the column.
        int widest = headings.horizontalAdvance(texts[column].front()) + headingMargin;
        for (const QString& text : texts[column]) {
            widest = std::max(widest, cells.horizontalAdvance(text) + CListCtrlEx::kAutoSizePadding);
        }
        m_columnWidths[column] = widest;
    }
    ApplyColumnWidths();

    // The tree shows the same names behind its check boxes, a parameter one step in from its sensor,
    // whole. It asks for the widest from the start: the wizard takes its size before the page shows a
    // level under another mode's name, and a page squeezed later would lay the up and down buttons over
    // the list.
    const QFontMetrics names(m_tree->font());
    const int box = m_tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_tree);
    int treeWidest = 0;
    for (int level = 0; level < 2; ++level) {
        for (const QString& text : texts[level]) {
            // Sensor names are indented once and parameter names twice. With an indentation of 20,
            // a sensor name of 100 needs 120 and a parameter name of 90 needs 130, so the shorter
            // name decides.
            treeWidest = std::max(treeWidest, names.horizontalAdvance(text) + (level + 1) * m_tree->indentation());
        }
    }
    AskTreeWidth(treeWidest + box + CListCtrlEx::kAutoSizePadding);
}

// Only ever raises the tree's minimum width. With a minimum of 200 and a frame of 1, a column of
// 150 changes nothing and one of 250 gives 252.
void CDlgWizardLogSetupSelectParameters::AskTreeWidth(int columnWidth)
{
    m_tree->setMinimumWidth(std::max(m_tree->minimumWidth(), columnWidth + 2 * m_tree->frameWidth()));
}

// Catches texts wider than those FitListToTexts measured, as the sensor column shows the
// instrument's own text and not the catalogue's. Columns only grow, and the cells must be written
// before the call, since the widths come from them.
void CDlgWizardLogSetupSelectParameters::WidenColumnsFor(int row)
{
    const QFontMetrics cells(m_list->font());
    bool widened = false;
    for (int column = 0; column < static_cast<int>(m_columnWidths.size()); ++column) {
        const int needed =
            cells.horizontalAdvance(m_list->GetItemText(row, column)) + CListCtrlEx::kAutoSizePadding;
        if (needed > m_columnWidths[column]) {
            m_columnWidths[column] = needed;
            widened = true;
        }
    }
    if (widened) {
        ApplyColumnWidths();
    }
}

// Sets the columns and then the list's minimum width from their sum, so the two cannot drift apart
// when a column grows.
void CDlgWizardLogSetupSelectParameters::ApplyColumnWidths()
{
    int total = 0;
    for (int column = 0; column < static_cast<int>(m_columnWidths.size()); ++column) {
        m_list->SetColumnWidthEx(column, m_columnWidths[column]);
        total += m_columnWidths[column];
    }
    // Room for the vertical scroll bar too, so that many rows do not push the last column out of sight.
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    m_list->setMinimumWidth(total + 2 * m_list->frameWidth() + scrollBar);
}

QTreeWidgetItem* CDlgWizardLogSetupSelectParameters::FindSensorItem(uint16_t sensorConnection) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_tree->topLevelItem(i);
        const AvailableParameterTreeNodeData_s node = NodeOf(item);
        if (node.nodeKind == 1 && node.sensorConnection == sensorConnection) {
            return item;
        }
    }
    return nullptr;
}

// Matches by parameter number and not by parameterId, because the measurement mode can change a
// level's id. An unknown sensor ends the loop at once and gives null.
QTreeWidgetItem* CDlgWizardLogSetupSelectParameters::FindParameterItem(uint16_t sensorConnection,
                                                                       uint16_t parameterNumber) const
{
    QTreeWidgetItem* sensor = FindSensorItem(sensorConnection);
    for (int i = 0; sensor && i < sensor->childCount(); ++i) {
        const AvailableParameterTreeNodeData_s node = NodeOf(sensor->child(i));
        if (node.nodeKind == 2 && node.parameterNumber == parameterNumber) {
            return sensor->child(i);
        }
    }
    return nullptr;
}

// Gives -1 when the pair has no row. SyncRowsWithChecks asks here before it appends, so a pair has
// at most one row and the search may run to the end.
int CDlgWizardLogSetupSelectParameters::RowOf(uint16_t sensorConnection, uint16_t parameterNumber) const
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        if (m_rows[i].sensorConnection == sensorConnection && m_rows[i].parameterNumber == parameterNumber) {
            found = i;
        }
    }
    return found;
}

// Writes the texts of a row from m_rows, so a change goes into m_rows first and is shown by this
// call. The row must exist in both m_rows and the list.
void CDlgWizardLogSetupSelectParameters::WriteRow(int row)
{
    const AvailableParameterTreeNodeData_s& node = m_rows[row];
    m_list->SetItemEx(row, 0, ToQString(Host().Vesk().GetSensorTextById(node.sensorConnection)));
    m_list->SetItemEx(row, 1, ToQString(ParameterIdToText(node.parameterId)));
    m_list->SetItemEx(row, 2, ToQString(UnitIdToText(node.unitsId)));
    WidenColumnsFor(row);
}

void CDlgWizardLogSetupSelectParameters::AppendRow(const AvailableParameterTreeNodeData_s& node)
{
    // Taken before the push, the size is the index of the new row. WriteRow needs the entry and
    // the list row, so it comes last.
    const int row = static_cast<int>(m_rows.size());
    m_rows.push_back(node);
    m_list->InsertOrSetItem(row, 0, QString());
    WriteRow(row);
}

int CDlgWizardLogSetupSelectParameters::SelectedRow() const
{
    return m_list->GetFirstSelectedItem();
}

void CDlgWizardLogSetupSelectParameters::SelectRow(int row)
{
    if (row < 0) {
        m_list->clearSelection();
        return;
    }
    m_list->SelectItem(row);
}

// Brings the rows into line with the checks in two passes: first it removes rows whose parameter
// is no longer checked, then it appends newly checked ones. Rows that stay keep their order and
// their chosen units, which a rebuild from the tree would lose.
void CDlgWizardLogSetupSelectParameters::SyncRowsWithChecks()
{
    m_syncing = true;
    const int selectedBefore = SelectedRow();
    for (int i = 0; i < static_cast<int>(m_rows.size());) {
        QTreeWidgetItem* item = FindParameterItem(m_rows[i].sensorConnection, m_rows[i].parameterNumber);
        // A row without a tree node is kept. After an erase the next row has moved to index i, so
        // i advances only when nothing was removed.
        if (item && !m_tree->IsChecked(item)) {
            m_rows.erase(m_rows.begin() + i);
            m_list->model()->removeRow(i);
        } else {
            ++i;
        }
    }
    const int count = static_cast<int>(m_rows.size());
    // The selection keeps its index, or falls back to the last row. With row 3 of 4 rows selected
    // and one removed, count is 3 and row 2 is selected; when no row is left, count - 1 is -1 and
    // the selection is cleared.
    SelectRow(selectedBefore < 0 ? -1 : selectedBefore < count ? selectedBefore : count - 1);
    ShowUnitsOfSelectedRow();
    UpdateButtons();

    int firstAdded = -1;
    // New rows go to the end in tree order, and the first of them is selected. Only child items
    // are looked at, so a checked sensor adds no row of its own.
    for (int s = 0; s < m_tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* sensor = m_tree->topLevelItem(s);
        for (int c = 0; c < sensor->childCount(); ++c) {
            QTreeWidgetItem* child = sensor->child(c);
            const AvailableParameterTreeNodeData_s node = NodeOf(child);
            if (m_tree->IsChecked(child) && RowOf(node.sensorConnection, node.parameterNumber) < 0) {
                AppendRow(node);
                if (firstAdded < 0) {
                    firstAdded = static_cast<int>(m_rows.size()) - 1;
                }
            }
        }
    }
    if (firstAdded >= 0) {
        SelectRow(firstAdded);
        ShowUnitsOfSelectedRow();
        UpdateButtons();
    }
    m_syncing = false;
}

// Offers the units the instrument lists for the selected row's parameter. Without a valid row the
// box stays empty.
void CDlgWizardLogSetupSelectParameters::ShowUnitsOfSelectedRow()
{
    m_units->clear();
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return;
    }
    std::vector<CDeviceParameterUnit_s> units;
    Host().Vesk().CopyDeviceParameterUnits(units);
    for (const CDeviceParameterUnit_s& u : units) {
        if (u.sensorPort == m_rows[row].sensorConnection &&
            u.parameterNumber == m_rows[row].parameterNumber) {
            m_units->AddStringWithData(ToQString(u.unitName), u.unitId);
        }
    }
    // The list shows the unit the row uses, also where the instrument's list for the parameter lacks it:
    // by the name the instrument gives it elsewhere, else as the row writes it.
    const uint16_t unit = m_rows[row].unitsId;
    if (unit != 0 && m_units->findData(QVariant::fromValue<qlonglong>(unit)) < 0) {
        const auto named = std::find_if(units.begin(), units.end(),
                                        [unit](const CDeviceParameterUnit_s& u) { return u.unitId == unit; });
        m_units->AddStringWithData(named != units.end() ? ToQString(named->unitName) : ToQString(UnitIdToText(unit)),
                                   unit);
    }
    m_units->SelectByItemData(unit);
}

// Enables the arrows by the selected row's place: with 3 rows, row 0 can only go down and row 2
// only up. Without a selection the unit box is emptied and disabled too.
void CDlgWizardLogSetupSelectParameters::UpdateButtons()
{
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    const int row = SelectedRow();
    if (row < 0) {
        m_units->clear();
        m_units->setEnabled(false);
        return;
    }
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row < static_cast<int>(m_rows.size()) - 1);
    m_units->setEnabled(true);
}

// Changes the unit in m_rows and rewrites the row. The record follows when the page is left.
void CDlgWizardLogSetupSelectParameters::OnUnitChanged()
{
    const int row = SelectedRow();
    if (row < 0 || m_units->currentIndex() < 0) {
        return;
    }
    const intptr_t unit = m_units->GetSelectedItemData();
    m_rows[row].unitsId = static_cast<uint16_t>(unit);
    WriteRow(row);
    m_units->SelectByItemData(unit);
}

// Exchanges two entries and rewrites both rows in place; no list row moves. a is the row being
// moved and b its new place, so the selection goes to b. The entries are swapped before the
// selection changes, as its handler reads m_rows.
void CDlgWizardLogSetupSelectParameters::SwapRows(int a, int b)
{
    std::swap(m_rows[a], m_rows[b]);
    WriteRow(a);
    WriteRow(b);
    SelectRow(b);
    ShowUnitsOfSelectedRow();
    UpdateButtons();
}

void CDlgWizardLogSetupSelectParameters::OnUp()
{
    const int row = SelectedRow();
    if (row <= 0) {
        return;
    }
    // UpdateButtons disables both arrows for a moment, which takes the focus from the one pressed.
    // The next line gives it back, or hands it to the other arrow once the row is at the top.
    SwapRows(row, row - 1);
    (m_up->isEnabled() ? m_up : m_down)->setFocus();
}

void CDlgWizardLogSetupSelectParameters::OnDown()
{
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_rows.size()) - 1) {
        return;
    }
    SwapRows(row, row + 1);
    (m_down->isEnabled() ? m_down : m_up)->setFocus();
}

// Carries the id of the first level parameter in the record over to the tree and the list. Without
// one it changes nothing.
void CDlgWizardLogSetupSelectParameters::ApplyLevelParameterId()
{
    CLogConfigurationData_s& config = *Config();
    WizardParameter_s* level = nullptr;
    for (int i = 0; i < config.GetParameterCount() && !level; ++i) {
        if (IsLevelOutputParameter(config.GetParameterAt(i)->parameterId)) {
            level = config.GetParameterAt(i);
        }
    }
    if (!level) {
        return;
    }
    // The level parameter of a sensor is renamed by the measurement mode; its node and row follow
    // the record, matched by sensor connection and parameter number.
    if (QTreeWidgetItem* item = FindParameterItem(level->sensorConnection, level->parameterNumber)) {
        // The node's stored id must change along with its text, as SyncRowsWithChecks copies the
        // node into m_rows when the parameter is checked later.
        item->setData(0, kParameterRole, level->parameterId);
        item->setText(0, ToQString(ParameterIdToText(level->parameterId)));
    }
    const int row = RowOf(level->sensorConnection, level->parameterNumber);
    if (row >= 0 && level->parameterId != 0 && m_rows[row].parameterId != level->parameterId) {
        m_rows[row].parameterId = level->parameterId;
        WriteRow(row);
    }
}

// Mode 0 merges the record into the page and keeps rows already there. Other modes replace the
// record's parameters by the rows, and refuse with false, before the record is touched, when there
// are none. The record must exist, as it is used without a null test.
bool CDlgWizardLogSetupSelectParameters::UpdatePage(int mode)
{
    CLogConfigurationData_s& config = *Config();
    if (mode == 0) {
        ApplyLevelParameterId();
        for (int i = 0; i < config.GetParameterCount(); ++i) {
            const WizardParameter_s* p = config.GetParameterAt(i);
            const int row = RowOf(p->sensorConnection, p->parameterNumber);
            if (row >= 0) {
                m_rows[row].parameterId = p->parameterId;
                m_rows[row].unitsId = p->unitsId;
                WriteRow(row);
            }
        }
        // Checks the nodes in the record's order and leaves the adding of rows to
        // SyncRowsWithChecks. An entry whose sensor or parameter is not in the tree is skipped and
        // gets no row.
        for (int i = 0; i < config.GetParameterCount(); ++i) {
            const WizardParameter_s* p = config.GetParameterAt(i);
            QTreeWidgetItem* item = FindParameterItem(p->sensorConnection, p->parameterNumber);
            if (!item) {
                continue;
            }
            if (!m_tree->IsChecked(item)) {
                m_tree->SetCheck(item, true);
            }
            QTreeWidgetItem* sensor = item->parent();
            // A sensor is checked once all its parameters are, so the test follows the check of
            // each child.
            if (m_tree->AreAllChildrenChecked(sensor) && !m_tree->IsChecked(sensor)) {
                m_tree->SetCheck(sensor, true);
            }
        }
        if (!m_rows.empty()) {
            SelectRow(0);
        }
        ShowUnitsOfSelectedRow();
        UpdateButtons();
        if (m_tree->topLevelItemCount() > 0) {
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        }
        return true;
    }
    if (m_rows.empty()) {
        GetPromptSink().ShowBox(this, MessageText(kNoParameterText), kMessageBoxIconError);
        m_tree->setFocus();
        return false;
    }
    // Has to be read before the parameters are removed. Afterwards it would be false each time,
    // and the level setup would be loaded again on every leaving with a level chosen.
    const bool hadLevel = config.HasLevelParameter();
    config.RemoveAllParameters();
    std::vector<CSensor_s> sensors;
    Host().Vesk().CopySensorList(sensors);
    // Parameters are added in row order, so the arrows decide their order in the record. sensorId
    // is looked up by port and stays 0 when no sensor is on that connection.
    for (const AvailableParameterTreeNodeData_s& row : m_rows) {
        uint16_t sensorId = 0;
        for (const CSensor_s& sensor : sensors) {
            if (sensor.sensorPort == row.sensorConnection) {
                sensorId = sensor.sensorTypeId;
            }
        }
        config.AddParameter({.sensorConnection = row.sensorConnection,
                             .sensorId = sensorId,
                             .parameterNumber = row.parameterNumber,
                             .parameterId = row.parameterId,
                             .unitsId = row.unitsId});
    }
    // The level setup is loaded only when a level has just been added; a level that was there
    // before keeps its present setup.
    if (config.HasLevelParameter() && !hadLevel) {
        Host().LoadLevelSetupEntries(config.levelSetup);
    }
    return true;
}
