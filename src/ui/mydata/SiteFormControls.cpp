/*
 * Creates the input controls of a site record on an owner widget, fills them from a record, and
 * checks and reads them back. A record holds signed latitudes and longitudes from 0 to 360, while
 * the fields show a positive number with a hemisphere list beside it; ShowCoordinates and
 * ValidateCoordinates convert in opposite directions and must be changed together. Connections
 * live as items in two lists, each item carrying its connection's id, so the site's choice is read
 * from the list itself. The validating methods show their own error box and put the focus on the
 * field at fault, and their results count only when they return true.
 */
#include "ui/mydata/SiteFormControls.h"

#include "controls/BitmapResources.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageBoxes.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr uint32_t kNameText = 924;
constexpr uint32_t kCoordinatesText = 1297;
constexpr uint32_t kLatitudeText = 1211;
constexpr uint32_t kLongitudeText = 1212;
constexpr uint32_t kElevationText = 1138;
constexpr uint32_t kNorthSystemText = 10064;
constexpr uint32_t kSouthSystemText = 10065;
constexpr uint32_t kEastText = 321;
constexpr uint32_t kWestText = 322;
constexpr uint32_t kFeetSystemText = 10381;
constexpr uint32_t kMetresSystemText = 10378;
constexpr uint32_t kImportPhotoText = 1209;
constexpr uint32_t kSelectConnectionsText = 1214;
constexpr uint32_t kAvailableText = 1215;
constexpr uint32_t kSiteConnectionsText = 1216;
constexpr uint32_t kAddNoteText = 1213;
constexpr uint32_t kViewNotesText = 1352;
constexpr uint32_t kBitmapFilesText = 754;

constexpr uint32_t kNameBlankText = 312;
constexpr uint32_t kNameTooLongText = 313;
constexpr uint32_t kInvalidNameText = 130;
constexpr uint32_t kLatitudeRangeText = 314;
constexpr uint32_t kLongitudeRangeText = 316;
constexpr uint32_t kElevationRangeText = 318;
constexpr uint32_t kFeetShortText = 331;

// Both the fixed size of the photo label and the limits FitSitePhotoSize scales to, so a fitted
// photo is not cut by the label.
constexpr int kPhotoWidth = 175;
constexpr int kPhotoHeight = 145;
constexpr int kBuiltInSitePicture = 478;
// The limits are in feet; ValidateCoordinates converts them when the elevation is given in metres.
constexpr double kLowestElevationFeet = -3000.0;
constexpr double kHighestElevationFeet = 30000.0;

// Site database codes and the text of each in the forms' error box.
struct DatabaseErrorText
{
    int code;
    uint32_t textId;
};
constexpr DatabaseErrorText kSiteDatabaseErrors[] = {
    {1001, 301}, {1002, 303}, {1004, 303}, {1003, 306}, {1005, 305},
    {1006, 307}, {1007, 302}, {1008, 308}, {1009, 310}, {1010, 309},
};
// Shown for every code without a row in the table, such as the -1 that SaveLastUsedUnits uses when
// there is no location master.
constexpr uint32_t kOtherDatabaseErrorText = 311;

// Control ids of the site controls.
enum : int
{
    // These ids are separate from the text ids above, even where a number occurs in both, as 1209
    // does for the import button and its text.
    kNameLabel = 1878,
    kNameEdit = 1408,
    kCoordinatesCheck = 1233,
    kLatitudeLabel = 1834,
    kLatitudeEdit = 1395,
    kLatitudeList = 1279,
    kLongitudeLabel = 1860,
    kLongitudeEdit = 1397,
    kLongitudeList = 1278,
    kElevationLabel = 1620,
    kElevationEdit = 1338,
    kUnitList = 1268,
    kPhotoPicture = 1816,
    kPhotoLabel = 2019,
    kImportPhotoButton = 1209,
    kConnectionsGroup = 1773,
    kAvailableLabel = 1624,
    kAvailableList = 1465,
    kSiteLabel = 1653,
    kSiteList = 1467,
    kAddConnectionButton = 1124,
    kRemoveConnectionButton = 1188,
    kAddNoteButton = 1126,
    kViewNotesButton = 1220,
};

