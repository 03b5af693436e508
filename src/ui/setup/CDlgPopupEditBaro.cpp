/*
 * Keeps a pressure field and an elevation field in step through one shared value, m_value. Typing
 * in the enabled field stores the number in that field's unit, and the other field is then
 * rewritten from m_value; a number that m_value refuses empties the other field instead.
 * InitDialog has to run before the dialog is shown, because it loads the units and the mode that
 * every later conversion uses. Each handler ends its work on the fields with UpdateOk, which
 * judges the texts and not m_value. Units and mode go to the profile as soon as they are chosen,
 * so Cancel does not undo them.
 */
#include "ui/setup/CDlgPopupEditBaro.h"

#include "controls/AppProfileSection.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/LiteralTexts.h"
#include "controls/NumericTextFilter.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "ui/setup/BaroEntryTexts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both are profile defaults and lie inside the offered lists: 21 - 17 gives pressure entry 4, 35 -
// 34 gives elevation entry 1. Millibars are also the unit in which the host hands over and reads
// back the value, whatever unit is on show.
constexpr uint16_t kMillibars = 21;
constexpr uint16_t kMeters = 35;
constexpr unsigned kDisplayDigits = 6;
constexpr unsigned kEntryLimit = 8;

const QString kSensorsSection = QStringLiteral("Sensors");
const QString kLastBaroUnits = QStringLiteral("LastBaroUnitsId");
const QString kLastElevationUnits = QStringLiteral("LastElevUnitsId");
const QString kUseBaroType = QStringLiteral("UseBaroType");

CLabel* AddLabel(QWidget* dialog, int id, const char* text)
{
    auto* label = new CLabel(dialog);
    SetControlId(label, id);
    label->setText(LiteralText(QString::fromLatin1(text)));
    label->SetTransparent(true);
    return label;
}

QLineEdit* AddEdit(QWidget* dialog, int id)
{
    auto* edit = new QLineEdit(dialog);
    SetControlId(edit, id);
    return edit;
}

// Fills the list with consecutive unit ids, so entry i is always firstUnit + i. SelectUnit and the
// two unit handlers calculate with that offset and do not read the stored data, so sorting the
// list or inserting an entry would select wrong units.
CComboBoxExt* AddUnitCombo(QWidget* dialog, int id, uint16_t firstUnit, int count)
{
    auto* combo = new CComboBoxExt(dialog);
    SetControlId(combo, id);
    for (int i = 0; i < count; ++i) {
        const auto unit = static_cast<uint16_t>(firstUnit + i);
        combo->AddStringWithData(ToQString(GetUnitAbbreviation(unit)), unit);
    }
    return combo;
}

// The combo entry of the unit, or none for a unit the list does not offer.
void SelectUnit(CComboBoxExt* combo, uint16_t firstUnit, int count, uint16_t unit)
{
    // For pressure, unit 25 gives 25 - 17 = 8, the last of nine entries; 26 gives -1, which leaves
    // the combo without a selection.
    const int index = unit >= firstUnit && unit < firstUnit + count ? unit - firstUnit : -1;
    combo->setCurrentIndex(index);
}

} // namespace

