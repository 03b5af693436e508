#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "families/COvrinComm.h"
#include "foundation/CDynArray.h"
#include "foundation/TextFormat.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace rows = diagnostics_rows;
using Dialog = CDlgPopUpDiagnostics_OVR2;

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

template <typename T> std::optional<uint32_t> Whole(const std::optional<T>& value)
{
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

} // namespace

CDlgPopUpDiagnostics_OVR2::CDlgPopUpDiagnostics_OVR2(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_OVR2::~CDlgPopUpDiagnostics_OVR2() = default;

void CDlgPopUpDiagnostics_OVR2::BuildControls()
{
    setWindowTitle(QStringLiteral("Ovrin Diagnostics"));
    auto* layout = new QVBoxLayout(this);
    auto* health = new QGridLayout;
    int row = 0;
    for (const DiagnosticsRow& r : {rows::kAvailableBattery, rows::kUsedBattery, rows::kAvailableMemory,
                                    rows::kUsedMemory, rows::kMaxLogs}) {
        AddDiagnosticsRow(this, health, row++, 0, r);
    }
    row = 0;
    for (const DiagnosticsRow& r : {rows::kExternalVoltage, rows::kInternalVoltage, rows::kTotalMeasurements,
                                    rows::kBatteryMeasurements}) {
        AddDiagnosticsRow(this, health, row++, 2, r);
    }
    row = 5;
    for (const DiagnosticsRow& r : {rows::kGoodMessages, rows::kBadMessages, rows::kExceptions}) {
        AddDiagnosticsRow(this, health, row++, 0, r);
    }
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    SetControlId(reset, kDiagnosticsResetButton);
    reset->setAutoDefault(false);
    health->addWidget(reset, 7, 2, Qt::AlignLeft);
    health->setColumnStretch(1, 1);
    health->setColumnStretch(3, 1);
    layout->addLayout(health);

    auto* group = new QGroupBox(SystemText(kDiagnosticsSettingsText), this);
    SetControlId(group, kDiagnosticsSettingsGroup);
    auto* settings = new QGridLayout(group);
    row = 0;
    for (const DiagnosticsRow& r : {kSpecificGravityRow, kPressureOffsetRow, kLevelReferenceRow,
                                    kPressureReferenceRow, kDynamicGravityRow}) {
        AddDiagnosticsRow(group, settings, row++, 0, r);
    }
    row = 0;
    for (const DiagnosticsRow& r : {kCellOffsetRow, kCellConstantRow, kReferenceTemperatureRow,
                                    kTemperatureCoefficientRow, kTdsFactorRow}) {
        AddDiagnosticsRow(group, settings, row++, 2, r);
    }
    AddDiagnosticsRow(group, settings, row, 0, rows::kCacheTimeout)->setReadOnly(false);
    auto* set = new QPushButton(QStringLiteral("Set"), group);
    SetControlId(set, kDiagnosticsSetButton);
    set->setAutoDefault(false);
    settings->addWidget(set, row, 2, Qt::AlignLeft);
    settings->setColumnStretch(1, 1);
    settings->setColumnStretch(3, 1);
    layout->addWidget(group);

    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_OVR2::OnResetCounters);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_OVR2::OnSetCacheTimeout);
}

uint32_t CDlgPopUpDiagnostics_OVR2::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_sonde = device->AsOvrinComm();
    if (!TWSystem::COvrinComm::IsOvrinComm(m_sonde.get())) {
        return kAttachFailed;
    }
    return m_sonde->GetDeviceTypeId(m_deviceTypeId);
}

bool CDlgPopUpDiagnostics_OVR2::InitDialog()
{
    if (m_initialised) {
        return true;
    }
    if (!TWSystem::COvrinComm::IsOvrinComm(m_sonde.get())) {
        return false;
    }
    m_initialised = true;
    {
        const WaitCursor wait;
        ReadValues();
    }
    if (m_deviceTypeId == 10) {
        ShowControls(this,
                     {kSpecificGravityEdit, kPressureOffsetEdit, kLevelReferenceEdit, kPressureReferenceEdit,
                      kDynamicGravityEdit, kSpecificGravityRow.labelId, kPressureOffsetRow.labelId,
                      kLevelReferenceRow.labelId, kPressureReferenceRow.labelId, kDynamicGravityRow.labelId},
                     false);
    }
    ShowValues();
    return true;
}

