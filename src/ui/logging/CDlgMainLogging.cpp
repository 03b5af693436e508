/*
 * Lists the instrument's logs and keeps the control strip, the main view's edit commands and the
 * context menu in step with the selected one. RefreshLogList reads m_directory, sorts it and adds
 * a list row for each record in the same order, so a row number is also an index into m_directory;
 * finding the selected record rests on that. Changes of selection lead to OnSelectionChanged,
 * which asks the instrument for its status and passes the answers to the three update methods.
 * After a failed read m_listUnread is set: a note appears over the list and the commands stay off
 * until a read succeeds.
 */
#include "ui/logging/CDlgMainLogging.h"

#include "controls/BitmapResources.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/ListAndRichEditHelpers.h"
#include "controls/LongWait.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/SystemSettings.h"
#include "foundation/TimeZone.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/UnitsAndTimes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace {

// The status icons, indexes 0 to 7; index 0 is also the first column's header image.
constexpr std::array<int, 8> kStatusIconBitmaps{443, 429, 430, 431, 426, 425, 428, 427};

// A column's title and its width before it is widened for the language's texts and the stored
// settings are applied.
struct ColumnRow
{
    uint32_t titleId; // 0: no text
    int width;
};
constexpr std::array<ColumnRow, 9> kColumns{{
    {0, 35},
    {69, 150},  // Site
    {70, 150},  // Log Name
    {71, 160},  // Type
    {72, 142},  // Start Time
    {73, 165},  // Scheduled Stop Time
    {74, 140},  // Stop Time
    {75, 80},   // Status
    {76, 120},  // Used Size (Kbytes)
}};
// The log types the list names: linear to event.
constexpr uint16_t kFirstLogType = 1;
constexpr uint16_t kLastLogType = 6;

// Indexes into kColumns, which must keep the same order. They start at 1 because column 0 holds
// only the status icon.
enum Column
{
    kSiteColumn = 1,
    kLogNameColumn,
    kTypeColumn,
    kStartColumn,
    kScheduledStopColumn,
    kStopColumn,
    kStatusColumn,
    kUsedSizeColumn,
};

// The command id serves three ends: it names the menu item, it is what RunCommand receives, and
// UpdateContextMenu matches it against the enabled commands.
struct MenuItemRow
{
    int commandId;
    uint32_t textId;
    bool ellipsis;
    bool separatorAfter;
};
constexpr std::array<MenuItemRow, 14> kMenuItems{{
    {kLogCommandCopy, 1257, false, false},
    {kLogCommandPaste, 1258, false, true},
    {kLogCommandNew, 1221, true, false},
    {kLogCommandEdit, 1260, true, false},
    {kLogCommandDelete, 1261, false, false},
    {kLogCommandUndelete, 1262, false, true},
    {kLogCommandStart, 1263, false, false},
    {kLogCommandPause, 1264, false, false},
    {kLogCommandResume, 1265, false, false},
    {kLogCommandStop, 1266, false, false},
    {kLogCommandRestart, 1267, false, true},
    {kLogCommandDownload, 1268, true, true},
    {kLogCommandProperties, 1269, false, false},
    {kLogCommandAddNote, 1270, true, false},
}};

constexpr uint32_t kManualText = 39;
constexpr uint32_t kReadLogListFailedText = 398;
constexpr int kMenuKeyOffset = 10;

// The local date and time of a set device time; empty for an unset one (1970-01-01 00:00:00 UTC).
QString DeviceTimeText(const CDeviceTime& time, const LocalTimeConversion& toDisplay)
{
    if (time.IsZero()) {
        return {};
    }
    return ToQString(FormatDateText(toDisplay.ToLocal(time.ToSystemTime()), false, true));
}

// States whose rows come first.
bool SortsToFront(uint32_t state)
{
    // States 1, 6 to 9 and from 14 up are left for the back of the list.
    return state == 0 || (state >= 2 && state <= 5) || (state >= 10 && state <= 13);
}

} // namespace

