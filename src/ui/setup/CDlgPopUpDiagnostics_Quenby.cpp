#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "device/DeviceModels.h"
#include "families/CQuenbyComm.h"
#include "ui/setup/DiagnosticsFields.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace rows = diagnostics_rows;
using Value = DiagnosticsValue;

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
    QPushButton* reset = MakeSetupButton(this, kDiagnosticsResetButton, QStringLiteral("Reset"));
    health->addWidget(reset, row, 3, Qt::AlignLeft);
    health->setColumnStretch(1, 1);
    health->setColumnStretch(3, 1);
    layout->addLayout(health);

    auto* group = new QGroupBox(SystemText(kDiagnosticsSettingsText), this);
    SetControlId(group, kDiagnosticsSettingsGroup);
    auto* settings = new QGridLayout(group);
    AddDiagnosticsRow(group, settings, 0, 0, rows::kCacheTimeout)->setReadOnly(false);
    QPushButton* set = MakeSetupButton(group, kDiagnosticsSetButton, QStringLiteral("Set"));
    settings->addWidget(set, 0, 2);
    settings->setColumnStretch(1, 1);
    layout->addWidget(group);

    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, [this] { m_values.ResetCounters(*m_unit, this); });
    connect(set, &QPushButton::clicked, this, [this] { m_values.SetCacheTimeout(*m_unit, this); });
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
    m_values.Show(this);
    return true;
}

int CDlgPopUpDiagnostics_Quenby::exec()
{
    return ExecWhenReady(*this, InitDialog());
}

void CDlgPopUpDiagnostics_Quenby::ReadValues()
{
    m_values.Read(*m_unit, {Value::kAvailableBattery, Value::kUsedBattery, Value::kAvailableMemory,
                            Value::kUsedMemory, Value::kGoodMessages, Value::kBadMessages, Value::kExceptions,
                            Value::kMaxLogs, Value::kCacheTimeout, Value::kExternalVoltage});
}
