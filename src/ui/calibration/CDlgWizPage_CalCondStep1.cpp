/*
 * Lets the user pick the reference temperature and the standard before a conductivity calibration
 * runs. The two choices travel differently: a click on a temperature radio is written to the
 * sensor at once through OnRefTemp, while the standard reaches the engine only in OnWizardNext.
 * The radios, the labels and the engine's reference follow what the sensor is known to hold, so a
 * failed write is read back before anything is shown. OnStandardChanged and CanGoNext keep the
 * value field and Next in step with the list, and the last standard and value are kept in the
 * program's profile.
 */
#include "ui/calibration/CDlgWizPage_CalCondStep1.h"

#include "controls/AppProfileSection.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "device/DeviceResultCodes.h"
#include "families/ISensor_Interface.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CCalDataConductivity.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CalPageControls.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Built on the first call, not at program start, and shared from then on.
const AppProfileSection& Profile()
{
    static const AppProfileSection profile(QStringLiteral("Sensors\\Calibration\\Cond"));
    return profile;
}
constexpr int32_t kBuiltInCodes[] = {kCalStandardCond147, kCalStandardCond1413, kCalStandardCond12890,
                                     kCalStandardCond58670, kCalStandardBrisolveCond};

// A range test: it holds only while the built-in codes are numbered in one run between these two,
// with the user-defined code and the -1 of "no selection" outside it.
bool IsBuiltIn(int32_t code)
{
    return code >= kCalStandardCond147 && code <= kCalStandardBrisolveCond;
}

constexpr const char16_t* kReferenceRefusedText =
    u"The sensor did not take the new reference temperature; it keeps the one it had.";

constexpr const char16_t* kReferenceNotWrittenText =
    u"The new reference temperature could not be written to the sensor.";

// Whatever is not exactly 20 gets the text of 25, so callers pass only 20 or 25.
QString ReferenceText(float celsius)
{
    return celsius == 20.0f ? QStringLiteral("@20\u00b0 C") : QStringLiteral("@25\u00b0 C");
}

// Exact comparison works because a float holds 20 and 25 exactly; a sensor that holds 24.9 counts
// as neither.
bool IsReferenceChoice(float celsius)
{
    return celsius == 25.0f || celsius == 20.0f;
}

} // namespace

CDlgWizPage_CalCondStep1::CDlgWizPage_CalCondStep1(CDlgWizFrame_Cal& frame, CCalDataConductivity& engine)
    : CDlgWizPage_CalRestoreBase(frame, ProgramTextString(u"Conductivity Calibration - Select Method"), 575,
                                 RestoreOf(engine), ProgramTextString(u"the conductivity sensor")),
      m_engine(engine)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewCalLabel(this, kHintLabel, QString()));
    AddRestoreBox(layout);

    auto* radios = new QHBoxLayout;
    m_ref20 = new QRadioButton(QStringLiteral("20\u00b0 C"), this);
    SetControlId(m_ref20, kRefTemp20Radio);
    m_ref25 = new QRadioButton(QStringLiteral("25\u00b0 C"), this);
    SetControlId(m_ref25, kRefTemp25Radio);
    radios->addWidget(m_ref20);
    radios->addWidget(m_ref25);
    radios->addStretch();
    layout->addLayout(radios);

    auto* grid = new QGridLayout;
    grid->addWidget(NewCalLabel(this, 2149, ProgramTextString(u"Select Calibration Standard")), 0, 0, 1, 2);
    grid->addWidget(NewCalLabel(this, 2154, ProgramTextString(u"Calibration Solution:")), 1, 0);
    m_standards = NewCalList(this, kStandardList);
    grid->addWidget(m_standards, 1, 1);
    m_valueLabel = NewCalLabel(this, kValueLabel, QString());
    grid->addWidget(m_valueLabel, 2, 0);
    m_value = NewCalField(this, kValueEdit, false);
    grid->addWidget(m_value, 2, 1);
    grid->addWidget(NewCalLabel(this, 2148, ProgramTextString(u"Current Readings")), 3, 0, 1, 2);
    m_temperature =
        AddCalFieldRow(this, grid, 2147, ProgramTextString(u"Temperature (C):"), kTemperatureField);
    m_conductivityLabel = NewCalLabel(this, kConductivityLabel, QString());
    grid->addWidget(m_conductivityLabel, 5, 0);
    m_conductivity = NewCalField(this, kConductivityField, true);
    grid->addWidget(m_conductivity, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    // Both labels were created empty. This text stands if the sensor's reference turns out to be
    // unreadable.
    SetReferenceLabels(25.0f);

    FilterNumberField(m_value, {false, true, 10});
    // `clicked` comes from the user and not from setChecked, so CheckReferenceRadio can move the
    // radios without causing a write to the sensor.
    connect(m_ref20, &QRadioButton::clicked, this, &CDlgWizPage_CalCondStep1::OnRefTemp20);
    connect(m_ref25, &QRadioButton::clicked, this, &CDlgWizPage_CalCondStep1::OnRefTemp25);
    // `activated` also comes only from the user's choice; code that sets the index has to call
    // OnStandardChanged itself, as OnInitDialog does.
    connect(m_standards, &QComboBox::activated, this, &CDlgWizPage_CalCondStep1::OnStandardChanged);
}

