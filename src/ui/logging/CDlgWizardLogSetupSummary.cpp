/*
 * Turns the wizard's configuration into rows of a caption and a value. In mode 0, UpdatePage first
 * puts the log type, start and stop into text members, then has FillSummaryList empty the list and
 * lay the rows down again from the top. Helpers supply the sections for the logging method, the
 * parameters and the level settings, and all of them append through AddRow, whose row counter is
 * the only position they share. Sensor lists and unit names are fetched through the host's CMVesk
 * while the rows are being built.
 */
#include "ui/logging/CDlgWizardLogSetupSummary.h"

#include "controls/CLabel.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/ILogSetupWizardHost.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include <optional>

namespace {

// Message ids rather than texts. The step rows also use them as the chosen unit itself, comparing
// against them to find the divisor.
constexpr uint32_t kDays = 10122;
constexpr uint32_t kHours = 10124;
constexpr uint32_t kMinutes = 10126;
constexpr uint32_t kSeconds = 10128;
constexpr uint32_t kMilliseconds = 10129;

QString Text(uint32_t id)
{
    return MessageText(id);
}

// The span only points at the caller's braced list, which lives until the call's full expression
// ends, so the text must be built before returning, as it is here.
QString Format(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    return QString::fromStdU16String(
        FormatText(format, std::span<const FormatArg>(args.begin(), args.size())));
}

CWideString Wide(uint32_t id)
{
    return ToWideString(Text(id));
}

// The parts are narrowed to int to match %d. Values of 1, 2 and 30 give the three unit words
// followed by 1, 2 and 30, zero parts included.
QString DaysHoursMinutes(int64_t days, int64_t hours, int64_t minutes)
{
    return Format(u"%s: %d %s: %d %s: %d",
                  {Wide(kDays), static_cast<int>(days), Wide(kHours), static_cast<int>(hours), Wide(kMinutes),
                   static_cast<int>(minutes)});
}

QString Interval(const WizardInterval_s& interval)
{
    return DaysHoursMinutes(interval.days, interval.hours, interval.minutes);
}

QString DateTimeText(const COleDateTime& time)
{
    return ToQString(FormatDateTimeText(time, false, true));
}

} // namespace

// Builds an empty list; rows appear only once UpdatePage runs. The two columns must exist before
// AddRow can fill cells 0 and 1.
CDlgWizardLogSetupSummary::CDlgWizardLogSetupSummary(ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupPage(host, kTemplateId, kBackgroundBitmap, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* title = new CLabel(this);
    SetControlId(title, kTitle);
    title->setText(Text(1191));
    title->SetTransparent(true).SetFontBold(true);
    layout->addWidget(title);
    m_list = new CListCtrlEx(this);
    SetControlId(m_list, kSummaryList);
    m_list->AddColumn(QString());
    m_list->AddColumn(QString());
    m_list->header()->hide();
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_list, 1);
}

// Appends at m_rows, which advances only when both cells were stored. After a failure the next
// call targets the same index, so no gap is left in the list.
void CDlgWizardLogSetupSummary::AddRow(const QString& caption, const QString& value)
{
    if (m_list->InsertOrSetItem(m_rows, 0, caption) && m_list->InsertOrSetItem(m_rows, 1, value)) {
        ++m_rows;
    }
}

// Modes other than 0 leave the list as it is and report success. In mode 0 the order matters:
// FillSummaryList reads the three text members set here, and the columns can be fitted only once
// their contents are in.
bool CDlgWizardLogSetupSummary::UpdatePage(int mode)
{
    if (mode != 0) {
        return true;
    }
    const CLogConfigurationData_s& config = *Config();
    m_logTypeText = ToQString(LogTypeIdToText(config.logType));
    COleDateTime start, stop;
    config.GetStartTime(start);
    config.GetStopTime(stop);
    // The flags decide, not the times: without a schedule a fixed message takes the place of
    // whatever time is stored in the configuration.
    m_startText = config.scheduledStart ? DateTimeText(start) : Text(10156);
    m_stopText = config.stopAtTime ? DateTimeText(stop) : Text(10050);
    FillSummaryList();
    m_list->AutoSizeColumns();
    return true;
}

