/*
 * Lets the user choose which sensor parameter drives the analog output, set its zero and full
 * scale, switch it on or off, and hold it at either end of its range. InitDialog runs from exec
 * and fills the controls from m_vesk; from then on the widgets themselves carry the user's
 * choices. OK gathers them into one AnalogOutputSetup and writes that, whereas a Hold button acts
 * on the instrument at once. After a failed write, hold or release the output is read back, and
 * HeldOutputText words what it now holds. While a Hold is down, the other controls and reject are
 * blocked until it is released.
 */
#include "ui/setup/CDlgPopupSetupAnalog.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/EntryPrompts.h"
#include "controls/HeldBoxes.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/CSensor_s.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/setup/ReadBackAfterFailure.h"
#include "ui/setup/SetupControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kCaptionText = 935;
constexpr uint32_t kEqualValuesText = 625;
constexpr uint32_t kParameterNotSetText = 422;
constexpr uint32_t kReleaseFailedText = 430;
constexpr uint32_t kHoldZeroFailedText = 432;
constexpr uint32_t kHoldFullFailedText = 434;
constexpr int kZeroScaleGroup = 1781;
constexpr int kFullScaleGroup = 1761;
constexpr int kZeroUnitLabel = 2017;
constexpr int kFullUnitLabel = 1735;
constexpr int kSensorLabel = 1937;
constexpr int kParameterLabel = 1622;
constexpr int kZeroValueLabel = 2018;
constexpr int kFullValueLabel = 1736;

// The optical DO probe locks up with its output on while RS485 talks, below firmware 1.19.
constexpr uint16_t kOpticalDoProbeType = 12;
// Compared as a plain integer in which 119 means 1.19: a probe reporting 118 brings up the
// question at OK, one reporting 119 does not.
constexpr uint16_t kFirstSafeFirmware = 119;
constexpr char kLockUpQuestion[] =
    "The Zephal probe with firmware less than 1.19 may lock up if communication with analog is enabled while "
    "communication via RS485 is active.\nYou may wish to return the unit to Tarnix for a firmware update.\n"
    "Proceed?";

constexpr ControlTextId kTexts[] = {
    {kSensorLabel, 1076},
    {kParameterLabel, 1034},
    {kZeroValueLabel, 1086},
    {kFullValueLabel, 1086},
    {CDlgPopupSetupAnalog::kHoldZeroScale, 1087},
    {CDlgPopupSetupAnalog::kHoldFullScale, 1087},
    {kZeroScaleGroup, 1088},
    {kFullScaleGroup, 1089},
};

// Only codes with the top bit set count as failures here: 0x80004005 is negative as int32_t and
// fails, while 0 and 1 pass. The write, hold and release paths compare with 0 instead, so there a
// positive code is a failure too.
bool Failed(uint32_t result)
{
    return static_cast<int32_t>(result) < 0;
}

QString ValueText(float value)
{
    return ToQString(CWideString(u"%g", static_cast<double>(value)));
}

} // namespace

// Builds the controls only; the instrument's settings are not read until InitDialog.
CDlgPopupSetupAnalog::CDlgPopupSetupAnalog(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    BuildControls();
}

CDlgPopupSetupAnalog::~CDlgPopupSetupAnalog() = default;

