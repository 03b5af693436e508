/*
 * Builds, reads and shows the diagnostics of a device that has an Ovrin view. HoldView keeps that
 * view in m_sonde, which ReadValues and OnSetCacheTimeout dereference, so a device must have been
 * accepted first. Figures common to several families pass through Values(); the level and
 * conductivity set-up sits in optionals that ReadValues fills and ShowFamilyValues writes to the
 * fields. The device type counts twice: ReadValues asks type 5 for the level set-up, and
 * ArrangeByType hides its fields on type 10.
 */
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "families/COvrinComm.h"
#include "foundation/CDynArray.h"
#include "foundation/TextFormat.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Dialog = CDlgPopUpDiagnostics_OVR2;
using Value = DiagnosticsValue;

// A row keeps the id of an edit together with that of its label, so BuildControls creates the pair
// and ArrangeByType hides both from the same constants.
constexpr DiagnosticsRow kSpecificGravityRow{Dialog::kSpecificGravityEdit, 2019, 10103};
constexpr DiagnosticsRow kPressureOffsetRow{Dialog::kPressureOffsetEdit, 2049, 10522};
constexpr DiagnosticsRow kLevelReferenceRow{Dialog::kLevelReferenceEdit, 2050, 10184};
constexpr DiagnosticsRow kPressureReferenceRow{Dialog::kPressureReferenceEdit, 2051, 10186};
constexpr DiagnosticsRow kDynamicGravityRow{Dialog::kDynamicGravityEdit, 2052, 10169};
constexpr DiagnosticsRow kCellOffsetRow{Dialog::kCellOffsetEdit, 2066, 10542};
constexpr DiagnosticsRow kCellConstantRow{Dialog::kCellConstantEdit, 2067, 10543};
constexpr DiagnosticsRow kReferenceTemperatureRow{Dialog::kReferenceTemperatureEdit, 2068, 10544};
constexpr DiagnosticsRow kTemperatureCoefficientRow{Dialog::kTemperatureCoefficientEdit, 2069, 10545};
constexpr DiagnosticsRow kTdsFactorRow{Dialog::kTdsFactorEdit, 2070, 10167};

} // namespace

CDlgPopUpDiagnostics_OVR2::CDlgPopUpDiagnostics_OVR2(QWidget* parent) : CDlgFamilyDiagnosticsBase(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_OVR2::~CDlgPopUpDiagnostics_OVR2() = default;

void CDlgPopUpDiagnostics_OVR2::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* health = new QGridLayout;
    QPushButton* reset = AddLoggerHealthRows(this, health);
    layout->addLayout(health);

    const auto [group, settings] = NewDiagnosticsSettings(this);
    int row = 0;
    for (const DiagnosticsRow& r : {kSpecificGravityRow, kPressureOffsetRow, kLevelReferenceRow,
                                    kPressureReferenceRow, kDynamicGravityRow}) {
        AddDiagnosticsRow(group, settings, row++, 0, r);
    }
    // Restarting at 0 puts the conductivity rows beside the level rows, from grid column 2 on.
    // Both lists have five entries, so row ends at 5, below them both, where the cache time-out
    // goes; a longer level list would reach into that row.
    row = 0;
    for (const DiagnosticsRow& r : {kCellOffsetRow, kCellConstantRow, kReferenceTemperatureRow,
                                    kTemperatureCoefficientRow, kTdsFactorRow}) {
        AddDiagnosticsRow(group, settings, row++, 2, r);
    }
    QPushButton* set = AddCacheTimeoutRow(group, settings, row, Qt::AlignLeft);
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);
    layout->addWidget(group);

    AddFoot(layout, reset);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_OVR2::OnSetCacheTimeout);
}

// The view is stored before it is tested, so after a null answer m_sonde must not be used. The
// device passed in must not be null itself.
std::shared_ptr<TWSystem::CDeviceComm>
CDlgPopUpDiagnostics_OVR2::HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    m_sonde = device->AsOvrinComm();
    if (!TWSystem::COvrinComm::IsOvrinComm(m_sonde.get())) {
        return nullptr;
    }
    return m_sonde;
}

