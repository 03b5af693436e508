/*
 * Edits an event log: which parameter is watched and in what unit, how often it is checked, what
 * change or limit counts as an event, and how many records are taken. The lists depend on each
 * other, so FillSensors, FillParameters and FillUnits run in that order, each using the selection
 * made before it. ApplyConditionBoxes ties the value edits, comparison radios and unit labels to
 * the check boxes. UpdatePage(1) first reads the entries, then stores them and checks their
 * ranges, so a page refused by a range check has already changed the configuration.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"

#include "controls/CComboBoxExt.h"
#include "controls/CLabel.h"
#include "controls/CTransparentGroupBox.h"
#include "controls/CUpDownControl.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/WidgetTexts.h"
#include "device/DeviceModels.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"
#include "ui/logging/SamplingPageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr uint32_t kEventTitleText = 1153;
constexpr uint32_t kEventMonitorRangeText = 210;
constexpr uint32_t kEventNoCheckText = 211;
constexpr uint32_t kEventGreaterLessText = 212;
constexpr uint32_t kEventChangeText = 213;
constexpr uint32_t kEventRecordCountText = 215;
constexpr uint32_t kEventExternalPowerText = 1347;
constexpr uint32_t kCompareToLastSampleText = 10596;
constexpr uint32_t kCompareToLastLoggedText = 10597;
// These bounds serve both the spin control and the final check in UpdatePage(1), so the two cannot
// drift apart.
constexpr int64_t kLeastRecordCount = 2;
constexpr int64_t kMostRecordCount = 65535;
constexpr uint32_t kEventWarningStyle = kMessageBoxOk | kMessageBoxIconWarning;
constexpr uint32_t kEventStopStyle = kMessageBoxOk | kMessageBoxIconError;

// Puts the up-down control directly against its edit, without a gap, so the pair looks like one
// field.
QHBoxLayout* EventSpin(QWidget* page, QLineEdit* edit, int upDownId, int lower, int upper)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    row->addWidget(MakeUpDown(page, upDownId, edit, lower, upper));
    return row;
}

// Leaves off trailing zeros, so a threshold of 0.5 shows as 0.5 and 2 as 2.
QString EventValueText(float value)
{
    return ToQString(CWideString(u"%g", static_cast<double>(value)));
}

} // namespace

// Builds the page and fills the lists from the instrument before any configuration is set;
// UpdatePage(0) fills parameters and units again once the stored event is known.
CDlgWizardLogSetupSamplingRateEvent::CDlgWizardLogSetupSamplingRateEvent(ILogSetupWizardHost& host,
                                                                         QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kEventTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(6)));
    layout->addWidget(title);

    auto* parameterGroup = new CTransparentGroupBox(this);
    SetControlId(parameterGroup, 1764);
    auto* parameterGrid = new QGridLayout(parameterGroup);
    m_sensorList = new CComboBoxExt(this);
    SetControlId(m_sensorList, kSensorList);
    m_parameterList = new CComboBoxExt(this);
    SetControlId(m_parameterList, kParameterList);
    m_unitsList = new CComboBoxExt(this);
    SetControlId(m_unitsList, kUnitsList);
    parameterGrid->addWidget(MakeLabel(this, 1725, SamplingSystemText(10087)), 0, 0);
    parameterGrid->addWidget(MakeLabel(this, 1723, SamplingSystemText(10089)), 0, 1);
    parameterGrid->addWidget(MakeLabel(this, 1726, SamplingSystemText(10094)), 0, 2);
    parameterGrid->addWidget(m_sensorList, 1, 0);
    parameterGrid->addWidget(m_parameterList, 1, 1);
    parameterGrid->addWidget(m_unitsList, 1, 2);
    layout->addWidget(parameterGroup);

    auto* intervalGroup = new CTransparentGroupBox(this);
    SetControlId(intervalGroup, 1753);
    auto* intervalGrid = new QGridLayout(intervalGroup);
    // One part of the interval: its edit, the up-down control with its upper limit, and the label
    // with its text.
    struct Field
    {
        int editId;
        int upDownId;
        int upper;
        int labelId;
        uint32_t textId;
    };
    // The upper limits are one span in four units: 40 days are 40 * 24 = 960 hours, 960 * 60 =
    // 57600 minutes and 57600 * 60 = 3456000 seconds. The whole interval can therefore be typed
    // into a single field.
    const Field fields[] = {{kDaysEdit, 1582, 40, 1683, 10122},
                            {kHoursEdit, 1592, 960, 1807, 10124},
                            {kMinutesEdit, 1599, 57600, 1875, 10126},
                            {kSecondsEdit, 1603, 3456000, 1926, 10128}};
    for (size_t i = 0; i < m_interval.size(); ++i) {
        const Field& field = fields[i];
        m_interval[i] = MakeDigitsEdit(this, field.editId);
        if (field.editId != kSecondsEdit) {
            ApplyEmptyFieldRule(m_interval[i]);
        }
        // Each part takes two columns, the edit at 2 * i and its label at 2 * i + 1, so the hours
        // stand in columns 2 and 3.
        intervalGrid->addLayout(EventSpin(this, m_interval[i], field.upDownId, 0, field.upper), 0,
                                static_cast<int>(i) * 2);
        intervalGrid->addWidget(MakeLabel(this, field.labelId, SamplingSystemText(field.textId)), 0,
                                static_cast<int>(i) * 2 + 1);
    }
    layout->addWidget(intervalGroup);

    layout->addWidget(MakeLabel(this, 1930));
    auto* conditionGrid = new QGridLayout;
    // The order greater than, less than, changes by is also that of eventChecks and
    // eventThresholds, which UpdatePage reads and writes with the same index.
    const int boxIds[] = {kGreaterThanBox, kLessThanBox, kChangesByBox};
    const int valueIds[] = {kGreaterThanEdit, kLessThanEdit, kChangesByEdit};
    const int unitLabelIds[] = {1832, 1833, 1648};
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        m_conditions[i] = new QCheckBox(this);
        SetControlId(m_conditions[i], boxIds[i]);
        m_values[i] = MakeDecimalEdit(this, valueIds[i]);
        m_values[i]->setEnabled(false);
        m_unitLabels[i] = MakeLabel(this, unitLabelIds[i]);
        conditionGrid->addWidget(m_conditions[i], static_cast<int>(i), 0);
        conditionGrid->addWidget(m_values[i], static_cast<int>(i), 1);
        conditionGrid->addWidget(m_unitLabels[i], static_cast<int>(i), 2);
        // The clicked signal does not come from setChecked, which is why UpdatePage(0) calls
        // ApplyConditionBoxes itself.
        connect(m_conditions[i], &QCheckBox::clicked, this, [this] { ApplyConditionBoxes(); });
    }
    m_lastSample = new QRadioButton(this);
    SetControlId(m_lastSample, kCompareToLastSample);
    m_lastLogged = new QRadioButton(this);
    SetControlId(m_lastLogged, kCompareToLastLogged);
    conditionGrid->addWidget(m_lastSample, 3, 1, 1, 2);
    conditionGrid->addWidget(m_lastLogged, 4, 1, 1, 2);
    layout->addLayout(conditionGrid);

    auto* countRow = new QHBoxLayout;
    m_recordCount = MakeDigitsEdit(this, kRecordCountEdit);
    countRow->addWidget(MakeLabel(this, 1686));
    countRow->addLayout(EventSpin(this, m_recordCount, 1584, static_cast<int>(kLeastRecordCount),
                                  static_cast<int>(kMostRecordCount)));
    countRow->addWidget(MakeLabel(this, 1868, SamplingSystemText(10092)));
    countRow->addStretch(1);
    layout->addLayout(countRow);
    layout->addStretch(1);

    SetDlgItemTextById(this, 1764, 1159, 0);
    SetDlgItemTextById(this, 1753, 1160, 0);
    SetDlgItemTextById(this, 1930, 1161, 0);
    SetDlgItemTextById(this, kGreaterThanBox, 1162, 0);
    SetDlgItemTextById(this, kLessThanBox, 1163, 0);
    SetDlgItemTextById(this, kChangesByBox, 1164, 0);
    SetDlgItemTextById(this, 1686, 1165, 0);
    m_lastSample->setText(SamplingSystemText(kCompareToLastSampleText));
    m_lastLogged->setText(SamplingSystemText(kCompareToLastLoggedText));

    // Each call reads the selection left by the one before, so the order matters.
    FillSensors();
    FillParameters();
    FillUnits();
    uint16_t version = 0;
    // Choosing what a change is compared with needs log type 6 in version 2 or higher on the
    // instrument; otherwise both radios stay disabled with the last sample checked.
    m_changeComparison = GetDeviceLogTypes(Host().Vesk(), 6, &version) != 0 && version >= 2;
    m_lastSample->setChecked(true);
    m_lastLogged->setChecked(false);
    m_lastSample->setEnabled(false);
    m_lastLogged->setEnabled(false);

    // The activated signal also comes when the current entry is picked again; the comparison then
    // keeps the parameter and unit already chosen instead of resetting them.
    connect(m_sensorList, &QComboBox::activated, this, [this] {
        if (m_sensorList->GetSelectedItemData() != m_listedSensor) {
            FillParameters();
            FillUnits();
        }
    });
    connect(m_parameterList, &QComboBox::activated, this, [this] { FillUnits(); });
    connect(m_unitsList, &QComboBox::activated, this, [this] { UpdateUnitLabels(); });
}

// The item data is the sensor's port, by which the parameter and unit lists are matched. Without
// sensors the selection is -1.
void CDlgWizardLogSetupSamplingRateEvent::FillSensors()
{
    m_sensorList->clear();
    m_sensors.clear();
    Host().Vesk().CopySensorList(m_sensors);
    for (const CSensor_s& sensor : m_sensors) {
        m_sensorList->AddStringWithData(ToQString(sensor.sensorTypeText), sensor.sensorPort);
    }
    m_sensorList->setCurrentIndex(m_sensorList->count() > 0 ? 0 : -1);
}

// Lists the parameters on the chosen sensor's port and notes that port in m_listedSensor.
// Refilling m_parameters invalidates pointers that ChosenParameter gave out earlier.
void CDlgWizardLogSetupSamplingRateEvent::FillParameters()
{
    m_parameterList->clear();
    m_parameters.clear();
    Host().Vesk().RefreshSensorParameters(m_parameters, false);
    m_listedSensor = m_sensorList->GetSelectedItemData();
    const CLogConfigurationData_s* config = Config();
    // Without a configuration this is 0, which turns off the level naming below, so the parameters
    // keep the instrument's names.
    const uint16_t levelParameterId = config ? config->levelSetup.levelSubCategory : 0;
    const uint16_t levelParameterNumber = config ? config->GetLevelParameterSensor() : 0;
    const uint16_t levelConnection = config ? config->GetLevelParameterConnection() : 0;
    for (size_t i = 0; i < m_parameters.size(); ++i) {
        const CSensorPortParameter_s& parameter = m_parameters[i];
        if (parameter.sensorPort != m_listedSensor) {
            continue;
        }
        // Another sensor's parameter of the same number keeps its own name.
        const bool level = levelParameterId != 0 && parameter.parameterNumber == levelParameterNumber &&
                           parameter.sensorPort == levelConnection;
        // The item data is the index in m_parameters and not the list row, since other sensors'
        // parameters are skipped. With ports 1, 1, 2, 2 and sensor 2 chosen, the rows 0 and 1
        // carry the data 2 and 3.
        m_parameterList->AddStringWithData(
            ToQString(level ? ParameterIdToText(levelParameterId) : parameter.parameterName),
            static_cast<intptr_t>(i));
    }
    m_parameterList->setCurrentIndex(m_parameterList->count() > 0 ? 0 : -1);
}

// Points into m_parameters, so the result holds until the next FillParameters; null when the item
// data is no valid index, as with an empty list.
const CSensorPortParameter_s* CDlgWizardLogSetupSamplingRateEvent::ChosenParameter() const
{
    const intptr_t index = m_parameterList->GetSelectedItemData();
    return index >= 0 && static_cast<size_t>(index) < m_parameters.size() ? &m_parameters[index] : nullptr;
}

// Offers the units of the chosen parameter and settles which one is selected: that of the log if
// the parameter is logged, otherwise the parameter's own. If the instrument's units cannot be
// copied, the list and the labels stay as they were.
void CDlgWizardLogSetupSamplingRateEvent::FillUnits()
{
    std::vector<CDeviceParameterUnit_s> units;
    if (Host().Vesk().CopyDeviceParameterUnits(units) != 0) {
        return;
    }
    m_units = std::move(units);
    m_unitsList->clear();
    const CSensorPortParameter_s* parameter = ChosenParameter();
    if (parameter) {
        for (const CDeviceParameterUnit_s& unit : m_units) {
            if (unit.sensorPort == parameter->sensorPort &&
                unit.parameterNumber == parameter->parameterNumber) {
                m_unitsList->AddStringWithData(ToQString(unit.unitName), unit.unitId);
            }
        }
    }
    // Sorted by text before the first entry is selected; the unit id travels with its text as item
    // data, so the later selections do not depend on the row.
    m_unitsList->model()->sort(0);
    m_unitsList->setCurrentIndex(m_unitsList->count() > 0 ? 0 : -1);

    m_unitFixed = false;
    CLogConfigurationData_s* config = Config();
    if (parameter && config) {
        // A parameter that the log already records keeps the unit chosen there, and the list is
        // locked to it, so the thresholds are entered in the unit of the logged values. The first
        // matching record decides.
        for (int i = 0; i < config->GetParameterCount(); ++i) {
            const WizardParameter_s* logged = config->GetParameterAt(i);
            if (logged->sensorConnection == parameter->sensorPort &&
                logged->parameterNumber == parameter->parameterNumber) {
                m_unitsList->SelectByItemData(logged->unitsId);
                m_unitFixed = true;
                break;
            }
        }
    }
    if (!m_unitFixed && parameter) {
        m_unitsList->SelectByItemData(parameter->unitId);
    }
    m_unitsList->setEnabled(!m_unitFixed);
    UpdateUnitLabels();
}

// A condition that is off shows no unit beside its disabled value.
void CDlgWizardLogSetupSamplingRateEvent::UpdateUnitLabels()
{
    const QString unit = m_unitsList->GetSelectedText();
    for (size_t i = 0; i < m_unitLabels.size(); ++i) {
        m_unitLabels[i]->setText(m_conditions[i]->isChecked() ? unit : QString());
    }
}

void CDlgWizardLogSetupSamplingRateEvent::ApplyConditionBoxes()
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        m_values[i]->setEnabled(m_conditions[i]->isChecked());
    }
    // The comparison radios concern the change condition alone, and m_changeComparison keeps them
    // off on instruments without that choice.
    const bool compare = m_conditions[2]->isChecked() && m_changeComparison;
    m_lastSample->setEnabled(compare);
    m_lastLogged->setEnabled(compare);
    UpdateUnitLabels();
    update();
}

// Mode 0 restores the stored event as far as the instrument still offers its sensor, parameter and
// unit. In the other mode a false return keeps the wizard on the page.
bool CDlgWizardLogSetupSamplingRateEvent::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    if (mode == 0) {
        ShowWholeNumber(m_interval[0], static_cast<int32_t>(config->eventMonitorInterval.days));
        ShowWholeNumber(m_interval[1], static_cast<int32_t>(config->eventMonitorInterval.hours));
        ShowWholeNumber(m_interval[2], static_cast<int32_t>(config->eventMonitorInterval.minutes));
        ShowWholeNumber(m_interval[3], static_cast<int32_t>(config->eventMonitorSeconds));
        for (size_t i = 0; i < m_conditions.size(); ++i) {
            m_conditions[i]->setChecked(config->eventChecks[i] != 0);
            m_values[i]->setText(EventValueText(config->eventThresholds[i]));
        }
        ShowWholeNumber(m_recordCount, static_cast<int32_t>(config->eventSampleCount));

        // The stored event sensor and parameter are shown again when the instrument has them.
        m_sensorList->SelectByItemData(config->eventSensorConnection);
        // Selecting in code does not raise the activated signal, so the dependent lists have to be
        // refilled by hand after each selection.
        FillParameters();
        for (int i = 0; i < m_parameterList->count(); ++i) {
            // The item data leads back to the entry in m_parameters, whose number is compared with
            // the stored one; without a match the first row stays selected.
            const intptr_t index = static_cast<intptr_t>(m_parameterList->itemData(i).toLongLong());
            if (m_parameters[index].parameterNumber == config->eventParameterNumber) {
                m_parameterList->setCurrentIndex(i);
                break;
            }
        }
        FillUnits();
        // The unit stored with the event gives way to the unit of a logged parameter.
        if (!m_unitFixed) {
            m_unitsList->SelectByItemData(config->eventUnitsId);
        }
        if (HasDeviceModelTrait(Host().Vesk().GetDeviceType(), kModelEventNeedsExternalPower)) {
            MessageBoxFormat(kEventWarningStyle, kEventExternalPowerText);
        }
        // Needed after the boxes are set and the units are filled, as it reads both to enable the
        // edits and write the unit labels.
        ApplyConditionBoxes();
        return true;
    }

    // Read into locals first, so an entry that cannot be read returns before the configuration is
    // touched.
    std::array<int32_t, 4> interval{};
    for (size_t i = 0; i < m_interval.size(); ++i) {
        if (!ReadWholeNumber(m_interval[i], interval[i])) {
            return false;
        }
    }
    std::array<float, 3> values = config->eventThresholds;
    // The values of unchecked conditions are read and stored as well, and so are still there when
    // the box is checked again.
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (!ReadFloatEntry(m_values[i], values[i])) {
            return false;
        }
    }
    int32_t recordCount = 0;
    if (!ReadWholeNumber(m_recordCount, recordCount)) {
        return false;
    }
    // Stored as typed for now; once the checks on the interval and the conditions pass, the evenly
    // split interval replaces it.
    config->eventMonitorInterval = {static_cast<uint32_t>(interval[0]), static_cast<uint32_t>(interval[1]),
                                    static_cast<uint32_t>(interval[2])};
    config->eventMonitorSeconds = static_cast<uint32_t>(interval[3]);
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        config->eventChecks[i] = m_conditions[i]->isChecked() ? 1 : 0;
    }
    config->eventThresholds = values;
    config->eventSampleCount = static_cast<uint32_t>(recordCount);

    // The limits apply to the sum of the four fields and not to a single one: 1 hour and 30
    // minutes count as 5400 seconds. An interval of zero is refused.
    const int64_t total = IntervalSeconds(interval[0], interval[1], interval[2], interval[3]);
    if (total < 1 || total > kLongestIntervalSeconds) {
        return RefuseField(m_interval[2], kEventMonitorRangeText, kEventWarningStyle, 1, 40);
    }
    // Without a condition nothing could count as an event, so at least one box has to be checked.
    if (!m_conditions[0]->isChecked() && !m_conditions[1]->isChecked() && !m_conditions[2]->isChecked()) {
        MessageBoxFormat(kEventStopStyle, kEventNoCheckText);
        m_conditions[0]->setFocus();
        return false;
    }
    // With both limits on, the upper one must lie above the lower: greater than 10 with less than
    // 5 passes, while 5 with 10, or two equal values, is refused. The negated comparison also
    // refuses a value that is not a number.
    if (m_conditions[0]->isChecked() && m_conditions[1]->isChecked() && !(values[0] > values[1])) {
        return RefuseField(m_values[0], kEventGreaterLessText, kEventStopStyle);
    }
    // A change of zero or less is refused, but only while its box is checked.
    if (m_conditions[2]->isChecked() && !(values[2] > 0.0f)) {
        return RefuseField(m_values[2], kEventChangeText, kEventStopStyle);
    }
    // Divides as doubles, so the rate keeps its fraction when the interval does not fit evenly
    // into a day.
    if (!ConfirmReadingsPerDay(static_cast<double>(kSecondsPerDay) / static_cast<double>(total),
                               Host().Vesk().GetDeviceType())) {
        return false;
    }
    // Carries surplus units upwards, so 90 minutes typed into one field are stored as 1 hour and
    // 30 minutes.
    const SplitInterval split = SplitSeconds(total);
    config->eventMonitorInterval = {static_cast<uint32_t>(split.days), static_cast<uint32_t>(split.hours),
                                    static_cast<uint32_t>(split.minutes)};
    config->eventMonitorSeconds = static_cast<uint32_t>(split.seconds);
    const CSensorPortParameter_s* parameter = ChosenParameter();
    if (parameter) {
        config->eventParameterNumber = parameter->parameterNumber;
    }
    const intptr_t sensor = m_sensorList->GetSelectedItemData();
    // A negative value means that no sensor is selected; the stored connection is then kept.
    if (sensor >= 0) {
        config->eventSensorConnection = static_cast<uint32_t>(sensor);
    }
    // Both bounds are allowed: 2 and 65535 pass, 1 and 65536 do not.
    if (recordCount < kLeastRecordCount || recordCount > kMostRecordCount) {
        return RefuseField(m_recordCount, kEventRecordCountText, kEventWarningStyle, kLeastRecordCount,
                           kMostRecordCount);
    }
    // Finds the sensor by the port stored above and takes over its type id and serial number. If
    // no listed sensor has that port, the earlier values remain.
    for (const CSensor_s& each : m_sensors) {
        if (each.sensorPort == config->eventSensorConnection) {
            config->eventSensorId = each.sensorTypeId;
            config->eventSensorSerialNumber = each.serialNumber;
            break;
        }
    }
    if (parameter) {
        config->eventParameterId = parameter->sensorTypeId;
    }
    const intptr_t unit = m_unitsList->GetSelectedItemData();
    // As with the sensor, an empty selection leaves the stored unit in place.
    if (unit >= 0) {
        config->eventUnitsId = static_cast<uint16_t>(unit);
    }
    // 1 compares a change with the last logged record, 0 with the last sample.
    config->eventOption = m_lastLogged->isChecked() ? 1 : 0;
    return true;
}