CDlgPopupEditBaro::CDlgPopupEditBaro(QWidget* parent)
    : CDlgPopupEditValueBase(ProgramTextString(u"Edit Barometric Values"), parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* modes = new QButtonGroup(this);
    m_pressureMode = new QRadioButton(ProgramTextString(u"Enter Barometric Pressure"), this);
    SetControlId(m_pressureMode, kPressureModeRadio);
    m_elevationMode =
        new QRadioButton(ProgramTextString(u"Enter Elevation (Approx Barometric Pressure)"), this);
    SetControlId(m_elevationMode, kElevationModeRadio);
    modes->addButton(m_pressureMode);
    modes->addButton(m_elevationMode);

    auto* grid = new QGridLayout;
    auto* pressureLabel = AddLabel(this, kPressureLabel, "Baro Pressure:");
    m_pressureEdit = AddEdit(this, kPressureEdit);
    auto* pressureUnitsLabel = AddLabel(this, kPressureUnitsLabel, "Units:");
    m_pressureUnits = AddUnitCombo(this, kPressureUnitCombo, kFirstPressureUnit, kPressureUnitCount);
    m_pressureRange = AddLabel(this, kPressureRangeLabel, "(Range Label)");
    auto* elevationLabel = AddLabel(this, kElevationLabel, "Elevation:");
    m_elevationEdit = AddEdit(this, kElevationEdit);
    auto* elevationUnitsLabel = AddLabel(this, kElevationUnitsLabel, "Units:");
    m_elevationUnits = AddUnitCombo(this, kElevationUnitCombo, kFirstElevationUnit, kElevationUnitCount);
    m_elevationRange = AddLabel(this, kElevationRangeLabel, "(Range Label)");

    grid->addWidget(m_pressureMode, 0, 0, 1, 4);
    grid->addWidget(pressureLabel, 1, 0);
    grid->addWidget(m_pressureEdit, 1, 1);
    grid->addWidget(pressureUnitsLabel, 1, 2);
    grid->addWidget(m_pressureUnits, 1, 3);
    grid->addWidget(m_pressureRange, 2, 1, 1, 3);
    grid->addWidget(m_elevationMode, 3, 0, 1, 4);
    grid->addWidget(elevationLabel, 4, 0);
    grid->addWidget(m_elevationEdit, 4, 1);
    grid->addWidget(elevationUnitsLabel, 4, 2);
    grid->addWidget(m_elevationUnits, 4, 3);
    grid->addWidget(m_elevationRange, 5, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    AddPowerOnDefaultFoot(layout);

    // The radio buttons stay out of both rows, because SetEntryMode disables the whole row of the
    // other mode and the user must still be able to switch back.
    m_pressureRow = {pressureLabel, m_pressureEdit, pressureUnitsLabel, m_pressureUnits, m_pressureRange};
    m_elevationRow = {elevationLabel, m_elevationEdit, elevationUnitsLabel, m_elevationUnits,
                      m_elevationRange};

    // These signals come from user actions only: setChecked, setText and setCurrentIndex do not
    // raise them. The handlers can therefore rewrite the other field without calling each other in
    // a loop, and InitDialog does not pass through them.
    connect(m_pressureMode, &QAbstractButton::clicked, this, [this] { OnModeClicked(true); });
    connect(m_elevationMode, &QAbstractButton::clicked, this, [this] { OnModeClicked(false); });
    connect(m_pressureEdit, &QLineEdit::textEdited, this, &CDlgPopupEditBaro::OnPressureEdited);
    connect(m_elevationEdit, &QLineEdit::textEdited, this, &CDlgPopupEditBaro::OnElevationEdited);
    connect(m_pressureUnits, &QComboBox::activated, this, &CDlgPopupEditBaro::OnPressureUnitChosen);
    connect(m_elevationUnits, &QComboBox::activated, this, &CDlgPopupEditBaro::OnElevationUnitChosen);
}

void CDlgPopupEditBaro::SetBaroValue(double millibars)
{
    // Only stores the value; the fields are filled from it by InitDialog, so a call made after
    // that would not show.
    m_value.SetValue(millibars, BaroElevationValue_s::kPressure, kMillibars);
    m_hasValue = true;
}

double CDlgPopupEditBaro::GetBaroValue() const
{
    // Read from m_value and not from the field text, so the rounding to six digits for display
    // does not reach the host.
    return m_value.GetValue(BaroElevationValue_s::kPressure, kMillibars);
}

// The order matters: the units come first because the range texts and both fields are formatted in
// them, and UpdateOk follows the two Show calls because it checks the texts they leave. Without a
// value both texts are empty and OK starts disabled.
void CDlgPopupEditBaro::InitDialog()
{
    const AppProfileSection sensors(kSensorsSection);
    m_pressureUnit = static_cast<uint16_t>(sensors.GetInt(kLastBaroUnits, kMillibars));
    SelectUnit(m_pressureUnits, kFirstPressureUnit, kPressureUnitCount, m_pressureUnit);
    m_elevationUnit = static_cast<uint16_t>(sensors.GetInt(kLastElevationUnits, kMeters));
    SelectUnit(m_elevationUnits, kFirstElevationUnit, kElevationUnitCount, m_elevationUnit);
    // Written back at once, so the section holds both units even if the user never picks one.
    sensors.WriteInt(kLastBaroUnits, m_pressureUnit);
    sensors.WriteInt(kLastElevationUnits, m_elevationUnit);
    SetEntryMode(sensors.GetInt(kUseBaroType, 1) != 0);
    BuildRangeTexts();
    ShowPressure();
    ShowElevation();
    UpdateOk();
    // The user types at once into the field of the entry mode.
    QLineEdit* field = m_pressureEntry ? m_pressureEdit : m_elevationEdit;
    // Works only after SetEntryMode has enabled this field, since a disabled widget does not take
    // the focus.
    field->setFocus();
    field->selectAll();
}

int CDlgPopupEditBaro::exec()
{
    InitDialog();
    return QDialog::exec();
}

// Sets the state and the enabled rows but leaves the profile alone; OnModeClicked writes it, so
// opening the dialog does not store a mode.
void CDlgPopupEditBaro::SetEntryMode(bool pressureEntry)
{
    m_pressureEntry = pressureEntry;
    (pressureEntry ? m_pressureMode : m_elevationMode)->setChecked(true);
    for (QWidget* control : m_pressureRow) {
        control->setEnabled(pressureEntry);
    }
    for (QWidget* control : m_elevationRow) {
        control->setEnabled(!pressureEntry);
    }
}

void CDlgPopupEditBaro::OnModeClicked(bool pressureEntry)
{
    SetEntryMode(pressureEntry);
    AppProfileSection(kSensorsSection).WriteInt(kUseBaroType, pressureEntry ? 1 : 0);
    // The side that is no longer typed shows the value again.
    if (pressureEntry) {
        ShowElevation();
    } else {
        ShowPressure();
    }
    UpdateOk();
}

void CDlgPopupEditBaro::OnPressureEdited()
{
    // The filter gets the last accepted text along with the new one, and its result becomes the
    // accepted text for the next keystroke.
    m_pressureText = FilterNumericText(m_pressureText, m_pressureEdit->text(), false, true, kEntryLimit);
    const std::optional<double> pressure = BaroEntryNumber(m_pressureText);
    if (pressure && m_value.SetValue(*pressure, BaroElevationValue_s::kPressure, m_pressureUnit)) {
        m_hasValue = true;
        ShowElevation();
    } else {
        // The stale elevation must go, or it would stand beside a pressure it does not belong to.
        m_elevationText.clear();
        m_elevationEdit->setText(m_elevationText);
    }
    // The field is rewritten only when the filter changed something. setText does not raise
    // textEdited, so this does not re-enter the handler.
    if (m_pressureEdit->text() != m_pressureText) {
        m_pressureEdit->setText(m_pressureText);
    }
    m_pressureEdit->end(false);
    m_pressureEdit->setFocus();
    UpdateOk();
}

void CDlgPopupEditBaro::OnElevationEdited()
{
    m_elevationText = FilterNumericText(m_elevationText, m_elevationEdit->text(), true, true, kEntryLimit);
    const std::optional<double> elevation = BaroEntryNumber(m_elevationText);
    if (elevation && m_value.SetValue(*elevation, BaroElevationValue_s::kElevation, m_elevationUnit)) {
        m_hasValue = true;
        ShowPressure();
    } else {
        // An empty pressure text also blocks OK in elevation mode, see IsInputValid.
        m_pressureText.clear();
        m_pressureEdit->setText(m_pressureText);
    }
    if (m_elevationEdit->text() != m_elevationText) {
        m_elevationEdit->setText(m_elevationText);
    }
    m_elevationEdit->end(false);
    m_elevationEdit->setFocus();
    UpdateOk();
}

void CDlgPopupEditBaro::OnPressureUnitChosen(int index)
{
    if (index < 0) {
        return;
    }
    // The number keeps its digits and is read in the new unit from now on.
    const double number = m_value.GetValue(BaroElevationValue_s::kPressure, m_pressureUnit);
    // The number had to be fetched in the old unit before this line. Going from unit 21 to entry 0
    // makes the unit 17, and a 14 that meant millibars now means 14 PSI, so the elevation changes
    // while the pressure text stays.
    m_pressureUnit = static_cast<uint16_t>(kFirstPressureUnit + index);
    if (m_value.SetValue(number, BaroElevationValue_s::kPressure, m_pressureUnit)) {
        // m_hasValue is left as it was, so with no value yet the elevation remains blank here.
        ShowElevation();
    } else {
        m_elevationText.clear();
        m_elevationEdit->setText(m_elevationText);
    }
    BuildRangeTexts();
    UpdateOk();
    AppProfileSection(kSensorsSection).WriteInt(kLastBaroUnits, m_pressureUnit);
}

void CDlgPopupEditBaro::OnElevationUnitChosen(int index)
{
    if (index < 0) {
        return;
    }
    // Same order as for the pressure: read in the old unit, switch, store in the new one. Here the
    // elevation keeps its number and the pressure is derived anew.
    const double number = m_value.GetValue(BaroElevationValue_s::kElevation, m_elevationUnit);
    m_elevationUnit = static_cast<uint16_t>(kFirstElevationUnit + index);
    if (m_value.SetValue(number, BaroElevationValue_s::kElevation, m_elevationUnit)) {
        ShowPressure();
    } else {
        m_pressureText.clear();
        m_pressureEdit->setText(m_pressureText);
    }
    // Follows the unit change because the limits are asked for in the current unit; UpdateOk then
    // tests the unchanged number against the new limits.
    BuildRangeTexts();
    UpdateOk();
    AppProfileSection(kSensorsSection).WriteInt(kLastElevationUnits, m_elevationUnit);
}

void CDlgPopupEditBaro::BuildRangeTexts()
{
    m_pressureRange->setText(BaroRangeText(
        BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kPressure, m_pressureUnit),
        BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kPressure, m_pressureUnit), m_pressureUnit));
    m_elevationRange->setText(
        BaroRangeText(BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kElevation, m_elevationUnit),
                      BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kElevation, m_elevationUnit),
                      m_elevationUnit));
}

