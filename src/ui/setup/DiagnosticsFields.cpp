/*
 * Supplies the pieces that diagnostics dialogs are put together from: builders of label and edit
 * rows, texts for optional values, and helpers that find controls by id to fill or hide them. A
 * row's control ids are its link to later calls, so SetFieldText can fill what AddDiagnosticsRow
 * built without a stored pointer. Read failures travel apart from the values, through a static
 * pointer to the innermost living DiagnosticsReadFailures, whose first code is meant for
 * TellUnreadDiagnostics.
 */
#include "ui/setup/DiagnosticsFields.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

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
    return MessageText(id);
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

QPushButton* AddLoggerHealthRows(QWidget* owner, QGridLayout* grid)
{
    namespace rows = diagnostics_rows;
    // The five rows of this list fill grid rows 0 to 4, in columns 0 and 1.
    int row = 0;
    for (const DiagnosticsRow& r : {rows::kAvailableBattery, rows::kUsedBattery, rows::kAvailableMemory,
                                    rows::kUsedMemory, rows::kMaxLogs}) {
        AddDiagnosticsRow(owner, grid, row++, 0, r);
    }
    // The second pair of columns starts again at the top: four rows, 0 to 3, in columns 2 and 3.
    row = 0;
    for (const DiagnosticsRow& r : {rows::kExternalVoltage, rows::kInternalVoltage, rows::kTotalMeasurements,
                                    rows::kBatteryMeasurements}) {
        AddDiagnosticsRow(owner, grid, row++, 2, r);
    }
    // Row 5 is the first one free under the five rows above, and the counters fill 5 to 7. A row
    // added to the first list means moving this start and the Reset button's row as well.
    row = 5;
    for (const DiagnosticsRow& r : {rows::kGoodMessages, rows::kBadMessages, rows::kExceptions}) {
        AddDiagnosticsRow(owner, grid, row++, 0, r);
    }
    QPushButton* reset = MakeSetupButton(owner, kDiagnosticsResetButton, ProgramTextString(u"Reset"));
    // Row 7 is that of the last counter, and column 2 is the first one right of its edit.
    grid->addWidget(reset, 7, 2, Qt::AlignLeft);
    // Only the edit columns stretch, by equal shares, so the labels take no spare width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return reset;
}

DiagnosticsSettings NewDiagnosticsSettings(QWidget* owner)
{
    auto* group = new QGroupBox(SystemText(kDiagnosticsSettingsText), owner);
    SetControlId(group, kDiagnosticsSettingsGroup);
    return {group, new QGridLayout(group)};
}

QPushButton* AddCacheTimeoutRow(QWidget* owner, QGridLayout* grid, int row, Qt::Alignment setAlignment)
{
    // AddDiagnosticsRow makes its edits read-only, so this one is opened for entry afterwards.
    AddDiagnosticsRow(owner, grid, row, 0, diagnostics_rows::kCacheTimeout)->setReadOnly(false);
    QPushButton* set = MakeSetupButton(owner, kDiagnosticsSetButton, ProgramTextString(u"Set"));
    grid->addWidget(set, row, 2, setAlignment);
    return set;
}

namespace {

// The head of a chain of living objects, linked through m_outer. It is returned by reference so
// that the constructor and the destructor can replace it. The objects must end in the reverse
// order of their making, as local variables do, or the head would point to one that is gone.
DiagnosticsReadFailures*& LivingReadFailures()
{
    static DiagnosticsReadFailures* living = nullptr;
    return living;
}

} // namespace

// The former head is saved in m_outer before the body puts this object in its place, so a nested
// reading hides the outer one until it ends.
DiagnosticsReadFailures::DiagnosticsReadFailures() : m_outer(LivingReadFailures())
{
    LivingReadFailures() = this;
}

DiagnosticsReadFailures::~DiagnosticsReadFailures()
{
    LivingReadFailures() = m_outer;
}

void DiagnosticsReadFailures::Note(uint32_t result)
{
    DiagnosticsReadFailures* living = LivingReadFailures();
    // Only the innermost object takes the code, and only its first: results of 0, 5 and 7 leave
    // m_first at 5.
    if (living && result != 0 && living->m_first == 0) {
        living->m_first = result;
    }
}

void TellUnreadDiagnostics(QWidget* owner, uint32_t firstFailure)
{
    if (firstFailure != 0) {
        GetPromptSink().ShowBox(
            owner,
            ErrorMessageBoxText(ProgramTextString(u"Unable to read the instrument's settings."),
                                firstFailure),
            kMessageBoxOk | kMessageBoxIconError);
    }
}

QString WholeNumberText(const std::optional<uint32_t>& value)
{
    // A value of 0 gives "0"; only a missing value gives the empty text.
    return value ? QString::number(*value) : QString();
}

// Six significant digits without trailing zeros: with a decimal point, 0.5 gives "0.5", where
// FixedNumberText gives "0.5000", and 1234567 gives "1.23457e+06".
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
        // An id without a control is passed over and the remaining ones are still handled, so one
        // list can serve dialogs with different rows.
        if (QWidget* control = FindControl<QWidget>(owner, id)) {
            control->setVisible(show);
        }
    }
}

QString CapStatusText(uint32_t status)
{
    // Puts the advice to replace the cap on a second line. States 1 to 3 use it; 0, 4 and unknown
    // states give their text alone.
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
