#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "device/CDeviceComm.h"
#include "device/DeviceModels.h"
#include "families/CPellixComm.h"
#include "foundation/ErrorTexts.h"
#include "foundation/TextFormat.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

namespace rows = diagnostics_rows;

constexpr DiagnosticsRow kSpecificGravityRow{CDlgPopUpDiagnostics_Pellix::kSpecificGravityEdit, 2043, 10103};
constexpr DiagnosticsRow kPressureOffsetRow{CDlgPopUpDiagnostics_Pellix::kPressureOffsetEdit, 2044, 10522};
constexpr DiagnosticsRow kLevelReferenceRow{CDlgPopUpDiagnostics_Pellix::kLevelReferenceEdit, 2045, 10184};
constexpr DiagnosticsRow kPressureReferenceRow{CDlgPopUpDiagnostics_Pellix::kPressureReferenceEdit, 2046,
                                               10186};

bool IsOneOf(uint16_t type, std::initializer_list<uint16_t> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The older loggers without a cache time-out of their own.
bool HasNoCacheTimeout(uint16_t type)
{
    return IsOneOf(type, {1, 2, 3, 4, 30});
}
// The barometric loggers, which have no level set-up.
bool HasNoLevel(uint16_t type)
{
    return IsOneOf(type, {3, 9, 17});
}
bool HasNoExternalVoltage(uint16_t type)
{
    return IsOneOf(type, {6, 8, 9, 15, 16, 17});
}

template <typename T> std::optional<uint32_t> Whole(const std::optional<T>& value)
{
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

} // namespace

CDlgPopUpDiagnostics_Pellix::CDlgPopUpDiagnostics_Pellix(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_Pellix::~CDlgPopUpDiagnostics_Pellix() = default;

void CDlgPopUpDiagnostics_Pellix::BuildControls()
{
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

    m_settings = new QGroupBox(SystemText(kDiagnosticsSettingsText), this);
    SetControlId(m_settings, kDiagnosticsSettingsGroup);
    auto* settings = new QGridLayout(m_settings);
    row = 0;
    for (const DiagnosticsRow& r : {kSpecificGravityRow, kPressureOffsetRow, kLevelReferenceRow,
                                    kPressureReferenceRow, rows::kCacheTimeout}) {
        AddDiagnosticsRow(m_settings, settings, row++, 0, r);
    }
    FindControl<QLineEdit>(m_settings, rows::kCacheTimeout.editId)->setReadOnly(false);
    auto* set = new QPushButton(QStringLiteral("Set"), m_settings);
    SetControlId(set, kDiagnosticsSetButton);
    set->setAutoDefault(false);
    settings->addWidget(set, row - 1, 2);
    settings->setColumnStretch(1, 1);
    layout->addWidget(m_settings);

    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Pellix::OnResetCounters);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Pellix::OnSetCacheTimeout);
}

uint32_t CDlgPopUpDiagnostics_Pellix::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_device = std::move(device);
    m_pellix = m_device->AsPellixComm();
    return m_device->GetDeviceTypeId(m_deviceTypeId);
}

bool CDlgPopUpDiagnostics_Pellix::InitDialog()
{
    if (m_initialised) {
        return true;
    }
    if (!m_device) {
        return false;
    }
    m_initialised = true;
    setWindowTitle(QString::fromUtf16(GetDeviceModelName(m_deviceTypeId)) + QStringLiteral(" Diagnostics"));
    {
        const WaitCursor wait;
        ReadValues();
    }
    ArrangeByType();
    ShowValues();
    return true;
}

int CDlgPopUpDiagnostics_Pellix::exec()
{
    if (!InitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CDlgPopUpDiagnostics_Pellix::ReadValues()
{
    TWSystem::CDeviceComm& d = *m_device;
    uint32_t u32 = 0;
    uint16_t u16 = 0;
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
    m_cacheTimeout = Whole(ReadValue(d.GetMeasurementCacheTimeout(u16), u16));
    if (HasNoLevel(m_deviceTypeId) || !m_pellix) {
        return;
    }
    float value = 0.0f;
    m_specificGravity = ReadValue(m_pellix->GetSpecificGravity(value), value);
    m_pressureOffset = ReadValue(m_pellix->GetPressureOffset(value), value);
    m_levelReference = ReadValue(m_pellix->GetLevelReference(value), value);
    m_pressureReference = ReadValue(m_pellix->GetPressureReference(value), value);
}

void CDlgPopUpDiagnostics_Pellix::ArrangeByType()
{
    const uint16_t type = m_deviceTypeId;
    if (HasNoCacheTimeout(type)) {
        m_cacheTimeout = 0;
        FindControl<QWidget>(this, kDiagnosticsSetButton)->setEnabled(false);
        FindControl<QWidget>(this, rows::kCacheTimeout.editId)->setEnabled(false);
        ShowControls(this, {rows::kCacheTimeout.labelId, rows::kCacheTimeout.editId, kDiagnosticsSetButton},
                     false);
    }
    if (HasNoLevel(type)) {
        ShowControls(this,
                     {kSpecificGravityEdit, kPressureOffsetEdit, kLevelReferenceEdit, kPressureReferenceEdit,
                      kSpecificGravityRow.labelId, kPressureOffsetRow.labelId, kLevelReferenceRow.labelId,
                      kPressureReferenceRow.labelId},
                     false);
    }
    if (HasNoExternalVoltage(type)) {
        ShowControls(this, {rows::kExternalVoltage.editId, rows::kExternalVoltage.labelId}, false);
    }
    // A group with every row hidden goes too.
    m_settings->setVisible(!(HasNoCacheTimeout(type) && HasNoLevel(type)));
}

void CDlgPopUpDiagnostics_Pellix::ShowValues()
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
}

void CDlgPopUpDiagnostics_Pellix::OnResetCounters()
{
    const WaitCursor wait;
    m_device->ClearMessageCounters();
    DiagnosticsCounters counters;
    counters.Read(*m_device);
    m_goodMessages = counters.good;
    m_badMessages = counters.bad;
    m_exceptions = counters.exceptions;
    counters.Show(this, rows::kGoodMessages.editId, rows::kBadMessages.editId, rows::kExceptions.editId);
}

void CDlgPopUpDiagnostics_Pellix::OnSetCacheTimeout()
{
    const std::optional<uint32_t> kept = m_cacheTimeout;
    uint16_t timeout = 0;
    if (!ReadUInt16Entry(FindControl<QLineEdit>(this, rows::kCacheTimeout.editId), timeout)) {
        return;
    }
    m_cacheTimeout = timeout;
    const WaitCursor wait;
    const uint32_t result = m_device->SetMeasurementCacheTimeout(timeout);
    if (result != 0) {
        const QString text = QString::fromStdU16String(
            FormatTextOf(u"Failed to set cache time out. Error: %08X (%s)", result, GetErrorText(result)));
        GetPromptSink().ShowBox(this, text, kMessageBoxIconError);
        m_cacheTimeout = kept;
        SetFieldText(this, rows::kCacheTimeout.editId, WholeNumberText(m_cacheTimeout));
    }
}
