/*
 * Keeps the right pane, the control panel and the main view in step with the tree's selection. A
 * settled selection reaches OnTreeSelectionChanged, which remembers it, picks a view by the kind
 * in the item's record, and has UpdateViewToolbar report what the pane then shows. While
 * m_rebuilding is set, selections are not remembered and no log is opened. The mouse handlers turn
 * a splitter drag into m_treeWidthPercent, from which LayoutPanes places both panes, on a resize
 * as well.
 */
#include "ui/mydata/CDlgMainMyData.h"

#include "controls/BitmapResources.h"
#include "controls/CTreeCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/CDlgControlPanelMyData.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/PaneSplitter.h"

#include <QBitmap>
#include <QMouseEvent>

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t kLogFileNotInWorkingFolderText = 667;
constexpr int kTreeImageSize = 16;

// The bitmaps of the image list, in image-index order.
constexpr std::array<int, 10> kTreeImageBitmaps{436, 437, 438, 433, 434, 435, 440, 439, 441, 432};

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first item of the kind and label in the item's branch, the item itself first, each branch in the
// order of its children.
QTreeWidgetItem* FindInBranch(const QString& label, uint16_t kind, QTreeWidgetItem* item)
{
    const MyDataTreeItem_s* record = ItemRecord(item);
    if (record && record->kind == kind && SameText(item->text(0), label)) {
        return item;
    }
    for (int i = 0, n = item->childCount(); i < n; ++i) {
        if (QTreeWidgetItem* found = FindInBranch(label, kind, item->child(i))) {
            return found;
        }
    }
    return nullptr;
}

// Every process reads the remembered selection once, at the panel's first initialisation.
bool& SelectionRead()
{
    static bool read = false;
    return read;
}

} // namespace

// The tree commands are set up second, when InitControls has made the tree and the right pane.
CDlgMainMyData::CDlgMainMyData(CMVesk& device, ISettings& settings, ILocationMaster& sites, QWidget* parent)
    : QWidget(parent), m_device(device), m_settings(settings), m_sites(sites)
{
    // Without tracking, move events come only with a button held, and the cursor would not change
    // when the pointer merely passes over the splitter.
    setMouseTracking(true);
    InitControls();
    InitTreeCommands();
}

// QWidget deletes the child widgets after this class's members are gone but before QObject drops
// the connections. A model signal in that interval would run the lambda from InitControls and
// write m_treeChanged in a destroyed object.
CDlgMainMyData::~CDlgMainMyData()
{
    // The tree goes after the panel: its last changes are nobody's to note.
    m_tree->model()->disconnect(this);
}

void CDlgMainMyData::InitControls()
{
    // The flag is shared by the whole process while the selection members belong to one panel, so
    // a later panel starts with empty texts and kind 0.
    if (!SelectionRead()) {
        SelectionRead() = true;
        CWideString location, log;
        uint16_t kind = 0;
        m_settings.GetSelectedNode(location, log, kind);
        m_selectedLocation = ToQString(location);
        m_selectedLog = ToQString(log);
        m_selectedNodeType = kind;
    }
    m_tree = new CTreeCtrlEx(this);
    SetControlId(m_tree, kTreeId);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(kTreeImageSize, kTreeImageSize));
    CreateTreeImageList();
    connect(m_tree, &CTreeCtrlEx::selectionSettled, this, [this] { OnTreeSelectionChanged(); });
    // A change of the tree between rebuilds (a refresh request, a deletion, a move) makes the next one
    // look at the Site Data branch again.
    const auto changed = [this] {
        if (!m_updatingTree) {
            m_treeChanged = true;
        }
    };
    QAbstractItemModel* model = m_tree->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);

    m_rightPane = new CDlgPanelMyDataRight(m_device, m_settings);
    m_rightPane->CreateChild(this);
    m_rightPane->show();

    m_tracker = NewSplitterTracker(*this);

    m_treeWidthPercent = m_settings.GetMyDataTreeCtrlWidth();
    LayoutPanes();
}

