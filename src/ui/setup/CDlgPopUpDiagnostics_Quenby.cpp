/*
 * Lays out and reads the diagnostics of a control unit, using shared rows and shared values alone,
 * so there are no family fields to show and no arrangement by type. HoldView must have accepted a
 * device before ReadValues runs or Set is clicked, as both dereference m_unit.
 */
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"

#include "controls/WidgetTexts.h"
#include "families/CQuenbyComm.h"
#include "ui/setup/DiagnosticsFields.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace rows = diagnostics_rows;
using Value = DiagnosticsValue;

} // namespace

CDlgPopUpDiagnostics_Quenby::CDlgPopUpDiagnostics_Quenby(QWidget* parent) : CDlgFamilyDiagnosticsBase(parent)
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
    QPushButton* reset = MakeSetupButton(this, kDiagnosticsResetButton, ProgramTextString(u"Reset"));
    // The right-hand list has four entries, so row is 4 here and Reset lands under the exceptions
    // count, level with the fifth and last row on the left, kMaxLogs.
    health->addWidget(reset, row, 3, Qt::AlignLeft);
    health->setColumnStretch(1, 1);
    health->setColumnStretch(3, 1);
    layout->addLayout(health);

    const auto [group, settings] = NewDiagnosticsSettings(this);
    QPushButton* set = AddCacheTimeoutRow(group, settings, 0);
    settings->setColumnStretch(1, 1);
    layout->addWidget(group);

    AddFoot(layout, reset);
    connect(set, &QPushButton::clicked, this, [this] { Values().SetCacheTimeout(*m_unit, this); });
}

// A device that fails the test gives null, although m_unit has been assigned by then; the answer,
// not the member, tells whether the device was accepted.
std::shared_ptr<TWSystem::CDeviceComm>
CDlgPopUpDiagnostics_Quenby::HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    m_unit = device->AsQuenbyComm();
    if (!TWSystem::CQuenbyComm::IsQuenbyComm(m_unit.get())) {
        return nullptr;
    }
    return m_unit;
}

void CDlgPopUpDiagnostics_Quenby::ReadValues()
{
    // A value needs its entry in this list as well as its row in BuildControls: the one reads it,
    // the other gives it a field.
    Values().Read(*m_unit, {Value::kAvailableBattery, Value::kUsedBattery, Value::kAvailableMemory,
                            Value::kUsedMemory, Value::kGoodMessages, Value::kBadMessages, Value::kExceptions,
                            Value::kMaxLogs, Value::kCacheTimeout, Value::kExternalVoltage});
}