void CDlgPopupSetupAnalog::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_sensorList = new CComboBoxExt(this);
    SetControlId(m_sensorList, kSensorList);
    m_parameterList = new CComboBoxExt(this);
    SetControlId(m_parameterList, kParameterList);
    top->addWidget(MakeSetupLabel(this, kSensorLabel), 0, 0);
    top->addWidget(m_sensorList, 0, 1);
    top->addWidget(MakeSetupLabel(this, kParameterLabel), 1, 0);
    top->addWidget(m_parameterList, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    // Builds one scale box and hands its edit, unit label and button back through the reference
    // parameters, which are bound to the members. Both calls must run before the connects below,
    // which use m_holdZero and m_holdFull.
    const auto scaleGroup = [&](int groupId, int valueLabel, int editId, int unitId, int holdId,
                                QLineEdit*& edit, CLabel*& unit, QPushButton*& hold) {
        auto* group = new CTransparentGroupBox(this);
        SetControlId(group, groupId);
        auto* row = new QHBoxLayout(group);
        row->addWidget(MakeSetupLabel(group, valueLabel));
        edit = new QLineEdit(group);
        SetControlId(edit, editId);
        edit->setMaximumWidth(100);
        row->addWidget(edit);
        unit = MakeSetupLabel(group, unitId);
        row->addWidget(unit, 1);
        hold = new QPushButton(group);
        SetControlId(hold, holdId);
        // A checkable button has already toggled when clicked arrives, so OnHold reads the wanted
        // new state from isChecked. Setting the state from code emits no clicked and therefore
        // cannot start OnHold again.
        hold->setCheckable(true);
        // Push buttons in a QDialog are auto-default, so without this Enter pressed in a scale
        // edit could trigger a hold on the instrument.
        hold->setAutoDefault(false);
        row->addWidget(hold);
        layout->addWidget(group);
    };
    scaleGroup(kZeroScaleGroup, kZeroValueLabel, kZeroScaleEdit, kZeroUnitLabel, kHoldZeroScale, m_zeroScale,
               m_zeroUnit, m_holdZero);
    scaleGroup(kFullScaleGroup, kFullValueLabel, kFullScaleEdit, kFullUnitLabel, kHoldFullScale, m_fullScale,
               m_fullUnit, m_holdFull);

    // Both radios share the dialog as parent and so exclude each other. They start clear, and once
    // one is ticked the user can move the tick but not remove it.
    m_disable = new QRadioButton(ProgramTextString(u"Disable Analog Output"), this);
    SetControlId(m_disable, kDisableOutput);
    m_enable = new QRadioButton(ProgramTextString(u"Enable Analog Output"), this);
    SetControlId(m_enable, kEnableOutput);
    layout->addWidget(m_disable);
    layout->addWidget(m_enable);

    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    m_cancel = foot.cancel;
    connect(m_ok, &QPushButton::clicked, this, &CDlgPopupSetupAnalog::OnAnalogSetupOK);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgPopupSetupAnalog::reject);
    connect(m_holdZero, &QPushButton::clicked, this, [this] { OnHold(m_holdZero, m_holdFull, true); });
    connect(m_holdFull, &QPushButton::clicked, this, [this] { OnHold(m_holdFull, m_holdZero, false); });
    // The activated signal comes only from the user's choice, not from setCurrentIndex. Code that
    // fills or selects in the lists must therefore call FillParameterList and ShowParameterUnits
    // itself, as InitDialog does.
    connect(m_sensorList, &QComboBox::activated, this, &CDlgPopupSetupAnalog::OnSensorChange);
    connect(m_parameterList, &QComboBox::activated, this, &CDlgPopupSetupAnalog::ShowParameterUnits);

    // The caption has to be set before the next line, which derives the minimum width from the
    // window title.
    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    SetDlgItemTextsById(this, kTexts);
}

