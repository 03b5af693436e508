/*
 * Shows readings as rows of a list, the newest in row 0. RebuildColumns adds the three time
 * columns and then one per shown parameter, and notes in m_columns which column serves which
 * sensor port and parameter; ShowReading finds its cells through that map, so the columns have to
 * exist first. The sequence number kept in column 0 of a row is the key by which a row is found
 * again. RebuildFromCache runs the whole sequence: columns, cached rows, then the visibility of
 * the time columns.
 */
#include "ui/home/CDlgMainHomeListView.h"

#include "controls/CDpiTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/DisplayTime.h"
#include "services/CMVesk.h"
#include "services/CMVeskWrappers.h"
#include "services/ISettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/home/HomeReadingsHeader.h"
#include "ui/home/HomeValueText.h"
#include "ui/home/IHomeViewHost.h"

#include <QHeaderView>

namespace {

constexpr uint32_t kDateTitle = 10000;
constexpr uint32_t kTimeTitle = 10109;
constexpr uint32_t kListPrintFont = 906;
constexpr int kTimeColumnWidth = 100;
constexpr int kElapsedColumnWidth = 125;
constexpr int kParameterColumnWidth = 200;
// Both the unit in which a reading's elapsed time arrives and the starting value for the display
// unit.
constexpr int kSecondsUnit = 1;
constexpr int kItemDataRole = Qt::UserRole;

// Date, time and elapsed time shown per mode.
struct TimeColumns
{
    bool date;
    bool time;
    bool elapsed;
};
// Indexed directly by the time display mode, so ApplyTimeDisplayMode checks for 0 to 3 first. Mode
// 2, for example, shows columns 0 and 1 and hides column 2.
constexpr TimeColumns kTimeColumnsByMode[] = {
    {false, false, true}, {false, false, true}, {true, true, false}, {false, true, false}};

} // namespace

