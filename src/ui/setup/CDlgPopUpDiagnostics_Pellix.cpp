#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/PopupSkin.h"
#include "controls/WaitCursor.h"
#include "device/CDeviceComm.h"
#include "device/DeviceModels.h"
#include "families/CPellixComm.h"
#include "foundation/ErrorTexts.h"
#include "foundation/TextFormat.h"
#include "ui/setup/DiagnosticsFields.h"
#include "ui/setup/SetupControls.h"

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
bool HasNoExternalVoltage(uint16_t type)
{
    return IsOneOf(type, {6, 8, 9, 15, 16, 17});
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
    QPushButton* reset = AddLoggerHealthRows(this, health);
    layout->addLayout(health);

    m_settings = new QGroupBox(SystemText(kDiagnosticsSettingsText), this);
    SetControlId(m_settings, kDiagnosticsSettingsGroup);
    auto* settings = new QGridLayout(m_settings);
    int row = 0;
    for (const DiagnosticsRow& r : {kSpecificGravityRow, kPressureOffsetRow, kLevelReferenceRow,
                                    kPressureReferenceRow, rows::kCacheTimeout}) {
        AddDiagnosticsRow(m_settings, settings, row++, 0, r);
    }
    FindControl<QLineEdit>(m_settings, rows::kCacheTimeout.editId)->setReadOnly(false);
    QPushButton* set = MakeSetupButton(m_settings, kDiagnosticsSetButton, QStringLiteral("Set"));
    settings->addWidget(set, row - 1, 2);
    settings->setColumnStretch(1, 1);
    layout->addWidget(m_settings);

    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.cancel->hide();
    connect(foot.ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(reset, &QPushButton::clicked, this, [this] { m_values.ResetCounters(*m_device, this); });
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
    return ExecWhenReady(*this, InitDialog());
}

void CDlgPopUpDiagnostics_Pellix::ReadValues()
{
    m_values.Read(*m_device,
                  {Value::kAvailableBattery, Value::kUsedBattery, Value::kAvailableMemory, Value::kUsedMemory,
                   Value::kGoodMessages, Value::kBadMessages, Value::kExceptions, Value::kTotalMeasurements,
                   Value::kBatteryMeasurements, Value::kMaxLogs, Value::kExternalVoltage,
                   Value::kInternalVoltage, Value::kCacheTimeout});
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
        m_values[Value::kCacheTimeout] = 0;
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
    m_values.Show(this);
    SetFieldText(this, kSpecificGravityEdit, FloatNumberText(m_specificGravity));
    SetFieldText(this, kPressureOffsetEdit, FloatNumberText(m_pressureOffset));
    SetFieldText(this, kLevelReferenceEdit, FloatNumberText(m_levelReference));
    SetFieldText(this, kPressureReferenceEdit, FloatNumberText(m_pressureReference));
}

void CDlgPopUpDiagnostics_Pellix::OnSetCacheTimeout()
{
    m_values.SetCacheTimeout(*m_device, this, {}, [this](uint32_t result) {
        const QString text = QString::fromStdU16String(
            FormatTextOf(u"Failed to set cache time out. Error: %08X (%s)", result, GetErrorText(result)));
        GetPromptSink().ShowBox(this, text, kMessageBoxIconError);
    });
}
