/*
 * Shows a log as a flat table with three time columns followed by one column per recorded channel.
 * A new log takes two calls: SetLogData hands the snapshot to the model, and RefreshList with 1
 * then builds the columns and sets the row count from it. The code relies on two fixed orders:
 * date, time and elapsed time are columns 0 to 2, and item n is row n of the log.
 */
#include "ui/mydata/CDlgPanelMyDataViewList.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <array>

namespace {

constexpr uint32_t kLogDateTitle = 10000;
constexpr uint32_t kLogTimeTitle = 10109;
constexpr int kLogTimeColumnWidth = 100;
constexpr int kValueColumnWidth = 125;
constexpr int kLogListFontHeight = 14;
// Elapsed time has three decimals, so 12.5 is shown as 12.500.
constexpr char16_t kElapsedFormat[] = u"%.3f";

// Date, time and elapsed columns shown, by time display mode.
constexpr std::array<std::array<bool, 3>, 4> kLogTimeColumnsByMode{{
    {true, true, true},
    {false, false, true},
    {true, true, false},
    {false, true, false},
}};

} // namespace

CDlgPanelMyDataViewList::CDlgPanelMyDataViewList(ISettings& settings, QWidget* parent)
    : CTWDialog(parent), m_settings(settings), m_model(settings)
{
    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kListId);
    m_list->SetDataModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Equal row heights spare the tree view from measuring each row, which counts in a long log.
    // The next two settings make the tree look and act like a plain table.
    m_list->setUniformRowHeights(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
}

bool CDlgPanelMyDataViewList::OnInitDialog()
{
    CTWDialog::OnInitDialog();
    InitControls();
    return true;
}

void CDlgPanelMyDataViewList::InitControls()
{
    // Items must stay in log order for SelectRow to hit the right one, so the header takes no
    // clicks.
    m_list->header()->setSectionsClickable(false);
    m_list->SetFontHeight(Dpi().ScaleY(kLogListFontHeight));
    m_list->SetGridLines(true);
}

void CDlgPanelMyDataViewList::resizeEvent(QResizeEvent* event)
{
    CTWDialog::resizeEvent(event);
    m_list->setGeometry(rect());
}

void CDlgPanelMyDataViewList::SetLogData(const MyDataLogSnapshot& log)
{
    m_model.SetLog(log);
}

int CDlgPanelMyDataViewList::RefreshList(int flag)
{
    if (flag == 1) {
        BuildColumns();
        ResetItems();
        m_list->SetGridLines(true);
    }
    return 0;
}

// Drops all columns and builds them again, with channel columns starting at index 3. Without a log
// only the three time columns remain.
void CDlgPanelMyDataViewList::BuildColumns()
{
    // The rows go first, so that none is drawn against columns that are being removed.
    m_model.SetItemCount(0);
    // Later columns move down after each deletion, so column 0 is deleted until none is left.
    while (m_list->GetColumnCount() > 0) {
        m_list->DeleteColumnEx(0);
    }
    uint32_t unit = 0;
    m_settings.GetElapsedTimeUnits(unit);
    m_list->AddColumn(MessageText(kLogDateTitle), kLogTimeColumnWidth);
    m_list->AddColumn(MessageText(kLogTimeTitle), kLogTimeColumnWidth);
    const int elapsed = m_list->AddColumn(ToQString(FormatElapsedTimeAxisTitle(static_cast<uint16_t>(unit))),
                                          kValueColumnWidth);
    m_model.SetColumnFormat(elapsed, QString::fromUtf16(kElapsedFormat));
    const MyDataLogSnapshot& log = m_model.GetLog();
    if (!log) {
        return;
    }
    // Every channel gets its column, the barometric adjustment (5000) and 5001 included.
    for (const LogChannelHeader& header : log->headers) {
        const int column = m_list->AddColumn(ChannelTitle(header), kValueColumnWidth);
        CWideString format;
        // Only a result of 1 brings a usable format; for other channels none is set here.
        if (GetParameterNumberFormat(header.parameterId, format) == 1) {
            m_model.SetColumnFormat(column, ToQString(format));
        }
    }
}

// Has the same form as the channel labels in the graph, name and then unit in brackets, so a
// column can be matched to its trace.
QString CDlgPanelMyDataViewList::ChannelTitle(const LogChannelHeader& header) const
{
    return ToQString(ParameterIdToText(header.parameterId)) + QStringLiteral(" ( ") +
           ToQString(UnitIdToText(header.unitId)) + QStringLiteral(" ) ");
}

void CDlgPanelMyDataViewList::ResetItems()
{
    m_model.SetItemCount(0);
    m_list->SetGridLines(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsClickable(false);
    const MyDataLogSnapshot& log = m_model.GetLog();
    // The model counts in int, so a larger row count is cut to INT32_MAX, and no log means no
    // rows.
    m_model.SetItemCount(log ? static_cast<int>(std::min<size_t>(log->rows.GetCount(), INT32_MAX)) : 0);
}

bool CDlgPanelMyDataViewList::HasFocus() const
{
    return m_list->hasFocus();
}

bool CDlgPanelMyDataViewList::Print(const QString& title)
{
    return m_list->Print(title, true, false, true);
}

// The row arrives as a double because it is read from a graph channel whose y values are row
// numbers. The cast drops the fraction, so 41.9 selects row 41.
void CDlgPanelMyDataViewList::SelectRow(double row)
{
    const int item = static_cast<int>(row);
    m_list->SelectItem(item);
    // A row the model does not have gives an invalid index, and the list then does not scroll.
    const QModelIndex index = m_model.index(item, 0);
    if (index.isValid()) {
        m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    }
}

void CDlgPanelMyDataViewList::SetTimeDisplayMode(int mode)
{
    // Needs the three time columns to exist already. Mode 1, for example, hides columns 0 and 1
    // and shows column 2; before the columns are built only the repaint takes place.
    if (m_list->GetColumnCount() >= 3 && mode >= 0 && mode < static_cast<int>(kLogTimeColumnsByMode.size())) {
        for (int column = 0; column < 3; ++column) {
            m_list->ShowColumn(column, kLogTimeColumnsByMode[mode][column]);
        }
    }
    m_list->viewport()->update();
}
