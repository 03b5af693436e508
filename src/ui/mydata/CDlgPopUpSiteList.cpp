/*
 * Shows the sites of the database as rows of name and coordinates, and hands the picked name back
 * to the caller. The constructor builds the controls, connects them and ends in InitControls,
 * which fills the list and sets the first selection. Adding, editing and deleting go through the
 * edit dialog or the database helper, then reload the whole list rather than patching a row, so
 * the rows follow what is stored. UpdateButtons has to run after a change of selection or of the
 * instrument's status, because it decides from both what may be edited. The name is released to
 * the caller once OnOK has marked it as chosen.
 */
#include "ui/mydata/CDlgPopUpSiteList.h"

#include "device/Catalogue.h"
#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/CDlgPopUpSiteEdit.h"
#include "ui/mydata/InstrumentSiteWrite.h"
#include "ui/mydata/MyDataTreeRequests.h"
#include "ui/mydata/SiteFormControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSitesLabel = 1786;
constexpr int kHintLabel = 1794;
constexpr int kSiteListInfoIcon = 1812;
constexpr int kSetButton = 1201;
constexpr int kSiteListHintBitmap = 442;
constexpr uint32_t kSiteListWindowText = 1217;
constexpr uint32_t kNameColumnText = 325;
constexpr uint32_t kCoordinatesColumnText = 326;
constexpr uint32_t kSitesText = 1218;
constexpr uint32_t kHintText = 1219;
constexpr uint32_t kDeleteQuestion = 105;
constexpr int kNameColumnWidth = 100;
constexpr int kCoordinatesColumnWidth = 390;
constexpr int kSiteListFontHeight = 14;
constexpr uint32_t kSiteListNorthText = 10068;
constexpr uint32_t kSiteListSouthText = 10069;
constexpr uint32_t kEastSystemText = 10070;
constexpr uint32_t kWestSystemText = 10071;
constexpr uint32_t kFeetText = 331;
constexpr uint32_t kMetresText = 332;
constexpr uint16_t kLogReady = 10;
constexpr uint16_t kLogPending = 11;

// A bitmap button of the list: id, bitmaps (normal, pressed, hot, disabled) and tooltip text.
struct ListButton
{
    int id;
    int bitmaps[4];
    uint32_t toolTipText;
};
// The constructor builds the buttons from this table and InitControls shows or hides them by it,
// so a new entry gets both; its click must still be connected by hand.
constexpr ListButton kListButtons[] = {
    {CDlgPopUpSiteList::kNewButton, {353, 354, 353, 353}, 327},
    {CDlgPopUpSiteList::kEditButton, {350, 351, 350, 349}, 328},
    {CDlgPopUpSiteList::kDeleteButton, {344, 345, 344, 343}, 329},
};

QString SiteListSystemText(uint32_t id)
{
    return MessageText(id);
}

// Fifteen significant digits drop trailing zeros and binary rounding noise: 45.5 gives "45.5", and
// a stored 0.30000000000000004 gives "0.3".
QString Shortest(double value)
{
    return ToQString(CWideString(u"%.15g", value));
}

} // namespace

// Signs are turned into letters: a latitude of -33.5 becomes 33.5 with the south letter, and zero
// counts as north. An elevation unit that is neither feet nor metres leaves the number without a
// unit.
QString CDlgPopUpSiteList::FormatCoordinates(double latitude, double longitude, double elevation, uint32_t unit)
{
    QString latitudeLetter = SiteListSystemText(kSiteListNorthText);
    if (latitude < 0.0) {
        latitude = -latitude;
        latitudeLetter = SiteListSystemText(kSiteListSouthText);
    }
    QString longitudeLetter = SiteListSystemText(kEastSystemText);
    // Longitude is counted eastwards from 0 to 360, so values above 180 lie in the west: 284.5
    // becomes 360 - 284.5 = 75.5 with the west letter. Exactly 180 stays east.
    if (longitude > 180.0) {
        longitude = 360.0 - longitude;
        longitudeLetter = SiteListSystemText(kWestSystemText);
    }
    QString unitText;
    if (unit == kElevationFeet) {
        unitText = MessageText(kFeetText);
    } else if (unit == kElevationMetres) {
        unitText = MessageText(kMetresText);
    }
    return Shortest(latitude) + latitudeLetter + QLatin1Char(' ') + Shortest(longitude) + longitudeLetter +
           QLatin1Char(' ') + Shortest(elevation) + unitText;
}