void CDlgPopUpDiagnostics_OVR2::ArrangeByType()
{
    // The labels have to be hidden with their edits, or their texts would stay behind without a
    // field.
    if (DeviceTypeId() == 10) {
        ShowControls(this,
                     {kSpecificGravityEdit, kPressureOffsetEdit, kLevelReferenceEdit, kPressureReferenceEdit,
                      kDynamicGravityEdit, kSpecificGravityRow.labelId, kPressureOffsetRow.labelId,
                      kLevelReferenceRow.labelId, kPressureReferenceRow.labelId, kDynamicGravityRow.labelId},
                     false);
    }
}

void CDlgPopUpDiagnostics_OVR2::ReadValues()
{
    TWSystem::COvrinComm& d = *m_sonde;
    Values().Read(d, {Value::kAvailableBattery, Value::kUsedBattery, Value::kAvailableMemory,
                      Value::kUsedMemory, Value::kGoodMessages, Value::kBadMessages, Value::kExceptions,
                      Value::kTotalMeasurements, Value::kBatteryMeasurements, Value::kMaxLogs,
                      Value::kExternalVoltage, Value::kInternalVoltage});
    float value = 0.0f;
    // For a type other than 5 the five level optionals keep what they held, which is empty in a
    // new dialog. A further type with a level set-up has to be admitted here to have its fields
    // filled.
    if (DeviceTypeId() == 5) {
        m_specificGravity = ReadValue(d.GetSpecificGravity(value), value);
        m_pressureOffset = ReadValue(d.GetPressureOffset(value), value);
        m_levelReference = ReadValue(d.GetLevelReference(value), value);
        m_pressureReference = ReadValue(d.GetPressureReference(value), value);
        m_dynamicGravityFactor = ReadValue(d.GetDynamicSGFactor(value), value);
    }
    m_cellOffset = ReadValue(d.GetCellOffset(value), value);
    m_cellConstant = ReadValue(d.GetCellConstant(value), value);
    float referenceTemperature = 0.0f;
    float coefficient = 0.0f;
    CDynArray<float> curve;
    // One call delivers both values and a curve that is not shown, so a single result code decides
    // for the reference temperature and the coefficient together.
    const uint32_t result = d.GetSpecCondCoefficients(referenceTemperature, coefficient, curve);
    m_referenceTemperature = ReadValue(result, referenceTemperature);
    m_temperatureCoefficient = ReadValue(result, coefficient);
    m_tdsFactor = ReadValue(d.GetTDSFactor(value), value);
    Values().Read(d, {Value::kCacheTimeout});
}

void CDlgPopUpDiagnostics_OVR2::ShowFamilyValues()
{
    SetFieldText(this, kSpecificGravityEdit, FloatNumberText(m_specificGravity));
    SetFieldText(this, kPressureOffsetEdit, FloatNumberText(m_pressureOffset));
    SetFieldText(this, kLevelReferenceEdit, FloatNumberText(m_levelReference));
    SetFieldText(this, kPressureReferenceEdit, FloatNumberText(m_pressureReference));
    QString factor;
    // A factor that was not read leaves the text empty, a factor of exactly 0 shows message 721
    // instead of a number, and another one is printed with %g, so 1.50 appears as 1.5.
    if (m_dynamicGravityFactor) {
        factor = *m_dynamicGravityFactor == 0.0f ? MessageText(721)
                                                 : QString::fromStdU16String(FormatTextOf(
                                                       u"%g", static_cast<double>(*m_dynamicGravityFactor)));
    }
    SetFieldText(this, kDynamicGravityEdit, factor);
    SetFieldText(this, kCellOffsetEdit, FloatNumberText(m_cellOffset));
    SetFieldText(this, kCellConstantEdit, FloatNumberText(m_cellConstant));
    SetFieldText(this, kReferenceTemperatureEdit, FloatNumberText(m_referenceTemperature));
    SetFieldText(this, kTemperatureCoefficientEdit, FloatNumberText(m_temperatureCoefficient));
    SetFieldText(this, kTdsFactorEdit, FloatNumberText(m_tdsFactor));
}

void CDlgPopUpDiagnostics_OVR2::OnSetCacheTimeout()
{
    // The lambda is the range check handed to SetCacheTimeout. The value is unsigned, so the upper
    // end alone needs a test: 5000 passes, while 5001 brings up the box and answers false.
    Values().SetCacheTimeout(*m_sonde, this, [this](uint16_t timeout) {
        if (timeout <= kMaxCacheTimeout) {
            return true;
        }
        GetPromptSink().ShowBox(this,
                                QStringLiteral("The Ovrin cache timeout value must be between 0 and 5000 ms"),
                                kMessageBoxIconError);
        return false;
    });
}
