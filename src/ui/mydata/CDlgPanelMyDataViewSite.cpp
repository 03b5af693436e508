/*
 * Lets the user enter a new site or edit a stored one, saves it to the site database and, when the
 * connected instrument carries that site, writes it there too. LoadForm has to follow
 * construction, as it fills the controls and the two records. m_loaded is the site as stored, and
 * its name is the key for replacing it, for its notes and for the match with the instrument;
 * m_working collects the edits. The save button runs ApplySiteForm, which calls SaveSite and then
 * announces the change to the tree. Only after that does m_loaded take over m_working, because the
 * tree still needs the old name.
 */
#include "ui/mydata/CDlgPanelMyDataViewSite.h"

#include "device/Catalogue.h"
#include "controls/CComboBoxExt.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/DecimalSign.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/mydata/CDlgPopupSiteImage.h"
#include "ui/mydata/CDlgPopupSiteNoteList.h"
#include "ui/mydata/CDlgPopupSiteNotes.h"
#include "ui/mydata/FormFocus.h"
#include "ui/mydata/InstrumentSiteWrite.h"
#include "ui/mydata/MyDataTreeRequests.h"
#include "ui/mydata/SiteFormControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kPanelAddSiteText = 299;
constexpr uint32_t kPanelEditSiteText = 300;
constexpr uint32_t kSiteSaveText = 1353;
constexpr uint32_t kPanelSiteHasLogsText = 878;
constexpr uint32_t kPanelSiteLoggingText = 671;
constexpr char kPanelDefaultSitePicture[] = "DefaultSitePicture.bmp";

// Asks the database each time instead of using the loaded record, so log files added since the
// form was filled count as well. A missing service or an unknown site gives false.
bool HasLogFiles(const QString& siteName)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    CLocation stored;
    return sites && sites->GetSite(ToWideString(siteName), stored) == 0 && !stored.logFiles.empty();
}

} // namespace

// Only builds and connects the controls; the fields stay unfilled until LoadForm runs.
CDlgPanelMyDataViewSite::CDlgPanelMyDataViewSite(QWidget* parent, int mode, const QString& siteName)
    : QWidget(parent), m_mode(mode), m_siteName(siteName)
{
    auto* layout = new QVBoxLayout(this);
    m_controls = new SiteFormControls(this);
    layout->addLayout(m_controls->Layout());
    auto* save = new QPushButton(MessageText(kSiteSaveText), this);
    SetControlId(save, kIdOk);
    layout->addWidget(save, 0, Qt::AlignRight);
    layout->addStretch(1);

    connect(save, &QPushButton::clicked, this, &CDlgPanelMyDataViewSite::ApplySiteForm);
    connect(m_controls->ImportPhotoButton(), &QPushButton::clicked, this, &CDlgPanelMyDataViewSite::OnImportPhoto);
    connect(m_controls->AddNoteButton(), &QPushButton::clicked, this, &CDlgPanelMyDataViewSite::OnAddNote);
    connect(m_controls->ViewNotesButton(), &QPushButton::clicked, this, &CDlgPanelMyDataViewSite::OnViewNotes);
    connect(m_controls, &SiteFormControls::PhotoDoubleClicked, this, &CDlgPanelMyDataViewSite::OnSitePhotoClicked);
    SiteFormControls* controls = m_controls;
    // The button and a double click in the list share one handler for each direction, so both ways
    // of moving a connection behave alike.
    const auto toSite = [controls] {
        controls->MoveSelectedConnection(controls->AvailableList(), controls->SiteList());
    };
    const auto toAvailable = [controls] {
        controls->MoveSelectedConnection(controls->SiteList(), controls->AvailableList());
    };
    connect(m_controls->AddConnectionButton(), &QPushButton::clicked, this, toSite);
    connect(m_controls->AvailableList(), &QListWidget::itemDoubleClicked, this, toSite);
    connect(m_controls->RemoveConnectionButton(), &QPushButton::clicked, this, toAvailable);
    connect(m_controls->SiteList(), &QListWidget::itemDoubleClicked, this, toAvailable);
}

bool CDlgPanelMyDataViewSite::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(WindowMessage::SiteEditStateChangeRequest)) {
        // A WParam of 1 means connected. The type check just above is what makes the cast to
        // WindowMessageEvent valid.
        OnSiteEditStateChangeRequest(static_cast<WindowMessageEvent*>(event)->WParam() == 1);
        return true;
    }
    return QWidget::event(event);
}