CDlgPopUpSiteList::CDlgPopUpSiteList(CMVesk& vesk, ILocationMaster& locations, int mode, const QString& preselect,
                                     QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_sites(locations), m_mode(mode)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* sites = new CLabel(this);
    SetControlId(sites, kSitesLabel);
    sites->SetText(MessageText(kSitesText));
    sites->SetFontBold(true);
    QFont bold = sites->font();
    bold.setBold(true);
    // The width is measured with a bold copy of the font, since bold text is wider and would be
    // cut off by a width taken from the regular one; 4 pixels are added as slack.
    sites->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(MessageText(kSitesText)) + 4);
    title->addWidget(sites);
    title->addStretch(1);
    auto* set = new CBitmapButtonEx(this);
    SetControlId(set, kSetButton);
    set->hide();
    for (const ListButton& entry : kListButtons) {
        auto* button = new CBitmapButtonEx(this);
        SetControlId(button, entry.id);
        // Without its pictures the button says what it does.
        if (LoadBitmapResource(entry.bitmaps[0]).isNull()) {
            button->setText(MessageText(entry.toolTipText));
        } else {
            // The table keeps pressed before hot while this call takes hot before pressed, hence
            // indexes 0, 2, 1, 3.
            button->LoadBitmaps(entry.bitmaps[0], entry.bitmaps[2], entry.bitmaps[1], entry.bitmaps[3], 0);
        }
        button->SetToolTipText(MessageText(entry.toolTipText), true);
        title->addWidget(button);
    }
    layout->addLayout(title);
    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kSiteList);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsClickable(false);
    m_list->SetFontHeight(CDpiTools().ScaleY(kSiteListFontHeight));
    m_list->AddColumn(MessageText(kNameColumnText), kNameColumnWidth);
    m_list->AddColumn(MessageText(kCoordinatesColumnText), kCoordinatesColumnWidth);
    // A column is at least as wide as its title in the language shown.
    QHeaderView* header = m_list->header();
    // The header draws its margin on both sides of a title. With a margin of 4 this gives 10, so a
    // title 120 pixels wide raises a 100 pixel column to 130, while a shorter title leaves the
    // column as it is.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    for (const int column : {0, 1}) {
        const QString title = m_list->model()->headerData(column, Qt::Horizontal).toString();
        header->resizeSection(column, std::max(header->sectionSize(column),
                                               header->fontMetrics().horizontalAdvance(title) + margins));
    }
    layout->addWidget(m_list, 1);
    auto* hintRow = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kSiteListInfoIcon);
    icon->SetBitmapResource(kSiteListHintBitmap);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    icon->hide();
    auto* hint = new CLabel(this);
    SetControlId(hint, kHintLabel);
    hint->SetText(MessageText(kHintText));
    hint->hide();
    hintRow->addWidget(icon);
    hintRow->addWidget(hint, 1);
    layout->addLayout(hintRow);
    const PopupFoot foot = AddPopupFoot(this, layout);
    CBitmapButtonEx* ok = foot.ok;
    CBitmapButtonEx* cancel = foot.cancel;
    resize(CDpiTools().ScaleX(560), CDpiTools().ScaleY(420));

    connect(ok, &QPushButton::clicked, this, &CDlgPopUpSiteList::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FindControl<QPushButton>(this, kNewButton), &QPushButton::clicked, this, [this] {
        EditSite(CDlgPopUpSiteEdit::kModeNew, QString());
        UpdateButtons();
    });
    connect(FindControl<QPushButton>(this, kEditButton), &QPushButton::clicked, this, &CDlgPopUpSiteList::OnEdit);
    connect(FindControl<QPushButton>(this, kDeleteButton), &QPushButton::clicked, this,
            &CDlgPopUpSiteList::DeleteSelectedSite);
    // In the picking mode a double click starts no edit; there the choice is confirmed with OK or
    // Enter.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_mode == kModeManage) {
            OnEdit();
        }
    });
    // m_chosen follows the selection all the time, but it stays invisible to the caller until OnOK
    // sets m_chosenSet.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_chosen = SelectedSiteName();
        UpdateButtons();
    });
    // This comes last because it looks controls up by id, the foot's buttons included, and because
    // the selection it makes must already reach the handler connected above.
    InitControls(preselect);
}

// Saving here covers every way of closing, OK as well as Cancel. The list still exists at this
// point, as child widgets are deleted later, by the base class destructor.
CDlgPopUpSiteList::~CDlgPopUpSiteList()
{
    SaveColumnWidths();
}

