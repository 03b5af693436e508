// The commands of the My Data tree: context menu and command states, Delete by kind, the exports,
// drag and drop of sites, copy and paste of a site's connection, opening files and connecting, the keys,
// and the tree refresh requests.

#include "ui/mydata/CDlgMainMyData.h"

#include "controls/ControlIds.h"
#include "controls/CTreeCtrlEx.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "controls/WaitCursor.h"
#include "controls/WindowMessages.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/WorkingFolderManagement.h"
#include "texts/ProgramTexts.h"
#include "ui/mydata/CDlgLogExportProgress.h"
#include "ui/mydata/CDlgPanelMyDataRight.h"
#include "ui/mydata/CDlgPanelMyDataViewFormContainer.h"
#include "ui/mydata/CDlgPanelMyDataViewSite.h"
#include "ui/mydata/LogExportRun.h"
#include "ui/mydata/MyDataTreeCommands.h"
#include "ui/mydata/MyDataTreeRequests.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Context menu 131: command id, text id and whether "..." follows.
struct CommandMenuEntry
{
    int command;
    uint32_t textId;
    bool ellipsis;
};
// Command id 0 marks a separator row; InitTreeCommands then ignores the row's text id and ellipsis
// flag.
constexpr int kSeparator = 0;
// The row order is the order in the menu. InitTreeCommands creates the actions from these rows and
// finds them again by id, so each command it connects must have a row here with the same number as
// in MenuCommand.
constexpr CommandMenuEntry kContextMenu[] = {
    {1042, 1271, true}, {1043, 1272, true}, {1039, 1273, true}, {kSeparator, 0, false},
    {1034, 1269, true}, {1035, 1228, false}, {1036, 1229, false}, {kSeparator, 0, false},
    {1028, 1236, false}, {1026, 1226, false},
};
enum MenuCommand : int
{
    kNewSiteGroupCommand = 1042,
    kNewSiteCommand = 1043,
    kNewConnectionCommand = 1039,
    kPropertiesCommand = 1034,
    kExportCsvCommand = 1035,
    kExportTextCommand = 1036,
    kDeleteCommand = 1028,
    kConnectCommand = 1026,
};

constexpr uint32_t kDeleteLogQuestion = 103;
constexpr uint32_t kDeleteGroupQuestion = 603;
constexpr uint32_t kDeleteSiteQuestion = 105;
constexpr uint32_t kDeleteExportQuestion = 1348;
constexpr uint32_t kDeleteConnectionQuestion = 768;
constexpr uint32_t kDeleteManualQuestion = 891;
constexpr uint32_t kUnableToDeleteSiteText = 106;
constexpr uint32_t kUnableToDeleteFileText = 107;
constexpr uint32_t kInvalidOperationText = 668;
constexpr char16_t kDefaultSite[] = u"Default Site";

// Only the Yes button gives true; with any other result the caller leaves the item as it is.
bool Ask(uint32_t questionId)
{
    return MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, questionId) == kMessageBoxIdYes;
}

// An item without a record counts as kind 0, and KeyOf gives an empty key for it, so callers can
// compare kinds without asking for the record first.
uint16_t KindOf(const QTreeWidgetItem* item)
{
    const MyDataTreeItem_s* record = ItemRecord(item);
    return record ? record->kind : 0;
}

QString KeyOf(const QTreeWidgetItem* item)
{
    const MyDataTreeItem_s* record = ItemRecord(item);
    return record ? record->key : QString();
}

// Needed for tree refresh requests, which carry a kind but no image. A kind without a case of its
// own, such as a site group, gets the open folder.
int ImageForKind(uint32_t kind)
{
    switch (kind) {
    case kNodeConnection:
        return kImageNetwork;
    case kNodeSite:
        return kImageGlobe;
    case kNodeLogFile:
        return kImageLogFile;
    default:
        return kImageOpenFolder;
    }
}