// Returns false only when the sensor list or the parameter list cannot be had, since nothing could
// be chosen without them. A failure in the output's own settings still returns true, with the
// affected controls left blank.
bool CDlgPopupSetupAnalog::InitDialog()
{
    const LongWait wait(this, ProgramTextString(u"Reading the analog output settings..."));
    std::vector<CSensor_s> sensors;
    if (Failed(m_vesk.CopySensorList(sensors)) ||
        Failed(m_vesk.RefreshSensorParameters(m_parameters, false))) {
        return false;
    }
    // What could not be read is not shown: no sensor or parameter chosen, empty scale edits, neither
    // radio ticked. OK writes only what was read or what the user chose and typed meanwhile. The reads'
    // failures are told in one box after them: the facade's own boxes are kept for it, and a failure it
    // keeps to itself (no answer, a garbled one) is told by the dialog's own text.
    QStringList failures;
    {
        const HeldBoxes held;
        bool allRead = true;
        if (Failed(m_vesk.GetAnalogParameterNumber(m_analogPort, m_analogParameter))) {
            // Both are reset, so that a read which failed after filling one of them leaves no
            // half-valid pair for the list selection below.
            m_analogPort = 0;
            m_analogParameter = 0;
            allRead = false;
        }
        float fullScale = 0.0f;
        float zeroScale = 0.0f;
        // Full scale comes first in this call. Both arguments are floats, so swapping them would
        // compile and silently exchange the two edits.
        if (Failed(m_vesk.GetAnalogScaling(fullScale, zeroScale))) {
            allRead = false;
        } else {
            m_zeroScale->setText(ValueText(zeroScale));
            m_fullScale->setText(ValueText(fullScale));
        }
        // The instrument keeps a "disabled" word: 0 is an enabled output. A word that could not be read
        // leaves both radios clear: the state is unknown and OK writes it only when the user chose one.
        uint32_t disabled = 0;
        if (!Failed(m_vesk.GetAnalogOutputState(disabled))) {
            m_enable->setChecked(disabled == 0);
            m_disable->setChecked(disabled != 0);
        } else {
            allRead = false;
        }
        // Copied while the holder still exists; the joined box is shown further down, after its
        // scope has ended.
        failures = held.Texts();
        if (!allRead) {
            failures.append(ProgramTextString(u"Failed to read analog settings from device"));
        }
    }
    m_sensorList->clear();
    for (const CSensor_s& sensor : sensors) {
        m_sensorList->AddStringWithData(ToQString(sensor.sensorTypeText), sensor.sensorPort);
    }
    // A port that belongs to none of the listed sensors makes findData return -1, which leaves the
    // list without a selection.
    m_sensorList->setCurrentIndex(m_sensorList->findData(QVariant::fromValue<qlonglong>(m_analogPort)));
    // Needs the sensor selected above, because it filters by the selected port; the units in turn
    // need the parameter it selects.
    FillParameterList(m_analogParameter);
    ShowParameterUnits();
    if (!failures.isEmpty()) {
        GetPromptSink().ShowBox(this, failures.join(QStringLiteral("\n\n")),
                                kMessageBoxOk | kMessageBoxIconError);
    }
    // Asked once: a failed read at OK must not drop the switch the user chose.
    m_switchable = m_vesk.HasAnalogOutputSupport();
    m_enable->setEnabled(m_switchable);
    m_disable->setEnabled(m_switchable);
    return true;
}

int CDlgPopupSetupAnalog::exec()
{
    // InitDialog is evaluated as an argument, so all its reads, and the box about failed ones, are
    // over before ExecWhenReady begins.
    return ExecWhenReady(*this, InitDialog());
}

// Escape and the window's close button reach this method as well as Cancel. Ignoring them while a
// Hold is down keeps the user from leaving the dialog with the output still held.
void CDlgPopupSetupAnalog::reject()
{
    if (m_holdZero->isChecked() || m_holdFull->isChecked()) {
        return;
    }
    QDialog::reject();
}

// Rebuilds the parameter list for the selected sensor. The preferred parameter counts only when
// that sensor is the one the output was found on, since the same id on another port would be a
// different parameter.
void CDlgPopupSetupAnalog::FillParameterList(uint16_t preferredParameter)
{
    m_parameterList->clear();
    const intptr_t port = m_sensorList->GetSelectedItemData();
    for (const CSensorPortParameter_s& parameter : m_parameters) {
        if (parameter.sensorPort == port) {
            m_parameterList->AddStringWithData(ToQString(parameter.parameterName), parameter.parameterId);
        }
    }
    // The output's own parameter on its sensor, else the sensor's first parameter.
    const int preferred = port == m_analogPort
                              ? m_parameterList->findData(QVariant::fromValue<qlonglong>(preferredParameter))
                              : -1;
    // Three outcomes: a match at index 2 selects 2, no match in a filled list selects 0, and an
    // empty list selects -1, which makes ChosenParameter fail.
    m_parameterList->setCurrentIndex(preferred >= 0 ? preferred : (m_parameterList->count() > 0 ? 0 : -1));
    UpdateCommandButtons();
}

// Called whenever the parameter list is refilled. A change of parameter alone needs no call,
// because a filled list has had an entry selected from the start.
void CDlgPopupSetupAnalog::UpdateCommandButtons()
{
    // OK and the Holds write the chosen parameter: without one (an output on a port that is none of the
    // sensors, a sensor without parameters) they wait until the user picks one.
    uint16_t port = 0;
    uint16_t parameter = 0;
    const bool chosen = ChosenParameter(port, parameter);
    for (QPushButton* button : {m_ok, m_holdZero, m_holdFull}) {
        button->setEnabled(chosen);
    }
}

