/*
 * Runs the dialog that adds a site or edits a stored one. The constructor builds the controls and
 * fills them; for an existing site ReadSiteRecord copies the database record into m_record and its
 * name into m_storedName. OK goes through SaveSite to StoreSite, which validates the form into
 * m_record, checks that the site may be changed and writes it. After that the dashboard list and
 * the tree are told and the dialog closes. A refusal or an error on the way leaves it open.
 */
#include "ui/mydata/CDlgPopUpSiteEdit.h"

#include "device/Catalogue.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CImageExt.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocationHeader.h"
#include "ui/mydata/CDlgPopupSiteImage.h"
#include "ui/mydata/MyDataTreeRequests.h"
#include "ui/mydata/SiteFormControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kAddSiteText = 299;
constexpr uint32_t kEditSiteText = 300;
constexpr uint32_t kSiteHasLogsText = 878;
constexpr uint32_t kSiteLoggingText = 671;
constexpr char kDefaultSitePicture[] = "DefaultSitePicture.bmp";

// True only while a ready device runs or holds a suspended log for this site. Outer blanks and
// case do not count, so "Pump 1 " matches "pump 1"; a device without a site name matches no site.
bool IsDeviceLoggingFor(const QString& name)
{
    CMVesk* vesk = GetMainViewVesk();
    if (!vesk || !vesk->IsDeviceReady()) {
        return false;
    }
    const uint16_t status = vesk->GetLastDeviceStatus();
    const QString deviceSite = ToQString(vesk->GetSiteName()).trimmed();
    return (status == kLogRunning || status == kLogSuspended) && !deviceSite.isEmpty() &&
           deviceSite.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

CDlgPopUpSiteEdit::CDlgPopUpSiteEdit(QWidget* parent, int mode, const QString& siteName)
    : QDialog(parent), m_mode(mode), m_siteName(siteName)
{
    auto* layout = new QVBoxLayout(this);
    m_controls = new SiteFormControls(this);
    layout->addLayout(m_controls->Layout());
    const PopupFoot foot = AddPopupFoot(this, layout);
    CBitmapButtonEx* ok = foot.ok;
    CBitmapButtonEx* cancel = foot.cancel;

    connect(ok, &QPushButton::clicked, this, &CDlgPopUpSiteEdit::SaveSite);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_controls->ImportPhotoButton(), &QPushButton::clicked, this, &CDlgPopUpSiteEdit::OnImportPhoto);
    connect(m_controls, &SiteFormControls::PhotoDoubleClicked, this, [this] {
        CDlgPopupSiteImage image(this, m_photoPath);
        image.exec();
    });
    SiteFormControls* controls = m_controls;
    connect(m_controls->AvailableList(), &QListWidget::itemDoubleClicked, this, [controls] {
        controls->MoveSelectedConnection(controls->AvailableList(), controls->SiteList());
    });
    connect(m_controls->SiteList(), &QListWidget::itemDoubleClicked, this, [controls] {
        controls->MoveSelectedConnection(controls->SiteList(), controls->AvailableList());
    });
    // Enter does what OK does wherever the focus is, but on another button; Escape cancels.
    ok->setDefault(true);
    FillSiteFields();
}

