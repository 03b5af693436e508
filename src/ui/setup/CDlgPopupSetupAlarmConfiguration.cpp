/*
 * Runs the dialog that edits the alarm limits of each sensor: four sides, each with an enable box,
 * a set point and a reset, plus the one parameter the alarm watches. InitDialog reads the settings
 * of all sensors from the instrument into m_records, and the controls show one record at a time.
 * Edits go back into the record when the sensor, the parameter or an enable box changes and on OK,
 * so the record must be stored before the controls are refilled. OK checks the limits, writes the
 * records that were read and closes only when the instrument holds them all. After a failed write
 * the settings are read back and the dialog stays open on them.
 */
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/EntryPrompts.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"
#include "ui/setup/SetupControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint32_t kCaptionText = 950;
constexpr uint32_t kConfigureFailedText = 545;
constexpr int kSensorLabel = 1935;
constexpr int kAlarmParameterLabel = 1619;
constexpr int kWarningGroup = 1779;
constexpr int kAlarmGroup = 1747;

// Pairs a control id with the id of its text. Controls may share a text: 2006 and 1617, the set
// point captions of the first and the third side, both take 1079.
constexpr ControlTextId kTexts[] = {
    {kSensorLabel, 1076},  {kAlarmParameterLabel, 1077},
    {1261, 1078},          {1227, 1078},
    {2006, 1079},          {1617, 1079},
    {2004, 1080},          {1615, 1080},
    {1260, 1081},          {1226, 1081},
    {2002, 1082},          {1613, 1082},
    {2000, 1083},          {1611, 1083},
    {kWarningGroup, 1084}, {kAlarmGroup, 1085},
};

// The caption labels of each side's set point and reset, in side order.
constexpr std::array<std::pair<int, int>, CDlgPopupSetupAlarmConfiguration::kSideCount> kSideCaptions{{
    {2006, 2004},
    {2002, 2000},
    {1617, 1615},
    {1613, 1611},
}};

// A set point or reset never set holds the largest or the lowest float: it shows empty.
QString ValueText(float value)
{
    // The absolute value covers both ends of the float range with one test, and an infinity shows
    // empty too.
    if (std::abs(value) >= std::numeric_limits<float>::max()) {
        return QString();
    }
    // StoreFromControls compares an edit's text with this one to see whether the user changed it,
    // so both must come from the same format.
    return ToQString(CWideString(u"%g", static_cast<double>(value)));
}

// Only a code with its top bit set counts, so 0x80000000 fails while 1 does not. The alarm reads
// and writes of single sensors are stricter: there every result other than 0 is a failure.
bool Failed(uint32_t result)
{
    return static_cast<int32_t>(result) < 0;
}

// An unknown side shows partly checked, which a check box also counts as checked.
bool Ticked(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

} // namespace

CDlgPopupSetupAlarmConfiguration::CDlgPopupSetupAlarmConfiguration(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    BuildControls();
}

CDlgPopupSetupAlarmConfiguration::~CDlgPopupSetupAlarmConfiguration() = default;

// A low side needs its reset at or above the set point, a high side at or below it. With a set
// point of 5, a reset of 6 suits a low side and 4 a high side; an equal reset suits both.
bool CDlgPopupSetupAlarmConfiguration::LimitsInOrder(Side side, float setPoint, float reset)
{
    return kSides[side].low ? reset >= setPoint : reset <= setPoint;
}

