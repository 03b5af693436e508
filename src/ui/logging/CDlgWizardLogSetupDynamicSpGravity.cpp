/*
 * Takes the site's latitude and elevation and keeps a read-only gravity factor in step with them.
 * One of the two setters chooses the borrowed record, exec fills the fields from it, and each
 * change of latitude, hemisphere, elevation or unit runs RecalculateFactor. StoreEntries reads the
 * factor back from its field, so the text shown is the value stored. The record changes only after
 * the checks have passed.
 */
#include "ui/logging/CDlgWizardLogSetupDynamicSpGravity.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/TextFormat.h"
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

constexpr uint32_t kDynamicLatitudeLabelText = 1146;
constexpr uint32_t kDynamicElevationLabelText = 1147;
constexpr uint32_t kFactorInvalidText = 1336;
constexpr uint32_t kFactorRangeText = 1335;
constexpr int kDynamicInformationImage = 442;
// Leaves room for the factor as RecalculateFactor writes it: one digit, the decimal sign and six
// decimals make 8 characters. A format with more decimals would be cut by the edit.
constexpr int kFactorMaxLength = 9;
constexpr float kLowestFactor = 0.9f;
constexpr float kHighestFactor = 1.1f;

} // namespace

CDlgWizardLogSetupDynamicSpGravity::CDlgWizardLogSetupDynamicSpGravity(QWidget* parent) : QDialog(parent)
{
    SetWindowTextById(this, 1121);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    auto* layout = new QVBoxLayout(this);
    auto* prompt = new CLabel(this);
    SetControlId(prompt, kPromptLabel);
    prompt->SetFontBold(true);
    prompt->setText(ProgramTextString(u"Enter the latitude and elevation of the site:"));
    layout->addWidget(prompt);

    auto* grid = new QGridLayout;
    m_coordinates = std::make_unique<GravityCoordinateFields>(this, grid, 0, kLatitudeLabel, kElevationLabel);
    auto* factorLabel = new CLabel(this);
    SetControlId(factorLabel, kFactorLabel);
    factorLabel->setText(ProgramTextString(u"Local Gravitational Factor:"));
    m_factor = new QLineEdit(this);
    SetControlId(m_factor, kFactorEdit);
    m_factor->setMaxLength(kFactorMaxLength);
    // The factor comes from the coordinates alone; the user can select the text but not change it.
    m_factor->setReadOnly(true);
    auto* factorRange = new CLabel(this);
    SetControlId(factorRange, kFactorRangeLabel);
    // Beside the factor, in the factor's decimal sign.
    factorRange->setText(QString::fromStdU16String(FormatTextOf(
        u"(%.1f - %.1f)", static_cast<double>(kLowestFactor), static_cast<double>(kHighestFactor))));
    // The coordinate fields fill this grid from row 0, so the factor's rows must stay below the
    // last row they use.
    grid->addWidget(factorLabel, 4, 0, 1, 2);
    grid->addWidget(m_factor, 5, 0);
    grid->addWidget(factorRange, 5, 1);
    layout->addLayout(grid);

    auto* descriptionRow = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kDynamicInformationImage);
    icon->SetTransparentColor(QColor(0, 255, 0));
    icon->SetTransparent(true);
    icon->setFixedSize(icon->size());
    auto* description = new CLabel(this);
    SetControlId(description, kDescription);
    description->setWordWrap(true);
    description->setText(
        ProgramTextString(u"Specific gravity will be computed dynamically using measured water density "
                          u"(based on salinity) and the gravitational factor computed from the "
                          u"coordinates entered.") +
        u'\n' + ProgramTextString(u"This will be used in level/depth calculations."));
    descriptionRow->addWidget(icon, 0, Qt::AlignTop);
    descriptionRow->addWidget(description, 1);
    layout->addLayout(descriptionRow);
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);

    SetDlgItemTextById(this, kLatitudeLabel, kDynamicLatitudeLabelText, 0);
    SetDlgItemTextById(this, kElevationLabel, kDynamicElevationLabelText, 0);
    // Gives the fields a unit from the start; exec replaces it with the record's unit before the
    // popup shows. No signal is connected yet, so this does not calculate a factor.
    m_coordinates->StartWithUnit(GravityCoordinateFields::kFeet);

    connect(foot.ok, &QAbstractButton::clicked, this, [this] {
        if (StoreEntries()) {
            accept();
        }
    });
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // Unlike activated on the combos, textChanged also fires when code changes the text. Filling
    // the fields can therefore run RecalculateFactor while only one of them holds its new value.
    connect(m_coordinates->LatitudeEdit(), &QLineEdit::textChanged, this, [this] { RecalculateFactor(); });
    connect(m_coordinates->ElevationEdit(), &QLineEdit::textChanged, this, [this] { RecalculateFactor(); });
    connect(m_coordinates->HemisphereCombo(), &QComboBox::activated, this, [this] { RecalculateFactor(); });
    connect(m_coordinates->UnitCombo(), &QComboBox::activated, this, [this] {
        m_coordinates->ChangeUnit();
        RecalculateFactor();
    });
}

