/*
 * Builds the latitude and elevation controls on a dialog and keeps the elevation bounds, the unit
 * list and the elevation label in step with one current unit. StartWithUnit, ChangeUnit and Fill
 * all change that unit through SetUnit. StartWithUnit belongs before Fill, because Fill takes the
 * record's elevation to be in the current unit already. The number checks belong before the range
 * checks, because a text that is no number reads as 0 and could pass as a coordinate. The typed
 * texts are the only store of the coordinates and are parsed anew at each call.
 */
#include "ui/logging/GravityCoordinateFields.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/IMainView.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"

#include <QGridLayout>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr uint32_t kNorthSystemText = 10064;
constexpr uint32_t kSouthSystemText = 10065;
constexpr uint32_t kFeetSystemText = 10381;
constexpr uint32_t kMetresSystemText = 10378;
constexpr uint32_t kElevationBoundsText = 892;
constexpr uint32_t kLatitudeRangeText = 889;
constexpr uint32_t kElevationRangeText = 890;
constexpr intptr_t kNorth = 0;
constexpr intptr_t kSouth = 1;
constexpr int kCoordinateMaxLength = 16;
// Below the 16 characters the edits accept, so a number put in by the program fits whole.
constexpr int kCoordinateTextLength = 13;

QString GravitySystemText(uint32_t id)
{
    return MessageText(id);
}

void Refuse(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
}

} // namespace

// The cut drops digits without rounding: 33.5 in "%2.12f" has 15 characters and becomes
// 33.5000000000. With up to five digits before the decimal sign, even after a minus, the cut falls
// among the decimals and the whole part stays intact.
QString FormatCoordinateText(const char16_t* format, double value)
{
    return ToQString(CWideString(format, value)).left(kCoordinateTextLength);
}

double ReadTypedNumber(const QLineEdit* edit)
{
    return ReadTypedNumber(edit->text().toStdU16String()).value_or(0.0);
}

bool CheckNumericField(QLineEdit* edit, bool allowMinus, uint32_t messageId)
{
    // The second test asks whether a number came out, not whether it differs from zero, so a typed
    // 0 passes.
    if (IsNumericText(allowMinus, true, ToWideString(edit->text())) &&
        ReadTypedNumber(edit->text().toStdU16String())) {
        return true;
    }
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconWarning, messageId);
    Refuse(edit);
    return false;
}

// The dialog is the Qt parent of the controls and deletes them. The block takes four rows and two
// columns of the grid. No signal is connected here, so the dialog has to call ChangeUnit when the
// user picks another unit.
GravityCoordinateFields::GravityCoordinateFields(QWidget* dialog, QGridLayout* grid, int row,
                                                 int latitudeLabelId, int elevationLabelId)
    : m_dialog(dialog)
{
    auto* latitudeLabel = new CLabel(dialog);
    SetControlId(latitudeLabel, latitudeLabelId);
    m_latitude = new QLineEdit(dialog);
    SetControlId(m_latitude, kLatitudeEdit);
    m_latitude->setMaxLength(kCoordinateMaxLength);
    m_hemisphere = new CComboBoxExt(dialog);
    SetControlId(m_hemisphere, kHemisphereCombo);
    m_hemisphere->AddStringWithData(GravitySystemText(kNorthSystemText), kNorth);
    m_hemisphere->AddStringWithData(GravitySystemText(kSouthSystemText), kSouth);
    m_hemisphere->setCurrentIndex(0);

    m_elevationLabel = new CLabel(dialog);
    SetControlId(m_elevationLabel, elevationLabelId);
    m_elevation = new QLineEdit(dialog);
    SetControlId(m_elevation, kElevationEdit);
    m_elevation->setMaxLength(kCoordinateMaxLength);
    m_unitCombo = new CComboBoxExt(dialog);
    SetControlId(m_unitCombo, kUnitCombo);
    m_unitCombo->AddStringWithData(GravitySystemText(kFeetSystemText), kFeet);
    m_unitCombo->AddStringWithData(GravitySystemText(kMetresSystemText), kMetres);
    // Feet, matching the unit in which m_unit and the bounds start.
    m_unitCombo->setCurrentIndex(0);

    grid->addWidget(latitudeLabel, row, 0, 1, 2);
    grid->addWidget(m_latitude, row + 1, 0);
    grid->addWidget(m_hemisphere, row + 1, 1);
    grid->addWidget(m_elevationLabel, row + 2, 0, 1, 2);
    grid->addWidget(m_elevation, row + 3, 0);
    grid->addWidget(m_unitCombo, row + 3, 1);
}