CDlgMainLogging::CDlgMainLogging(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Over the list while its last read failed: the empty list is no instrument without logs.
    m_unreadNote = new QLabel(this);
    m_unreadNote->setWordWrap(true);
    m_unreadNote->setMargin(6);
    m_unreadNote->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; the filter catches the mouse release that asks for a new read.
    m_unreadNote->installEventFilter(this);
    m_unreadNote->hide();
    layout->addWidget(m_unreadNote);
    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kLogList);
    layout->addWidget(m_list);
    InitLogList();
    // The selection signal is connected already and its handler uses m_menu. That is harmless only
    // as long as the list has no rows before the menu is made.
    BuildContextMenu();
    m_list->setFocus();
}

// The widths are saved here, while the list still exists: child widgets are deleted after this
// body, by the base class. The settings object must outlive the panel.
CDlgMainLogging::~CDlgMainLogging()
{
    std::vector<int> widths;
    for (int column = 0; column < m_list->GetColumnCount(); ++column) {
        widths.push_back(m_list->header()->sectionSize(column));
    }
    m_settings.SetLoggingListColumnWidths(widths);
}

void CDlgMainLogging::InitLogList()
{
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);

    std::vector<QPixmap> images;
    for (const int id : kStatusIconBitmaps) {
        QPixmap bitmap = LoadBitmapResource(id);
        if (!bitmap.isNull()) {
            bitmap.setMask(bitmap.createMaskFromColor(Qt::white));
        }
        // A bitmap that failed to load is added all the same, since leaving it out would shift the
        // icon indexes after it.
        images.push_back(bitmap);
    }
    m_list->SetImageList(images);
    // The columns cannot be sorted by a click on their header.
    m_list->header()->setSectionsClickable(false);
    // Sorting in the view would also move rows away from the m_directory index they stand for.
    m_list->setSortingEnabled(false);

    // The font first, so that each column is made wide enough for its title in it.
    SelectSensorListFont(*m_list, m_settings);
    // A date column is at least wide enough for a late date and time as this language and locale write
    // them.
    const int dateWidth =
        m_list->fontMetrics().horizontalAdvance(
            ToQString(FormatDateTimeText(COleDateTime(2028, 12, 28, 22, 58, 58), false, true))) +
        CListCtrlEx::kAutoSizePadding;
    // The type and status columns hold this language's log type names and common status texts whole.
    const auto widestOf = [this](const QStringList& texts) {
        int widest = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, m_list->fontMetrics().horizontalAdvance(text));
        }
        return widest + CListCtrlEx::kAutoSizePadding;
    };
    QStringList typeNames;
    for (uint16_t logType = kFirstLogType; logType <= kLastLogType; ++logType) {
        typeNames.append(ToQString(GetLogTypeName(logType)));
    }
    const int typeWidth = widestOf(typeNames);
    const int statusWidth = widestOf(CommonLogStatusTexts());
    for (int index = 0; index < static_cast<int>(kColumns.size()); ++index) {
        const ColumnRow& column = kColumns[static_cast<size_t>(index)];
        const bool dateColumn = index == kStartColumn || index == kScheduledStopColumn || index == kStopColumn;
        // If the sample date measures 155 pixels with its padding, Start Time grows from 142 to
        // 155 while Scheduled Stop Time keeps its 165.
        int width = dateColumn ? std::max(column.width, dateWidth) : column.width;
        if (index == kTypeColumn) {
            width = std::max(width, typeWidth);
        } else if (index == kStatusColumn) {
            width = std::max(width, statusWidth);
        }
        m_list->AddColumn(column.titleId == 0 ? QString() : MessageText(column.titleId), width);
    }
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->SetHeaderImage(0, 0);

    // The stored list fills in as many widths as it holds; the others keep their defaults, each wide
    // enough for its title.
    std::vector<int> widths;
    for (int column = 0; column < m_list->GetColumnCount(); ++column) {
        widths.push_back(m_list->header()->sectionSize(column));
    }
    // Copied before the settings overwrite widths: these starting widths are the least that a
    // stored positive width may be.
    const std::vector<int> titleWidths = widths;
    m_settings.GetLoggingListColumnWidths(widths);
    // The stored list may be shorter or longer than the columns, hence both limits. A stored 90
    // for a column that starts at 120 gives 120; a width of 0 or less is passed on unchanged.
    for (int column = 0; column < static_cast<int>(widths.size()) && column < m_list->GetColumnCount(); ++column) {
        // A width stored while another language was shown is widened to this language's title.
        const int width = widths[column] > 0 && column < static_cast<int>(titleWidths.size())
                              ? std::max(widths[column], titleWidths[column])
                              : widths[column];
        m_list->SetColumnWidthEx(column, width);
    }

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { ShowContextMenu(m_list->viewport()->mapToGlobal(point)); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { ShowLogProperties(); });
    // The connection belongs to this selection model. RefreshLogList removes rows and keeps the
    // model; giving the list another model would silently lose the connection.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnSelectionChanged(); });
    m_list->installEventFilter(this);
}