// The rebuilding flag for the length of a command.
struct RebuildingScope
{
    // The flag is cleared at the end, not put back to its earlier value, so two scopes on one flag
    // must not be nested: the inner one would end the state for the outer. While m_rebuilding is
    // set, OpenSelectedFile opens nothing.
    explicit RebuildingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RebuildingScope() { m_flag = false; }
    // A copy would clear the flag on its own destruction while the first scope is still running.
    RebuildingScope(const RebuildingScope&) = delete;
    RebuildingScope& operator=(const RebuildingScope&) = delete;
    bool& m_flag;
};

} // namespace

// Needs m_tree to exist. The menu is filled first, then its actions are connected by id, and the
// states are set last because UpdateCommandStates looks up the same actions.
void CDlgMainMyData::InitTreeCommands()
{
    m_contextMenu = new QMenu(this);
    for (const CommandMenuEntry& entry : kContextMenu) {
        if (entry.command == kSeparator) {
            m_contextMenu->addSeparator();
            continue;
        }
        QAction* action = m_contextMenu->addAction(MessageText(entry.textId) +
                                                   (entry.ellipsis ? MessageText(kTextEllipsis) : QString()));
        // The id is the only handle kept on an action: the connects below and UpdateCommandStates
        // reach it through FindControl, so no action pointers are stored as members.
        SetControlId(action, entry.command);
    }
    connect(FindControl<QAction>(m_contextMenu, kNewSiteGroupCommand), &QAction::triggered, this,
            &CDlgMainMyData::OnNewSiteGroup);
    connect(FindControl<QAction>(m_contextMenu, kNewSiteCommand), &QAction::triggered, this,
            &CDlgMainMyData::OnNewSite);
    connect(FindControl<QAction>(m_contextMenu, kNewConnectionCommand), &QAction::triggered, this,
            &CDlgMainMyData::OnNewConnection);
    // Both export commands run the same method; true asks for CSV files, false for text files.
    connect(FindControl<QAction>(m_contextMenu, kExportCsvCommand), &QAction::triggered, this,
            [this] { ExportSelectionToFiles(true); });
    connect(FindControl<QAction>(m_contextMenu, kExportTextCommand), &QAction::triggered, this,
            [this] { ExportSelectionToFiles(false); });
    connect(FindControl<QAction>(m_contextMenu, kDeleteCommand), &QAction::triggered, this,
            &CDlgMainMyData::DeleteTreeItem);
    // Connecting is left to the main view. Without one the command does nothing.
    connect(FindControl<QAction>(m_contextMenu, kConnectCommand), &QAction::triggered, this, [] {
        if (IMainView* view = GetMainView()) {
            view->OnConnect();
        }
    });
    // With this policy Qt emits customContextMenuRequested in place of calling the tree's own
    // context menu handler, which is what brings a right click to OnTreeRightClick.
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CDlgMainMyData::OnTreeRightClick);
    // The signal also carries a column; the lambda drops it because a double click means the same
    // in any column.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDoubleClick(item); });
    connect(m_tree, &CTreeCtrlEx::selectionSettled, this, [this] { UpdateCommandStates(GetSelectedItemKind()); });
    // The tree's focus events go to the tree and not to this window, so a filter is needed to see
    // them; eventFilter picks them out.
    m_tree->installEventFilter(this);
    // Kind 0 stands for no selection, so the commands start in the states for an empty tree.
    UpdateCommandStates(0);
}

// Recomputes the command states when the tree gains or loses the focus. The event is still passed
// on, so the tree handles its focus change as usual.
bool CDlgMainMyData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        UpdateCommandStates(GetSelectedItemKind());
    }
    return QWidget::eventFilter(watched, event);
}