bool CDlgWizPage_CalCondStep1::OnInitDialog()
{
    CDlgWizPage_CalBase::OnInitDialog();
    // Null without a sensor or with one of another kind; the read below is then skipped and
    // neither radio is checked.
    auto* sensor = dynamic_cast<TWSystem::ISensor_ConductivityPTL*>(Frame().Sensor());
    float reference = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    // A reference that could not be read checks neither radio, and one box says so.
    UnreadInstrumentValues reads;
    // Held in an optional so that it can be ended before the function is left.
    std::optional<LongWait> wait(std::in_place, this,
                                 ProgramTextString(u"Reading the sensor's reference temperature..."));
    const bool read =
        sensor &&
        reads.ChannelRead(sensor->GetSpecCondCoefficients(reference, alpha, beta),
                          ProgramTextString(u"The sensor's reference temperature could not be read."));
    // The log's state is asked with the reference, under the one notice.
    const bool logging = Frame().Device() && Frame().Device()->IsLoggingActive(true);
    // Ended before Tell, or the wait would still be on while a box stands open for the user.
    wait.reset();
    reads.Tell(this);
    if (read) {
        if (IsReferenceChoice(reference)) {
            CheckReferenceRadio(reference);
            SetReferenceLabels(reference);
            // The sensor holds this reference already, so only the engine is told and nothing is
            // written.
            m_engine.SetStandardReferenceTemperature(reference);
        } else {
            // A sensor that holds, say, 22 gets 25 written to it, but only once the event loop
            // runs again. By then the setEnabled calls below have been made, so a running log has
            // disabled the radio and stops the write.
            CheckReferenceRadio(25.0f);
            // As a click of the radio, later: it honours the radios' state at that time.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_ref25->isEnabled()) {
                        OnRefTemp25();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    // A click would write to the sensor, so both radios are off while the instrument logs.
    m_ref20->setEnabled(!logging);
    m_ref25->setEnabled(!logging);
    for (int32_t code : kBuiltInCodes) {
        m_standards->addItem(CalStandardText(code), code);
    }
    m_standards->addItem(CalStandardText(kCalStandardUserDefined), static_cast<int>(kCalStandardUserDefined));
    // Set before OnStandardChanged, which clears it again if the remembered standard is a built-in
    // one.
    m_value->setText(Profile().GetString(QStringLiteral("LastValue"), QString()));
    const int32_t last = Profile().GetInt(QStringLiteral("LastSolution"), kCalStandardCond1413);
    // A remembered code whose text is not in the list gives index -1: nothing is selected and Next
    // stays off.
    m_standards->setCurrentIndex(m_standards->findText(CalStandardText(last)));
    OnStandardChanged();
    return true;
}

void CDlgWizPage_CalCondStep1::CheckReferenceRadio(float celsius)
{
    // Remembered apart from the buttons, because a click moves them before the write is tried;
    // ReportReferenceFailure needs the earlier choice to go back to.
    m_checkedReference = celsius;
    // Auto-exclusive radios cannot all be cleared one by one.
    m_ref20->setAutoExclusive(false);
    m_ref25->setAutoExclusive(false);
    m_ref20->setChecked(celsius == 20.0f);
    m_ref25->setChecked(celsius == 25.0f);
    m_ref20->setAutoExclusive(true);
    m_ref25->setAutoExclusive(true);
}

// For 20 the value label reads "Enter Value (µS/cm @20° C):".
void CDlgWizPage_CalCondStep1::SetReferenceLabels(float celsius)
{
    const QString at = ReferenceText(celsius);
    m_valueLabel->setText(ProgramTextString(u"Enter Value (\u00b5S/cm %1):").arg(at));
    m_conductivityLabel->setText(SpecificConductivityLabel(at));
}

// Changes the sensor first, and the engine and labels only once the sensor has the new reference.
// When it returns early, ReportReferenceFailure has already set the radios for a sensor that
// failed.
void CDlgWizPage_CalCondStep1::OnRefTemp(float celsius)
{
    const LongWait wait(this, ProgramTextString(u"Writing the reference temperature..."));
    auto* sensor = dynamic_cast<TWSystem::ISensor_ConductivityPTL*>(Frame().Sensor());
    float reference = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    uint32_t result = kDevInvalidObject; // no conductivity sensor
    // Codes with the top bit set are failures, hence the test for a negative int32_t. The
    // coefficients are read first because the write sends all three together: alpha and beta go
    // back as they were. If the read fails, && stops before the write, so the zero alpha and empty
    // beta never reach the sensor.
    const bool written =
        sensor &&
        static_cast<int32_t>(result = sensor->GetSpecCondCoefficients(reference, alpha, beta)) >= 0 &&
        static_cast<int32_t>(result = sensor->SetSpecCondCoefficients(celsius, alpha, beta)) >= 0;
    if (!written && !(sensor && ReportReferenceFailure(*sensor, celsius, result))) {
        return;
    }
    m_referenceUnknown = false;
    CheckReferenceRadio(celsius);
    SetReferenceLabels(celsius);
    m_engine.SetStandardReferenceTemperature(celsius);
    // Comes after the engine has the new reference, since a typed standard takes its compensation
    // temperature from there.
    ApplyCompensationReference();
    update();
}

// Suppose 25 was checked, the user clicked 20 and the call failed. Read back as 20, the write
// counts as done and no box is shown here. Read back as 25, the radio returns to 25. Read back as
// 22, or not at all, neither radio stays checked. The last two cases end in the box and false.
bool CDlgWizPage_CalCondStep1::ReportReferenceFailure(TWSystem::ISensor_ConductivityPTL& sensor,
                                                      float celsius, uint32_t code)
{
    // A write whose answer was lost may have been taken: the user learns the reference the sensor now
    // holds, or that this is unknown; the radios show it (none where it is unknown or neither). A line
    // that is gone is not asked again.
    float held = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    bool lineGone = false;
    // `held` means something only when this is 0.
    const uint32_t readBack = ReadBackAfterFailure(
        this, Frame().Vesk(), code, [&] { return sensor.GetSpecCondCoefficients(held, alpha, beta); },
        lineGone);
    m_referenceUnknown = readBack != 0;
    if (readBack == 0 && held == celsius) {
        return true; // it took the reference; only its answer was lost
    }
    // m_checkedReference is still the choice before the click, as OnRefTemp updates it only after
    // success.
    if (readBack == 0 && held == m_checkedReference) {
        CheckReferenceRadio(m_checkedReference);
    } else {
        // The engine takes the reference as it was until the user chooses one the sensor takes.
        CheckReferenceRadio(readBack == 0 && IsReferenceChoice(held) ? held : 0.0f);
    }
    const char16_t* failure = IsExceptionAnswerCode(code) ? kReferenceRefusedText : kReferenceNotWrittenText;
    TellFailedWrite(this, ToQString(ProgramText(failure)), code, HeldReferenceText(readBack, held), lineGone);
    return false;
}

// A held value of 20 gives "The sensor's reference temperature is now 20° C."
QString CDlgWizPage_CalCondStep1::HeldReferenceText(uint32_t readBack, float held)
{
    return readBack == 0
               ? QString::fromUtf16(ProgramText(u"The sensor's reference temperature is now %1."))
                     .arg(QString::number(static_cast<double>(held)) + QStringLiteral("\u00b0 C"))
               : ReadBackFailureText(readBack, u"The sensor's reference temperature could not be read back: "
                                               u"whether it took the new one is unknown.");
}

QString CDlgWizPage_CalCondStep1::ReadBackUnknownWrite()
{
    auto* sensor = dynamic_cast<TWSystem::ISensor_ConductivityPTL*>(Frame().Sensor());
    if (!m_referenceUnknown || !sensor) {
        return {};
    }
    float held = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    bool lineGone = false;
    // No write has just failed here, so 0 stands in place of a failure code.
    const uint32_t readBack = ReadBackAfterFailure(
        this, Frame().Vesk(), 0, [&] { return sensor->GetSpecCondCoefficients(held, alpha, beta); },
        lineGone);
    // If this read fails too, the flag stays set and a later call asks again.
    m_referenceUnknown = readBack != 0;
    return HeldReferenceText(readBack, held);
}

void CDlgWizPage_CalCondStep1::ApplyCompensationReference()
{
    // A typed standard is taken at the chosen reference temperature, a built-in one at 25 °C.
    const int32_t code = SelectedCode();
    // Depends on both the standard and the reference, so a change of either must end here. With 20
    // chosen, a typed standard gives 20 and a built-in one 25. Without a selection the engine
    // keeps its value.
    if (code >= 0) {
        m_engine.SetCompensationReferenceTemperature(
            IsBuiltIn(code) ? 25.0f : m_engine.GetStandardReferenceTemperature());
    }
}

// The index is tested first because the data of an empty selection would convert to 0, not to -1.
int32_t CDlgWizPage_CalCondStep1::SelectedCode() const
{
    return m_standards->currentIndex() < 0 ? -1 : m_standards->currentData().toInt();
}

// Runs on the user's choice, at set-up and after each activation, so it must bear being repeated.
void CDlgWizPage_CalCondStep1::OnStandardChanged()
{
    const int32_t code = SelectedCode();
    ApplyCompensationReference();
    if (code >= 0) {
        if (!IsBuiltIn(code)) {
            // Enabled before setFocus, as a disabled field cannot take the focus.
            m_value->setEnabled(true);
            m_value->selectAll();
            m_value->setFocus();
        } else {
            // The typed value is lost here; a return to the user-defined standard starts with an
            // empty field.
            m_value->clear();
            m_value->setEnabled(false);
        }
    }
    UpdateNext();
}

// A ticked restore turns Next off whatever the standard. A typed value must be a number above
// zero: 1413 passes, 0 does not.
bool CDlgWizPage_CalCondStep1::CanGoNext() const
{
    const int32_t code = SelectedCode();
    if (code < 0 || IsRestoreTicked()) {
        return false;
    }
    if (IsBuiltIn(code)) {
        return true;
    }
    float value = 0.0f;
    return ReadCalNumber(m_value, value) && value > 0.0f;
}

void CDlgWizPage_CalCondStep1::OnNumberFieldChanged(QLineEdit*)
{
    UpdateNext();
}

bool CDlgWizPage_CalCondStep1::OnSetActive(int /*direction*/)
{
    ShowSetupPageButtons();
    // Otherwise the readings of an earlier visit would stand until a new one arrives.
    m_temperature->clear();
    m_conductivity->clear();
    ShowRestoreChoice();
    // Queued, so its focus and Next settings come after the activation has finished and are not
    // undone by ShowSetupPageButtons.
    QMetaObject::invokeMethod(this, &CDlgWizPage_CalCondStep1::OnStandardChanged, Qt::QueuedConnection);
    return true;
}

void CDlgWizPage_CalCondStep1::OnNewReading()
{
    if (!IsActivePage()) {
        return;
    }
    UpdateNext();
    CalReading reading;
    // While the engine has no reading to give, both fields stay as they are.
    if (LastCalReading(m_engine, 0, reading)) {
        m_temperature->setText(FormatSignificantDigits(reading.temperature, 6));
        m_conductivity->setText(FormatSignificantDigits(reading.value, 6));
    }
}

// Hands the standard to the engine. The typed value is not checked again here; that rests on
// CanGoNext.
bool CDlgWizPage_CalCondStep1::OnWizardNext()
{
    const int32_t code = SelectedCode();
    if (code < 0) {
        return false;
    }
    m_engine.SetCalibrationKind(CCalDataConductivity::kActualConductivityCalibration);
    // A built-in standard passes its list text and an empty unit; a typed 1413 passes "1413" and
    // "µS/cm".
    QString standard;
    QString unit;
    if (IsBuiltIn(code)) {
        standard = m_standards->currentText();
    } else if (code == kCalStandardUserDefined) {
        standard = m_value->text().trimmed();
        unit = QStringLiteral("\u00b5S/cm");
    } else {
        return false;
    }
    m_engine.SetStandardUnitText(ToWideString(unit));
    m_engine.SetStandardCode(code);
    m_engine.SetUserStandardText(ToWideString(standard));
    // Stored last, so a refused Next leaves the remembered choice alone. For a built-in standard
    // the field is empty, and so is the value stored.
    Profile().WriteInt(QStringLiteral("LastSolution"), code);
    Profile().WriteString(QStringLiteral("LastValue"), m_value->text());
    return true;
}