// Defined here, where GravityCoordinateFields is a complete type, as the unique_ptr needs for
// deleting it.
CDlgWizardLogSetupDynamicSpGravity::~CDlgWizardLogSetupDynamicSpGravity() = default;

// The popup keeps pointers into the caller's configuration, which must outlive their use. A null
// configuration makes exec show defaults and OK store nothing.
void CDlgWizardLogSetupDynamicSpGravity::SetWizardConfig(CLogConfigurationData_s* config)
{
    m_config = config;
    m_record = config ? &config->levelSetup : nullptr;
}

// Dropping the configuration keeps an earlier one's site from supplying the coordinates for this
// record.
void CDlgWizardLogSetupDynamicSpGravity::SetConfigData(CLevelConfigurationData_s* record)
{
    m_config = nullptr;
    m_record = record;
}

int CDlgWizardLogSetupDynamicSpGravity::exec()
{
    // Stands in when no record is set; it lives until the popup closes, so the reference below
    // stays valid.
    const CLevelConfigurationData_s defaults;
    const CLevelConfigurationData_s& record = m_record ? *m_record : defaults;
    // The bounds follow the unit the record's elevation is in, so the check compares like with like.
    m_coordinates->StartWithUnit(record.advancedElevationUnitId);
    m_coordinates->Fill(record, m_config);
    // Needed although the edits are connected: setting an unchanged text sends no signal, and
    // neither does a hemisphere set by code. Without this call the factor could belong to earlier
    // coordinates.
    RecalculateFactor();
    return QDialog::exec();
}

// Brings the unit up to date first, because the factor depends on the elevation in the right unit.
void CDlgWizardLogSetupDynamicSpGravity::RecalculateFactor()
{
    m_coordinates->ChangeUnit();
    // Six decimals are also the precision that gets stored: a factor of 0.99912345 becomes
    // "0.999123", and StoreEntries reads that text.
    m_factor->setText(ToQString(CWideString(u"%1.6f", m_coordinates->LocalGravityFactor())));
}

// Checks the three texts first, then the coordinate ranges and last the factor, stopping at the
// first failure. Unlike the fixed density popup it does not call ChangeUnit, since choosing a unit
// or editing a coordinate has already done so.
bool CDlgWizardLogSetupDynamicSpGravity::StoreEntries()
{
    if (!m_coordinates->CheckElevationText() || !m_coordinates->CheckLatitudeText() ||
        !CheckNumericField(m_factor, true, kFactorInvalidText)) {
        return false;
    }
    if (!m_coordinates->CheckLatitudeRange() || !m_coordinates->CheckElevationRange()) {
        return false;
    }
    const float factor = static_cast<float>(ReadTypedNumber(m_factor));
    // The value is narrowed to float before the comparison, so a text of 0.900000 gives exactly
    // kLowestFactor. A factor of 0 skips the range check and is stored as 0, while 0.85 is
    // refused.
    if (factor != 0.0f && !IsFloatInRange(factor, kLowestFactor, kHighestFactor)) {
        MessageBoxFormat(kMessageBoxOk, kFactorRangeText, static_cast<double>(kLowestFactor),
                         static_cast<double>(kHighestFactor));
        return false;
    }
    // With no record the popup closes after the same checks and nothing is kept.
    if (m_record) {
        m_record->advancedElevationUnitId = m_coordinates->CurrentUnit();
        m_record->advancedLatitude = m_coordinates->SignedLatitude();
        m_record->advancedElevation = m_coordinates->TypedElevation();
        m_record->dynamicSpecificGravityFactor = factor;
    }
    return true;
}

void CDlgWizardLogSetupDynamicSpGravity::keyPressEvent(QKeyEvent* event)
{
    // Enter does the same as OK. It returns without calling QDialog, whose own handling would
    // click the default button and could run the checks a second time.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (StoreEntries()) {
            accept();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}