void CDlgMainMyData::CreateTreeImageList()
{
    // Masked with white; an image that does not load is left out, so the later ones move up.
    m_images.clear();
    for (const int id : kTreeImageBitmaps) {
        QPixmap bitmap = LoadBitmapResource(id);
        if (bitmap.isNull()) {
            // An index counts loaded images, not places in the table: if 438 (index 2) fails to
            // load, 433 takes index 2 instead of 3, and TreeImage(9) gives an empty icon.
            continue;
        }
        bitmap.setMask(bitmap.createMaskFromColor(Qt::white));
        m_images.emplace_back(bitmap);
    }
}

QIcon CDlgMainMyData::TreeImage(int image) const
{
    return image >= 0 && image < static_cast<int>(m_images.size()) ? m_images[image] : QIcon();
}

QTreeWidgetItem* CDlgMainMyData::RootItem() const
{
    return m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
}

// The new item has no parent, so the caller owns it until addChild or addTopLevelItem hands it to
// the tree.
QTreeWidgetItem* CDlgMainMyData::MakeItem(const QString& key, const QString& label, int image, uint16_t kind)
{
    auto* item = new MyDataTreeWidgetItem(MyDataTreeItem_s{kind, key}, label, image);
    item->setIcon(0, TreeImage(image));
    return item;
}

QTreeWidgetItem* CDlgMainMyData::InsertItem(QTreeWidgetItem* parent, const QString& key, const QString& label,
                                            int image, uint16_t kind)
{
    QTreeWidgetItem* item = MakeItem(key, label, image, kind);
    if (parent) {
        parent->addChild(item);
    } else {
        m_tree->addTopLevelItem(item);
    }
    return item;
}

QTreeWidgetItem* CDlgMainMyData::InsertTreeItem(QTreeWidgetItem* parent, const QString& key,
                                                const QString& label, int image, uint16_t kind)
{
    if (key.isEmpty() || label.isEmpty()) {
        return nullptr;
    }
    return InsertItem(parent, key, label, image, kind);
}

void CDlgMainMyData::DeleteItemAndChildren(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    // Deleting the current item makes the tree choose another. The flag keeps a selection notice
    // handled meanwhile from replacing the remembered selection or opening a log.
    m_rebuilding = true;
    delete item; // the item takes its children and their records with it
    m_rebuilding = false;
}

bool CDlgMainMyData::SelectTreeItem(const QString& location, const QString& log, uint16_t kind)
{
    // A log name takes the place of the location, which then plays no part in the search: the
    // first item in tree order with that label and kind is selected. When nothing matches, the
    // current item stays.
    const QString& label = log.isEmpty() ? location : log;
    QTreeWidgetItem* found = FindItemByLabel(label, kind, RootItem());
    if (found) {
        m_tree->setCurrentItem(found);
    }
    return found != nullptr;
}

QTreeWidgetItem* CDlgMainMyData::FindItemByLabel(const QString& label, uint16_t kind,
                                                 QTreeWidgetItem* start) const
{
    if (!start) {
        return nullptr;
    }
    if (QTreeWidgetItem* found = FindInBranch(label, kind, start)) {
        return found;
    }
    // Then the branches of the siblings after it.
    QTreeWidgetItem* parent = start->parent();
    // A top-level item has no parent, so its position comes from the tree. With the third of five
    // siblings as start, its own branch is searched, then the fourth and fifth; the first two and
    // the parent's siblings are not.
    const int index = parent ? parent->indexOfChild(start) : m_tree->indexOfTopLevelItem(start);
    const int siblings = parent ? parent->childCount() : m_tree->topLevelItemCount();
    for (int i = index + 1; i < siblings; ++i) {
        if (QTreeWidgetItem* found = FindInBranch(label, kind, parent ? parent->child(i) : m_tree->topLevelItem(i))) {
            return found;
        }
    }
    return nullptr;
}

QTreeWidgetItem* CDlgMainMyData::FindItemByLabelKeyAndKind(const QString& label, const QString& key,
                                                           uint16_t kind, QTreeWidgetItem* item) const
{
    if (!item) {
        return nullptr;
    }
    const MyDataTreeItem_s* record = ItemRecord(item);
    if (record && record->kind == kind && SameText(item->text(0), label) && SameText(record->key, key)) {
        return item;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindItemByLabelKeyAndKind(label, key, kind, item->child(i))) {
            return found;
        }
    }
    return nullptr;
}