// Computes one set of states and applies it to the context menu and then to the main view, so that
// both agree. The states depend on the kind, on the device being ready and on a copied connection;
// a change of the last two shows only at the next call.
void CDlgMainMyData::UpdateCommandStates(uint16_t kind)
{
    const MyDataCommandStates states = CommandStatesForKind(kind, m_device.IsDeviceReady(), HasCopiedConnection());
    // Pairs each menu command with its state so that one loop can set them. Properties is fixed at
    // false, since InitTreeCommands connects no handler to it.
    const struct
    {
        int command;
        bool enabled;
    } menu[] = {{kNewSiteGroupCommand, states.newSiteGroup}, {kNewSiteCommand, states.newSite},
                {kNewConnectionCommand, states.newConnection}, {kPropertiesCommand, false},
                {kExportCsvCommand, states.exportCsv}, {kExportTextCommand, states.exportText},
                {kDeleteCommand, states.deleteItem}, {kConnectCommand, states.connect}};
    for (const auto& entry : menu) {
        if (QAction* action = FindControl<QAction>(m_contextMenu, entry.command)) {
            action->setEnabled(entry.enabled);
        }
    }
    // The context menu is already up to date at this point; a missing main view only leaves out
    // the second half.
    IMainView* view = GetMainView();
    if (!view) {
        return;
    }
    view->EnableNewSiteGroupCommand(states.newSiteGroup);
    view->EnableNewSiteCommand(states.newSite);
    view->EnableNewConnectionCommand(states.newConnection);
    view->EnableExportCsvCommand(states.exportCsv);
    view->EnableExportTextCommand(states.exportText);
    view->EnableSaveCommand(states.exportLogAs);
    view->EnablePrintCommand(states.print);
    view->EnableDeleteCommand(states.deleteItem);
    view->EnablePasteCommand(states.paste);
    // These three do not depend on the kind: each call switches them off in the main view.
    view->EnablePropertiesCommand(false);
    view->EnableCutCommand(false);
    view->EnableCopyCommand(false);
}

// The point is in the coordinates of the tree's viewport, as both itemAt and the viewport's
// mapToGlobal expect. A click beside the items opens no menu.
void CDlgMainMyData::OnTreeRightClick(const QPoint& point)
{
    QTreeWidgetItem* item = m_tree->itemAt(point);
    if (!item) {
        return;
    }
    // The menu's commands work on the tree's current item, so the clicked item has to become
    // current before the menu opens; otherwise Delete would act on the item selected earlier.
    m_tree->setCurrentItem(item);
    const uint16_t kind = KindOf(item);
    // Called directly with the clicked item's kind, so the actions are right when the menu opens
    // and need not wait for selectionSettled.
    UpdateCommandStates(kind);
    // The placeholder shown when there is no site data, and the unused kind, have nothing a
    // command could act on.
    if (kind != kNodeNoSiteData && kind != kNodeUnused) {
        m_contextMenu->popup(m_tree->viewport()->mapToGlobal(point));
    }
}

void CDlgMainMyData::OnNewSiteGroup()
{
    m_rightPane->ShowNewSiteGroupForm();
}

void CDlgMainMyData::OnNewSite()
{
    m_rightPane->ShowNewSiteForm();
}

void CDlgMainMyData::OnNewConnection()
{
    m_rightPane->ShowNewConnectionForm();
}

void CDlgMainMyData::PrintView()
{
    const WaitCursor wait;
    m_rightPane->Print();
}

void CDlgMainMyData::ShowSelectedItemProperties() {}

QObject* CDlgMainMyData::GetSiteForm() const
{
    // No form shown yet: no site form to tell.
    const CDlgPanelMyDataViewFormContainer* forms = m_rightPane ? m_rightPane->GetFormContainer() : nullptr;
    return forms ? forms->GetSiteForm() : nullptr;
}

