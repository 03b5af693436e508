/*
 * Edits a fixed water density with the site's latitude and elevation, and stores them together
 * with the specific gravity they give. One of the two setters chooses the record to edit, exec
 * fills the fields from it, and OK runs StoreEntries, which writes to the record only after the
 * checks have passed. GravityCoordinateFields handles the latitude, elevation and unit, while this
 * class handles the density and the final product. The record is borrowed, so it must stay alive
 * while the popup can use it.
 */
#include "ui/logging/CDlgWizardLogSetupConversionAdvanced.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "foundation/IMessageSink.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/GravityCoordinateFields.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kConversionTitleText = 1143;
constexpr uint32_t kDensityRangeLabelText = 1144;
constexpr uint32_t kDensityNoteText = 1145;
constexpr uint32_t kLatitudeRangeLabelText = 1146;
constexpr uint32_t kElevationRangeLabelText = 1147;
constexpr uint32_t kGravityNoteText = 726;
constexpr uint32_t kDensityInvalidText = 677;
constexpr uint32_t kDensityRangeText = 888;
constexpr int kConversionInformationImage = 442;
// Both limits are allowed values, and the message for a refused density is built from the same two
// constants.
constexpr double kLowestDensity = 0.5;
constexpr double kHighestDensity = 2.0;

} // namespace

CDlgWizardLogSetupConversionAdvanced::CDlgWizardLogSetupConversionAdvanced(QWidget* parent) : QDialog(parent)
{
    SetWindowTextById(this, 1121);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    auto* layout = new QVBoxLayout(this);
    auto* title = new CLabel(this);
    SetControlId(title, kTitleLabel);
    title->SetFontBold(true);
    title->setWordWrap(true);
    layout->addWidget(title);

    auto* grid = new QGridLayout;
    auto* densityLabel = new CLabel(this);
    SetControlId(densityLabel, kDensityLabel);
    m_density = new QLineEdit(this);
    SetControlId(m_density, kDensityEdit);
    auto* densityUnit = new CLabel(this);
    SetControlId(densityUnit, kDensityUnitLabel);
    densityUnit->setText(MessageText(10458));
    auto* densityNote = new CLabel(this);
    SetControlId(densityNote, kDensityNote);
    densityNote->setWordWrap(true);
    grid->addWidget(densityLabel, 0, 0, 1, 2);
    grid->addWidget(m_density, 1, 0);
    grid->addWidget(densityUnit, 1, 1);
    grid->addWidget(densityNote, 2, 0, 1, 2);
    // The coordinate fields start at row 3 because the density label, edit and note take rows 0 to
    // 2 of the same grid.
    m_coordinates = std::make_unique<GravityCoordinateFields>(this, grid, 3, kLatitudeLabel, kElevationLabel);
    layout->addLayout(grid);

    auto* noteRow = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kConversionInformationImage);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    // Fixes the icon at the size it has now, so the layout cannot stretch it beside a long note.
    icon->setFixedSize(icon->size());
    auto* note = new CLabel(this);
    SetControlId(note, kGravityNote);
    note->setWordWrap(true);
    noteRow->addWidget(icon, 0, Qt::AlignTop);
    noteRow->addWidget(note, 1);
    layout->addLayout(noteRow);
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);

    // These calls find the labels by control id, so they have to follow the SetControlId calls
    // above.
    SetDlgItemTextById(this, kTitleLabel, kConversionTitleText, 0);
    SetDlgItemTextById(this, kDensityLabel, kDensityRangeLabelText, 0);
    // The table writes the density range with "."; beside the language's other numbers it takes their sign.
    densityLabel->setText(
        QString::fromStdU16String(WithLanguageDecimalSign(densityLabel->text().toStdU16String())));
    SetDlgItemTextById(this, kDensityNote, kDensityNoteText, 0);
    SetDlgItemTextById(this, kLatitudeLabel, kLatitudeRangeLabelText, 0);
    SetDlgItemTextById(this, kElevationLabel, kElevationRangeLabelText, 0);
    SetDlgItemTextById(this, kGravityNote, kGravityNoteText, 0);
    // The density note stands on one line: wrapped, it would break its unit at the slash.
    densityNote->setMinimumWidth(densityNote->fontMetrics().horizontalAdvance(densityNote->text()) +
                                 densityNote->margin() * 2 + 1);

    connect(foot.ok, &QAbstractButton::clicked, this, [this] {
        if (StoreEntries()) {
            accept();
        }
    });
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // The activated signal comes from the user's choice only, so setting the unit in code does not
    // run this.
    connect(m_coordinates->UnitCombo(), &QComboBox::activated, this, [this] { m_coordinates->ChangeUnit(); });
}