// The walk goes on after a match, because one connection can stand under Connections and again
// under several sites with the same key. Outside a rebuild each setText also raises dataChanged,
// so the next rebuild looks at the Site Data branch again.
void CDlgMainMyData::RenameConnectionItems(QTreeWidgetItem* item, const QString& key, const QString& label)
{
    if (!item) {
        return;
    }
    const MyDataTreeItem_s* record = ItemRecord(item);
    if (record && (record->kind == kNodeConnection || record->kind == kNodeSiteConnection) &&
        SameText(record->key, key)) {
        item->setText(0, label);
    }
    for (int i = 0; i < item->childCount(); ++i) {
        RenameConnectionItems(item->child(i), key, label);
    }
}

void CDlgMainMyData::ExpandRootItem()
{
    if (QTreeWidgetItem* home = RootItem()) {
        home->setExpanded(true);
    }
}

void CDlgMainMyData::ExpandFirstLevel()
{
    if (QTreeWidgetItem* home = RootItem()) {
        home->setExpanded(true);
        for (int i = 0; i < home->childCount(); ++i) {
            home->child(i)->setExpanded(true);
        }
    }
}

// Stores the remembered selection, not the tree's current item, so a selection that passes by
// during a rebuild does not reach the settings.
void CDlgMainMyData::SaveTreeSelection()
{
    m_settings.SetSelectedNode(ToWideString(m_selectedLocation), ToWideString(m_selectedLog),
                               m_selectedNodeType);
}

// The label goes into m_selectedLocation for every kind, logs included, and m_selectedLog is
// emptied. SelectTreeItem falls back to the location when the log is empty, so a log "run1" is
// found again by that label and its kind.
void CDlgMainMyData::RememberSelection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const MyDataTreeItem_s* record = ItemRecord(item);
    m_selectedLocation = item ? item->text(0) : QString();
    m_selectedLog.clear();
    m_selectedNodeType = record ? record->kind : 0;
}

void CDlgMainMyData::LockControls(bool lock)
{
    m_tree->setEnabled(!lock);
    m_rightPane->setEnabled(!lock);
}

void CDlgMainMyData::DestroyPlotControls()
{
    m_rightPane->DestroyPlotControls();
}

const MyDataTreeItem_s* CDlgMainMyData::SelectedRecord() const
{
    return ItemRecord(m_tree->currentItem());
}

// 0 means no record; OnTreeSelectionChanged relies on it to reach its default case, so the cases
// that use the item have one.
uint16_t CDlgMainMyData::GetSelectedItemKind() const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return record ? record->kind : 0;
}

namespace {

// The getters' common rule: 1 and the text for an accepted kind, 0 and an empty text for another, and
// the no-selection answer when there is no record.
template <typename Fill>
int SelectedText(const MyDataTreeItem_s* record, std::initializer_list<uint16_t> kinds, int noSelection,
                 QString& out, Fill fill)
{
    // The out text stays untouched here, unlike for a refused kind. As fill runs only after both
    // checks, the getters' lambdas use the record and the current item without testing them.
    if (!record) {
        return noSelection;
    }
    if (std::find(kinds.begin(), kinds.end(), record->kind) == kinds.end()) {
        out.clear();
        return 0;
    }
    fill();
    return 1;
}

} // namespace

// An answer of 1 does not prove that a log is selected: without a selection fileName keeps what
// the caller put in. Pass an empty text to tell the two apart.
int CDlgMainMyData::GetSelectedLogFile(QString& fileName) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return SelectedText(record, {kNodeLogFile}, 1, fileName, [&] { fileName = record->key; });
}

int CDlgMainMyData::GetSelectedExportedFile(QString& path) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return SelectedText(record, {kNodeExportedCsv, kNodeExportedText}, 1, path, [&] { path = record->key; });
}