// Gives the port and parameter id behind the two selections. On false the output arguments are
// left untouched, so callers must test the result before using them.
bool CDlgPopupSetupAnalog::ChosenParameter(uint16_t& port, uint16_t& parameterId) const
{
    const intptr_t sensor = m_sensorList->GetSelectedItemData();
    const intptr_t parameter = m_parameterList->GetSelectedItemData();
    // Tested before the casts: a negative item value such as -1 would turn into 65535 as uint16_t
    // and pass for a real port or id.
    if (sensor < 0 || parameter < 0) {
        return false;
    }
    port = static_cast<uint16_t>(sensor);
    parameterId = static_cast<uint16_t>(parameter);
    return true;
}

// Finds the chosen parameter by port and id together and shows its unit beside both scale edits,
// as both ends are given in that parameter's unit.
void CDlgPopupSetupAnalog::ShowParameterUnits()
{
    uint16_t port = 0;
    uint16_t id = 0;
    if (!ChosenParameter(port, id)) {
        return;
    }
    for (const CSensorPortParameter_s& parameter : m_parameters) {
        if (parameter.sensorPort == port && parameter.parameterId == id) {
            CWideString unit = UnitIdToText(parameter.unitId);
            // A unit id without a text of its own falls back to the unit text carried by the
            // parameter.
            if (unit.IsEmpty()) {
                unit = parameter.unitText;
            }
            m_zeroUnit->SetText(ToQString(unit));
            m_fullUnit->SetText(ToQString(unit));
            return;
        }
    }
}

void CDlgPopupSetupAnalog::OnSensorChange()
{
    // Passes the parameter read at start, so returning to the output's own sensor selects that one
    // again instead of the first in the list.
    FillParameterList(m_analogParameter);
    ShowParameterUnits();
}

// Serves press and release of both Hold buttons; zeroScale tells which end to hold. The button's
// final state comes from the device and not from the click, so a failed press can pop up again and
// a failed release can stay down.
void CDlgPopupSetupAnalog::OnHold(QPushButton* hold, QPushButton* other, bool zeroScale)
{
    uint16_t port = 0;
    uint16_t parameter = 0;
    if (!ChosenParameter(port, parameter)) {
        // The click has already pushed the button down, so it is raised again when there is
        // nothing to hold.
        hold->setChecked(false);
        return;
    }
    const bool down = hold->isChecked();
    {
        InstrumentSequence sequence(
            this, m_vesk,
            ProgramTextString(down ? u"Holding the analog output..." : u"Releasing the analog output..."));
        uint32_t result = 0;
        // Follows the step in progress: the release text at first, then the text for setting the
        // parameter, then the one for the hold itself. Whichever step fails leaves its own text
        // here for the box.
        uint32_t failureText = kReleaseFailedText;
        QString facadeBox;
        {
            const HeldBoxes held;
            if (down) {
                failureText = kParameterNotSetText;
                // The chosen parameter is written before the hold, and the hold is skipped if that
                // fails. This changes the instrument without OK having been pressed.
                result = m_vesk.SetAnalogParameterNumber(port, parameter);
                if (result == 0) {
                    failureText = zeroScale ? kHoldZeroFailedText : kHoldFullFailedText;
                    result = zeroScale ? m_vesk.HoldAnalogZeroScale() : m_vesk.HoldAnalogFullScale();
                }
                // A hold that failed part-way is taken back at once: the output gets its scaling again.
                if (result != 0 && !(IsLostLineResult(result) && !IsReadTimeoutResult(result))) {
                    // Skipped when the line is lost for a reason other than a read timeout. After
                    // a timeout the hold may have been taken, so the release is still sent. Its
                    // own result is ignored, and the box reports the failure that came first.
                    m_vesk.ClearAnalogHold();
                }
            } else {
                result = m_vesk.ClearAnalogHold();
            }
            if (!held.Texts().isEmpty()) {
                // Only the first kept box is used, and it replaces the dialog's own failure text.
                facadeBox = held.Texts().front();
            }
        }
        // The button stays down while the output may be held, to be released again.
        hold->setChecked(IsHoldActive());
        if (result != 0) {
            const QString failure = facadeBox.isEmpty()
                                        ? ToQString(CMVesk::FailureText(LoadMessageText(failureText), result))
                                        : facadeBox;
            bool lineGone = false;
            ReportHoldFailure(failure, result, hold->isChecked(), lineGone);
            if (lineGone) {
                // Told while the sequence object is still alive, which is why the report is made
                // inside this scope.
                sequence.LineLost();
            }
        }
    }
    // With a hold active only the pressed button stays usable, so the parameter cannot change
    // under the hold and the release is the one way on. Enabling everything afterwards is right
    // because a parameter was chosen on entry and the lists were disabled meanwhile.
    const bool held = hold->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{m_sensorList, m_parameterList, m_zeroScale,
                                                            m_fullScale, m_ok, m_cancel, other}) {
        control->setEnabled(!held);
    }
}

