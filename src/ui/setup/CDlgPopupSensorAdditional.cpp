/*
 * Shows and edits the salinity, the barometric pressure and an automatic correction switch for one
 * sensor, and writes them to the instrument on OK. LoadFromDevice checks the device and sensor
 * types and fills the members, with a known flag beside each value; exec does not open the dialog
 * until that has succeeded. While the dialog is open, edits change just the members. OnOk turns
 * them into a list of steps, runs these in order up to the first failure, and then uses the same
 * list to read back what the instrument holds.
 */
#include "ui/setup/CDlgPopupSensorAdditional.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LiteralTexts.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "families/CGravlockComm.h"
#include "families/ISensor_Interface.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/CDlgPopupEditBaro.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr uint16_t kOxygenProbe = 12;
constexpr uint16_t kOxygenProbe2 = 19;
constexpr uint16_t kMultiSensorSonde = 18;
constexpr uint16_t kOxygenSensor = 42;
constexpr uint16_t kPressureSensors[] = {32, 33, 34};
// The reads and the writes of the switch registers share this time-out and retry count; the
// salinity and barometric calls go through the sensor interface and do not take them.
constexpr uint32_t kRegisterTimeoutMs = 500;
constexpr uint16_t kRegisterRetries = 2;

// The line break keeps the check box narrow; WriteSteps replaces it with a space where the text
// becomes a one-line name in the failure box.
const char kSalinityCorrectionText[] = "Enable automatic salinity correction\nfrom the conductivity sensor";
const char kBarometricCompensationText[] = "Enable automatic barometric\ncompensation";
const char kSalinityLabelText[] = "Current salinity value (PSU):";
const char kBarometricLabelText[] = "Current barometric value (mbar):";

bool IsAcceptedDevice(uint16_t typeId)
{
    return typeId == kOxygenProbe || typeId == kOxygenProbe2 || typeId == kMultiSensorSonde;
}

// Type 42 gets both rows, salinity first; 32, 33 and 34 get one row with the barometric value. A
// further type accepted here would take the pressure layout, because IsOxygenSensor tests for 42
// alone.
bool IsAcceptedSensor(uint16_t typeId)
{
    if (typeId == kOxygenSensor) {
        return true;
    }
    for (const uint16_t pressure : kPressureSensors) {
        if (typeId == pressure) {
            return true;
        }
    }
    return false;
}

// Tests the top bit of a result: 0x80000001 is an error to show, while 1 still counts as a failed
// step but gets no message.
bool IsNegative(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

// A failed step: its error shown when it is one.
void ReportFailure(uint32_t code, QWidget* owner)
{
    if (IsNegative(code)) {
        ShowErrorMessageBox(QString(), code, owner);
    }
}

// "%0.4f" with the language's decimal sign, as the entry dialogs show their numbers.
QString ValueText(float value)
{
    return ToQString(CWideString(u"%0.4f", static_cast<double>(value)));
}

} // namespace

CDlgPopupSensorAdditional::CDlgPopupSensorAdditional(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    BuildControls();
}

CDlgPopupSensorAdditional::~CDlgPopupSensorAdditional() = default;