QString SystemText(uint32_t id)
{
    return MessageText(id);
}

// The owner becomes the Qt parent and deletes the control, so the pointers kept in members must
// not be deleted by hand.
template <typename T> T* Make(QWidget* owner, int id)
{
    auto* control = new T(owner);
    SetControlId(control, id);
    return control;
}

CLabel* MakeLabel(QWidget* owner, int id, const QString& text)
{
    auto* label = Make<CLabel>(owner, id);
    label->SetText(text);
    label->SetTransparent(true);
    return label;
}

QPushButton* MakeButton(QWidget* owner, int id, const QString& text)
{
    auto* button = Make<QPushButton>(owner, id);
    button->setText(text);
    return button;
}

QString WithSuffix(uint32_t textId, uint32_t suffixId)
{
    return MessageText(textId) + MessageText(suffixId);
}

// A coordinate text as typed: the language's decimal sign or "."; nothing when it is not wholly a number.
std::optional<double> ReadNumber(const QString& text)
{
    return ReadTypedNumber(text.toStdU16String());
}

QString PeopleNumber(const char16_t* format, double value)
{
    return QString::fromStdU16String(FormatTextOf(format, value));
}

void FocusAndSelect(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
}

bool IsNumber(const QString& text)
{
    return IsNumericText(true, true, ToWideString(text));
}

} // namespace

// The sign becomes the hemisphere: -33.5 is shown as 33.5 South. The cap at 90 comes after the
// sign is removed, so it holds for both hemispheres.
ShownCoordinate ShowLatitude(double stored)
{
    ShownCoordinate shown{stored, kHemisphereNorth};
    if (stored < 0.0) {
        shown = {-stored, kHemisphereSouth};
    }
    shown.value = std::min(shown.value, 90.0);
    return shown;
}

// Negative values are first brought into the 0 to 360 range, then the upper half is counted back
// from 360 as West: -75 becomes 285 and is shown as 75 West. Exactly 180 stays East.
ShownCoordinate ShowLongitude(double stored)
{
    double value = stored;
    while (value < 0.0) {
        value += 360.0;
    }
    value = std::min(value, 360.0);
    if (value > 180.0) {
        return {360.0 - value, kHemisphereWest};
    }
    return {value, kHemisphereEast};
}

// Either form of the box has the same caption; without the character list, the caption's text also
// serves as the message.
void ShowInvalidNameBox(QWidget* owner, InvalidNameBox box)
{
    const QString caption = MessageText(kInvalidNameText);
    const QString text = box == InvalidNameBox::CharacterList ? InvalidNameCharactersText() : caption;
    GetPromptSink().ShowBox(owner, text, kMessageBoxIconError, caption);
}

namespace {

// The error box of a store result code.
void ShowStoreError(int code)
{
    uint32_t textId = kOtherDatabaseErrorText;
    for (const DatabaseErrorText& row : kSiteDatabaseErrors) {
        if (row.code == code) {
            textId = row.textId;
        }
    }
    MessageBoxFormat(kMessageBoxIconError, textId);
}

} // namespace

// A damaged database is reported first and in place of the code's own text, since the code alone
// would not tell the user about the damage.
void ShowSiteDatabaseError(int code)
{
    if (const CWideString damaged = DamagedSiteDatabaseText(); !damaged.IsEmpty()) {
        ShowMessageBox(damaged, kMessageBoxIconError);
        return;
    }
    ShowStoreError(code);
}

// Empty when there are no settings; CopySitePhoto takes that as a failure.
QString SiteImagesFolder()
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return {};
    }
    return QDir(ToQString(settings->GetConfigurationFolderPath())).filePath(QStringLiteral("Site Images"));
}

