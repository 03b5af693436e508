/*
 * Shows the message counters and stored sensor values of a probe and writes three settings: the
 * cache time-out and the default barometric pressure and salinity. The table kStoredRows drives
 * the stored values throughout: BuildControls makes a field for each entry, ReadValues fills
 * m_stored by the same index, and ShowFamilyValues and OnSetDefault find the edit through it.
 * HoldView must have accepted a device before any read or write, since these dereference m_probe.
 * The firmware version kept by ReadValues later decides what OnSetCacheTimeout writes.
 */
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "families/CZephalComm.h"
#include "foundation/TextFormat.h"
#include "modbus/ModbusResultCodes.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/DiagnosticsFields.h"
#include "ui/setup/ReadBackAfterFailure.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace rows = diagnostics_rows;
using Dialog = CDlgPopUpDiagnostics_Zephal;
using Value = TWSystem::ISensor_Zephal::Value;
using Shared = DiagnosticsValue;

// Ties a field on the dialog to the sensor value it shows. A row's position in the table is also
// its index in m_stored, so table and Stored values must be changed together.
struct StoredRow
{
    int editId;
    const char* label;
    Value value;
};
// In the order of the dialog's Stored values.
const StoredRow kStoredRows[] = {
    {Dialog::kDefaultBaroEdit, "Default Barometric Pressure(mBar):\n(506.625 to 1114.675)",
     Value::DefaultBarometricPressure},
    {Dialog::kLiveBaroEdit, "Live Barometric Pressure(mBar):", Value::LiveBarometricPressure},
    {Dialog::kDefaultSalinityEdit, "Default Salinity Value (PSU):\n(0.0 to 42.0)", Value::DefaultSalinity},
    {Dialog::kLiveSalinityEdit, "Live Salinity Value (PSU):", Value::LiveSalinity},
    {Dialog::kCalSlopeEdit, "Calibration Slope:", Value::CalSlope},
    {Dialog::kCalOffsetEdit, "Calibration Offset:", Value::CalOffset},
    {Dialog::kCal100DoEdit, "Cal 100% DO (mg/l):", Value::CalReadingDO100},
    {Dialog::kCal100TemperatureEdit, "Cal 100% Temp (C):", Value::CalReadingTemperature100},
    {Dialog::kCal100SalinityEdit, "Cal 100% Salinity (PSU):", Value::CalReadingSalinity100},
    {Dialog::kCal100BaroEdit, "Cal 100% Baro (mBar):", Value::CalReadingBarometricPressure100},
    {Dialog::kCal0DoEdit, "Cal 0% DO (mg/l):", Value::CalReadingDO0},
    {Dialog::kCal0TemperatureEdit, "Cal 0% Temp (C):", Value::CalReadingTemperature0},
};

} // namespace

CDlgPopUpDiagnostics_Zephal::CDlgPopUpDiagnostics_Zephal(QWidget* parent) : CDlgFamilyDiagnosticsBase(parent)
{
    BuildControls();
}

CDlgPopUpDiagnostics_Zephal::~CDlgPopUpDiagnostics_Zephal() = default;

