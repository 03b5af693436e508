/*
 * Zeroes a pressure sensor or writes a new level reference to the instrument, whichever radio
 * button is checked. exec runs SetUp first, which reads the parameters, the level mode and the
 * reference, then starts a timer that keeps the current pressure fresh. OK goes through accept to
 * PerformAdjustment, whose result decides whether the dialog closes and its choices are stored.
 * When a write fails, the Report methods read the instrument back, so that the user learns what it
 * now holds. SetSensor must be called before exec.
 */
#include "ui/calibration/CDlgWizardCalibratePressure.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/FacadeFailureWatch.h"
#include "controls/HeldBoxes.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/TextFormat.h"
#include "services/CCalData.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CalPageControls.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/setup/LevelReferenceRange.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr uint32_t kTitleText = 1108; // "Adjust Reference"
constexpr uint32_t kZeroText = 1299;  // "  Zero the Level/Pressure sensor"
constexpr uint32_t kZeroExplanationText = 1109;
constexpr uint32_t kSensorTypeText = 1110;
constexpr uint32_t kCurrentValueText = 1111;
constexpr uint32_t kAdjustText = 1300; // "  Adjust Level Reference"
constexpr uint32_t kAdjustExplanationText = 1112;
constexpr uint32_t kNewReferenceText = 1113;
constexpr uint32_t kCurrentReferenceText = 1114;
constexpr uint32_t kNoteText = 1115;
constexpr uint32_t kCalibrateText = 1116;
constexpr uint32_t kOkToolTip = 41;
constexpr uint32_t kCancelToolTip = 42;
constexpr uint32_t kCouldNotReadSensor = 181; // "Could not read sensor!"
constexpr uint32_t kCouldNotSetTimer = 182;   // "Could not set timer!"
constexpr uint32_t kPressureAdjusted = 184;   // "Pressure sensor adjusted."
constexpr uint32_t kLevelEmpty = 185;         // "The level value cannot be empty."
constexpr uint32_t kLevelAdjusted = 187;      // "Level reference adjusted."
constexpr uint32_t kCouldNotCalibrate = 551;  // "Could not calibrate!"
constexpr uint32_t kModeNotRead = 401;        // "Unable to read Level Measurement Mode."
constexpr uint32_t kReferenceNotRead = 416;   // "Unable to read current depth reference."
constexpr uint32_t kReferenceNotSet = 418;    // "Unable to set current depth reference."

constexpr uint16_t kPressureParameter = 2;

// Both ends belong to the range: 10 and 13 count as active, 9 and 14 do not. The note option and
// its stored setting depend on this.
bool IsActiveLogState(uint16_t state)
{
    return state >= 10 && state <= 13;
}

// The format is printf style and takes a double, hence the cast: "%.3f" shows 1.5 as 1.500.
QString NumberText(const QString& format, float value)
{
    return QString::fromStdU16String(FormatTextOf(format.toStdU16String(), static_cast<double>(value)));
}

// Starts from three decimals, which stand unless the lookup puts another format in their place.
QString FormatOf(uint16_t parameterId)
{
    CWideString format(u"%.3f");
    GetParameterNumberFormat(parameterId, format);
    return ToQString(format);
}

// A call of the facade whose own box of a refusal is held (the dialog's one box tells the failure): the
// failure's own code, as the facade reported it, or the call's result.
template <class Call> uint32_t WithFacadeBoxHeld(Call&& call)
{
    // The watch is set up before the call so that it is there when the facade reports a failure.
    // The hold on the boxes covers the call alone and has ended before the code is looked up. A
    // code is a failure when its top bit is set, which makes it negative as a signed number:
    // 0x80000001 is one, 0 and 1 are not.
    const FacadeFailureWatch watch;
    uint32_t result = 0;
    {
        const HeldBoxes held;
        result = call();
    }
    return static_cast<int32_t>(result) < 0 ? watch.FailureCode(result) : result;
}

} // namespace