void CDlgMainLogging::BuildContextMenu()
{
    m_menu = new QMenu(this);
    // A QMenu hides its items' tooltips by default; the reason for a greyed Paste is shown in one.
    m_menu->setToolTipsVisible(true);
    for (const MenuItemRow& row : kMenuItems) {
        QAction* action = m_menu->addAction(QString());
        // The id comes first, because the next call addresses the item by it.
        SetControlId(action, row.commandId);
        SetMenuItemTextById(m_menu, row.commandId, row.textId, false, row.ellipsis);
        const int command = row.commandId;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        if (row.separatorAfter) {
            m_menu->addSeparator();
        }
    }
}

void CDlgMainLogging::ShowContextMenu(const QPoint& globalPosition)
{
    // popup() returns at once; the chosen command runs later through the action's triggered
    // signal.
    m_menu->popup(globalPosition);
}

// Reads the directory again and rebuilds the rows; gives 1 on success and 0 when the read failed.
// With kNoLog the log selected before is selected again by its number, wherever sorting has put
// it.
int CDlgMainLogging::RefreshLogList(uint16_t selectLogNumber, bool fromInstrument, bool reportFailure)
{
    // Both are taken before anything is emptied: the selected number is looked up through the
    // selected row and m_directory.
    const int selectedRow = m_list->GetFirstSelectedItem();
    uint16_t selectedLog = selectLogNumber != kNoLog ? selectLogNumber : GetSelectedLogNumber();

    {
        // Emptying the list raises no selection change of its own; the selection is set again below.
        const QSignalBlocker block(m_list->selectionModel());
        m_list->model()->removeRows(0, m_list->GetItemCount());
    }
    m_directory.RemoveAll();
    {
        const LongWait wait(this, ProgramTextString(u"Reading the log list..."));
        std::optional<UnreadInstrumentValues> unread;
        // Created only when this call is to report a failure, so the test further down also
        // decides whether there is a box.
        if (reportFailure) {
            unread.emplace();
        }
        const uint32_t result =
            m_vesk.ReadLogDirectory(m_directory, m_useCache && !fromInstrument, reportFailure);
        if (result != 0) {
            // The list stays empty, and says why: the facade's box, or ours of a failure it kept to itself
            // (a time-out, a garbled answer), which would leave an empty list looking like no logs. After
            // a command's box the note over the list says it without a second box.
            m_directory.RemoveAll();
            if (unread) {
                unread->FacadeRead(result, MessageText(kReadLogListFailedText));
                unread->Tell(this);
            }
            // The flag must be set before OnSelectionChanged runs, which then switches the
            // commands off without asking the instrument.
            ShowListUnread(true);
            OnSelectionChanged();
            return 0;
        }
        ShowListUnread(false);
        // Sorted before the rows are added, so that list and m_directory have the same order.
        SortDirectoryRecords(m_directory);
        // One zone look-up for the whole list.
        const LocalTimeConversion toDisplay(GetIgnoreDST());
        for (const TWDirectoryRecord_s& record : m_directory) {
            FillLogListRows(record, toDisplay);
        }
        if (fromInstrument) {
            // After a command the dashboard's log state follows the instrument at once, not at the
            // next heartbeat.
            m_vesk.RefreshHeartbeatReading();
        }
    }

    // The log's number comes first, and the old row number serves only when there was no number.
    // With neither, no selection change follows, so the commands are updated directly.
    if (selectedLog != kNoLog) {
        SelectLogByNumber(selectedLog);
    } else if (selectedRow >= 0 && selectedRow < m_list->GetItemCount()) {
        m_list->SelectItem(selectedRow);
    } else {
        OnSelectionChanged();
    }
    BringToForeground();
    m_list->setFocus();
    m_list->viewport()->update();
    return 1;
}