// Creates the controls empty and without asking the instrument; InitDialog fills them later.
void CDlgPopupSetupAlarmConfiguration::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_sensorList = new CComboBoxExt(this);
    SetControlId(m_sensorList, kSensorList);
    m_parameterList = new CComboBoxExt(this);
    SetControlId(m_parameterList, kAlarmParameterList);
    top->addWidget(MakeSetupLabel(this, kSensorLabel), 0, 0);
    top->addWidget(m_sensorList, 0, 1);
    top->addWidget(MakeSetupLabel(this, kAlarmParameterLabel), 1, 0);
    top->addWidget(m_parameterList, 1, 1);
    top->setColumnStretch(1, 1);
    layout->addLayout(top);

    // Each group holds a low side at the left and a high side at the right.
    for (const auto& [groupId, low, high] : {std::tuple{kWarningGroup, kLowWarning, kHighWarning},
                                             std::tuple{kAlarmGroup, kLowAlarm, kHighAlarm}}) {
        auto* group = new CTransparentGroupBox(this);
        SetControlId(group, groupId);
        auto* grid = new QGridLayout(group);
        int column = 0;
        for (Side side : {low, high}) {
            const SideControls& controls = kSides[side];
            auto* enable = new QCheckBox(group);
            SetControlId(enable, controls.enableBox);
            m_enables[side] = enable;
            // The clicked signal comes only from the user, not from setCheckState.
            // LoadIntoControls can therefore set the boxes one by one without OnEnableCheck
            // storing half-loaded controls into the record.
            connect(enable, &QCheckBox::clicked, this, &CDlgPopupSetupAlarmConfiguration::OnEnableCheck);
            grid->addWidget(enable, 0, column, 1, 3);
            const int edits[] = {controls.setPointEdit, controls.resetEdit};
            const int units[] = {controls.setPointUnit, controls.resetUnit};
            const int captions[] = {kSideCaptions[side].first, kSideCaptions[side].second};
            for (int row = 0; row < 2; ++row) {
                auto* edit = new QLineEdit(group);
                SetControlId(edit, edits[row]);
                edit->setMaximumWidth(90);
                // The set point of a side stands at 2 * side and its reset right after it, so side
                // 1 has the edits 2 and 3. The values of a record and the arrays passed to the
                // instrument calls use the same order.
                m_edits[2 * side + row] = edit;
                CLabel* unit = MakeSetupLabel(group, units[row]);
                m_unitLabels.push_back(unit);
                grid->addWidget(MakeSetupLabel(group, captions[row]), row + 1, column);
                grid->addWidget(edit, row + 1, column + 1);
                grid->addWidget(unit, row + 1, column + 2);
            }
            // A side fills three columns (caption, edit, unit): the low side 0 to 2, the high side
            // 3 to 5. The unit columns 2 and 5 take the spare width.
            column += 3;
        }
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(5, 1);
        layout->addWidget(group);
    }

    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    connect(foot.ok, &QPushButton::clicked, this, &CDlgPopupSetupAlarmConfiguration::OnOkClicked);
    connect(foot.cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal also comes only from the user, so setting an index in code does not
    // call these handlers. Code that does so must refresh the controls itself.
    connect(m_sensorList, &QComboBox::activated, this, &CDlgPopupSetupAlarmConfiguration::OnSensorChange);
    connect(m_parameterList, &QComboBox::activated, this,
            &CDlgPopupSetupAlarmConfiguration::OnAlarmParameterChange);

    // The texts are assigned by control id, so this follows the creation of the controls.
    SetWindowTextById(this, kCaptionText);
    SetDlgItemTextsById(this, kTexts);
}

// Returns false only when the sensor list or the parameter list could not be had. The sensor list
// is cleared first because ReadAlarmSettings appends to it.
bool CDlgPopupSetupAlarmConfiguration::InitDialog()
{
    m_sensorList->clear();
    if (!ReadAlarmSettings()) {
        return false;
    }
    m_currentEntry = 0;
    // Without sensors nothing is chosen, and LoadIntoControls then finds no record and leaves the
    // controls as built.
    m_sensorList->setCurrentIndex(m_sensorList->count() > 0 ? 0 : -1);
    LoadIntoControls(ChosenPort());
    ShowAlarmValues();
    EnableOk();
    return true;
}

int CDlgPopupSetupAlarmConfiguration::exec()
{
    return ExecWhenReady(*this, InitDialog());
}

// A sensor whose own read fails does not fail the whole: its record is kept with read false, the
// failure is collected, and the other sensors are still read.
bool CDlgPopupSetupAlarmConfiguration::ReadAlarmSettings()
{
    std::vector<CSensor_s> sensors;
    if (Failed(m_vesk.CopySensorList(sensors)) ||
        Failed(m_vesk.RefreshSensorParameters(m_parameters, false))) {
        return false;
    }
    m_records.clear();
    UnreadInstrumentValues reads;
    {
        // Each sensor's settings come from the instrument, never from what was kept of it at connect.
        const LongWait wait(this, ProgramTextString(u"Reading the alarm settings..."));
        for (const CSensor_s& sensor : sensors) {
            SensorAlarmRecord record;
            record.port = sensor.sensorPort;
            // The port travels as the item's data; ChosenPort, SensorName and OnSensorChange get
            // from a list entry to its sensor, or back, through it.
            m_sensorList->AddStringWithData(ToQString(sensor.sensorTypeText), sensor.sensorPort);
            record.read = reads.ChannelRead(
                ReadRecord(record),
                QString::fromUtf16(ProgramText(u"The alarm settings of %1 could not be read."))
                    .arg(ToQString(sensor.sensorTypeText)));
            m_records.push_back(record);
        }
    }
    // Told after the block above has ended the wait, once for all sensors.
    reads.Tell(this);
    return true;
}