// Relies on the text members from the latest UpdatePage; called alone, it would repeat the old
// type, start and stop beside current values.
void CDlgWizardLogSetupSummary::FillSummaryList()
{
    const CLogConfigurationData_s& config = *Config();
    // The rows and the counter are reset together. With a stale m_rows the first row would be
    // aimed past the end of the emptied list.
    m_list->model()->removeRows(0, m_list->model()->rowCount());
    m_rows = 0;
    const QString colon = QStringLiteral(":");
    AddRow(Text(1192) + colon, ToQString(config.site.name));
    AddRow(Text(1142) + colon, ToQString(config.logName));
    AddRow(Text(1193) + colon, m_logTypeText);
    AddBlankRow();
    AddRow(Text(1194) + colon, m_startText);
    // Type 4, the one with a list of steps, gets no stop row.
    if (config.logType != 4) {
        AddRow(Text(246), m_stopText);
        AddBlankRow();
    }
    // The type is tested as well as the flag, so a wrap setting left over from another log type
    // isn't shown.
    if ((config.logType == 1 || config.logType == 2) && config.wrap) {
        AddRow(QString(), Text(10148));
        AddBlankRow();
    }
    AddRow(Text(912), QString());
    AddMethodRows(config);
    AddBlankRow();
    AddParameterRows(config);
    AddBlankRow();
    if (config.HasLevelParameter()) {
        AddLevelRows(config);
    }
    if (config.HasSpecificConductivityParameter()) {
        AddBlankRow();
        AddRow(Text(10308), ProgramTextString(u"Standard Method"));
    }
    if (config.HasTdsParameter()) {
        AddBlankRow();
        AddRow(Text(10167), Format(u"%g", {double(config.tdsFactor)}));
    }
}

// Each log type reads its own interval fields, so values entered for another type stay out of the
// summary. An unknown type adds no rows.
void CDlgWizardLogSetupSummary::AddMethodRows(const CLogConfigurationData_s& config)
{
    switch (config.logType) {
    case 1:
        AddRow(Text(10099), Interval(config.linearInterval));
        break;
    case 2:
        AddRow(Text(10099), Interval(config.linearAverageInterval));
        AddRow(Text(10098), Format(u"%s: %d %s: %d", {Wide(kMinutes), int(config.averagingMinutes),
                                                      Wide(kSeconds), int(config.averagingSeconds)}));
        AddRow(Text(10166), Format(u"%d", {int(config.averagingSampleCount)}));
        break;
    case 3:
        AddRow(Text(10099), Format(u"%s: %d", {Wide(config.fastLinearUnit == 1 ? kSeconds : kMilliseconds),
                                               int(config.fastLinearValue)}));
        break;
    case 4: {
        AddRow(Text(10145), Format(u"%d", {config.GetStepCount()}));
        // The cast serves only the GetStepAt call; the steps are read and nothing is written
        // through it.
        auto& steps = const_cast<CLogConfigurationData_s&>(config);
        for (int i = 0; i < config.GetStepCount(); ++i) {
            const LogIntervalSetting* step = steps.GetStepAt(i);
            const int64_t duration = step->durationS;
            // Splits seconds by successive remainders: 93784 s is 1 day with 7384 s left, then 2
            // hours with 184 s left, then 3 minutes. The last 4 seconds are not shown.
            AddRow(Format(u"%s: %d %s: ", {Wide(10144), i + 1, Wide(10079)}),
                   DaysHoursMinutes(duration / 86400, duration % 86400 / 3600, duration % 86400 % 3600 / 60));
            const uint32_t ms = step->intervalMs;
            // Picks the largest unit that divides the interval evenly: 7200000 ms reads as 2
            // hours, 90000 ms as 90 seconds, 1500 ms stays in milliseconds. The tests for 0 are
            // needed because 0 is a multiple of everything and would otherwise be shown in hours.
            const uint32_t unit = ms != 0 && ms % 3600000 == 0 ? kHours
                                  : ms != 0 && ms % 60000 == 0 ? kMinutes
                                  : ms != 0 && ms % 1000 == 0  ? kSeconds
                                                               : kMilliseconds;
            // Must mirror the choice above; since the unit divides the interval evenly, the
            // division below loses nothing.
            const uint32_t divisor = unit == kHours     ? 3600000
                                     : unit == kMinutes ? 60000
                                     : unit == kSeconds ? 1000
                                                        : 1;
            AddRow(Text(10080), Format(u"%s: %u", {Wide(unit), ms / divisor}));
        }
        AddRow(config.stepLinearOption ? ProgramTextString(u"Step logging method: Logarithmic")
                                       : ProgramTextString(u"Step logging method: Linear"),
               QString());
        break;
    }
    case 5:
        AddRow(Text(10146), Interval(config.logarithmicInterval));
        break;
    case 6: {
        // The interval holds days, hours and minutes; its seconds come from a separate field of
        // the configuration.
        const WizardInterval_s& check = config.eventMonitorInterval;
        AddRow(Text(10098),
               Format(u"%s: %d %s: %d %s: %d %s: %d",
                      {Wide(kDays), int(check.days), Wide(kHours), int(check.hours), Wide(kMinutes),
                       int(check.minutes), Wide(kSeconds), int(config.eventMonitorSeconds)}));
        AddRow(Text(350), QString());
        CMVesk& vesk = Host().Vesk();
        CWideString parameterName;
        std::vector<CSensorPortParameter_s> parameters;
        vesk.RefreshSensorParameters(parameters, false);
        // Both port and parameter number must match, and the first match wins. If nothing matches,
        // the name stays empty and the row is still added; the unit lookup below behaves the same
        // way.
        for (const CSensorPortParameter_s& p : parameters) {
            if (p.sensorPort == config.eventSensorConnection &&
                p.parameterNumber == config.eventParameterNumber) {
                parameterName = ParameterIdToText(p.parameterId);
                break;
            }
        }
        CWideString unitName;
        std::vector<CDeviceParameterUnit_s> units;
        vesk.CopyDeviceParameterUnits(units);
        for (const CDeviceParameterUnit_s& u : units) {
            if (u.unitId == config.eventUnitsId) {
                unitName = u.unitName;
                break;
            }
        }
        AddRow(Text(10159), Format(u"%s - %s (%s)",
                                   {SensorTypeIdToText(0, config.eventSensorId), parameterName, unitName}));
        // Check i guards threshold i, so the indexes must stay paired. The comparison basis is
        // shown only with the third check.
        if (config.eventChecks[0]) {
            AddRow(Text(10162), Format(u"%g", {double(config.eventThresholds[0])}));
        }
        if (config.eventChecks[1]) {
            AddRow(Text(10163), Format(u"%g", {double(config.eventThresholds[1])}));
        }
        if (config.eventChecks[2]) {
            AddRow(Text(10164), Format(u"%g", {double(config.eventThresholds[2])}));
            AddRow(config.eventOption ? ProgramTextString(u"Change compare to last logged value.")
                                      : ProgramTextString(u"Change compare to last sample."),
                   QString());
        }
        AddRow(Text(10165), Format(u"%s: %d", {Wide(10092), int(config.eventSampleCount)}));
        break;
    }
    default:
        break;
    }
}

