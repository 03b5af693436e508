#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "device/DeviceModels.h"
#include "families/CQuenbyComm.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace rows = diagnostics_rows;

template <typename T> std::optional<uint32_t> Whole(const std::optional<T>& value)
{
    return value ? std::optional<uint32_t>(*value) : std::nullopt;
}

} // namespace

CDlgPopUpDiagnostics_Quenby::CDlgPopUpDiagnostics_Quenby(QWidget* parent) : QDialog(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_Quenby::~CDlgPopUpDiagnostics_Quenby() = default;

void CDlgPopUpDiagnostics_Quenby::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* health = new QGridLayout;
    int row = 0;
    for (const DiagnosticsRow& r : {rows::kAvailableBattery, rows::kUsedBattery, rows::kAvailableMemory,
                                    rows::kUsedMemory, rows::kMaxLogs}) {
        AddDiagnosticsRow(this, health, row++, 0, r);
    }
    row = 0;
    for (const DiagnosticsRow& r :
         {rows::kExternalVoltage, rows::kGoodMessages, rows::kBadMessages, rows::kExceptions}) {
        AddDiagnosticsRow(this, health, row++, 2, r);
    }
    auto* reset = new QPushButton(QStringLiteral("Reset"), this);
    SetControlId(reset, kDiagnosticsResetButton);
    reset->setAutoDefault(false);
    health->addWidget(reset, row, 3, Qt::AlignLeft);
    health->setColumnStretch(1, 1);
    health->setColumnStretch(3, 1);
    layout->addLayout(health);

    auto* group = new QGroupBox(SystemText(kDiagnosticsSettingsText), this);
    SetControlId(group, kDiagnosticsSettingsGroup);
    auto* settings = new QGridLayout(group);
    AddDiagnosticsRow(group, settings, 0, 0, rows::kCacheTimeout)->setReadOnly(false);
    auto* set = new QPushButton(QStringLiteral("Set"), group);
    SetControlId(set, kDiagnosticsSetButton);
    set->setAutoDefault(false);
    settings->addWidget(set, 0, 2);
    settings->setColumnStretch(1, 1);
    layout->addWidget(group);

    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Quenby::OnResetCounters);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Quenby::OnSetCacheTimeout);
}

uint32_t CDlgPopUpDiagnostics_Quenby::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device)
{
    if (!TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return kAttachFailed;
    }
    m_unit = device->AsQuenbyComm();
    if (!TWSystem::CQuenbyComm::IsQuenbyComm(m_unit.get())) {
        return kAttachFailed;
    }
    return m_unit->GetDeviceTypeId(m_deviceTypeId);
}

bool CDlgPopUpDiagnostics_Quenby::InitDialog()
{
    if (m_initialised) {
        return true;
    }
    if (!TWSystem::CQuenbyComm::IsQuenbyComm(m_unit.get())) {
        return false;
    }
    m_initialised = true;
    setWindowTitle(QString::fromUtf16(GetDeviceModelName(m_deviceTypeId)) + QStringLiteral(" Diagnostics"));
    {
        const WaitCursor wait;
        ReadValues();
    }
    ShowValues();
    return true;
}

int CDlgPopUpDiagnostics_Quenby::exec()
{
    if (!InitDialog()) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void CDlgPopUpDiagnostics_Quenby::ReadValues()
{
    TWSystem::CQuenbyComm& d = *m_unit;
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
    m_maxLogs = Whole(ReadValue(d.GetMaxLogs(u16), u16));
    m_cacheTimeout = Whole(ReadValue(d.GetMeasurementCacheTimeout(u16), u16));
    m_externalVoltage = Whole(ReadValue(d.GetExternalVoltage(u16), u16));
}

void CDlgPopUpDiagnostics_Quenby::ShowValues()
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
    SetFieldText(this, rows::kCacheTimeout.editId, WholeNumberText(m_cacheTimeout));
}

void CDlgPopUpDiagnostics_Quenby::OnResetCounters()
{
    const WaitCursor wait;
    m_unit->ClearMessageCounters();
    DiagnosticsCounters counters;
    counters.Read(*m_unit);
    m_goodMessages = counters.good;
    m_badMessages = counters.bad;
    m_exceptions = counters.exceptions;
    counters.Show(this, rows::kGoodMessages.editId, rows::kBadMessages.editId, rows::kExceptions.editId);
}

void CDlgPopUpDiagnostics_Quenby::OnSetCacheTimeout()
{
    const std::optional<uint32_t> kept = m_cacheTimeout;
    uint16_t timeout = 0;
    if (!ReadUInt16Entry(FindControl<QLineEdit>(this, rows::kCacheTimeout.editId), timeout)) {
        return;
    }
    m_cacheTimeout = timeout;
    const WaitCursor wait;
    if (m_unit->SetMeasurementCacheTimeout(timeout) != 0) {
        m_cacheTimeout = kept;
        SetFieldText(this, rows::kCacheTimeout.editId, WholeNumberText(m_cacheTimeout));
    }
}