// Fills the record for the port already set in it and returns 0 on success. Enable bits and values
// pass through locals, so a failed read leaves those of the record alone. The read flag is left to
// the caller.
uint32_t CDlgPopupSetupAlarmConfiguration::ReadRecord(SensorAlarmRecord& record)
{
    uint32_t enableWord = 0;
    float values[2 * kSideCount] = {};
    const uint32_t result =
        m_vesk.ReadAlarmSettingsFromInstrument(record.port, record.alarmParameter, enableWord, values);
    if (result != 0) {
        return result;
    }
    for (int side = 0; side < kSideCount; ++side) {
        record.enabled[side] = (enableWord & kSides[side].enableBit) != 0;
    }
    std::copy(std::begin(values), std::end(values), record.values.begin());
    return 0;
}

// Stops at the first sensor whose settings are not confirmed; those before it stay written, those
// after it are not tried. With no records it returns true, and OK simply closes the dialog.
bool CDlgPopupSetupAlarmConfiguration::WriteAlarmSettings(bool& lineGone)
{
    for (SensorAlarmRecord& record : m_records) {
        // Settings that could not be read are not written back over what the instrument holds.
        if (!record.read) {
            continue;
        }
        // Built from zero for each sensor, so only bits of enabled sides are set.
        uint32_t enableWord = 0;
        for (int side = 0; side < kSideCount; ++side) {
            if (record.enabled[side]) {
                enableWord |= kSides[side].enableBit;
            }
        }
        float values[2 * kSideCount];
        std::copy(record.values.begin(), record.values.end(), values);
        const uint32_t result =
            m_vesk.WriteAlarmSettings(record.port, record.alarmParameter, enableWord, values);
        // A true from ReportWriteFailure means the read-back matched in spite of the error code,
        // so the loop goes on.
        if (result != 0 && !ReportWriteFailure(record, result, lineGone)) {
            return false;
        }
    }
    return true;
}

// Returns true, without a box, when the instrument holds exactly what was written. Otherwise it
// brings the record in line with what is known, tells the user and returns false.
bool CDlgPopupSetupAlarmConfiguration::ReportWriteFailure(SensorAlarmRecord& record, uint32_t code,
                                                          bool& lineGone)
{
    // The write may have been taken although an answer was lost or late, or stopped half-way: the user
    // learns what the sensor now holds, or that this is unknown. A line that is gone is not asked again.
    SensorAlarmRecord held;
    held.port = record.port;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return ReadRecord(held); }, lineGone);
    // The floats are compared exactly, so the smallest difference in a limit counts as not taken.
    if (readBack == 0 && held.alarmParameter == record.alarmParameter && held.enabled == record.enabled &&
        held.values == record.values) {
        return true;
    }
    QString heldText;
    if (readBack == 0) {
        // ReadRecord does not set this flag, and the copy below takes over the whole record. It
        // must be true for the sensor to be shown and written again.
        held.read = true;
        record = held;
        heldText = QString::fromUtf16(ProgramText(u"The dialog now shows the alarm settings that the "
                                                  u"instrument holds for %1."))
                       .arg(SensorName(record.port));
    } else {
        // Unknown now: the sensor's settings are no longer shown nor written.
        record.read = false;
        heldText = ReadBackFailureText(readBack, u"The alarm settings could not be read back: whether the "
                                                 u"instrument took them is unknown.");
    }
    TellFailedWrite(this, MessageText(kConfigureFailedText), code, heldText, lineGone);
    return false;
}

// Gives an empty name when the port is not in the list.
QString CDlgPopupSetupAlarmConfiguration::SensorName(uint16_t port) const
{
    const int index = m_sensorList->findData(QVariant::fromValue<qlonglong>(port));
    return index >= 0 ? m_sensorList->itemText(index) : QString();
}

void CDlgPopupSetupAlarmConfiguration::EnableOk()
{
    // OK writes only settings that were read: with none of them it has nothing to do.
    const bool anyRead = std::any_of(m_records.begin(), m_records.end(),
                                     [](const SensorAlarmRecord& record) { return record.read; });
    // Without sensors OK stays usable and just closes the dialog.
    m_ok->setEnabled(m_records.empty() || anyRead);
}