void CDlgPopUpDiagnostics_Zephal::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* health = new QGridLayout;
    int row = 0;
    for (const DiagnosticsRow& r :
         {rows::kExternalVoltage, rows::kGoodMessages, rows::kBadMessages, rows::kExceptions}) {
        AddDiagnosticsRow(this, health, row++, 0, r);
    }
    QPushButton* reset = MakeSetupButton(this, kDiagnosticsResetButton, ProgramTextString(u"Reset"));
    // After the loop row is 4, so row - 1 puts Reset beside the exceptions count in row 3, and the
    // cache time-out takes row 4.
    health->addWidget(reset, row - 1, 2, Qt::AlignLeft);
    QPushButton* set = AddCacheTimeoutRow(this, health, row, Qt::AlignLeft);
    // The cache time-out keeps its range on a second line.
    SetFieldText(this, rows::kCacheTimeout.labelId,
                 QString::fromStdU16String(FormatTextOf(
                     u"%s\n(0 to 60000)", SystemText(rows::kCacheTimeout.textId).toStdU16String())));
    health->setColumnStretch(1, 1);
    layout->addLayout(health);

    auto* probe = new QGridLayout;
    row = 0;
    for (const StoredRow& stored : kStoredRows) {
        // The first six entries fill columns 0 and 1, the rest columns 3 and 4, leaving column 2
        // for the Set buttons. Entry 5 goes to row 5, column 0; entry 6 starts again at row 0,
        // column 3.
        const bool second = row >= 6;
        const int r = second ? row - 6 : row;
        const int column = second ? 3 : 0;
        auto* label = new CLabel(this);
        label->SetTransparent(true);
        label->setText(QString::fromUtf8(stored.label));
        auto* edit = new QLineEdit(this);
        SetControlId(edit, stored.editId);
        // Only the two defaults can be typed over, as they are the ones with a Set button.
        edit->setReadOnly(stored.editId != kDefaultBaroEdit && stored.editId != kDefaultSalinityEdit);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000.00000")));
        probe->addWidget(label, r, column);
        probe->addWidget(edit, r, column + 1);
        ++row;
    }
    QPushButton* setBaro = MakeSetupButton(this, kSetDefaultBaroButton, ProgramTextString(u"Set"));
    QPushButton* setSalinity = MakeSetupButton(this, kSetDefaultSalinityButton, ProgramTextString(u"Set"));
    // Rows 0 and 2 are where the table places the default pressure and the default salinity;
    // reordering the table means moving these buttons too.
    probe->addWidget(setBaro, 0, 2);
    probe->addWidget(setSalinity, 2, 2);
    auto* capLabel = new CLabel(this);
    capLabel->SetTransparent(true);
    capLabel->setText(ProgramTextString(u"Olvar Sensor Cap status:"));
    auto* cap = new QPlainTextEdit(this);
    SetControlId(cap, kCapStatusEdit);
    cap->setReadOnly(true);
    cap->setFixedHeight(cap->fontMetrics().lineSpacing() * 3);
    // Row 6 is the first free one under the second half of the table, whose six entries end at row
    // 5.
    probe->addWidget(capLabel, 6, 3);
    probe->addWidget(cap, 6, 4);
    probe->setColumnStretch(1, 1);
    probe->setColumnStretch(4, 1);
    layout->addLayout(probe);

    AddFoot(layout, reset);
    connect(set, &QPushButton::clicked, this, &CDlgPopUpDiagnostics_Zephal::OnSetCacheTimeout);
    connect(setBaro, &QPushButton::clicked, this, [this] { OnSetDefault(kDefaultBaro); });
    connect(setSalinity, &QPushButton::clicked, this, [this] { OnSetDefault(kDefaultSalinity); });
}

std::shared_ptr<TWSystem::CDeviceComm>
CDlgPopUpDiagnostics_Zephal::HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    m_probe = device->AsZephalComm();
    if (!TWSystem::CZephalComm::IsZephalComm(m_probe.get())) {
        return nullptr;
    }
    return m_probe;
}

void CDlgPopUpDiagnostics_Zephal::ReadValues()
{
    TWSystem::CZephalComm& d = *m_probe;
    Values().Read(d, {Shared::kGoodMessages, Shared::kBadMessages, Shared::kExceptions, Shared::kCacheTimeout,
                      Shared::kExternalVoltage});
    TWSystem::ISensor_Zephal& sensor = d;
    float value = 0.0f;
    for (int i = 0; i < kStoredCount; ++i) {
        // The firmware version is fetched once per reading, in the turn of the calibration slope,
        // and kept for the choice of loop interval in OnSetCacheTimeout.
        if (i == kCalSlope) {
            d.GetFirmwareVersion(m_firmwareVersion);
        }
        m_stored[i] = ReadValue(sensor.GetValue(kStoredRows[i].value, value), value);
    }
    uint32_t state = 0;
    // Without a state the former cap text stays, because 0 would otherwise be turned into a status
    // the probe did not report.
    if (ReadValue(sensor.GetSensorState(state), state)) {
        m_capStatus = CapStatusText(state);
    }
}

