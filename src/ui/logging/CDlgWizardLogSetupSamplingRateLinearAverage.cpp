/*
 * Edits a log entry averaged from several samples: the sample count, the time between samples and
 * the interval between logged averages. Mode 0 of UpdatePage shows the three settings. Other modes
 * first read all the fields, then store them, and then check them one by one, from the count to
 * whether the samples fit into the logging interval. The first failed check refuses its field and
 * ends the call, so later checks can rely on the earlier ones.
 */
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"

#include "controls/CLabel.h"
#include "controls/CUpDownControl.h"
#include "controls/EntryPrompts.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "services/CMVesk.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/ILogSetupWizardHost.h"
#include "ui/logging/LogSamplingRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kAverageTitleText = 1168;
constexpr uint32_t kAverageSamplesText = 1169;
constexpr uint32_t kAverageAtIntervalText = 1170;
constexpr uint32_t kAverageLogEveryText = 1171;
constexpr uint32_t kAverageSamplesRangeText = 222;
constexpr uint32_t kAverageFastestText = 223;
constexpr uint32_t kAverageMeasurementRangeText = 224;
constexpr uint32_t kAverageLoggingRangeText = 225;
constexpr uint32_t kAverageTooShortText = 226;
// Six minutes, which is also the minutes limit of the up-down control and the 6 passed to the
// refusal texts.
constexpr int64_t kLongestMeasurementSeconds = 360;
constexpr uint32_t kAverageBoxStyle = kMessageBoxOk | kMessageBoxIconWarning;

// The row is returned without a parent; the grid takes ownership when the caller adds it.
QHBoxLayout* Spin(QWidget* page, QLineEdit* edit, int upDownId, int lower, int upper)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(edit);
    row->addWidget(MakeUpDown(page, upDownId, edit, lower, upper));
    return row;
}

} // namespace