// The bounds are converted in place, so m_unit must still name their old unit during both
// conversions and changes only afterwards. From feet to metres, -4000 and 30000 become -1219.2 and
// 9144. The elevation text is not converted: the same digits count in the new unit from then on.
void GravityCoordinateFields::SetUnit(uint16_t unit)
{
    ConvertLengthUnits(&m_lower, m_unit, unit);
    ConvertLengthUnits(&m_upper, m_unit, unit);
    m_unit = unit;
    m_unitCombo->SelectByItemData(unit);
    m_elevationLabel->setText(
        ToQString(CWideString(FormatTextOf(LoadMessageText(kElevationBoundsText).View(), m_lower, m_upper))));
}

void GravityCoordinateFields::StartWithUnit(uint16_t unit)
{
    SetUnit(unit == kMetres ? kMetres : kFeet);
}

void GravityCoordinateFields::ChangeUnit()
{
    const intptr_t chosen = m_unitCombo->GetSelectedItemData();
    if (chosen == kFeet || chosen == kMetres) {
        SetUnit(static_cast<uint16_t>(chosen));
    }
}

void GravityCoordinateFields::Fill(const CLevelConfigurationData_s& record, CLogConfigurationData_s* config)
{
    double latitude = record.advancedLatitude;
    double elevation = record.advancedElevation;
    m_unitCombo->SelectByItemData(m_unit);
    // No configuration means the instrument's coordinates. A configuration without a site name
    // keeps the record's values read above.
    if (!config) {
        CMVesk* vesk = GetMainViewVesk();
        latitude = vesk ? vesk->GetLatitude() : 0.0;
        elevation = vesk ? vesk->GetAltitude() : 0.0;
        ConvertLengthUnits(&elevation, kMetres, m_unit);
    } else if (!config->site.name.IsEmpty()) {
        CLocation site;
        ILocationMaster* sites = GetLocationMasterInterface();
        if (sites && sites->GetSite(config->site.name, site) == 0) {
            latitude = site.latitude;
            elevation = site.elevation;
            // The site's elevation is in the site's own unit, so the current unit moves to it and
            // the number stays as it is.
            SetUnit(site.elevationUnit == kMetres ? kMetres : kFeet);
        } else {
            latitude = 0.0;
            elevation = 0.0;
        }
    }
    ShowCoordinates(latitude, elevation);
}

// The sign goes into the hemisphere list and the edit gets the size alone: -33.5 shows as
// 33.5000000000 with South. SignedLatitude is the way back.
void GravityCoordinateFields::ShowCoordinates(double latitude, double elevation)
{
    m_hemisphere->SelectByItemData(latitude < 0.0 ? kSouth : kNorth);
    m_latitude->setText(FormatCoordinateText(u"%2.12f", std::fabs(latitude)));
    m_elevation->setText(FormatCoordinateText(u"%5.12f", elevation));
}

bool GravityCoordinateFields::CheckElevationText() const
{
    return CheckNumericField(m_elevation, true, 678);
}

// A minus passes here and is refused by CheckLatitudeRange: -10 is a number, but lies below 0.
bool GravityCoordinateFields::CheckLatitudeText() const
{
    return CheckNumericField(m_latitude, true, 911);
}

bool GravityCoordinateFields::CheckLatitudeRange() const
{
    const double latitude = TypedLatitude();
    if (latitude >= 0.0 && latitude <= 90.0) {
        return true;
    }
    MessageBoxFormat(kMessageBoxOk, kLatitudeRangeText, 0.0, 90.0);
    Refuse(m_latitude);
    return false;
}

// Both bounds are accepted themselves, and they are in the same unit as the typed number, so
// nothing is converted here.
bool GravityCoordinateFields::CheckElevationRange() const
{
    const double elevation = TypedElevation();
    if (elevation >= m_lower && elevation <= m_upper) {
        return true;
    }
    MessageBoxFormat(kMessageBoxOk, kElevationRangeText, m_lower, m_upper);
    Refuse(m_elevation);
    return false;
}

double GravityCoordinateFields::TypedLatitude() const
{
    return ReadTypedNumber(m_latitude);
}

double GravityCoordinateFields::TypedElevation() const
{
    return ReadTypedNumber(m_elevation);
}

double GravityCoordinateFields::SignedLatitude() const
{
    const double latitude = TypedLatitude();
    return m_hemisphere->GetSelectedItemData() == kSouth ? -latitude : latitude;
}

// Only the local copy is converted, the field keeps its text: 1000 feet go into the calculation as
// 304.8 metres.
double GravityCoordinateFields::LocalGravityFactor() const
{
    double metres = TypedElevation();
    ConvertLengthUnits(&metres, m_unit, kMetres);
    return GetLocalGravityFactor(metres, TypedLatitude());
}