// Defined here because the unique_ptr needs the full GravityCoordinateFields type to delete it,
// and the header only declares its name.
CDlgWizardLogSetupConversionAdvanced::~CDlgWizardLogSetupConversionAdvanced() = default;

// The record is a member of the configuration, so both pointers share its lifetime. With null, the
// popup shows default values and OK stores nothing.
void CDlgWizardLogSetupConversionAdvanced::SetWizardConfig(CLogConfigurationData_s* config)
{
    m_config = config;
    m_record = config ? &config->levelSetup : nullptr;
}

// Clearing the configuration matters: Fill takes a null m_config as the sign to start from a
// density of 1. The setter called last decides.
void CDlgWizardLogSetupConversionAdvanced::SetConfigData(CLevelConfigurationData_s* record)
{
    m_config = nullptr;
    m_record = record;
}

// Filling on every run drops whatever was typed in an earlier run that ended with Cancel.
int CDlgWizardLogSetupConversionAdvanced::exec()
{
    Fill();
    return QDialog::exec();
}

void CDlgWizardLogSetupConversionAdvanced::Fill()
{
    const CLevelConfigurationData_s defaults;
    const CLevelConfigurationData_s& record = m_record ? *m_record : defaults;
    // The unit is set before the values, so the record's elevation is shown in the unit it was
    // stored in.
    m_coordinates->StartWithUnit(record.advancedElevationUnitId);
    m_coordinates->Fill(record, m_config);
    // Without a log configuration the popup serves the instrument's own level set-up: pure water.
    const double density = m_config ? record.advancedDensity : 1.0;
    // %g keeps six significant digits and drops trailing zeros: 1.0 shows as "1", and a float of
    // 1.025 shows as "1.025" without its rounding tail.
    m_density->setText(ToQString(CWideString(u"%g", density)));
}

// All three texts are checked as numbers before a range is looked at, and the first failure ends
// the call, so the user gets one message at a time. Nothing is written to the record until the
// last check has passed.
bool CDlgWizardLogSetupConversionAdvanced::StoreEntries()
{
    if (!CheckNumericField(m_density, false, kDensityInvalidText) || !m_coordinates->CheckElevationText() ||
        !m_coordinates->CheckLatitudeText()) {
        return false;
    }
    const double density = ReadTypedNumber(m_density);
    // 0.5 and 2.0 pass, 0.49 and 2.01 are refused with the focus back on the density.
    if (density < kLowestDensity || density > kHighestDensity) {
        MessageBoxFormat(kMessageBoxOk, kDensityRangeText, kLowestDensity, kHighestDensity);
        m_density->setFocus();
        m_density->selectAll();
        return false;
    }
    if (!m_coordinates->CheckLatitudeRange() || !m_coordinates->CheckElevationRange()) {
        return false;
    }
    // Runs before the values are read, so that the elevation, its unit id and the gravity factor
    // below belong to the same unit.
    m_coordinates->ChangeUnit();
    // Without a record the entries are still checked and the popup still closes.
    if (m_record) {
        m_record->advancedDensity = static_cast<float>(density);
        m_record->advancedLatitude = m_coordinates->SignedLatitude();
        m_record->advancedElevation = m_coordinates->TypedElevation();
        m_record->advancedElevationUnitId = m_coordinates->CurrentUnit();
        // Multiplies the typed density, not the float just stored, so rounding to float happens
        // once. A density of 1.025 with a factor of 0.999 gives about 1.024.
        m_record->specificGravity = static_cast<float>(density * m_coordinates->LocalGravityFactor());
    }
    return true;
}

// QDialog would click its default button on Enter, so the key is consumed here. Other keys go on
// to QDialog, where Escape still cancels.
void CDlgWizardLogSetupConversionAdvanced::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