// Removes one log in a fixed order: read its site from the file's header, move the file to the
// recycle bin, drop the site's reference, delete the tree item, move the companion file. The
// header must be read while the file is still in place, and a failed move leaves reference and
// item untouched.
bool CDlgMainMyData::DeleteLogFileItem(QTreeWidgetItem* item)
{
    QString siteData;
    if (!GetWorkingFolder(siteData)) {
        return false;
    }
    // Despite its name siteData holds the working folder, which GetWorkingFolder ends with "/".
    // With D:/Work/ and the key run1.log the path becomes D:/Work/Site Data/run1.log.
    const QString path = QDir(siteData + QStringLiteral("Site Data")).filePath(KeyOf(item));
    LogDataSiteHeader header;
    // Stays in use when the header cannot be read or names no site.
    CWideString site = kDefaultSite;
    if (m_device.GetLogFileDataInfo(ToWideString(path), header) == 0 && !header.siteName.IsEmpty()) {
        site = header.siteName;
    }
    if (MoveToRecycleBin(ToWideString(path)) != 0) {
        return false;
    }
    m_sites.RemoveLogFileFromSite(site, ToWideString(QFileInfo(KeyOf(item)).fileName()));
    // The item must not be used after this line; path is a string of its own and still serves for
    // the companion file.
    DeleteItemAndChildren(item);
    // The result is not looked at: the log itself is gone by now, so the deletion counts as done
    // even when no .graph file could be moved.
    MoveToRecycleBin(ToWideString(path + QStringLiteral(".graph")));
    return true;
}

// Deletes the sites first and the group last. False means that the group is still there, although
// some of its sites may already be deleted.
bool CDlgMainMyData::DeleteSiteGroupWithSites(const QString& groupName)
{
    std::vector<CWideString> names;
    if (GetSiteNames(ToWideString(groupName), names) != 1) {
        return false;
    }
    bool all = true;
    for (const CWideString& name : names) {
        // The call stands to the left of &&, so it runs for each site even after one has failed.
        // Swapping the operands would stop the deletions at the first failure.
        all = DeleteSiteWithFiles(m_device, name) == 1 && all;
    }
    if (!all) {
        return false;
    }
    m_sites.RemoveSiteGroup(ToWideString(groupName));
    return true;
}

// Returns 1 when the item was deleted and 0 otherwise: nothing selected, the question not answered
// with Yes, a kind that cannot be deleted, or a failure. Each case asks first, then deletes what
// the item stands for; the tree item goes only after that has succeeded.
int CDlgMainMyData::DeleteTreeItem()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) {
        return 0;
    }
    const RebuildingScope rebuilding(m_rebuilding);
    const uint16_t kind = KindOf(item);
    const QString key = KeyOf(item);
    const CWideString path = ToWideString(key);
    bool deleted = false;
    switch (kind) {
    case kNodeLogFile:
        if (Ask(kDeleteLogQuestion)) {
            const WaitCursor wait;
            // DeleteLogFileItem deletes the tree item itself. This case therefore returns here;
            // going on to the common end would use the deleted item again.
            return DeleteLogFileItem(item) ? 1 : 0;
        }
        return 0;
    case kNodeSiteGroup:
        if (!Ask(kDeleteGroupQuestion)) {
            return 0;
        }
        // A group is passed by its label because group items in the Site Data branch are made with
        // an empty key.
        deleted = DeleteSiteGroupWithSites(item->text(0));
        break;
    case kNodeSite:
        if (!Ask(kDeleteSiteQuestion)) {
            return 0;
        }
        // For a site the key is the site's name, so path holds a name here and not a file path.
        deleted = DeleteSiteWithFiles(m_device, path) == 1;
        break;
    case kNodeExportFolderWithFolders:
    case kNodeExportFolder:
        // An export folder that has sub-folders is asked about with the group question, one
        // without them with the question for exports.
        if (!Ask(kind == kNodeExportFolder ? kDeleteExportQuestion : kDeleteGroupQuestion)) {
            return 0;
        }
        deleted = MoveToRecycleBin(path) == 0;
        if (!deleted) {
            MessageBoxFormat(kMessageBoxIconInformation, kUnableToDeleteSiteText);
        }
        break;
    case kNodeExportedCsv:
    case kNodeExportedText:
    case kNodeManual:
    case kNodeManualFolder:
        if (!Ask(kind == kNodeExportedCsv || kind == kNodeExportedText ? kDeleteExportQuestion
                                                                        : kDeleteManualQuestion)) {
            return 0;
        }
        deleted = MoveToRecycleBin(path) == 0;
        if (!deleted) {
            MessageBoxFormat(kMessageBoxIconError, kUnableToDeleteFileText, errno);
        }
        break;
    case kNodeSiteConnection:
        if (!Ask(kDeleteConnectionQuestion)) {
            return 0;
        }
        // The parent's label names the site and the key is the connection's id. Without a parent
        // there is no site to take it from, and nothing is deleted.
        deleted = item->parent() &&
                  m_sites.RemoveSiteListEntry(ToWideString(item->parent()->text(0)), path) == 1;
        break;
    case kNodeConnection:
        if (!Ask(kDeleteConnectionQuestion)) {
            return 0;
        }
        // The helper may refuse; the item then stays in the tree and 0 is returned.
        deleted = DeleteSavedConnectionUnlessUsed(key);
        break;
    // The fixed folders, such as Home and Connections, have no case, so Delete leaves them alone
    // without a question.
    default:
        return 0;
    }
    if (!deleted) {
        return 0;
    }
    DeleteItemAndChildren(item);
    return 1;
}