void CDlgPopupEditBaro::ShowPressure()
{
    // The text member and the field are set together, because IsInputValid reads the member and
    // the filter takes it as the former text.
    m_pressureText =
        m_hasValue ? FormatSignificantDigits(
                         m_value.GetValue(BaroElevationValue_s::kPressure, m_pressureUnit), kDisplayDigits)
                   : QString();
    m_pressureEdit->setText(m_pressureText);
}

void CDlgPopupEditBaro::ShowElevation()
{
    m_elevationText =
        m_hasValue ? FormatSignificantDigits(
                         m_value.GetValue(BaroElevationValue_s::kElevation, m_elevationUnit), kDisplayDigits)
                   : QString();
    m_elevationEdit->setText(m_elevationText);
}

bool CDlgPopupEditBaro::IsInputValid() const
{
    // The value shown for the mode must be there and within that mode's limits: an empty elevation is
    // no elevation of 0 m.
    const QString& shown = m_pressureEntry ? m_pressureText : m_elevationText;
    // In elevation mode this also catches an elevation that could not be converted: its handler
    // has cleared the pressure text, so OK stays off even if the elevation itself reads as a
    // number.
    if (m_pressureText.isEmpty() || shown.isEmpty()) {
        return false;
    }
    const uint32_t kind =
        m_pressureEntry ? BaroElevationValue_s::kPressure : BaroElevationValue_s::kElevation;
    const uint16_t unit = m_pressureEntry ? m_pressureUnit : m_elevationUnit;
    const std::optional<double> number = BaroEntryNumber(shown);
    // A text that is no number gives false before it is dereferenced. The number and both limits
    // are narrowed to float alike, so all three are compared at the same precision.
    return number && IsFloatInRange(static_cast<float>(*number),
                                    static_cast<float>(BaroElevationValue_s::GetMinimum(kind, unit)),
                                    static_cast<float>(BaroElevationValue_s::GetMaximum(kind, unit)));
}

void CDlgPopupEditBaro::UpdateOk()
{
    OkButton()->setEnabled(IsInputValid());
}