int CDlgPopUpDiagnostics_OVR2::exec()
{
    if (!InitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CDlgPopUpDiagnostics_OVR2::ReadValues()
{
    TWSystem::COvrinComm& d = *m_sonde;
    uint32_t u32 = 0;
    uint16_t u16 = 0;
    float value = 0.0f;
    m_availableBattery = ReadValue(d.GetTotalBatteryTicks(u32), u32);
    m_usedBattery = ReadValue(d.GetUsedBatteryTicks(u32), u32);
    m_availableMemory = ReadValue(d.GetTotalLogMemory(u32), u32);
    m_usedMemory = ReadValue(d.GetUsedLogMemory(u32), u32);
    DiagnosticsCounters counters;
    counters.Read(d);
    m_goodMessages = counters.good;
    m_badMessages = counters.bad;
    m_exceptions = counters.exceptions;
    m_totalMeasurements = ReadValue(d.GetTotalMeasurementCount(u32), u32);
    m_batteryMeasurements = ReadValue(d.GetTotalBatteryCount(u32), u32);
    m_maxLogs = Whole(ReadValue(d.GetMaxLogs(u16), u16));
    m_externalVoltage = Whole(ReadValue(d.GetExternalVoltage(u16), u16));
    m_internalVoltage = Whole(ReadValue(d.GetInternalBatteryVoltage(u16), u16));
    if (m_deviceTypeId == 5) {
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
    const uint32_t result = d.GetSpecCondCoefficients(referenceTemperature, coefficient, curve);
    m_referenceTemperature = ReadValue(result, referenceTemperature);
    m_temperatureCoefficient = ReadValue(result, coefficient);
    m_tdsFactor = ReadValue(d.GetTDSFactor(value), value);
    m_cacheTimeout = Whole(ReadValue(d.GetMeasurementCacheTimeout(u16), u16));
}

void CDlgPopUpDiagnostics_OVR2::ShowValues()
{
    SetFieldText(this, rows::kAvailableBattery.editId, WholeNumberText(m_availableBattery));
    SetFieldText(this, rows::kUsedBattery.editId, WholeNumberText(m_usedBattery));
    SetFieldText(this, rows::kAvailableMemory.editId, WholeNumberText(m_availableMemory));
    SetFieldText(this, rows::kUsedMemory.editId, WholeNumberText(m_usedMemory));
    SetFieldText(this, rows::kGoodMessages.editId, WholeNumberText(m_goodMessages));
    SetFieldText(this, rows::kBadMessages.editId, WholeNumberText(m_badMessages));
    SetFieldText(this, rows::kExceptions.editId, WholeNumberText(m_exceptions));
    SetFieldText(this, rows::kMaxLogs.editId, WholeNumberText(m_maxLogs));
    SetFieldText(this, rows::kExternalVoltage.editId, WholeNumberText(m_externalVoltage));
    SetFieldText(this, rows::kInternalVoltage.editId, WholeNumberText(m_internalVoltage));
    SetFieldText(this, rows::kTotalMeasurements.editId, WholeNumberText(m_totalMeasurements));
    SetFieldText(this, rows::kBatteryMeasurements.editId, WholeNumberText(m_batteryMeasurements));
    SetFieldText(this, rows::kCacheTimeout.editId, WholeNumberText(m_cacheTimeout));
    SetFieldText(this, kSpecificGravityEdit, FloatNumberText(m_specificGravity));
    SetFieldText(this, kPressureOffsetEdit, FloatNumberText(m_pressureOffset));
    SetFieldText(this, kLevelReferenceEdit, FloatNumberText(m_levelReference));
    SetFieldText(this, kPressureReferenceEdit, FloatNumberText(m_pressureReference));
    QString factor;
    if (m_dynamicGravityFactor) {
        factor = *m_dynamicGravityFactor == 0.0f ? QStringLiteral("Disabled")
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

void CDlgPopUpDiagnostics_OVR2::OnResetCounters()
{
    const WaitCursor wait;
    m_sonde->ClearMessageCounters();
    DiagnosticsCounters counters;
    counters.Read(*m_sonde);
    m_goodMessages = counters.good;
    m_badMessages = counters.bad;
    m_exceptions = counters.exceptions;
    counters.Show(this, rows::kGoodMessages.editId, rows::kBadMessages.editId, rows::kExceptions.editId);
}

void CDlgPopUpDiagnostics_OVR2::OnSetCacheTimeout()
{
    const std::optional<uint32_t> kept = m_cacheTimeout;
    uint16_t timeout = 0;
    if (!ReadUInt16Entry(FindControl<QLineEdit>(this, rows::kCacheTimeout.editId), timeout)) {
        return;
    }
    m_cacheTimeout = timeout;
    if (timeout > kMaxCacheTimeout) {
        GetPromptSink().ShowBox(this,
                                QStringLiteral("The Ovrin cache timeout value must be between 0 and 5000 ms"),
                                kMessageBoxIconError);
        return;
    }
    const WaitCursor wait;
    if (m_sonde->SetMeasurementCacheTimeout(timeout) != 0) {
        m_cacheTimeout = kept;
        SetFieldText(this, rows::kCacheTimeout.editId, WholeNumberText(m_cacheTimeout));
    }
}
