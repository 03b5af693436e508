#include "ui/setup/DiagnosticsFields.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextFormat.h"

#include <QGridLayout>
#include <QLineEdit>

#include <initializer_list>

namespace {

constexpr uint32_t kCapNormal = 10620;
constexpr uint32_t kCapWear = 10621;
constexpr uint32_t kCapExpired = 10622;
constexpr uint32_t kCapDamaged = 10623;
constexpr uint32_t kCapNotDetected = 10624;
constexpr uint32_t kCapUnknown = 10625;
constexpr uint32_t kCapReplace = 10626;

} // namespace

QString SystemText(uint32_t id)
{
    return QString::fromUtf16(GetSystemString(id));
}

QLineEdit* AddDiagnosticsRow(QWidget* owner, QGridLayout* grid, int row, int column, const DiagnosticsRow& r)
{
    auto* label = new CLabel(owner);
    SetControlId(label, r.labelId);
    label->SetTransparent(true);
    if (r.textId != 0) {
        label->setText(SystemText(r.textId));
    }
    auto* edit = new QLineEdit(owner);
    SetControlId(edit, r.editId);
    edit->setReadOnly(true);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

QString WholeNumberText(const std::optional<uint32_t>& value)
{
    return value ? QString::number(*value) : QString();
}

QString FloatNumberText(const std::optional<float>& value)
{
    return value ? QString::fromStdU16String(FormatTextOf(u"%.*g", 6, static_cast<double>(*value)))
                 : QString();
}

QString FixedNumberText(const std::optional<float>& value)
{
    return value ? QString::fromStdU16String(FormatTextOf(u"%1.4f", static_cast<double>(*value))) : QString();
}

void SetFieldText(QWidget* owner, int id, const QString& text)
{
    if (QWidget* control = FindControl<QWidget>(owner, id)) {
        SetControlText(control, text);
    }
}

void ShowControls(QWidget* owner, std::initializer_list<int> ids, bool show)
{
    for (const int id : ids) {
        if (QWidget* control = FindControl<QWidget>(owner, id)) {
            control->setVisible(show);
        }
    }
}

QString CapStatusText(uint32_t status)
{
    const auto replace = [](uint32_t id) {
        return SystemText(id) + QStringLiteral("\r\n") + SystemText(kCapReplace);
    };
    switch (status) {
    case 0:
        return SystemText(kCapNormal);
    case 1:
        return replace(kCapWear);
    case 2:
        return replace(kCapExpired);
    case 3:
        return replace(kCapDamaged);
    case 4:
        return SystemText(kCapNotDetected);
    default:
        return SystemText(kCapUnknown);
    }
}

void DiagnosticsCounters::Read(TWSystem::CDeviceComm& device)
{
    uint32_t goodCount = 0;
    uint16_t badCount = 0;
    uint16_t exceptionCount = 0;
    good = ReadValue(device.GetGoodMessageCount(goodCount), goodCount);
    const uint32_t badResult = device.GetBadMessageCount(badCount);
    bad = ReadValue<uint32_t>(badResult, badCount);
    const uint32_t exceptionResult = device.GetExceptionMessageCount(exceptionCount);
    exceptions = ReadValue<uint32_t>(exceptionResult, exceptionCount);
}

void DiagnosticsCounters::Show(QWidget* owner, int goodId, int badId, int exceptionsId) const
{
    SetFieldText(owner, goodId, WholeNumberText(good));
    SetFieldText(owner, badId, WholeNumberText(bad));
    SetFieldText(owner, exceptionsId, WholeNumberText(exceptions));
}