// Creates the widgets of both layouts before the sensor is known. InitDialog later sets the texts
// that depend on the sensor and hides what it does not use.
void CDlgPopupSensorAdditional::BuildControls()
{
    setWindowTitle(ProgramTextString(u"Additional Settings"));
    auto* layout = new QVBoxLayout(this);
    m_automatic = new QCheckBox(this);
    SetControlId(m_automatic, kAutomaticCorrectionCheck);
    layout->addWidget(m_automatic);

    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout(group);
    // The last three parameters are references to the members, so one call both builds a row and
    // stores its widgets. The group box is their parent and deletes them.
    auto addRow = [&](int row, int labelId, int valueId, int editId, QLabel*& label, QLineEdit*& value,
                      QPushButton*& edit) {
        auto* text = new CLabel(group);
        text->SetTransparent(true);
        SetControlId(text, labelId);
        label = text;
        value = new QLineEdit(group);
        value->setReadOnly(true);
        SetControlId(value, valueId);
        edit = new QPushButton(MessageTextWithSuffix(1201, 2), group);
        // Without this, Enter on a focused edit button would press that button instead of the
        // default OK.
        edit->setAutoDefault(false);
        SetControlId(edit, editId);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(edit, row, 2);
    };
    addRow(0, kRow1Label, kRow1Value, kRow1Edit, m_row1Label, m_row1Value, m_row1Edit);
    addRow(1, kRow2Label, kRow2Value, kRow2Edit, m_row2Label, m_row2Value, m_row2Edit);
    m_row1Label->setText(LiteralText(QString::fromLatin1(kSalinityLabelText)));
    m_row2Label->setText(LiteralText(QString::fromLatin1(kBarometricLabelText)));
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);
    foot.ok->setDefault(true);

    // setCheckState does not emit clicked, so InitDialog has to call ApplyRowRule itself after
    // setting the box.
    connect(m_automatic, &QAbstractButton::clicked, this, &CDlgPopupSensorAdditional::ApplyRowRule);
    connect(m_row1Edit, &QAbstractButton::clicked, this, &CDlgPopupSensorAdditional::OnEditRow1);
    connect(m_row2Edit, &QAbstractButton::clicked, this, &CDlgPopupSensorAdditional::OnEditRow2);
    connect(foot.ok, &QAbstractButton::clicked, this, &CDlgPopupSensorAdditional::OnOk);
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Fills the members in stages and sets m_loaded as the last step, so each early return leaves
// exec() refusing to open. A failed type read or type test ends the load, but a failed value read
// just clears that value's known flag.
bool CDlgPopupSensorAdditional::LoadFromDevice(std::shared_ptr<TWSystem::CDeviceComm> device,
                                               uint16_t sensorTypeId)
{
    const LongWait wait(this, ProgramTextString(u"Reading the sensor's additional settings..."));
    // Cleared first, so that a second load that fails does not leave the dialog opening with the
    // values of the first.
    m_loaded = false;
    if (!device || !TWSystem::CDeviceComm::IsDeviceComm(device.get())) {
        return false;
    }
    m_device = std::move(device);
    uint16_t deviceTypeId = 0;
    if (const uint32_t result = m_device->GetDeviceTypeId(deviceTypeId); result != 0) {
        ReportFailure(result, this);
        return false;
    }
    if (!IsAcceptedDevice(deviceTypeId) || !IsAcceptedSensor(sensorTypeId)) {
        return false;
    }
    // Stored after both type tests, because the layout, the row rule and the write steps all
    // branch on these two members.
    m_deviceTypeId = deviceTypeId;
    m_sensorTypeId = sensorTypeId;

    TWSystem::ISensor_Zephal* oxygen = m_device->GetZephalInterface();
    if (!oxygen) {
        return false;
    }
    // Each value read stands on its own: one that could not be read shows empty and is told.
    UnreadInstrumentValues reads;
    m_barometricKnown =
        reads.ChannelRead(oxygen->GetLiveBarometricPressure(m_barometric),
                          ProgramTextString(u"The barometric value could not be read from the instrument."));
    m_salinityKnown =
        reads.ChannelRead(oxygen->GetLiveSalinity(m_salinity),
                          ProgramTextString(u"The salinity value could not be read from the instrument."));
    // Devices without the switch keep this true, so their hidden box is set to a plain unchecked
    // state; WriteSteps tests the device type as well and adds no switch step for them.
    m_correctionKnown = true;
    if (m_deviceTypeId == kMultiSensorSonde) {
        const std::shared_ptr<TWSystem::CGravlockComm> sonde = m_device->AsGravlockComm();
        const std::shared_ptr<CModbusComm> channel = m_vesk.GetChannel();
        if (!sonde) {
            return false;
        }
        uint16_t switches[2] = {0, 0};
        const uint16_t registers[2] = {kSalinityCorrectionRegister, kBarometricCompensationRegister};
        // Without a channel the loop is skipped and the code goes to ChannelRead like a failed
        // read. With one, the loop stops at the first failure, so the setting counts as known only
        // when both registers were read.
        uint32_t result = channel ? 0 : kMbNoConnection;
        for (int i = 0; i < 2 && result == 0; ++i) {
            result = channel->ReadUShort(m_device->GetDeviceAddress(), registers[i], switches[i],
                                         kRegisterTimeoutMs, kRegisterRetries);
        }
        m_correctionKnown = reads.ChannelRead(
            result,
            ProgramTextString(u"The automatic correction setting could not be read from the instrument."));
        // The sensor picks its register: with switches {1, 0} the oxygen sensor starts with
        // correction on and a pressure sensor with compensation off. An unread setting is stored
        // as false, and m_correctionKnown tells that apart from a real off.
        m_automaticCorrection = m_correctionKnown && (IsOxygenSensor() ? switches[0] : switches[1]) != 0;
    }
    reads.Tell(this);
    m_loaded = true;
    return true;
}