// Resets the fields first and then fills them by mode, so nothing from an earlier site remains if
// the record cannot be read.
void CDlgPanelMyDataViewSite::LoadForm()
{
    QLineEdit* name = m_controls->NameEdit();
    name->clear();
    name->setEnabled(true);
    name->setReadOnly(false);
    m_controls->CoordinatesCheck()->setEnabled(true);
    m_controls->CoordinatesCheck()->setChecked(false);
    for (QLineEdit* edit : {m_controls->LatitudeEdit(), m_controls->LongitudeEdit(), m_controls->ElevationEdit()}) {
        edit->setText(QStringLiteral("0"));
    }
    m_controls->EnableCoordinateControls(false);
    m_groupName.clear();
    if (m_mode == kModeNew) {
        m_loaded = CLocation();
        m_working = CLocation();
        m_kind = kLocationKindSite;
        SetWindowTextById(this, kPanelAddSiteText);
        m_controls->SelectLastUsedUnits();
        name->setFocus();
        // The default picture is only shown: the path points to it while the file name stays
        // empty, as the user has not chosen a photo.
        m_photoFileName.clear();
        m_photoPath = QDir(SiteImagesFolder()).filePath(QString::fromLatin1(kPanelDefaultSitePicture));
        m_controls->ShowSitePhoto(m_photoPath);
        // Notes are stored under the name in m_loaded, which is empty until the site has been
        // saved, so both buttons are off.
        m_controls->AddNoteButton()->setEnabled(false);
        m_controls->ViewNotesButton()->setEnabled(false);
    } else if (m_mode == kModeExisting) {
        SetWindowTextById(this, kPanelEditSiteText);
        // On a database error the user has already been told, and the form stays blank without
        // edit state or connections.
        if (!ReadSiteRecord()) {
            return;
        }
        // Must come after the record is read, because it decides from the name and the coordinates
        // now in the controls.
        UpdateEditState();
        m_controls->AddNoteButton()->setEnabled(true);
        m_controls->ViewNotesButton()->setEnabled(true);
    } else {
        setWindowTitle(QString());
    }
    m_controls->FillConnectionLists(m_working.connectionIds);
}

// Finds the site named m_siteName among all stored sites and copies it to the controls and both
// records. False means only that the database could not be read; if no site has that name the
// result is still true and the form is left as it was.
bool CDlgPanelMyDataViewSite::ReadSiteRecord()
{
    ILocationMaster* sites = GetLocationMasterInterface();
    CLocationHeader header;
    // A missing service is treated as database error 1.
    const int result = sites ? sites->LoadSites(header, 1) : 1;
    if (result != 0) {
        ShowSiteDatabaseError(result);
        m_controls->NameEdit()->setFocus();
        return false;
    }
    const CWideString wanted = ToWideString(m_siteName);
    for (const auto& record : header.locations) {
        if (!record || record->name.Compare(wanted) != 0) {
            continue;
        }
        m_controls->NameEdit()->setText(ToQString(record->name));
        m_loaded = *record;
        m_working = *record;
        m_groupName = ToQString(record->group);
        m_kind = record->kind;
        m_photoFileName = ToQString(record->photo);
        m_controls->ShowCoordinates(*record, SiteFormControls::NumberStyle::Shortest, kHemisphereWest);
        // An empty file name would make filePath return the images folder itself, so the path is
        // left empty when the site has no photo.
        m_photoPath = m_photoFileName.isEmpty() ? QString() : QDir(SiteImagesFolder()).filePath(m_photoFileName);
        m_controls->ShowSitePhoto(m_photoPath);
        break;
    }
    return true;
}

// True while the instrument logs to the named site; a suspended log counts as well, since it still
// belongs to the site. Names are compared without outer spaces, and an instrument without a site
// name never matches. The caller chooses whether case matters.
bool CDlgPanelMyDataViewSite::IsDeviceLoggingFor(const QString& name, Qt::CaseSensitivity sensitivity) const
{
    CMVesk* vesk = GetMainViewVesk();
    if (!vesk || !vesk->IsDeviceReady()) {
        return false;
    }
    const uint16_t status = vesk->GetLastDeviceStatus();
    if (status != kLogRunning && status != kLogSuspended) {
        return false;
    }
    const QString deviceSite = ToQString(vesk->GetSiteName()).trimmed();
    return !deviceSite.isEmpty() && deviceSite.compare(name.trimmed(), sensitivity) == 0;
}