// Gives 0 for no choice, which RecordOf and ChosenParameter take as no sensor.
uint16_t CDlgPopupSetupAlarmConfiguration::ChosenPort() const
{
    const intptr_t port = m_sensorList->GetSelectedItemData();
    return port < 0 ? 0 : static_cast<uint16_t>(port);
}

// The pointer leads into m_records and holds only until that list is refilled.
CDlgPopupSetupAlarmConfiguration::SensorAlarmRecord* CDlgPopupSetupAlarmConfiguration::RecordOf(uint16_t port)
{
    if (port == 0) {
        return nullptr;
    }
    for (SensorAlarmRecord& record : m_records) {
        if (record.port == port) {
            return &record;
        }
    }
    return nullptr;
}

// Shows the record of the port, and changes nothing when there is none. It does not open or close
// the edits: ShowAlarmValues must follow for that.
void CDlgPopupSetupAlarmConfiguration::LoadIntoControls(uint16_t port)
{
    const SensorAlarmRecord* record = RecordOf(port);
    if (!record) {
        return;
    }
    // Settings that could not be read show as unknown: no side ticked or clear, no value, no parameter.
    for (int side = 0; side < kSideCount; ++side) {
        // Switched off again for a sensor that was read, so that the user's clicks move only
        // between ticked and clear and never reach the unknown state.
        m_enables[side]->setTristate(!record->read);
        m_enables[side]->setCheckState(!record->read           ? Qt::PartiallyChecked
                                       : record->enabled[side] ? Qt::Checked
                                                               : Qt::Unchecked);
        m_enables[side]->setEnabled(record->read);
    }
    for (size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setText(record->read ? ValueText(record->values[i]) : QString());
    }
    FillAlarmParameterList(port, record->read ? record->alarmParameter : 0);
    m_parameterList->setEnabled(record->read);
}

// Copies the controls into the record of the port, which must be the sensor the controls still
// show. It does nothing for a record that was not read or without a chosen parameter, so an
// unknown sensor never gains values from empty controls.
void CDlgPopupSetupAlarmConfiguration::StoreFromControls(uint16_t port)
{
    SensorAlarmRecord* record = RecordOf(port);
    const intptr_t parameter = m_parameterList->GetSelectedItemData();
    if (!record || !record->read || parameter <= 0) {
        return;
    }
    record->alarmParameter = static_cast<uint16_t>(parameter);
    for (int side = 0; side < kSideCount; ++side) {
        record->enabled[side] = Ticked(m_enables[side]);
    }
    // The limit check has read the texts of the enabled sides. A text as shown keeps the full value
    // behind it (the six digits shown would round it), and a text that is no number keeps it too.
    for (size_t i = 0; i < m_edits.size(); ++i) {
        // A stored 1.23456789 shows as 1.23457; left untouched, it stays 1.23456789, while a typed
        // 1.3 replaces it. An untouched empty edit likewise keeps the value of a limit never set.
        const QString text = m_edits[i]->text().trimmed();
        float value = 0.0f;
        if (text != ValueText(record->values[i]) && ParseFloatText(ToWideString(text), &value) != 0) {
            record->values[i] = value;
        }
    }
}

void CDlgPopupSetupAlarmConfiguration::FillAlarmParameterList(uint16_t port, uint16_t chosen)
{
    m_parameterList->clear();
    for (const CSensorPortParameter_s& parameter : m_parameters) {
        if (parameter.sensorPort == port) {
            m_parameterList->AddStringWithData(ToQString(parameter.parameterName), parameter.parameterId);
        }
    }
    // A parameter that is not among those of the port leaves the list without a choice. The units
    // are refreshed by hand because this call does not raise activated.
    m_parameterList->setCurrentIndex(m_parameterList->findData(QVariant::fromValue<qlonglong>(chosen)));
    ShowAlarmUnits();
}

const CSensorPortParameter_s* CDlgPopupSetupAlarmConfiguration::ChosenParameter() const
{
    const uint16_t port = ChosenPort();
    const intptr_t id = m_parameterList->GetSelectedItemData();
    if (port == 0 || id < 0) {
        return nullptr;
    }
    for (const CSensorPortParameter_s& parameter : m_parameters) {
        // The id alone is not enough, since m_parameters is not limited to the chosen port.
        if (parameter.sensorPort == port && parameter.parameterId == id) {
            return &parameter;
        }
    }
    return nullptr;
}