bool CDlgPopupSetupAnalog::IsHoldActive() const
{
    // The local shared_ptr keeps the device alive during the query. Without a device the answer is
    // false, so the Hold button comes up.
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_vesk.GetDevice();
    return device && device->IsAnalogHoldActive();
}

void CDlgPopupSetupAnalog::ReportHoldFailure(const QString& failure, uint32_t code, bool stillDown,
                                             bool& lineGone)
{
    // A hold or release that failed may have left the output at an end of its range: the user learns
    // what the output now holds, or that this is unknown. A line that is gone is not asked again.
    CMVesk::AnalogOutputSetup held;
    // Fills held through the lambda and sets lineGone through the reference; the code returned is
    // 0 only for a complete read-back, and HeldOutputText chooses its wording by it.
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return m_vesk.ReadAnalogOutputSetupFromInstrument(held); }, lineGone);
    QString text = failure + QStringLiteral("\n\n") +
                   HeldOutputText(held, readBack,
                                  u"The instrument's analog output could not be read back: whether it is "
                                  u"held is unknown.");
    if (stillDown) {
        text += QStringLiteral("\n\n") +
                ProgramTextString(u"The output may still be held: press Hold again to release it.");
    }
    GetPromptSink().ShowBox(this, text, kMessageBoxIconError);
    // Comes after the box, so the user reads what happened to the hold before being told of the
    // lost line.
    if (lineGone) {
        TellLineLost();
    }
}

// Checks the entries first, then asks about the probe, then writes. Each refusal returns before
// anything is sent and leaves the dialog open.
void CDlgPopupSetupAnalog::OnAnalogSetupOK()
{
    CMVesk::AnalogOutputSetup setup;
    if (!ChosenParameter(setup.sensorPort, setup.parameterId) ||
        !ReadFloatEntry(m_zeroScale, setup.zeroScale) || !ReadFloatEntry(m_fullScale, setup.fullScale)) {
        return;
    }
    // Only exactly equal ends are refused, as they leave no span: 4 and 4 is rejected, while zero
    // scale 20 with full scale 4 goes through as an inverted range.
    if (setup.zeroScale == setup.fullScale) {
        MessageBoxFormat(kMessageBoxIconError, kEqualValuesText);
        m_zeroScale->selectAll();
        m_zeroScale->setFocus();
        return;
    }
    // A state that could not be read is written only when the user chose one.
    setup.switchWritten = m_switchable && (m_enable->isChecked() || m_disable->isChecked());
    // With neither radio ticked this is false, which does not mean enabled: the value counts only
    // when switchWritten is true.
    setup.disabled = m_disable->isChecked();
    // The question comes up only when OK would really switch the output on. Leaving the switch
    // unwritten or turning the output off skips it, and any answer but Yes returns to the dialog.
    if (setup.switchWritten && !setup.disabled && m_vesk.GetDeviceType() == kOpticalDoProbeType &&
        m_vesk.GetFirmwareVersionNumber() < kFirstSafeFirmware &&
        GetPromptSink().ShowBox(this, QString::fromUtf8(kLockUpQuestion),
                                kMessageBoxYesNo | kMessageBoxIconWarning) != kMessageBoxIdYes) {
        return;
    }
    bool taken = true;
    {
        InstrumentSequence sequence(this, m_vesk,
                                    ProgramTextString(u"Writing the analog output settings..."));
        if (const uint32_t result = m_vesk.WriteAnalogOutputSetup(setup); result != 0) {
            bool lineGone = false;
            // ReportWriteFailure returns true when the settings were not confirmed, hence the
            // negation: a write that the read-back proves complete closes the dialog like a normal
            // success.
            taken = !ReportWriteFailure(setup, result, lineGone);
            if (lineGone) {
                sequence.LineLost();
            }
        }
    }
    // After a failure the dialog stays open with the user's values, to try again or cancel.
    if (taken) {
        // Reached only after the sequence's scope has ended, so the dialog does not close in the
        // middle of it.
        accept();
    }
}