bool CDlgPopupSensorAdditional::InitDialog()
{
    if (!m_loaded) {
        return false;
    }
    m_automatic->setVisible(m_deviceTypeId == kMultiSensorSonde);
    m_automatic->setText(LiteralText(
        QString::fromLatin1(IsOxygenSensor() ? kSalinityCorrectionText : kBarometricCompensationText)));
    // A switch that could not be read is shown neither on nor off until the user sets it.
    m_automatic->setTristate(!m_correctionKnown);
    m_automatic->setCheckState(!m_correctionKnown      ? Qt::PartiallyChecked
                               : m_automaticCorrection ? Qt::Checked
                                                       : Qt::Unchecked);
    // A pressure sensor has no second row: its barometric value takes row 1, so the label of row 1
    // changes with the sensor too.
    m_row2Label->setVisible(IsOxygenSensor());
    m_row2Value->setVisible(IsOxygenSensor());
    m_row2Edit->setVisible(IsOxygenSensor());
    m_row1Label->setText(
        LiteralText(QString::fromLatin1(IsOxygenSensor() ? kSalinityLabelText : kBarometricLabelText)));
    ShowValues();
    ApplyRowRule();
    return true;
}

// Setting the result as well keeps result() in step with the returned 0 when the dialog is not
// shown.
int CDlgPopupSensorAdditional::exec()
{
    if (!InitDialog()) {
        setResult(0);
        return 0;
    }
    return QDialog::exec();
}

bool CDlgPopupSensorAdditional::IsOxygenSensor() const
{
    return m_sensorTypeId == kOxygenSensor;
}

// An unknown value becomes an empty text rather than the 0.0000 its member may still hold. Call
// this after a change to a value or its known flag, since the edits are not bound to the members.
void CDlgPopupSensorAdditional::ShowValues()
{
    const QString salinity = m_salinityKnown ? ValueText(m_salinity) : QString();
    const QString barometric = m_barometricKnown ? ValueText(m_barometric) : QString();
    if (IsOxygenSensor()) {
        m_row1Value->setText(salinity);
        m_row2Value->setText(barometric);
    } else {
        m_row1Value->setText(barometric);
    }
}

void CDlgPopupSensorAdditional::ApplyRowRule()
{
    // While the box is still partially checked the setting stays unknown, so WriteSteps leaves the
    // switch out. The first click moves it to checked, which makes the setting known.
    if (m_automatic->checkState() != Qt::PartiallyChecked) {
        // Set by the user once clicked: from then on only on or off.
        m_automatic->setTristate(false);
        m_correctionKnown = true;
    }
    m_automaticCorrection = m_automatic->checkState() == Qt::Checked;
    // Without a known switch there is nothing to decide by, so row 1 stays as it is, which is
    // enabled after construction.
    if (m_deviceTypeId != kMultiSensorSonde || !m_correctionKnown) {
        return;
    }
    // The oxygen sensor's salinity is typed while the sonde does not correct it itself; a pressure
    // sensor's barometric value matters while the sonde compensates with it.
    const bool enabled = IsOxygenSensor() ? !m_automaticCorrection : m_automaticCorrection;
    // With the switch on, row 1 is disabled for the oxygen sensor and enabled for a pressure
    // sensor; off gives the reverse. Row 2 is not touched.
    for (QWidget* control : {static_cast<QWidget*>(m_row1Label), static_cast<QWidget*>(m_row1Value),
                             static_cast<QWidget*>(m_row1Edit)}) {
        control->setEnabled(enabled);
    }
}

void CDlgPopupSensorAdditional::OnEditRow1()
{
    if (IsOxygenSensor() ? EditSalinity() : EditBarometric()) {
        ShowValues();
    }
}

// Row 2 belongs to the oxygen sensor's layout, where it holds the barometric value; for a pressure
// sensor the button is hidden and this does nothing.
void CDlgPopupSensorAdditional::OnEditRow2()
{
    if (IsOxygenSensor() && EditBarometric()) {
        ShowValues();
    }
}