void CDlgMainLogging::ShowListUnread(bool unread)
{
    // OnSelectionChanged reads this flag, so the note and the disabled commands belong to the same
    // state.
    m_listUnread = unread;
    if (unread) {
        m_unreadNote->setText(MessageText(kReadLogListFailedText) + QLatin1Char(' ') +
                              ProgramTextString(u"Click here or press F5 to read the log list again."));
    }
    m_unreadNote->setVisible(unread);
}

// Orders the records by stop time and then splits them in two groups, the SortsToFront states
// before the rest. The sort is not stable, so logs with equal stop times may come in either order.
void CDlgMainLogging::SortDirectoryRecords(CDynArray<TWDirectoryRecord_s>& records)
{
    std::vector<TWDirectoryRecord_s> sorted(records.begin(), records.end());
    // Latest stop first; equal stop times compare equal.
    std::sort(sorted.begin(), sorted.end(), [](const TWDirectoryRecord_s& a, const TWDirectoryRecord_s& b) {
        return b.dataStopTime < a.dataStopTime;
    });
    // Pushing to the front turns the first group round. Latest stop first, A (state 2), B (state
    // 7) and C (state 4) become C, A, B: the front group runs from the earliest stop to the
    // latest, the others from the latest to the earliest.
    std::deque<TWDirectoryRecord_s> rebuilt;
    for (const TWDirectoryRecord_s& record : sorted) {
        if (SortsToFront(record.status)) {
            rebuilt.push_front(record);
        } else {
            rebuilt.push_back(record);
        }
    }
    records.RemoveAll();
    for (const TWDirectoryRecord_s& record : rebuilt) {
        records.Add(record);
    }
}

void CDlgMainLogging::FillLogListRows(const TWDirectoryRecord_s& record, const LocalTimeConversion& toDisplay)
{
    // The row is added at the end, so the order of the calls is the order of the rows; the caller
    // goes through m_directory from its start.
    const int row = m_list->GetItemCount();
    m_list->InsertOrSetItem(row, 0, QString());
    const LogStatusText status = GetLogStatusText(record.status);
    m_list->SetItemImage(row, status.icon);
    // An invalid log has no site; a programmed one (ready, pending) already holds the instrument's site.
    const bool withoutSite = record.status >= 1 && record.status <= 5;
    m_list->SetItemEx(row, kSiteColumn, withoutSite ? QString() : ToQString(record.siteName));
    m_list->SetItemEx(row, kLogNameColumn, ToQString(record.logName));
    m_list->SetItemEx(row, kTypeColumn, ToQString(GetLogTypeName(static_cast<uint16_t>(record.logType))));
    const QString start = DeviceTimeText(record.startTime, toDisplay);
    // A start time that is not set is shown as the manual text; the two stop columns stay blank in
    // that case.
    m_list->SetItemEx(row, kStartColumn, start.isEmpty() ? MessageText(kManualText) : start);
    m_list->SetItemEx(row, kScheduledStopColumn, DeviceTimeText(record.scheduledStopTime, toDisplay));
    m_list->SetItemEx(row, kStopColumn, DeviceTimeText(record.dataStopTime, toDisplay));
    m_list->SetItemEx(row, kStatusColumn, status.text);
    m_list->SetItemEx(row, kUsedSizeColumn, QString::number(record.fileUsedSize / 1024));
}

// Null without a selection or when the row has no record. The pointer goes into m_directory and
// must not be kept over a refresh, which empties it.
const TWDirectoryRecord_s* CDlgMainLogging::SelectedRecord() const
{
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0 || row >= static_cast<int>(m_directory.GetCount())) {
        return nullptr;
    }
    return &m_directory[static_cast<uint32_t>(row)];
}