void CDlgWizardLogSetupSummary::AddParameterRows(const CLogConfigurationData_s& config)
{
    AddRow(Text(913), QString());
    auto& records = const_cast<CLogConfigurationData_s&>(config);
    std::vector<CSensor_s> sensors;
    Host().Vesk().CopySensorList(sensors);
    // In the logged order, each parameter under the name of its own sensor: a sensor's name heads each
    // run of its parameters.
    std::optional<uint16_t> heading;
    for (int i = 0; i < config.GetParameterCount(); ++i) {
        const WizardParameter_s* p = records.GetParameterAt(i);
        // The empty optional differs from any port, 0 included, so the first parameter always
        // starts a run. Ports 1, 1, 2 give two headings; 1, 2, 1 give three. A port absent from
        // the sensor list adds no heading row.
        if (heading != p->sensorConnection) {
            heading = p->sensorConnection;
            for (const CSensor_s& sensor : sensors) {
                if (sensor.sensorPort == p->sensorConnection) {
                    AddRow(QStringLiteral("    ") + ToQString(sensor.sensorTypeText), QString());
                }
            }
        }
        AddRow(QStringLiteral("       ") + ToQString(ParameterIdToText(p->parameterId)),
               ToQString(UnitIdToText(p->unitsId)));
    }
}

void CDlgWizardLogSetupSummary::AddLevelRows(const CLogConfigurationData_s& config)
{
    const CLevelConfigurationData_s& level = config.levelSetup;
    const uint16_t parameterId = config.GetLevelParameterId();
    AddRow(Text(914), QString());
    AddRow(QString(), ToQString(LevelOutputNameText(parameterId)));
    // A factor of exactly 0 means that the fixed specific gravity is shown; any other value is
    // shown in its place.
    if (level.dynamicSpecificGravityFactor == 0.0f) {
        AddRow(Text(10103), Format(u"%g", {double(level.specificGravity)}));
    } else {
        AddRow(Format(u"    %s:", {Wide(10169)}),
               Format(u"%g", {double(level.dynamicSpecificGravityFactor)}));
    }
    // Only parameter ids 4 and 5 go on to the reference rows; the others end here.
    if (parameterId != 4 && parameterId != 5) {
        return;
    }
    const CWideString unit = UnitIdToText(config.GetLevelParameterUnit());
    // Mode 1 shows the offset. In mode 3 the reminder is tested first, so a postponed reference
    // shows a message instead of its stored value. Other modes leave a blank row.
    if (level.levelReferenceMode == 1) {
        AddRow(Text(10176), Format(u"%g (%s)", {double(level.levelOffset), unit}));
    } else if (level.levelReferenceMode == 3 && level.remindMeLater) {
        AddRow(Text(10174), Text(10179));
    } else if (level.levelReferenceMode == 3) {
        AddRow(Text(10178), Format(u"%g (%s)", {double(level.levelReferenceValue), unit}));
    } else {
        AddBlankRow();
    }
}