CDlgMainHomeListView::CDlgMainHomeListView(IHomeViewHost& host, QWidget* parent)
    : CDlgMainHomeViewBase(host, parent), m_list(new CListCtrlEx(this))
{
    SetControlId(m_list, kListControlId);
    m_list->SetGridLines(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click on a header must not sort: ShowReading writes to row 0 and trims the last row, which
    // relies on newest-first order.
    m_list->header()->setSectionsClickable(false);
    m_list->SetFontHeight(CDpiTools().ScaleY(14));
    m_list->SetPrintFontNames(MessageText(kListPrintFont), QString(), QString());
}

bool CDlgMainHomeListView::RebuildColumns()
{
    std::vector<CSensorPortParameter_s> parameters;
    // Read before anything is cleared, so that a failure leaves rows, columns and map as they
    // were.
    if (FacadeFailed(Host().Services().RefreshSensorParameters(parameters, false))) {
        return false;
    }
    // The map holds column indexes, which lose their meaning once the columns are deleted below.
    m_columns.clear();
    m_list->model()->removeRows(0, m_list->GetItemCount());
    while (m_list->GetColumnCount() > 0) {
        m_list->DeleteColumnEx(m_list->GetColumnCount() - 1);
    }
    uint32_t elapsedUnits = kSecondsUnit;
    Host().Settings().GetElapsedTimeUnits(elapsedUnits);
    // These three come first because ShowReading and ApplyTimeDisplayMode address them by the
    // fixed indexes 0, 1 and 2.
    m_list->AddColumn(MessageText(kDateTitle), kTimeColumnWidth);
    m_list->AddColumn(MessageText(kTimeTitle), kTimeColumnWidth);
    m_list->AddColumn(ToQString(FormatElapsedTimeAxisTitle(static_cast<uint16_t>(elapsedUnits))),
                      kElapsedColumnWidth);
    // The order of the display settings decides the order of the columns. A parameter that is not
    // shown, or that no sensor port offers, gets none.
    for (const auto& display : Host().CopyDisplaySettings()) {
        CSensorPortParameter_s port;
        if (display->shown != 1 || !FindSensorPortParameterIndex(display->parameterId, &port, parameters)) {
            continue;
        }
        const QString title = ToQString(port.parameterName) + " (" + ToQString(UnitIdToText(port.unitId)) + ")";
        ParamChannelMap_s entry;
        entry.channel = m_list->AddColumn(title, kParameterColumnWidth);
        entry.sensor = port.sensorPort;
        entry.parameterId = port.parameterId;
        entry.name = port.parameterName;
        m_columns.push_back(entry);
    }
    return true;
}

int CDlgMainHomeListView::ShowReading(CSensorReadingForAnInstance* reading)
{
    if (!reading || reading->GetReadingCount() == 0) {
        return 0;
    }
    // Taken before the insertion, which moves every row down by one. An empty list gives an
    // invalid index and counts as scrolled to the top.
    const QModelIndex topIndex = m_list->indexAt(QPoint(0, 0));
    const int top = topIndex.isValid() ? topIndex.row() : 0;

    m_list->InsertOrSetItem(0, 0, ToQString(FormatDisplayDate(reading->cycleTime, false)));
    m_list->model()->setData(m_list->model()->index(0, 0), static_cast<qlonglong>(reading->sequenceNumber),
                             kItemDataRole);
    m_list->SetItemEx(0, 1, ToQString(FormatDisplayTime(reading->cycleTime, false)));
    uint32_t elapsedUnits = kSecondsUnit;
    Host().Settings().GetElapsedTimeUnits(elapsedUnits);
    // A copy is converted, so the caller's reading stays in seconds; 12.5 shown in seconds becomes
    // "12.500".
    double elapsed = reading->elapsedSeconds;
    ConvertElapsedTimeUnits(&elapsed, kSecondsUnit, static_cast<uint16_t>(elapsedUnits));
    m_list->SetItemEx(0, 2, ToQString(CWideString(u"%.3f", elapsed)));

    for (int i = 0; i < reading->GetReadingCount(); ++i) {
        const SensorReading_s& record = *reading->GetReadingAt(i);
        ParamChannelMap_s column;
        // Port and parameter must both match; a record without a column is left out of the row.
        if (!FindParamChannelMapEntry(m_columns, record.sensorPort, record.parameterId, &column)) {
            continue;
        }
        const QString text = record.result != 0
                                 ? QString::fromUtf16(kFailedReadingText)
                                 : FormatValueWithDigits(record.value, Host().GetParameterDigits(record.parameterId));
        m_list->SetItemEx(0, column.channel, text);
    }

    uint32_t cacheSize = 1000;
    Host().Settings().GetCacheSize(cacheSize);
    // Drops the oldest rows from the bottom. It is a loop because the setting is read anew for
    // each reading and may have shrunk by more than one row.
    while (static_cast<uint32_t>(m_list->GetItemCount()) > cacheSize) {
        m_list->model()->removeRow(m_list->GetItemCount() - 1);
    }
    if (top > 0) {
        // The user scrolled down: the rows being read stay where they are.
        const int rowHeight = std::max(1, m_list->sizeHintForRow(0));
        // With top 40, a viewport of 400 and rows of 20, perPage is 20 and keep is 60: the row
        // that was 59, the last one in view, before the insertion. Near the end of the list keep
        // is limited to the last row.
        const int perPage = m_list->viewport()->height() / rowHeight;
        const int keep = std::min(top + perPage, m_list->GetItemCount() - 1);
        m_list->scrollTo(m_list->model()->index(keep, 0), QAbstractItemView::EnsureVisible);
    }
    return 1;
}

// Each replayed reading goes in at the top, so the last one in the cache ends up in row 0. The
// time mode is applied at the end because the columns are new and RebuildColumns does not set
// their visibility.
void CDlgMainHomeListView::RebuildFromCache()
{
    std::vector<CSensorReadingForAnInstance> cache;
    Host().CopyCache(cache);
    RebuildColumns();
    for (CSensorReadingForAnInstance& reading : cache) {
        ShowReading(&reading);
    }
    ApplyTimeDisplayMode();
}

long long CDlgMainHomeListView::GetRowItemData(int row) const
{
    if (row < 0 || row >= m_list->GetItemCount()) {
        return -1;
    }
    return m_list->model()->index(row, 0).data(kItemDataRole).toLongLong();
}

// Searches from the newest row down, so the newest wins if a number occurs twice.
int CDlgMainHomeListView::FindRow(long long itemData) const
{
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (GetRowItemData(row) == itemData) {
            return row;
        }
    }
    return -1;
}

// The fraction is cut off before the search: 57.9 looks for 57. When the row has already been
// trimmed, selection and scroll position stay unchanged.
void CDlgMainHomeListView::SelectRowByItemData(double itemData)
{
    const int row = FindRow(static_cast<long long>(itemData));
    if (row < 0) {
        return;
    }
    m_list->SelectItem(row);
    m_list->scrollTo(m_list->model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

// Until the time columns exist the call does nothing, and the mode is not stored either.
void CDlgMainHomeListView::SetTimeDisplayMode(int mode)
{
    if (m_list->GetColumnCount() < 3) {
        return;
    }
    m_timeDisplayMode = mode;
    ApplyTimeDisplayMode();
    m_list->viewport()->update();
}

void CDlgMainHomeListView::ApplyTimeDisplayMode()
{
    if (m_timeDisplayMode < 0 || m_timeDisplayMode > 3 || m_list->GetColumnCount() < 3) {
        return;
    }
    const TimeColumns& shown = kTimeColumnsByMode[m_timeDisplayMode];
    m_list->ShowColumn(0, shown.date);
    m_list->ShowColumn(1, shown.time);
    m_list->ShowColumn(2, shown.elapsed);
}

bool CDlgMainHomeListView::PrintList()
{
    QString title;
    for (const QString& line : HomeReadingsHeaderLines(Host().Services())) {
        title += line + "\n";
    }
    return m_list->Print(title, true, false, true);
}

void CDlgMainHomeListView::resizeEvent(QResizeEvent* event)
{
    CDlgMainHomeViewBase::resizeEvent(event);
    // No layout manages the list, so it is fitted to the widget by hand here.
    m_list->setGeometry(rect());
}
