#pragma once
// The site coordinates that both gravity popups of the level set-up ask for: latitude with its
// hemisphere, elevation with its unit and the elevation bounds in that unit, filled from the level
// record, the log's site or the instrument, and the local gravity they give. User-interface thread only.

#include <QString>

#include <cstdint>

class CComboBoxExt;
class CLabel;
class CLevelConfigurationData_s;
class CLogConfigurationData_s;
class QGridLayout;
class QLineEdit;
class QWidget;

class GravityCoordinateFields
{
public:
    static constexpr int kHemisphereCombo = 1279;
    static constexpr int kUnitCombo = 1281;
    static constexpr int kLatitudeEdit = 1395;
    static constexpr int kElevationEdit = 1372;
    static constexpr uint16_t kFeet = 38;
    static constexpr uint16_t kMetres = 35;
    static constexpr double kLowestElevationFeet = -4000.0;
    static constexpr double kHighestElevationFeet = 30000.0;

    // Makes the controls on the dialog and puts them into the grid from that row on: the latitude
    // label, edit and hemisphere, then the elevation label, edit and unit.
    GravityCoordinateFields(QWidget* dialog, QGridLayout* grid, int row, int latitudeLabelId,
                            int elevationLabelId);

    // The record's unit (feet unless metres) becomes the current one, the bounds and the label follow.
    void StartWithUnit(uint16_t unit);
    // Shows the record's latitude and elevation; with a configuration whose site is named, the site's
    // (0 and 0 when it is not in the site database) in the site's unit; without a configuration, the
    // instrument's coordinates (elevation from metres).
    void Fill(const CLevelConfigurationData_s& record, CLogConfigurationData_s* config);
    // The bounds follow the unit chosen in the unit list, which becomes the current one.
    void ChangeUnit();

    // Number checks of the texts; each refusal has shown its box and selected the field.
    bool CheckElevationText() const;
    bool CheckLatitudeText() const;
    // Range checks of the numbers read (the hemisphere not applied yet); boxes without icon.
    bool CheckLatitudeRange() const;
    bool CheckElevationRange() const;

    double TypedLatitude() const;
    double TypedElevation() const;
    // South negates the typed latitude.
    double SignedLatitude() const;
    uint16_t CurrentUnit() const { return m_unit; }
    // The local gravitational factor of the typed coordinates (the hemisphere changes nothing).
    double LocalGravityFactor() const;

    QLineEdit* LatitudeEdit() const { return m_latitude; }
    QLineEdit* ElevationEdit() const { return m_elevation; }
    CComboBoxExt* HemisphereCombo() const { return m_hemisphere; }
    CComboBoxExt* UnitCombo() const { return m_unitCombo; }

private:
    void SetUnit(uint16_t unit);
    void ShowCoordinates(double latitude, double elevation);

    QWidget* m_dialog;
    CLabel* m_elevationLabel;
    QLineEdit* m_latitude;
    QLineEdit* m_elevation;
    CComboBoxExt* m_hemisphere;
    CComboBoxExt* m_unitCombo;
    uint16_t m_unit = kFeet;
    double m_lower = kLowestElevationFeet;
    double m_upper = kHighestElevationFeet;
};

// A number of the form "%2.12f" or "%5.12f" cut from its end to at most 13 characters.
QString FormatCoordinateText(const char16_t* format, double value);
// A number typed by the user in the language's decimal sign; 0 for a text that is none.
double ReadTypedNumber(const QLineEdit* edit);
// True when the edit holds a number (IsNumericText, the decimal sign allowed); false after the
// exclamation box of that message, with the field focused and selected.
bool CheckNumericField(QLineEdit* edit, bool allowMinus, uint32_t messageId);