uint16_t CDlgMainLogging::GetSelectedLogNumber() const
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    return record ? record->fileNumber : kNoLog;
}

uint16_t CDlgMainLogging::GetSelectedLogState() const
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    // kNoLog also stands for "no state" here, whereas OnSelectionChanged works with
    // kNoLogSelected.
    return record ? static_cast<uint16_t>(record->status) : kNoLog;
}

// Selects the row of the log with that number and scrolls to it. A number that is no longer in the
// directory selects the first row instead; with an empty list only the commands are updated.
void CDlgMainLogging::SelectLogByNumber(uint16_t logNumber)
{
    int row = -1;
    for (uint32_t i = 0; i < m_directory.GetCount(); ++i) {
        if (m_directory[i].fileNumber == logNumber) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row < 0 && m_list->GetItemCount() > 0) {
        row = 0;
    }
    if (row < 0) {
        OnSelectionChanged();
        return;
    }
    const QModelIndex index = m_list->model()->index(row, 0);
    if (m_list->GetFirstSelectedItem() == row) {
        // Already selected: no selection change follows, so the commands are brought into line here.
        OnSelectionChanged();
    } else {
        // This changes the selection, and the signal connected in InitLogList then runs
        // OnSelectionChanged.
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool CDlgMainLogging::IsDeviceOffline()
{
    bool offline = false;
    // A status request that fails counts as not offline; only a successful answer can say offline.
    return m_vesk.GetDeviceStatus(offline) == 0 && offline;
}

void CDlgMainLogging::OnSelectionChanged()
{
    const TWDirectoryRecord_s* record = SelectedRecord();
    const int state = record ? static_cast<int>(record->status) : kNoLogSelected;
    if (m_listUnread) {
        // An unread list cannot tell whether a log is active or room is left: no command acts on it.
        LoggingToolBarState none = ToolBarStateFor(kNoLogSelected, true, false);
        // Emptied so that the Delete and Start buttons keep the images they show, as nothing is
        // known about a log.
        none.deleteSet.reset();
        none.startSet.reset();
        emit ToolBarStateChanged(none);
        if (IMainView* view = GetMainView()) {
            view->EnableCopyCommand(false);
            view->EnablePasteCommand(false);
            view->EnableDeleteCommand(false);
        }
        for (QAction* action : m_menu->actions()) {
            action->setEnabled(false);
        }
        return;
    }
    // The commands' states ask the instrument (its status, its logs' room): on a slow line that wait is
    // named.
    const LongWait wait(this, ProgramTextString(u"Reading the instrument's status..."));
    // Asked once and handed to all three updates, so that strip, edit commands and menu are based
    // on the same answer.
    const bool offline = IsDeviceOffline();
    const bool supportsLogging = m_vesk.SupportsDataLogging();
    UpdateControlPanelButtons(state, offline, supportsLogging);
    UpdateEditCommands(state, supportsLogging);
    UpdateContextMenu(state, offline, supportsLogging);
}

void CDlgMainLogging::UpdateControlPanelButtons(int state, bool offline, bool supportsLogging)
{
    emit ToolBarStateChanged(ToolBarStateFor(state, offline, supportsLogging));
}

void CDlgMainLogging::UpdateEditCommands(int state, bool supportsLogging)
{
    IMainView* view = GetMainView();
    if (!view) {
        return;
    }
    const LoggingEditCommands commands = EditCommandsFor(state, CanPasteLogConfiguration(), supportsLogging);
    view->EnableCopyCommand(commands.copy);
    view->EnablePasteCommand(commands.paste);
    const uint32_t refusal = PasteRefusalText();
    // An empty text clears the reason left by an earlier selection.
    view->SetPasteCommandReason(refusal == 0 ? QString() : MessageText(refusal));
    view->EnableDeleteCommand(commands.deleteItem);
    // Without a value the Cut command is left in whatever state it has.
    if (commands.cut) {
        view->EnableCutCommand(*commands.cut);
    }
}

void CDlgMainLogging::UpdateContextMenu(int state, bool offline, bool supportsLogging)
{
    // Lists the ids that may be used; an item whose id is not in it is greyed.
    const std::vector<int> enabled =
        EnabledContextCommandsFor(state, CanPasteLogConfiguration(), offline, supportsLogging);
    for (QAction* action : m_menu->actions()) {
        // Separators are actions too, but BuildContextMenu gives them no id, so they are passed
        // over.
        if (const int id = GetControlId(action); id != 0) {
            action->setEnabled(std::find(enabled.begin(), enabled.end(), id) != enabled.end());
        }
    }
    // A greyed Paste says why, as New's box does.
    const uint32_t refusal = PasteRefusalText();
    const QString reason = refusal == 0 ? QString() : MessageText(refusal);
    for (QAction* action : m_menu->actions()) {
        if (GetControlId(action) == kLogCommandPaste) {
            action->setToolTip(reason);
            action->setStatusTip(reason);
        }
    }
}

// Logs in state 15 do not count against the limit. With a limit of 10, twelve records of which
// three are in state 15 leave 9 in use, so there is room. The signed 64-bit arithmetic keeps the
// difference from wrapping.
bool CDlgMainLogging::HasRoomForNewLog(uint16_t maxLogs) const
{
    const auto deleted = std::count_if(m_directory.begin(), m_directory.end(),
                                       [](const TWDirectoryRecord_s& r) { return r.status == 15; });
    return static_cast<int64_t>(maxLogs) > static_cast<int64_t>(m_directory.GetCount()) - deleted;
}

// Needs a copied log, no refusal and a known limit with room left. The copied path is checked
// first, so without one the instrument is not asked.
bool CDlgMainLogging::CanPasteLogConfiguration()
{
    CWideString path;
    if (m_settings.GetCopiedLogPath(path) != 1) {
        return false;
    }
    uint16_t maxLogs = 0;
    // The limit is read again here because PasteRefusalText also gives 0 when it cannot be read;
    // in that case pasting is not allowed.
    return PasteRefusalText() == 0 && m_vesk.GetMaxLogs(maxLogs) == 0 && HasRoomForNewLog(maxLogs);
}

// The text id of the reason, or 0 when there is none to show. 0 does not mean that Paste is
// possible: it is also the answer when nothing was copied or the limit could not be read.
uint32_t CDlgMainLogging::PasteRefusalText()
{
    CWideString path;
    if (m_settings.GetCopiedLogPath(path) != 1) {
        return 0;
    }
    // An active or invalid log is reported before a lack of room, and saves the request for the
    // limit.
    if (std::any_of(m_directory.begin(), m_directory.end(),
                    [](const TWDirectoryRecord_s& r) { return IsActiveOrInvalidLogState(r.status); })) {
        return kActiveLogExistsText;
    }
    uint16_t maxLogs = 0;
    if (m_vesk.GetMaxLogs(maxLogs) == 0 && !HasRoomForNewLog(maxLogs)) {
        return kNoRoomForLogText;
    }
    return 0;
}

void CDlgMainLogging::BringToForeground()
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

bool CDlgMainLogging::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_unreadNote && event->type() == QEvent::MouseButtonRelease) {
        // Unlike F5, a click leaves m_useCache as it is.
        RefreshLogList();
        return true;
    }
    if (watched != m_list) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            // Swallowed, so that neither the list nor a window above it acts on these keys.
            return true;
        case Qt::Key_Delete:
            DeleteLog();
            return true;
        case Qt::Key_Menu: {
            const int row = m_list->GetFirstSelectedItem();
            // Without a selected row the menu opens at the panel's top left corner, otherwise just
            // inside the row's.
            QPoint point = mapToGlobal(QPoint(0, 0));
            if (row >= 0) {
                const QRect rect = m_list->visualRect(m_list->model()->index(row, 0));
                point = m_list->viewport()->mapToGlobal(rect.topLeft() + QPoint(kMenuKeyOffset, kMenuKeyOffset));
            }
            ShowContextMenu(point);
            return true;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Acting on the release and skipping repeated ones gives one read for each press, however
        // long the key is held.
        if (key->key() == Qt::Key_F5 && !key->isAutoRepeat()) {
            // From now on every refresh asks the instrument, not the device's directory cache.
            m_useCache = false;
            RefreshLogList();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