// The constructor of m_interval receives m_grid, so m_grid must stay declared before it in the
// class: members are initialised in declaration order.
CDlgWizardLogSetupSamplingRateLinearAverage::CDlgWizardLogSetupSamplingRateLinearAverage(
    ILogSetupWizardHost& host, QWidget* parent)
    : CDlgWizardLogSetupSamplingRateGeneral(host, kTemplateId, parent),
      m_samples(MakeDigitsEdit(this, kSamplesEdit)),
      m_measurementMinutes(MakeDigitsEdit(this, kMeasurementMinutesEdit)),
      m_measurementSeconds(MakeDigitsEdit(this, kMeasurementSecondsEdit)), m_grid(new QGridLayout),
      m_interval(this, m_grid, 5)
{
    auto* layout = new QVBoxLayout(this);
    CLabel* title = MakeLabel(this, kTitleLabel, MessageText(kAverageTitleText));
    title->SetFontBold(true);
    title->setText(ToQString(LogTypeIdToText(2)));
    layout->addWidget(title);

    ApplyEmptyFieldRule(m_measurementMinutes);
    ApplyEmptyFieldRule(m_measurementSeconds);
    // The floor of 2 keeps the up-down range from being inverted if the instrument's maximum is
    // lower.
    const int most = static_cast<int>(std::max<int64_t>(2, MaximumSamples()));
    m_grid->addWidget(MakeLabel(this, 1882), 0, 0, 1, 6);
    m_grid->addLayout(Spin(this, m_samples, 1602, 2, most), 1, 0);
    m_grid->addWidget(MakeLabel(this, 1786), 2, 0, 1, 6);
    m_grid->addLayout(Spin(this, m_measurementMinutes, 1595, 0, 6), 3, 0);
    m_grid->addWidget(MakeLabel(this, 1830, SamplingSystemText(10126)), 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The seconds run to 360, not 59, so the longest measurement interval can be entered in this
    // field alone.
    m_grid->addLayout(Spin(this, m_measurementSeconds, 1596, 0, static_cast<int>(kLongestMeasurementSeconds)),
                      3, 2);
    m_grid->addWidget(MakeLabel(this, 1831, SamplingSystemText(10128)), 3, 3, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(MakeLabel(this, 1919), 4, 0, 1, 6);
    layout->addLayout(m_grid);
    layout->addStretch(1);
    SetDlgItemTextById(this, 1882, kAverageSamplesText, 1);
    SetDlgItemTextById(this, 1786, kAverageAtIntervalText, 1);
    SetDlgItemTextById(this, 1919, kAverageLogEveryText, 1);
}

int64_t CDlgWizardLogSetupSamplingRateLinearAverage::MaximumSamples() const
{
    // Stays 0 if the call below does not fill it in.
    uint16_t version = 0;
    const bool supported = GetDeviceLogTypes(Host().Vesk(), 2, &version) != 0;
    return LinearAverageMaxSamples(supported, version);
}

bool CDlgWizardLogSetupSamplingRateLinearAverage::UpdatePage(int mode)
{
    CLogConfigurationData_s* config = Config();
    if (!config) {
        return true;
    }
    WizardInterval_s& interval = config->linearAverageInterval;
    if (mode == 0) {
        ShowWholeNumber(m_samples, static_cast<int32_t>(config->averagingSampleCount));
        ShowWholeNumber(m_measurementMinutes, static_cast<int32_t>(config->averagingMinutes));
        ShowWholeNumber(m_measurementSeconds, static_cast<int32_t>(config->averagingSeconds));
        m_interval.Show(static_cast<int32_t>(interval.days), static_cast<int32_t>(interval.hours),
                        static_cast<int32_t>(interval.minutes));
        return true;
    }
    const int64_t most = MaximumSamples();
    // An empty or malformed count is refused with the count's own range, never read as another number.
    const std::optional<uint64_t> typedSamples = ReadTypedWholeNumber(m_samples->text());
    // Returns before anything is stored, as does the unreadable field below, so the configuration
    // keeps its former values.
    if (!typedSamples) {
        return RefuseField(m_samples, kAverageSamplesRangeText, kAverageBoxStyle, 2, most);
    }
    // Capped before narrowing, so a huge count cannot wrap round to a small one that would pass
    // the range check.
    const auto samples = static_cast<int32_t>(std::min<uint64_t>(*typedSamples, INT32_MAX));
    int32_t measurementMinutes = 0, measurementSeconds = 0, days = 0, hours = 0, minutes = 0;
    if (!ReadWholeNumber(m_measurementMinutes, measurementMinutes) ||
        !ReadWholeNumber(m_measurementSeconds, measurementSeconds) ||
        !m_interval.Read(days, hours, minutes)) {
        return false;
    }
    config->averagingSampleCount = static_cast<uint32_t>(samples);
    interval = {static_cast<uint32_t>(days), static_cast<uint32_t>(hours), static_cast<uint32_t>(minutes)};
    // The fields hold whole seconds, so an instrument that samples every 250 ms is still held to
    // 1000 ms here.
    const int64_t fastestMs = std::max<int64_t>(1000, Host().Vesk().GetFastestSampleRateMs());
    // The measurement interval is stored normalised even when a later check keeps the page.
    const int64_t measurement = int64_t{measurementMinutes} * 60 + measurementSeconds;
    // For example, 1 minute 90 seconds is 150 seconds and is stored as 2 minutes 30 seconds.
    config->averagingMinutes = static_cast<uint32_t>(measurement / 60);
    config->averagingSeconds = static_cast<uint32_t>(measurement % 60);

    if (samples < 2 || samples > most) {
        return RefuseField(m_samples, kAverageSamplesRangeText, kAverageBoxStyle, 2, most);
    }
    // The floor of 1000 ms means that a measurement interval of zero is refused here.
    if (measurement * 1000 < fastestMs) {
        return RefuseField(m_measurementSeconds, kAverageFastestText, kAverageBoxStyle, fastestMs / 1000, 6);
    }
    // The upper limit decides here: 6 minutes 0 seconds passes, 6 minutes 1 second is 361 and is
    // refused.
    if (measurement < 1 || measurement > kLongestMeasurementSeconds) {
        return RefuseField(m_measurementSeconds, kAverageMeasurementRangeText, kAverageBoxStyle, 1, 6);
    }
    const int64_t total = IntervalMinutes(days, hours, minutes);
    if (total < 1 || total > kLongestIntervalMinutes) {
        return RefuseField(m_interval.minutes, kAverageLoggingRangeText, kAverageBoxStyle, 1, 40);
    }
    // Replaces the fields as typed, stored above: 25 hours 90 minutes is 1590 minutes and becomes
    // 1 day 2 hours 30 minutes.
    const SplitInterval split = SplitMinutes(total);
    interval = {static_cast<uint32_t>(split.days), static_cast<uint32_t>(split.hours),
                static_cast<uint32_t>(split.minutes)};
    // All samples must fit into one logging interval: 10 samples 30 seconds apart need 300
    // seconds, so 5 minutes passes and 4 minutes is refused. The 64-bit product cannot overflow
    // with these operands.
    if (total * 60 < int64_t{samples} * measurement) {
        return RefuseField(m_samples, kAverageTooShortText, kAverageBoxStyle);
    }
    // Each sample counts as a reading, not just the logged average: 10 samples every 60 minutes
    // make 1440 / 60 * 10 = 240 a day. The settings are already stored by now, so a false result
    // does not undo them.
    return ConfirmReadingsPerDay(static_cast<double>(kMinutesPerDay) / static_cast<double>(total) * samples,
                                 Host().Vesk().GetDeviceType());
}