// Puts every control into the state of an empty form first. ReadSiteRecord then overwrites only
// what the stored site has, so a site without coordinates keeps the zeros and the cleared check
// box.
void CDlgPopUpSiteEdit::FillSiteFields()
{
    QLineEdit* name = m_controls->NameEdit();
    name->setEnabled(true);
    name->setReadOnly(false);
    for (CComboBoxExt* list : {m_controls->LatitudeList(), m_controls->LongitudeList(), m_controls->UnitList()}) {
        list->setCurrentIndex(0);
    }
    m_controls->CoordinatesCheck()->setEnabled(true);
    m_controls->CoordinatesCheck()->setChecked(false);
    m_controls->EnableCoordinateControls(false);
    for (QWidget* button : {m_controls->AddNoteButton(), m_controls->ViewNotesButton(),
                            m_controls->AddConnectionButton(), m_controls->RemoveConnectionButton()}) {
        button->setEnabled(false);
    }
    const QString zero = TrimTrailingZeros(QString::fromStdU16String(FormatTextOf(u"%2.10f", 0.0)));
    for (QLineEdit* edit : {m_controls->LatitudeEdit(), m_controls->LongitudeEdit(), m_controls->ElevationEdit()}) {
        edit->setText(zero);
    }
    if (m_mode == kModeNew) {
        SetWindowTextById(this, kAddSiteText);
        m_controls->SelectLastUsedUnits();
        m_photoPath = QDir(SiteImagesFolder()).filePath(QString::fromLatin1(kDefaultSitePicture));
        m_controls->ShowSitePhoto(m_photoPath);
    } else {
        SetWindowTextById(this, kEditSiteText);
        ReadSiteRecord();
    }
    m_controls->FillConnectionLists(m_record.connectionIds);
    // Must come after ReadSiteRecord, because it decides from the record's log files and the state
    // of the coordinates check box.
    UpdateEditState();
    name->setFocus();
    name->selectAll();
}

bool CDlgPopUpSiteEdit::ReadSiteRecord()
{
    m_controls->NameEdit()->setText(m_siteName);
    ILocationMaster* sites = GetLocationMasterInterface();
    CLocationHeader header;
    // Without a location master the result is set to 1, so that case is reported like a failed
    // load.
    const int result = sites ? sites->LoadSites(header, 1) : 1;
    if (result != 0) {
        ShowSiteDatabaseError(result);
        return false;
    }
    const auto found = std::find_if(header.locations.begin(), header.locations.end(), [&](const auto& record) {
        return record && record->name.CompareNoCase(ToWideString(m_siteName)) == 0;
    });
    if (found != header.locations.end()) {
        // The whole record is copied, not just the fields on the form. ReplaceSite later writes
        // all of it back, so the parts that the form does not show are kept.
        m_record = **found;
        m_storedName = m_record.name;
        m_groupName = ToQString(m_record.group);
        m_kind = m_record.kind;
        m_photoFileName = ToQString(m_record.photo);
        // Coordinates count as absent only when all three values are zero: 0, 0 with elevation 12
        // are shown, while 0, 0, 0 leaves the box cleared.
        const bool hasCoordinates = m_record.latitude != 0.0 || m_record.longitude != 0.0 || m_record.elevation != 0.0;
        if (hasCoordinates) {
            m_controls->CoordinatesCheck()->setChecked(true);
            m_controls->ShowCoordinates(m_record, SiteFormControls::NumberStyle::TenDecimals, kHemisphereEast);
        }
    }
    m_photoPath = m_photoFileName.isEmpty() ? QString() : QDir(SiteImagesFolder()).filePath(m_photoFileName);
    m_controls->ShowSitePhoto(m_photoPath);
    return true;
}

// A new site has no logs yet and keeps all its fields open. For a stored one the general rules
// come first and the logging lock last, so that the lock wins.
void CDlgPopUpSiteEdit::UpdateEditState()
{
    if (m_mode == kModeNew) {
        return;
    }
    QLineEdit* name = m_controls->NameEdit();
    name->setEnabled(true);
    // The name cannot be changed once the site has log files, but it can still be selected and
    // copied.
    name->setReadOnly(!m_record.logFiles.empty());
    m_controls->EnableCoordinateControls(m_controls->CoordinatesCheck()->isChecked());
    if (IsDeviceLoggingFor(m_siteName)) {
        name->setReadOnly(true);
        name->setEnabled(false);
        m_controls->CoordinatesCheck()->setEnabled(false);
        m_controls->EnableCoordinateControls(false);
    }
}

// Writes to m_record only when both name and coordinates are accepted. m_siteName takes the typed
// name as soon as that passes, so later checks on the stored site must use m_storedName.
bool CDlgPopUpSiteEdit::ValidateSite()
{
    QString name;
    if (!m_controls->ValidateName(InvalidNameBox::CaptionOnly, name)) {
        return false;
    }
    m_siteName = name;
    SiteCoordinates coordinates;
    if (!m_controls->ValidateCoordinates(coordinates)) {
        return false;
    }
    m_record.latitude = coordinates.latitude;
    m_record.longitude = coordinates.longitude;
    m_record.elevation = coordinates.elevation;
    m_record.elevationUnit = coordinates.elevationUnit;
    return true;
}