// Changes members only after Accepted, so Cancel keeps the value, its known flag and an earlier
// power-on choice. An unknown value is not handed to the entry dialog, which would otherwise start
// from a number the instrument did not give.
bool CDlgPopupSensorAdditional::EditSalinity()
{
    CDlgPopupEditSalinity dialog(this);
    if (m_salinityKnown) {
        dialog.SetSalinityValue(m_salinity);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Kept as float, the type SetValue takes and the read-back compares with. Entering a value
    // also makes it known, and so due on OK.
    m_salinity = static_cast<float>(dialog.GetSalinityValue());
    m_salinityKnown = true;
    m_salinityPowerOnDefault = dialog.IsPowerOnDefault();
    return true;
}

bool CDlgPopupSensorAdditional::EditBarometric()
{
    CDlgPopupEditBaro dialog(this);
    if (m_barometricKnown) {
        dialog.SetBaroValue(m_barometric);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    m_barometric = static_cast<float>(dialog.GetBaroValue());
    m_barometricKnown = true;
    // Set together with the known flag, so a default step is due only when there is a value to
    // write.
    m_barometricPowerOnDefault = dialog.IsPowerOnDefault();
    return true;
}

// Runs the due steps in order. A result of zero goes on to the next step; a non-zero one ends the
// loop, with a read-back and possibly a box when it is negative. The inner block destroys the
// sequence before accept() closes the dialog.
void CDlgPopupSensorAdditional::OnOk()
{
    {
        InstrumentSequence sequence(this, m_vesk,
                                    ProgramTextString(u"Writing the sensor's additional settings..."));
        // Built once and kept for the whole run, so that the read-back compares with exactly the
        // values the writes used.
        const std::vector<WriteStep> steps = WriteSteps();
        for (const WriteStep& step : steps) {
            if (!step.due) {
                continue;
            }
            const uint32_t result = step.write();
            if (result == 0) {
                continue;
            }
            if (!IsNegative(result)) {
                break;
            }
            // The writes stop here: the box says what the instrument holds of all they were to set.
            bool lineGone = false;
            const QString held = HeldAfterFailure(steps, result, lineGone);
            // An empty text means the instrument holds every due value in spite of the reported
            // failure, so no box is shown.
            if (!held.isEmpty()) {
                GetPromptSink().ShowBox(
                    this,
                    ToQString(CMVesk::FailureText(ProgramText(step.failureText), result)) +
                        QStringLiteral("\n\n") + held,
                    kMessageBoxOk | kMessageBoxIconError);
            }
            if (lineGone) {
                sequence.LineLost();
                TellLineLost();
            }
            break;
        }
    }
    // What was written stays written; the dialog closes all the same.
    accept();
}

// Builds the steps from the members as they are when OK is pressed; nothing is sent here. The
// order of the list is the order of the writes and of the lines in the failure box. Without a
// usable device or sensor interface the list is empty and OK just closes the dialog.
std::vector<CDlgPopupSensorAdditional::WriteStep> CDlgPopupSensorAdditional::WriteSteps()
{
    std::vector<WriteStep> steps;
    if (!m_device || !TWSystem::CDeviceComm::IsDeviceComm(m_device.get())) {
        return steps;
    }
    TWSystem::ISensor_Zephal* oxygen = m_device->GetZephalInterface();
    if (!oxygen) {
        return steps;
    }
    using Value = TWSystem::ISensor_Zephal::Value;
    // The lambdas copy the value and the interface pointer, because they run after this function
    // has returned. The pointer comes from m_device, which the dialog keeps for as long as the
    // steps are in use.
    auto floatStep = [oxygen](bool due, const char16_t* failureText, const QString& name, Value which,
                              float value) {
        return WriteStep{due, failureText, name,
                         [oxygen, which, value] { return oxygen->SetValue(which, value); },
                         [oxygen, which, value](QString& shown, bool& asWritten) {
                             float held = 0.0f;
                             const uint32_t result = oxygen->GetValue(which, held);
                             shown = ValueText(held);
                             asWritten = held == value;
                             return result;
                         }};
    };
    // Values that are unknown are not written over what the instrument holds.
    const char16_t* const barometricText = u"The barometric value could not be written to the instrument.";
    const char16_t* const salinityText = u"The salinity value could not be written to the instrument.";
    // Due depends on the known flag, not on an edit: a value that was read and left alone is
    // written back as well.
    steps.push_back(floatStep(m_barometricKnown, barometricText,
                              LiteralText(QString::fromLatin1(kBarometricLabelText)),
                              Value::LiveBarometricPressure, m_barometric));
    steps.push_back(floatStep(m_salinityKnown, salinityText,
                              LiteralText(QString::fromLatin1(kSalinityLabelText)), Value::LiveSalinity,
                              m_salinity));
    // A default takes the same number as the live value but is due only if the box was ticked in
    // the last accepted entry dialog. With both values known and just the salinity box ticked, the
    // due steps are barometric, salinity and default salinity.
    steps.push_back(floatStep(m_barometricPowerOnDefault, barometricText,
                              ProgramTextString(u"Default Barometric Value:"),
                              Value::DefaultBarometricPressure, m_barometric));
    steps.push_back(floatStep(m_salinityPowerOnDefault, salinityText,
                              ProgramTextString(u"Default Salinity Value:"), Value::DefaultSalinity,
                              m_salinity));
    if (m_deviceTypeId != kMultiSensorSonde || !m_correctionKnown || !m_device->AsGravlockComm()) {
        return steps;
    }
    // The sonde's switch of this sensor's correction. The other sensor's switch is not shown here and
    // stays as the instrument holds it.
    const std::shared_ptr<CModbusComm> channel = m_vesk.GetChannel();
    // Copied into locals so that the lambdas hold the address, register and value themselves and
    // do not reach back into the dialog.
    const uint16_t address = m_device->GetDeviceAddress();
    const uint16_t reg = IsOxygenSensor() ? kSalinityCorrectionRegister : kBarometricCompensationRegister;
    const uint16_t value = m_automaticCorrection ? 1 : 0;
    QString name = LiteralText(
        QString::fromLatin1(IsOxygenSensor() ? kSalinityCorrectionText : kBarometricCompensationText));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    steps.push_back(WriteStep{
        true, u"The automatic correction setting could not be written to the instrument.",
        name + QLatin1Char(':'),
        [channel, address, reg, value] {
            return channel ? channel->WriteUShortAt(address, reg, value, kRegisterTimeoutMs, kRegisterRetries)
                           : kMbNoConnection;
        },
        [channel, address, reg, value](QString& shown, bool& asWritten) {
            uint16_t held = 0;
            const uint32_t result =
                channel ? channel->ReadUShort(address, reg, held, kRegisterTimeoutMs, kRegisterRetries)
                        : kMbNoConnection;
            shown = ProgramTextString(held != 0 ? u"On" : u"Off");
            // Compares on and off rather than the numbers, so a register that reads 2 matches a
            // written 1.
            asWritten = (held != 0) == (value != 0);
            return result;
        }});
    return steps;
}

// Reads back each due step, including those after the failed one, and returns the box text, or an
// empty string when nothing needs telling.
QString CDlgPopupSensorAdditional::HeldAfterFailure(const std::vector<WriteStep>& steps, uint32_t failure,
                                                    bool& lineGone)
{
    // A write may have been taken although its answer was lost, and those after it were not made: the
    // box says what the instrument now holds of each, or that this is unknown. A line that is gone is
    // not asked again.
    QString lines;
    bool allAsWritten = true;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, failure,
        [&]() -> uint32_t {
            for (const WriteStep& step : steps) {
                if (!step.due) {
                    continue;
                }
                QString shown;
                bool asWritten = false;
                // A failed read ends the read-back, but the lines collected before it stay in the
                // text. If the first value reads and the second fails, the box lists the first and
                // then says that the outcome is unknown.
                if (const uint32_t result = step.readBack(shown, asWritten); result != 0) {
                    return result;
                }
                allAsWritten = allAsWritten && asWritten;
                lines += QLatin1Char('\n') + step.name + QLatin1Char('\t') + shown;
            }
            return 0;
        },
        lineGone);
    // Both conditions are needed: allAsWritten starts as true and would still be true if the first
    // read had failed.
    if (readBack == 0 && allAsWritten) {
        return QString();
    }
    QString text;
    if (!lines.isEmpty()) {
        text = QString::fromUtf16(ProgramText(u"The instrument now holds:")) + lines;
    }
    if (readBack != 0) {
        // The blank line separates this from the listed values and is left out when there are
        // none.
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                ReadBackFailureText(readBack, u"The additional settings could not be read back: whether the "
                                              u"instrument took them is unknown.");
    }
    return text;
}