// One unit serves all set points and resets, as a sensor has a single alarm parameter. Without a
// chosen parameter the labels are emptied.
void CDlgPopupSetupAlarmConfiguration::ShowAlarmUnits()
{
    if (m_sensorList->currentIndex() < 0) {
        return;
    }
    const CSensorPortParameter_s* parameter = ChosenParameter();
    const QString unit = parameter ? ToQString(UnitIdToText(parameter->unitId)) : QString();
    for (CLabel* label : m_unitLabels) {
        label->SetText(unit);
    }
}

void CDlgPopupSetupAlarmConfiguration::ShowAlarmValues()
{
    ShowAlarmUnits();
    EnableSideEdits();
}

// The partly checked boxes of an unread sensor do not count as ticked, so its edits are closed as
// well.
void CDlgPopupSetupAlarmConfiguration::EnableSideEdits()
{
    for (int side = 0; side < kSideCount; ++side) {
        const bool enabled = Ticked(m_enables[side]);
        m_edits[2 * side]->setEnabled(enabled);
        m_edits[2 * side + 1]->setEnabled(enabled);
    }
}

// Checks the ticked sides only, in two passes: first every entry must read as a number, then each
// pair must be in order. The order is thus never judged on a value that was not read.
bool CDlgPopupSetupAlarmConfiguration::ValidateAlarmSetpoints()
{
    std::array<float, 2 * kSideCount> values{};
    for (int side = 0; side < kSideCount; ++side) {
        if (Ticked(m_enables[side]) && (!ReadFloatEntry(m_edits[2 * side], values[2 * side]) ||
                                        !ReadFloatEntry(m_edits[2 * side + 1], values[2 * side + 1]))) {
            return false;
        }
    }
    for (int side = 0; side < kSideCount; ++side) {
        if (Ticked(m_enables[side]) &&
            !LimitsInOrder(static_cast<Side>(side), values[2 * side], values[2 * side + 1])) {
            MessageBoxFormat(kMessageBoxIconError, kSides[side].orderText);
            m_edits[2 * side]->setFocus();
            m_edits[2 * side]->selectAll();
            return false;
        }
    }
    return true;
}

// The list already shows the new sensor when this runs, while the controls still hold the old one,
// which m_currentEntry remembers. A failed check puts the old entry back, so the user stays with
// the limits to correct.
void CDlgPopupSetupAlarmConfiguration::OnSensorChange(int index)
{
    if (index == m_currentEntry) {
        return;
    }
    if (!ValidateAlarmSetpoints()) {
        m_sensorList->setCurrentIndex(m_currentEntry);
        return;
    }
    // Must come before m_currentEntry moves on and the parameter list is cleared, because it reads
    // both.
    StoreFromControls(static_cast<uint16_t>(m_sensorList->itemData(m_currentEntry).toLongLong()));
    m_currentEntry = index;
    m_parameterList->clear();
    const LongWait wait(this, ProgramTextString(u"Reading the alarm settings..."));
    // Takes the settings from m_records, so changes made earlier to this sensor reappear although
    // they are not yet written.
    LoadIntoControls(ChosenPort());
    ShowAlarmValues();
}

// The numbers in the edits stay as they are; only the unit beside them changes.
void CDlgPopupSetupAlarmConfiguration::OnAlarmParameterChange()
{
    StoreFromControls(ChosenPort());
    ShowAlarmUnits();
}

// Stores without checking the limits; OnSensorChange and OnOkClicked check them before they move
// on.
void CDlgPopupSetupAlarmConfiguration::OnEnableCheck()
{
    StoreFromControls(ChosenPort());
    EnableSideEdits();
}

void CDlgPopupSetupAlarmConfiguration::OnOkClicked()
{
    if (!ValidateAlarmSetpoints()) {
        return;
    }
    // The sensor on show is stored last; the others were stored when the user left them.
    StoreFromControls(ChosenPort());
    bool written = false;
    {
        // The block ends the sequence before the dialog closes or reloads, and a lost line has to
        // be reported while the sequence still exists.
        InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the alarm settings..."));
        bool lineGone = false;
        written = WriteAlarmSettings(lineGone);
        if (lineGone) {
            sequence.LineLost();
        }
    }
    if (written) {
        accept();
        return;
    }
    // The dialog stays on what the instrument now holds, to try again or cancel.
    LoadIntoControls(ChosenPort());
    ShowAlarmValues();
    // The failed sensor may have become unknown, and if no other was read, OK must now be
    // disabled. Pressing OK again writes every sensor that was read, including those already
    // taken.
    EnableOk();
}