void CDlgPopUpDiagnostics_Zephal::ShowFamilyValues()
{
    for (int i = 0; i < kStoredCount; ++i) {
        SetFieldText(this, kStoredRows[i].editId, FloatNumberText(m_stored[i]));
    }
    // The edit breaks lines at "\n" alone.
    SetFieldText(this, kCapStatusEdit,
                 QString(m_capStatus).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CDlgPopUpDiagnostics_Zephal::OnSetCacheTimeout()
{
    // The loop sample interval is written only after the time-out has gone through; a time-out
    // that was not set leaves the interval alone.
    if (!Values().SetCacheTimeout(*m_probe, this)) {
        return;
    }
    uint32_t result = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Writing the cache time-out..."));
        // Firmware below kFastLoopFirmware gets an interval of 60, that version and later ones get
        // 1. The inner braces end the wait before a message box can open.
        result = m_probe->SetCurrentLoopSampleInterval(m_firmwareVersion < kFastLoopFirmware ? 60 : 1);
    }
    if (result != 0) {
        // The probe has no read of the interval: a refusal keeps the former one, else it is unknown.
        const char16_t* held =
            IsExceptionAnswerCode(result)
                ? u"The instrument refused the new loop sample interval: it keeps its former one."
                : u"Whether the instrument took the new loop sample interval is unknown.";
        GetPromptSink().ShowBox(
            this,
            ErrorMessageBoxText(ProgramTextString(u"Failed to set the loop sample interval."), result) +
                QStringLiteral("\n\n") + ProgramTextString(held),
            kMessageBoxIconError);
    }
}

// Writes one of the two defaults and, when the write reports a failure, settles what the probe
// really holds before telling the user. Pass kDefaultBaro or kDefaultSalinity: whatever is not the
// former is written as salinity. An entry that cannot be read as a number ends the call with
// nothing changed.
void CDlgPopUpDiagnostics_Zephal::OnSetDefault(Stored which)
{
    const std::optional<float> kept = m_stored[which];
    float value = 0.0f;
    if (!ReadFloatEntry(FindControl<QLineEdit>(this, kStoredRows[which].editId), value)) {
        return;
    }
    // The new value is held before the write, so success needs no further step; the former one,
    // possibly empty, waits in kept for the case where nothing can be read back.
    m_stored[which] = value;
    const bool baro = which == kDefaultBaro;
    uint32_t result = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Writing the default value..."));
        result = baro ? m_probe->SetDefaultBarometricPressure(value) : m_probe->SetDefaultSalinity(value);
    }
    if (result == 0) {
        return;
    }
    // The write may have been taken although its answer was lost: the probe is asked what it holds.
    float held = 0.0f;
    bool lineGone = false;
    TWSystem::ISensor_Zephal& sensor = *m_probe;
    // The read-back asks for the same table entry that was written, and lineGone is carried on to
    // TellFailedWrite.
    const uint32_t readBack = ReadBackAfterFailure(
        this, result, [&] { return sensor.GetValue(kStoredRows[which].value, held); }, lineGone);
    // An exact match means the write was taken after all, and no box appears. If 35 was typed, the
    // write failed and the probe answers 35, the call ends here; if it answers 30, the field
    // changes to 30 and the box names that value.
    if (readBack == 0 && held == value) {
        return;
    }
    // When the read-back fails as well, the field returns to the former value, and the text below
    // tells a refusal from an unknown outcome.
    m_stored[which] = readBack == 0 ? std::optional<float>(held) : kept;
    SetFieldText(this, kStoredRows[which].editId, FloatNumberText(m_stored[which]));
    const QString now =
        readBack == 0
            ? QString::fromUtf16(
                  ProgramText(baro ? u"The instrument's default barometric pressure is now %1 mBar."
                                   : u"The instrument's default salinity is now %1 PSU."))
                  .arg(FloatNumberText(held))
            : ReadBackFailureText(
                  result, readBack, u"The instrument refused the new default value: it keeps its former one.",
                  u"The instrument's default value could not be read back: whether it took the "
                  u"new one is unknown.");
    TellFailedWrite(this,
                    ProgramTextString(baro ? u"Failed to set default baro pressure."
                                           : u"Failed to set default salinity value."),
                    result, now, lineGone);
}