// Asked again at saving because a log may have been started since the form was filled. The lock
// set by UpdateEditState reflects only the moment of opening.
QString CDlgPopUpSiteEdit::CanEditSite() const
{
    if (m_mode != kModeExisting) {
        return {};
    }
    // Compared exactly, so for a site with logs even a change of case is refused.
    if (!m_record.logFiles.empty() && m_controls->NameEdit()->text() != ToQString(m_storedName)) {
        return MessageText(kSiteHasLogsText);
    }
    if (IsDeviceLoggingFor(ToQString(m_storedName))) {
        return MessageText(kSiteLoggingText);
    }
    return {};
}

bool CDlgPopUpSiteEdit::StoreSite()
{
    if (!ValidateSite()) {
        return false;
    }
    const QString refusal = CanEditSite();
    if (!refusal.isEmpty()) {
        GetPromptSink().ShowBox(this, refusal, kMessageBoxOk);
        return false;
    }
    const WaitCursor wait;
    m_record.name = ToWideString(m_siteName);
    // Only a new site takes its group from the selection in the tree. An edited one keeps the
    // group and kind of its record, whatever is selected now.
    if (m_mode == kModeNew) {
        if (IMainView* view = GetMainView()) {
            m_groupName = view->GetSelectedMyDataSiteGroup();
        }
        m_record.group = ToWideString(m_groupName);
        m_record.kind = m_kind;
    }
    // When no photo was copied, the record keeps the photo name it had.
    if (SiteFormControls::CopySitePhoto(m_photoPath, m_photoFileName)) {
        m_record.photo = ToWideString(m_photoFileName);
    }
    m_record.connectionIds = m_controls->SiteConnectionIds();
    if (m_controls->CoordinatesCheck()->isChecked()) {
        m_controls->SaveLastUsedUnits();
    }
    // The stored name decides between replacing and adding: an edited site with a stored name
    // replaces that record, and anything else is added as a new one.
    ILocationMaster* sites = GetLocationMasterInterface();
    if (!sites) {
        return false;
    }
    // An edited site replaces the record of its previous name, so a new name moves the site.
    const int result = m_mode != kModeNew && !m_storedName.IsEmpty() ? sites->ReplaceSite(m_storedName, m_record)
                                                                      : sites->AddSiteRecord(m_record);
    if (result != 0) {
        ShowSiteDatabaseError(result);
        m_controls->NameEdit()->setFocus();
        m_controls->NameEdit()->selectAll();
        return false;
    }
    // Moves on only after the database accepted the record, so a failed attempt can be repeated
    // against the old name.
    m_storedName = m_record.name;
    return true;
}

bool CDlgPopUpSiteEdit::SaveSite()
{
    // Taken before StoreSite, which overwrites m_storedName. When "Dam" becomes "Dam East", the
    // tree needs "Dam" as the old name to find the item.
    const QString previousName = ToQString(m_storedName);
    if (!StoreSite()) {
        return false;
    }
    if (IMainView* view = GetMainView()) {
        view->FillDashboardSiteCombo();
    }
    MyDataTreeChange change;
    change.itemKind = kTreeNodeSite;
    change.itemText = m_siteName;
    change.itemKey = m_siteName;
    change.action = m_mode == kModeNew ? kTreeActionAddItem : kTreeActionRenameSite;
    if (m_mode != kModeNew) {
        change.oldName = previousName;
    }
    SetSiteParent(change, m_groupName);
    PostMyDataTreeChange(change, m_mode == kModeNew);
    accept();
    return true;
}

// The picture is only shown and remembered here. StoreSite hands it to CopySitePhoto after OK, so
// Cancel leaves the site's record with its earlier photo.
void CDlgPopUpSiteEdit::OnImportPhoto()
{
    QString path;
    if (m_controls->ChoosePhoto(path)) {
        m_controls->ShowSitePhoto(path);
        m_photoPath = path;
        m_photoFileName = QFileInfo(path).fileName();
    }
}