void CDlgPanelMyDataViewSite::UpdateEditState()
{
    QLineEdit* name = m_controls->NameEdit();
    name->setEnabled(true);
    // Log files are tied to the site by its name, so a site that has some keeps its name.
    name->setReadOnly(HasLogFiles(m_siteName));
    QCheckBox* check = m_controls->CoordinatesCheck();
    check->setEnabled(true);
    // Text that is not a number counts as zero.
    const auto isZero = [](const QLineEdit* edit) {
        return ReadTypedNumber(edit->text().toStdU16String()).value_or(0.0) == 0.0;
    };
    // A site counts as having no coordinates only if all three values are zero. With 0, 0 and an
    // elevation of 120 the box is checked and the fields can be edited.
    const bool none = isZero(m_controls->LatitudeEdit()) && isZero(m_controls->LongitudeEdit()) &&
                      isZero(m_controls->ElevationEdit());
    check->setChecked(!none);
    m_controls->EnableCoordinateControls(!none);
    // Comes last because it overrides the states set above: while the instrument logs to this
    // site, neither the name nor the coordinates may change.
    if (IsDeviceLoggingFor(name->text(), Qt::CaseInsensitive)) {
        name->setReadOnly(true);
        name->setEnabled(false);
        check->setEnabled(false);
        m_controls->EnableCoordinateControls(false);
    }
    // A site picked in the tree leaves the keyboard in the tree (Delete deletes the site there).
    TakeFocusUnlessElsewhere(this, name);
    name->selectAll();
}

// When the instrument connects and carries this site, the record is read again, which replaces
// unsaved input in the name and coordinate fields. The edit state is worked out again either way,
// since losing the connection can lift the lock.
void CDlgPanelMyDataViewSite::OnSiteEditStateChangeRequest(bool connected)
{
    CMVesk* vesk = GetMainViewVesk();
    if (connected && vesk && vesk->GetSiteName().Compare(m_loaded.name) == 0) {
        ReadSiteRecord();
    }
    UpdateEditState();
}

// Checks the form and moves its values into m_working, stopping at the first field that fails.
// m_loaded is not touched, so a failed check loses nothing of the stored site. The name is only
// checked here; SaveSite reads it again and trims it.
bool CDlgPanelMyDataViewSite::ValidateSiteForm()
{
    QString name;
    if (!m_controls->ValidateName(InvalidNameBox::CharacterList, name)) {
        return false;
    }
    m_working.connectionIds = m_controls->SiteConnectionIds();
    SiteCoordinates coordinates;
    if (!m_controls->ValidateCoordinates(coordinates)) {
        return false;
    }
    m_working.latitude = coordinates.latitude;
    m_working.longitude = coordinates.longitude;
    m_working.elevation = coordinates.elevation;
    m_working.elevationUnit = coordinates.elevationUnit;
    return true;
}

// Returns the text that explains why the site may not be saved, or an empty string if it may. A
// new site is not restricted here.
QString CDlgPanelMyDataViewSite::CanEditSite() const
{
    if (m_mode == kModeNew) {
        return {};
    }
    const QString loadedName = ToQString(m_loaded.name);
    const QString typed = m_controls->NameEdit()->text();
    // Log files forbid only a new name; the other fields of such a site can still be saved.
    if (HasLogFiles(loadedName) && typed != loadedName) {
        return MessageText(kPanelSiteHasLogsText);
    }
    if (IsDeviceLoggingFor(typed, Qt::CaseSensitive)) {
        return MessageText(kPanelSiteLoggingText);
    }
    return {};
}