bool CDlgPopupSetupAnalog::ReportWriteFailure(const CMVesk::AnalogOutputSetup& wanted, uint32_t code,
                                              bool& lineGone)
{
    // The write may have been taken although an answer was lost or late, or stopped half-way: the user
    // learns what the output now holds, or that this is unknown. A line that is gone is not asked again.
    CMVesk::AnalogOutputSetup held;
    // Carries over whether the switch was part of the write, because HeldOutputText mentions on or
    // off only when this flag is set.
    held.switchWritten = wanted.switchWritten;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return m_vesk.ReadAnalogOutputSetupFromInstrument(held); }, lineGone);
    // Everything must match exactly, floats included: if 0.1 was sent and the instrument returns
    // 0.1001, the write counts as not taken and the user sees the held values. The switch is
    // compared only if it was written.
    if (readBack == 0 && held.sensorPort == wanted.sensorPort && held.parameterId == wanted.parameterId &&
        held.fullScale == wanted.fullScale && held.zeroScale == wanted.zeroScale &&
        (!wanted.switchWritten || held.disabled == wanted.disabled)) {
        // The instrument took it all; only an answer was lost.
        return false;
    }
    const QString text = HeldOutputText(held, readBack,
                                        u"The instrument's analog output could not be read back: whether "
                                        u"it took the new settings is unknown.");
    GetPromptSink().ShowBox(
        this,
        ErrorMessageBoxText(ProgramTextString(u"Unable to write the analog output settings."), code) +
            QStringLiteral("\n\n") + text,
        kMessageBoxIconError);
    if (lineGone) {
        TellLineLost();
    }
    return true;
}

// Shared by the hold and write reports. A non-zero readBack means the fields of held cannot be
// relied on, so the caller's unknownText is used in place of the values.
QString CDlgPopupSetupAnalog::HeldOutputText(const CMVesk::AnalogOutputSetup& held, uint32_t readBack,
                                             const char16_t* unknownText) const
{
    if (readBack != 0) {
        return ReadBackFailureText(readBack, unknownText);
    }
    // The switch sentence depends on switchWritten first; disabled is looked at only when that
    // flag is set.
    const char16_t* form =
        !held.switchWritten
            ? u"The instrument's analog output now follows %1, with zero scale %2 and full scale %3."
        : held.disabled ? u"The instrument's analog output now follows %1, with zero scale %2 and full "
                          u"scale %3; it is switched off."
                        : u"The instrument's analog output now follows %1, with zero scale %2 and full "
                          u"scale %3; it is switched on.";
    // The three values go into one arg call, which replaces all places in a single pass. With
    // chained calls, a parameter name containing "%2" would itself be filled in.
    return QString::fromUtf16(ProgramText(form))
        .arg(ParameterText(held.sensorPort, held.parameterId), ValueText(held.zeroScale),
             ValueText(held.fullScale));
}

QString CDlgPopupSetupAnalog::ParameterText(uint16_t port, uint16_t parameterId) const
{
    for (const CSensorPortParameter_s& parameter : m_parameters) {
        if (parameter.sensorPort == port && parameter.parameterId == parameterId) {
            return ToQString(parameter.parameterName);
        }
    }
    // Used when the output follows something not in the lists read at start: id 5 on port 2 gives
    // "parameter 5 on sensor port 2". Chaining arg does no harm here, as numbers contain no place
    // markers.
    return QString::fromUtf16(ProgramText(u"parameter %1 on sensor port %2")).arg(parameterId).arg(port);
}