int CDlgMainMyData::GetSelectedConnection(QString& id, QString& name) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    const int result = SelectedText(record, {kNodeConnection, kNodeSiteConnection}, 1, id, [&] {
        id = record->key;
        name = m_tree->currentItem()->text(0);
    });
    // SelectedText empties only the id, so the name is emptied here to keep the pair consistent.
    // Without a selection both stay as they were.
    if (record && result == 0) {
        name.clear();
    }
    return result;
}

int CDlgMainMyData::GetSelectedSiteGroup(QString& groupName) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return SelectedText(record, {kNodeSiteGroup}, 0, groupName,
                        [&] { groupName = m_tree->currentItem()->text(0); });
}

int CDlgMainMyData::GetSelectedSite(QString& siteName) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return SelectedText(record, {kNodeSite}, 1, siteName, [&] { siteName = m_tree->currentItem()->text(0); });
}

int CDlgMainMyData::GetSelectedManual(QString& path) const
{
    const MyDataTreeItem_s* record = SelectedRecord();
    return SelectedText(record, {kNodeManual}, 1, path, [&] { path = record->key; });
}

int CDlgMainMyData::ApplySelectedConnectionForm()
{
    const uint16_t kind = GetSelectedItemKind();
    return kind == kNodeConnection || kind == kNodeSiteConnection ? m_rightPane->ApplyConnectionForm() : 0;
}

void CDlgMainMyData::OnTreeSelectionChanged()
{
    const WaitCursor wait;
    QTreeWidgetItem* item = m_tree->currentItem();
    const uint16_t kind = GetSelectedItemKind();
    if (IMainView* view = GetMainView()) {
        view->UpdateSiteCommandState();
    }
    // During a rebuild or a deletion the current item is a passing one; remembering it would lose
    // the selection that the rebuild has to find again.
    if (!m_rebuilding) {
        RememberSelection();
    }
    switch (kind) {
    case kNodeLogFile:
        ShowLogInRightPane();
        break;
    case kNodeSite: {
        // The keyboard stays in the tree (Delete deletes the site there), even when the form shows
        // for the first time with a focus it was given while hidden.
        const bool treeFocused = m_tree->hasFocus();
        m_rightPane->ShowSitePropertyForm(1, item->text(0));
        if (treeFocused) {
            m_tree->setFocus();
        }
        break;
    }
    case kNodeConnection:
    case kNodeSiteConnection:
        m_rightPane->ShowConnectionPropertyForm(ItemRecord(item)->key);
        break;
    case kNodeSiteGroup:
        m_rightPane->ShowSiteGroupPropertyForm(item->text(0));
        break;
    case kNodeHome:
    case kNodeSiteData:
    case kNodeExportedData:
    case kNodeExportFolderWithFolders:
    case kNodeExportFolder:
    case kNodeExportedCsv:
    case kNodeExportedText:
    case kNodeManuals:
    case kNodeManual:
    case kNodeManualFolder:
        ShowKeyInRightPane(item);
        break;
    default: // the placeholder, Connections, and nothing selected
        m_rightPane->ShowEmptyTextView();
        break;
    }
    // This must follow the switch, since it asks the right pane for the view and content that the
    // chosen case has just set.
    UpdateViewToolbar();
}

void CDlgMainMyData::ShowKeyInRightPane(QTreeWidgetItem* item)
{
    const MyDataTreeItem_s* record = ItemRecord(item);
    // An item with an empty key leaves the pane with what it showed before.
    if (record && !record->key.isEmpty()) {
        m_rightPane->ShowText(record->key);
    }
}

void CDlgMainMyData::ShowLogInRightPane()
{
    const MyDataTreeItem_s* record = SelectedRecord();
    QString folder;
    // The order matters: the record is tested before its kind is read. RefreshViews(0) covers all
    // these refusals, and the log path is not set.
    if (!record || record->kind != kNodeLogFile || m_rebuilding || !GetWorkingFolder(folder)) {
        m_rightPane->RefreshViews(0);
        return;
    }
    QString reference = record->key;
    // Keys may hold backslashes, while the folder ends in "/". With folder "C:/Data/" and key
    // "Lake\run1" the path becomes "C:/Data/Site Data/Lake/run1".
    reference.replace(QChar('\\'), QChar('/'));
    // SetLogPath answers 0 for success. The views are refreshed only then; another answer gives
    // just the message.
    if (m_rightPane->SetLogPath(folder + QStringLiteral("Site Data/") + reference) == 0) {
        m_rightPane->RefreshViews(1);
        UpdateViewToolbar();
    } else {
        MessageBoxFormat(kMessageBoxIconInformation, kLogFileNotInWorkingFolderText);
    }
}

