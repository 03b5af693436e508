#pragma once
// The controls and rules that the site form of My Data and the site edit dialog share: the name, the
// optional coordinates with their hemispheres and elevation unit, the photo, the two connection lists and
// the note buttons; the coordinate conventions of the site database, the checks of a name and of the
// coordinates, the photo's fitting and its copy into "Site Images", and the database error box.
// User-interface thread only.

#include "sitedb/CConnectionParams.h"
#include "sitedb/CLocation.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <vector>

class CComboBoxExt;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

inline constexpr int kSiteNameMaxLength = 32;
inline constexpr uint32_t kElevationFeet = 38;
inline constexpr uint32_t kElevationMetres = 35;
inline constexpr uint32_t kHemisphereNorth = 0;
inline constexpr uint32_t kHemisphereSouth = 1;
inline constexpr uint32_t kHemisphereEast = 2;
inline constexpr uint32_t kHemisphereWest = 3;

// A stored coordinate as the forms show it: a value without sign and its hemisphere.
struct ShownCoordinate
{
    double value = 0.0;
    uint32_t hemisphere = 0;
};
// Latitude: south negative; shown at most 90.
ShownCoordinate ShowLatitude(double stored);
// Longitude: degrees east 0..360 (a value below 0 is taken round, above 360 as 360); above 180 shows
// as 360 minus it, West.
ShownCoordinate ShowLongitude(double stored);

// The coordinates of a site as the user entered them, converted to the stored conventions.
struct SiteCoordinates
{
    bool enabled = false;
    double latitude = 0.0;
    double longitude = 0.0;
    double elevation = 0.0;
    uint32_t elevationUnit = kElevationFeet;
    uint32_t latitudeHemisphere = kHemisphereNorth;
    uint32_t longitudeHemisphere = kHemisphereWest;
};

// How a name with a character that a file name may not hold is refused.
enum class InvalidNameBox
{
    CharacterList, // the list of the characters, caption "Invalid Name"
    CaptionOnly,   // only "Invalid Name"
};

// The refusal of a name holding a character that a file name may not hold.
void ShowInvalidNameBox(QWidget* owner, InvalidNameBox box);

// The site database's error box for a result code; while the database is kept damaged, the box that
// says so.
void ShowSiteDatabaseError(int code);

// "Site Images" in the working folder's "Configuration" folder (no trailing separator).
QString SiteImagesFolder();
// "%2.10f"-style text without its trailing zeros (and then its trailing decimal sign, the language's);
// "0" when nothing is left.
QString TrimTrailingZeros(const QString& text);
// The size a photo is shown at: fitted into 175 x 145, keeping its proportions.
QSize FitSitePhotoSize(QSize size);

class SiteFormControls : public QObject
{
    Q_OBJECT
public:
    // Builds the controls into the owner with a layout of their own (returned by Layout()).
    explicit SiteFormControls(QWidget* owner);

    QGridLayout* Layout() const { return m_layout; }
    QLineEdit* NameEdit() const { return m_name; }
    QCheckBox* CoordinatesCheck() const { return m_coordinates; }
    QLineEdit* LatitudeEdit() const { return m_latitude; }
    QLineEdit* LongitudeEdit() const { return m_longitude; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    CComboBoxExt* LatitudeList() const { return m_latitudeHemisphere; }
    CComboBoxExt* LongitudeList() const { return m_longitudeHemisphere; }
    CComboBoxExt* UnitList() const { return m_unit; }
    QLabel* Photo() const { return m_photo; }
    QListWidget* AvailableList() const { return m_available; }
    QListWidget* SiteList() const { return m_siteConnections; }
    QPushButton* AddConnectionButton() const { return m_addConnection; }
    QPushButton* RemoveConnectionButton() const { return m_removeConnection; }
    QPushButton* AddNoteButton() const { return m_addNote; }
    QPushButton* ViewNotesButton() const { return m_viewNotes; }
    QPushButton* ImportPhotoButton() const { return m_importPhoto; }

    // The three edits and three lists of the coordinates.
    void EnableCoordinateControls(bool enable);
    // The stored units last used (or their defaults) selected in the three lists.
    void SelectLastUsedUnits();
    // How the coordinate edits show their numbers.
    enum class NumberStyle
    {
        Shortest,    // up to 15 significant digits (the site form)
        TenDecimals, // ten decimals with the trailing zeros cut (the site edit dialog)
    };
    // Shows the coordinates of the record: the values without sign, the hemispheres and the unit; a
    // longitude shown as 0 goes with West or East as asked.
    void ShowCoordinates(const CLocation& record, NumberStyle style, uint32_t zeroLongitudeHemisphere);

    // The saved connections of type 0, split by the site's connection ids (case ignored).
    void FillConnectionLists(const std::vector<CWideString>& siteConnectionIds);
    // The ids of "Connections for this Site", in list order.
    std::vector<CWideString> SiteConnectionIds() const;
    void MoveSelectedConnection(QListWidget* from, QListWidget* to);

    // Checks the name edit (trimmed): blank, too long, bad characters. True and the name when it passes.
    bool ValidateName(InvalidNameBox box, QString& name);
    // Reads and checks the coordinates: with the box unchecked all zero; else the ranges of latitude,
    // longitude and elevation (in the chosen unit), then the stored conventions.
    bool ValidateCoordinates(SiteCoordinates& out);
    // Stores the three list choices as the last-used units; false after the error box.
    bool SaveLastUsedUnits();

    // Shows the photo fitted, or the built-in picture when the file does not load.
    void ShowSitePhoto(const QString& path);
    // Asks for a bitmap file in "Site Images"; true and the path when one was chosen.
    bool ChoosePhoto(QString& path);
    // Puts the photo into "Site Images": true and the file name it has there. A file of the same name
    // that is another file keeps its place: the photo is copied under a free name ("name(1).bmp").
    static bool CopySitePhoto(const QString& photoPath, QString& fileName);

signals:
    void PhotoDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_owner;
    QGridLayout* m_layout;
    QLineEdit* m_name;
    QCheckBox* m_coordinates;
    QLineEdit* m_latitude;
    QLineEdit* m_longitude;
    QLineEdit* m_elevation;
    CComboBoxExt* m_latitudeHemisphere;
    CComboBoxExt* m_longitudeHemisphere;
    CComboBoxExt* m_unit;
    QLabel* m_photo;
    QPushButton* m_importPhoto;
    QListWidget* m_available;
    QListWidget* m_siteConnections;
    QPushButton* m_addConnection;
    QPushButton* m_removeConnection;
    QPushButton* m_addNote;
    QPushButton* m_viewNotes;
    std::vector<CConnectionParams> m_savedConnections;
};