CDlgWizardCalibratePressure::CDlgWizardCalibratePressure(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_settings(settings), m_background(LoadBitmapResource(kBackgroundBitmap))
{
    CloseWithLostLine(*this);
    BuildControls();
    connect(&m_timer, &QTimer::timeout, this, &CDlgWizardCalibratePressure::OnTimer);
}

// Creates the controls in their neutral state, before anything is known of the instrument. SetUp
// later fills the fields and units and decides whether the level half can be used, so the texts
// that depend on the sensor start empty here.
void CDlgWizardCalibratePressure::BuildControls()
{
    SetWindowTextById(this, kTitleText);
    auto* layout = new QVBoxLayout(this);
    QFont bold = font();
    bold.setBold(true);

    m_zero = new QRadioButton(MessageText(kZeroText), this);
    SetControlId(m_zero, kZeroRadio);
    m_zero->setFont(bold);
    layout->addWidget(m_zero);
    QLabel* zeroExplanation =
        NewCalLabel(this, kZeroExplanation, KeepLastWordsTogether(MessageText(kZeroExplanationText)));
    zeroExplanation->setWordWrap(true);
    layout->addWidget(zeroExplanation);

    auto* grid = new QGridLayout;
    const QString colon = MessageText(kTextColon);
    grid->addWidget(NewCalLabel(this, kSensorTypeLabel, MessageText(kSensorTypeText) + colon), 0, 0);
    m_sensorType = NewCalField(this, kSensorTypeEdit, true);
    grid->addWidget(m_sensorType, 0, 1);
    grid->addWidget(NewCalLabel(this, kCurrentValueLabel, MessageText(kCurrentValueText) + colon), 1, 0);
    m_currentValue = NewCalField(this, kCurrentValueEdit, true);
    grid->addWidget(m_currentValue, 1, 1);
    m_currentValueUnit = NewCalLabel(this, kCurrentValueUnit, QString());
    grid->addWidget(m_currentValueUnit, 1, 2);
    layout->addLayout(grid);

    m_adjust = new QRadioButton(MessageText(kAdjustText), this);
    SetControlId(m_adjust, kAdjustRadio);
    m_adjust->setFont(bold);
    // Stays off until SetUp has found a level mode that allows the reference to be adjusted.
    m_adjust->setEnabled(false);
    layout->addWidget(m_adjust);
    QLabel* adjustExplanation =
        NewCalLabel(this, kAdjustExplanation, KeepLastWordsTogether(MessageText(kAdjustExplanationText)));
    adjustExplanation->setWordWrap(true);
    layout->addWidget(adjustExplanation);

    auto* levelGrid = new QGridLayout;
    levelGrid->addWidget(NewCalLabel(this, kNewReferenceLabel, MessageText(kNewReferenceText) + colon), 0, 0);
    m_newReference = NewCalField(this, kNewReferenceEdit, false);
    levelGrid->addWidget(m_newReference, 0, 1);
    m_newReferenceUnit = NewCalLabel(this, kNewReferenceUnit, QString());
    levelGrid->addWidget(m_newReferenceUnit, 0, 2);
    levelGrid->addWidget(
        NewCalLabel(this, kCurrentReferenceLabel, MessageText(kCurrentReferenceText) + colon), 1, 0);
    m_currentReference = NewCalField(this, kCurrentReferenceEdit, true);
    levelGrid->addWidget(m_currentReference, 1, 1);
    m_currentReferenceUnit = NewCalLabel(this, kCurrentReferenceUnit, QString());
    levelGrid->addWidget(m_currentReferenceUnit, 1, 2);
    levelGrid->setColumnStretch(1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(levelGrid);

    m_note = new QCheckBox(MessageText(kNoteText), this);
    SetControlId(m_note, kNoteBox);
    layout->addWidget(m_note);

    auto* foot = new QHBoxLayout;
    auto* calibrate = new QPushButton(MessageText(kCalibrateText), this);
    SetControlId(calibrate, kCalibrateButton);
    calibrate->hide();
    foot->addWidget(calibrate);
    foot->addStretch();
    m_ok = new CBitmapButtonEx(this);
    SetControlId(m_ok, kIdOk);
    m_ok->LoadBitmaps(396, 396, 397, 395, 0);
    m_ok->SetToolTipText(MessageText(kOkToolTip), true);
    m_ok->setDefault(true);
    m_cancel = new CBitmapButtonEx(this);
    SetControlId(m_cancel, kIdCancel);
    m_cancel->LoadBitmaps(274, 274, 275, 272, 0);
    m_cancel->SetToolTipText(MessageText(kCancelToolTip), true);
    foot->addWidget(m_ok);
    foot->addWidget(m_cancel);
    layout->addLayout(foot);

    // The radio buttons and the check box must not paint a background of their own, or they would
    // cover the bitmap drawn by paintEvent.
    for (QWidget* transparent : std::initializer_list<QWidget*>{m_zero, m_adjust, m_note}) {
        transparent->setAttribute(Qt::WA_TranslucentBackground);
        transparent->setAutoFillBackground(false);
    }
    // clicked comes from the user and not from setChecked, so these two handlers do not run when
    // SetUp picks the operation; ApplyOperation sets the state of the entry field itself. Choosing
    // to zero also drops a reference already typed.
    connect(m_zero, &QRadioButton::clicked, this, [this] {
        m_newReference->clear();
        m_newReference->setEnabled(false);
    });
    connect(m_adjust, &QRadioButton::clicked, this, [this] {
        if (LevelModeAdjusts()) {
            m_newReference->setEnabled(true);
        }
    });
    connect(calibrate, &QPushButton::clicked, this, [this] { PerformAdjustment(); });
    connect(m_ok, &QAbstractButton::clicked, this, &CDlgWizardCalibratePressure::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

// Keeps the pointer and makes no copy, so the sensor must outlive the dialog. A null leaves the
// sensor set before in place.
void CDlgWizardCalibratePressure::SetSensor(const CSensor_s* sensor)
{
    if (sensor) {
        m_sensor = sensor;
    }
}

// SetUp can fail after it has started the timer, so the timer is stopped here for every failed
// setup. The dialog is then never shown.
int CDlgWizardCalibratePressure::exec()
{
    if (!SetUp()) {
        m_timer.stop();
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

// Reads the instrument first and fills the controls afterwards. False means that the dialog cannot
// be used: no ready device, no sensor, unreadable parameters or a timer that does not start. A
// mode or a reference that cannot be read does not end the setup; it only narrows what the dialog
// offers or shows.
bool CDlgWizardCalibratePressure::SetUp()
{
    if (!m_vesk.IsDeviceReady() || !m_sensor) {
        return false;
    }
    // What could not be read is told in one box; the mode and the reference are read only with the
    // sensor's parameters.
    UnreadInstrumentValues reads;
    // Held in an optional so that the wait can be ended by hand before Tell puts up its box, on
    // the early return as well as on the normal path.
    std::optional<LongWait> wait(std::in_place, this,
                                 ProgramTextString(u"Reading the instrument's settings..."));
    std::vector<CSensorPortParameter_s> parameters;
    if (!reads.FacadeRead(m_vesk.RefreshSensorParameters(parameters, true),
                          MessageText(kCouldNotReadSensor))) {
        wait.reset();
        reads.Tell(this);
        return false;
    }
    // Parameter 2 gives the pressure along with its first reading; one numbered 3 to 5 gives the
    // level. If several of those are present, the last in the list is kept.
    for (const CSensorPortParameter_s& parameter : parameters) {
        if (parameter.parameterId == kPressureParameter) {
            m_pressure = parameter;
            m_reading = parameter.value;
            m_readingQuality = parameter.quality;
            m_readingUnit = parameter.unitId;
        } else if (parameter.parameterId >= 3 && parameter.parameterId <= 5) {
            m_level = parameter;
        }
    }
    m_levelFormat = FormatOf(m_level.parameterId);
    m_pressureFormat = FormatOf(kPressureParameter);
    // Zeroing only, unless the instrument logs depth to water or elevation; also when no mode is known.
    m_mode = 0;
    uint16_t mode = 0;
    if (reads.FacadeRead(m_vesk.GetLevelMeasurementMode(mode), MessageText(kModeNotRead))) {
        m_mode = mode;
    }
    // Cleared first, so that a failed read leaves the field empty and not with a value from
    // before.
    m_currentReference->clear();
    if (LevelModeAdjusts()) {
        float reference = 0.0f;
        if (reads.FacadeRead(m_vesk.GetLevelReference(reference), MessageText(kReferenceNotRead))) {
            m_currentReference->setText(NumberText(m_levelFormat, reference));
        }
    }
    wait.reset();
    reads.Tell(this);

    // Shows the reading that came with the parameters at once; otherwise the field would stay
    // empty until the first tick.
    ShowCurrentValue();
    m_timer.start(kRefreshMs);
    if (!m_timer.isActive()) {
        GetPromptSink().ShowBox(this, MessageText(kCouldNotSetTimer), kMessageBoxIconError);
        return false;
    }
    m_sensorType->setText(ToQString(SensorTypeIdToText(0, m_sensor->sensorTypeId)));

    // Preset to 1, so adjusting the reference is the choice when the call leaves the value alone.
    // A stored 0 means zeroing and other values mean adjusting; a mode that does not allow
    // adjusting overrides this with 0 below.
    uint32_t stored = 1;
    m_settings.GetPressureSensorCalibrateOption(stored);
    int operation = stored == 0 ? 0 : 1;
    if (LevelModeAdjusts()) {
        m_adjust->setEnabled(true);
        m_newReference->clear();
        const QString unit = ToQString(GetUnitName(m_level.unitId));
        m_newReferenceUnit->setText(unit);
        m_currentReferenceUnit->setText(unit);
    } else {
        operation = 0;
        m_adjust->setEnabled(false);
        m_newReference->setEnabled(false);
        m_currentReference->setEnabled(false);
        m_newReference->clear();
        m_newReferenceUnit->clear();
        m_currentReferenceUnit->clear();
    }
    ApplyOperation(operation);
    UpdateNoteOption();
    return true;
}

// 0 selects zeroing and 1 the level reference. The entry field opens only for 1 together with a
// mode that adjusts, the same condition under which a click on the radio button opens it.
void CDlgWizardCalibratePressure::ApplyOperation(int operation)
{
    m_zero->setChecked(operation == 0);
    m_adjust->setChecked(operation == 1);
    m_newReference->setEnabled(operation == 1 && LevelModeAdjusts());
}

bool CDlgWizardCalibratePressure::HasActiveLog() const
{
    return IsActiveLogState(m_vesk.GetLastDeviceStatus());
}

// The note goes into a running log, so without one the box is hidden and the stored setting is not
// even read. With one, the box starts checked unless the setting says 0.
void CDlgWizardCalibratePressure::UpdateNoteOption()
{
    if (!HasActiveLog()) {
        m_note->hide();
        return;
    }
    uint32_t prompt = 1;
    m_settings.GetPromptForCalibrationNote(prompt);
    m_note->setChecked(prompt != 0);
    m_note->show();
}

void CDlgWizardCalibratePressure::OnTimer()
{
    // A tick without a connection is skipped, but the timer goes on, so the readings resume once
    // the connection is back.
    if (!m_vesk.IsConnected() || !m_sensor) {
        return;
    }
    if (static_cast<int32_t>(m_vesk.ReadSensorValue(m_sensor->sensorPort, m_pressure.parameterNumber,
                                                    m_reading, m_readingQuality, m_readingUnit)) < 0) {
        // Stopped before the box appears: the box waits for the user, and further ticks in the
        // meantime could fail too and stack up more boxes.
        m_timer.stop();
        GetPromptSink().ShowBox(this, MessageText(kCouldNotReadSensor), kMessageBoxIconError);
    }
    ShowCurrentValue();
}

// The value and its unit are set together, since each reading brings its own unit and the two must
// not drift apart.
void CDlgWizardCalibratePressure::ShowCurrentValue()
{
    m_currentValue->setText(NumberText(m_pressureFormat, m_reading));
    m_currentValueUnit->setText(ToQString(GetUnitName(m_readingUnit)));
}

// The result tells accept whether the dialog may close. An empty, malformed or refused entry and a
// reference that was not taken give false, and the dialog stays open for another try. Zeroing
// gives true once it has run, also after a failure, which ReportZeroFailure has then told. Both
// branches talk to the instrument inside an InstrumentSequence, and the message of success comes
// after that block has ended.
bool CDlgWizardCalibratePressure::PerformAdjustment()
{
    if (!m_sensor) {
        return false;
    }
    if (m_zero->isChecked()) {
        uint32_t result = 0;
        {
            InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Adjusting the pressure sensor..."));
            result = WithFacadeBoxHeld(
                [&] { return m_vesk.Calibrate(m_sensor->sensorPort, m_level.parameterNumber); });
            if (static_cast<int32_t>(result) < 0) {
                bool lineGone = false;
                ReportZeroFailure(result, lineGone);
                // The sequence is told while it is still in scope, so that it knows of the lost
                // line before it ends.
                if (lineGone) {
                    sequence.LineLost();
                }
                return true;
            }
        }
        GetPromptSink().ShowBox(this, MessageText(kPressureAdjusted), kMessageBoxIconInformation);
        PromptForNote();
        return true;
    }
    const QString text = m_newReference->text().trimmed();
    if (text.isEmpty()) {
        GetPromptSink().ShowBox(this, MessageText(kLevelEmpty), kMessageBoxIconWarning);
        m_newReference->setFocus();
        m_newReference->selectAll();
        return false;
    }
    float value = 0.0f;
    // The text must pass the numeric check and also parse; failing either, ReadFloatEntry is
    // called for its prompt and its result is not used.
    if (!IsNumericText(true, true, ToWideString(text)) || !ParseFloatText(ToWideString(text), &value)) {
        ReadFloatEntry(m_newReference, value); // the invalid-number prompt, focus and selection
        m_newReference->setFocus();
        m_newReference->selectAll();
        return false;
    }
    // Checked in the unit of the level parameter, before anything is sent to the instrument.
    if (!AcceptLevelReference(m_newReference, value, m_level.unitId)) {
        return false;
    }
    {
        InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the level reference..."));
        const uint32_t result = WithFacadeBoxHeld([&] { return m_vesk.SetLevelReference(value); });
        if (static_cast<int32_t>(result) < 0) {
            bool lineGone = false;
            // True means that the read-back found the new reference in place after all. The code
            // then leaves the block and goes on as after a plain success; the field already shows
            // the value.
            const bool took = ReportReferenceFailure(value, result, lineGone);
            if (lineGone) {
                sequence.LineLost();
            }
            if (!took) {
                return false;
            }
        } else {
            // The field shows the reference the instrument now holds, or nothing.
            float reference = 0.0f;
            if (static_cast<int32_t>(m_vesk.GetLevelReference(reference)) >= 0) {
                m_currentReference->setText(NumberText(m_levelFormat, reference));
            } else {
                m_currentReference->clear();
            }
        }
    }
    GetPromptSink().ShowBox(this, MessageText(kLevelAdjusted), kMessageBoxIconInformation);
    m_newReference->clear();
    PromptForNote();
    return true;
}

// Returns true when the instrument holds exactly the value written. Suppose 2.5 was written and
// the answer failed: reading back 2.5 counts as success and no failure is told, while reading back
// 1.0 shows 1.0 in the field, tells the failure and returns false. When the read-back fails too,
// the field is cleared, since the old value may no longer hold.
bool CDlgWizardCalibratePressure::ReportReferenceFailure(float written, uint32_t code, bool& lineGone)
{
    // The write may have been taken although its answer was lost or garbled: the user learns the
    // reference the instrument now holds, or that this is unknown. A line that is gone is not asked again.
    float held = 0.0f;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return WithFacadeBoxHeld([&] { return m_vesk.GetLevelReference(held); }); },
        lineGone);
    if (readBack == 0) {
        m_currentReference->setText(NumberText(m_levelFormat, held));
        // An exact comparison, because both sides are the same kind of 32-bit value and no
        // arithmetic lies between them.
        if (held == written) {
            return true; // the instrument took it; only its answer was lost
        }
    } else {
        m_currentReference->clear();
    }
    const QString heldText =
        readBack == 0
            ? QString::fromUtf16(ProgramText(u"The instrument's level reference is now %1."))
                  .arg(NumberText(m_levelFormat, held) + QLatin1Char(' ') +
                       ToQString(GetUnitName(m_level.unitId)))
            : ReadBackFailureText(readBack,
                                  u"The instrument's level reference could not be read back: whether "
                                  u"it took the new reference is unknown.");
    TellFailedWrite(this, ToQString(CMVesk::FailureText(LoadMessageText(kReferenceNotSet), code)), heldText,
                    lineGone);
    return false;
}

// Tells the failure in one box together with the state found afterwards. Unlike
// ReportReferenceFailure it returns no verdict, as there is no written value here to compare the
// offset with.
void CDlgWizardCalibratePressure::ReportZeroFailure(uint32_t code, bool& lineGone)
{
    // Zeroing writes the pressure it reads as the offset, in calibration mode: the user learns the
    // offset the sensor now holds and whether it is still in calibration mode, or that this is unknown.
    // A line that is gone is not asked again.
    float held = 0.0f;
    uint16_t quality = 0;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code,
        [&] {
            return WithFacadeBoxHeld([&] {
                float reading = 0.0f;
                uint16_t unit = 0;
                // Two reads make up this read-back: the offset, then a sensor value taken only for
                // its quality, which shows the calibration mode. The second runs only if the first
                // succeeded, and a failure of either makes the whole read-back count as failed.
                uint32_t result = m_vesk.GetPressureOffset(held);
                if (static_cast<int32_t>(result) >= 0) {
                    result = m_vesk.ReadSensorValue(m_sensor->sensorPort, m_pressure.parameterNumber, reading,
                                                    quality, unit);
                }
                return result;
            });
        },
        lineGone);
    QString heldText;
    if (readBack == 0) {
        heldText = QString::fromUtf16(ProgramText(u"The sensor's pressure offset is now %1."))
                       .arg(NumberText(m_pressureFormat, held) + QLatin1Char(' ') +
                            ToQString(GetUnitName(m_pressure.unitId)));
        // Added on a second line below the offset, and only when the quality just read says so.
        if (quality == kSensorStatusCalibrating) {
            heldText += QLatin1Char('\n') + ProgramTextString(u"The sensor is still in calibration mode.");
        }
    } else {
        heldText = ReadBackFailureText(
            readBack, u"The instrument gave no answer: whether it zeroed its pressure reading is unknown.");
    }
    TellFailedWrite(this, ToQString(CMVesk::FailureText(ToWideString(MessageText(kCouldNotCalibrate)), code)),
                    heldText, lineGone);
}

// The log state is asked again here and not taken from the time of the setup, because the note
// needs a log that is active now.
void CDlgWizardCalibratePressure::PromptForNote()
{
    if (m_note->isChecked() && HasActiveLog()) {
        CDlgPopupLogNotes notes(m_vesk, this);
        notes.exec();
    }
}

// Nothing is stored and the timer keeps running until PerformAdjustment allows the dialog to
// close, so a rejected entry leaves the dialog as it was.
void CDlgWizardCalibratePressure::accept()
{
    if (!PerformAdjustment()) {
        return;
    }
    WaitCursor wait;
    m_timer.stop();
    m_settings.SetPressureSensorCalibrateOption(m_adjust->isChecked() ? 1 : 0);
    // Without an active log the note box was hidden and never set from the setting; storing its
    // state then would overwrite the user's preference.
    if (HasActiveLog()) {
        m_settings.SetPromptForCalibrationNote(m_note->isChecked() ? 1 : 0);
    }
    QDialog::accept();
}

void CDlgWizardCalibratePressure::paintEvent(QPaintEvent*)
{
    if (!m_background.isNull()) {
        QPainter painter(this);
        // Stretches the bitmap over the whole dialog, whatever size the layout has given it.
        painter.drawPixmap(rect(), m_background);
    }
}