// Order matters: the rows must be there before one can be selected, and the buttons are set last,
// from the final selection. A preselected name that is not in the list leaves no row selected;
// without a preselected name the first row is taken.
void CDlgPopUpSiteList::InitControls(const QString& preselect)
{
    SetWindowTextById(this, kSiteListWindowText);
    const bool manage = m_mode == kModeManage;
    for (const ListButton& entry : kListButtons) {
        FindControl<QWidget>(this, entry.id)->setVisible(manage);
    }
    FindControl<QWidget>(this, kIdCancel)->setVisible(!manage);
    std::vector<int> widths(2, 0);
    ISettings* settings = GetSettingsInterface();
    // A result of 0 means the widths were read. A width of 0 or less is passed over, so that
    // column keeps the width the constructor gave it.
    if (settings && settings->GetSiteListColumnWidths(widths) == 0) {
        for (int column = 0; column < 2; ++column) {
            if (widths[column] > 0) {
                m_list->SetColumnWidthEx(column, widths[column]);
            }
        }
    }
    FillSiteList();
    m_list->setFocus();
    if (!preselect.isEmpty()) {
        // A site sent to the instrument is read back after a failure, and its box names what it holds.
        if (m_vesk.UpdateSiteAfterConnect(
                [this](const CLocation& site) { WriteSiteToInstrument(this, m_vesk, site); }) == 0) {
            FillSiteList();
        }
        SelectSite(preselect);
    } else if (m_list->GetItemCount() > 0) {
        m_list->SelectItem(0);
    }
    UpdateButtons();
}

// Empties the list first, so after a failed read it stays empty, the error is shown and the result
// is false. Removing the rows loses the selection; callers that want one must select again
// afterwards.
bool CDlgPopUpSiteList::FillSiteList()
{
    while (m_list->GetItemCount() > 0) {
        m_list->model()->removeRow(0);
    }
    CLocationHeader header;
    const int result = m_sites.LoadSites(header, 1);
    if (result != 0) {
        ShowSiteListReadError(result);
        return false;
    }
    // These pointers are borrowed: the records belong to header and live until the end of this
    // function, which is why the rows receive texts and no pointers. Sorting the pointers leaves
    // the records where they are.
    std::vector<CLocation*> sorted;
    for (const auto& record : header.locations) {
        if (record) {
            sorted.push_back(record.get());
        }
    }
    SortSiteList(sorted);
    int row = 0;
    for (const CLocation* site : sorted) {
        m_list->InsertOrSetItem(row, 0, ToQString(site->name));
        m_list->InsertOrSetItem(row, 1,
                                FormatCoordinates(site->latitude, site->longitude, site->elevation, site->elevationUnit));
        ++row;
    }
    return true;
}

QString CDlgPopUpSiteList::SelectedSiteName() const
{
    const int row = m_list->GetFirstSelectedItem();
    return row < 0 ? QString() : m_list->GetItemText(row, 0);
}

// Tells whether the instrument is using the named site in a log, which bars the site from editing.
// It needs a ready device, a non-empty device site equal to the name apart from outer blanks (case
// counts), and a fitting status. Running and suspended logs always count; ready and pending ones
// count when the flag is true, as EditSite passes it, while UpdateButtons passes false.
bool CDlgPopUpSiteList::IsDeviceSite(const QString& name, bool includeReadyAndPending) const
{
    if (!m_vesk.IsDeviceReady()) {
        return false;
    }
    const QString deviceSite = ToQString(m_vesk.GetSiteName()).trimmed();
    if (deviceSite.isEmpty() || deviceSite != name.trimmed()) {
        return false;
    }
    const uint16_t status = m_vesk.GetLastDeviceStatus();
    return status == kLogRunning || status == kLogSuspended ||
           (includeReadyAndPending && (status == kLogReady || status == kLogPending));
}

// Edit and Delete need a selected row that is not in use by the instrument. OK needs a row only
// when picking; in the managing mode it also serves to close the dialog, so it stays enabled even
// for an empty list.
void CDlgPopUpSiteList::UpdateButtons()
{
    const QString selected = SelectedSiteName();
    const bool hasSelection = m_list->GetFirstSelectedItem() >= 0;
    const bool editable = hasSelection && !IsDeviceSite(selected, false);
    FindControl<QWidget>(this, kEditButton)->setEnabled(editable);
    FindControl<QWidget>(this, kDeleteButton)->setEnabled(editable);
    FindControl<QWidget>(this, kIdOk)->setEnabled(hasSelection || m_mode == kModeManage);
}