void CDlgMainMyData::SetDataViewMode(int mode)
{
    m_rightPane->SetViewMode(mode);
    // The buttons follow what the pane reports after the change, not the requested mode.
    UpdateViewToolbar();
}

void CDlgMainMyData::UpdateViewToolbar()
{
    // Both receivers get the same pair of values, so they cannot disagree. Either may be absent:
    // the control panel until SetControlPanel is called, the main view when GetMainView gives
    // null.
    const int view = m_rightPane->GetVisibleView();
    const int content = m_rightPane->GetContentKind();
    if (m_controlPanel) {
        m_controlPanel->UpdateViewButtons(view, content);
    }
    if (IMainView* mainView = GetMainView()) {
        mainView->SetMyDataSelectionFlags(view, content);
    }
}

void CDlgMainMyData::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanes();
}

void CDlgMainMyData::LayoutPanes()
{
    if (!m_tree || width() < 1) {
        return;
    }
    // At width 1000 and 35 percent the tree gets 350 pixels, and the right pane starts at 357 and
    // is 643 wide. In a panel 5 wide the pane would start at 8, so its width is held at 0 instead
    // of -3.
    const int treeWidth = static_cast<int>(width() * m_treeWidthPercent / 100.0);
    m_tree->setGeometry(0, 0, treeWidth, height());
    const int paneLeft = treeWidth + kSplitterWidth;
    m_rightPane->setGeometry(paneLeft, 0, std::max(0, width() - paneLeft), height());
}

QRect CDlgMainMyData::SplitterRect() const
{
    // QRect::right() is the last column inside the tree, so one more gives the first free one: a
    // tree 350 wide puts the band at 350 to 356. The band reaches one pixel beyond the panel above
    // and below.
    const int left = m_tree ? m_tree->geometry().right() + 1 : 0;
    return QRect(left, -1, kSplitterWidth, height() + 2);
}

void CDlgMainMyData::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintSplitterBand(*this, SplitterRect());
}

void CDlgMainMyData::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_dragging) {
        setCursor(SplitterRect().contains(point) ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    // During the drag only the thin tracker moves; the panes keep their size until the release. It
    // is raised because the tree and the right pane would otherwise cover it.
    m_tracker->setGeometry(ClampSplitterDrag(point.x(), width()), 0, 2, height());
    m_tracker->show();
    m_tracker->raise();
}

void CDlgMainMyData::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !SplitterRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStartX = event->position().toPoint().x();
    // The grab brings the moves and the release here wherever the pointer goes, with the sizing
    // cursor kept, until mouseReleaseEvent gives it back.
    grabMouse(Qt::SizeHorCursor);
}

void CDlgMainMyData::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The drag state, the grab and the tracker are cleared before the early return below, so a
    // click without movement leaves nothing behind.
    m_dragging = false;
    releaseMouse();
    m_tracker->hide();
    setCursor(Qt::ArrowCursor);
    const int x = event->position().toPoint().x();
    // A release at the starting column keeps the exact percentage, and the width test guards the
    // division below.
    if (x == m_dragStartX || width() < 1) {
        return;
    }
    // The panel keeps the fraction and the settings get whole percents: a clamped position of 300
    // in a width of 800 is 37.5 here and stored as 37, which gives a tree of 296 pixels when it is
    // read back.
    m_treeWidthPercent = static_cast<double>(ClampSplitterDrag(x, width())) * 100.0 / static_cast<double>(width());
    // Kept at once: the program may release its settings store before its windows go.
    m_settings.SetMyDataTreeCtrlWidth(static_cast<uint32_t>(m_treeWidthPercent));
    // The panel paints the splitter band itself, so it needs a repaint after the panes have moved.
    LayoutPanes();
    update();
}