// Exports all logs below the selected Site Data folder, group or site, or the one selected log.
// The logs are collected first, the run is worked off while the modal progress dialog is open, and
// failures are shown before the tree is rebuilt and the result reported.
void CDlgMainMyData::ExportSelectionToFiles(bool csv)
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const uint16_t kind = KindOf(item);
    QString folder;
    if (!item || !GetWorkingFolder(folder) ||
        (kind != kNodeSiteData && kind != kNodeSiteGroup && kind != kNodeSite && kind != kNodeLogFile)) {
        return;
    }
    std::vector<LogFileHierarchyInfo_s> logs;
    const QString parentLabel = item->parent() ? item->parent()->text(0) : QString();
    // A log is identified by its key, the other kinds by their label; the parent's label is passed
    // along as well, which for a log is its site.
    if (!CollectExportLogFiles(kind, kind == kNodeLogFile ? KeyOf(item) : item->text(0), parentLabel, logs)) {
        return;
    }
    LogExportRun run(std::move(logs), csv);
    CDlgLogExportProgress progress(m_device, run, this);
    const int ended = progress.exec();
    ShowExportFailures(run);
    // Done however the dialog ended, so files written before a Cancel also appear. The rebuild may
    // delete items, so item must not be used below.
    RebuildDataTree(true);
    // The count is reported only for a run that was not cancelled and wrote something; with 3
    // files written from 5 logs the text begins "3 of 5 logs".
    if (ended == QDialog::Accepted && run.FilesWritten() > 0) {
        GetPromptSink().ShowBox(this,
                                QString::fromUtf16(ProgramText(u"%1 of %2 logs were exported to:"))
                                        .arg(run.FilesWritten())
                                        .arg(run.LogCount()) +
                                    QLatin1Char('\n') + run.WrittenFolder(),
                                kMessageBoxIconInformation);
    }
}