// Zeros are cut only when the text has a decimal sign, so "100" keeps its zeros, while
// "12.5000000000" becomes "12.5" and "12.0000000000" loses its sign too and becomes "12". An empty
// text gives "0".
QString TrimTrailingZeros(const QString& text)
{
    // The numbers are formatted with the language's decimal sign, so that sign is what is cut at.
    const QChar sign(GetCrtDecimalSeparator());
    QString trimmed = text.trimmed();
    if (trimmed.contains(sign)) {
        while (trimmed.endsWith(QLatin1Char('0'))) {
            trimmed.chop(1);
        }
        if (trimmed.endsWith(sign)) {
            trimmed.chop(1);
        }
    }
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

// Shrinks a size into the photo box with its proportions kept, and leaves a smaller one as it is.
// The width is limited first and the height after it, from the already reduced values: 1000 x 2000
// becomes 175 x 350, then 72 x 145, as the division drops the fraction. The products are taken in
// long long so that large pictures do not overflow an int.
QSize FitSitePhotoSize(QSize size)
{
    int width = size.width();
    int height = size.height();
    if (width > kPhotoWidth) {
        height = static_cast<int>(static_cast<long long>(kPhotoWidth) * height / width);
        width = kPhotoWidth;
    }
    if (height > kPhotoHeight) {
        width = static_cast<int>(static_cast<long long>(kPhotoHeight) * width / height);
        height = kPhotoHeight;
    }
    return {width, height};
}

// Creates the controls and arranges them in a grid: the fields in columns 0 to 2, the photo beside
// them in column 3, and the connections and note buttons below across the full width. The grid is
// only kept in m_layout here, not set on the owner. The values given to the list entries are what
// the other methods select and read by, so the order and wording of the entries can change without
// touching stored records, except that SelectLastUsedUnits starts from the first latitude entry.
SiteFormControls::SiteFormControls(QWidget* owner) : QObject(owner), m_owner(owner)
{
    auto* grid = new QGridLayout;
    m_name = Make<QLineEdit>(owner, kNameEdit);
    m_name->setMaxLength(kSiteNameMaxLength);
    grid->addWidget(MakeLabel(owner, kNameLabel, WithSuffix(kNameText, kTextColon)), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    m_coordinates = Make<QCheckBox>(owner, kCoordinatesCheck);
    m_coordinates->setText(MessageText(kCoordinatesText));
    grid->addWidget(m_coordinates, 1, 0, 1, 3);

    m_latitude = Make<QLineEdit>(owner, kLatitudeEdit);
    m_latitudeHemisphere = Make<CComboBoxExt>(owner, kLatitudeList);
    m_latitudeHemisphere->AddStringWithData(SystemText(kNorthSystemText), kHemisphereNorth);
    m_latitudeHemisphere->AddStringWithData(SystemText(kSouthSystemText), kHemisphereSouth);
    m_longitude = Make<QLineEdit>(owner, kLongitudeEdit);
    m_longitudeHemisphere = Make<CComboBoxExt>(owner, kLongitudeList);
    m_longitudeHemisphere->AddStringWithData(MessageText(kEastText), kHemisphereEast);
    m_longitudeHemisphere->AddStringWithData(MessageText(kWestText), kHemisphereWest);
    m_elevation = Make<QLineEdit>(owner, kElevationEdit);
    m_unit = Make<CComboBoxExt>(owner, kUnitList);
    m_unit->AddStringWithData(SystemText(kFeetSystemText), kElevationFeet);
    m_unit->AddStringWithData(SystemText(kMetresSystemText), kElevationMetres);
    grid->addWidget(MakeLabel(owner, kLatitudeLabel, MessageText(kLatitudeText)), 2, 0);
    grid->addWidget(m_latitude, 2, 1);
    grid->addWidget(m_latitudeHemisphere, 2, 2);
    grid->addWidget(MakeLabel(owner, kLongitudeLabel, MessageText(kLongitudeText)), 3, 0);
    grid->addWidget(m_longitude, 3, 1);
    grid->addWidget(m_longitudeHemisphere, 3, 2);
    grid->addWidget(MakeLabel(owner, kElevationLabel, MessageText(kElevationText)), 4, 0);
    grid->addWidget(m_elevation, 4, 1);
    grid->addWidget(m_unit, 4, 2);

    auto* photoColumn = new QVBoxLayout;
    photoColumn->addWidget(MakeLabel(owner, kPhotoLabel, MessageText(1208)));
    m_photo = Make<QLabel>(owner, kPhotoPicture);
    m_photo->setFixedSize(kPhotoWidth, kPhotoHeight);
    m_photo->setAlignment(Qt::AlignCenter);
    // A QLabel has no double-click signal, so eventFilter watches its events and emits
    // PhotoDoubleClicked.
    m_photo->installEventFilter(this);
    photoColumn->addWidget(m_photo);
    m_importPhoto = MakeButton(owner, kImportPhotoButton, WithSuffix(kImportPhotoText, kTextEllipsis));
    photoColumn->addWidget(m_importPhoto);
    photoColumn->addStretch(1);
    grid->addLayout(photoColumn, 0, 3, 5, 1);

    // The group box is the parent of the lists, their labels and the arrow buttons, so they move,
    // hide and are disabled together with it.
    auto* group = Make<CTransparentGroupBox>(owner, kConnectionsGroup);
    group->setTitle(MessageText(kSelectConnectionsText));
    auto* lists = new QGridLayout(group);
    m_available = Make<QListWidget>(group, kAvailableList);
    m_siteConnections = Make<QListWidget>(group, kSiteList);
    m_addConnection = MakeButton(group, kAddConnectionButton, QStringLiteral(">"));
    m_removeConnection = MakeButton(group, kRemoveConnectionButton, QStringLiteral("<"));
    lists->addWidget(MakeLabel(group, kAvailableLabel, WithSuffix(kAvailableText, kTextColon)), 0, 0);
    lists->addWidget(MakeLabel(group, kSiteLabel, WithSuffix(kSiteConnectionsText, kTextColon)), 0, 2);
    lists->addWidget(m_available, 1, 0, 2, 1);
    lists->addWidget(m_addConnection, 1, 1);
    lists->addWidget(m_removeConnection, 2, 1);
    lists->addWidget(m_siteConnections, 1, 2, 2, 1);
    grid->addWidget(group, 5, 0, 1, 4);

    auto* notes = new QHBoxLayout;
    m_addNote = MakeButton(owner, kAddNoteButton, WithSuffix(kAddNoteText, kTextEllipsis));
    m_viewNotes = MakeButton(owner, kViewNotesButton, WithSuffix(kViewNotesText, kTextEllipsis));
    notes->addWidget(m_addNote);
    notes->addWidget(m_viewNotes);
    notes->addStretch(1);
    grid->addLayout(notes, 6, 0, 1, 4);
    m_layout = grid;

    // clicked comes from the user's action and not from setChecked, so code that sets the box
    // itself must also call EnableCoordinateControls. Nothing here sets the fields' first state
    // either.
    connect(m_coordinates, &QCheckBox::clicked, this,
            [this] { EnableCoordinateControls(m_coordinates->isChecked()); });
}

// Returning true ends the handling of the double click; other events go on to the base class and
// reach the label as usual.
bool SiteFormControls::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonDblClick) {
        emit PhotoDoubleClicked();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Only the enabled state changes: the texts and selections stay, so unticking the box and ticking
// it again loses nothing.
void SiteFormControls::EnableCoordinateControls(bool enable)
{
    // The casts give the list one element type, which the loop needs because the controls are of
    // different classes.
    for (QWidget* control : {static_cast<QWidget*>(m_latitude), static_cast<QWidget*>(m_longitude),
                             static_cast<QWidget*>(m_elevation), static_cast<QWidget*>(m_latitudeHemisphere),
                             static_cast<QWidget*>(m_longitudeHemisphere), static_cast<QWidget*>(m_unit)}) {
        control->setEnabled(enable);
    }
}

// Each list first gets a default (the first latitude entry, West, feet) and then the stored value,
// but only if that is one of the list's known values. A missing service or an unknown stored value
// can therefore not leave a list without a selection.
void SiteFormControls::SelectLastUsedUnits()
{
    CPersistSiteCoordinateUnit units;
    if (ILocationMaster* sites = GetLocationMasterInterface()) {
        sites->LoadSiteCoordinateUnits(units);
    }
    m_latitudeHemisphere->setCurrentIndex(0);
    if (units.latitudeHemisphere == kHemisphereNorth || units.latitudeHemisphere == kHemisphereSouth) {
        m_latitudeHemisphere->SelectByItemData(units.latitudeHemisphere);
    }
    m_longitudeHemisphere->SelectByItemData(kHemisphereWest);
    if (units.longitudeHemisphere == kHemisphereEast || units.longitudeHemisphere == kHemisphereWest) {
        m_longitudeHemisphere->SelectByItemData(units.longitudeHemisphere);
    }
    m_unit->SelectByItemData(kElevationFeet);
    if (units.elevationUnit == kElevationFeet || units.elevationUnit == kElevationMetres) {
        m_unit->SelectByItemData(units.elevationUnit);
    }
}

// Zero from the store means success. Without a location master the result is -1, which takes the
// same path as a failed save and shows the general error text.
bool SiteFormControls::SaveLastUsedUnits()
{
    CPersistSiteCoordinateUnit units;
    units.latitudeHemisphere = static_cast<uint32_t>(m_latitudeHemisphere->GetSelectedItemData());
    units.longitudeHemisphere = static_cast<uint32_t>(m_longitudeHemisphere->GetSelectedItemData());
    units.elevationUnit = static_cast<uint32_t>(m_unit->GetSelectedItemData());
    ILocationMaster* sites = GetLocationMasterInterface();
    const int result = sites ? sites->SaveSiteCoordinateUnits(units) : -1;
    if (result != 0) {
        ShowStoreError(result); // a file of its own, not the site database
        return false;
    }
    return true;
}

// Fills the fields from a stored record; the elevation is shown in the record's own unit, without
// conversion. Stored longitudes 0 and 360 both come out as 0, so for that value the caller's
// zeroLongitudeHemisphere decides between East and West.
void SiteFormControls::ShowCoordinates(const CLocation& record, NumberStyle style,
                                       uint32_t zeroLongitudeHemisphere)
{
    const ShownCoordinate latitude = ShowLatitude(record.latitude);
    const ShownCoordinate longitude = ShowLongitude(record.longitude);
    m_latitudeHemisphere->SelectByItemData(latitude.hemisphere);
    m_longitudeHemisphere->SelectByItemData(longitude.value == 0.0 ? zeroLongitudeHemisphere
                                                                   : longitude.hemisphere);
    m_unit->SelectByItemData(record.elevationUnit);
    // Shortest gives up to 15 significant digits. The other style gives ten decimals with the
    // trailing zeros cut, so 40.7128 is formatted as "40.7128000000" and shown as "40.7128"; its
    // elevation has at most six significant digits.
    if (style == NumberStyle::Shortest) {
        m_latitude->setText(PeopleNumber(u"%.15g", latitude.value));
        m_longitude->setText(PeopleNumber(u"%.15g", longitude.value));
        m_elevation->setText(PeopleNumber(u"%.15g", record.elevation));
    } else {
        m_latitude->setText(TrimTrailingZeros(PeopleNumber(u"%2.10f", latitude.value)));
        m_longitude->setText(TrimTrailingZeros(PeopleNumber(u"%3.10f", longitude.value)));
        m_elevation->setText(TrimTrailingZeros(PeopleNumber(u"%g", record.elevation)));
    }
}

// Deals the saved connections into the two lists, so each one appears in exactly one of them;
// default connections are left out. Ids are compared without regard to case. A site id that
// matches no listed connection gets no item, so SiteConnectionIds will not return it.
void SiteFormControls::FillConnectionLists(const std::vector<CWideString>& siteConnectionIds)
{
    m_available->clear();
    m_siteConnections->clear();
    m_savedConnections.clear();
    if (ISettings* settings = GetSettingsInterface()) {
        settings->GetSavedConnections(m_savedConnections);
    }
    for (const CConnectionParams& connection : m_savedConnections) {
        if (connection.defaultConnection != 0) {
            continue;
        }
        const QString id = ToQString(connection.idText);
        const bool ofSite = std::any_of(siteConnectionIds.begin(), siteConnectionIds.end(), [&](const CWideString& s) {
            return ToQString(s).compare(id, Qt::CaseInsensitive) == 0;
        });
        auto* item = new QListWidgetItem(ToQString(connection.name));
        // The id travels with the item when it is moved between the lists, and SiteConnectionIds
        // reads it from there.
        item->setData(Qt::UserRole, id);
        (ofSite ? m_siteConnections : m_available)->addItem(item);
    }
}

// The ids come in the order of the list, with connections moved there by MoveSelectedConnection at
// its end.
std::vector<CWideString> SiteFormControls::SiteConnectionIds() const
{
    std::vector<CWideString> ids;
    for (int i = 0; i < m_siteConnections->count(); ++i) {
        ids.push_back(ToWideString(m_siteConnections->item(i)->data(Qt::UserRole).toString()));
    }
    return ids;
}

void SiteFormControls::MoveSelectedConnection(QListWidget* from, QListWidget* to)
{
    // A list can have a current row that is not selected, so both are checked; otherwise a click
    // on the arrow could move an item the user has not marked.
    const int row = from->currentRow();
    if (row < 0 || !from->item(row)->isSelected()) {
        return;
    }
    // takeItem gives up the list's ownership of the item and addItem hands it to the other list,
    // so the item is neither copied nor deleted.
    to->addItem(from->takeItem(row));
}

// Gives back the trimmed name, which is also set when the check fails. The tests run from blank to
// too long to invalid characters, so one box is shown for the first that applies, and the name
// field is then selected for correction.
bool SiteFormControls::ValidateName(InvalidNameBox box, QString& name)
{
    name = m_name->text().trimmed();
    if (name.isEmpty()) {
        MessageBoxFormat(kMessageBoxIconError, kNameBlankText);
    } else if (name.size() > kSiteNameMaxLength) {
        MessageBoxFormat(kMessageBoxIconError, kNameTooLongText, kSiteNameMaxLength);
    } else if (IsValidFileName(ToWideString(name)) != 1) {
        ShowInvalidNameBox(m_owner, box);
    } else {
        return true;
    }
    FocusAndSelect(m_name);
    return false;
}

// Reads the fields into the stored form. The unit and hemispheres are filled in even when the
// coordinates are switched off; the numbers are then not read and cannot fail the check. On a
// failure out is only partly filled and must not be used.
bool SiteFormControls::ValidateCoordinates(SiteCoordinates& out)
{
    out = SiteCoordinates{};
    out.elevationUnit = static_cast<uint32_t>(m_unit->GetSelectedItemData());
    out.latitudeHemisphere = static_cast<uint32_t>(m_latitudeHemisphere->GetSelectedItemData());
    out.longitudeHemisphere = static_cast<uint32_t>(m_longitudeHemisphere->GetSelectedItemData());
    if (!m_coordinates->isChecked()) {
        return true;
    }
    out.enabled = true;
    const auto textOf = [](QLineEdit* edit) {
        const QString text = edit->text().trimmed();
        // An empty field counts as zero and is not an error.
        return text.isEmpty() ? QStringLiteral("0.0") : text;
    };
    const QString latitude = textOf(m_latitude);
    const QString longitude = textOf(m_longitude);
    const QString elevation = textOf(m_elevation);
    const std::optional<double> latitudeValue = ReadNumber(latitude);
    out.latitude = latitudeValue.value_or(0.0);
    // The text must pass both IsNumber and ReadNumber; value_or only supplies a zero to go on
    // with, and the missing value is still refused. Negative numbers are refused because the side
    // is chosen in the hemisphere list.
    if (!IsNumber(latitude) || !latitudeValue || out.latitude < 0.0 || out.latitude > 90.0) {
        MessageBoxFormat(kMessageBoxIconWarning, kLatitudeRangeText);
        FocusAndSelect(m_latitude);
        return false;
    }
    const std::optional<double> longitudeValue = ReadNumber(longitude);
    out.longitude = longitudeValue.value_or(0.0);
    if (!IsNumber(longitude) || !longitudeValue || out.longitude < 0.0 || out.longitude > 180.0) {
        MessageBoxFormat(kMessageBoxIconWarning, kLongitudeRangeText);
        FocusAndSelect(m_longitude);
        return false;
    }
    double low = kLowestElevationFeet;
    double high = kHighestElevationFeet;
    QString unitText = MessageText(kFeetShortText);
    // The limits are converted to the chosen unit instead of the typed value, so the elevation is
    // kept as entered and the message names limits in the user's unit: 30000 feet are 9144 metres.
    if (out.elevationUnit == kElevationMetres) {
        ConvertLengthUnits(&low, kElevationFeet, kElevationMetres);
        ConvertLengthUnits(&high, kElevationFeet, kElevationMetres);
        unitText = SystemText(kMetresSystemText);
    }
    const std::optional<double> elevationValue = ReadNumber(elevation);
    out.elevation = elevationValue.value_or(0.0);
    if (!IsNumber(elevation) || !elevationValue || out.elevation < low || out.elevation > high) {
        MessageBoxFormat(kMessageBoxIconWarning, kElevationRangeText, low, high, ToWideString(unitText));
        FocusAndSelect(m_elevation);
        return false;
    }
    // The hemispheres are applied only after all range checks, which expect the typed positive
    // numbers. 33.5 South becomes -33.5 and 75 West becomes 285, the values ShowLatitude and
    // ShowLongitude turn back. 180 West becomes 180 and is shown as 180 East the next time, which
    // is the same meridian.
    if (out.latitudeHemisphere == kHemisphereSouth) {
        out.latitude = -out.latitude;
    }
    if (out.longitudeHemisphere == kHemisphereWest) {
        out.longitude = 360.0 - out.longitude;
    }
    return true;
}

// Falls back to the built-in picture whenever no photo results: an empty path, a file whose size
// cannot be read, or one that fails while being decoded.
void SiteFormControls::ShowSitePhoto(const QString& path)
{
    QPixmap picture;
    // A site without a photo has no path: nothing to open.
    if (!path.isEmpty()) {
        QImageReader reader(path);
        if (const QSize size = reader.size(); size.isValid()) {
            // Set before read, so that the reader delivers the picture already at its shown size
            // and no full-size pixmap is kept.
            reader.setScaledSize(FitSitePhotoSize(size));
            picture = QPixmap::fromImage(reader.read());
        }
    }
    if (picture.isNull()) {
        picture = LoadBitmapResource(kBuiltInSitePicture);
    }
    m_photo->setPixmap(picture);
}

// True only when the prompt was accepted and the path names an existing file, since a typed name
// need not exist.
bool SiteFormControls::ChoosePhoto(QString& path)
{
    const QString filter = MessageText(kBitmapFilesText) + QStringLiteral(" (*.bmp)");
    const IPromptSink::FilePrompt prompt{SiteImagesFolder(), QStringLiteral("bmp"), filter};
    return GetPromptSink().GetOpenFileName(m_owner, prompt, path) && QFileInfo(path).isFile();
}

// Copies the photo into the site images folder, creating the folder if needed. fileName is the
// wanted name on entry and may be changed to the name really used, so the caller must store it
// after the call and not before.
bool SiteFormControls::CopySitePhoto(const QString& photoPath, QString& fileName)
{
    if (photoPath.isEmpty() || fileName.isEmpty()) {
        return false;
    }
    const QString folder = SiteImagesFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        return false;
    }
    const QFileInfo source(photoPath);
    QString destination = QDir(folder).filePath(fileName);
    // A photo already at its destination needs no copy. Without this test the loop below would
    // find the file itself in the way and make a numbered duplicate.
    if (QFileInfo(destination).absoluteFilePath() == source.absoluteFilePath()) {
        return true;
    }
    // QFile::copy does not overwrite, so a free name is looked for first. The numbered names are
    // built from the photo's own name, not from the wanted one: with hill.bmp taken, the photo
    // hill.bmp is tried as hill(1).bmp, then hill(2).bmp.
    for (int counter = 1; QFileInfo::exists(destination); ++counter) {
        fileName = QStringLiteral("%1(%2).%3").arg(source.completeBaseName()).arg(counter).arg(source.suffix());
        destination = QDir(folder).filePath(fileName);
    }
    return QFile::copy(photoPath, destination);
}