// Checks first, then stores, then updates the instrument. Each failure up to and including the
// database write returns false and leaves m_loaded as it was, so the user can correct the form and
// save again under the same old name.
bool CDlgPanelMyDataViewSite::SaveSite()
{
    const QString refusal = CanEditSite();
    if (!refusal.isEmpty()) {
        GetPromptSink().ShowBox(this, refusal, kMessageBoxOk);
        return false;
    }
    if (m_mode != kModeNew && m_mode != kModeExisting) {
        return false;
    }
    const WaitCursor wait;
    if (!ValidateSiteForm()) {
        return false;
    }
    ILocationMaster* sites = GetLocationMasterInterface();
    if (!sites) {
        return false;
    }
    m_working.name = ToWideString(m_controls->NameEdit()->text().trimmed());
    // A new site goes into the group selected in the tree at the moment of saving; an existing one
    // keeps the group it was loaded with.
    if (m_mode == kModeNew) {
        if (IMainView* view = GetMainView()) {
            m_groupName = view->GetSelectedMyDataSiteGroup();
        }
    }
    m_working.group = ToWideString(m_groupName);
    m_working.kind = m_kind;
    // If no photo is copied, m_working keeps the photo name it already had.
    if (SiteFormControls::CopySitePhoto(m_photoPath, m_photoFileName)) {
        m_working.photo = ToWideString(m_photoFileName);
    }
    // An existing site is replaced in one write: its log files and notes stay as stored now.
    const int result = m_mode == kModeExisting && !m_loaded.name.IsEmpty()
                           ? sites->ReplaceSite(m_loaded.name, m_working)
                           : sites->AddSiteRecord(m_working);
    if (result != 0) {
        ShowSiteDatabaseError(result);
        m_controls->NameEdit()->setFocus();
        m_controls->NameEdit()->selectAll();
        return false;
    }
    // Reads the stored site back, so that m_working also has the log files and notes the database
    // kept, which may be newer than those loaded with the form.
    sites->GetSite(m_working.name, m_working);
    CMVesk* vesk = GetMainViewVesk();
    if (vesk && vesk->IsDeviceReady()) {
        const CWideString deviceSite = vesk->GetSiteName();
        // Compares with the name before the edit, because after a rename the instrument still
        // holds the old one.
        if (!deviceSite.IsEmpty() && deviceSite.Compare(m_loaded.name) == 0) {
            // The conversion works on a copy, so the form and the stored site stay in feet while
            // the instrument is given metres; 100 ft becomes 30.48 m.
            CLocation site = m_working;
            if (site.elevationUnit == kElevationFeet) {
                ConvertLengthUnits(&site.elevation, kElevationFeet, kElevationMetres);
            }
            // A failure is told in its box with what the instrument now holds; the site stays stored.
            WriteSiteToInstrument(this, *vesk, site);
            if (IMainView* view = GetMainView()) {
                view->UpdateSiteCommandState();
            }
        }
    }
    return true;
}

bool CDlgPanelMyDataViewSite::ApplySiteForm()
{
    if (!SaveSite()) {
        return false;
    }
    if (IMainView* view = GetMainView()) {
        view->FillDashboardSiteCombo();
    }
    MyDataTreeChange change;
    change.itemKind = kTreeNodeSite;
    change.itemText = ToQString(m_working.name);
    change.itemKey = change.itemText;
    if (m_mode == kModeNew) {
        change.action = kTreeActionAddItem;
    } else {
        // An existing site is announced as a rename even if its name is unchanged; old and new
        // name are then equal.
        change.action = kTreeActionRenameSite;
        change.oldName = ToQString(m_loaded.name);
    }
    SetSiteParent(change, m_groupName);
    PostMyDataTreeChange(change, true);
    // The units are remembered as the default for the next new site only if coordinates were in
    // use.
    if (m_controls->CoordinatesCheck()->isChecked()) {
        m_controls->SaveLastUsedUnits();
    }
    // From here on the saved state is the reference for the next save, its old name included.
    m_loaded = m_working;
    return true;
}

// The chosen file is only shown and remembered; SaveSite copies it, so leaving the form unsaved
// copies nothing.
void CDlgPanelMyDataViewSite::OnImportPhoto()
{
    QString path;
    if (m_controls->ChoosePhoto(path)) {
        m_controls->ShowSitePhoto(path);
        m_photoPath = path;
        m_photoFileName = QFileInfo(path).fileName();
    }
}

void CDlgPanelMyDataViewSite::OnAddNote()
{
    CDlgPopupSiteNotes dialog(this);
    // Uses the stored name and not the typed one, so a note reaches the right site while a rename
    // is still unsaved.
    dialog.SetSiteName(ToQString(m_loaded.name));
    dialog.exec();
}

void CDlgPanelMyDataViewSite::OnViewNotes()
{
    CDlgPopupSiteNoteList dialog(this);
    dialog.SetSiteName(ToQString(m_loaded.name));
    dialog.exec();
}

void CDlgPanelMyDataViewSite::OnSitePhotoClicked()
{
    // Shows whatever picture the form has now, including a chosen photo that is not saved yet.
    CDlgPopupSiteImage dialog(this, m_photoPath);
    dialog.exec();
}