// The instrument's status can change while another window is in front, so Edit and Delete are
// disabled on losing activation and judged afresh when it returns. This also happens around the
// edit dialog.
void CDlgPopUpSiteList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            UpdateButtons();
        } else {
            FindControl<QWidget>(this, kEditButton)->setEnabled(false);
            FindControl<QWidget>(this, kDeleteButton)->setEnabled(false);
        }
    }
    QDialog::changeEvent(event);
}

// Ignores case and stops at the first match. The old selection is cleared beforehand, so an
// unknown or empty name ends with nothing selected, and the selection handler then empties
// m_chosen too.
void CDlgPopUpSiteList::SelectSite(const QString& name)
{
    m_list->clearSelection();
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row, 0).compare(name, Qt::CaseInsensitive) == 0) {
            m_list->SelectItem(row);
            break;
        }
    }
}

void CDlgPopUpSiteList::EditSite(int mode, const QString& siteName)
{
    // A new site has no name to compare yet, so this check applies to existing sites alone. The
    // status is asked again here because it may have changed since the buttons were last set.
    if (mode != CDlgPopUpSiteEdit::kModeNew && IsDeviceSite(siteName, true)) {
        return;
    }
    CDlgPopUpSiteEdit edit(nullptr, mode, siteName);
    if (edit.exec() == QDialog::Accepted) {
        FillSiteList();
        // The name is taken from the dialog and not from siteName, because the edit may have
        // renamed the site and the row must be found under its new name.
        m_current = edit.GetSiteName();
    }
    m_list->setFocus();
    SelectSite(m_current);
}

void CDlgPopUpSiteList::OnEdit()
{
    const QString name = SelectedSiteName();
    if (!name.isEmpty()) {
        EditSite(CDlgPopUpSiteEdit::kModeExisting, name);
        UpdateButtons();
    }
}

void CDlgPopUpSiteList::DeleteSelectedSite()
{
    const int index = m_list->GetFirstSelectedItem();
    if (index < 0) {
        return;
    }
    // The name is copied before the question and the refill, since the row it comes from is
    // removed by FillSiteList. It also restores the selection when the user answers No.
    m_current = m_list->GetItemText(index, 0);
    if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kDeleteQuestion) != kMessageBoxIdYes) {
        SelectSite(m_current);
        m_list->setFocus();
        UpdateButtons();
        return;
    }
    DeleteSiteWithFiles(m_vesk, ToWideString(m_current));
    FillSiteList();
    UpdateButtons();
    PostMyDataTreeRebuild();
    const int rows = m_list->GetItemCount();
    if (rows > 0) {
        // The same index now holds the site that followed the deleted one. Deleting index 1 of 5
        // selects index 1 again; deleting index 4 leaves 4 rows, so 4 >= 4 selects the new last
        // row, 3.
        m_list->SelectItem(index >= rows ? rows - 1 : index);
        m_list->setFocus();
    }
    UpdateButtons();
}

// Reads the name once more from the selected row and records whether there was one. Both members
// are set before accept ends the dialog, so they are ready when the caller asks.
void CDlgPopUpSiteList::OnOK()
{
    m_chosen = SelectedSiteName();
    m_chosenSet = !m_chosen.isEmpty();
    accept();
}

// Gives an empty name after Cancel even though m_chosen may hold the last highlighted row.
QString CDlgPopUpSiteList::GetSelectedSiteName() const
{
    return m_chosenSet ? m_chosen : QString();
}

int CDlgPopUpSiteList::GetSelectedSiteName(QString& name) const
{
    if (!m_chosenSet) {
        return 0;
    }
    name = m_chosen;
    return 1;
}

// Enter and Escape are handled here and return at once, so QDialog does not process them a second
// time; its own Enter handling would click the default button, whichever that is.
void CDlgPopUpSiteList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_Delete:
        DeleteSelectedSite();
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// The widths are stored in column order, name first, as InitControls reads them back. Without a
// settings interface nothing is saved.
void CDlgPopUpSiteList::SaveColumnWidths()
{
    if (ISettings* settings = GetSettingsInterface()) {
        settings->SetSiteListColumnWidths({m_list->columnWidth(0), m_list->columnWidth(1)});
    }
}