void CDlgMainMyData::ExportLogAs()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    QString folder;
    if (KindOf(item) != kNodeLogFile || !GetWorkingFolder(folder)) {
        return;
    }
    // Cleaned so that it has no trailing "/": it is compared further down with a parent folder
    // path, which has none either.
    const QString exported = QDir::cleanPath(folder + QStringLiteral("Exported Data"));
    // The key may name the log inside "Post Corrected Files\": the proposal takes the log's own name.
    const QString name =
        QFileInfo(QString(KeyOf(item)).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    // Cuts off four characters, a dot and three letters: run1.log has 8, the first 4 are kept, and
    // the proposal ends in /run1.txt.
    const QString proposed = exported + QLatin1Char('/') + name.left(name.size() - 4) + QStringLiteral(".txt");
    const IPromptSink::FilePrompt prompt{proposed, QStringLiteral("txt"),
                                         QStringLiteral("Text Files (*.txt);;CSV Files (*.csv)")};
    QString chosen;
    GetPromptSink().GetSaveFileName(this, prompt, chosen);
    const QString suffix = QFileInfo(chosen).suffix();
    // The ending selects what is accepted, with case ignored: RUN1.CSV passes, run1.doc ends the
    // command without a file. An empty name ends it too.
    if (chosen.isEmpty() || (suffix.compare(QStringLiteral("txt"), Qt::CaseInsensitive) != 0 &&
                             suffix.compare(QStringLiteral("csv"), Qt::CaseInsensitive) != 0)) {
        return;
    }
    // The same worker, progress and Cancel as the exports of a selection; a Cancel leaves no file and an
    // earlier file of the name as it was, and says nothing.
    LogExportRun run(KeyOf(item), chosen);
    CDlgLogExportProgress progress(m_device, run, this);
    progress.exec();
    ShowExportFailures(run);
    if (run.FilesWritten() == 0) {
        return;
    }
    RebuildDataTree(true);
    const QFileInfo target(chosen);
    const QString targetFolder = target.absolutePath();
    // True only for a file exactly one folder below "Exported Data". Exported Data/North/run1.txt
    // qualifies; Exported Data/run1.txt does not, because the parent of its folder is the working
    // folder.
    if (QFileInfo(targetFolder).absolutePath().compare(exported, Qt::CaseInsensitive) == 0) {
        AddExportedCsvItem(target.absoluteFilePath(), targetFolder);
    }
}

// The focus decides what is copied: with the tree focused on a site's connection it is that
// connection, named by site and label; in other cases the right pane copies if it can.
void CDlgMainMyData::OnEditCopy()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (m_tree->hasFocus() && KindOf(item) == kNodeSiteConnection && item->parent()) {
        CopySiteConnection(item->parent()->text(0), item->text(0));
    } else if (m_rightPane->CanCopy()) {
        m_rightPane->Copy();
    }
}

void CDlgMainMyData::OnEditCut() {}

// Paste needs a site as the current item. The tree is rebuilt only after a successful paste, to
// show the added connection.
void CDlgMainMyData::OnEditPaste()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (KindOf(item) == kNodeSite && PasteSiteConnection(item->text(0))) {
        RebuildDataTree(true);
    }
}

// Accepts a site dropped on a group or on Site Data, unless it is there already. Everything else,
// including a missing item, gets the same message and changes nothing.
void CDlgMainMyData::OnTreeDropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    const uint16_t targetKind = KindOf(target);
    if (dragged && target && KindOf(dragged) == kNodeSite &&
        (targetKind == kNodeSiteGroup || targetKind == kNodeSiteData) && dragged->parent() != target) {
        MoveSiteToGroup(dragged, target);
        return;
    }
    GetPromptSink().ShowBox(this, MessageText(kInvalidOperationText), kMessageBoxOk);
}

void CDlgMainMyData::MoveSiteToGroup(QTreeWidgetItem* site, QTreeWidgetItem* target)
{
    // An empty group name means a site outside any group; that is what a drop on the Site Data
    // folder asks for.
    const QString group = KindOf(target) == kNodeSiteGroup ? target->text(0) : QString();
    const QString name = site->text(0);
    // The leading :: selects the free function, which this method's own name would otherwise hide.
    // When it fails, the tree stays as it was.
    if (!::MoveSiteToGroup(name, group)) {
        return;
    }
    // The new item is made while the old one still exists, because its key is read from it. The
    // children are not moved but read again for the site.
    QTreeWidgetItem* moved = InsertTreeItem(target, KeyOf(site), name, kImageGlobe, kNodeSite);
    if (moved) {
        AddSiteConnections(moved, name);
        AddSiteLogFiles(moved, name);
    }
    DeleteItemAndChildren(site);
    target->setExpanded(true);
    if (moved) {
        m_tree->setCurrentItem(moved);
    }
}

