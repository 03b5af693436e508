/*
 * Builds one set of diagnostics fields for a whole range of logger types and then takes away what
 * a given type lacks. The constructor creates every row; ArrangeByType hides rows by three lists
 * of type numbers, and ReadValues uses one of the same lists to skip the level set-up. Common
 * figures are read and written through the general device view, View(), and only the level set-up
 * needs m_pellix, which may be null.
 */
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"

#include "controls/ControlIds.h"
#include "device/CDeviceComm.h"
#include "families/CPellixComm.h"
#include "ui/setup/DiagnosticsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

namespace rows = diagnostics_rows;
using Value = DiagnosticsValue;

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
// These types lose the external voltage row in ArrangeByType, but ReadValues still asks for the
// value, since its list is the same for every type.
bool HasNoExternalVoltage(uint16_t type)
{
    return IsOneOf(type, {6, 8, 9, 15, 16, 17});
}

} // namespace

CDlgPopUpDiagnostics_Pellix::CDlgPopUpDiagnostics_Pellix(QWidget* parent) : CDlgFamilyDiagnosticsBase(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_Pellix::~CDlgPopUpDiagnostics_Pellix() = default;

void CDlgPopUpDiagnostics_Pellix::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* health = new QGridLayout;
    QPushButton* reset = AddLoggerHealthRows(this, health);
    layout->addLayout(health);

    const auto [group, settings] = NewDiagnosticsSettings(this);
    // The group is kept in a member because ArrangeByType decides later, once the type is known,
    // whether it is shown at all.
    m_settings = group;
    int row = 0;
    for (const DiagnosticsRow& r :
         {kSpecificGravityRow, kPressureOffsetRow, kLevelReferenceRow, kPressureReferenceRow}) {
        AddDiagnosticsRow(m_settings, settings, row++, 0, r);
    }
    QPushButton* set = AddCacheTimeoutRow(m_settings, settings, row);
    settings->setColumnStretch(1, 1);
    layout->addWidget(m_settings);

    AddFoot(layout, reset);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Pellix::OnSetCacheTimeout);
}

// The device itself is returned, not the level view, so a device without that view is accepted
// too. ReadValues therefore tests m_pellix before using it.
std::shared_ptr<TWSystem::CDeviceComm>
CDlgPopUpDiagnostics_Pellix::HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    m_pellix = device->AsPellixComm();
    return device;
}

void CDlgPopUpDiagnostics_Pellix::ReadValues()
{
    Values().Read(View(), {Value::kAvailableBattery, Value::kUsedBattery, Value::kAvailableMemory,
                           Value::kUsedMemory, Value::kGoodMessages, Value::kBadMessages, Value::kExceptions,
                           Value::kTotalMeasurements, Value::kBatteryMeasurements, Value::kMaxLogs,
                           Value::kExternalVoltage, Value::kInternalVoltage, Value::kCacheTimeout});
    // Either condition leaves the four level optionals untouched, so in a new dialog they are
    // still empty when ShowFamilyValues writes them out.
    if (HasNoLevel(DeviceTypeId()) || !m_pellix) {
        return;
    }
    float value = 0.0f;
    m_specificGravity = ReadValue(m_pellix->GetSpecificGravity(value), value);
    m_pressureOffset = ReadValue(m_pellix->GetPressureOffset(value), value);
    m_levelReference = ReadValue(m_pellix->GetLevelReference(value), value);
    m_pressureReference = ReadValue(m_pellix->GetPressureReference(value), value);
}

// The three lists are tested independently, and a type may be in several. Type 3 has neither
// time-out nor level set-up, so the settings group goes as a whole. Type 9 loses the level rows
// and the external voltage but keeps the group for its time-out, and type 1 loses just the
// time-out row.
void CDlgPopUpDiagnostics_Pellix::ArrangeByType()
{
    const uint16_t type = DeviceTypeId();
    if (HasNoCacheTimeout(type)) {
        // The held time-out becomes 0 for these types, and the edit and Set are disabled as well
        // as hidden, so they take no input even if something shows them again.
        Values()[Value::kCacheTimeout] = 0;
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

void CDlgPopUpDiagnostics_Pellix::ShowFamilyValues()
{
    SetFieldText(this, kSpecificGravityEdit, FloatNumberText(m_specificGravity));
    SetFieldText(this, kPressureOffsetEdit, FloatNumberText(m_pressureOffset));
    SetFieldText(this, kLevelReferenceEdit, FloatNumberText(m_levelReference));
    SetFieldText(this, kPressureReferenceEdit, FloatNumberText(m_pressureReference));
}

void CDlgPopUpDiagnostics_Pellix::OnSetCacheTimeout()
{
    // No range check is passed along here, and the write goes through the general view, so it does
    // not depend on m_pellix.
    Values().SetCacheTimeout(View(), this);
}