// Opens exported files and manuals, whose key is the full path of the file. Other kinds, an empty
// key and a running rebuild or deletion are passed over silently.
void CDlgMainMyData::OpenSelectedFile()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const uint16_t kind = KindOf(item);
    if ((kind == kNodeExportedCsv || kind == kNodeExportedText || kind == kNodeManual) && !m_rebuilding &&
        !KeyOf(item).isEmpty()) {
        OpenFileWithShell(KeyOf(item));
    }
}

void CDlgMainMyData::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    if (!item) {
        return;
    }
    const uint16_t kind = KindOf(item);
    if (kind == kNodeExportedCsv || kind == kNodeExportedText || kind == kNodeManual) {
        OpenSelectedFile();
    } else if ((kind == kNodeConnection || kind == kNodeSiteConnection) && !m_device.IsDeviceReady()) {
        if (IMainView* view = GetMainView()) {
            view->OnConnect();
        }
    }
}

// True means that the key is used up. Enter and Escape are used up wherever the focus is, even
// when there is nothing to open; Delete and F5 only while the tree has the focus.
bool CDlgMainMyData::PreTranslateMessage(QWidget* /*receiver*/, QEvent* event)
{
    // The cast to QKeyEvent below is valid only for key events, so other types must leave here.
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenSelectedFile();
        return true;
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Delete:
        // In a form's field Delete edits the text; the tree's items go only while the tree has the focus.
        if (m_tree->hasFocus()) {
            DeleteTreeItem();
            return true;
        }
        break;
    case Qt::Key_F5:
        if (m_tree->hasFocus()) {
            RebuildDataTree(true);
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Runs the same key handling for keys that arrive as ordinary events. What it does not use goes to
// QWidget, which ignores the event so that the parent can have it.
void CDlgMainMyData::keyPressEvent(QKeyEvent* event)
{
    if (!PreTranslateMessage(focusWidget(), event)) {
        QWidget::keyPressEvent(event);
    }
}

bool CDlgMainMyData::event(QEvent* event)
{
    // The program's own messages travel as Qt events whose type is the message number. Qt's
    // built-in types match no case and go to QWidget.
    switch (static_cast<WindowMessage>(event->type())) {
    case WindowMessage::MyDataTreeRefreshRequest: {
        auto* message = static_cast<WindowMessageEvent*>(event);
        // TakePayload hands the request over to the handler, which then owns it. A nonzero LParam
        // asks for an inserted item to be selected.
        OnTreeRefreshRequest(message->TakePayload(), message->LParam() != 0);
        return true;
    }
    case WindowMessage::TreeItemDropped: {
        auto* message = static_cast<WindowMessageEvent*>(event);
        QTreeWidgetItem* dragged = nullptr;
        QTreeWidgetItem* target = nullptr;
        // WParam identifies the drop to the tree, which gives back its two items; when it has none
        // to give, the drop is ignored.
        if (m_tree->TakeDroppedItems(message->WParam(), dragged, target)) {
            OnTreeDropItem(dragged, target);
        }
        return true;
    }
    case WindowMessage::MyDataTextViewRefreshRequest:
    case WindowMessage::GeneralSettingsChanged:
    case WindowMessage::DataViewSettingsChanged:
        // The three messages share one answer: a log on show is shown again with the present
        // settings. With another item selected there is nothing to redo, but the message still
        // counts as handled.
        if (GetSelectedItemKind() == kNodeLogFile) {
            const WaitCursor wait;
            ShowLogInRightPane();
        }
        return true;
    case WindowMessage::MyDataGraphViewRefreshRequest:
    case WindowMessage::GraphViewDefaultSettingsChanged:
        OnGraphViewRefreshRequest();
        return true;
    default:
        return QWidget::event(event);
    }
}

void CDlgMainMyData::OnGraphViewRefreshRequest()
{
    if (GetSelectedItemKind() == kNodeLogFile) {
        const WaitCursor wait;
        m_rightPane->RedrawGraph();
    }
}

// Changes single items without rebuilding the tree; only a missing request leads to a full
// rebuild. The parent is found by label and kind, and if it is not in the tree nothing happens.
// The select flag matters for kTreeActionInsert alone.
void CDlgMainMyData::OnTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request, bool select)
{
    if (!request) {
        RebuildDataTree(true);
        return;
    }
    const MyDataTreeRefreshRequest_s r = *request;
    request.reset();
    const QString parentName = ToQString(r.parentName);
    const QString oldName = ToQString(r.oldName);
    const QString itemText = ToQString(r.itemText);
    const QString itemKey = ToQString(r.itemKey);
    const auto kind = static_cast<uint16_t>(r.itemKind);
    // Handled before the parent is looked up, since one connection can appear under Connections
    // and under several sites. The search therefore starts at the root and goes by key.
    if (r.actionCode == kTreeActionRelabelConnections) {
        RenameConnectionItems(RootItem(), itemKey, itemText);
        return;
    }
    QTreeWidgetItem* parent = FindItemByLabel(parentName, static_cast<uint16_t>(r.parentKind), RootItem());
    if (!parent) {
        return;
    }
    switch (r.actionCode) {
    case kTreeActionInsert:
        // Label, key and kind must all agree for an item to count as present, so the same label
        // with another key is still added.
        if (!FindItemByLabelKeyAndKind(itemText, itemKey, kind, parent)) {
            QTreeWidgetItem* added = InsertTreeItem(parent, itemKey, itemText, ImageForKind(kind), kind);
            if (added && select) {
                m_tree->setCurrentItem(added);
            }
        }
        break;
    case kTreeActionRename:
    case kTreeActionRenameSite:
        if (QTreeWidgetItem* item = FindItemByLabel(oldName, kind, parent)) {
            if (MyDataTreeItem_s* record = ItemRecord(item)) {
                record->key = itemKey;
            }
            item->setText(0, itemText);
            if (auto* treeItem = dynamic_cast<MyDataTreeWidgetItem*>(item)) {
                treeItem->SetImage(ImageForKind(kind), TreeImage(ImageForKind(kind)));
            }
            // The children are read again under the new name, so the site database must already
            // hold that name when the request arrives; otherwise the site item is left without
            // children.
            if (r.actionCode == kTreeActionRenameSite) {
                // The rest move up after each deletion, so the first child is taken until none is
                // left.
                while (item->childCount() > 0) {
                    DeleteItemAndChildren(item->child(0));
                }
                AddSiteConnections(item, itemText);
                AddSiteLogFiles(item, itemText);
            }
        }
        break;
    case kTreeActionAddItem:
        // Here label and kind are enough to count as present. An added item gets its connections
        // and logs at once and becomes the current item.
        if (!FindItemByLabel(itemText, kind, parent)) {
            if (QTreeWidgetItem* added = InsertTreeItem(parent, itemKey, itemText, ImageForKind(kind), kind)) {
                AddSiteConnections(added, itemText);
                AddSiteLogFiles(added, itemText);
                m_tree->setCurrentItem(added);
            }
        }
        break;
    // Any other action code adds a log file, whatever kind the request carries.
    default:
        if (!FindItemByLabel(itemText, kNodeLogFile, parent)) {
            InsertTreeItem(parent, itemKey, itemText, kImageLogFile, kNodeLogFile);
        }
        break;
    }
    m_tree->viewport()->update();
}
